#pragma once

#include "music/KRXPlayQueueTrackList.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "platform/services/KRXDataClient.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class GXMediaAsset;

// Posted on the main thread when items were appended; object: the play list.
inline constexpr const char* HNAVPlaylistItemAppended = "HNAVPlaylistItemAppended";

// The player's track list: the play order, the position of the current item, shuffle and
// repeat, the passing over of items that may not be played, lists that grow while they play and
// a sliding window, and the user's queue (the play queue's operations). The play order and the
// source tracks are immutable lists replaced whole, so a list handed out stays as it was. Main
// thread, except isQueueEstablishedForDataClient.
class HNAVPlaylist : public pf::Object, public KRXPlayQueueTrackList {
public:
    using Asset = pf::IRef<GXMediaAsset>;
    using MediaList = std::vector<Asset>;
    // A uniform draw from [0, bound).
    using RandomSource = std::function<uint64_t(uint64_t bound)>;

    static constexpr int32_t kRepeatModeNone = 0;
    static constexpr int32_t kRepeatModeAll = 1;
    static constexpr int32_t kRepeatModeOne = 2;

    // Null for an empty list. The index is stored without a range test.
    static pf::Ref<HNAVPlaylist> initWithIndexInMediaList(int64_t index, MediaList list);
    static pf::Ref<HNAVPlaylist> initWithIndexInMediaListPlaylistName(int64_t index, MediaList list,
                                                                      std::optional<std::string> name);
    // The assets of an array value; other elements are left out.
    static MediaList assetsOfValue(const pf::Value& array);

    HNAVPlaylist(int64_t index, MediaList list, std::optional<std::string> name);

    const MediaList& mediaList() const { return *_mediaList; }
    int64_t count() const override { return int64_t(_mediaList->size()); }
    int64_t mediaIndex() const override { return _sequentialIndex; }
    const MediaList& sourceTracks() const { return *_sourceTracks; }
    Asset currentMedia() const override { return _mediaForSequentialIndex(_sequentialIndex); }
    Asset _mediaForSequentialIndex(int64_t index) const;
    Asset nextMedia() const override { return _mediaForSequentialIndex(_nextSequentialIndexInDirection(0)); }
    // Direction 0 forward, anything else backward.
    int64_t _nextSequentialIndexInDirection(int direction) const;
    bool moreItemsAvailable(int direction) const;

    bool shuffleEnabled() const { return _shuffleEnabled; }
    int32_t repeatMode() const { return _repeatMode; }
    bool skipExplicit() const { return _skipExplicit; }
    bool isPlaylistDynamic() const { return _isPlaylistDynamic; }
    const std::optional<std::string>& name() const override { return _playlistName; }
    pf::Ref<pf::Object> changeMediaToken() const { return _changeMediaToken; }
    bool supportsShufflePlayback() const { return queueLength() == 0; }
    bool isQueueEstablishedForDataClient(const KRXDataClient* client) const;
    pf::Ref<KRXDataClient> dataClient() const { return _dataClient; }

    void setRepeatMode(int32_t mode) { _repeatMode = mode; }
    void setSkipExplicit(bool skip) { _skipExplicit = skip; }
    void setIsPlaylistDynamic(bool dynamic) { _isPlaylistDynamic = dynamic; }
    void setChangeMediaToken(pf::Ref<pf::Object> token) { _changeMediaToken = std::move(token); }
    // Only stored: the play queue sets it after it presented a list whose later items count as
    // queued.
    void setQueueLength(uint32_t length) override;
    uint32_t queueLength() const override;
    void setRandomSource(RandomSource source) { _random = std::move(source); }

    void setShuffleEnabled(bool on) { setShuffleEnabledPreservingNowPlaying(on, true); }
    void setShuffleEnabledPreservingNowPlaying(bool on, bool keepCurrentFirst);
    void appendMediaList(const MediaList& list);
    void appendMediaToSlidingWindow(const Asset& asset);
    void insertMediaAtIndex(const Asset& asset, int64_t index);
    void removeMedia(const Asset& asset);
    void purgeTrackList();
    Asset changeMedia(int direction);
    void changeMediaWithCompletionHandler(int direction, std::function<void(Asset)> completion);

    // The user's queue. Every edit takes the list's lock and posts GXMPCurrentPlaylistChanged
    // (coalesced per pass of the main loop) unless said otherwise.
    bool isValidForDataClient(const KRXDataClient* client) const override { return client == _dataClient.get(); }
    bool isQueueEnabled() const override { return queueLength() != 0; }
    std::optional<MediaList> queuedItems() const override;
    std::optional<MediaList> previouslyPlayedItems() const override;
    MediaList upNext(uint32_t* queueLength) const override;
    // None for an index below 1 or not below the count.
    Asset queueAssetAtIndex(int64_t index) const override;
    void enqueueItemsAction(const MediaList& items, int32_t action) override;
    void promoteAssetAtIndex(uint32_t index) override;
    // The last queued item stays where it is and leaves the queue (no change posted).
    void demoteAssetAtIndex(uint32_t index) override;
    void swapObjectAtIndexWithObjectAtIndex(uint32_t first, uint32_t second);
    void moveObjectAtIndexToIndex(uint32_t from, uint32_t to) override;
    void removeAssetAtIndex(uint32_t index) override { removeAssetAtIndexSuppressNotification(index, false); }
    void removeAssetAtIndexSuppressNotification(uint32_t index, bool quiet);
    void playExistingAssetAtIndex(uint32_t index) override;
    void purge() override;
    void clearBackToItems() override;
    void clearHistory() override;
    // While a queue is in effect, drops the oldest played items beyond the history length.
    void pruneHistory() override;

    bool isEqual(const pf::Object& other) const override;
    size_t hash() const override;

protected:
    ~HNAVPlaylist() override;

private:
    using SharedList = std::shared_ptr<const MediaList>;
    bool inQueueMode() const { return queueLength() != 0; }
    MediaList shuffled(MediaList list) const;
    void removeChangeMediaObserver();
    void replaceList(MediaList list) { _mediaList = std::make_shared<const MediaList>(std::move(list)); }
    void postChange();
    // Drops the played items beyond the history length; answers whether any went.
    bool trimHistory();

    SharedList _mediaList;
    int64_t _sequentialIndex;
    uint32_t _queueLength = 0;
    bool _shuffleEnabled = false;
    bool _skipExplicit = false;
    bool _isPlaylistDynamic = false;
    int32_t _repeatMode = kRepeatModeNone;
    pf::Ref<KRXDataClient> _dataClient;
    std::optional<std::string> _playlistName;
    SharedList _sourceTracks;
    pf::Ref<pf::Object> _changeMediaToken;

    RandomSource _random;
    // The lock the queue operations hold while they rearrange the list and its queue length.
    mutable std::recursive_mutex _lock;
};
