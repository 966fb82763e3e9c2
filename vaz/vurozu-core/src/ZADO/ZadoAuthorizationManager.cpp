/*
 * Authorizes a title with the service and leaves the answer in the header-download cache, where
 * playback and the later getters find it. Prefetch and playback share one inner step that runs a
 * single exchange, stores the track choice and the answer, and builds the manifest.
 * Reauthorization repeats the exchange for the title in playback from that stored choice, and is
 * reached through the transaction's error actions. The cache carries the state from call to call,
 * so the order of writes matters: the choice must be stored before a reauthorization can use it,
 * and a failed authorization clears the title's entry.
 */
#include "vaz/vurozu-core/src/ZADO/ZadoAuthorizationManager.h"

#include "vaz/vurozu-core/src/MediaControl/ContentHeaderDownloaderManager.h"
#include "vaz/vurozu-core/src/MediaControl/MediaControl.h"
#include "vaz/vurozu-core/src/MediaControl/MediaControlInternal.h"
#include "vaz/vurozu-core/src/Streaming/IStreamingReporter.h"
#include "vaz/vurozu-core/src/ZADO/AuthorizationManifest.h"
#include "vaz/vurozu-core/src/ZADO/AuthorizationMessages.h"
#include "vaz/vurozu-core/src/ZADO/Zado.h"
#include "vaz/vurozu-core/src/ZADO/ZadoErrorActions.h"
#include "vaz/vurozu-core/src/ZADO/ZadoRegistry.h"
#include "vaz/vurozu-device/velorn/DuzurazHost.h"
#include "vaz/vurozu-partners/src/Kernel/Clock.h"

