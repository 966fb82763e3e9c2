#include "system/screensaver/WQUSlideShowControl.h"

#include "media/images/GXImageManager.h"
#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/model/GXPhotoMediaCollection.h"
#include "media/model/GXStreamingPhotoCollection.h"
#include "media/player/GXMediaPlayerManager.h"
#include "photos/KRXFlickrCollection.h"
#include "photos/KRXFlickrMonitor.h"
#include "platform/base/Error.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXLog.h"
#include "settings/store/KRXDefaultPhotos.h"
#include "settings/store/KRXScreenSaverTheme.h"
#include "settings/store/KRXSettingsFacade.h"
#include "sharing/library/VQLumoraNotifications.h"
#include "system/screensaver/KRXScreenSaverArchiver.h"
#include "system/screensaver/KRXScreenSaverPrefetchTask.h"
#include "ui/core/controls/GXProvider.h"
#include "ui/core/events/GXApplicationInterface.h"
#include "ui/core/foundation/GXPhotoPlayerOptions.h"
#include "ui/lists/GXBaseMediaProvider.h"

namespace {

pf::NotificationCenter& notifications() { return *pf::NotificationCenter::defaultCenter(); }

constexpr int64_t kNaturePhotos = 0;
constexpr int64_t kAnimalPhotos = 1;
constexpr int64_t kFlowerPhotos = 2;
constexpr int32_t kRepeatAll = 1;

pf::Ref<pf::Object> builtInPhotos(int64_t type) {
    KRXDefaultPhotos* photos = KRXDefaultPhotos::shared();
    return photos ? photos->zeltoDefaultPhotosCollection(type) : nullptr;
}

// A photo collection's photos; other collections' assets as they are.
GXMediaPlayer::AssetList photoAssetsOf(pf::Object* collection) {
    if (auto* photos = dynamic_cast<GXPhotoMediaCollection*>(collection)) return photos->photoAssets();
    if (auto* media = dynamic_cast<GXMediaCollection*>(collection)) return media->mediaAssets();
    return {};
}

std::optional<int64_t> builtInTypeForCollectionID(const std::optional<std::string>& identifier) {
    if (!identifier) return std::nullopt;
    if (*identifier == kKRXScreenSaverNaturePhotoCollectionID) return kNaturePhotos;
    if (*identifier == kKRXScreenSaverAnimalPhotoCollectionID) return kAnimalPhotos;
    if (*identifier == kKRXScreenSaverFlowerPhotoCollectionID) return kFlowerPhotos;
    return std::nullopt;
}

bool isCloudPhotoClient(const KRXDataClient* client) {
    return client && client->clientType() == kKRXDataClientTypeCloudPhotos;
}

}  // namespace

WQUSlideShowControl::WQUSlideShowControl() {
    notifications().addObserverSelectorNameObject(this, &WQUSlideShowControl::_photoDatabaseUpdated,
                                                  GXNewPhotoDatabaseAvailable, nullptr);
    notifications().addObserverSelectorNameObject(this, &WQUSlideShowControl::_photoDatabaseUpdated,
                                                  kGXMediaProviderUnloaded, nullptr);
    notifications().addObserverSelectorNameObject(this, &WQUSlideShowControl::_screenSaverCacheUpdated,
                                                  KRXScreenSaverPrefetchCompleteNotification, nullptr);
    notifications().addObserverSelectorNameObject(this, &WQUSlideShowControl::_lowMemoryNotification,
                                                  GXMemoryPressureNotification, nullptr);
    // The cloud photo client may come and go; its updates are told apart by the client's type.
    notifications().addObserverSelectorNameObject(this, &WQUSlideShowControl::_halvernDataClientUpdated,
                                                  kKRXDataClientDataUpdateNotification, nullptr);
}

WQUSlideShowControl::~WQUSlideShowControl() {
    notifications().removeObserver(this);
    stopPlayer();
}

void WQUSlideShowControl::controlWasActivated() {
    GXControl::controlWasActivated();
    _initiatePlaybackForMediaUpdate(false);
}

void WQUSlideShowControl::controlWasDeactivated() {
    stopPlayer();
    // An answer or a photo-sharing set that arrives after the saver went away starts nothing.
    notifications().removeObserverNameObject(this, KRXScreenSaverDataReadyNotification, nullptr);
    stopObservingProvider();
    GXControl::controlWasDeactivated();
}

