// The now-playing half of the player manager: the system's now-playing information and the
// remote commands that come back through it, the volume display and the system's media volume,
// the track pop-up, the idle stop of paused cloud music and the screen saver while music plays.

#include "media/images/GXImageNotifications.h"
#include "media/images/GXImageProxy.h"
#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaAssetMetadataKeys.h"
#include "media/model/GXMediaCollection.h"
#include "media/model/GXMediaCollectionType.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/model/GXMediaType.h"
#include "media/model/GXMediaUtilities.h"
#include "media/playback-ui/GXMediaPlayerController.h"
#include "media/playback-ui/GXTrackInfoControl.h"
#include "media/player/GXMediaPlayerEventHandler.h"
#include "media/player/GXMediaPlayerManager.h"
#include "media/player/GXMediaPlayerManagerHooks.h"
#include "media/player/GXPeriodicMetadataRetrieval.h"
#include "media/player/GXScreenSaverNotifications.h"
#include "media/player/GXVolumeControl.h"
#include "media/player/KRXMelviraManagerInterface.h"
#include "platform/base/Date.h"
#include "platform/base/Format.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/Image.h"
#include "platform/media/AudioSession.h"
#include "platform/media/NowPlayingInfoCenter.h"
#include "platform/media/SystemAudioController.h"
#include "platform/services/KRXImage.h"
#include "ui/controllers/GXPopUpManager.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/foundation/KRXSettingsFacadeInterface.h"
#include "ui/core/window/GXWindow.h"

#include <climits>
#include <cmath>

