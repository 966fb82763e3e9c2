/*
 * Steps one player's screen through a set of states, with _state naming the current step and
 * private _enter methods such as _enterMediaCueingState for moving between them. Callers set the
 * presentation options through public setters, many of which just store a value for a later step
 * to read, so they belong before the screen gets that far. Timers and notifications come back
 * through private member functions with two fixed signatures, while key events go through handlers
 * that return bool. Child controls, timers and the player are held in pf::Ref fields, and the
 * plain getters lend out raw pointers to them.
 */
#pragma once

#include "media/engine/KRXVideoCacheManagerDelegate.h"
#include "media/playback-ui/KRXRelatedPlaybackViewController.h"
#include "platform/base/Date.h"
#include "platform/base/Value.h"
#include "ui/controllers/GXController.h"
#include "ui/core/foundation/GXSecureResource.h"

#include <climits>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

// These names are enough here because the header uses the classes through pf::Ref, pf::IRef,
// pointers and references. Code that calls into one of them has to include that class's own
// header.
class GXAudioVisualizerControl;
class GXDescriptionOverlayControl;
class GXPlaybackFloatingButtonPanelControl;
class GXTransportControl;
class GXTransportDataProvider;
class GXMediaAsset;
class GXMediaPlayer;
class GXMediaPlayerEventHandler;
class GXMediaType;
class GXMusicContextMenuUtility;
class GXPlayerDelegate;
class GXResumeMenuControl;
class GXImageControl;
class GXTextControl;
class HNVideoViewControl;
class KRXBumperConfig;
namespace pf {
class Error;
class LightweightPlayer;
class Notification;
class Timer;
}  // namespace pf

// Posted by the playback screen, object: the screen.
inline constexpr const char* kGXMediaPlayerControllerReceivedUserEvent = "kGXMediaPlayerControllerReceivedUserEvent";
// The text of each constant repeats its own name, so the one above starts with a k and these do
// not. An observer that spells the string out by hand must keep that difference.
inline constexpr const char* GXMediaPlayerControllerWasPopped = "GXMediaPlayerControllerWasPopped";
inline constexpr const char* GXMediaPlayerControllerWasPushed = "GXMediaPlayerControllerWasPushed";
inline constexpr const char* GXMediaPlayerControllerWasActivated = "GXMediaPlayerControllerWasActivated";
inline constexpr const char* GXMediaPlayerControllerWillPresentRelatedPlaybackOptions =
    "GXMediaPlayerControllerWillPresentRelatedPlaybackOptions";

