/*
 * Resolves a page element's "zide" URL into a playlist URL and relays what the player does with it
 * to the facade. Resolution runs from resolveMediaURL through the base class to continueResolution
 * on the main thread, then through the request queue to openFinished, and completeResolution gives
 * the outcome to the waiting caller. Playback is driven by notifications, whose handlers share the
 * last noted position and a few atomic flags, because they may run on other threads. An ending
 * goes through _playerEnd first and _finalizeDuzurazPlaybackByUnregisteringProtocol second. The
 * resolution state only moves forward, so one asset serves one opening.
 */
#include "Duzuraz/KRXCarrowMediaAsset.h"

#include "Duzuraz/DuzurazNotifications.h"
#include "Duzuraz/DuzurazPlaybackManager.h"
#include "Duzuraz/KRXCarrowMediaAPIHelper.h"
#include "channels/pages/KRXCarrowMediaAssetInterface.h"
#include "channels/pages/KRXFeedVideoAssetElement.h"
#include "media/model/GXMediaAssetMetadataKeys.h"
#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerManagerInterface.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/player/GXMediaPlayerManager.h"
#include "media/reporting/KRXQualityOfServiceInfo.h"
#include "media/reporting/KRXQualityOfServiceSample.h"
#include "merchants/GXMerchant.h"
#include "platform/base/Format.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Thread.h"
#include "platform/services/KRXDevice.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "settings/network/GXIPConfiguration.h"
#include "settings/store/GXAudioDeviceManagerInterface.h"

#include <vector>

namespace {

// The domain of the errors playerErrorFor builds; the code of the error it was given is kept.
constexpr const char* kCarrowErrorDomain = "CarrowErrorDomain";
// _playerError looks at the codes of this domain only, since the same number from another domain
// would mean something else.
constexpr const char* kPlayerErrorDomain = "GexloErrors";
// Codes whose own texts say nothing to the user: they keep the channel's generic text.
constexpr int64_t kTitleAlreadyOpenCode = 145;
constexpr int64_t kGenericTextCode = 147;
// The asset was asked again while a resolution waits, or after it was used.
constexpr int64_t kResolutionBusyCode = -1;
// The open succeeded but named no playlist.
constexpr int64_t kNoPlaylistCode = -2;
// The asset ended with a resolution still waiting.
constexpr int64_t kFinishedWhileWaitingCode = -3;
// The interface number of the wired network.
constexpr int64_t kWiredInterface = 0;
// The change reason of an item played to its end.
constexpr int64_t kPlayedToEndReason = 2;

// One flag for the whole process, shared by all assets. Callers change it with exchange, so only
// the one that really flips it calls the facade, and repeated requests do not register or
// unregister twice.
std::atomic<bool>& protocolRegistered() {
    static std::atomic<bool> registered{false};
    return registered;
}

pf::Ref<pf::Error> resolutionError(int64_t code) {
    return pf::Error::errorWithDomainCodeUserInfo(KRXDuzurazMediaResolutionErrorDomain, code);
}

// An entry that is not a string reads as empty, so callers need only one test for "no text".
std::string stringEntry(const pf::Value& info, const char* key) {
    const pf::Value& entry = info[key];
    return entry.isString() ? entry.stringValue() : std::string();
}

// Built anew for each open, so a changed setting or network counts from the next title on.
pf::Value openParameters() {
    pf::Value params = pf::Value::dictionary();
    GXAudioDeviceManagerInterface* audio = GXAudioDeviceManagerInterface::shared();
    // The preference counts as on when it was never set. It is not enough alone: without an audio
    // device manager, or with a preferred format other than 1, the encoding sent is 1.
    const bool dolbyAllowed = sharedDorvanePreferences()->boolForKeyDefaultValue("carrow-dd-support", true) &&
                              audio && audio->preferredAudioFormat() == 1;
    params.setObjectForKey(dolbyAllowed ? 65536 : 1, DuzurazMediaOpenParamAudioEncoding);
    const bool wired = GXIPConfiguration::currentConfiguration()->isActiveForInterface(kWiredInterface);
    params.setObjectForKey(wired ? DuzurazMediaOpenParamNetworkTypeEthernet : DuzurazMediaOpenParamNetworkTypeWifi,
                           DuzurazMediaOpenParamNetwork);
    // The entry is left out, not set to false, when the device lacks the output.
    if (KRXDevice::supports1080pOutput()) params.setObjectForKey(true, DuzurazMediaOpenParam1080p);
    return params;
}

}  // namespace