void WQUSlideShowControl::layoutSubcontrols() {
    const pf::Rect frame(pf::Point{0, 0}, bounds().size);
    for (const auto& child : subviews()) child->setFrame(frame);
}

void WQUSlideShowControl::stopPlayer() {
    // Stopping a slideshow has nobody to report a failure to.
    if (_player) (void)_player->setStateWithError(kGXMediaPlayerStateStopped, nullptr);
}

void WQUSlideShowControl::stopObservingProvider() {
    if (_provider) notifications().removeObserverNameObject(this, GXProviderDataSetChangedNotification, _provider.object().get());
    _provider = nullptr;
}

// MARK: Requests

void WQUSlideShowControl::_initiatePlaybackForMediaUpdate(bool mediaUpdate) {
    notifications().removeObserverNameObject(this, KRXScreenSaverDataReadyNotification, nullptr);
    if (mediaUpdate) {
        notifications().addObserverSelectorNameObject(this, &WQUSlideShowControl::_screenSaverDataReadyForMediaUpdate,
                                                      KRXScreenSaverDataReadyNotification, nullptr);
    } else {
        notifications().addObserverSelectorNameObject(this, &WQUSlideShowControl::_screenSaverDataReady,
                                                      KRXScreenSaverDataReadyNotification, nullptr);
    }
    KRXScreenSaverArchiver::requestScreenSaverFromArchive(KRXSettingsFacade::sharedInstance()->screenSaverCollectionArchive());
}

void WQUSlideShowControl::_screenSaverDataReady(pf::Notification* notification) {
    notifications().removeObserverNameObject(this, KRXScreenSaverDataReadyNotification, nullptr);
    pf::Ref<WQUSlideShowControl> protectedThis(this);
    const pf::Value& info = notification->userInfo();
    pf::Ref<pf::Object> given = info[KRXScreenSaverCollectionKey].objectValue();
    _collection = given ? given : builtInPhotos(kNaturePhotos);

    if (!photoAssetsOf(given.get()).empty()) {
        _startSlideshowWithCollection(given);
        return;
    }
    if (dynamic_cast<KRXFlickrCollection*>(_collection.get())) {
        stopObservingProvider();
        pf::Ref<pf::Object> object = info[KRXScreenSaverProviderKey].objectValue();
        if (auto* provider = dynamic_cast<GXProvider*>(object.get())) {
            _provider = pf::IRef<GXProvider>(object, provider);
            notifications().addObserverSelectorNameObject(this, &WQUSlideShowControl::_providerUpdated,
                                                          GXProviderDataSetChangedNotification, object.get());
        }
        KRXFlickrMonitor* monitor = KRXFlickrMonitor::sharedInstance();
        // Nothing will fill the collection: the nature photos show meanwhile rather than an empty
        // screen, and a later change of the provider is still taken.
        if (!monitor || !monitor->loadAssetsForCollection(_collection.get()))
            _startSlideshowWithCollection(builtInPhotos(kNaturePhotos));
        return;
    }
    auto* media = dynamic_cast<GXMediaCollection*>(_collection.get());
    if (auto type = builtInTypeForCollectionID(media ? media->collectionID() : std::nullopt))
        _startSlideshowWithCollection(builtInPhotos(*type));
}

void WQUSlideShowControl::_providerUpdated(pf::Notification*) {
    pf::Ref<WQUSlideShowControl> protectedThis(this);
    if (!photoAssetsOf(_collection.get()).empty()) {
        stopObservingProvider();
        _startSlideshowWithCollection(_collection);
        return;
    }
    _startSlideshowWithCollection(builtInPhotos(kNaturePhotos));
}

void WQUSlideShowControl::_screenSaverDataReadyForMediaUpdate(pf::Notification* notification) {
    notifications().removeObserverNameObject(this, KRXScreenSaverDataReadyNotification, nullptr);
    pf::Ref<pf::Object> given = notification->userInfo()[KRXScreenSaverCollectionKey].objectValue();
    _collection = given ? given : builtInPhotos(kNaturePhotos);
    if (_player) _player->setMediaAsCurrentlyPlayingAppendingTrackList(photoAssetsOf(given.get()));
}

// MARK: The player

