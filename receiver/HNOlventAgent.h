#pragma once

#include "platform/base/Value.h"
#include "media/player/GXFailedURLHandling.h"
#include "platform/receiver/OlventReceiverUIDelegate.h"
#include "ui/core/foundation/GXSingleton.h"
#include "receiver/HNOlventSuspendablePresentation.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

class GXMediaAsset;
class GXMediaPlayer;
class HNOlventPINControl;
class HNOlventPresentationController;
class KRXAcquisitionProperties;
class KRXDataItem;
namespace pf {
class Error;
class Notification;
class Timer;
}  // namespace pf


// Result codes the agent answers the receiver service with; 0 is success.
enum class HNOlventStatus : int32_t {
    Success = kOlventStatusSuccess,
    Failed = kOlventStatusFailed,
    BadParameter = kOlventStatusBadParameter,
    MissingRequestID = kOlventStatusMissingRequestID,
    NotFound = kOlventStatusNotFound,
    Undecodable = kOlventStatusUndecodable,
    Unsupported = kOlventStatusUnsupported,
    NoPlayer = kOlventStatusNoPlayer,
    WrongType = kOlventStatusWrongType,
    InterruptionDenied = kOlventStatusInterruptionDenied,
};

// Events posted back to the sender.
inline constexpr const char* kHNOlventEventLoading = "loading";
inline constexpr const char* kHNOlventEventPlaying = "playing";
inline constexpr const char* kHNOlventEventPaused = "paused";
inline constexpr const char* kHNOlventEventStopped = "stopped";
inline constexpr const char* kHNOlventEventEnded = "ended";
inline constexpr const char* kHNOlventEventError = "error";
inline constexpr const char* kHNOlventEventStopAudio = "stopAudio";

// The system-wide state that tells the receiver service whether senders may hand playback to the
// cloud: 1 when the internet is reachable and the user prefers cloud playback.
inline constexpr const char* kHNOlventCloudConnectivityNotification = "com.zelto.olvent.cloudConnectivity";