// Both intervals count from creation. Left at 0, they would make the first progress notification
// send a quality-of-service report as soon as the uptime exceeds 300 s.
KRXCarrowMediaAsset::KRXCarrowMediaAsset(const pf::Ref<KRXFeedVideoAssetElement>& element) : KRXVideoAsset(element) {
    const double created = now();
    _timeLastQOSReportSent = created;
    _timeOfLastBookmarkUpdate = created;
}

// An asset dropped while opening or opened still has to end and close its title, and a waiting
// completion still gets its answer. Idle and finished assets only remove their observers. This
// runs on whichever thread lets go last, which is why _playerEnd checks the thread.
KRXCarrowMediaAsset::~KRXCarrowMediaAsset() {
    const int state = _resolutionState.load();
    if (state == kOpening || state == kOpened) {
        _playerEnd(_position.load(), std::nullopt);
        _finalizeDuzurazPlaybackByUnregisteringProtocol(true);
    }
    stopObserving();
}

// Compares everything before the first colon, case-sensitively: "zide:abc" matches, while
// "zides:abc", "ZIDE:abc" and a URL without a colon do not.
bool KRXCarrowMediaAsset::shouldUseCarrowMediaAsset(const KRXFeedMediaAssetElement& element) {
    const std::optional<std::string>& url = element.url();
    if (!url) return false;
    const size_t colon = url->find(':');
    return colon != std::string::npos && url->compare(0, colon, "zide") == 0;
}

pf::Ref<KRXCarrowMediaAsset> KRXCarrowMediaAsset::initWithDictionary(const pf::Value&) {
    throw KRXCarrowMediaAssetException("Not Implemented",
                                       "Only initWithFeedElement is implemented on KRXCarrowMediaAsset");
}

void KRXCarrowMediaAsset::installAssetMaker() {
    // The queue hears the facade's results from the first open on.
    KRXCarrowMediaAPIHelper::sharedInstance();
    // Elements that are not video or have another scheme get an empty reference instead of an
    // asset.
    KRXCarrowMediaAssetInterface::setMaker([](const pf::Ref<KRXFeedMediaAssetElement>& element) {
        auto video = pf::dynamicCast<KRXFeedVideoAssetElement>(element);
        if (!video || !shouldUseCarrowMediaAsset(*video)) return pf::IRef<GXMediaAsset>();
        return pf::IRef<GXMediaAsset>(pf::make<KRXCarrowMediaAsset>(video));
    });
}

bool KRXCarrowMediaAsset::playlistProtocolRegistered() { return protocolRegistered().load(); }

void KRXCarrowMediaAsset::_resetPlaylistProtocolForTesting() { protocolRegistered() = false; }

// The lock is needed because the open's answer writes the optional on the main thread while a
// player handler may read it on another.
std::optional<double> KRXCarrowMediaAsset::durationFromDuzurazLibrary() const {
    std::lock_guard guard(_lock);
    return _durationFromDuzurazLibrary;
}

// The sampling intervals count on the monotonic clock: a step of the wall date neither holds
// the reports back nor sends them early.
double KRXCarrowMediaAsset::now() { return pf::Clock::currentUptime(); }

// The bookmark shares its field with the last noted position, so it is what the facade is told
// until the player's own time replaces it.
void KRXCarrowMediaAsset::setBookmarkTimeInSeconds(uint32_t seconds) { _position = double(seconds); }

// Whole seconds only, the rest is cut off: 2999 ms becomes 2 s.
void KRXCarrowMediaAsset::setBookmarkTimeInMS(uint32_t ms) { setBookmarkTimeInSeconds(ms / 1000); }

// The flags are asked for on each call. Null flags leave the base metadata untouched; otherwise
// base metadata that is no dictionary is replaced by a new one to hold them.
pf::Value KRXCarrowMediaAsset::playbackMetadata() const {
    pf::Value metadata = KRXVideoAsset::playbackMetadata();
    pf::Value flags = KRXCarrowFacadeCalls::shared()->mediaHlsFlags();
    if (flags.isNull()) return metadata;
    if (!metadata.isDictionary()) metadata = pf::Value::dictionary();
    metadata.setObjectForKey(flags, GXMediaAssetAlternativeConfigurationOptionsKey);
    return metadata;
}

