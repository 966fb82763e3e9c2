/*
 * Puts a media player on screen and takes it through a series of states, from PIN entry by way of
 * waiting, bumper and menu states to playing. The player and its event handler report through
 * notifications, whose handlers change the state or rebuild the children. While playing,
 * _updatePlaybackControls chooses the content: the player's visuals with their overlays, a related
 * playback view around those visuals, or an audio visualizer when there is no picture. Remote
 * events pass through the handlers of the current state first and reach the player's event handler
 * last. Being pushed and popped also settles who is the video cache manager's delegate, and
 * popping may stop the player.
 */
#include "media/playback-ui/HNVideoViewControl.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/PFLayer.h"
#include "platform/media/LightweightPlayer.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXImage.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXTextControl.h"
#include "media/playback-ui/GXMediaPlayerController.h"

#include "media/engine/KRXVideoCacheManager.h"
#include "media/model/GXKRXMediaItem.h"
#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/model/GXMediaType.h"
#include "media/model/GXMediaUtilities.h"
#include "media/model/GXPlayerDelegate.h"
#include "media/player/GXAudioVisualizerControl.h"
#include "media/player/GXMediaPlayerEventHandler.h"
#include "media/player/GXMusicContextMenuUtility.h"
#include "media/player/GXScreenSaverNotifications.h"
#include "media/playback-ui/GXDescriptionOverlayControl.h"
#include "media/playback-ui/GXMusicNowPlayingControl.h"
#include "media/playback-ui/GXPlaybackFloatingButtonPanelControl.h"
#include "media/playback-ui/GXTransportControl.h"
#include "media/playback-ui/GXResumeMenuControl.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/AnimationDelegate.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/Transaction.h"
#include "platform/graphics/TransitionAnimation.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/services/KRXStoreURLBag.h"
#include "ui/core/accessibility/GXSayline.h"
#include "ui/controls/GXAlertControl.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/ErrorGXAdditions.h"
#include "ui/core/foundation/GXBackgroundTaskManager.h"
#include "ui/core/foundation/GXSoundHandler.h"

#include <cmath>

namespace {

constexpr const char* kPreferencesDomain = "com.zelto.dorvane";

// Made on first use and never destroyed, so it can be used while other static objects are being
// set up or torn down.
GXMediaPlayerController::Factory& registeredFactory() {
    static auto* factory = new GXMediaPlayerController::Factory;
    return *factory;
}

GXMediaPlayerController::AudioVisualizerMaker& registeredVisualizerMaker() {
    static auto* maker = new GXMediaPlayerController::AudioVisualizerMaker;
    return *maker;
}

pf::Value preference(const char* key) { return pf::PreferenceStore::sharedInstance()->copyAppValue(key, kPreferencesDomain); }

// A missing preference, or one that is not a number, gives the fallback.
bool boolPreference(const char* key, bool fallback) {
    pf::Value value = preference(key);
    return value.isNumber() ? value.boolValue() : fallback;
}

double urlBagSeconds(const char* key, double fallback) {
    pf::Value value = KRXStoreURLBag::sharedInstance()->valueForKey(key);
    // Value counts booleans as numbers, so they are ruled out here; otherwise a true in the bag
    // would be read as a duration.
    return value.isNumber() && !value.isBool() ? value.doubleValue() : fallback;
}

bool isPhotoType(const pf::Ref<GXMediaType>& type) {
    return type && (type == GXMediaType::photo() || type == GXMediaType::internetPhoto() || type == GXMediaType::flickrPhoto());
}

}  // namespace

// Told of the end of the screen's fade. The fade holds it, and the screen holds the fade, so it
// holds the screen weakly.
class GXMediaPlayerControllerTransitionDelegate final : public pf::Object, public pf::AnimationDelegate {
public:
    explicit GXMediaPlayerControllerTransitionDelegate(GXMediaPlayerController* controller) : _controller(controller) {}
    // The finished flag is ignored, so a fade that was cut short still lets the waiting step go
    // on. If the screen is already gone, nothing happens.
    void animationDidStopFinished(pf::Animation&, bool) override {
        if (pf::Ref<GXMediaPlayerController> controller = _controller.strongRef()) controller->_transitionAnimationFinished();
    }

private:
    pf::Weak<GXMediaPlayerController> _controller;
};

// Construction and ownership.

GXMediaPlayerController::GXMediaPlayerController() = default;

