/*
 * Puts media players on screen and takes them off again. The present calls get a player from the
 * shared registry and lead to _presentPlayer, which may first stop background audio and wait, then
 * builds a playback screen and hands it to _addPlayerWindowForController. That screen lives either
 * in a window and stack owned by the manager or on the application's own stack; _playerWindow and
 * _playerStack together tell which. Removal of an owned window runs under a black shroud in two
 * fades, with _playerWindowState marking a removal still pending. Notifications about players, the
 * screen saver, data sources and the network arrive as callbacks, and changes to what plays or
 * shows are followed by _updateAutoPresentPlayer, which rearms the timer that brings a hidden
 * player back.
 */
#include "media/player/GXMediaPlayerManager.h"

#include "media/images/GXImageProxy.h"
#include "media/model/GXKRXMediaItem.h"
#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaCollection.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/model/GXMediaType.h"
#include "media/model/GXMediaUtilities.h"
#include "media/model/GXMerchantInterface.h"
#include "media/model/GXPlayerDelegate.h"
#include "media/model/GXStreamingMediaAsset.h"
#include "media/playback-ui/GXMediaPlayerController.h"
#include "media/player/GXMediaPlayerManagerHooks.h"
#include "media/player/GXMediaPlayerPresentationOptions.h"
#include "media/player/GXMusicContextMenuUtility.h"
#include "media/player/GXScreenSaverNotifications.h"
#include "platform/base/Error.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "platform/graphics/PFColor.h"
#include "platform/graphics/PFLayer.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataServer.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXPhysicalNetwork.h"
#include "platform/services/NetworkUtilities.h"
#include "ui/controllers/GXApplicationStackManager.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/controls/KRXBlockAnimationDelegate.h"
#include "ui/core/events/GXApplicationInterface.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/foundation/GXBackgroundTaskManager.h"
#include "ui/core/foundation/GXUsageReporter.h"
#include "ui/core/foundation/KRXSettingsFacadeInterface.h"
#include "ui/core/window/GXWindow.h"

namespace {

constexpr const char* kLogComponent = "GXMediaPlayerManager";
constexpr const char* kShroudAnimationKey = "ShroudColor";
// The fade lasts 0.25 s and the safety limit is 0.5 s, so a fade that runs normally ends well
// before the safety timer. Lengthening the fade past the limit would cut it short.
constexpr double kShroudFadeSeconds = 0.25;
// Ends the shroud when its animation's completion never arrives.
constexpr double kShroudSafetySeconds = 0.5;
// The stopped background audio is given this long to let go of the output.
constexpr double kDeferredPresentationSeconds = 0.1;

// Without a settings object the volume falls back to 1.0. The result is read into _savedVolume at
// construction and on reset, and that value is what the registry receives with its player
// requests.
float storedMusicVolume() {
    KRXSettingsFacadeInterface* settings = KRXSettingsFacadeInterface::shared();
    return settings ? settings->musicVolume() : 1.0f;
}

// A null type matches no kind, so callers may pass the type of an item that has none.
bool isKindOf(const pf::Ref<GXMediaType>& type, const pf::Ref<GXMediaType>& kind) {
    return type && type->isKindOfMediaType(kind.get());
}

pf::Ref<GXMediaType> typeOfItem(const GXMediaPlayer& player) {
    pf::IRef<GXMediaAsset> item = player.media();
    return item ? item->mediaType() : nullptr;
}

// The data item behind the player's current item, unless it is a radio station's.
pf::Ref<KRXDataItem> dataItemOfPlayer(const GXMediaPlayer& player) {
    // Null comes back in three cases: no current item, a radio station, or an item that is not a
    // GXKRXMediaItem. The source-loss handlers take null to mean that the player does not depend
    // on a data client, and leave it playing.
    pf::IRef<GXMediaAsset> item = player.media();
    if (!item || item->mediaType() == GXMediaType::radioStation()) return nullptr;
    auto* backed = dynamic_cast<GXKRXMediaItem*>(item.object().get());
    return backed ? backed->mediaItemRef() : nullptr;
}

bool itemHasVideo(const GXMediaPlayer& player) {
    pf::IRef<GXMediaAsset> item = player.media();
    return item && item->hasVideoContent();
}

}  // namespace

GXMediaPlayerManager::GXMediaPlayerManager(SingletonKey)
    : _registry(pf::make<GXMediaPlayerRegistry>()),
      _savedVolume(storedMusicVolume()),
      _hooks(std::make_shared<GXMediaPlayerManagerHooks>()) {
    _installObservers();
    // The model and the rows reach the manager through its seam from now on.
    GXMediaPlayerManagerInterface::setShared(this);
}

GXMediaPlayerManager::~GXMediaPlayerManager() = default;

// Registers for these senders by name alone, with a null object, so the handlers hear from any
// player, server or client and must sort out for themselves whether the sender concerns them. Both
// the constructor and _resetForTesting call this; the latter removes the old registrations first,
// so that a notification does not arrive twice.
void GXMediaPlayerManager::_installObservers() {
    auto center = pf::NotificationCenter::defaultCenter();
    using M = GXMediaPlayerManager;
    center->addObserverSelectorNameObject(this, &M::_playerStateChanged, GXMPStateChanged, nullptr);
    center->addObserverSelectorNameObject(this, &M::_screenSaverWillActivate, kGXScreenSaverWillActivate, nullptr);
    center->addObserverSelectorNameObject(this, &M::_screenSaverActivated, kGXScreenSaverActivated, nullptr);
    center->addObserverSelectorNameObject(this, &M::_screenSaverDismissed, kGXScreenSaverDismissed, nullptr);
    center->addObserverSelectorNameObject(this, &M::_dataServerStatusChanged,
                                          kKRXDataServerStatusDidChangeNotification, nullptr);
    center->addObserverSelectorNameObject(this, &M::_dataClientStatusChanged,
                                          kKRXDataClientStatusDidChangeNotification, nullptr);
    center->addObserverSelectorNameObject(this, &M::_physicalNetworkStateChanged, kKRXPhysicalNetworkStateChanged,
                                          nullptr);
}