// This first check turns away most repeats early, but the state stays idle until the main-thread
// step runs, so two quick calls can both pass. continueResolution therefore checks again.
void KRXCarrowMediaAsset::resolveMediaURL(Completion completion) {
    {
        std::unique_lock guard(_lock);
        // A used asset is not resolved again: the base would put the page's URL back in place of
        // the playlist.
        if (_mediaOpenCompletionHandler || _resolutionState.load() != kIdle) {
            // Unlocked before the call, because the completion may come back into this asset and
            // _lock is not recursive.
            guard.unlock();
            if (completion) completion(resolutionError(kResolutionBusyCode));
            return;
        }
    }
    // The strong reference keeps the asset alive until the base class has answered and the
    // main-thread step has run.
    pf::Ref<KRXCarrowMediaAsset> self(this);
    KRXVideoAsset::resolveMediaURL([self, completion](pf::Ref<pf::Error> error) {
        // An error of the base goes to the caller unchanged, and the state is still idle, so the
        // asset may be asked again.
        if (error) {
            if (completion) completion(error);
            return;
        }
        pf::DispatchQueue::main()->async([self, completion] { self->continueResolution(completion); });
    });
}

void KRXCarrowMediaAsset::continueResolution(Completion completion) {
    if (_resolutionState.load() != kIdle) {
        // A used asset is never opened twice; the player hears so rather than waiting for ever.
        if (completion) completion(resolutionError(kResolutionBusyCode));
        return;
    }
    // Set before the open is queued, since openFinished accepts an answer only in the opening
    // state.
    _resolutionState = kOpening;
    {
        std::lock_guard guard(_lock);
        _mediaOpenCompletionHandler = std::move(completion);
    }
    pf::Value params = openParameters();
    // exchange returns the old value, so only the first asset to come here registers the protocol;
    // later ones find it registered. It happens before the open is requested, and thus before any
    // playlist URL can reach the player.
    if (!protocolRegistered().exchange(true)) KRXCarrowFacadeCalls::shared()->registerDzhlsProtocol(true);

    GXMediaPlayerManagerInterface* manager = GXMediaPlayerManagerInterface::shared();
    pf::Ref<GXMediaPlayer> player = manager ? manager->videoPlayer() : nullptr;
    // Observing starts before the open, so a player error or stop during the opening can already
    // end the asset and answer the waiting completion.
    observePlayer(player.get());

    if (_playlistURLDetermined.load()) return;
    // Weak, so that a request waiting in the queue does not keep a dropped asset alive. An answer
    // that comes after its release is ignored; the destructor has by then answered the completion
    // and asked for the close.
    pf::Weak<KRXCarrowMediaAsset> weak(this);
    KRXCarrowMediaAPIHelper::sharedInstance()->mediaOpenURLParamsOpenFinishedHandler(
        mediaURL().value_or(""), params, [weak](pf::Ref<pf::Error> error, pf::Notification* notification) {
            if (pf::Ref<KRXCarrowMediaAsset> asset = weak.strongRef()) asset->openFinished(error, notification);
        });
}

void KRXCarrowMediaAsset::observePlayer(GXMediaPlayer* player) {
    pf::Ref<pf::NotificationCenter> center = pf::NotificationCenter::defaultCenter();
    using Handler = void (KRXCarrowMediaAsset::*)(pf::Notification*);
    // These are observed for the one video player only, so notifications from other players do not
    // reach the handlers.
    const std::pair<const char*, Handler> fromPlayer[] = {
        {GXMPStateChanged, &KRXCarrowMediaAsset::_playerStateChanged},
        {GXMediaPlayerPlaybackError, &KRXCarrowMediaAsset::_playerError},
        {GXMPCurrentAssetWillChange, &KRXCarrowMediaAsset::_playerAssetWillChange},
        {GXMPWillStop, &KRXCarrowMediaAsset::_playerWillStop},
        {GXMPPlaybackProgressChanged, &KRXCarrowMediaAsset::_playbackProgressChanged},
        {kGXMediaPlayerTimeSkipped, &KRXCarrowMediaAsset::_timeSkipped},
        {GXMediaPlayerStreamSwitched, &KRXCarrowMediaAsset::_streamSwitched},
    };
    // Without a video player only the asset's own and the facade's notifications can come.
    if (player)
        for (const auto& [name, handler] : fromPlayer) center->addObserverSelectorNameObject(this, handler, name, player);
    // The sender here is the asset itself, which is why _stallDuringPlayback does not ask what the
    // player is playing.
    center->addObserverSelectorNameObject(this, &KRXCarrowMediaAsset::_stallDuringPlayback,
                                          GXMediaAssetStalledDuringPlaybackNotification, this);
    // Heard from any sender, so the handler itself has to find out whether this asset is the one
    // playing.
    center->addObserverSelectorNameObject(this, &KRXCarrowMediaAsset::_vendorOutOfDateSoftware,
                                          DuzurazUnsupportedSWVersionNotification, nullptr);
}