GXMediaPlayerController::GXMediaPlayerController(pf::Ref<GXMediaPlayer> player) {
    layer()->setContents(nullptr);
    // Every change of the screen's controls fades, and a resume choice waits for the fade's end
    // before the player starts.
    auto fade = pf::TransitionAnimation::animation();
    fade->setType(kPFTransitionFade);
    fade->setDuration(0.25);
    fade->setDelegate(pf::IRef<pf::AnimationDelegate>(pf::make<GXMediaPlayerControllerTransitionDelegate>(this)));
    // The fade is the action for changes of the sublayers, so setControls sets it off unless the
    // surrounding transaction disables actions, as the one in _updatePlaybackControls does.
    setActions(pf::Value::dictionary({{"sublayers", pf::Value(pf::Ref<pf::Object>(fade))}}));

    _player = std::move(player);
    pf::Ref<pf::NotificationCenter> center = pf::NotificationCenter::defaultCenter();
    if (_player) {
        // The chapter notifications are observed from this handler alone, so other players'
        // handlers do not reach this screen.
        _eventHandler = GXMediaPlayerEventHandler::handlerWithPlayer(_player);
        center->addObserverSelectorNameObject(this, &GXMediaPlayerController::_handleShowChapterMarkers,
                                              GXMediaPlayerEventShowChapterMarkers, _eventHandler.get());
        center->addObserverSelectorNameObject(this, &GXMediaPlayerController::_handleHideChapterMarkers,
                                              GXMediaPlayerEventHideChapterMarkers, _eventHandler.get());
    }

    _supportsBandwidthHints = boolPreference("GXSupportsBandwidthHints", true);
    _supportsPreviewBandwidthHints = boolPreference("GXSupportsPreviewBandwidthHints", true);
    _bandwidthHintReadyToPlayMaxTimeInSeconds = urlBagSeconds("krx-bandwidth-hint-max-ready-to-play-secs", 600);
    _previewBandwidthHintPromptTime = urlBagSeconds("krx-preview-bandwidth-hint-prompt-secs", 30);
    // A local preference above zero wins over the URL bag, and the bag wins over the 600 seconds.
    // With 0 in the bag and 120 as the preference, the limit is 120 and the hints stay on.
    double maxWait = preference("GXBandwidthHintReadyToPlayMaxTimeInSeconds").doubleValue();
    if (maxWait > 0) _bandwidthHintReadyToPlayMaxTimeInSeconds = maxWait;
    // Written as a negated comparison so that a value that is not a number turns the hints off as
    // well as zero or less.
    if (!(_bandwidthHintReadyToPlayMaxTimeInSeconds > 0)) _supportsBandwidthHints = false;

    // Leaves before the observers below are added, since observePlayer names the player as their
    // sender.
    if (!_player) {
        _enterErrorStateWithError(errorWithGXError(100));
        return;
    }
    // A screen put over a player that already plays shows it at once and tells it to play when
    // it first comes up.
    if (_player->playerState() > kGXMediaPlayerStateLoading) _enterPlaybackStatePlaying(true);

    using C = GXMediaPlayerController;
    // These observers are added after the state has been set above, so a notification posted
    // during that call does not come back into the handlers here.
    observePlayer(GXMPPlaybackEnded, &C::_playerPlaybackEnded);
    observePlayer(GXMPStateChanged, &C::_playerStateChanged);
    observePlayer(kGXMediaPlayerVisualControlChanged, &C::_playerVisualsChanged);
    observePlayer(GXMediaPlayerPlaybackError, &C::_playerError);
    observePlayer(GXMPCurrentAssetChanged, &C::_playerAssetChanged);
    observePlayer(kGXMediaPlayerTimeSkipped, &C::_playerTimeSkipped);
    observePlayer(GXMediaPlayerTransportActivity, &C::_transportActivityNotification);
    observePlayer(GXMPPlaybackProgressChanged, &C::_playerProgressChanged);
    observePlayer(GXMediaPlayerChaptersChanged, &C::_playerChaptersChanged);
}

