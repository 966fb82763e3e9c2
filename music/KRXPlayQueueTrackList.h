#pragma once

#include "platform/base/Object.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class GXMediaAsset;
class KRXDataClient;

// Queue action codes, shared by the play queue, the track list, the music lists' queue queries
// (their "action" key) and the remote-control handlers.
enum KRXPlayQueueAction : int32_t {
    KRXPlayQueueActionPlayNow = 0,   // insert right after the current item and skip to it
    KRXPlayQueueActionPlayNext = 1,  // insert right after the current item
    KRXPlayQueueActionAddToQueue = 2,  // insert after the items already queued
};

// "Not found" of list positions.
inline constexpr uint32_t KRXPlayQueueNotFound = 2147483647u;

// The queue side of the system player's track list, as the play queue drives it. With s the
// current index and Q the queue length, the list is: history 0 … s−1, the current item s, the
// user's queued items s+1 … s+Q, then the rest of the source list. Indexes here are list indexes,
// except moveObjectAtIndexToIndex, whose arguments count from the current item (1: right after it).
// The system player's track list implements it; main thread.
class KRXPlayQueueTrackList {
public:
    using Asset = pf::IRef<GXMediaAsset>;
    using MediaList = std::vector<Asset>;

    virtual bool isValidForDataClient(const KRXDataClient* client) const = 0;
    virtual bool isQueueEnabled() const = 0;
    virtual uint32_t queueLength() const = 0;
    virtual void setQueueLength(uint32_t length) = 0;
    virtual int64_t count() const = 0;
    virtual int64_t mediaIndex() const = 0;
    virtual Asset currentMedia() const = 0;
    virtual Asset nextMedia() const = 0;
    virtual const std::optional<std::string>& name() const = 0;

    // None without a queue.
    virtual std::optional<MediaList> queuedItems() const = 0;
    // The played items, only while a queue is in effect.
    virtual std::optional<MediaList> previouslyPlayedItems() const = 0;
    // At most the Up Next length of the items after the current one; Q to the out-parameter.
    virtual MediaList upNext(uint32_t* queueLength) const = 0;
    virtual Asset queueAssetAtIndex(int64_t index) const = 0;

    virtual void enqueueItemsAction(const MediaList& items, int32_t action) = 0;
    virtual void promoteAssetAtIndex(uint32_t index) = 0;
    virtual void demoteAssetAtIndex(uint32_t index) = 0;
    virtual void moveObjectAtIndexToIndex(uint32_t from, uint32_t to) = 0;
    virtual void removeAssetAtIndex(uint32_t index) = 0;
    virtual void playExistingAssetAtIndex(uint32_t index) = 0;
    virtual void purge() = 0;
    virtual void clearBackToItems() = 0;
    virtual void clearHistory() = 0;
    virtual void pruneHistory() = 0;

protected:
    ~KRXPlayQueueTrackList() = default;
};
