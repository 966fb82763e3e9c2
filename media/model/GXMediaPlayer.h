#pragma once

#include "media/model/GXChapter.h"
#include "media/model/GXChapterGroup.h"
#include "media/model/GXMediaType.h"
#include "media/model/GXTransportDataProvider.h"
#include "platform/base/Date.h"
#include "platform/base/Value.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class GXEvent;
class GXMediaCollection;
class GXPlayerDelegate;
namespace pf {
class Error;
}

// The base of every player. It keeps the state stack, the delegate, the event that started
// playback and the start-up timings; every other operation answers a harmless default that a
// concrete player overrides where it has something to say.
class GXMediaPlayer : public pf::Object, public GXTransportDataProvider {
public:
    using AssetList = std::vector<pf::IRef<GXMediaAsset>>;

    // Class operations a registered player class may shadow with its own static functions.
    static std::vector<pf::Ref<GXMediaType>> contentTypesOfClass() { return {}; }
    static bool allowMultiplePlayers() { return true; }
    static bool handlesVideoForType(const pf::Ref<GXMediaType>&) { return true; }

    // Track list.
    virtual bool setMediaAtIndexInTrackList(int64_t index, const AssetList& list, pf::Ref<pf::Error>* error);
    virtual bool setMediaAtIndexInCollection(int64_t index, const pf::IRef<GXMediaCollection>& collection,
                                             pf::Ref<pf::Error>* error);
    virtual void setMediaAsCurrentlyPlayingAppendingTrackList(const AssetList&) {}
    virtual void appendMediaList(const AssetList&) {}
    virtual void appendMediaToSlidingWindow(const pf::Value&) {}
    virtual void insertMediaAtIndex(const pf::IRef<GXMediaAsset>&, int64_t) {}
    virtual void removeMedia(const pf::IRef<GXMediaAsset>&) {}
    virtual void purgeTrackList() {}
    virtual pf::IRef<GXMediaCollection> collection() const { return nullptr; }
    // The current item.
    virtual pf::IRef<GXMediaAsset> media() const { return nullptr; }
    virtual pf::IRef<GXMediaAsset> upNextMedia() const { return nullptr; }
    virtual AssetList trackList() const { return {}; }
    int32_t mediaCount() const;
    virtual int64_t mediaIndex() const { return 0; }
    virtual bool previousMedia() { return false; }
    virtual bool nextMedia() { return false; }
    // The renditions chosen on the current item, one property list per kind that has a choice
    // (the wireless media receiver mirrors a sender's choices with them); null when the player
    // offers none.
    virtual pf::Value selectedMedia() const { return {}; }
    virtual void setSelectedMedia(const pf::Value&) {}

    // State and transport.
    // Queues GXMediaPlayerMediaCued, so several cues in one run-loop pass reach observers once.
    virtual bool cueMediaWithError(pf::Ref<pf::Error>* error);
    virtual bool setStateWithError(int32_t state, pf::Ref<pf::Error>* error) { return true; }
    int32_t playerState() const override { return 0; }
    virtual double rate() const { return 0; }
    virtual bool supportsTrickPlay() const { return false; }
    virtual bool supportsMultipleTrickSpeeds() const { return false; }
    virtual uint32_t errorBehavior() const { return 0; }
    virtual void setErrorBehavior(uint32_t) {}
    // An optional hook for players that can pick up again after an interruption.
    virtual void resume() {}

    // Time.
    double duration() const override { return 0; }
    double elapsedTime() const override { return 0; }
    virtual void setElapsedTime(double) {}
    virtual double startTime() const { return 0; }
    virtual void setStartTime(double) {}
    virtual double stopTime() const { return 0; }
    virtual void setStopTime(double) {}
    virtual void setForwardPlaybackEndTime(double) {}
    virtual void setReversePlaybackEndTime(double) {}
    virtual float startPosition() const { return 0; }
    virtual void setStartPosition(float) {}
    std::optional<pf::Date> playbackDate() const override { return std::nullopt; }
    virtual void setPlaybackDate(std::optional<pf::Date>) {}
    virtual std::optional<pf::Date> startDate() const { return std::nullopt; }
    virtual void setStartDate(std::optional<pf::Date>, bool isEstimate) {}
    virtual void resetToBeginning() {}
    virtual double keyframeTimeNearTime(double time, bool searchForwards) const { return time; }

    // Chapters.
    std::vector<pf::Ref<GXChapter>> chapters() const override { return {}; }
    virtual int64_t chapterCount() const { return 0; }
    pf::Ref<GXChapter> chapterAtIndex(int64_t) const override { return nullptr; }
    int64_t currentChapterIndex() const override { return 0; }
    virtual void setCurrentChapterIndex(int64_t) {}
    virtual int64_t chapterIndexForTime(double) const { return 0; }
    virtual bool chapterIsPlayable(int64_t) const { return false; }
    virtual bool hasRealChapters() const { return false; }
    virtual void nextChapter() {}
    virtual void previousChapter() {}
    double virtualChapterMark() const override { return 0; }
    virtual void setVirtualChapterMark(double) {}
    int64_t chapterGroupCount() const override { return 0; }
    int64_t chapterGroupIndex() const override { return 0; }
    virtual void setChapterGroupIndex(int64_t) {}
    pf::Ref<GXChapterGroup> chapterGroupAtIndex(int64_t) const override { return nullptr; }
    std::vector<double> interstitialTimes() const override { return {}; }
    int64_t currentInterstitialIndex() const override { return -1; }