void GXMediaPlayerManager::setHooks(std::shared_ptr<GXMediaPlayerManagerHooks> hooks) {
    // A null argument installs a default hooks object, so _hooks is never null and the code that
    // calls through it needs no check.
    _hooks = hooks ? std::move(hooks) : std::make_shared<GXMediaPlayerManagerHooks>();
}

// Timers are invalidated before their references are dropped, so that none fires into the fresh
// state. Observers are removed before the window and registry are torn down, which keeps that
// teardown from calling back into the manager, and are installed again as the last step.
void GXMediaPlayerManager::_resetForTesting() {
    for (pf::Ref<pf::Timer>* timer : {&_safetyTimer, &_deferredPresentationTimer, &_autoPresentTimer}) {
        if (*timer) (*timer)->invalidate();
        *timer = nullptr;
    }
    auto center = pf::NotificationCenter::defaultCenter();
    center->removeObserver(this);
    // Only an owned window is ordered out. When _playerStack is null, _playerWindow refers to the
    // application's window, which has to stay on screen.
    if (_playerWindow && _playerStack) _playerWindow->orderOut();
    _playerWindow = nullptr;
    _playerStack = nullptr;
    _removeShroud();
    _registry = pf::make<GXMediaPlayerRegistry>();
    _externallyPresentedPlayerController = nullptr;
    _playerInOwnWindow = true;
    _playerWindowState = 0;
    _observingUserActions = false;
    _autoPresentTimeout = 110.0;
    _screensaverUp = false;
    _savedVolume = storedMusicVolume();
    _hooks = std::make_shared<GXMediaPlayerManagerHooks>();
    for (pf::Ref<pf::Timer>* timer : {&_popupDelay, &_cloudMusicStopTimer}) {
        if (*timer) (*timer)->invalidate();
        *timer = nullptr;
    }
    _waitForNowPlayingQueueForTesting();
    _nowPlayingStarted = false;
    _nowPlayingImageProxy = nullptr;
    _playingVisualContent = false;
    _installObservers();
}

// Choosing and making players.

pf::Ref<GXMediaPlayer> GXMediaPlayerManager::playerForMediaAsset(const pf::IRef<GXMediaAsset>& asset,
                                                                 pf::Ref<pf::Error>* error) {
    // The saved volume goes along with the request. The result may be null; the present methods
    // pass a null error pointer and rely on _presentPlayer to ignore a null player, so a failure
    // there shows up simply as nothing being presented.
    return _registry->playerForAsset(asset, _savedVolume, error);
}

pf::Ref<GXMediaPlayer> GXMediaPlayerManager::playerForMediaAssetAtIndexInTrackList(
    int64_t index, const GXMediaPlayer::AssetList& list, pf::Ref<pf::Error>* error) {
    return _registry->playerForAssetAtIndexInTrackList(index, list, _savedVolume, error);
}

pf::Ref<GXMediaPlayer> GXMediaPlayerManager::playerForMediaAssetAtIndexInCollection(
    int64_t index, const pf::IRef<GXMediaCollection>& collection, pf::Ref<pf::Error>* error) {
    return _registry->playerForAssetAtIndexInCollection(index, collection, _savedVolume, error);
}

pf::Ref<GXMediaPlayer> GXMediaPlayerManager::playerForKRXMediaAssetAtIndexInTrackList(
    int64_t index, const std::vector<pf::Ref<KRXDataItem>>& items, pf::Ref<pf::Error>* error) {
    return playerForMediaAssetAtIndexInTrackList(index, GXMediaUtilities::mediaAssetsFromMediaItems(items), error);
}

pf::Ref<GXMediaPlayer> GXMediaPlayerManager::audioPlayer() {
    return _registry->playerForType(GXMediaType::song(), _savedVolume);
}

pf::Ref<GXMediaPlayer> GXMediaPlayerManager::videoPlayer() {
    return _registry->playerForType(GXMediaType::movie(), _savedVolume);
}

pf::Ref<GXMediaPlayer> GXMediaPlayerManager::melviraAudioPlayer() {
    return _registry->playerForType(GXMediaType::melvira(), _savedVolume);
}

pf::Ref<GXMediaPlayer> GXMediaPlayerManager::activeAudioPlayer() { return _registry->activeAudioPlayer(_savedVolume); }

// The presented player wins unless it is stopped; then the active audio player is the answer, even
// if that one is stopped or null. With a paused film on screen and a song in the background, this
// returns the film's player. Callers therefore have to check both for null and for the state.
pf::Ref<GXMediaPlayer> GXMediaPlayerManager::activePlayer() {
    pf::Ref<GXMediaPlayer> presented = presentedPlayer();
    if (presented && presented->playerState() != kGXMediaPlayerStateStopped) return presented;
    return activeAudioPlayer();
}

// Presenting.