GXMediaPlayerController::~GXMediaPlayerController() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    // The timer blocks hold the screen weakly and would do nothing once it is gone, but a
    // repeating timer would go on firing until it is invalidated.
    for (pf::Timer* timer : {_suppressBackgroundProcessTimer.get(), _readyToPlayTimer.get(),
                             _readyToPlayUpdateMinsTimer.get(), _readyToPlayBandwidthHintTimer.get(),
                             _loadingSpinnerDelayTimer.get(), _bumperTextTimer.get(), _explanatoryTextFadeTimer.get()})
        if (timer) timer->invalidate();
    // The transport and the related playback controller may be held elsewhere and outlive the
    // screen, so their links back to it are cut.
    if (_transport) _transport->setDataProvider(nullptr, nullptr);
    if (_relatedPlaybackViewController) _relatedPlaybackViewController->setDelegate(nullptr);
    if (_bumperPlayer) _bumperPlayer->invalidate();
}

// With no factory set, this class itself is built.
pf::Ref<GXMediaPlayerController> GXMediaPlayerController::controllerForPlayer(const pf::Ref<GXMediaPlayer>& player) {
    const Factory& factory = registeredFactory();
    return factory ? factory(player) : pf::make<GXMediaPlayerController>(player);
}

void GXMediaPlayerController::setFactory(Factory factory) { registeredFactory() = std::move(factory); }

// Clears the factory, which makes controllerForPlayer build this class again.
void GXMediaPlayerController::install() { setFactory(nullptr); }

void GXMediaPlayerController::setAudioVisualizerMaker(AudioVisualizerMaker maker) {
    registeredVisualizerMaker() = std::move(maker);
}

pf::Ref<GXMediaPlayer> GXMediaPlayerController::player() const { return _player; }

void GXMediaPlayerController::clearPlayer() {
    pf::Ref<GXMediaPlayerController> protect(this);
    // Has to come before _player is cleared, because the player is the sender the observers were
    // registered with.
    if (_player) pf::NotificationCenter::defaultCenter()->removeObserverNameObject(this, "", _player.get());
    _player = nullptr;
    _removeBumperVideo();
    _enterPlaybackStatePlaying(false);
}

// Null without a player, and whatever the player gives as its media otherwise. The callers here
// test the result before they use it.
pf::IRef<GXMediaAsset> GXMediaPlayerController::currentAsset() const { return _player ? _player->media() : nullptr; }

bool GXMediaPlayerController::isStoreRental() const {
    pf::IRef<GXMediaAsset> asset = currentAsset();
    return asset && isType(asset->mediaType(), {GXMediaType::storeRentalMovie(), GXMediaType::storeRentalTVShow()});
}

void GXMediaPlayerController::observePlayer(const char* name, void (GXMediaPlayerController::*handler)(pf::Notification*)) {
    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(this, handler, name, _player.get());
}

void GXMediaPlayerController::stopObservingPlayer(const char* name) {
    pf::NotificationCenter::defaultCenter()->removeObserverNameObject(this, name, _player.get());
}

// The timer runs on monotonic time, so a change of the wall clock does not move it. The block
// holds the screen weakly, so a pending timer does not keep it alive; during the call itself a
// strong reference does.
pf::Ref<pf::Timer> GXMediaPlayerController::scheduleTimer(double seconds, bool repeats,
                                                          void (GXMediaPlayerController::*fired)(pf::Timer*)) {
    pf::Weak<GXMediaPlayerController> weak(this);
    return pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(seconds, repeats, [weak, fired](pf::Timer* timer) {
        if (pf::Ref<GXMediaPlayerController> strong = weak.strongRef()) (strong.get()->*fired)(timer);
    });
}

// Replaces the whole list of children, overlays included, with this one control, or with nothing
// when it is null. The overlays return when _updatePlaybackControls next builds the list.
void GXMediaPlayerController::showOnly(pf::Ref<GXControl> content) {
    _content = std::move(content);
    setControls(_content ? std::vector<pf::Ref<GXControl>>{_content} : std::vector<pf::Ref<GXControl>>{});
    if (_content) setDefaultFocus(_content.get());
    setNeedsLayout();
}

void GXMediaPlayerController::removeFromStack() {
    // The stack may hold the last reference, so one is kept until the removal has returned.
    pf::Ref<GXMediaPlayerController> protect(this);
    if (GXControllerStack* owner = stack()) owner->removeController(protect);
}

// Adds the time since the menu came up to the player's startup dwell. With a start at uptime 100,
// a call at 104.5 and 2 seconds counted earlier, the total becomes 6.5. A start of 0 means that no
// measurement runs, and the reset below keeps a second call from counting the same time twice.
void GXMediaPlayerController::addDwellSinceMenu() {
    if (_menuDwellStartTime == 0) return;
    if (_player)
        _player->setPlaybackStartupDwellSeconds(_player->playbackStartupDwellSeconds() + pf::Clock::currentUptime() -
                                                _menuDwellStartTime);
    _menuDwellStartTime = 0;
}