// The full-screen screen of one player. Before playback it runs the start sequence (parental
// passcode, the media address, the resume menu, the wait for a rental's download, the rental's
// bumper, cueing); then it shows the player's picture or an audio visualiser. Errors stay on the
// screen until the user leaves; the screen takes itself off its stack when the player stops.
// Main thread.
class GXMediaPlayerController : public GXController,
                                public KRXVideoCacheManagerDelegate,
                                public KRXRelatedPlaybackViewControllerDelegate,
                                public GXSecureResource {
public:
    using Factory = std::function<pf::Ref<GXMediaPlayerController>(const pf::Ref<GXMediaPlayer>& player)>;
    // Makes the visualiser for an item without pictures; null leaves it to the music display.
    using AudioVisualizerMaker = std::function<pf::Ref<GXAudioVisualizerControl>(const GXMediaAsset& asset)>;

    // The numeric order is not the running order: WaitingForBumperVideoToLoad is 11 and Playing is
    // 7, though the bumper comes before playback. Compare states for equality, not with less-than.
    // The tests are exact too: showingPlayerContent() is true in Playing alone, so it turns false
    // during ChaptersSubtitlesAndAlternateAudioPicking and during the bumper video.
    enum class State {
        Initial,
        PINEntry,
        MediaResolution,
        ResumeMenu,
        DownloadWait,
        MediaCueing,
        ChaptersSubtitlesAndAlternateAudioPicking,
        Playing,
        Error,
        Authentication,
        BandwidthHintWait,
        WaitingForBumperVideoToLoad,
        PlayingBumperVideo,
        ShowingBumperText,
    };

    // Explicit, so a player reference passed where a screen is expected does not quietly build a
    // screen.
    explicit GXMediaPlayerController(pf::Ref<GXMediaPlayer> player);

    // Where the bumper's warning, account line and logo go on a screen of `bounds`, given their
    // sizes: the warning a little below the middle, the account line under it, the logo above.
    struct BumperFrames {
        pf::Rect warning, account, logo;
    };
    // Static and fed by its arguments alone, so the placement can be worked out from four sizes
    // without a screen, a player or loaded controls.
    static BumperFrames bumperFrames(pf::Size bounds, pf::Size warning, pf::Size account, pf::Size logo);

    // The factory's screen when tests set one, else this screen.
    static pf::Ref<GXMediaPlayerController> controllerForPlayer(const pf::Ref<GXMediaPlayer>& player);
    // The factory is shared by the whole process, not tied to one screen, so a test that sets one
    // affects later calls to controllerForPlayer until the factory is replaced or dropped.
    static void setFactory(Factory factory);
    // Makes the player manager present this screen (drops any factory set before).
    static void install();
    // Also process-wide. Because the maker receives the asset, it can decide item by item and
    // return null for the ones it does not want to handle.
    static void setAudioVisualizerMaker(AudioVisualizerMaker maker);

    // Virtual because a subclass built with the protected constructor keeps its own player and
    // leaves _player null. Code that goes through player() works for both kinds of screen; code
    // that reads _player directly does not.
    virtual pf::Ref<GXMediaPlayer> player() const;
    virtual void clearPlayer();
    virtual bool alwaysStopPlaybackWhenPopped() const;
    virtual bool isErrorPresented() const { return _state == State::Error; }
    virtual void stopWithError(const pf::Ref<pf::Error>& error);
    virtual bool shouldShowTrackPopup() const;
    virtual bool showingPlayerContent() const { return _state == State::Playing; }
    virtual bool presentationCanBeScreenSaver() const;
    virtual void setTransportControlDisabled(bool disabled);
    bool transportControlDisabled() const { return _transportDisabled; }
    // An absent list and an empty list are different arguments here, so callers should choose
    // deliberately. The class stores a single overlay control, not the list.
    virtual void setJavascriptOverlay(std::optional<std::vector<pf::Ref<GXControl>>> overlay);
    GXControl* javascriptOverlay();
    bool shouldTransitionIn() const;
    // The music context menu of a song or radio on this screen; none for videos.
    std::vector<pf::IRef<GXProvider>> providersForContextMenu() override;
    pf::IRef<GXProvider> cancelProviderForContextMenu() override { return nullptr; }

    // The presentation options, one setter each.
    virtual void setStartDateIsEstimate(std::optional<pf::Date> date, bool isEstimate);
    virtual void setRepeatMode(int32_t mode);
    // Records the choice and nothing more, so calling it while the resume menu is up does not take
    // the menu down. The getter reads the same field and is not virtual: an override that skips
    // this base version leaves resumeMenuDisabled() at its old value.
    virtual void setResumeMenuDisabled(bool disabled) { _resumeMenuDisabled = disabled; }
    virtual void setParentalControlsDisabled(bool disabled) { _parentalControlsDisabled = disabled; }
    virtual void setAlwaysStopPlaybackWhenPopped(bool stop) { _alwaysStopOnPop = stop; }
    virtual void setPlayerDelegate(pf::IRef<GXPlayerDelegate> delegate);
    // Clamped to 0..1.
    virtual void setStartPosition(float position);
    // Unlike the start position, this is stored unchecked, so a negative value is kept as given.
    // Passing -1 puts back the initial value.
    virtual void setStartTime(double seconds) { _startTime = seconds; }
    virtual void setFailedURLDelegate(pf::Ref<pf::Object> delegate);
    virtual void setForwardPlaybackEndTime(double seconds);
    virtual void setReversePlaybackEndTime(double seconds);
    // Stores the wish without starting or pausing anything. The default is true, so a caller that
    // wants playback held must pass false before the start sequence finishes.
    virtual void setShouldBeginPlaybackImmediately(bool begin) { _shouldBeginPlaybackImmediately = begin; }
    virtual void setOfferMetadata(pf::Value metadata) { _offerMetadata = std::move(metadata); }
    // Kept apart from _parentalControlsDisabled: setting one of these flags leaves the other as it
    // was, and both start out false.
    virtual void setIgnoreParentalControlSettings(bool ignore) { _ignoreParentalControlSettings = ignore; }
    // This class has no field for mute, volume, repeat mode or the two end times, so there is no
    // getter here to read them back, unlike the start time.
    virtual void setMuted(bool muted);
    virtual void setVolume(float volume);
    virtual void setRelatedPlaybackViewController(pf::Ref<KRXRelatedPlaybackViewController> controller);

    bool resumeMenuDisabled() const { return _resumeMenuDisabled; }
    bool parentalControlsDisabled() const { return _parentalControlsDisabled; }
    float startPosition() const { return _startPosition; }
    double startTime() const { return _startTime; }
    uint32_t startChapterIndex() const { return _startChapterIndex; }
    void setStartChapterIndex(uint32_t index) { _startChapterIndex = index; }
    bool shouldBeginPlaybackImmediately() const { return _shouldBeginPlaybackImmediately; }
    bool visualsHidden() const { return _visualsHidden; }
    // Changes the flag without asking for a new layout or touching the controls already on screen.
    void setVisualsHidden(bool hidden) { _visualsHidden = hidden; }
    bool ignoreParentalControlSettings() const { return _ignoreParentalControlSettings; }
    double menuDwellStartTime() const { return _menuDwellStartTime; }
    // Expects the same monotonic clock as the field, not wall-clock time. Passing 0 marks that no
    // passcode screen or menu is being timed.
    void setMenuDwellStartTime(double time) { _menuDwellStartTime = time; }

    // What tests and the layout look at.
    State state() const { return _state; }
    // This getter and the ones below return borrowed pointers, null while the field is empty. The
    // screen may replace or drop the control when its state changes, so fetch the pointer again
    // instead of storing it.
    GXControl* content() const { return _content.get(); }
    GXResumeMenuControl* resumeMenu() const { return _resumeMenu.get(); }
    GXAudioVisualizerControl* audioVisualizer() const { return _audioVisualizer.get(); }
    GXTextControl* bumperWarningTextControl() const { return _bumperWarningTextControl.get(); }
    GXTextControl* bumperZeltoIDTextControl() const { return _bumperZeltoIDTextControl.get(); }
    GXImageControl* bumperLogoImageControl() const { return _bumperLogoImageControl.get(); }
    HNVideoViewControl* bumperVideoViewControl() const { return _bumperVideoViewControl.get(); }
    pf::LightweightPlayer* bumperPlayer() const { return _bumperPlayer.get(); }
    pf::Timer* bumperTextTimer() const { return _bumperTextTimer.get(); }
    GXTransportControl* transport() const { return _transport.get(); }
    GXDescriptionOverlayControl* descriptionOverlay() const { return _descriptionOverlay.get(); }
    GXPlaybackFloatingButtonPanelControl* floatingButtonPanel() const { return _floatingButtonPanel.get(); }
    GXTextControl* explanatoryTextControl() const { return _explanatoryTextControl.get(); }
    int32_t relatedPlaybackState() const { return _relatedPlaybackState; }
    bool inChapterMode() const { return _inChapterMode; }
    // The hint is shown once a run; tests start each run afresh.
    static void resetExplanatoryTextShownForTesting();

    // KRXVideoCacheManagerDelegate
    bool handleAssetReadyToPlay(KRXDataItem* item) override;
    bool handleAssetFailedToLoad(KRXDataItem* item) override;
    // KRXRelatedPlaybackViewControllerDelegate
    void didPrepareRelatedPlaybackForRelatedPlaybackViewController(KRXRelatedPlaybackViewController&) override;
    void relatedPlaybackDidEndForRelatedPlaybackViewController(KRXRelatedPlaybackViewController&) override;
    // GXSecureResource
    pf::IRef<GXAuthenticatorInterface> secureResourceAuthenticator() override;

    void controlWasActivated() override;
    void controlWasDeactivated() override;
    void wasPushed() override;
    void wasPopped() override;
    bool gxEventAction(GXEvent& event) override;
    void layoutSubcontrols() override;

protected:
    // For doubles that keep their own player: no player, no observation, no content.
    GXMediaPlayerController();
    // Protected, so outside code can neither delete a screen directly nor put one on the stack;
    // screens are handed around as pf::Ref.
    ~GXMediaPlayerController() override;

private:
    friend class GXMediaPlayerControllerTransitionDelegate;

    // Takes the field itself by reference rather than a copy, so that the helper can empty the
    // caller's field as well as stop the timer.
    static void invalidate(pf::Ref<pf::Timer>& timer);
    static void post(const char* name, const pf::Object* object, const pf::Value& userInfo = {});
    static bool isType(const pf::Ref<GXMediaType>& type, std::initializer_list<pf::Ref<GXMediaType>> types);
    // Films, episodes and the other long-form videos: they offer to resume and float button sets.
    static bool isFeatureVideoType(const pf::Ref<GXMediaType>& type);
    pf::IRef<GXMediaAsset> currentAsset() const;
    bool isStoreRental() const;
    // The handler must be a member of this class taking a pf::Timer*, which is why every timer
    // callback below has that shape even if it ignores the argument. Keep the returned reference
    // in a field, since that is what invalidate() needs to cancel the timer.
    pf::Ref<pf::Timer> scheduleTimer(double seconds, bool repeats, void (GXMediaPlayerController::*fired)(pf::Timer*));
    void showOnly(pf::Ref<GXControl> content);
    // Handlers passed here must take a pf::Notification*.
    void observePlayer(const char* name, void (GXMediaPlayerController::*handler)(pf::Notification*));
    // Takes a name without a handler, so it cannot pick out one of several handlers registered for
    // the same name.
    void stopObservingPlayer(const char* name);
    void removeFromStack();
    void addDwellSinceMenu();

    // Start sequence.
    void _enterPINEntryState();
    void _enterMediaResolutionState();
    void _mediaURLResolved(const pf::Ref<pf::Error>& error);
    void _updateWaitControl();
    void _spinnerDelayTimerFired(pf::Timer* timer);
    void _showLoadingSpinner();
    void _enterResumeMenuState();
    double _resumeTime() const;
    bool _shouldShowResumeMenu() const;
    bool _resumeItemSelected(GXControl& item);
    bool _startFromBeginningItemSelected(GXControl& item);
    void _dismissResumeMenu();
    // The chosen start time travels as an argument from here through the download wait and the
    // bumper check. _enterMediaCueingState takes no argument, so the time has to be in place
    // before cueing begins.
    void _enterPostResumeMenuStateAtTime(double t);
    void _enterDownloadWaitStateWithTime(double t);
    void _readyToPlayTimerFired(pf::Timer* timer);
    void _readyToPlayUpdateMinsTimerFired(pf::Timer* timer);
    void _updateReadyToPlayTime(KRXDataItem* item);
    void _invalidateReadyToPlayHintTimers();
    void _restartMinutesTimer();
    bool _handleDownloadStateEvent(GXEvent& event);
    void _readyToPlayBandwidthHintTimerFired(pf::Timer* timer);
    void _playerIsReadyToPlay(pf::Notification* notification);
    void _enterMediaCueingState();
    void _playerMediaCued(pf::Notification* notification);
    // The flag separates entering the Playing state from starting the player, so the state can be
    // entered without a second start.
    void _enterPlaybackStatePlaying(bool initiate);
    void _initiatePlayback();
    void _transitionAnimationFinished();
    void _enterAuthenticationState();
    void _authenticationSucceeded(pf::Notification* notification);
    void _authenticationFailed(pf::Notification* notification);
    void _stopObservingAuthentication();
    void _enterErrorStateWithError(const pf::Ref<pf::Error>& error);
    void _playerError(pf::Notification* notification);
    void _playerStateChanged(pf::Notification* notification);
    void _playerPlaybackEnded(pf::Notification* notification);
    bool _handleMenuButtonEvent(GXEvent& event);

    // Bumper.
    pf::Ref<KRXBumperConfig> _bumperConfig() const;
    // Video and text are asked about separately, because a bumper may have one without the other.
    bool _bumperVideoAvailable() const;
    bool _bumperTextAvailable() const;
    bool _needToShowBumperForStartTime(double t) const;
    void _enterBumperPresentationState();
    void _enterWaitingForBumperVideoToLoadState();
    void _bumperPlayerStateDidChange(pf::Notification* notification);
    void _enterPlayingBumperVideoState();
    void _enterPostBumperVideoState();
    void _removeBumperVideo();
    void _enterShowingBumperTextState();
    double _bumperTextDwellTime() const;
    void _bumperTextTimerFired(pf::Timer* timer);
    void _endBumperPresentationWithAnimation(bool animated);
    bool _handleBumperPlayerStateEvent(GXEvent& event);
    bool _handleShowingBumperTextEvent(GXEvent& event);
    void _layoutBumperControls(double width, double height);

    // Playing: the content half of the controls.
    void _updatePlaybackControls();
    GXAudioVisualizerControl* _audioVisualizerForMediaAsset(const pf::IRef<GXMediaAsset>& asset);
    // Has the timer callback shape, so it can be passed to scheduleTimer;
    // _suppressBackgroundProcessTimer is the field for that timer.
    void _suppressBackgroundProcesses(pf::Timer* timer);
    void _playerVisualsChanged(pf::Notification* notification);
    void _playerAssetChanged(pf::Notification* notification);
    bool _handleContextMenuEvent(GXEvent& event);
    // Picking chapters, subtitles, audio and speakers; the music context menu.
    bool _enterAudioSubtitleChapterPicker();
    void _enterChaptersSubtitlesAndAlternateAudioPickingState();
    // Takes a notification, unlike the matching enter method, so it can serve directly as an
    // observer callback.
    void _exitChaptersSubtitlesAndAlternateAudioPickingState(pf::Notification* notification);
    bool _shouldUseMusicContextMenu() const;
    GXMusicContextMenuUtility& _makeMusicContextMenuUtility();
    void _handleContextMenuSelection(const pf::Value& sender);

    // Playing: the transport bar, the overlays and the floating buttons.
    GXTransportControl* _transportControlForType(const pf::Ref<GXMediaType>& type);
    pf::IRef<GXTransportDataProvider> _transportDataProvider() const;
    GXDescriptionOverlayControl* _descriptionOverlayForType(const pf::Ref<GXMediaType>& type);
    GXPlaybackFloatingButtonPanelControl* _floatingButtonsControlForType(const pf::Ref<GXMediaType>& type);
    bool floatingButtonsVisible() const;
    void _playerTimeSkipped(pf::Notification* notification);
    void _transportActivityNotification(pf::Notification* notification);
    void _playerProgressChanged(pf::Notification* notification);
    void _playerChaptersChanged(pf::Notification* notification);
    void _handleShowChapterMarkers(pf::Notification* notification);
    void _handleHideChapterMarkers(pf::Notification* notification);
    void _handleFloatingButtonPanelChange(pf::Notification* notification);
    void _updateFloatingButtonsState();
    void _updateRelatedPlaybackStateOnSkip(bool skip);
    bool _handleUpDownCommandsForInfoDisplay(GXEvent& event);
    bool _handleUpEvent(GXEvent& event);
    bool _handleDownEvent(GXEvent& event);
    bool _cycleInfoDisplay(GXEvent& event);
    void _updateExplantoryText();
    void _explanatoryTextTimerFired(pf::Timer* timer);

    // isErrorPresented() and showingPlayerContent() are computed from this field, so their answers
    // change the moment it is assigned. Fields are destroyed in reverse order of declaration:
    // whatever the destructor has not cleared by then, the timers, transport and overlays are
    // released before _player, and _content after it.
    State _state = State::Initial;
    int32_t _relatedPlaybackState = 0;
    pf::Ref<GXControl> _content;
    pf::Ref<GXAudioVisualizerControl> _audioVisualizer;
    pf::Ref<GXMediaPlayer> _player;
    pf::Ref<GXMediaPlayerEventHandler> _eventHandler;
    pf::Ref<GXResumeMenuControl> _resumeMenu;
    pf::Ref<GXTransportControl> _transport;
    pf::Ref<GXPlaybackFloatingButtonPanelControl> _floatingButtonPanel;
    pf::Ref<GXDescriptionOverlayControl> _descriptionOverlay;
    pf::Ref<GXTextControl> _explanatoryTextControl;
    pf::Ref<pf::Timer> _explanatoryTextFadeTimer;
    bool _inChapterMode = false;
    pf::Ref<GXControl> _javascriptOverlay;
    pf::Ref<GXTextControl> _bumperWarningTextControl;
    pf::Ref<GXTextControl> _bumperZeltoIDTextControl;
    pf::Ref<GXImageControl> _bumperLogoImageControl;
    pf::Ref<pf::LightweightPlayer> _bumperPlayer;
    pf::Ref<HNVideoViewControl> _bumperVideoViewControl;
    pf::IRef<GXPlayerDelegate> _delegate;
    pf::Ref<pf::Object> _authenticationAccount;
    pf::Ref<pf::Timer> _suppressBackgroundProcessTimer;
    // The download wait has separate timers for readiness, the minutes display and the bandwidth
    // hint. Leaving that wait means dealing with all three, or a late callback could arrive in
    // another state.
    pf::Ref<pf::Timer> _readyToPlayTimer;
    pf::Ref<pf::Timer> _readyToPlayUpdateMinsTimer;
    pf::Ref<pf::Timer> _readyToPlayBandwidthHintTimer;
    pf::Ref<pf::Timer> _loadingSpinnerDelayTimer;
    pf::Ref<pf::Timer> _bumperTextTimer;
    float _lastBufferingProgress = 0;
    // Starts at 2147483647, which fits in uint32_t without wrapping. Index 0 therefore stays free
    // to mean a real first chapter and can be told apart from a value nobody set.
    uint32_t _startChapterIndex = INT32_MAX;
    // The initial -1 lies outside the 0..1 range that setStartPosition allows, so an untouched
    // position differs from an explicit 0. The setter cannot restore it: passing -1 is clamped to
    // 0.
    float _startPosition = -1;
    double _startTime = -1;
    // 600 seconds is ten minutes.
    double _bandwidthHintReadyToPlayMaxTimeInSeconds = 600;
    double _previewBandwidthHintPromptTime = 30;
    bool _authenticationAttempted = false;
    bool _playbackInitiated = false;
    bool _shouldBeginPlaybackImmediately = true;
    bool _alwaysStopOnPop = false;
    bool _transportDisabled = false;
    bool _resumeMenuDisabled = false;
    bool _parentalControlsDisabled = false;
    bool _waitingForTransition = false;
    bool _visualsHidden = false;
    bool _itemReadyToPlay = false;
    bool _supportsBandwidthHints = true;
    bool _supportsPreviewBandwidthHints = true;
    bool _shouldStartPlaybackWhenReady = false;
    pf::Ref<GXMusicContextMenuUtility> _musicContextMenuUtility;
    bool _ignoreParentalControlSettings = false;
    pf::Value _offerMetadata;
    pf::Ref<KRXRelatedPlaybackViewController> _relatedPlaybackViewController;
    // Monotonic seconds when a passcode screen or the resume menu went up; 0 when none is.
    double _menuDwellStartTime = 0;
};