bool GXMediaPlayerManager::_stopCurrentPlayerUsingNewPlayer(const pf::Ref<GXMediaPlayer>& player) {
    // Returns true only when it has just stopped another player, which tells _presentPlayer to
    // wait before going on. Nothing is stopped when there is no active audio, when the new player
    // is that same audio player, or when the new player does not ask for it. Audio whose item is
    // of the melvira type is left running as well.
    pf::Ref<GXMediaPlayer> audio = activeAudioPlayer();
    if (!audio || audio == player || !player->stopsActiveAudioPlayer()) return false;
    if (typeOfItem(*audio) == GXMediaType::melvira()) return false;
    audio->setStateWithError(kGXMediaPlayerStateStopped, nullptr);
    return true;
}

void GXMediaPlayerManager::_countPresentation(const GXMediaPlayer& player) {
    pf::IRef<GXMediaAsset> item = player.media();
    // The tests run in order and the first match wins, so one presentation raises at most one
    // counter. The merchant is looked at last: a podcast from carrow counts as a podcast, not as
    // carrow. An item that matches nothing is not counted.
    if (!item) return;
    const pf::Ref<GXMediaType> type = item->mediaType();
    const char* key = nullptr;
    if (isKindOf(type, GXMediaType::movieTrailer()))
        key = item->isHD() ? "com.zelto.vimmera.play.hdtrailer" : "com.zelto.vimmera.play.sdtrailer";
    else if (isKindOf(type, GXMediaType::moviePreview()))
        key = "com.zelto.vimmera.play.moviepreview";
    else if (isKindOf(type, GXMediaType::TVShowPreview()))
        key = "com.zelto.vimmera.play.tvshowpreview";
    else if (isKindOf(type, GXMediaType::radioStation()))
        key = "com.zelto.vimmera.play.radio";
    else if (isKindOf(type, GXMediaType::ytVideo()))
        key = "com.zelto.vimmera.play.youtube";
    else if (isKindOf(type, GXMediaType::podcast()) || isKindOf(type, GXMediaType::streamingPodcast()))
        key = "com.zelto.vimmera.play.podcast";
    else if (pf::IRef<GXMerchantInterface> merchant = item->merchant();
             merchant && merchant.get() == GXMerchantInterface::carrow())
        key = "com.zelto.vimmera.play.carrow";
    if (key) GXUsageReporter::incrementScalarKey(key);
}

void GXMediaPlayerManager::presentPlayer(const pf::Ref<GXMediaPlayer>& player, const pf::Value& options) {
    _presentPlayer(player, options, false);
}

// The result says whether there was an active audio player to present, not whether a screen
// appeared: if that player is already on screen, _presentPlayer does nothing and this still
// returns true.
bool GXMediaPlayerManager::presentActiveAudioPlayer() {
    pf::Ref<GXMediaPlayer> player = activeAudioPlayer();
    if (!player) return false;
    pf::IRef<GXMediaAsset> media = player->media();
    if (media && GXMediaUtilities::isQuenbyMediaAsset(*media))
        presentPlayer(player, pf::Value::dictionary({{"nonWindowedMode", true}}));
    else
        presentPlayer(player);
    return true;
}

void GXMediaPlayerManager::_presentPlayer(const pf::Ref<GXMediaPlayer>& player, const pf::Value& options,
                                          bool deferred) {
    // Presenting the player that is already on screen does nothing, so repeated requests neither
    // rebuild the screen nor count twice. Callers such as the auto-present timer rely on this and
    // do not check first.
    if (!player || player == presentedPlayer()) return;
    // Stopping a player or posting a notification below can run other code, so the manager holds a
    // reference to itself until the method returns.
    pf::Ref<GXMediaPlayerManager> protect(this);

    GXApplicationInterface* application = GXApplicationInterface::shared();
    player->setInitiatingEvent(application ? pf::Ref<GXEvent>(application->currentEvent()) : nullptr);
    // The startup timings start again from zero for this presentation, so figures from an earlier
    // one do not carry over.
    player->setPlaybackStartupSeconds(0);
    player->setPlaybackStartupDwellSeconds(0);
    // A delegate that is already set is kept. Only a player without one takes the delegate of its
    // item's merchant, when there is such a merchant.
    if (!player->playerDelegate())
        if (pf::IRef<GXMediaAsset> item = player->media())
            if (pf::IRef<GXMerchantInterface> merchant = item->merchant())
                player->setPlayerDelegate(merchant->playerDelegate());
    // Own-window mode is the default for each presentation. It is set here and not left from the
    // last one, so that an earlier nonWindowedMode does not leak into a request that says nothing
    // about it.
    _playerInOwnWindow = true;
    // A presentation put off for the background audio was counted when it was asked for.
    if (!deferred) _countPresentation(*player);

    // When background audio was stopped, the rest runs 0.1 s later by calling this method again
    // with deferred set. A newer request that also has to wait invalidates the older timer, so
    // only the latest one comes through. The lambda holds the player strongly, to keep it alive
    // during the wait, but the manager weakly.
    if (_stopCurrentPlayerUsingNewPlayer(player)) {
        if (_deferredPresentationTimer) _deferredPresentationTimer->invalidate();
        pf::Weak<GXMediaPlayerManager> weakThis(this);
        _deferredPresentationTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
            kDeferredPresentationSeconds, false, [weakThis, player, options](pf::Timer*) {
                if (pf::Ref<GXMediaPlayerManager> manager = weakThis.strongRef()) {
                    manager->_deferredPresentationTimer = nullptr;
                    manager->_presentPlayer(player, options, true);
                }
            });
        return;
    }

    // From here on nothing is waiting. If no screen can be made for the player, the method logs
    // and leaves the current presentation as it is, which is why the popup and window are touched
    // only afterwards.
    pf::Ref<GXMediaPlayerController> controller = GXMediaPlayerController::controllerForPlayer(player);
    if (!controller) {
        _KRXLog(3, kLogComponent, "No playback screen for %@", pf::Ref<pf::Object>(player));
        return;
    }
    // The options are applied to the new controller, and may also say which window to use. Without
    // an answer _playerInOwnWindow stays true; a nonWindowedMode of true makes it false. This has
    // to come before _addPlayerWindowForController, which branches on the flag.
    if (std::optional<bool> nonWindowed = GXMediaPlayerPresentationOptions::applyToController(options, *controller))
        _playerInOwnWindow = !*nonWindowed;

    _hooks->removeTrackPopup();
    _addPlayerWindowForController(controller);
    // Posted after the screen is in place, so that the player is what the screen saver gives way
    // to.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kGXScreenSaverDismiss, nullptr);
}