// Takes the field by reference so that it ends up null as well. A null timer is accepted, so
// callers need not test first.
void GXMediaPlayerController::invalidate(pf::Ref<pf::Timer>& timer) {
    if (timer) timer->invalidate();
    timer = nullptr;
}

// Matches the listed types only and does not look at parent types, so each wanted subtype has to
// be named.
bool GXMediaPlayerController::isType(const pf::Ref<GXMediaType>& type,
                                     std::initializer_list<pf::Ref<GXMediaType>> types) {
    for (const auto& candidate : types)
        if (type == candidate) return true;
    return false;
}

void GXMediaPlayerController::post(const char* name, const pf::Object* object, const pf::Value& userInfo) {
    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(name, object, userInfo);
}

// Properties.

bool GXMediaPlayerController::alwaysStopPlaybackWhenPopped() const {
    if (_alwaysStopOnPop) return true;
    // Playback without a picture goes on after the screen has been left.
    if (!_player || !_player->playingVisualContent()) return false;
    pf::IRef<GXMediaAsset> asset = currentAsset();
    pf::Ref<GXMediaType> type = asset ? asset->mediaType() : nullptr;
    // Music videos and podcasts play on as well. An asset without a type matches none of these, so
    // its playback is stopped.
    return !isType(type, {GXMediaType::musicVideo(), GXMediaType::musicVideoPreview(), GXMediaType::podcast(),
                          GXMediaType::streamingPodcast()});
}

// The position is a fraction of the whole: 1.5 is stored as 1 and -0.2 as 0.
void GXMediaPlayerController::setStartPosition(float position) { _startPosition = std::clamp(position, 0.0f, 1.0f); }

void GXMediaPlayerController::setTransportControlDisabled(bool disabled) {
    if (disabled == _transportDisabled) return;
    _transportDisabled = disabled;
    if (!disabled) {
        _updatePlaybackControls();
        return;
    }
    if (_transport) {
        // The data provider is cut first, so that a transport still held by someone else no longer
        // asks this screen for data.
        _transport->setDataProvider(nullptr, nullptr);
        _transport->removeFromSuperview();
        _transport = nullptr;
    }
}

void GXMediaPlayerController::setPlayerDelegate(pf::IRef<GXPlayerDelegate> delegate) { _delegate = std::move(delegate); }

void GXMediaPlayerController::setRelatedPlaybackViewController(pf::Ref<KRXRelatedPlaybackViewController> controller) {
    // The old controller loses its delegate before it is replaced, so it can no longer call into
    // this screen. The new one gets a weak delegate, which avoids a cycle, as this screen holds
    // the controller.
    if (_relatedPlaybackViewController) _relatedPlaybackViewController->setDelegate(nullptr);
    _relatedPlaybackViewController = std::move(controller);
    if (_relatedPlaybackViewController)
        _relatedPlaybackViewController->setDelegate(pf::IWeak<KRXRelatedPlaybackViewControllerDelegate>(this));
    if (active()) _updatePlaybackControls();
}

void GXMediaPlayerController::setJavascriptOverlay(std::optional<std::vector<pf::Ref<GXControl>>> overlay) {
    // No overlay and an empty list have the same effect: the container is emptied but stays. Since
    // _updatePlaybackControls adds the container beside the visuals even while it is empty,
    // filling it later needs no rebuild.
    javascriptOverlay()->setControls(overlay.value_or(std::vector<pf::Ref<GXControl>>{}));
}

GXControl* GXMediaPlayerController::javascriptOverlay() {
    if (!_javascriptOverlay) _javascriptOverlay = pf::make<GXControl>();
    return _javascriptOverlay.get();
}

