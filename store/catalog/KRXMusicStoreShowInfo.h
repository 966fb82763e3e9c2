#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class GXMediaType;
class KRXDataType;
class KRXKeyValueStore;

// The watch record of one store episode (a TV episode or a podcast episode): whether the user
// marked it watched or unwatched. Records live in memory once looked up or fetched, and are kept
// in the key-value store under the signed-in store account, so that another box of the account
// sees the same marks.
//
// Changes are made in bulk: between beginBulkUpdate() and commitBulkUpdate() the show-info lock is
// held and marks are collected; the commit writes them to the key-value store and the bookmarks,
// posts "KRXMusicStoreShowDataChanged", releases the lock and calls its completion once the write
// is done (at once when nothing changed). Any thread; begin and commit on the same one.
class KRXMusicStoreShowInfo final : public pf::Object {
public:
    using FetchHandler = std::function<void()>;

    // Reads the remote records of the episodes (their item ids, of one media type) and calls the
    // handler once, on a queue of its own, when they are in or when `timeout` seconds have passed,
    // whichever comes first. Records that changed post "KRXMusicStoreShowDataChanged".
    static void fetchRemoteShowInfoForIDsOfTypeTimeoutHandler(const std::vector<std::string>& itemIDs,
                                                              const pf::Ref<GXMediaType>& mediaType, double timeout,
                                                              FetchHandler handler);
    // The same for episode item dictionaries (their ids as the new-episode parameters read them).
    static void fetchRemoteShowInfoForEpisodeItemsOfTypeTimeoutHandler(const pf::Value& episodes,
                                                                       const pf::Ref<GXMediaType>& mediaType,
                                                                       double timeout, FetchHandler handler);

    static void beginBulkUpdate();
    // The episode's record, from memory or else from the key-value store's file (the service is
    // not asked); a new one without a mark when there is none and `initIfNotFound`, else null.
    // Null for a media type that has no watch records, or an empty id. Not from a completion
    // of the key-value store's own queue.
    static pf::Ref<KRXMusicStoreShowInfo> lookupShowInfoForItemIDMediaTypeInitIfNotFound(
        const std::string& itemID, const pf::Ref<GXMediaType>& mediaType, bool initIfNotFound);
    static void commitBulkUpdate(std::function<void()> completion);

    void markAsWatched();
    void markAsUnwatched();

    const std::string& itemID() const { return _itemID; }
    const pf::Ref<GXMediaType>& mediaType() const { return _mediaType; }
    // Whether the episode is marked unwatched; nullopt until it is marked either way.
    std::optional<bool> isMarkedUnwatched() const;

    // Where records are kept; null goes back to the box's default key-value store.
    static void setKeyValueStore(pf::Ref<KRXKeyValueStore> store);
    // The bookmark kind of a media type that has watch records (TV episodes, podcast episodes),
    // else null.
    static pf::Ref<KRXDataType> dataTypeForMediaType(const GXMediaType* type);
    // The key of a record in the key-value store.
    static std::string keyValueStoreKey(const std::string& itemID, const GXMediaType& mediaType);
    // Forgets every record held in memory (not those kept in the key-value store's file).
    static void resetForTesting();

    KRXMusicStoreShowInfo(std::string itemID, pf::Ref<GXMediaType> mediaType);

private:
    ~KRXMusicStoreShowInfo() override;
    void setMark(bool unwatched);

    const std::string _itemID;
    const pf::Ref<GXMediaType> _mediaType;
    // Guarded by the registry's lock, as every record's state is.
    std::optional<bool> _unwatched;
    bool _dirty = false;
    friend struct ShowInfoRegistry;
};
