#pragma once

#include "platform/base/Date.h"
#include "platform/base/Error.h"
#include "platform/base/Geometry.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "platform/foundation/KeyValueObserving.h"
#include "platform/media/MediaPipeline.h"
#include "platform/media/MediaTime.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class PFAsset;
class PFAssetTrack;
class PFMediaSelectionGroup;
class PFMediaSelectionOption;
class PFPlayer;
class PFPlayerItemAccessLog;
class PFPlayerItemErrorLog;
class PFMetadataItem;

namespace pf {
class MediaLoadContext;
class Timer;
}  // namespace pf

enum PFPlayerItemStatus : int {
    PFPlayerItemStatusUnknown = 0,
    PFPlayerItemStatusReadyToPlay = 1,
    PFPlayerItemStatusFailed = 2,
};

// Posted on the main thread with the item as the object.
inline constexpr const char* PFPlayerItemDidPlayToEndTimeNotification = "PFPlayerItemDidPlayToEndTimeNotification";
inline constexpr const char* PFPlayerItemFailedToPlayToEndTimeNotification = "PFPlayerItemFailedToPlayToEndTimeNotification";
inline constexpr const char* PFPlayerItemFailedToPlayToEndTimeErrorKey = "PFPlayerItemFailedToPlayToEndTimeErrorKey";
inline constexpr const char* PFPlayerItemPlaybackStalledNotification = "PFPlayerItemPlaybackStalledNotification";
inline constexpr const char* PFPlayerItemNewAccessLogEntryNotification = "PFPlayerItemNewAccessLogEntryNotification";
inline constexpr const char* PFPlayerItemNewErrorLogEntryNotification = "PFPlayerItemNewErrorLogEntryNotification";

// One track of an item: the asset's track and whether it plays.
class PFPlayerItemTrack final : public pf::Object {
public:
    PFPlayerItemTrack(pf::Ref<PFAssetTrack> assetTrack, bool enabled);
    const pf::Ref<PFAssetTrack>& assetTrack() const { return _assetTrack; }
    bool isEnabled() const { return _enabled; }
    void setEnabled(bool enabled) { _enabled = enabled; }
    // How the track's loudness is adjusted; stored for the output stage.
    const pf::Value& loudnessInfo() const { return _loudnessInfo; }
    void setLoudnessInfo(pf::Value info) { _loudnessInfo = std::move(info); }

private:
    ~PFPlayerItemTrack() override;
    pf::Ref<PFAssetTrack> _assetTrack;
    bool _enabled;
    pf::Value _loudnessInfo;
};

// The playing state of one asset in a player. Main-thread object. Its status is unknown until
// a player makes it current and its media has been opened; then ready or failed, for good.
//
// Observable keys: "status", "duration", "tracks", "hasEnabledVideo", "playbackLikelyToKeepUp",
// "playbackBufferFull", "playbackBufferEmpty", "loadedTimeRanges", "seekableTimeRanges",
// "timedMetadata", "canPlayFastForward".
class PFPlayerItem final : public pf::Object, public pf::KeyValueObserving, private pf::MediaPipelineClient {
public:
    static pf::Ref<PFPlayerItem> playerItemWithAsset(pf::Ref<PFAsset> asset);
    explicit PFPlayerItem(pf::Ref<PFAsset> asset);