    // Buffering.
    bool supportsBufferedRange() const override { return false; }
    GXTimeRange bufferedRange() const override { return {}; }
    bool bufferedRangeIsSubset() const override { return false; }
    // -1 while no progress is known.
    float bufferingProgress() const override { return -1.0f; }
    bool isAssetReadyToPlay(const pf::IRef<GXMediaAsset>&) const override { return false; }
    virtual pf::Value playbackInfo() const { return {}; }
    virtual pf::Ref<pf::Object> qualityOfServiceInfo() const { return nullptr; }

    // Tracks and subtitles. Options are the platform's option objects; the filter keeps the
    // subtitle options it answers true for.
    using SubtitleOptionFilter = std::function<bool(const pf::Ref<pf::Object>& option)>;
    virtual std::vector<pf::Ref<pf::Object>> subtitleOptions() const { return {}; }
    virtual pf::Ref<pf::Object> selectedSubtitleOption() const { return nullptr; }
    virtual void setSelectedSubtitleOption(const pf::Ref<pf::Object>&) {}
    virtual SubtitleOptionFilter subtitleOptionFilter() const { return {}; }
    virtual void setSubtitleOptionFilter(SubtitleOptionFilter) {}
    virtual std::vector<pf::Ref<pf::Object>> audioOptions() const { return {}; }
    virtual pf::Ref<pf::Object> selectedAudioOption() const { return nullptr; }
    virtual void setSelectedAudioOption(const pf::Ref<pf::Object>&) {}
    virtual bool isTrackEnabled(int32_t) const { return false; }
    virtual void setTrackEnabledForTrackID(bool, int32_t) {}
    virtual void setTextStyleRules(const pf::Value&) {}
    virtual void setAC3Enabled(bool) {}

    // Play order. The numbers of the modes and actions are the concrete players'.
    virtual bool shufflePlayback() const { return false; }
    virtual void setShufflePlayback(bool) {}
    virtual bool supportsShufflePlayback() const { return false; }
    virtual int32_t repeatMode() const { return 0; }
    virtual void setRepeatMode(int32_t) {}
    virtual bool supportsRepeatModes() const { return false; }
    virtual bool skipExplicit() const { return false; }
    virtual void setSkipExplicit(bool) {}
    virtual bool isPlaylistDynamic() const { return false; }
    virtual void setIsPlaylistDynamic(bool) {}
    virtual int32_t playlistEndAction() const { return 0; }
    virtual void setPlaylistEndAction(int32_t) {}
    virtual int32_t mediaAssetEndAction() const { return 0; }
    virtual void setMediaAssetEndAction(int32_t) {}

    // Volume: the stored music volume unless a player keeps its own.
    virtual float volume() const;
    virtual void setVolume(float) {}
    virtual bool muted() const { return false; }
    virtual void setMuted(bool) {}
    virtual bool supportsVolumeControl() const { return false; }

    // Presentation.
    virtual bool isPresentable() const { return true; }
    virtual void setIsPresentable(bool) {}
    virtual bool playingVisualContent() const { return false; }
    // The control the playback screen shows for the player, and the picture on screen now.
    virtual pf::Ref<pf::Object> visuals() const { return nullptr; }
    virtual pf::Ref<pf::Object> currentVideoFrame() const { return nullptr; }
    virtual bool disablePlatformFilters() const { return false; }
    virtual void setDisablePlatformFilters(bool) {}

    // Other.
    virtual bool stopsActiveAudioPlayer() const { return true; }
    virtual bool reverseTouchSwipeBehavior() const { return false; }
    virtual pf::Value playerSpecificOptions() const { return {}; }
    virtual void setPlayerSpecificOptions(const pf::Value&) {}
    virtual pf::Value additionalNowPlayingMetadata() const { return {}; }
    virtual void setFailedURLDelegate(const pf::Ref<pf::Object>&) {}
    // The types the player's class plays; membership is by identity, not by kind.
    virtual std::vector<pf::Ref<GXMediaType>> contentTypes() const { return {}; }

    // The state to return to after a held trick-play button, and the system player's resume state.
    void pushState(int32_t state);
    // The last state, or 0 (stopped) when there is none.
    int32_t peekState() const;
    int32_t popState();
    // Pops, pushes `state`, and answers the popped state.
    int32_t swapState(int32_t state);
    void clearStack();
    size_t stateStackDepth() const { return _stateStack ? _stateStack->size() : 0; }

    static std::string debugStringForState(int32_t state);

    // Whether the delegate lets a user action through; without a delegate it does.
    bool delegateAllowsEvent(const std::string& event);

    pf::IRef<GXPlayerDelegate> playerDelegate() const { return _playerDelegate; }
    void setPlayerDelegate(pf::IRef<GXPlayerDelegate> delegate) { _playerDelegate = std::move(delegate); }
    pf::Ref<GXEvent> initiatingEvent() const;
    void setInitiatingEvent(pf::Ref<GXEvent> event);
    double playbackStartupSeconds() const { return _playbackStartupSeconds; }
    void setPlaybackStartupSeconds(double seconds) { _playbackStartupSeconds = seconds; }
    double playbackStartupDwellSeconds() const { return _playbackStartupDwellSeconds; }
    void setPlaybackStartupDwellSeconds(double seconds) { _playbackStartupDwellSeconds = seconds; }

protected:
    GXMediaPlayer();
    ~GXMediaPlayer() override;

private:
    // Absent until the first push and released when emptied, so a fresh push starts anew.
    std::optional<std::vector<int32_t>> _stateStack;
    pf::IRef<GXPlayerDelegate> _playerDelegate;
    pf::Ref<GXEvent> _initiatingEvent;
    double _playbackStartupSeconds = 0;
    double _playbackStartupDwellSeconds = 0;
};