pf::Value WQUSlideShowControl::_playerOptionsForCollection(pf::Object* collection) const {
    pf::Value options = pf::Value::dictionary({{GXPhotoPlayerUseForScreenSaver, true}});
    if (_screenSaverAutoFired) options.setObjectForKey(true, GXPhotoPlayerDisableLoadingSpinnerKey);
    auto* streaming = dynamic_cast<GXStreamingPhotoCollection*>(collection);
    if (streaming && streaming->useForScreenSaver()) {
        options.setObjectForKey(pf::Value(pf::Ref<pf::Object>(GXImageManager::screenSaverManager())),
                                GXPhotoPlayerPreferredImageManager);
    }
    auto facade = KRXSettingsFacade::sharedInstance();
    pf::Ref<KRXScreenSaverTheme> theme = facade->selectedScreenSaverTheme();
    const std::string style = theme ? theme->slideShowKey() : std::string();
    if (style.empty()) return options;
    options.setObjectForKey(style, GXPhotoPlayerSlideshowStyle);
    if (style != "KenBurns" && style != "Classic") return options;
    options.setObjectForKey(pf::Value(facade->screenSaverSecondsPerSlide()), kGXPhotoPlayerSecondsPerSlideKey);
    const std::string transition = facade->screenSaverTransition();
    if (!transition.empty()) options.setObjectForKey(transition, kGXPhotoPlayerSlideTransitionStyleKey);
    return options;
}

void WQUSlideShowControl::_startSlideshowWithCollection(const pf::Ref<pf::Object>& collection) {
    pf::Ref<WQUSlideShowControl> protectedThis(this);
    if (_player) {
        notifications().removeObserverNameObject(this, kGXMediaPlayerVisualControlChanged, _player.get());
        stopPlayer();
    }
    pf::Ref<pf::Error> error;
    _player = GXMediaPlayerManager::sharedInstance()->playerForMediaAssetAtIndexInTrackList(-1, photoAssetsOf(collection.get()),
                                                                                          &error);
    if (_player) {
        notifications().addObserverSelectorNameObject(this, &WQUSlideShowControl::_photoPlayerVisusalsChanged,
                                                      kGXMediaPlayerVisualControlChanged, _player.get());
        _player->setPlayerSpecificOptions(_playerOptionsForCollection(collection.get()));
    }
    if (error || !_player) {
        _KRXLog(3, kKRXSystemLog, "Error: %@",
                error ? error->localizedDescription() : std::string("no player for the screen saver's photos"));
        setControls({});
        return;
    }
    showVisuals();
    _player->setMuted(true);
    _player->setRepeatMode(kRepeatAll);
    _player->setShufflePlayback(true);
    pf::Ref<pf::Error> playError;
    if (!_player->setStateWithError(kGXMediaPlayerStatePlaying, &playError))
        _KRXLog(3, kKRXSystemLog, "Error: %@", playError ? playError->localizedDescription() : std::string("the slideshow did not start"));
}

void WQUSlideShowControl::showVisuals() {
    if (!_player) return;
    if (auto visuals = pf::dynamicCast<GXControl>(_player->visuals())) setControls({visuals});
}

void WQUSlideShowControl::_photoPlayerVisusalsChanged(pf::Notification*) { showVisuals(); }

// MARK: Reactions

void WQUSlideShowControl::_screenSaverCacheUpdated(pf::Notification*) {
    if (!active()) return;
    _initiatePlaybackForMediaUpdate(_player && _player->playerState() == kGXMediaPlayerStatePlaying);
}

void WQUSlideShowControl::_halvernDataClientUpdated(pf::Notification* notification) {
    if (!isCloudPhotoClient(dynamic_cast<KRXDataClient*>(notification->object())) || !active()) return;
    auto* streaming = dynamic_cast<GXStreamingPhotoCollection*>(_collection.get());
    if (!streaming || !isCloudPhotoClient(streaming->dataClient().get())) return;
    _initiatePlaybackForMediaUpdate(true);
}

void WQUSlideShowControl::_photoDatabaseUpdated(pf::Notification*) {
    // A saver no longer shown starts nothing.
    if (!active()) return;
    auto* media = dynamic_cast<GXMediaCollection*>(_collection.get());
    if (!media || !media->isLocal()) return;
    stopPlayer();
    _initiatePlaybackForMediaUpdate(false);
}

void WQUSlideShowControl::_lowMemoryNotification(pf::Notification*) {
    // A saver no longer shown starts nothing.
    if (!active()) return;
    notifications().removeObserverNameObject(this, KRXScreenSaverDataReadyNotification, nullptr);
    _collection = builtInPhotos(kNaturePhotos);
    _startSlideshowWithCollection(_collection);
    _KRXLog(4, kKRXSystemLog, "WQUSlideshowScreenSaver: Got OS memory notification, fell back to default photos");
}