void GXMediaPlayerManager::presentMediaAsset(const pf::IRef<GXMediaAsset>& asset, const pf::Value& options) {
    // The two unsupported types are turned away before a player is requested, so the registry is
    // not touched for them. A null asset skips the check and goes on to the registry.
    if (asset) {
        const pf::Ref<GXMediaType> type = asset->mediaType();
        if (type == GXMediaType::lumoraExtras() || type == GXMediaType::lumoraLP()) {
            _KRXLog(3, kLogComponent, "Lumora extras not supported.");
            return;
        }
    }
    presentPlayer(playerForMediaAsset(asset, nullptr), options);
}

void GXMediaPlayerManager::presentMediaAssetAtIndexInTrackList(int64_t index, const GXMediaPlayer::AssetList& list,
                                                               const pf::Value& options) {
    presentPlayer(playerForMediaAssetAtIndexInTrackList(index, list, nullptr), options);
}

void GXMediaPlayerManager::presentMediaAssetAtIndexInCollection(int64_t index,
                                                                const pf::IRef<GXMediaCollection>& collection,
                                                                const pf::Value& options) {
    presentPlayer(playerForMediaAssetAtIndexInCollection(index, collection, nullptr), options);
}

void GXMediaPlayerManager::presentKRXMediaAsset(const pf::Ref<KRXDataItem>& item, const pf::Value& options) {
    if (!item) return;
    presentMediaAsset(GXStreamingMediaAsset::streamingMediaAssetWithMediaItem(item), options);
}

void GXMediaPlayerManager::presentKRXMediaAssetAtIndexInItemList(int64_t index,
                                                                 const std::vector<pf::Ref<KRXDataItem>>& items,
                                                                 const pf::Value& options) {
    // Checks the range before converting the list. With three items, indexes 0 to 2 go on, while
    // -1 and 3 do nothing. The signed test comes first because casting a negative index to size_t
    // would turn it into a huge number.
    if (index < 0 || static_cast<size_t>(index) >= items.size()) return;
    presentMediaAssetAtIndexInTrackList(index, GXMediaUtilities::mediaAssetsFromMediaItems(items), options);
}

// The player window.

GXControllerStack* GXMediaPlayerManager::_playerWindowStack() const {
    // Decodes the window state. No window means no stack; a window with _playerStack means the
    // manager's own stack; a window without it means the screen sits on the application's stack.
    // The application manager is looked up with existingInstance, so that a mere query does not
    // create one.
    if (!_playerWindow) return nullptr;
    if (_playerStack) return _playerStack.get();
    GXApplicationStackManager* application = GXApplicationStackManager::existingInstance();
    return application ? application->stack() : nullptr;
}

GXMediaPlayerController* GXMediaPlayerManager::presentedController() const {
    // The class match is by kind: every playback screen derives from the abstract one.
    if (GXControllerStack* stack = _playerWindowStack())
        for (const pf::Ref<GXController>& controller : stack->controllers())
            if (auto* playback = dynamic_cast<GXMediaPlayerController*>(controller.get())) return playback;
    // A screen presented by someone else is considered only when the manager's current stack holds
    // no playback screen.
    return _externallyPresentedPlayerController.get();
}

pf::Ref<GXMediaPlayer> GXMediaPlayerManager::presentedPlayer() const {
    GXMediaPlayerController* controller = presentedController();
    return controller ? controller->player() : nullptr;
}