namespace {

// Turns what the active player does into dictionaries for the platform, and turns remote commands
// and volume actions back into player events and volume changes. Player notifications reach the
// _nowPlaying methods, which read the player at once and leave only artwork encoding and the
// platform call to the serial queue. A full publish replaces what the platform holds and a time
// publish merges into it, so both must pass through that one queue in order. Nothing is published
// before startNowPlaying() has made it. _nowPlayingImageProxy is the shared state to watch: a
// system dictionary fills it only when it is empty, so it must be cleared when the item changes.
constexpr const char* kTrackPopupIdentifier = "TrackInfoPopup";
constexpr const char* kVolumePopupIdentifier = "VolumeControl";
constexpr const char* kMediaPlaybackCategory = "MediaPlayback";
// The same size loads artwork, picks the default image and forms the identifier that
// _nowPlayingImageUpdated compares. Using different sizes there would make finished images go
// unrecognised.
constexpr GXImageSize kNowPlayingImageSize = 4;
constexpr double kTrackPopupTimeout = 8.0;
constexpr double kTrackPopupDelay = 0.1;
// Fifteen minutes, counted from the latest pause, since any state change of the active player
// cancels the running timer.
constexpr double kCloudMusicStopSeconds = 900;
constexpr double kVolumePopupTimeout = 1.25;
// A sixteenth of the 0 to 1 range, so sixteen presses lead from silence to full volume.
constexpr float kVolumeStep = 0.0625f;
constexpr double kArtworkJPEGQuality = 0.9;

// Remote command number -> event action and value.
struct RemoteCommand {
    int command;
    int32_t action;
    int32_t value;
};
// Fast forward and rewind take two rows each: value 1 begins the action and value 0 ends it, as a
// held button and its release would. The first row with a matching command is used, and a command
// without a row does nothing.
constexpr RemoteCommand kRemoteCommands[] = {
    {pf::kNowPlayingCommandPlay, kGXRemotePlay, 1},
    {pf::kNowPlayingCommandPause, kGXRemotePause, 1},
    {pf::kNowPlayingCommandTogglePlayPause, kGXRemotePlayPauseButton, 1},
    {pf::kNowPlayingCommandStop, kGXRemoteStop, 1},
    {pf::kNowPlayingCommandNextTrack, kGXRemoteChapterAhead, 1},
    {pf::kNowPlayingCommandPreviousTrack, kGXRemoteChapterBack, 1},
    {pf::kNowPlayingCommandBeginFastForward, kGXRemoteFastForward, 1},
    {pf::kNowPlayingCommandEndFastForward, kGXRemoteFastForward, 0},
    {pf::kNowPlayingCommandBeginRewind, kGXRemoteRewind, 1},
    {pf::kNowPlayingCommandEndRewind, kGXRemoteRewind, 0},
};

// A missing item, or an item without a media type, is of no kind, so callers need no null checks
// of their own.
bool isKindOf(const pf::IRef<GXMediaAsset>& item, const pf::Ref<GXMediaType>& kind) {
    pf::Ref<GXMediaType> type = item ? item->mediaType() : nullptr;
    return type && type->isKindOfMediaType(kind.get());
}

// A duration of exactly -1 marks an item without an end. Live items get substitute artist and
// album texts and no elapsed time or rate.
bool isLive(const pf::IRef<GXMediaAsset>& item) {
    return item && (isKindOf(item, GXMediaType::radioStation()) || item->duration() == -1);
}

bool notEmpty(const std::optional<std::string>& text) { return text && !text->empty(); }

// Rounds down and clamps, because converting a double outside the range of uint32_t is undefined.
// 12.3456 seconds gives 12345; NaN, infinity and negative times give 0; anything beyond about
// 4,294,967 seconds gives UINT32_MAX.
uint32_t elapsedMilliseconds(const GXMediaPlayer& player) {
    double ms = std::floor(player.elapsedTime() * 1000.0);
    if (!std::isfinite(ms) || ms < 0) return 0;
    return ms > double(UINT32_MAX) ? UINT32_MAX : uint32_t(ms);
}

// A null result covers both a missing proxy and a proxy with no image to give yet; callers then
// publish without artwork or use a default image.
pf::Ref<KRXImage> loadedImage(const pf::IRef<GXImageProxy>& proxy) {
    return proxy ? proxy->imageForImageSize(kNowPlayingImageSize) : nullptr;
}

KRXSettingsFacadeInterface* settings() { return KRXSettingsFacadeInterface::shared(); }

// Without a settings facade the volume control counts as enabled.
bool musicVolumeControlEnabled() {
    KRXSettingsFacadeInterface* facade = settings();
    return facade ? facade->musicVolumeControlEnabled() : true;
}

// What the manager's base hands to this half.
class NowPlayingHooks final : public GXMediaPlayerManagerHooks {
public:
    // The manager owns its hooks, so a strong reference back would keep both alive for good. Each
    // call takes a strong reference for its own duration and does nothing once the manager is
    // gone.
    explicit NowPlayingHooks(GXMediaPlayerManager* manager) : _manager(manager) {}
    void removeTrackPopup() override {
        if (auto manager = _manager.strongRef()) manager->removeTrackPopup();
    }
    // Goes straight to the pop-up, without the delay and the conditions of
    // _updateTrackPopupForPlayer. With no active player the call ends at the null check there.
    void updateTrackPopup() override {
        if (auto manager = _manager.strongRef()) manager->showPopupForPlayerTimeoutForceHideTransport(
            manager->activePlayer(), kTrackPopupTimeout, false);
    }
    void showVolumeControlWithVolume(float volume) override {
        if (auto manager = _manager.strongRef()) manager->showVolumeControlWithVolume(volume);
    }
    void clearStoreApplicationContext() override {
        if (GXStoreApplicationContextInterface* context = GXStoreApplicationContextInterface::shared())
            context->clearApplicationContext();
    }

private:
    pf::Weak<GXMediaPlayerManager> _manager;
};

}  // namespace

// The queue comes first because the publishing methods return early without it. A second call
// installs new hooks and a new command handler but adds no observers, as registering them twice
// would run each handler twice per notification.
void GXMediaPlayerManager::startNowPlaying() {
    if (!_nowPlayingQueue) _nowPlayingQueue = pf::DispatchQueue::serial("GXMediaPlayerManager.NowPlaying");
    setHooks(std::make_shared<NowPlayingHooks>(this));
    if (!_nowPlayingStarted) _installNowPlayingObservers();
    _nowPlayingStarted = true;
    pf::Ref<pf::NowPlayingInfoCenter> center = pf::NowPlayingInfoCenter::defaultCenter();
    center->setCanBeNowPlayingApplication(true);
    // The platform calls from a thread of its own; the player is driven from the main thread.
    pf::Weak<GXMediaPlayerManager> weakThis(this);
    // The reply goes back before the command has run on the main thread, so it cannot tell whether
    // a player acted on it.
    center->setCommandHandler([weakThis](int command) {
        pf::RunLoop::performOnMainThread([weakThis, command] {
            if (auto manager = weakThis.strongRef()) manager->_performRemoteCommand(command);
        });
        return pf::Value::array({0});
    });
}