// From here to setVolume the setters hand their value straight to the player. Without a player the
// value is dropped and not kept for a later one.
void GXMediaPlayerController::setStartDateIsEstimate(std::optional<pf::Date> date, bool isEstimate) {
    if (_player) _player->setStartDate(date, isEstimate);
}
void GXMediaPlayerController::setRepeatMode(int32_t mode) {
    if (_player) _player->setRepeatMode(mode);
}
void GXMediaPlayerController::setFailedURLDelegate(pf::Ref<pf::Object> delegate) {
    if (_player) _player->setFailedURLDelegate(delegate);
}
void GXMediaPlayerController::setForwardPlaybackEndTime(double seconds) {
    if (_player) _player->setForwardPlaybackEndTime(seconds);
}
void GXMediaPlayerController::setReversePlaybackEndTime(double seconds) {
    if (_player) _player->setReversePlaybackEndTime(seconds);
}
void GXMediaPlayerController::setMuted(bool muted) {
    if (_player) _player->setMuted(muted);
}
void GXMediaPlayerController::setVolume(float volume) {
    if (_player) _player->setVolume(volume);
}

// Queries.

void GXMediaPlayerController::stopWithError(const pf::Ref<pf::Error>& error) { _enterErrorStateWithError(error); }

bool GXMediaPlayerController::presentationCanBeScreenSaver() const {
    // The content is tested first, because with neither a content nor a visualizer the two null
    // pointers would compare equal.
    return _content && _content.get() == static_cast<GXControl*>(_audioVisualizer.get());
}

// The popup is for lists of at least two tracks. The visualizer, photos and Quenby assets go
// without it.
bool GXMediaPlayerController::shouldShowTrackPopup() const {
    if (_content && _content.get() == static_cast<GXControl*>(_audioVisualizer.get())) return false;
    if (!_player || _player->mediaCount() < 2) return false;
    pf::IRef<GXMediaAsset> asset = currentAsset();
    if (!asset) return false;
    if (isPhotoType(asset->mediaType())) return false;
    return !GXMediaUtilities::isQuenbyMediaAsset(*asset);
}

// The resume menu comes up without a transition and the other states before playing with one.
// While playing, only the visualizer and photos get it, so a video appears directly.
bool GXMediaPlayerController::shouldTransitionIn() const {
    if (_state == State::ResumeMenu) return false;
    if (_state != State::Playing) return true;
    if (_content && _content.get() == static_cast<GXControl*>(_audioVisualizer.get())) return true;
    pf::IRef<GXMediaAsset> asset = currentAsset();
    return asset && isPhotoType(asset->mediaType());
}

pf::IRef<GXAuthenticatorInterface> GXMediaPlayerController::secureResourceAuthenticator() {
    pf::IRef<GXMediaAsset> asset = currentAsset();
    // The asset reaches this interface by a dynamic cast. No asset, or one that is not a secure
    // resource, gives no authenticator.
    auto* secure = dynamic_cast<GXSecureResource*>(asset.get());
    return secure ? secure->secureResourceAuthenticator() : nullptr;
}

// Activation and the stack.

void GXMediaPlayerController::controlWasActivated() {
    // The steps below can lead to this screen being removed, so it is kept alive until the
    // notification at the end has been posted.
    pf::Ref<GXMediaPlayerController> protect(this);
    GXController::controlWasActivated();
    GXSoundHandler::setSoundSuppressed(true);
    // The state tells how far the screen had come when it was last shown, so activating it again
    // goes on from there and does not start over.
    switch (_state) {
    case State::Initial: {
        pf::IRef<GXMediaAsset> asset = currentAsset();
        // Only a store rental that is a KRX item and is not shared over the local network needs
        // the cache manager's reports this early. wasPopped gives the delegate role back.
        if (asset && dynamic_cast<GXKRXMediaItem*>(asset.get()) && isStoreRental() &&
            !GXMediaUtilities::isLanshareRental(*asset))
            KRXVideoCacheManager::sharedInstance()->setDelegate(pf::IWeak<KRXVideoCacheManagerDelegate>(this));
        _enterPINEntryState();
        break;
    }
    case State::PINEntry: {
        addDwellSinceMenu();
        pf::Weak<GXMediaPlayerController> weak(this);
        // A timer of zero seconds puts the media resolution off to a later turn of the run loop,
        // after this activation has finished and been announced. The state is tested again because
        // it may have changed by then. The timer is not stored, so the weak reference is what
        // guards against the screen being gone.
        pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(0, false, [weak](pf::Timer*) {
            if (pf::Ref<GXMediaPlayerController> strong = weak.strongRef())
                if (strong->_state == State::PINEntry) strong->_enterMediaResolutionState();
        });
        break;
    }
    case State::Playing:
        // The argument is true only until playback has been initiated, so coming back to a screen
        // that already plays passes false.
        _enterPlaybackStatePlaying(!_playbackInitiated);
        break;
    default:
        break;
    }
    post(GXMediaPlayerControllerWasActivated, this);
}