    const pf::Ref<PFAsset>& asset() const { return _asset; }
    int status() const { return _status; }
    const pf::Ref<pf::Error>& error() const { return _error; }
    // Indefinite until known, and for a live stream.
    pf::MediaTime duration() const { return _duration; }
    pf::MediaTime currentTime() const;
    const std::vector<pf::Ref<PFPlayerItemTrack>>& tracks() const { return _tracks; }
    bool hasEnabledVideo() const;
    // The size of the pictures shown, zero until the item is ready or for sound alone.
    pf::Size presentationSize() const { return _presentationSize; }
    bool hasEnabledAudio() const;
    const std::vector<pf::MediaTimeRange>& loadedTimeRanges() const { return _loadedTimeRanges; }
    const std::vector<pf::MediaTimeRange>& seekableTimeRanges() const { return _seekableTimeRanges; }
    bool isPlaybackLikelyToKeepUp() const { return _likelyToKeepUp; }
    bool isPlaybackBufferFull() const { return _bufferFull; }
    bool isPlaybackBufferEmpty() const { return _bufferEmpty; }
    // Fast play needs random access; an HLS presentation needs its I-frame playlists as well.
    bool canPlayFastForward() const { return _seekable && !_hlsWithoutIFrames; }
    bool canPlaySlowForward() const { return _seekable; }
    bool canPlayReverse() const { return _seekable; }
    bool canPlayFastReverse() const { return _seekable && !_hlsWithoutIFrames; }
    bool canPlaySlowReverse() const { return _seekable; }
    bool canStepForward() const { return _seekable; }
    bool canStepBackward() const { return _seekable; }

    // Dates of a stream that carries them: the initial date plus the position.
    std::optional<pf::Date> currentDate() const;
    std::optional<pf::Date> currentEstimatedDate() const;
    void setInitialDate(pf::Date date) { _initialDate = date; }
    void setInitialEstimatedDate(pf::Date date) { _initialEstimatedDate = date; }

    // Seeking. The completion runs once on the main thread: finished, or not when another
    // seek or cancelPendingSeeks came first, or when the item cannot seek. An item that is not
    // yet ready remembers the last target and seeks there when it is.
    using SeekCompletion = std::function<void(bool finished)>;
    void seekToTime(pf::MediaTime time) { seekToTimeToleranceBeforeToleranceAfterCompletionHandler(time, pf::MediaTime::positiveInfinity(), pf::MediaTime::positiveInfinity(), nullptr); }
    void seekToTimeCompletionHandler(pf::MediaTime time, SeekCompletion completion) { seekToTimeToleranceBeforeToleranceAfterCompletionHandler(time, pf::MediaTime::positiveInfinity(), pf::MediaTime::positiveInfinity(), std::move(completion)); }
    void seekToTimeToleranceBeforeToleranceAfterCompletionHandler(pf::MediaTime time, pf::MediaTime before,
                                                                  pf::MediaTime after, SeekCompletion completion);
    // Seeks to the position of `date` in a dated stream; false when the item has no dates.
    bool seekToDateCompletionHandler(pf::Date date, SeekCompletion completion);
    void cancelPendingSeeks();

    // Playback stops (the item ends) at the forward end time when it is numeric.
    pf::MediaTime forwardPlaybackEndTime() const { return _forwardEndTime; }
    void setForwardPlaybackEndTime(pf::MediaTime time);
    pf::MediaTime reversePlaybackEndTime() const { return _reverseEndTime; }
    void setReversePlaybackEndTime(pf::MediaTime time) { _reverseEndTime = time; }