// Observes without naming a sender, so notifications from players in the background arrive too.
// Handlers that must follow only the active player compare the sender themselves.
void GXMediaPlayerManager::_installNowPlayingObservers() {
    auto center = pf::NotificationCenter::defaultCenter();
    using M = GXMediaPlayerManager;
    center->addObserverSelectorNameObject(this, &M::_nowPlayingPlayerStateChanged, GXMPStateChanged, nullptr);
    center->addObserverSelectorNameObject(this, &M::_nowPlayingAssetChanged, GXMPCurrentAssetChanged, nullptr);
    center->addObserverSelectorNameObject(this, &M::_nowPlayingMediaCued, GXMediaPlayerMediaCued, nullptr);
    center->addObserverSelectorNameObject(this, &M::_nowPlayingPeriodicMetadataChanged,
                                          GXMediaPlayerPeriodicMetadataChanged, nullptr);
    center->addObserverSelectorNameObject(this, &M::_nowPlayingTimeSkipped, kGXMediaPlayerTimeSkipped, nullptr);
    center->addObserverSelectorNameObject(this, &M::_nowPlayingImageUpdated, GXImageUpdated, nullptr);
    center->addObserverSelectorNameObject(this, &M::_playerVolumeChanged, GXMPVolumeChanged, nullptr);
}

// Sends the command through the player's event handler as a remote control event, so it takes the
// path of a button press. The active player is looked up when the command runs, not when the
// platform sent it.
void GXMediaPlayerManager::_performRemoteCommand(int command) {
    pf::Ref<GXMediaPlayer> player = activePlayer();
    if (!player) return;
    for (const RemoteCommand& entry : kRemoteCommands) {
        if (entry.command != command) continue;
        pf::Ref<GXEvent> event = GXEvent::eventWithActionValue(entry.action, entry.value);
        GXMediaPlayerEventHandler::handlerWithPlayer(player)->gxEventAction(*event);
        return;
    }
}

// The queue is serial, so an empty block run synchronously returns only after everything queued
// before it has finished.
void GXMediaPlayerManager::_waitForNowPlayingQueueForTesting() {
    if (_nowPlayingQueue) _nowPlayingQueue->sync([] {});
}

pf::IRef<GXImageProxy> GXMediaPlayerManager::nowPlayingImageProxy() const { return _nowPlayingImageProxy; }

void GXMediaPlayerManager::setNowPlayingImageProxy(pf::IRef<GXImageProxy> proxy) {
    _nowPlayingImageProxy = std::move(proxy);
}

// The metadata dictionary.

