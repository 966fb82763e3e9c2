#pragma once

#include "media/model/GXMediaPlayerManagerInterface.h"
#include "media/player/GXMediaPlayerRegistry.h"
#include "platform/base/Value.h"
#include "ui/core/foundation/GXSingleton.h"

#include <memory>

class GXControl;
class GXControllerStack;
class GXImageProxy;
class KRXImage;
class GXMediaCollection;
class GXMediaPlayerController;
class GXMediaPlayerManagerHooks;
class GXMediaProvider;
class GXWindow;
class KRXDataItem;
namespace pf {
class DispatchQueue;
class Error;
class Notification;
class Timer;
}  // namespace pf

// Posted (object: the manager) before the track pop-up is posted.
inline constexpr const char* GXMediaPlayerTrackPopUpWillShowNotification = "GXMediaPlayerTrackPopUpWillShowNotification";
inline constexpr const char* GXMediaPlayerTrackPopUpTimeout = "GXMediaPlayerTrackPopUpTimeout";
inline constexpr const char* GXMediaPlayerTrackPopUpHidesTransport = "GXMediaPlayerTrackPopUpHidesTransport";

// Where a request to play an item becomes a running, visible player: keeps the player classes,
// makes the player for an item, presents it full screen in a playback screen (in a window of its
// own above the main screens, or on the application's stack), knows which player is active,
// brings a playing player back to the screen after a spell without user activity and stops
// players whose source went away. Main thread.
class GXMediaPlayerManager final : public GXSingleton<GXMediaPlayerManager>, public GXMediaPlayerManagerInterface {
public:
    explicit GXMediaPlayerManager(SingletonKey);

    template <typename T>
        requires std::derived_from<T, GXMediaPlayer>
    void registerPlayerClass(std::function<pf::Ref<GXMediaPlayer>()> factory = {}) {
        _registry->registerPlayerClass<T>(std::move(factory));
    }

    pf::Ref<GXMediaPlayer> playerForMediaAsset(const pf::IRef<GXMediaAsset>& asset, pf::Ref<pf::Error>* error);
    pf::Ref<GXMediaPlayer> playerForMediaAssetAtIndexInTrackList(int64_t index, const GXMediaPlayer::AssetList& list,
                                                                 pf::Ref<pf::Error>* error) override;
    pf::Ref<GXMediaPlayer> playerForMediaAssetAtIndexInCollection(int64_t index,
                                                                  const pf::IRef<GXMediaCollection>& collection,
                                                                  pf::Ref<pf::Error>* error);
    pf::Ref<GXMediaPlayer> playerForKRXMediaAssetAtIndexInTrackList(int64_t index,
                                                                    const std::vector<pf::Ref<KRXDataItem>>& items,
                                                                    pf::Ref<pf::Error>* error);

    // The players of songs, movies and wirelessly received audio (a new one each call for a class
    // that allows several).
    pf::Ref<GXMediaPlayer> audioPlayer();
    pf::Ref<GXMediaPlayer> videoPlayer() override;
    pf::Ref<GXMediaPlayer> melviraAudioPlayer();
    // The presented player while it is not stopped, else the audio player playing in the
    // background.
    pf::Ref<GXMediaPlayer> activePlayer() override;
    pf::Ref<GXMediaPlayer> activeAudioPlayer() override;

    // Options: GXMediaPlayerPresentationOptions' keys.
    void presentPlayer(const pf::Ref<GXMediaPlayer>& player, const pf::Value& options = {});
    // A top shelf's now-playing tile: the audio player playing in the background, presented
    // (a radio stream without a window); false when none plays.
    bool presentActiveAudioPlayer();
    void presentMediaAsset(const pf::IRef<GXMediaAsset>& asset, const pf::Value& options = {}) override;
    void presentMediaAssetAtIndexInTrackList(int64_t index, const GXMediaPlayer::AssetList& list,
                                             const pf::Value& options = {});
    void presentMediaAssetAtIndexInCollection(int64_t index, const pf::IRef<GXMediaCollection>& collection,
                                              const pf::Value& options = {});
    void presentKRXMediaAsset(const pf::Ref<KRXDataItem>& item, const pf::Value& options = {}) override;
    void presentKRXMediaAssetAtIndexInItemList(int64_t index, const std::vector<pf::Ref<KRXDataItem>>& items,
                                               const pf::Value& options = {});

    // A playback screen another component presented itself; null hands it back.
    void manageExternallyPresentedPlayerController(const pf::Ref<GXMediaPlayerController>& controller);
    GXMediaPlayerController* externallyPresentedPlayerController() const {
        return _externallyPresentedPlayerController.get();
    }

    void endPresentation();
    void endPresentationWithError(const pf::Ref<pf::Error>& error);
    // Takes the screen away and lets playback go on.
    void removePresentation();
    void dismissErrorsIfNeeded();

    GXWindow* presentationWindow() const { return _playerWindow.get(); }
    bool playerBeingPresented() const { return presentedController() != nullptr; }
    bool showingPlayerContent() const;
    bool presentationCanBeScreenSaver() const;
    void setTransportControlDisabled(bool disabled);
    void setJavascriptOverlay(const pf::Ref<GXControl>& overlay);
    // The first playback screen of the player window's stack, else the external one.
    GXMediaPlayerController* presentedController() const;
    pf::Ref<GXMediaPlayer> presentedPlayer() const;

    void stopMediaPlayersWithMediaFromProvider(const pf::IRef<GXMediaProvider>& provider);

    double autoPresentTimeout() const { return _autoPresentTimeout; }
    void setAutoPresentTimeout(double seconds);

    // The now-playing half and the store flow; never null.
    GXMediaPlayerManagerHooks& hooks() const { return *_hooks; }
    void setHooks(std::shared_ptr<GXMediaPlayerManagerHooks> hooks);