void GXMediaPlayerController::controlWasDeactivated() {
    GXController::controlWasDeactivated();
    // Only the explanatory text's timer ends here. The timers for the spinner, the bumper text and
    // the hints are left to wasPopped.
    invalidate(_explanatoryTextFadeTimer);
}

void GXMediaPlayerController::wasPushed() {
    pf::Ref<GXMediaPlayerController> protect(this);
    if (GXSayline* sayline = GXSayline::shared()) sayline->speakString("");
    GXController::wasPushed();
    post(GXMediaPlayerControllerWasPushed, this);
    KRXVideoCacheManager* cache = KRXVideoCacheManager::sharedInstance();
    // A delegate that is already set is left in place, whoever it is.
    if (cache->delegate()) return;
    pf::Ref<KRXDataItem> caching = cache->currentlyCachingItem();
    // An item that is ready by now is handled at once. Otherwise this screen becomes the delegate,
    // to be told when that happens.
    if (caching && cache->isItemReadyToPlay(caching.get()))
        handleAssetReadyToPlay(nullptr);
    else
        cache->setDelegate(pf::IWeak<KRXVideoCacheManagerDelegate>(this));
}

void GXMediaPlayerController::wasPopped() {
    pf::Ref<GXMediaPlayerController> protect(this);
    GXController::wasPopped();
    KRXVideoCacheManager* cache = KRXVideoCacheManager::sharedInstance();
    // The delegate pointer has the interface's type, so this is cast to the same base before the
    // addresses are compared. A delegate that some other object has set meanwhile is not cleared.
    if (pf::IRef<KRXVideoCacheManagerDelegate> delegate = cache->delegate();
        delegate && delegate.get() == static_cast<KRXVideoCacheManagerDelegate*>(this))
        cache->setDelegate(nullptr);
    invalidate(_loadingSpinnerDelayTimer);
    invalidate(_bumperTextTimer);
    invalidate(_suppressBackgroundProcessTimer);
    _invalidateReadyToPlayHintTimers();
    // Leaving during PIN entry does not stop the player, as this screen has not started it yet.
    if (alwaysStopPlaybackWhenPopped() && _state != State::PINEntry && _player)
        _player->setStateWithError(kGXMediaPlayerStateStopped, nullptr);
    // Ends the suppression that controlWasActivated began. It lasts while other screens cover this
    // one, because deactivation does not lift it.
    GXSoundHandler::setSoundSuppressed(false);
    post(GXMediaPlayerControllerWasPopped, this);
}

// Remote events.

bool GXMediaPlayerController::gxEventAction(GXEvent& event) {
    pf::Ref<GXMediaPlayerController> protect(this);
    // Posted before the event is handled, so observers hear of it even when it goes unused.
    post(kGXMediaPlayerControllerReceivedUserEvent, this);
    const int32_t action = event.remoteAction();
    bool handled = false;
    if (action == kGXRemoteMenuButton || action == kGXRemoteTopMenuButton)
        handled = _handleMenuButtonEvent(event);
    else if (action == kGXRemoteContextMenu)
        handled = _handleContextMenuEvent(event);
    // The handlers below run only for an event that is still unhandled and only in their own
    // state, so at most one of them sees it.
    if (!handled && _state == State::DownloadWait) handled = _handleDownloadStateEvent(event);
    if (!handled && (_state == State::WaitingForBumperVideoToLoad || _state == State::PlayingBumperVideo))
        handled = _handleBumperPlayerStateEvent(event);
    if (!handled && _state == State::ShowingBumperText) handled = _handleShowingBumperTextEvent(event);

    // While floating buttons show, a consumed event still reaches them, and their answer counts.
    bool result = handled;
    if (!handled || floatingButtonsVisible()) result = GXController::gxEventAction(event);
    if (!result && _player && _player->visuals()) result = _handleUpDownCommandsForInfoDisplay(event);
    // The player's own handler comes last. A Play press while playing, for example, arrives here
    // only when neither the base class nor the info display has used it. With the transport
    // disabled or floating buttons showing, it does not arrive at all.
    if (!result && _state == State::Playing && !_transportDisabled && !floatingButtonsVisible() && _eventHandler)
        result = _eventHandler->gxEventAction(event);
    return result;
}