pf::Value GXMediaPlayerManager::copyNowPlayingMetadataForPlayerForSystemNowPlaying(
    const pf::Ref<GXMediaPlayer>& player, bool forSystem) {
    // Without a player or an item the result is an empty dictionary, never null. The flag chooses
    // the key names, and also how artwork, time and track position are described.
    pf::Value info = pf::Value::dictionary();
    if (!player) return info;
    pf::IRef<GXMediaAsset> item = player->media();
    if (!item) return info;
    const bool live = isLive(item);

    if (isKindOf(item, GXMediaType::movie()) || isKindOf(item, GXMediaType::TVShow())) {
        info.setObjectForKey(true, kKRXShouldReportToQueuemarkKey);
        info.setObjectForKey("tvs.sbd.9001", KRXAssetChannelID);
    }
    if (auto title = item->title()) info.setObjectForKey(*title, forSystem ? pf::kNowPlayingInfoTitle : "title");

    std::optional<std::string> artist = item->artist();
    // A live item without an artist takes the periodic metadata title if its player retrieves one,
    // and the localized radio text if that is empty as well. Other items keep what they have, so a
    // missing artist leaves the key out.
    if (!notEmpty(artist) && live) {
        if (auto* periodic = dynamic_cast<GXPeriodicMetadataRetrieval*>(player.get())) artist = periodic->periodicMetadataTitle();
        if (!notEmpty(artist)) artist = GXLocalizedString("Internet Radio");
    }
    if (artist) info.setObjectForKey(*artist, forSystem ? pf::kNowPlayingInfoArtist : "artist");

    pf::IRef<GXImageProxy> proxy = item->imageProxyWithBookMarkTimeInMS(elapsedMilliseconds(*player));
    if (forSystem) {
        // A proxy that is already set wins over the item's own, so repeated publishes for one item
        // stay with the same artwork source. Without a reset on item change, the next item would
        // appear with the previous cover.
        if (!_nowPlayingImageProxy) _nowPlayingImageProxy = proxy;
        // Marks the entry as having no artwork for now. _updateNowPlayingMetaDataWithImage
        // overwrites this type when it has image data to add.
        if (!loadedImage(_nowPlayingImageProxy)) info.setObjectForKey("image/none", pf::kNowPlayingInfoArtworkMIMEType);
    } else {
        pf::Ref<KRXImage> cover = loadedImage(proxy);
        // Screens get a default cover at once, and the proxy beside it so that they can get at the
        // real one.
        if (!cover && proxy) cover = proxy->defaultImageForImageSize(kNowPlayingImageSize);
        if (cover) info.setObjectForKey(pf::Value(pf::Ref<pf::Object>(cover)), "coverArt");
        if (proxy) info.setObjectForKey(pf::Value(proxy.object()), "coverArtImageProxy");
    }
    if (!forSystem) {
        if (auto identifier = item->assetID()) info.setObjectForKey(*identifier, "assetID");
    }

    std::optional<std::string> album = item->primaryCollectionTitle();
    const char* albumKey = forSystem ? pf::kNowPlayingInfoAlbum : "album";
    if (live) {
        // A live item always gets an album entry: a missing album, or one equal to the localized
        // unknown-album text, becomes a single space. Other items without an album get no entry.
        info.setObjectForKey(!album || *album == GXLocalizedString("MetadataAlbumUnknown") ? " " : *album, albumKey);
    } else if (album) {
        info.setObjectForKey(*album, albumKey);
    }

    const double duration = player->duration();
    if (forSystem) {
        if (!std::isnan(duration)) info.setObjectForKey(duration, pf::kNowPlayingInfoDuration);
        pf::Value time = _copyNowPlayingMetaDataTimeForPlayer(activePlayer());
        for (const std::string& key : time.allKeys()) info.setObjectForKey(time[key], key);
    } else {
        // NaN stands for an unknown duration. The plain dictionary reports it as 0, while the
        // system dictionary leaves the key out.
        info.setObjectForKey(std::isnan(duration) ? 0.0 : duration, "duration");
    }

    pf::IRef<GXMediaCollection> collection = player->collection();
    // The collection decides the count when there is one, even if it is empty; the track list
    // counts only without a collection.
    const int64_t count = collection ? int64_t(collection->mediaAssets().size()) : int64_t(player->trackList().size());
    const int64_t index = player->mediaIndex();
    // Indexes start at 0 and shown positions at 1, so index 4 becomes track 5. INT32_MAX is taken
    // as no particular index and shown as track 1.
    const int64_t position = index == INT32_MAX ? 1 : index + 1;
    if (forSystem) {
        if (count > 0) {
            info.setObjectForKey(position, pf::kNowPlayingInfoTrackNumber);
            info.setObjectForKey(count, pf::kNowPlayingInfoTrackCount);
        }
    } else {
        // The first matching case wins. An ordinary item at index 2 of a list of 12 gets the
        // localized text with 3 and 12. A live item needs at least two entries for that, so a
        // single station shows its summary instead.
        std::string location;
        if (collection && collection->collectionType() == GXMediaCollectionType::lumoraMerrowMix()) {
            location = collection->title().value_or("");
        } else if (!live && GXMediaUtilities::isOlventAsset(*item)) {
            location = item->mediaSummary().value_or("");
        } else if ((!live && count > 0) || (live && count > 1)) {
            location = pf::format(GXLocalizedString("MusicTrackIndexOfCount"), int(position), int(count));
        } else {
            location = item->mediaSummary().value_or("");
        }
        info.setObjectForKey(location, "trackLocation");
    }

    // Shuffle and repeat go under the platform's keys whatever the flag says. Repeat mode 1 maps
    // to 3, 2 stays 2 and any other value becomes 1, so the two numberings must not be mixed up.
    info.setObjectForKey(player->shufflePlayback() ? 3 : 1, pf::kNowPlayingInfoShuffleMode);
    const int32_t repeat = player->repeatMode();
    info.setObjectForKey(repeat == 1 ? 3 : repeat == 2 ? 2 : 1, pf::kNowPlayingInfoRepeatMode);

    // Merged last, so an entry the active player supplies replaces one of the same key set above.
    if (pf::Ref<GXMediaPlayer> active = activePlayer()) {
        pf::Value extra = active->additionalNowPlayingMetadata();
        for (const std::string& key : extra.allKeys()) info.setObjectForKey(extra[key], key);
    }
    return info;
}