void GXMediaPlayerManager::_addPlayerWindowForController(const pf::Ref<GXMediaPlayerController>& controller) {
    // Clearing the state and dropping the shroud cancels a removal that is still fading. Should
    // its end handler run later, _removePlayerWindowUnderShroud finds the state at 0 and leaves
    // the new window alone.
    _playerWindowState = 0;
    _removeShroud();
    auto center = pf::NotificationCenter::defaultCenter();
    using M = GXMediaPlayerManager;

    bool created = false;
    if (_playerInOwnWindow) {
        // An owned window that is already up is reused and only its controllers are replaced. A
        // new one is needed when there is no window, or when _playerWindow is the application's,
        // recognised by the missing _playerStack.
        if (!_playerWindow || !_playerStack) {
            _playerStack = pf::make<GXControllerStack>();
            _playerWindow = pf::make<GXWindow>();
            _playerWindow->setLevel(0);
            _playerWindow->setIsOpaque(true);
            _playerWindow->setContent(_playerStack);
            center->addObserverSelectorNameObject(this, &M::_stackWentBankrupt, kGXControllerStackBankruptNotification,
                                                  _playerStack.get());
            created = true;
        }
    } else {
        // Going over to the application's window takes an owned window off screen first. Then
        // _playerStack is cleared while _playerWindow is set, the pair that the other methods read
        // as non-windowed mode.
        GXApplicationStackManager* application = GXApplicationStackManager::sharedInstance().get();
        if (_playerWindow && _playerStack) {
            center->removeObserverNameObject(this, "", _playerStack.get());
            _playerWindow->orderOut();
        }
        _playerStack = nullptr;
        _playerWindow = pf::Ref<GXWindow>(application->window());
    }

    // These observers are tied to this one controller and registered before it enters a stack, so
    // nothing it posts while being pushed is missed.
    center->addObserverSelectorNameObject(this, &M::_controllerReceivedUserEvent,
                                          kGXMediaPlayerControllerReceivedUserEvent, controller.get());
    center->addObserverSelectorNameObject(this, &M::_controllerWasPopped, GXMediaPlayerControllerWasPopped,
                                          controller.get());

    // A new window stays hidden until _controllerWasPushed reports that the screen is in, so it
    // does not appear empty. A reused window is brought forward straight away, since it may be
    // behind others and no push observer was added for it.
    if (_playerStack) {
        if (created)
            center->addObserverSelectorNameObject(this, &M::_controllerWasPushed, GXMediaPlayerControllerWasPushed,
                                                  controller.get());
        _playerStack->replaceAllControllersWithController(controller);
        if (!created) _playerWindow->orderFront();
    } else if (GXControllerStack* stack = _playerWindowStack()) {
        stack->pushController(controller);
    }
    _updateAutoPresentPlayer();
}

void GXMediaPlayerManager::_stopObservingController(GXMediaPlayerController* controller) {
    if (controller) pf::NotificationCenter::defaultCenter()->removeObserverNameObject(this, "", controller);
}

// Starts the removal; for an owned window it finishes later, after the shroud has closed.
// playbackMayContinue set to true spares even a player whose screen normally stops playback when
// it goes, which is how removePresentation differs from endPresentation.
void GXMediaPlayerManager::_removePlayerWindow(bool playbackMayContinue) {
    if (!_playerWindow) return;
    pf::Ref<GXMediaPlayerManager> protect(this);
    if (pf::Ref<GXMediaPlayerController> controller = pf::Ref<GXMediaPlayerController>(presentedController())) {
        // Observation ends before the player is stopped and detached, so the outgoing screen's
        // notifications do not lead back into _controllerWasPopped during its own removal.
        _stopObservingController(controller.get());
        if (!playbackMayContinue && controller->alwaysStopPlaybackWhenPopped())
            if (pf::Ref<GXMediaPlayer> player = controller->player())
                player->setStateWithError(kGXMediaPlayerStateStopped, nullptr);
        controller->clearPlayer();
    }
    // The value 1 marks a removal in progress and must be set before either branch:
    // _removePlayerWindowUnderShroud does nothing without it, and for an inactive shroud the fade
    // ends within the call itself. On the application's stack there is no window to hide, so the
    // shroud is skipped.
    _playerWindowState = 1;
    if (_playerStack)
        _fadeShroud(true);
    else
        _removePlayerWindowUnderShroud();
}

void GXMediaPlayerManager::_removePlayerWindowUnderShroud() {
    // A presentation that started meanwhile took the window back.
    if (_playerWindowState != 1) return;
    _playerWindowState = 0;
    if (_playerStack)
        pf::NotificationCenter::defaultCenter()->removeObserverNameObject(this, "", _playerStack.get());
    // An owned window is ordered out while the shroud covers it, and then the shroud fades away to
    // show what lies below. The application's window is merely forgotten, not hidden.
    if (_playerStack) {
        _playerWindow->orderOut();
        _playerWindow = nullptr;
        _playerStack = nullptr;
        _fadeShroud(false);
    } else {
        _playerWindow = nullptr;
    }
    // Must follow the clearing of _playerStack: as long as the stack still has a playback screen
    // on top, _autoPresentPlayer refuses, and a player that keeps playing would get no timer.
    _updateAutoPresentPlayer();
}

// The shroud: black faded over the player window while it goes, and away again after.

void GXMediaPlayerManager::_fadeShroud(bool in) {
    // Only the fade to black creates the shroud, starting fully transparent. The fade out reuses
    // it, and returns just below if it has been removed in the meantime.
    if (in && !_shroudControl) {
        _shroudControl = GXControl::control();
        _shroudControl->setFrame(GXWindow::interfaceFrame());
        _shroudControl->setBackgroundColor(PFColor::colorWithRGBA(0, 0, 0, 0));
        _shroudyMcShroud = pf::make<GXWindow>();
        _shroudyMcShroud->setLevel(0);
        _shroudyMcShroud->setContent(_shroudControl);
        _shroudyMcShroud->orderFront();
    }
    if (!_shroudControl) return;
    // Fading in takes the alpha from 0 to 1, fading out from 1 to 0, both over 0.25 s.
    const double from = in ? 0 : 1, to = in ? 1 : 0;
    pf::Ref<PFColor> finalColor = PFColor::colorWithRGBA(0, 0, 0, to);
    auto fade = PFBasicAnimation::animationWithKeyPath("backgroundColor");
    fade->setFromValue(pf::Value(PFColor::colorWithRGBA(0, 0, 0, from)));
    fade->setToValue(pf::Value(finalColor));
    fade->setDuration(kShroudFadeSeconds);
    pf::Weak<GXMediaPlayerManager> weakThis(this);
    auto ended = [weakThis, in] {
        if (pf::Ref<GXMediaPlayerManager> manager = weakThis.strongRef()) manager->_shroudFadeEnded(in);
    };
    // The timer of the previous fade is dropped, so that it cannot end this one early.
    if (_safetyTimer) _safetyTimer->invalidate();
    _safetyTimer = nullptr;
    // An inactive control is not animated: it gets its final colour and the end handler runs at
    // once, inside this call. A whole removal can thus finish before _removePlayerWindow returns,
    // so callers must not count on the window still being there afterwards.
    if (!_shroudControl->active()) {
        _shroudControl->setBackgroundColor(finalColor);
        ended();
        return;
    }
    fade->setDelegate(pf::IRef<pf::AnimationDelegate>(
        KRXBlockAnimationDelegate::initWithEndHandler([ended](pf::Animation&, bool) { ended(); })));
    // The control takes the final colour itself, besides the animation, so the shroud does not
    // fall back to its starting colour when the animation is over.
    _shroudControl->setBackgroundColor(finalColor);
    _shroudControl->addAnimationForKey(fade, kShroudAnimationKey);
    _safetyTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(kShroudSafetySeconds, false,
                                                                         [ended](pf::Timer*) { ended(); });
}