bool GXMediaPlayerController::_handleMenuButtonEvent(GXEvent& event) {
    // While the picker is open, Menu goes to the context menu's handler, so it acts on the picker
    // and not on the whole screen.
    if (_state == State::ChaptersSubtitlesAndAlternateAudioPicking) return _handleContextMenuEvent(event);
    // With the buttons showing, Menu hides them and is used up, so leaving the screen takes a
    // further press.
    if (floatingButtonsVisible()) {
        _floatingButtonPanel->hideButtons();
        return true;
    }
    // The delegate decides about the plain Menu button only. The top menu button falls through to
    // the base class.
    if (event.remoteAction() == kGXRemoteMenuButton && _delegate && _player)
        return _delegate->menuActionForPlayer(_player);
    return false;
}

// Layout.

void GXMediaPlayerController::layoutSubcontrols() {
    const pf::Rect full{{0, 0}, bounds().size};
    if (_content) _content->setFrame(full);
    if (_resumeMenu) _resumeMenu->setFrame(full);
    if (_javascriptOverlay) _javascriptOverlay->setFrame(full);
    const double W = full.size.width, H = full.size.height;
    if (_floatingButtonPanel) _floatingButtonPanel->setFrame(_floatingButtonPanel->frameForFrame(full));
    if (_transport) _transport->setFrame(GXTransportControl::defaultFrameWithBounds(full.size));
    if (_descriptionOverlay) _descriptionOverlay->setFrame(GXDescriptionOverlayControl::defaultFrameWithBounds(full.size));
    if (_explanatoryTextControl) {
        const pf::Size text = _explanatoryTextControl->renderedSize();
        // Centred across, with its top at 10.7% of the height, rounded down to whole points. A
        // text 400 wide on a 1280 by 720 screen lands at x 440 and y 77.
        _explanatoryTextControl->setFrame({std::floor((W - text.width) * 0.5), std::floor(float(H) * 0.107f), text.width, text.height});
    }
    _layoutBumperControls(full.size.width, full.size.height);
}

// Playing: the content the player shows.

void GXMediaPlayerController::_updatePlaybackControls() {
    // The rebuild posts notifications and changes the children, either of which may cause the last
    // outside reference to be dropped.
    pf::Ref<GXMediaPlayerController> protect(this);
    pf::Ref<GXControl> visuals = _player ? pf::dynamicCast<GXControl>(_player->visuals()) : nullptr;
    pf::IRef<GXMediaAsset> asset = currentAsset();
    pf::Ref<GXControl> content;
    std::vector<pf::Ref<GXControl>> overlays;
    bool announceRelatedPlayback = false;
    // With the visuals hidden, the content stays null and the list of children becomes empty.
    if (!_visualsHidden) {
        const bool relatedDue = _relatedPlaybackState == 1 || _relatedPlaybackState == 3;
        if (visuals && _relatedPlaybackViewController &&
            _relatedPlaybackViewController->viewAvailability() == KRXRelatedPlaybackViewController::kViewAvailable &&
            relatedDue) {
            // State 1 means due and 3 means shown. Moving to 3 lets later rebuilds for the same
            // asset keep the related view, until _playerAssetChanged sets the state back to 0.
            _relatedPlaybackState = 3;
            content = _relatedPlaybackViewController->viewWithPlayerView(visuals);
            // Asked before the children change, since showing the view may make it active. A
            // rebuild with the view already active is not announced again.
            announceRelatedPlayback = !_relatedPlaybackViewController->active();
        } else if (visuals) {
            content = visuals;
            const pf::Ref<GXMediaType> type = asset ? asset->mediaType() : nullptr;
            // The overlays become children in this order, behind the content in the list. The
            // helpers may return null for a type that has no such overlay, and those are left out.
            for (GXControl* overlay : {static_cast<GXControl*>(_floatingButtonsControlForType(type)), javascriptOverlay(),
                                       static_cast<GXControl*>(_transportControlForType(type)),
                                       static_cast<GXControl*>(_descriptionOverlayForType(type))})
                if (overlay) overlays.emplace_back(overlay);
            // A picture ends the visualizer's use, so the next sound without a picture gets a new
            // one.
            _audioVisualizer = nullptr;
        } else {
            content = pf::Ref<GXControl>(_audioVisualizerForMediaAsset(asset));
        }
    }
    pf::Transaction::begin();
    // Turns off the fade set up in the constructor, so the new content appears at once.
    pf::Transaction::setDisableActions(true);
    _content = content;
    std::vector<pf::Ref<GXControl>> controls;
    if (content) controls.push_back(content);
    controls.insert(controls.end(), overlays.begin(), overlays.end());
    setControls(controls);
    if (_content) setDefaultFocus(_content.get());
    setNeedsLayout();
    pf::Transaction::commit();
    // A rebuild during playback or pause must not leave the transport showing. In other states,
    // such as loading, it is left as it is.
    if (_transport && _player && (_player->playerState() == kGXMediaPlayerStatePaused ||
                                  _player->playerState() == kGXMediaPlayerStatePlaying))
        _transport->hideTransport();
    if (_descriptionOverlay) _descriptionOverlay->hideOverlay();

    // A rebuild begins with no timer running, so timers never pile up. Without visuals none is
    // started, and the screen saver may come over music.
    invalidate(_suppressBackgroundProcessTimer);
    if (visuals) {
        post(kGXScreenSaverDismiss, nullptr);
        post(GXMediaPlaybackInitiatedNotification, asset ? asset.object().get() : nullptr);
        // The period is shorter than the hold-off itself, so each one is renewed before it lapses:
        // a hold-off of 10 seconds would be renewed every 8. The direct call below covers the time
        // until the timer first fires.
        _suppressBackgroundProcessTimer = scheduleTimer(0.8 * GXBackgroundTaskManager::kHoldOffInterval, true,
                                                        &GXMediaPlayerController::_suppressBackgroundProcesses);
        GXBackgroundTaskManager::holdOffBackgroundTasks();
    }
    // Posted after the transaction, so that observers find the children already in place.
    if (announceRelatedPlayback) post(GXMediaPlayerControllerWillPresentRelatedPlaybackOptions, this);
}