// Returns an empty dictionary for no player, a radio station or an endless item; merging that
// leaves the published information as it was.
pf::Value GXMediaPlayerManager::_copyNowPlayingMetaDataTimeForPlayer(const pf::Ref<GXMediaPlayer>& player) {
    pf::Value time = pf::Value::dictionary();
    pf::IRef<GXMediaAsset> item = player ? player->media() : nullptr;
    if (!player || isKindOf(item, GXMediaType::radioStation()) || (item && item->duration() == -1)) return time;
    const double duration = player->duration();
    if (!std::isnan(duration)) time.setObjectForKey(duration, pf::kNowPlayingInfoDuration);
    const double elapsed = player->elapsedTime();
    const pf::Date now = pf::Date::now();
    time.setObjectForKey(elapsed, pf::kNowPlayingInfoElapsedTime);
    // Start time and timestamp derive from one reading of the clock, so they agree exactly. With
    // 30 seconds elapsed at 12:00:30, the start time is 12:00:00.
    time.setObjectForKey(now.dateByAddingTimeInterval(-elapsed), pf::kNowPlayingInfoStartTime);
    time.setObjectForKey(now, pf::kNowPlayingInfoTimestamp);
    double rate = 0.0;
    // While loading, the rate stays 0 whatever the playback information says, so the displayed
    // time does not run ahead of a player that is still waiting for data.
    if (player->playerState() != kGXMediaPlayerStateLoading) rate = player->playbackInfo()["rate"].doubleValue(0.0);
    time.setObjectForKey(rate, pf::kNowPlayingInfoPlaybackRate);
    return time;
}

// Publishing.

void GXMediaPlayerManager::_updateNowPlayingMetaDataWithImage(pf::Ref<KRXImage> image) {
    // Passing null for the image means using whatever the current proxy has loaded. With no active
    // player the dictionary starts out empty, and replacing with it clears the previous item's
    // texts.
    if (!_nowPlayingQueue) return;
    pf::Ref<GXMediaPlayer> player = activePlayer();
    pf::Value info = player ? copyNowPlayingMetadataForPlayerForSystemNowPlaying(player, true) : pf::Value::dictionary();
    // Must follow the copy above, which may have just set the proxy this line reads.
    if (!image) image = loadedImage(_nowPlayingImageProxy);
    KRXMelviraManagerInterface* speakers = KRXMelviraManagerInterface::shared();
    const bool png = speakers && speakers->destinationIsVimmera() && player && isLive(player->media());
    // Everything that touches the player has been read by now. Only encoding the picture, which
    // can be slow, and the platform call run on the queue. If encoding yields no bytes, the texts
    // are still published.
    _nowPlayingQueue->async([info = std::move(info), image = std::move(image), png]() mutable {
        if (image && image->image()) {
            std::optional<pf::Bytes> bytes = png ? image->image()->pngData() : image->image()->jpegData(kArtworkJPEGQuality);
            if (bytes) {
                info.setObjectForKey(std::move(*bytes), pf::kNowPlayingInfoArtworkData);
                info.setObjectForKey(png ? "image/png" : "image/jpeg", pf::kNowPlayingInfoArtworkMIMEType);
            }
        }
        pf::NowPlayingInfoCenter::defaultCenter()->setNowPlayingInfo(info, pf::kNowPlayingInfoMergePolicyReplace);
    });
}

// Merging leaves titles and artwork in place, so a skip or a state change does not need to encode
// the cover again.
void GXMediaPlayerManager::_updateNowPlayingMetaDataTime() {
    if (!_nowPlayingQueue) return;
    pf::Value time = _copyNowPlayingMetaDataTimeForPlayer(activePlayer());
    _nowPlayingQueue->async([time = std::move(time)] {
        pf::NowPlayingInfoCenter::defaultCenter()->setNowPlayingInfo(time, pf::kNowPlayingInfoMergePolicyMerge);
    });
}

// The time is published a second time once the output latency has passed, when the first sound can
// be heard. The weak reference lets the manager go away in the meantime.
void GXMediaPlayerManager::_scheduleTimeUpdateAfterOutputLatency() {
    pf::Weak<GXMediaPlayerManager> weakThis(this);
    double latency = pf::AudioSession::sharedInstance()->outputLatency();
    pf::DispatchQueue::main()->after(latency, [weakThis] {
        if (auto manager = weakThis.strongRef()) manager->_updateNowPlayingMetaDataTime();
    });
}