namespace duzuraz::zado {

namespace {

using mediacontrol::ContentHeaderDownloaderManager;

std::shared_ptr<ContentHeaderDownloaderManager> cache() { return ContentHeaderDownloaderManager::sharedInstance(); }

// Without a host the cache counts as enabled. When it is off, a prefetch does nothing and playback
// drops the title's entry once it has been used.
bool cacheEnabled() {
    std::shared_ptr<DuzurazHost> host = DuzurazHost::sharedInstance();
    return host ? host->contentHeaderCacheEnabled() : true;
}

// Sent on a cache hit as well as after a fresh exchange, so the player sees the same two events,
// in the same order, on both paths. Does nothing without a player.
void tellAuthorized() {
    if (std::shared_ptr<DuzurazPlaybackHost> player = DuzurazPlaybackHost::sharedInstance()) {
        player->mediaDidAuthorize();
        player->mediaWillCdnSelect();
    }
}

// The outcome of one exchange; on success the answer is handed back.
DZErrors exchange(uint32_t movieId, uint32_t trackId, const IAuthorizationManager::Profiles& video,
                  const IAuthorizationManager::Profiles& audio, const IAuthorizationManager::Profiles& timedText,
                  const std::shared_ptr<IZadoHandler>& handler, uint32_t retryCount,
                  std::shared_ptr<AuthorizationResponse>& answer) {
    Zado transaction(handler, retryCount);
    AuthorizationRequest request(movieId, static_cast<int32_t>(trackId), video, audio, timedText);
    std::shared_ptr<AuthorizationResponse> response = request.execute(transaction);
    // The checks go from the outside in: an unsent request has no answer to parse, and the
    // service's error is read only once the answer has parsed.
    if (response->sendError() != DZErr_OK) return response->sendError();
    if (!response->isParseSuccess()) return DZErr_ZADOResponseParseFailure;
    if (!response->isSuccess()) {
        std::shared_ptr<ZadoError> error = response->getError();
        // Kept per title so that zadoerr can give the code after this call has returned. Send and
        // parse failures store no code.
        cache()->storeZadoErrorCode(error->code(), movieId);
        // Action 12 gets a result of its own, so the caller can tell it from the other refusals.
        return error->actionId() == 12 ? DZErr_ZADOStaleCredentials : DZErr_ZADOResponseFailed;
    }
    answer = response;
    return DZErr_OK;
}

std::shared_ptr<AuthorizationResponse> keptAnswer(uint32_t movieId) {
    std::shared_ptr<AuthorizationResponse> response;
    cache()->retrieveResponse(response, movieId);
    return response;
}

// The engine of the installed media control, held for as long as the caller uses it.
struct PlaybackEngine {
    // The engine stays null when no media control is installed or when its internal object is of
    // another type, so users test it before each use.
    PlaybackEngine() : control(mediacontrol::MediaControlRegistry::getMediaControl()) {
        if (control) engine = dynamic_cast<mediacontrol::MediaControlInternal*>(control->getInternalMediaControl());
    }
    // Owns the object that the raw engine pointer was reached through, so the two must stay
    // together.
    std::shared_ptr<mediacontrol::IMediaControl> control;
    mediacontrol::MediaControlInternal* engine = nullptr;
};

// Passes the CDN choice on to streaming's reporter, and quietly drops it when there is no engine
// or no reporter.
void reportSelection(const mediacontrol::CdnSelection& selection) {
    PlaybackEngine playback;
    ase::IStreamingReporter* reporter = playback.engine ? playback.engine->streamingReporter() : nullptr;
    if (!reporter) return;
    reporter->domainSelected(std::to_string(selection.fastestCdnId), static_cast<unsigned>(selection.fastestCdnRtt),
                             static_cast<unsigned>(selection.fastestCdnKbps), selection.cdnBandwidthData, "startup",
                             selection.cdnSelReason, static_cast<unsigned>(selection.lowBandwidthThreshold),
                             selection.ipVersion);
}

// Turns a missing list into a new empty one, so callers can walk the result without a null test.
template <typename T>
SharedList<T> listOr(SharedList<T> list) {
    return list ? list : std::make_shared<std::vector<T>>();
}

}  // namespace

DZErrors ZadoAuthorizationManager::authorize(std::shared_ptr<ase::Manifest>& manifest, uint32_t movieId,
                                             uint32_t trackId, const Profiles& video, const Profiles& audio,
                                             const Profiles& timedText, const std::shared_ptr<IZadoHandler>& handler,
                                             bool prefetch) {
    return prefetch ? authorizeForPrefetch(manifest, movieId, trackId, video, audio, timedText, handler)
                    : authorizeForPlayback(manifest, movieId, trackId, video, audio, timedText, handler);
}

// DZErr_OK here does not promise a manifest: with the cache off, or while a title is being opened,
// it returns before the manifest is looked up or built.
DZErrors ZadoAuthorizationManager::authorizeForPrefetch(std::shared_ptr<ase::Manifest>& manifest, uint32_t movieId,
                                                        uint32_t trackId, const Profiles& video, const Profiles& audio,
                                                        const Profiles& timedText,
                                                        const std::shared_ptr<IZadoHandler>& handler) {
    if (!cacheEnabled()) return DZErr_OK;
    bool downloading = false;
    uint32_t playing = 0;
    cache()->getDownloadingState(downloading, playing);
    // A prefetch never competes with the title being opened.
    if (downloading) return DZErr_OK;
    if (cache()->findManfiest(manifest, movieId)) return DZErr_OK;
    DZErrors result = authorizeInternal(manifest, movieId, trackId, video, audio, timedText, handler);
    if (result == DZErr_OK) {
        // The answer alone is not enough for a prefetch: if the headers cannot be downloaded, the
        // result becomes DZErr_MC_NoCDN and the entry is cleared below, as it is after a failed
        // exchange.
        if (cache()->downloadContentHeaderUsingManifest(manifest, movieId)) return DZErr_OK;
        result = DZErr_MC_NoCDN;
    }
    cache()->clearManifestCacheForMovieId(movieId);
    return result;
}

// Opens a title from the kept manifest if there is one, otherwise by a new exchange and a header
// download. Either way it then records hit or miss, ends the downloading state and, on success,
// reports the CDN choice.
DZErrors ZadoAuthorizationManager::authorizeForPlayback(std::shared_ptr<ase::Manifest>& manifest, uint32_t movieId,
                                                        uint32_t trackId, const Profiles& video, const Profiles& audio,
                                                        const Profiles& timedText,
                                                        const std::shared_ptr<IZadoHandler>& handler) {
    DZErrors result = DZErr_OK;
    const bool cacheHit = cache()->findManfiest(manifest, movieId);
    if (cacheHit) {
        cache()->setMovieHeaderDownloaderInPlayback(cache()->findMovieHeaderDownloaderForMovieId(movieId));
        tellAuthorized();
        // Nothing is downloaded on a hit, so start and finish get the same reading and the
        // download time comes out as 0 ms.
        const uint64_t now = DURAdiroz::Clock::monoMs();
        cache()->setTimingStartDownloading(now);
        cache()->setTimingFinishDownloading(now);
    } else {
        result = authorizeInternal(manifest, movieId, trackId, video, audio, timedText, handler);
        if (result == DZErr_OK) {
            tellAuthorized();
            cache()->setTimingStartDownloading(DURAdiroz::Clock::monoMs());
            // The title's record becomes the one in playback before its headers are fetched, not
            // after.
            cache()->setMovieHeaderDownloaderInPlayback(cache()->findMovieHeaderDownloaderForMovieId(movieId));
            if (cache()->downloadContentHeaderUsingManifest(manifest, movieId)) {
                cache()->setTimingFinishDownloading(DURAdiroz::Clock::monoMs());
            } else {
                // The service has authorized the title by now, but its headers could not be
                // fetched. The stored answer is dropped with the entry.
                result = DZErr_MC_NoCDN;
                cache()->clearManifestCacheForMovieId(movieId);
            }
        } else {
            cache()->clearManifestCacheForMovieId(movieId);
        }
    }
    if (PlaybackEngine playback; playback.engine) playback.engine->setCachehit(cacheHit);
    // The title stays the one in playback until the playback closes, so that the service's
    // reauthorization during it still finds the title.
    uint32_t playing = 0;
    bool downloading = false;
    // The setter takes both values, so the title is read first and written back unchanged while
    // the flag goes to false. This runs before the error return, so a failed opening does not go
    // on holding back prefetches.
    cache()->getDownloadingState(downloading, playing);
    cache()->setDownloadingState(false, playing);
    if (result != DZErr_OK) return result;
    // The record is taken before the entry may be cleared: the shared pointer keeps the CDN choice
    // readable for the report below.
    std::shared_ptr<mediacontrol::MovieHeaderDownloader> record = cache()->findMovieHeaderDownloaderForMovieId(movieId);
    if (!cacheEnabled()) cache()->clearManifestCacheForMovieId(movieId);
    if (record) reportSelection(record->cdnSelection);
    return result;
}

DZErrors ZadoAuthorizationManager::authorizeInternal(std::shared_ptr<ase::Manifest>& manifest, uint32_t movieId,
                                                     uint32_t trackId, const Profiles& video, const Profiles& audio,
                                                     const Profiles& timedText,
                                                     const std::shared_ptr<IZadoHandler>& handler) {
    // A movie id of 0 stands for no title in playback in reauthorize, so it is refused here before
    // anything is sent or stored.
    if (movieId == 0 || !handler) return DZErr_BadParameter;
    std::shared_ptr<AuthorizationResponse> response;
    const DZErrors result = exchange(movieId, trackId, video, audio, timedText, handler, 0, response);
    if (result != DZErr_OK) return result;
    // Kept so that reauthorize can send the same track and profiles again without its caller
    // knowing them.
    cache()->storeTrackId(trackId, video, audio, timedText, movieId);
    cache()->storeResponse(response, movieId);
    // The answer is already stored when the manifest is built. If building fails, both callers
    // clear the title's entry.
    return buildManifest(manifest, *response);
}

// Renews the answer of the title in playback without building a new manifest. On failure this
// method stores no new answer, and retryCount is read but not changed.
DZErrors ZadoAuthorizationManager::reauthorize(const std::shared_ptr<IZadoHandler>& handler, int32_t& retryCount) {
    if (!handler) return DZErr_BadParameter;
    const uint32_t movieId = cache()->playingMovieId();
    uint32_t trackId = 0;
    Profiles video, audio, timedText;
    cache()->retrieveTrackId(trackId, video, audio, timedText, movieId);
    if (movieId == 0) return DZErr_NotAllowed;
    std::shared_ptr<AuthorizationResponse> response;
    // A negative count is taken as 0. Cast as it is, -1 would become 4294967295.
    const DZErrors result = exchange(movieId, trackId, video, audio, timedText, handler,
                                     static_cast<uint32_t>(retryCount < 0 ? 0 : retryCount), response);
    if (result != DZErr_OK) return result;
    cache()->storeResponse(response, movieId);
    return DZErr_OK;
}

// The whole set of actions is read, changed in one slot and written back, because set replaces all
// of them.
void ZadoAuthorizationManager::installReauthorization() {
    ZadoErrorActions actions = ZadoErrorActions::get();
    actions.reauthorize = [](const std::shared_ptr<IZadoHandler>& handler, uint32_t retryCount) {
        // The local shared pointer keeps the manager alive until its call returns, even if the
        // registry lets go of it meanwhile.
        std::shared_ptr<IAuthorizationManager> manager = ZadoRegistry::getAuthorizationManager();
        if (!manager) return static_cast<int>(DZErr_NotAllowed);
        // reauthorize wants a signed count by reference, so it gets a local copy and the
        // transaction's own count is out of its reach.
        int32_t count = static_cast<int32_t>(retryCount);
        return static_cast<int>(manager->reauthorize(handler, count));
    };
    ZadoErrorActions::set(std::move(actions));
}

void ZadoAuthorizationManager::removeReauthorization() {
    ZadoErrorActions actions = ZadoErrorActions::get();
    actions.reauthorize = nullptr;
    ZadoErrorActions::set(std::move(actions));
}

uint32_t ZadoAuthorizationManager::zadoerr(uint32_t movieId) { return cache()->retrieveZadoErrorCode(movieId); }

uint32_t ZadoAuthorizationManager::getMovieId() { return cache()->playingMovieId(); }

// The cache hands out the track together with its profiles, which are dropped here. The result is
// 0 if the cache fills nothing in.
uint32_t ZadoAuthorizationManager::getTrackId(uint32_t movieId) {
    uint32_t trackId = 0;
    Profiles video, audio, timedText;
    cache()->retrieveTrackId(trackId, video, audio, timedText, movieId);
    return trackId;
}

// Defines one getter over the title's kept answer. No kept answer and an answer without that list
// both give an empty list. The getter and the accessor are named separately because getBifs reads
// getTrickPlays.
#define KEPT_LIST(Type, getter, accessor)                                        \
    SharedList<Type> ZadoAuthorizationManager::getter(uint32_t movieId) {        \
        std::shared_ptr<AuthorizationResponse> response = keptAnswer(movieId);    \
        return listOr<Type>(response ? response->accessor() : nullptr);          \
    }

KEPT_LIST(CdnEntity, getCdns, getCdns)
KEPT_LIST(VideoTrackEntity, getVideoTracks, getVideoTracks)
KEPT_LIST(AudioGroupEntity, getAudioGroups, getAudioGroups)
KEPT_LIST(TimedTextTrackEntity, getTimedTextTracks, getTimedTextTracks)
KEPT_LIST(DefaultTrackCombinationEntity, getDefaultTrackCombinations, getDefaultTrackCombinations)
KEPT_LIST(TrickPlayEntity, getBifs, getTrickPlays)

#undef KEPT_LIST

}  // namespace duzuraz::zado