void KRXCarrowMediaAsset::stopObserving() { pf::NotificationCenter::defaultCenter()->removeObserver(this); }

void KRXCarrowMediaAsset::openFinished(pf::Ref<pf::Error> error, pf::Notification* notification) {
    int expected = kOpening;
    // Takes the first answer only. If the asset finished meanwhile, the state is no longer opening
    // and the late answer is dropped. A failed open also moves to opened, so the ending steps
    // still run for it.
    if (!_resolutionState.compare_exchange_strong(expected, kOpened)) return;
    if (error) {
        completeResolution(playerErrorFor(*error));
        return;
    }
    _mediaOpenFinished(pf::Ref<pf::Notification>(notification));
}

void KRXCarrowMediaAsset::_mediaOpenFinished(const pf::Ref<pf::Notification>& notification) {
    // Repeats itself on the main thread when called elsewhere; the captured references keep the
    // asset and the notification alive until then.
    if (!pf::Thread::isMainThread()) {
        pf::Ref<KRXCarrowMediaAsset> self(this);
        pf::DispatchQueue::main()->async([self, notification] { self->_mediaOpenFinished(notification); });
        return;
    }
    const pf::Value info = notification ? notification->userInfo() : pf::Value();
    const std::string zide = KRXVideoAsset::mediaURL().value_or("");
    // An error entry decides the outcome alone: a duration or URL beside it is not read.
    if (pf::Ref<pf::Error> error = info[DuzurazNotificationUserInfoError].objectValueAs<pf::Error>()) {
        _KRXLog(3, kKRXSystemLog, "DZX: Playlist preparation failed for URL %@ with error:%@ [%p]", zide,
                error->description(), static_cast<const void*>(this));
        completeResolution(playerErrorFor(*error));
        return;
    }
    if (info[DuzurazNotificationUserInfoDuration].isNumber()) {
        std::lock_guard guard(_lock);
        _durationFromDuzurazLibrary = info[DuzurazNotificationUserInfoDuration].doubleValue();
    } else {
        // A missing duration is only logged. The title can still play, and
        // durationFromDuzurazLibrary stays empty.
        _KRXLog(3, kKRXSystemLog, "DZX: No duration for: %@", zide);
    }
    const pf::Value& url = info[DuzurazNotificationUserInfoUrl];
    if (!url.isString()) {
        // The player would only be handed the "zide" URL, which it cannot play.
        _KRXLog(3, kKRXSystemLog, "DZX: No asset URL for: %@", zide);
        completeResolution(resolutionError(kNoPlaylistCode));
        return;
    }
    // The order matters: the playlist has to be in place before the completion runs, because the
    // caller may read the media URL at once. The flag set in between allows _playerEnd to report
    // an end to the facade.
    setObjectForKey(url.stringValue(), "mediaURL");
    _playlistURLDetermined = true;
    completeResolution(nullptr);
}

// The handler is taken out under the lock and called outside it, so it runs at most once and may
// call back into the asset. A second call finds nothing waiting and does nothing.
void KRXCarrowMediaAsset::completeResolution(pf::Ref<pf::Error> error) {
    Completion completion;
    {
        std::lock_guard guard(_lock);
        completion = std::move(_mediaOpenCompletionHandler);
        // A moved-from std::function has no guaranteed value, and resolveMediaURL tests this
        // member, so it is emptied explicitly.
        _mediaOpenCompletionHandler = nullptr;
    }
    if (completion) completion(error);
}