// Player notifications.

void GXMediaPlayerManager::_nowPlayingPlayerStateChanged(pf::Notification* notification) {
    auto* player = dynamic_cast<GXMediaPlayer*>(notification->object());
    if (!player) return;
    // Posting notifications and pop-ups below runs other code, so the manager holds itself until
    // the handler ends.
    pf::Ref<GXMediaPlayerManager> protect(this);
    pf::Ref<GXMediaPlayer> active = activePlayer();
    const bool isActive = active.get() == player;
    if (isActive) {
        _updateNowPlayingMetaDataTime();
        // Runs before the state is looked at, so resuming ends the idle countdown and a new pause
        // starts the full fifteen minutes again.
        _cancelCloudMusicStopTimer();
    }
    const int32_t state = player->playerState();
    if (state == kGXMediaPlayerStatePlaying && isActive) {
        // Presenting over the screen saver and auto-presentation are the base half's work.
        _playingVisualContent = player->playingVisualContent();
        KRXSettingsFacadeInterface* facade = settings();
        auto center = pf::NotificationCenter::defaultCenter();
        // Missing settings count as not allowed. Playing music then dismisses a screen saver that
        // is up, or holds off one that is not.
        if (!(facade && facade->screenSaverAllowedOverMusic())) {
            if (_screensaverUp) {
                center->postNotificationNameObject(kGXScreenSaverDismiss, nullptr);
            } else {
                center->postNotificationNameObject(KRXScreenSaverHoldOff, nullptr);
                if (!_playingVisualContent) _updateTrackPopupForPlayer(active);
            }
        } else if (!_playingVisualContent) {
            _updateTrackPopupForPlayer(active);
        }
        _scheduleTimeUpdateAfterOutputLatency();
    } else if (state == kGXMediaPlayerStatePaused && isActive) {
        // While paused, the pop-up is brought up only over the screen saver.
        if (_screensaverUp) _updateTrackPopupForPlayer(active);
        pf::IRef<GXMediaAsset> item = player->media();
        if (item && GXMediaUtilities::isFennickMediaAsset(*item)) {
            pf::Weak<GXMediaPlayerManager> weakThis(this);
            _cloudMusicStopTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
                kCloudMusicStopSeconds, false, [weakThis](pf::Timer*) {
                    if (auto manager = weakThis.strongRef()) manager->_cloudMusicStopTimerFired();
                });
        }
    } else if (state == kGXMediaPlayerStateStopped) {
        // Asks again for the active player, because another one may still be playing when this one
        // stops; its pop-up then stays.
        if (!activePlayer()) removeTrackPopup();
        _nowPlayingImageProxy = nullptr;
    }
}

void GXMediaPlayerManager::_cancelCloudMusicStopTimer() {
    if (_cloudMusicStopTimer) _cloudMusicStopTimer->invalidate();
    _cloudMusicStopTimer = nullptr;
}

// Checks the player, its state and its item again, since a different player may have become active
// during the wait. Only a paused Fennick item is stopped.
void GXMediaPlayerManager::_cloudMusicStopTimerFired() {
    _cloudMusicStopTimer = nullptr;
    pf::Ref<GXMediaPlayer> player = activePlayer();
    if (!player || player->playerState() != kGXMediaPlayerStatePaused) return;
    pf::IRef<GXMediaAsset> item = player->media();
    if (item && GXMediaUtilities::isFennickMediaAsset(*item)) player->setStateWithError(kGXMediaPlayerStateStopped, nullptr);
}

// The proxy is cleared before publishing so that the copy picks up the new item's artwork. Olvent
// items get no pop-up here; theirs follows when periodic metadata arrives.
void GXMediaPlayerManager::_nowPlayingAssetChanged(pf::Notification* notification) {
    pf::Ref<GXMediaPlayer> player = activePlayer();
    if (!player || notification->object() != player.get()) return;
    _nowPlayingImageProxy = nullptr;
    _updateNowPlayingMetaDataWithImage(nullptr);
    pf::IRef<GXMediaAsset> item = player->media();
    if (player->playerState() != kGXMediaPlayerStateStopped && !(item && GXMediaUtilities::isOlventAsset(*item)))
        _updateTrackPopupForPlayer(player);
}

void GXMediaPlayerManager::_nowPlayingMediaCued(pf::Notification*) { _updateNowPlayingMetaDataWithImage(nullptr); }