    // The now-playing half. Started once by the application: claims the system's now-playing
    // information, answers its remote commands and follows the players from then on.
    void startNowPlaying();
    // The metadata of `player`'s item: with the flag, under the platform's now-playing keys;
    // without, under the plain keys the shell's now-playing screens read. A new dictionary.
    pf::Value copyNowPlayingMetadataForPlayerForSystemNowPlaying(const pf::Ref<GXMediaPlayer>& player,
                                                                  bool forSystemNowPlaying);
    pf::IRef<GXImageProxy> nowPlayingImageProxy() const;
    void setNowPlayingImageProxy(pf::IRef<GXImageProxy> proxy);
    void showPopupForPlayerTimeoutForceHideTransport(const pf::Ref<GXMediaPlayer>& player, double timeout,
                                                     bool forceHideTransport);
    void removeTrackPopup();
    void showVolumeControl();
    void showVolumeControlWithVolume(float volume);
    // Volume up (25), down (26) and mute (29) that no screen handled; whether it was handled.
    bool handleVolumeRemoteAction(int32_t action);
    // What the platform's remote command handler runs on the main thread.
    void _performRemoteCommand(int command);
    // Tests: waits until the now-playing queue has handed everything to the platform.
    void _waitForNowPlayingQueueForTesting();

    // Tests: no classes, no presentation, no timers, the settings as at start.
    void _resetForTesting();

private:
    ~GXMediaPlayerManager() override;

    void _installObservers();
    bool _stopCurrentPlayerUsingNewPlayer(const pf::Ref<GXMediaPlayer>& player);
    void _countPresentation(const GXMediaPlayer& player);
    void _presentPlayer(const pf::Ref<GXMediaPlayer>& player, const pf::Value& options, bool deferred);
    void _addPlayerWindowForController(const pf::Ref<GXMediaPlayerController>& controller);
    void _removePlayerWindow(bool playbackMayContinue);
    void _removePlayerWindowUnderShroud();
    GXControllerStack* _playerWindowStack() const;
    void _stopObservingController(GXMediaPlayerController* controller);

    void _fadeShroud(bool in);
    void _shroudFadeEnded(bool fadedIn);
    void _removeShroud();

    pf::Ref<GXMediaPlayer> _autoPresentPlayer();
    void _updateAutoPresentPlayer();
    void _autoPresentTimerFired();

    void _stopPlayerReturningToRootForVideo(const pf::Ref<GXMediaPlayer>& player);

    void _controllerWasPushed(pf::Notification* notification);
    void _controllerWasPopped(pf::Notification* notification);
    void _controllerReceivedUserEvent(pf::Notification* notification);
    void _stackWentBankrupt(pf::Notification* notification);
    void _userActed(pf::Notification* notification);
    void _playerStateChanged(pf::Notification* notification);
    void _screenSaverWillActivate(pf::Notification* notification);
    void _screenSaverActivated(pf::Notification* notification);
    void _screenSaverDismissed(pf::Notification* notification);
    void _dataServerStatusChanged(pf::Notification* notification);
    void _dataClientStatusChanged(pf::Notification* notification);
    void _physicalNetworkStateChanged(pf::Notification* notification);

    void _installNowPlayingObservers();
    pf::Value _copyNowPlayingMetaDataTimeForPlayer(const pf::Ref<GXMediaPlayer>& player);
    void _updateNowPlayingMetaDataWithImage(pf::Ref<KRXImage> image);
    void _updateNowPlayingMetaDataTime();
    void _scheduleTimeUpdateAfterOutputLatency();
    void _nowPlayingPlayerStateChanged(pf::Notification* notification);
    void _nowPlayingAssetChanged(pf::Notification* notification);
    void _nowPlayingMediaCued(pf::Notification* notification);
    void _nowPlayingPeriodicMetadataChanged(pf::Notification* notification);
    void _nowPlayingTimeSkipped(pf::Notification* notification);
    void _nowPlayingImageUpdated(pf::Notification* notification);
    void _playerVolumeChanged(pf::Notification* notification);
    void _cloudMusicStopTimerFired();
    void _cancelCloudMusicStopTimer();
    void _updateTrackPopupForPlayer(const pf::Ref<GXMediaPlayer>& player);
    void _showTrackPopupForPlayer(const pf::Ref<GXMediaPlayer>& player);

    pf::Ref<GXMediaPlayerRegistry> _registry;
    pf::Ref<GXWindow> _playerWindow;
    // The content of a window of the manager's own.
    pf::Ref<GXControllerStack> _playerStack;
    bool _playerInOwnWindow = true;
    int32_t _playerWindowState = 0;
    pf::Ref<GXWindow> _shroudyMcShroud;
    pf::Ref<GXControl> _shroudControl;
    pf::Ref<pf::Timer> _safetyTimer;
    pf::Ref<pf::Timer> _deferredPresentationTimer;
    pf::Ref<pf::Timer> _autoPresentTimer;
    bool _observingUserActions = false;
    double _autoPresentTimeout = 110.0;
    bool _screensaverUp = false;
    float _savedVolume = 1.0f;
    pf::Ref<GXMediaPlayerController> _externallyPresentedPlayerController;
    std::shared_ptr<GXMediaPlayerManagerHooks> _hooks;

    bool _nowPlayingStarted = false;
    pf::Ref<pf::DispatchQueue> _nowPlayingQueue;
    pf::IRef<GXImageProxy> _nowPlayingImageProxy;
    pf::Ref<pf::Timer> _popupDelay;
    pf::Ref<pf::Timer> _cloudMusicStopTimer;
    bool _playingVisualContent = false;
};