// The generic text goes in first and a better one overwrites it: the error's failure reason, or
// else its description. With code 145 or 147 the generic text stays whatever the error says; with
// another code and neither text it stays too.
pf::Ref<pf::Error> KRXCarrowMediaAsset::playerErrorFor(const pf::Error& error) const {
    pf::Value info = pf::Value::dictionary();
    pf::Ref<GXMerchant> merchant = channelMerchant();
    if (!merchant) merchant = GXMerchant::carrow();
    if (merchant) {
        std::string generic = merchant->localizedStringForKey("CarrowUnknownErrorHasOccured");
        if (!generic.empty()) info.setObjectForKey(generic, pf::PFLocalizedFailureReasonErrorKey);
    }
    if (error.code() != kTitleAlreadyOpenCode && error.code() != kGenericTextCode) {
        std::string reason = stringEntry(error.userInfo(), pf::PFLocalizedFailureReasonErrorKey);
        if (reason.empty()) reason = stringEntry(error.userInfo(), pf::PFLocalizedDescriptionKey);
        if (!reason.empty()) info.setObjectForKey(reason, pf::PFLocalizedFailureReasonErrorKey);
    }
    return pf::Error::errorWithDomainCodeUserInfo(kCarrowErrorDomain, error.code(), info);
}

// Compares object identity, not URLs, so two assets for the same title are told apart. A null
// player gives false.
bool KRXCarrowMediaAsset::playerPlaysThis(const GXMediaPlayer* player) const {
    if (!player) return false;
    pf::IRef<GXMediaAsset> media = player->media();
    return media.object().get() == static_cast<const pf::Object*>(this);
}

// The player must not be null; callers ask playerPlaysThis first, which rules that out.
void KRXCarrowMediaAsset::notePositionOf(const GXMediaPlayer* player) { _position = player->elapsedTime(); }

void KRXCarrowMediaAsset::_playerStateChanged(pf::Notification* notification) {
    auto* player = dynamic_cast<GXMediaPlayer*>(notification->object());
    if (!playerPlaysThis(player)) return;
    notePositionOf(player);
    const double position = _position.load();
    std::shared_ptr<KRXCarrowFacadeCalls> facade = KRXCarrowFacadeCalls::shared();
    const int32_t state = player->playerState();
    if (state == kGXMediaPlayerStatePaused) {
        // A pause before the first play is not reported, and does not set the flag that would turn
        // the first play into an unpause.
        if (_hasBeenPlayed.load()) {
            _isPaused = true;
            facade->mediaPause(position);
        }
    } else if (state == kGXMediaPlayerStatePlaying) {
        // A playing state has four meanings, tested in this order: end of a pause, end of a stall,
        // a further play such as after fast forward, and the very first play. exchange clears the
        // flag as it tests it, so each pause or stall is answered once.
        if (_isPaused.exchange(false)) {
            facade->mediaUnpause(position);
        } else if (_isStalled.exchange(false)) {
            facade->mediaBufferingComplete(position);
        } else if (_hasBeenPlayed.load()) {
            facade->mediaPlay(position);
        } else {
            // The first play ends the initial buffering, so the facade hears that before the play
            // command from _playerStart.
            facade->mediaBufferingComplete(position);
            _playerStart(position);
            _hasBeenPlayed = true;
        }
    } else if (state >= kGXMediaPlayerStateFastForwardLevel1 && state <= kGXMediaPlayerStateSlowRewindLevel3) {
        facade->mediaStop(position);
    }
}

// The flag is tested again under the lock so that two threads cannot both send the start. The
// facade is called with _lock held, so nothing it calls synchronously may take that lock.
void KRXCarrowMediaAsset::_playerStart(double position) {
    if (_startSent.load()) return;
    std::lock_guard guard(_lock);
    if (_startSent.load()) return;
    _startSent = true;
    _hasBeenPlayed = true;
    KRXCarrowFacadeCalls::shared()->mediaPlay(position);
}

// The end is sent once, and only if a playlist was obtained; a title that failed to open has no
// playback to end. The close is requested on each call, with or without an end.
void KRXCarrowMediaAsset::_playerEnd(double position, const std::optional<std::string>& reason) {
    if (_playlistURLDetermined.load() && !_endSent.load()) {
        std::lock_guard guard(_lock);
        if (!_endSent.load()) {
            _endSent = true;
            KRXCarrowFacadeCalls::shared()->mediaEndReason(position, reason);
        }
    }
    // The queue lives on the main thread; a player's notification or the asset's last release may
    // come on another.
    if (pf::Thread::isMainThread())
        KRXCarrowMediaAPIHelper::sharedInstance()->mediaClose();
    else
        pf::DispatchQueue::main()->async([] { KRXCarrowMediaAPIHelper::sharedInstance()->mediaClose(); });
}