// The title can change while the item stays the same, so this does a full publish with a fresh
// proxy, not just a time update.
void GXMediaPlayerManager::_nowPlayingPeriodicMetadataChanged(pf::Notification*) {
    pf::Ref<GXMediaPlayer> player = activePlayer();
    pf::IRef<GXMediaAsset> item = player ? player->media() : nullptr;
    if (item && GXMediaUtilities::isOlventAsset(*item)) _updateTrackPopupForPlayer(player);
    _nowPlayingImageProxy = nullptr;
    _updateNowPlayingMetaDataWithImage(nullptr);
}

void GXMediaPlayerManager::_nowPlayingTimeSkipped(pf::Notification*) { _updateNowPlayingMetaDataTime(); }

// The notification comes for any image, so the announced identifier must equal that of the active
// item's image at the now-playing size. The image travels in the notification and is published
// directly; clearing the proxy afterwards makes the next full publish ask the item again.
void GXMediaPlayerManager::_nowPlayingImageUpdated(pf::Notification* notification) {
    pf::Ref<GXMediaPlayer> player = activePlayer();
    pf::IRef<GXMediaAsset> item = player ? player->media() : nullptr;
    pf::IRef<GXImageProxy> proxy = item ? item->imageProxy() : nullptr;
    if (!proxy) return;
    std::optional<std::string> identifier = proxy->imageIDForImageSize(kNowPlayingImageSize);
    const pf::Value& announced = notification->userInfo()[GXImageIDKey];
    if (!identifier || !announced.isString() || announced.stringValue() != *identifier) return;
    _updateNowPlayingMetaDataWithImage(notification->userInfo()[GXImageKey].objectValueAs<KRXImage>());
    _nowPlayingImageProxy = nullptr;
}

// The setting is saved only when the value differs from the last one seen, which avoids needless
// writes. The overlay does not depend on that: it appears whenever the sender is the active audio
// player, supports volume control and the setting allows it.
void GXMediaPlayerManager::_playerVolumeChanged(pf::Notification* notification) {
    auto* player = dynamic_cast<GXMediaPlayer*>(notification->object());
    if (!player) return;
    const float volume = player->volume();
    if (volume != _savedVolume) {
        if (KRXSettingsFacadeInterface* facade = settings()) facade->saveMusicVolume(volume);
        _savedVolume = volume;
    }
    pf::Ref<GXMediaPlayer> audio = activeAudioPlayer();
    if (audio.get() == player && musicVolumeControlEnabled() && player->supportsVolumeControl())
        showVolumeControlWithVolume(activePlayer() ? activePlayer()->volume() : volume);
}

// The track pop-up.

void GXMediaPlayerManager::_updateTrackPopupForPlayer(const pf::Ref<GXMediaPlayer>& player) {
    const bool playerWindowActive = _playerWindow && _playerWindow->isOrderedIn() && presentedController();
    if (!playerWindowActive) {
        _showTrackPopupForPlayer(player);
        return;
    }
    // Each call restarts the delay, so three updates within a tenth of a second lead to one
    // pop-up, for the player of the last call.
    if (_popupDelay) _popupDelay->invalidate();
    // The timer's block keeps the manager alive until it has run.
    pf::Ref<GXMediaPlayerManager> self(this);
    _popupDelay = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(kTrackPopupDelay, false,
                                                                       [self, player](pf::Timer*) {
                                                                           self->_popupDelay = nullptr;
                                                                           self->_showTrackPopupForPlayer(player);
                                                                       });
}

// The conditions are checked here and not when the delay starts, because the player may have lost
// its active role or the screen may have changed since. If one fails, a pop-up that is already up
// is removed. An item that does not say whether it wants a pop-up counts as wanting one.
void GXMediaPlayerManager::_showTrackPopupForPlayer(const pf::Ref<GXMediaPlayer>& player) {
    pf::IRef<GXMediaAsset> item = player ? player->media() : nullptr;
    GXMediaPlayerController* controller = presentedController();
    const bool controllerOnScreen = controller && _playerWindow && _playerWindow->isOrderedIn();
    const bool wanted = player && player == activePlayer() && item && item->shouldShowTrackPopup().value_or(true) &&
                        (!controllerOnScreen || controller->shouldShowTrackPopup());
    if (!wanted) {
        removeTrackPopup();
        return;
    }
    showPopupForPlayerTimeoutForceHideTransport(player, kTrackPopupTimeout, false);
}