    // Hints and settings the engine stores for the output and buffering stages.
    double preferredForwardBufferDuration() const { return _forwardBufferDuration; }
    void setPreferredForwardBufferDuration(double seconds) { _forwardBufferDuration = seconds; }
    bool canUseNetworkResourcesForLiveStreamingWhilePaused() const { return _networkWhilePaused; }
    void setCanUseNetworkResourcesForLiveStreamingWhilePaused(bool v) { _networkWhilePaused = v; }
    void setContinuesPlayingDuringPrerollForRateChange(bool v) { _prerollRateChange = v; }
    void setContinuesPlayingDuringPrerollForSeek(bool v) { _prerollSeek = v; }
    void setAllowsExtendedReadAhead(bool v) { _extendedReadAhead = v; }
    bool allowsExtendedReadAhead() const { return _extendedReadAhead; }
    void setLikelyToKeepUpTrigger(int mode) { _likelyToKeepUpTrigger = mode; }
    int likelyToKeepUpTrigger() const { return _likelyToKeepUpTrigger; }
    void setNeverSeekBackwardsHint(bool v) { _neverSeekBackwards = v; }
    void setGaplessInfo(pf::Value info) { _gaplessInfo = std::move(info); }
    const pf::Value& gaplessInfo() const { return _gaplessInfo; }
    // Music is levelled when the audio session says so (AudioSession::levelsMediaKind): at the
    // normalisation given here, or without one at the stream's own ReplayGain track gain.
    void setLoudnessInfoMediaKind(std::string kind);
    const std::string& loudnessInfoMediaKind() const { return _loudnessMediaKind; }
    void setSoundCheckVolumeNormalization(float dB);
    float soundCheckVolumeNormalization() const { return _soundCheckNormalization.value_or(0.0f); }
    // The normalisation given to the item, if any.
    std::optional<float> assignedSoundCheckVolumeNormalization() const { return _soundCheckNormalization; }
    void setServiceIdentifier(std::string id) { _serviceIdentifier = std::move(id); }
    const std::string& serviceIdentifier() const { return _serviceIdentifier; }
    void setTextStyleRules(pf::Value rules) { _textStyleRules = std::move(rules); }
    const pf::Value& textStyleRules() const { return _textStyleRules; }
    void setAlwaysMonitorsPlayability(bool v) { _alwaysMonitorsPlayability = v; }
    bool alwaysMonitorsPlayability() const { return _alwaysMonitorsPlayability; }
    // The metadata the stream carried at the latest point playback has reached (the items of
    // one ID3 tag, each with its time); empty until playback reaches the first.
    const pf::Value& timedMetadata() const { return _timedMetadata; }

    // Media selection: an option of one of the asset's groups, or the automatic choice (the
    // group's default, following the player's criteria) when none was chosen.
    void selectMediaOptionInMediaSelectionGroup(pf::Ref<PFMediaSelectionOption> option, PFMediaSelectionGroup* group);
    void selectMediaOptionAutomaticallyInMediaSelectionGroup(PFMediaSelectionGroup* group);
    pf::Ref<PFMediaSelectionOption> selectedMediaOptionInMediaSelectionGroup(PFMediaSelectionGroup* group) const;
    // The player's criteria for a characteristic changed: an automatic choice there follows.
    void mediaSelectionCriteriaDidChange(const std::string& characteristic);

    // What the item's loads did, taken now; null until something was loaded over a network.
    pf::Ref<PFPlayerItemAccessLog> accessLog() const;
    pf::Ref<PFPlayerItemErrorLog> errorLog() const;
    struct PlayabilityMetrics {
        double measuredBytesPerSecond = 0;
        std::string remoteIPAddress;
        double estimatedTimeToLikelyToKeepUp = -1;  // seconds; -1 when unknown
    };
    PlayabilityMetrics playabilityMetrics() const;
    // What the stream's playlists carry, for the player (session data, renditions, bandwidths).
    pf::Value playlistInfo() const;

    pf::Value valueForKey(const std::string& key) const override;

    // Objects others hang on the item, one per key, kept (retained) as long as the item lives or
    // until replaced; null removes the key's object.
    void setAttachedObject(const std::string& key, pf::Ref<pf::Object> object);
    pf::Ref<pf::Object> attachedObject(const std::string& key) const;
    // Runs once, in the order added, when the item is destroyed; a handler must not reach back
    // into the item.
    void addDestructionHandler(std::function<void()> handler);

    // For players only: the item's engine is started when a player makes it current and
    // stopped when it leaves.
    void attachToPlayer(PFPlayer* player);
    // Opens and prerolls the item ahead of its turn, so that it starts without a gap.
    void prepareForPlayback();
    void detachFromPlayer();
    PFPlayer* player() const { return _player; }
    void applyRate(double rate);
    void applyVolume(float volume, bool muted);

private:
    ~PFPlayerItem() override;

