#pragma once

#include "platform/base/Object.h"
#include "platform/services/KRXBookmarkStore.h"

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>

class KRXBookmark;
class KRXBookmarkKey;

// The keys of the bookmark records in the service's store begin with this, then "/", then the
// bookmark key's storage key; the store's other owners keep out of it.
inline constexpr const char* kKRXBookmarkServiceKeyPrefix = "bookmark";

// Posted (object: the service) on the main thread after a synchronisation brought bookmarks,
// and with them watched states, up to date.
inline constexpr const char* KRXBookmarkServiceUpdatedNotification =
    "KRXBookmarkServiceUpdatedNotification";

// The box's bookmarks: read from the service's store on first use and kept there on every
// update, so that they outlast a restart; without a store they last for the run. Completions run
// once, on the main thread, after the call has returned. Any thread.
class KRXBookmarkService final : public pf::Object {
public:
    static pf::Ref<KRXBookmarkService> sharedInstance();
    explicit KRXBookmarkService(pf::Ref<KRXBookmarkStore> store = nullptr);

    // The start-up sets the box's store once it is open; what the service held for the run before
    // is given to the store.
    void setStore(pf::Ref<KRXBookmarkStore> store);
    pf::Ref<KRXBookmarkStore> store() const;
    // The key of a bookmark's record in the store.
    static std::string recordKey(const KRXBookmarkKey& key);

    // A copy of the stored bookmark, or a new one at time 0 for a key without one.
    pf::Ref<KRXBookmark> bookmarkForKey(const pf::Ref<KRXBookmarkKey>& key) const;
    void updateBookmark(const pf::Ref<KRXBookmark>& bookmark);

    // Waits until every update is kept, takes in what the store brought from the user's other
    // devices, and announces KRXBookmarkServiceUpdatedNotification.
    void synchronizeWithCompletion(std::function<void()> completion = {});
    // The store's records now belong to another store account: what was read from it is
    // forgotten, and each bookmark is read afresh.
    void forgetReadBookmarks();
    // Forgets every bookmark, as a box handed back to the shop must.
    void resetForRetailWithCompletion(std::function<void()> completion = {});

private:
    ~KRXBookmarkService() override;
    pf::Ref<KRXBookmark> _cached(const std::string& storageKey, const pf::Ref<KRXBookmarkKey>& key,
                                 bool* known) const;

    mutable std::mutex _lock;
    pf::Ref<KRXBookmarkStore> _store;
    // What was read or written, by storage key; and the keys the store was asked for and had not.
    mutable std::map<std::string, pf::Ref<KRXBookmark>> _bookmarks;
    mutable std::set<std::string> _absent;
    // Counts the updates of each key, so that an answer read before an update does not undo it.
    std::map<std::string, uint64_t> _updates;
    // One more at each reset: an answer asked for before it is dropped.
    uint64_t _generation = 0;
};