void KRXCarrowMediaAsset::_playbackProgressChanged(pf::Notification* notification) {
    auto* player = dynamic_cast<GXMediaPlayer*>(notification->object());
    if (playerPlaysThis(player)) notePositionOf(player);
    const double time = now();
    // The long interval is tested first and restarts both, since its report carries the position
    // too. With creation at 100 s, progress at 102 s sends nothing, at 103 s a position, at 400 s
    // a full report, and the next position is due at 403 s.
    if (time - _timeLastQOSReportSent.load() >= kQualityOfServiceInterval) {
        _timeLastQOSReportSent = time;
        _timeOfLastBookmarkUpdate = time;
        _reportQualityOfService(player);
    } else if (time - _timeOfLastBookmarkUpdate.load() >= kBookmarkUpdateInterval) {
        _timeOfLastBookmarkUpdate = time;
        KRXCarrowFacadeCalls::shared()->mediaUpdatePts(_position.load());
    }
}

void KRXCarrowMediaAsset::_timeSkipped(pf::Notification* notification) {
    auto* player = dynamic_cast<GXMediaPlayer*>(notification->object());
    if (!playerPlaysThis(player)) return;
    notePositionOf(player);
    KRXCarrowFacadeCalls::shared()->mediaReposition(_position.load());
}

// Stalls before the first play are not reported; the first play sends its own end of buffering.
void KRXCarrowMediaAsset::_stallDuringPlayback(pf::Notification*) {
    if (!_hasBeenPlayed.load()) return;
    _isStalled = true;
    KRXCarrowFacadeCalls::shared()->mediaBuffering(_position.load());
}

// Reports at once and leaves the interval times alone, so the regular reports keep their rhythm.
void KRXCarrowMediaAsset::_streamSwitched(pf::Notification* notification) {
    _reportQualityOfService(dynamic_cast<GXMediaPlayer*>(notification->object()));
}

// Works without a player or samples: the last noted position then goes out as a plain position
// update. Otherwise one event is made per sample the player's information holds at the moment.
void KRXCarrowMediaAsset::_reportQualityOfService(GXMediaPlayer* player) {
    if (playerPlaysThis(player)) notePositionOf(player);
    std::vector<DuzurazMovieAccessLogEvent> events;
    auto info = player ? pf::dynamicCast<KRXQualityOfServiceInfo>(player->qualityOfServiceInfo()) : nullptr;
    if (info) {
        for (const pf::Ref<KRXQualityOfServiceSample>& sample : info->samples()) {
            DuzurazMovieAccessLogEvent event;
            event.indicatedBitrate = sample->indicatedBitrate();
            event.observedBitrate = sample->observedBitrate();
            event.numberOfStalls = int32_t(sample->numberOfStalls());
            event.numberOfBytesTransferred = sample->numberOfBytesTransferred();
            event.durationWatched = sample->durationWatched();
            event.numberOfSegmentsDownloaded = int32_t(sample->numberOfSegmentsDownloaded());
            event.segmentsDownloadedDuration = sample->segmentsDownloadedDuration();
            events.push_back(event);
        }
    }
    std::shared_ptr<KRXCarrowFacadeCalls> facade = KRXCarrowFacadeCalls::shared();
    if (events.empty())
        facade->mediaUpdatePts(_position.load());
    else
        facade->mediaUpdatePtsAccessLogEvents(_position.load(), events);
}

// The last progress notification can come shortly before the end: with 3597.5 noted and a duration
// of 3600, the end is reported at 3600. An unknown duration gives 0.
void KRXCarrowMediaAsset::_updateLastNotedPlaybackPositionToEnd() { _position = durationFromDuzurazLibrary().value_or(0); }

void KRXCarrowMediaAsset::_playerAssetWillChange(pf::Notification* notification) {
    auto* player = dynamic_cast<GXMediaPlayer*>(notification->object());
    // Without a next item the observers stay as they are, so _playerWillStop can still begin the
    // ending.
    if (!player || !player->upNextMedia()) return;
    beginEnding(player, *notification, GXMPCurrentAssetChanged, &KRXCarrowMediaAsset::_playerAssetDidChange);
}

