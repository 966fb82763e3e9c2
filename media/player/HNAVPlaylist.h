#pragma once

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
// a sliding window. The play order and the source tracks are immutable lists replaced whole, so
// a list handed out stays as it was. Main thread, except isQueueEstablishedForDataClient.
class HNAVPlaylist : public pf::Object {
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
    int64_t count() const { return int64_t(_mediaList->size()); }
    int64_t mediaIndex() const { return _sequentialIndex; }
    const MediaList& sourceTracks() const { return *_sourceTracks; }
    Asset currentMedia() const { return _mediaForSequentialIndex(_sequentialIndex); }
    Asset _mediaForSequentialIndex(int64_t index) const;
    Asset nextMedia() const { return _mediaForSequentialIndex(_nextSequentialIndexInDirection(0)); }
    // Direction 0 forward, anything else backward.
    int64_t _nextSequentialIndexInDirection(int direction) const;
    bool moreItemsAvailable(int direction) const;

    bool shuffleEnabled() const { return _shuffleEnabled; }
    int32_t repeatMode() const { return _repeatMode; }
    bool skipExplicit() const { return _skipExplicit; }
    bool isPlaylistDynamic() const { return _isPlaylistDynamic; }
    const std::optional<std::string>& name() const { return _playlistName; }
    pf::Ref<pf::Object> changeMediaToken() const { return _changeMediaToken; }
    bool supportsShufflePlayback() const { return queueLength() == 0; }
    bool isQueueEstablishedForDataClient(const KRXDataClient* client) const;
    pf::Ref<KRXDataClient> dataClient() const { return _dataClient; }

    void setRepeatMode(int32_t mode) { _repeatMode = mode; }
    void setSkipExplicit(bool skip) { _skipExplicit = skip; }
    void setIsPlaylistDynamic(bool dynamic) { _isPlaylistDynamic = dynamic; }
    void setChangeMediaToken(pf::Ref<pf::Object> token) { _changeMediaToken = std::move(token); }
    // The queue operations of the music play queue maintain it; here it is only stored.
    void setQueueLength(uint32_t length);
    uint32_t queueLength() const;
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

    bool isEqual(const pf::Object& other) const override;
    size_t hash() const override;

protected:
    ~HNAVPlaylist() override;

private:
    using SharedList = std::shared_ptr<const MediaList>;
    bool inQueueMode() const { return queueLength() != 0; }
    MediaList shuffled(MediaList list) const;
    void removeChangeMediaObserver();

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