    void pipelineDidBecomeReady(pf::MediaTime duration, std::vector<pf::MediaTrackInfo> tracks, bool seekable) override;
    void pipelineDidFail(pf::Ref<pf::Error> error) override;
    void pipelineDidReachEnd() override;
    void pipelineBufferingChanged(int percent) override;
    void pipelineDurationChanged(pf::MediaTime duration) override;
    void pipelineSeekDidFinish() override;
    void pipelineLoadsChanged() override;
    void pipelineDidProduceFrame(pf::Ref<pf::Image> frame) override;
    void applyPlaylistFacts();
    void takeTimedMetadata();
    void updateTimedMetadata();
    void metadataTimerFired(pf::Timer* timer);

    void setBufferFlags(bool likely, bool full, bool empty);
    void finishSeek(bool finished);
    void fail(pf::Ref<pf::Error> error);

    pf::Ref<PFAsset> _asset;
    PFPlayer* _player = nullptr;  // the player that holds this item as current; it outlives that
    pf::Ref<pf::MediaPipeline> _pipeline;
    int _status = PFPlayerItemStatusUnknown;
    pf::Ref<pf::Error> _error;
    pf::MediaTime _duration = pf::MediaTime::indefinite();
    mutable pf::MediaTime _lastTime = pf::MediaTime::zero();
    std::vector<pf::Ref<PFPlayerItemTrack>> _tracks;
    pf::Size _presentationSize;
    std::vector<pf::MediaTimeRange> _loadedTimeRanges;
    std::vector<pf::MediaTimeRange> _seekableTimeRanges;
    bool _likelyToKeepUp = false;
    bool _bufferFull = false;
    bool _bufferEmpty = true;
    bool _seekable = false;
    bool _playing = false;
    double _rate = 0;
    bool _ended = false;
    bool _failedToPlayToEnd = false;  // by the engine of now

    std::optional<pf::MediaTime> _pendingSeekTime;
    pf::MediaTime _pendingBefore, _pendingAfter;
    SeekCompletion _seekCompletion;
    bool _seekInFlight = false;

    std::optional<pf::Date> _initialDate, _initialEstimatedDate;
    std::optional<pf::Date> _streamDate;  // from the stream's program date and time
    pf::Ref<pf::MediaLoadContext> _loadContext;
    std::string _sessionID;
    double _preparedAt = 0;
    double _startupTime = 0;
    pf::Date _playbackStartDate;
    std::vector<int> _stallsInVariant;  // by access-log event
    bool _openEnded = false;  // a playlist without its end: duration indefinite
    size_t _notedTransfers = 0;
    size_t _notedErrors = 0;
    size_t _notedVariants = 0;
    std::map<std::string, pf::Ref<PFMediaSelectionOption>> _selectedOptions;  // by characteristic; absent: automatic; null: none
    void applySelection(PFMediaSelectionGroup* group);
    // Once the stream plays: each choice made or chosen by criteria reaches it.
    void applySelectionsOnceReady();
    pf::MediaTime _forwardEndTime, _reverseEndTime;
    double _forwardBufferDuration = 0;
    bool _networkWhilePaused = false, _prerollRateChange = false, _prerollSeek = false;
    bool _extendedReadAhead = false, _hlsWithoutIFrames = false, _neverSeekBackwards = false, _alwaysMonitorsPlayability = false;
    int _likelyToKeepUpTrigger = 0;
    pf::Value _gaplessInfo, _textStyleRules, _timedMetadata = pf::Value::array();
    std::string _loudnessMediaKind, _serviceIdentifier;
    std::optional<float> _soundCheckNormalization;
    struct PendingMetadata {
        double time;
        std::vector<pf::Ref<PFMetadataItem>> items;
    };
    std::vector<PendingMetadata> _pendingMetadata;  // by time, not yet reached
    size_t _notedTimedTags = 0;
    std::optional<double> _shownMetadataTime;  // of the tag timedMetadata holds
    mutable int64_t _droppedVideoFrames = -1;
    pf::Ref<pf::Timer> _metadataTimer;
    std::map<std::string, pf::Ref<pf::Object>> _attachedObjects;
    std::vector<std::function<void()>> _destructionHandlers;
};