void KRXCarrowMediaAsset::beginEnding(GXMediaPlayer* player, const pf::Notification& notification, const char* last,
                                      void (KRXCarrowMediaAsset::*handler)(pf::Notification*)) {
    // Has to come before the position is moved to the end, because the report notes the player's
    // own time and would overwrite it.
    _reportQualityOfService(player);
    const pf::Value& reason = notification.userInfo()[GXMediaAssetChangeReasonKey];
    if (reason.isNumber() && reason.intValue() == kPlayedToEndReason) _updateLastNotedPlaybackPositionToEnd();
    // From here on only the player's last word about this item matters.
    stopObserving();
    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(this, handler, last, player);
}

// The player already has another item here, so the position noted by beginEnding is used instead
// of asking the player.
void KRXCarrowMediaAsset::_playerAssetDidChange(pf::Notification*) {
    _playerEnd(_position.load(), std::nullopt);
    // The next item may be a Duzuraz title too: the playlist protocol stays.
    _finalizeDuzurazPlaybackByUnregisteringProtocol(false);
}

void KRXCarrowMediaAsset::_playerWillStop(pf::Notification* notification) {
    beginEnding(dynamic_cast<GXMediaPlayer*>(notification->object()), *notification, GXMPStateChanged,
                &KRXCarrowMediaAsset::_playerFinalStateChanged);
}

void KRXCarrowMediaAsset::_playerFinalStateChanged(pf::Notification* notification) {
    auto* player = dynamic_cast<GXMediaPlayer*>(notification->object());
    // Other state changes may come before the stop; they are ignored and the observer stays until
    // the stopped state arrives.
    if (!player || player->playerState() != kGXMediaPlayerStateStopped) return;
    _playerEnd(_position.load(), std::nullopt);
    _finalizeDuzurazPlaybackByUnregisteringProtocol(true);
}

// Chooses the reason text for the facade. For instance, code 303 with an underlying error of code
// -12 gives "error -12"; without an underlying error, or from another domain, it stays "error".
// The asset then ends at once, without waiting for the player to stop.
void KRXCarrowMediaAsset::_playerError(pf::Notification* notification) {
    std::string reason = "error";
    if (pf::Ref<pf::Error> error =
            notification->userInfo()[GXMediaPlayerPlaybackErrorErrorKey].objectValueAs<pf::Error>();
        error && error->domain() == kPlayerErrorDomain) {
        pf::Ref<pf::Error> underlying = error->userInfo()[pf::PFUnderlyingErrorKey].objectValueAs<pf::Error>();
        if (error->code() == 503)
            reason = "error HDCP not available";
        else if (error->code() == 300)
            reason = "error media URL is empty";
        else if ((error->code() == 303 || error->code() == 361) && underlying)
            reason = pf::format("error %ld", static_cast<long>(underlying->code()));
    }
    _playerEnd(_position.load(), reason);
    _finalizeDuzurazPlaybackByUnregisteringProtocol(true);
}

void KRXCarrowMediaAsset::_vendorOutOfDateSoftware(pf::Notification*) {
    GXMediaPlayerManagerInterface* manager = GXMediaPlayerManagerInterface::shared();
    pf::Ref<GXMediaPlayer> player = manager ? manager->activePlayer() : nullptr;
    // Several assets may hear this notification; only the one in the active player ends the
    // presentation.
    if (!playerPlaysThis(player.get())) return;
    if (GXMediaPlayerManager* players = GXMediaPlayerManager::existingInstance()) players->endPresentation();
}

// Does its work once: an idle or finished asset returns at the first check, so an error followed
// by the destructor does not finalize twice.
void KRXCarrowMediaAsset::_finalizeDuzurazPlaybackByUnregisteringProtocol(bool unregister) {
    const int state = _resolutionState.load();
    if (state != kOpening && state != kOpened) return;
    stopObserving();
    // The player must not wait for an open that will never be answered now.
    completeResolution(resolutionError(kFinishedWhileWaitingCode));
    // With false the protocol and its flag stay, and the next asset's exchange finds it registered
    // and does not register it again.
    if (unregister && protocolRegistered().exchange(false)) KRXCarrowFacadeCalls::shared()->registerDzhlsProtocol(false);
    // Set last, but a completion called above already finds a state other than idle, so asking the
    // asset again from there gets the busy error.
    _resolutionState = kFinished;
}