void GXMediaPlayerManager::_shroudFadeEnded(bool fadedIn) {
    if (_safetyTimer) _safetyTimer->invalidate();
    _safetyTimer = nullptr;
    // The animation's completion and the safety timer may both arrive; the first one counts.
    if (!_shroudControl) return;
    // The end of the fade in removes the window, which in turn starts the fade out; the end of the
    // fade out removes the shroud. The two halves are linked only through this method.
    if (fadedIn) {
        _removePlayerWindowUnderShroud();
        return;
    }
    _removeShroud();
}

void GXMediaPlayerManager::_removeShroud() {
    if (_safetyTimer) _safetyTimer->invalidate();
    _safetyTimer = nullptr;
    if (_shroudyMcShroud) _shroudyMcShroud->orderOut();
    _shroudyMcShroud = nullptr;
    _shroudControl = nullptr;
}

// Ending presentations.

void GXMediaPlayerManager::endPresentation() {
    // With a stack of its own the manager closes the whole window. On the application's stack it
    // pops a controller instead, and _controllerWasPopped does the clearing up once the screen
    // reports that it has gone.
    if (_playerStack || _externallyPresentedPlayerController) {
        _removePlayerWindow(false);
        return;
    }
    if (presentedController())
        if (GXControllerStack* stack = _playerWindowStack()) stack->popController();
}

// Takes the screen away but lets the player go on. If it is still playing, the auto-present timer
// can bring the screen back later.
void GXMediaPlayerManager::removePresentation() { _removePlayerWindow(true); }

void GXMediaPlayerManager::dismissErrorsIfNeeded() {
    GXMediaPlayerController* controller = presentedController();
    if (controller && controller->isErrorPresented()) _removePlayerWindow(false);
}

void GXMediaPlayerManager::endPresentationWithError(const pf::Ref<pf::Error>& error) {
    if (GXMediaPlayerController* controller = presentedController()) controller->stopWithError(error);
}

void GXMediaPlayerManager::manageExternallyPresentedPlayerController(
    const pf::Ref<GXMediaPlayerController>& controller) {
    auto center = pf::NotificationCenter::defaultCenter();
    // A controller begins the external presentation and null ends it. Beginning also resets the
    // window state and shroud, so a removal that is still fading does not complete. The screen is
    // not put in any window here; the manager only remembers it and watches for its pop.
    if (controller) {
        _externallyPresentedPlayerController = controller;
        _playerWindowState = 0;
        _removeShroud();
        center->addObserverSelectorNameObject(this, &GXMediaPlayerManager::_controllerWasPopped,
                                              GXMediaPlayerControllerWasPopped, controller.get());
        _updateAutoPresentPlayer();
        return;
    }
    if (!_externallyPresentedPlayerController) return;
    // The observer goes first, then the pop handler is called by hand with a null notification.
    // That null is why _controllerWasPopped tests its argument; it also means the passcode
    // exception does not apply to this path.
    center->removeObserverNameObject(this, GXMediaPlayerControllerWasPopped,
                                     _externallyPresentedPlayerController.get());
    _controllerWasPopped(nullptr);
}

bool GXMediaPlayerManager::showingPlayerContent() const {
    GXMediaPlayerController* controller = presentedController();
    return controller && controller->showingPlayerContent();
}

bool GXMediaPlayerManager::presentationCanBeScreenSaver() const {
    GXMediaPlayerController* controller = presentedController();
    return controller && controller->presentationCanBeScreenSaver();
}

void GXMediaPlayerManager::setTransportControlDisabled(bool disabled) {
    if (GXMediaPlayerController* controller = presentedController()) controller->setTransportControlDisabled(disabled);
}

void GXMediaPlayerManager::setJavascriptOverlay(const pf::Ref<GXControl>& overlay) {
    GXMediaPlayerController* controller = presentedController();
    if (!controller) return;
    // A null overlay is passed on as no list at all, not as a list holding a null control.
    if (overlay)
        controller->setJavascriptOverlay(std::vector<pf::Ref<GXControl>>{overlay});
    else
        controller->setJavascriptOverlay(std::nullopt);
}

