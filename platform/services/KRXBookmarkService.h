#pragma once

#include "platform/base/Object.h"

#include <functional>
#include <map>
#include <mutex>
#include <string>

class KRXBookmark;
class KRXBookmarkKey;

// Posted (object: the service) on the main thread after a synchronisation brought bookmarks,
// and with them watched states, up to date.
inline constexpr const char* KRXBookmarkServiceUpdatedNotification =
    "KRXBookmarkServiceUpdatedNotification";

// The box's bookmarks, kept in memory until the bookmark sync service stands. Completions run
// once, on the main thread, after the call has returned. Any thread.
class KRXBookmarkService final : public pf::Object {
public:
    static pf::Ref<KRXBookmarkService> sharedInstance();
    KRXBookmarkService();

    // A copy of the stored bookmark, or a new one at time 0 for a key without one.
    pf::Ref<KRXBookmark> bookmarkForKey(const pf::Ref<KRXBookmarkKey>& key) const;
    void updateBookmark(const pf::Ref<KRXBookmark>& bookmark);

    void synchronizeWithCompletion(std::function<void()> completion = {});
    // Forgets every bookmark, as a box handed back to the shop must.
    void resetForRetailWithCompletion(std::function<void()> completion = {});

private:
    ~KRXBookmarkService() override;
    mutable std::mutex _lock;
    std::map<std::string, pf::Ref<KRXBookmark>> _bookmarks;
};