void GXMediaPlayerManager::showPopupForPlayerTimeoutForceHideTransport(const pf::Ref<GXMediaPlayer>& player,
                                                                       double timeout, bool forceHideTransport) {
    if (!player) return;
    // Sent before the control is made, so observers can adapt to the timeout and hide the
    // transport controls before the pop-up appears.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
        GXMediaPlayerTrackPopUpWillShowNotification, this,
        pf::Value::dictionary({{GXMediaPlayerTrackPopUpTimeout, timeout},
                               {GXMediaPlayerTrackPopUpHidesTransport, forceHideTransport}}));
    auto control = pf::make<GXTrackInfoControl>();
    control->setPlayer(player);
    GXPopUpManager::sharedInstance()->postPopUpWithControlIdentifierPositionSizeOptions(
        control, kTrackPopupIdentifier, 6, pf::Size{0.9, 0.15},
        pf::Value::dictionary({{kGXPopUpPostImmediately, true},
                               {kGXPopUpShouldSpeakControlAfterPosting, false},
                               {kGXPopUpTimeoutValueKey, timeout}}));
}

// The pending delay has to be cancelled as well, or its timer would bring the pop-up back up to a
// tenth of a second after removal.
void GXMediaPlayerManager::removeTrackPopup() {
    if (_popupDelay) _popupDelay->invalidate();
    _popupDelay = nullptr;
    GXPopUpManager::sharedInstance()->removePopUpWithIdentifier(kTrackPopupIdentifier);
}

// Volume.

void GXMediaPlayerManager::showVolumeControl() {
    // Without an active player, the last volume a player reported is shown, or 1.0 if none has
    // reported a different one.
    pf::Ref<GXMediaPlayer> player = activePlayer();
    showVolumeControlWithVolume(player ? player->volume() : _savedVolume);
}

void GXMediaPlayerManager::showVolumeControlWithVolume(float volume) {
    auto control = pf::make<GXVolumeControl>();
    control->setVolume(volume);
    GXPopUpManager::sharedInstance()->postPopUpWithControlIdentifierPositionSizeOptions(
        control, kVolumePopupIdentifier, 0, pf::Size{0.44135803, 0.39814815},
        pf::Value::dictionary({{kGXPopUpPostImmediately, true}, {kGXPopUpTimeoutValueKey, kVolumePopupTimeout}}));
}

// Changes the system's media volume, not the player's own. It returns false, leaving the action to
// others, when the setting is off, the audio route has no volume control or the action is not a
// volume action.
bool GXMediaPlayerManager::handleVolumeRemoteAction(int32_t action) {
    pf::Ref<pf::SystemAudioController> audio = pf::SystemAudioController::shared();
    if (!musicVolumeControlEnabled() || !audio->currentRouteHasVolumeControl()) return false;
    float shown = 0;
    if (action == kGXRemoteVolumeMuteToggle) {
        const bool muted = !audio->isActiveCategoryMuted();
        audio->setActiveCategoryMuted(muted);
        // Unmuting shows the volume that comes back, so the display does not stay at zero.
        shown = muted ? 0.0f : audio->volumeForCategory(kMediaPlaybackCategory);
    } else if (action == kGXRemoteVolumeDown || action == kGXRemoteVolumeUp) {
        const bool up = action == kGXRemoteVolumeUp;
        // A volume step ends muting first, in either direction, so that its effect can be heard.
        if (audio->isActiveCategoryMuted()) audio->setActiveCategoryMuted(false);
        const float before = audio->volumeForCategory(kMediaPlaybackCategory);
        audio->changeVolumeByForCategory(up ? kVolumeStep : -kVolumeStep, kMediaPlaybackCategory);
        const float after = audio->volumeForCategory(kMediaPlaybackCategory);
        // At a limit the display still answers the press: full for up, empty for down.
        shown = after != before ? after : (up ? 1.0f : 0.0f);
    } else {
        return false;
    }
    KRXMelviraManagerInterface* speakers = KRXMelviraManagerInterface::shared();
    // A slider already on screen takes the new value in place of the overlay, so the volume is not
    // displayed twice.
    if (KRXMelviraVolumeSlider* slider = speakers ? speakers->onScreenVolumeSlider() : nullptr)
        slider->setValue(shown);
    else
        showVolumeControlWithVolume(shown);
    return true;
}