void GXMediaPlayerManager::stopMediaPlayersWithMediaFromProvider(const pf::IRef<GXMediaProvider>& provider) {
    if (!provider) return;
    // Providers are compared by identity, so a different object describing the same provider does
    // not match. Players without an item never match.
    auto fromProvider = [&](const pf::Ref<GXMediaPlayer>& player) {
        pf::IRef<GXMediaAsset> item = player ? player->media() : nullptr;
        return item && item->provider().get() == provider.get();
    };
    // The presented player is tested separately from the registry's singletons, so it is covered
    // whether or not it is one of them.
    if (pf::Ref<GXMediaPlayer> presented = presentedPlayer(); fromProvider(presented))
        presented->setStateWithError(kGXMediaPlayerStateStopped, nullptr);
    for (const pf::Ref<GXMediaPlayer>& player : _registry->singletons())
        if (fromProvider(player)) player->setStateWithError(kGXMediaPlayerStateStopped, nullptr);
}

// Notifications of the presented screen and its stack.

void GXMediaPlayerManager::_controllerWasPushed(pf::Notification* notification) {
    // Works once per created window: the observer removes itself, and the window comes forward now
    // that it has a screen to show. The second check covers a window that was removed before the
    // push was reported.
    pf::NotificationCenter::defaultCenter()->removeObserverNameObject(this, GXMediaPlayerControllerWasPushed,
                                                                      notification->object());
    if (_playerWindow && _playerStack) _playerWindow->orderFront();
}

void GXMediaPlayerManager::_controllerWasPopped(pf::Notification* notification) {
    // A screen that stands aside for its passcode screen comes back once the passcode is
    // accepted: its presentation goes on.
    if (auto* controller = notification ? dynamic_cast<GXMediaPlayerController*>(notification->object()) : nullptr;
        controller && controller->state() == GXMediaPlayerController::State::PINEntry)
        return;
    pf::Ref<GXMediaPlayerManager> protect(this);
    _externallyPresentedPlayerController = nullptr;
    _updateAutoPresentPlayer();
    // Only the non-windowed case is finished here. An owned window goes when its stack reports
    // bankruptcy, through _stackWentBankrupt.
    if (_playerWindow && !_playerStack) _removePlayerWindow(false);
    // The album offer flag is cleared before the hook runs, so the store context is cleared once
    // for a selection and later pops leave it alone.
    if (GXMusicContextMenuUtility::hasSelectedAdditionalAlbumOfferItem()) {
        GXMusicContextMenuUtility::setHasSelectedAdditionalAlbumOfferItem(false);
        _hooks->clearStoreApplicationContext();
    }
}

void GXMediaPlayerManager::_controllerReceivedUserEvent(pf::Notification*) {
    if (_playerWindow) _playerWindow->setLevel(0);
}

void GXMediaPlayerManager::_stackWentBankrupt(pf::Notification*) { _removePlayerWindow(false); }

// Auto-presentation: a player left playing without its screen comes back after a spell without
// user activity.

pf::Ref<GXMediaPlayer> GXMediaPlayerManager::_autoPresentPlayer() {
    // Returns the player that deserves a timer, or null. A timeout of zero or less turns the
    // feature off. It is also refused while an owned window has a playback screen on top and while
    // the screen saver is up.
    if (_autoPresentTimeout <= 0) return nullptr;
    if (_playerInOwnWindow && _playerStack &&
        dynamic_cast<GXMediaPlayerController*>(_playerStack->peekController()))
        return nullptr;
    if (_screensaverUp) return nullptr;
    pf::Ref<GXMediaPlayer> player = activePlayer();
    // The comparison relies on the numeric order of the states: playing and whatever ranks above
    // it qualify, lower ones do not.
    if (player && player->isPresentable() && player->playerState() >= kGXMediaPlayerStatePlaying) return player;
    return nullptr;
}

void GXMediaPlayerManager::_updateAutoPresentPlayer() {
    // Starts from scratch on each call: the old timer and the user-action observer go first, then
    // both are set up again if a player qualifies. It can therefore be called at any time and any
    // number of times, but each call restarts the full wait.
    if (_autoPresentTimer) _autoPresentTimer->invalidate();
    _autoPresentTimer = nullptr;
    auto center = pf::NotificationCenter::defaultCenter();
    if (_observingUserActions) center->removeObserverNameObject(this, GXUserActionNotification, nullptr);
    _observingUserActions = false;
    if (!_autoPresentPlayer()) return;
    center->addObserverSelectorNameObject(this, &GXMediaPlayerManager::_userActed, GXUserActionNotification,
                                          nullptr);
    _observingUserActions = true;
    pf::Weak<GXMediaPlayerManager> weakThis(this);
    _autoPresentTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
        _autoPresentTimeout, false, [weakThis](pf::Timer*) {
            if (pf::Ref<GXMediaPlayerManager> manager = weakThis.strongRef()) manager->_autoPresentTimerFired();
        });
}

void GXMediaPlayerManager::_userActed(pf::Notification*) {
    // User activity moves the deadline and keeps the same timer. With a timeout of 110 s, a key
    // press 100 s into the wait puts the firing at 210 s from the start.
    if (_autoPresentTimer && _autoPresentTimer->isValid())
        _autoPresentTimer->setFireDate(pf::Clock::currentDate().dateByAddingTimeInterval(_autoPresentTimeout));
}

void GXMediaPlayerManager::_autoPresentTimerFired() {
    _autoPresentTimer = nullptr;
    // Asks again instead of trusting the choice made when the timer was set, since the player may
    // have stopped or been replaced during the wait.
    pf::Ref<GXMediaPlayer> player = _autoPresentPlayer();
    if (!player) return;
    // The window mode of the last presentation is passed on, because _presentPlayer would
    // otherwise go back to an owned window.
    pf::Value options = pf::Value::dictionary({{"nonWindowedMode", !_playerInOwnWindow}});
    presentPlayer(player, options);
}