// The shell's side of wireless media sessions: the receiver service's user-interface delegate.
// It answers property reads and writes and perform requests with their status codes, keeps the
// session state, decides whether a sender may interrupt what is on screen and publishes the
// cloud-connectivity state. Main thread.
class HNOlventAgent final : public GXSingleton<HNOlventAgent>,
                            public OlventReceiverUIDelegate,
                            public GXFailedURLHandling {
public:
    // Registers with the receiver service and publishes the connectivity state at once.
    explicit HNOlventAgent(SingletonKey);

    // OlventReceiverUIDelegate
    std::optional<pf::Value> olventUIGetPropertyQualifierError(const std::string& name, const pf::Value& qualifier,
                                                               int32_t* status) override;
    std::optional<int32_t> olventUISetPropertyQualifierValue(const std::string& name, const pf::Value& qualifier,
                                                             const pf::Value& value) override;
    std::optional<int32_t> olventUIPerformInputParamsOutputParams(const std::string& request, const pf::Value& input,
                                                                  pf::Value* output) override;
    bool olventUIActivity() override;
    std::optional<int32_t> olventUIStartVideoOutputParams(const pf::Value& parameters, pf::Value* output) override;
    std::optional<int32_t> olventUIStopVideo(const pf::Value& parameters) override;

    // GXFailedURLHandling: any thread. The request waits for the sender's "failedURLResponse".
    bool handleFailedURLRequest(PFAssetResourceLoadingRequest* request) override;

    // With the flag the screen saver goes and the user counts as active; the box wakes either way.
    void olventUIActivity(bool userActivity);

    // Session state.
    const pf::Ref<GXMediaPlayer>& videoPlayer() const { return _videoPlayer; }
    void setVideoPlayer(pf::Ref<GXMediaPlayer> player);
    const pf::Value& sessionStartupMetrics() const { return _sessionStartupMetrics; }
    void setSessionStartupMetrics(pf::Value metrics) { _sessionStartupMetrics = std::move(metrics); }
    bool sessionStartupMetricsAvailable() const { return _sessionStartupMetricsAvailable; }
    void setSessionStartupMetricsAvailable(bool available) { _sessionStartupMetricsAvailable = available; }

    // The session's pending metadata (null until a URL session starts): data-item properties and
    // the same under the XML assets' keys; a null entry means "remove".
    const pf::Value& sessionPlaybackMetaData() const { return _sessionPlaybackMetaData; }
    void setSessionPlaybackMetaData(pf::Value metadata) { _sessionPlaybackMetaData = std::move(metadata); }
    const pf::Value& sessionXmlPlaybackMetaData() const { return _sessionXmlPlaybackMetaData; }
    void setSessionXmlPlaybackMetaData(pf::Value metadata) { _sessionXmlPlaybackMetaData = std::move(metadata); }
    const pf::Value& currentArtworkUID() const { return _currentArtworkUID; }

    // What a sender's parameters become: an asset, a store data item, a purchase offer, the
    // store-streaming properties and the playback metadata. Wrong kinds fail with -6756, missing
    // required parameters with -6705, in the operating-system status domain.
    pf::IRef<GXMediaAsset> _assetForParametersError(const pf::Value& parameters, pf::Ref<pf::Error>* error);
    static pf::Ref<KRXDataItem> _dataItemForParametersError(const pf::Value& parameters, bool audioOnlySession,
                                                            pf::Ref<pf::Error>* error);
    static pf::Ref<KRXAcquisitionProperties> _offerForParametersError(const pf::Value& parameters,
                                                                      pf::Ref<pf::Error>* error);
    static pf::Value _glenvar2InfoForParametersError(const pf::Value& parameters, pf::Ref<pf::Error>* error);
    static pf::Value _playbackMetadataForParametersError(const pf::Value& parameters, pf::Ref<pf::Error>* error);
    // The player framework's presentation options a session's start parameters ask for.
    static pf::Value _playbackOptionsForParametersError(const pf::Value& parameters, pf::Ref<pf::Error>* error);
    void _startVideoPlaybackWithPlayerOptions(const pf::Ref<GXMediaPlayer>& player, const pf::Value& options);
    const pf::Value& videoPlayerPlaybackOptions() const { return _videoPlayerPlaybackOptions; }

    // Hands the pending session metadata to the player's current asset.
    void _updateVideoPlayerMetadata();

    // 0 when a sender may take the screen now, else 200453 (a purchase is on screen or a dialog
    // will not go away).
    int32_t _allowInterruption();
    bool _isFinancialTransactionInProgress() const;
    void _updateCloudConnectivityState();

    int32_t _setVideoPosition(float seconds);
    int32_t _setVideoRate(float rate);

    // {"domain", "code"} and the error's description, reason and suggestion; null for no error.
    static pf::Value _errorToDictionary(const pf::Ref<pf::Error>& error);

private:
    ~HNOlventAgent() override;

    pf::Value _getProperty(const std::string& name, const pf::Value& qualifier, int32_t* status);
    int32_t _setProperty(const std::string& name, const pf::Value& qualifier, const pf::Value& value);
    int32_t _perform(const std::string& request, const pf::Value& input);
    pf::Value _playbackInfo() const;
    int32_t _setEndTime(const pf::Value& value, bool forward);
    int32_t _setMetaData(const pf::Value& value);

    int32_t _failedURLResponse(const pf::Value& input);
    int32_t _showStatus(const pf::Value& input);
    int32_t _hideStatus();
    int32_t _incompatibleSender();
    int32_t _playlistInsert(const pf::Value& input);
    int32_t _playlistRemove(const pf::Value& input);
    int32_t _videoPlayerFirstItemRemovedDuringInitialization();
    int32_t _restartWithAsset(const pf::IRef<GXMediaAsset>& asset, const pf::Value& options, bool fromRemainingList);
    void _videoPlayerWaitingForNextItemTimeout(pf::Timer* timer);
    void _prepareBackgroundPlaybackWithOptions(const pf::Value& options);
    void _cueBackgroundAudioPlayback();
    void _updatePlayerStateObserving();
    void _stopObservingVideoPlayer(GXMediaPlayer* player);
    void _postForCurrentAsset(const char* event);
    void _playerStateChanged(pf::Notification* notification);
    void _videoPlayerStateChanged(pf::Notification* notification);
    void _videoPlaybackEndedNotification(pf::Notification* notification);
    void _videoPlaybackError(pf::Notification* notification);
    void _videoContentAcquisitionError(pf::Notification* notification);
    void _videoPlayerCurrentAssetChanged(pf::Notification* notification);
    void _videoPlayerMediaCued(pf::Notification* notification);
    void _videoMetadataChanged(pf::Notification* notification);
    void _updateStartupMetrics(pf::Notification* notification);

    void _internetAvailabilityChanged(pf::Notification* notification);
    void _olventSettingsChanged(pf::Notification* notification);

    pf::Ref<GXMediaPlayer> _videoPlayer;
    pf::Value _sessionStartupMetrics;
    bool _sessionStartupMetricsAvailable = false;
    pf::Value _sessionPlaybackMetaData;
    pf::Value _sessionXmlPlaybackMetaData;
    pf::Value _currentArtworkUID;
    pf::Value _videoPlayerPlaybackOptions;
    bool _videoPlayerFirstItemReady = false;
    bool _videoPlayerWaitingForNextItemState = false;
    pf::Ref<pf::Timer> _videoPlayerWaitingForNextItemTimer;
    bool _audioStarted = false;
    bool _videoStarted = false;
    bool _playerStateObserving = false;
    bool _isAudioPlaybackSession = false;
    bool _videoPlaybackEnded = false;
    pf::Ref<pf::Object> _internetObserver;

    // Video session support
public:
    // The player's timed metadata as the sender reads it: one dictionary per item with "key",
    // "keyspace", "locale", "timestamp" (a media-time dictionary) and "value" when present, and
    // the item's extra attributes.
    static pf::Value _timedMetadataFromAVTimedMetadata(const pf::Value& items);
    const pf::Ref<pf::Object>& currentRequestToken() const { return _currentRequestToken; }

private:
    // The renditions the player plays (audio, subtitles), each as {"mediaType", "languageTag",
    // "name"}; a write picks the renditions it names.
    pf::Value _selectedMediaArray(int32_t* status) const;
    int32_t _setSelectedMediaArray(const pf::Value& selection);
    int32_t _startCloudVideo(const pf::Value& parameters);
    void _cloudAcquisitionCompleted(uint64_t generation, int32_t status, const pf::Value& items,
                                    const pf::Value& parameters);
    void _reportCloudFailure(const pf::Value& parameters, const pf::Ref<pf::Error>& error);
    void _mediaURLResolved(const pf::IRef<GXMediaAsset>& asset, const pf::Ref<pf::Error>& error);
    HNOlventSuspendablePresentation* _presentationScreen() const;
    void _videoPlaybackTimeSkipped(pf::Notification* notification);
    void _videoPlaybackPreviousAction(pf::Notification* notification);
    void _videoPlaybackNextAction(pf::Notification* notification);
    void _playlistItemHitEnd(pf::Notification* notification);
    void _videoPlayerItemRemoved(pf::Notification* notification);
    void _videoAccessLogChanged(pf::Notification* notification);

    // A pending cloud acquisition; its completion knows it by the generation, which a newer
    // start moves on.
    pf::Ref<pf::Object> _currentRequestToken;
    uint64_t _cloudRequestGeneration = 0;
    // The perform request's failure was told to the sender already ("stopped"), so it is not
    // logged again as a failed request.
    bool _performFailureReported = false;
    // Resource requests of the player waiting for the sender, by request ID.
    std::map<std::string, pf::Ref<PFAssetResourceLoadingRequest>> _failedURLRequests;

    // Audio and presentation support
public:
    std::optional<int32_t> olventUIStartAudioOutputParams(const pf::Value& parameters, pf::Value* output) override;
    std::optional<int32_t> olventUIStopAudio(const pf::Value& parameters) override;
    std::optional<int32_t> olventUIUpdateAudioMetaData(const pf::Value& metadata) override;
    std::optional<int32_t> olventUIUpdateAudioProgressDuration(double elapsed, double duration) override;
    std::optional<int32_t> olventUIStartPresentationOutputParams(const pf::Value& parameters,
                                                                 pf::Value* output) override;
    std::optional<int32_t> olventUIStopPresentation(const pf::Value& parameters) override;
    std::optional<int32_t> olventUIShowProgress() override;
    std::optional<int32_t> olventUIHideProgress() override;
    // The presentation screen on the application's stack (the last one labelled as such), or null.
    static pf::Ref<HNOlventPresentationController> _presentationController();
    // The PIN a sender's user types to pair, in a dialog that goes after 30 s; the same PIN and
    // name again leave the dialog and its time alone.
    void _showPINDeviceName(const std::string& pin, const std::optional<std::string>& deviceName);
    void _dismissOnScreenCode(pf::Notification* notification);
    void _autoDismissOnScreenCode(pf::Timer* timer);
    // The PIN control of the dialog on screen, or null.
    pf::Ref<HNOlventPINControl> _onScreenCodeControl() const;

private:
    int32_t _showPIN(const pf::Value& input);
    int32_t _hidePIN();
    pf::Weak<HNOlventPINControl> _dialog;
    pf::Weak<pf::Timer> _dialogTimer;
};