GXAudioVisualizerControl* GXMediaPlayerController::_audioVisualizerForMediaAsset(const pf::IRef<GXMediaAsset>& asset) {
    // The same visualizer serves one asset after another until a picture replaces it, so a change
    // of track does not restart it.
    if (_audioVisualizer) return _audioVisualizer.get();
    if (!_player) return nullptr;
    pf::Ref<GXAudioVisualizerControl> visualizer;
    // The maker is asked only when there is an asset and may decline by returning null. In both
    // cases the now playing control takes its place.
    if (const AudioVisualizerMaker& maker = registeredVisualizerMaker(); maker && asset) visualizer = maker(*asset);
    if (!visualizer) visualizer = pf::make<GXMusicNowPlayingControl>();
    visualizer->setPlayer(_player);
    _audioVisualizer = visualizer;
    return _audioVisualizer.get();
}

void GXMediaPlayerController::_suppressBackgroundProcesses(pf::Timer*) {
    if (!_player) return;
    const int32_t state = _player->playerState();
    // While stopped or paused, nothing is held off, so background tasks and the screen saver may
    // start.
    if (state == kGXMediaPlayerStateStopped || state == kGXMediaPlayerStatePaused) return;
    GXBackgroundTaskManager::holdOffBackgroundTasks();
    if (state == kGXMediaPlayerStateLoading) {
        // A download that no longer moves lets the screen saver come.
        const float progress = _player->bufferingProgress();
        // Two equal readings in a row, such as 0.3 and 0.3, mean that loading stands still.
        // Background tasks have been held off above all the same; only the screen saver's hold-off
        // is skipped.
        if (progress == _lastBufferingProgress) return;
        _lastBufferingProgress = progress;
    }
    // A screen covered by another one does not keep the screen saver away.
    if (active()) post(KRXScreenSaverHoldOff, nullptr);
}

void GXMediaPlayerController::_playerVisualsChanged(pf::Notification*) {
    // In other states the content belongs to that state, such as a menu or a bumper, and must not
    // be replaced by the visuals.
    if (_state != State::Playing) return;
    _updatePlaybackControls();
    _updateExplantoryText();
}

void GXMediaPlayerController::_playerAssetChanged(pf::Notification*) {
    _startChapterIndex = INT32_MAX;
    dismissContextMenu();
    // Reset before the rebuild below, which reads it: the new asset must not inherit a related
    // view that was due or shown for the previous one.
    _relatedPlaybackState = 0;
    _updatePlaybackControls();
}