void GXMediaPlayerManager::setAutoPresentTimeout(double seconds) {
    if (seconds == _autoPresentTimeout) return;
    _autoPresentTimeout = seconds;
    _updateAutoPresentPlayer();
}

void GXMediaPlayerManager::_playerStateChanged(pf::Notification* notification) {
    auto* player = dynamic_cast<GXMediaPlayer*>(notification->object());
    if (!player) return;
    const int32_t state = player->playerState();
    if (state == kGXMediaPlayerStatePlaying) {
        // Music that starts under the screen saver takes the screen at once.
        if (_screensaverUp && player->isPresentable()) {
            presentPlayer(pf::Ref<GXMediaPlayer>(player),
                          pf::Value::dictionary({{"nonWindowedMode", !_playerInOwnWindow}}));
            return;
        }
        _updateAutoPresentPlayer();
    } else if (state == kGXMediaPlayerStateStopped) {
        _updateAutoPresentPlayer();
    }
}

void GXMediaPlayerManager::_screenSaverWillActivate(pf::Notification*) {
    // The player is presented in place of the screen saver.
    if (_autoPresentTimer && _autoPresentTimer->isValid()) _autoPresentTimer->fire();
}

void GXMediaPlayerManager::_screenSaverActivated(pf::Notification*) {
    // The flag is set before the update, which then cancels the timer and does not set another. On
    // dismissal the same order lets the wait start afresh.
    _screensaverUp = true;
    _updateAutoPresentPlayer();
    pf::Ref<GXMediaPlayer> player = activePlayer();
    if (player && player->playerState() > kGXMediaPlayerStateLoading) _hooks->updateTrackPopup();
}

void GXMediaPlayerManager::_screenSaverDismissed(pf::Notification*) {
    _screensaverUp = false;
    _updateAutoPresentPlayer();
    GXMediaPlayerController* controller = presentedController();
    // The popup stays only if the screen now presented wants it; with no playback screen at all it
    // is removed.
    if (!controller || !controller->shouldShowTrackPopup()) _hooks->removeTrackPopup();
}

// Sources that go away.

void GXMediaPlayerManager::_stopPlayerReturningToRootForVideo(const pf::Ref<GXMediaPlayer>& player) {
    // Whether the item has video is read before the stop, so the answer does not depend on what
    // the player keeps once it is stopped. Audio just stops; video also takes the application's
    // stack back to its root, as the pages there may belong to the source that is gone.
    const bool video = itemHasVideo(*player);
    player->setStateWithError(kGXMediaPlayerStateStopped, nullptr);
    if (!video) return;
    GXApplicationStackManager* application = GXApplicationStackManager::existingInstance();
    GXControllerStack* stack = application ? application->stack() : nullptr;
    if (stack && stack->rootController()) stack->popToController(pf::Ref<GXController>(stack->rootController()));
}

void GXMediaPlayerManager::_dataServerStatusChanged(pf::Notification* notification) {
    auto* server = dynamic_cast<KRXDataServer*>(notification->object());
    pf::Ref<GXMediaPlayer> player = activePlayer();
    if (!server || !player) return;
    pf::Ref<KRXDataItem> item = dataItemOfPlayer(*player);
    // Follows the chain from the active player's item to its client and on to the server, and acts
    // only if that is the very server that sent the notification. Changes of other servers do not
    // disturb playback.
    pf::Ref<KRXDataClient> client = item ? item->dataClient() : nullptr;
    if (!client || client->dataServer().get() != server) return;
    if (server->serverStatus() == kKRXDataServerStatusAvailable) return;
    _stopPlayerReturningToRootForVideo(player);
}

void GXMediaPlayerManager::_dataClientStatusChanged(pf::Notification* notification) {
    auto* noticed = dynamic_cast<KRXDataClient*>(notification->object());
    const uint32_t type = noticed ? noticed->clientType() : kKRXDataClientTypeScript;
    // Only shared-library and cloud music clients matter here. A sender that is not a client
    // counts as the script type. The first test is a bit mask, so types that combine the
    // shared-library bit with others pass too.
    if (!(type & kKRXDataClientTypeSharedLibrary) && type != kKRXDataClientTypeCloudMusic) return;
    pf::Ref<GXMediaPlayer> player = activePlayer();
    if (!player) return;
    pf::Ref<KRXDataItem> item = dataItemOfPlayer(*player);
    if (!item) return;
    pf::Ref<KRXDataClient> client = item->dataClient();
    // The sender's type only opens the door; the decision rests on the client of the item being
    // played. If that is connected, playback goes on. An item whose client is null is treated like
    // one that is disconnected.
    if (client && client->status() == kKRXDataClientStatusConnected) return;
    _stopPlayerReturningToRootForVideo(player);
}

void GXMediaPlayerManager::_physicalNetworkStateChanged(pf::Notification*) {
    if (pf::NetworkUtilities::isPhysicalNetworkAvailable()) return;
    pf::Ref<GXMediaPlayer> player = activePlayer();
    // activePlayer can fall back to an audio player that is stopped already, so the state is
    // tested to avoid stopping it again and sending the application back to its root for nothing.
    if (!player || player->playerState() == kGXMediaPlayerStateStopped) return;
    _stopPlayerReturningToRootForVideo(player);
}
