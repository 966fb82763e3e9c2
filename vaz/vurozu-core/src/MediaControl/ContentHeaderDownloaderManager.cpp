/*
 * Keeps a bounded, first-in first-out cache of per-title records (profiles, authorization
 * response, manifest, expiry) and starts the header downloads that fill them. The store calls
 * create a title's record when it is missing; retrieving calls, and the download itself, only use
 * a record that already exists. Manager state is reached through Guard, whose lock can be nested,
 * so locked methods may call each other. Records that leave the cache are parked in a list and
 * released after the outermost unlock. Downloads and waits run without the lock, on a shared
 * pointer to the record.
 */
#include "vaz/vurozu-core/src/MediaControl/ContentHeaderDownloaderManager.h"

#include "vaz/vurozu-core/src/MediaControl/IMovieHeaderDownload.h"
#include "vaz/vurozu-core/src/ZADO/AuthorizationMessages.h"
#include "vaz/vurozu-device/velorn/DuzurazHost.h"
#include "vaz/vurozu-device/velorn/DuzurazPlaylistHost.h"
#include "vaz/vurozu-partners/src/Kernel/Clock.h"
#include "vaz/vurozu-partners/src/Kernel/Lock.h"

#include <algorithm>
#include <mutex>

namespace duzuraz::mediacontrol {

namespace {


int hostCacheSize() {
    std::shared_ptr<DuzurazHost> host = DuzurazHost::sharedInstance();
    return host ? host->headerDownloaderCacheSize() : 5;
}

// Zero or negative seconds give 0, which puts a new record's deadline at the moment it is made;
// casting a negative value straight to unsigned would give a huge lifetime instead.
uint64_t hostExpirationMs() {
    std::shared_ptr<DuzurazHost> host = DuzurazHost::sharedInstance();
    const int seconds = host ? host->manifestExpirationInSeconds() : 7200;
    return seconds > 0 ? static_cast<uint64_t>(seconds) * 1000 : 0;
}

std::mutex gDownloadMutex;
std::shared_ptr<IMovieHeaderDownload> gDownload;

}  // namespace

// Replaces the installed download; with null, shared returns null and
// downloadContentHeaderUsingManifest returns false. If the replaced object's last reference goes
// here, its destructor runs under gDownloadMutex, so it must not call setShared or shared.
void IMovieHeaderDownload::setShared(std::shared_ptr<IMovieHeaderDownload> download) {
    std::lock_guard guard(gDownloadMutex);
    gDownload = std::move(download);
}

// Returns a copy of the pointer, so a caller in the middle of a download keeps the object alive
// even if another one is installed meanwhile.
std::shared_ptr<IMovieHeaderDownload> IMovieHeaderDownload::shared() {
    std::lock_guard guard(gDownloadMutex);
    return gDownload;
}

// The ticket's expiry is in wall-clock seconds, while the record's deadline is in monotonic
// milliseconds, so only the remaining time is carried over. With expiry 1000, wall time 400 s and
// nowMonoMs 50000, the ticket's deadline is 50000 + 600 * 1000 = 650000. The minimum means that a
// ticket can shorten the record's life but never extend it.
void MovieHeaderDownloader::storeResponse(const std::shared_ptr<zado::AuthorizationResponse>& stored,
                                          uint64_t nowMonoMs) {
    response = stored;
    if (!stored || !stored->getMTicket()) return;
    const uint64_t expiration = stored->getMTicket()->getExpiration();
    const uint64_t nowSeconds = DURAdiroz::Clock::wallMs() / 1000;
    // Both values are unsigned: without this check the subtraction below would wrap to an enormous
    // remaining time.
    if (expiration < nowSeconds) return;
    expiresAtMs = std::min(expiresAtMs, nowMonoMs + (expiration - nowSeconds) * 1000);
}

// Hands the evicted record back instead of dropping it, so the caller decides where its last
// reference goes. Null means there was still room. Duplicates are not looked for here;
// recordLocked searches before it enqueues.
std::shared_ptr<MovieHeaderDownloader> DownloaderQueue::enqueue(std::shared_ptr<MovieHeaderDownloader> record) {
    std::shared_ptr<MovieHeaderDownloader> evicted;
    if (mItems.size() >= mCapacity) {
        evicted = mItems.front();
        mItems.pop_front();
    }
    mItems.push_back(std::move(record));
    return evicted;
}

std::shared_ptr<MovieHeaderDownloader> DownloaderQueue::dequeue() {
    if (mItems.empty()) return nullptr;
    std::shared_ptr<MovieHeaderDownloader> oldest = std::move(mItems.front());
    mItems.pop_front();
    return oldest;
}

// True only for a change from a known network. The first assignment returns false, as does
// repeating the same type and ssid; the same type with another ssid returns true.
bool DownloaderQueue::assignNetworkType(const std::string& networkType, const std::string& ssid) {
    const bool known = !mNetworkType.empty();
    const bool same = networkType == mNetworkType && ssid == mSsid;
    mNetworkType = networkType;
    mSsid = ssid;
    return known && !same;
}

std::shared_ptr<MovieHeaderDownloader> DownloaderQueue::find(uint32_t movieId) const {
    for (const auto& item : mItems)
        if (item->movieId == movieId) return item;
    return nullptr;
}

std::shared_ptr<MovieHeaderDownloader> DownloaderQueue::remove(uint32_t movieId) {
    auto at = std::find_if(mItems.begin(), mItems.end(), [&](const auto& item) { return item->movieId == movieId; });
    if (at == mItems.end()) return nullptr;
    std::shared_ptr<MovieHeaderDownloader> removed = *at;
    mItems.erase(at);
    return removed;
}

// The manager's lock; the records that left the cache under it end after the outermost release.
class ContentHeaderDownloaderManager::Guard {
public:
    explicit Guard(ContentHeaderDownloaderManager& manager) : mManager(manager) { (void)mManager.mMutex.lock(); }
    // The list is swapped out only at depth 1, so an inner guard leaves it to the outer one. The
    // local vector is destroyed at the end of this body, after the unlock, so record destructors
    // do not run while this thread holds the manager's lock.
    ~Guard() {
        std::vector<std::shared_ptr<MovieHeaderDownloader>> leaving;
        if (mManager.mMutex.depth() == 1) leaving.swap(mManager.mLeaving);
        (void)mManager.mMutex.unlock();
    }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

private:
    ContentHeaderDownloaderManager& mManager;
};

// Needs a live Guard, whose release empties the list. Null is ignored, so the results of enqueue,
// remove and exchange can be passed in unchecked.
void ContentHeaderDownloaderManager::leaveLocked(std::shared_ptr<MovieHeaderDownloader> record) {
    if (record) mLeaving.push_back(std::move(record));
}

ContentHeaderDownloaderManager::ContentHeaderDownloaderManager() : mCache(hostCacheSize()) {}

std::shared_ptr<ContentHeaderDownloaderManager> ContentHeaderDownloaderManager::sharedInstance() {
    static const auto instance = std::make_shared<ContentHeaderDownloaderManager>();
    return instance;
}

// Finds or creates the title's record. The deadline is set once, at creation: finding a record
// neither renews it nor moves it in the queue, so eviction goes by age and not by use.
std::shared_ptr<MovieHeaderDownloader> ContentHeaderDownloaderManager::recordLocked(uint32_t movieId) {
    if (std::shared_ptr<MovieHeaderDownloader> found = mCache.find(movieId)) return found;
    auto record = std::make_shared<MovieHeaderDownloader>(movieId, DURAdiroz::Clock::monoMs() + hostExpirationMs());
    leaveLocked(mCache.enqueue(record));
    return record;
}

void ContentHeaderDownloaderManager::storeTrackId(uint32_t trackId, const ProfileList& video, const ProfileList& audio,
                                                  const ProfileList& timedText, uint32_t movieId) {
    Guard guard(*this);
    std::shared_ptr<MovieHeaderDownloader> record = recordLocked(movieId);
    record->trackId = trackId;
    record->videoProfiles = video;
    record->audioProfiles = audio;
    record->timedTextProfiles = timedText;
}

// For an unknown title the output arguments keep the values the caller gave them.
void ContentHeaderDownloaderManager::retrieveTrackId(uint32_t& trackId, ProfileList& video, ProfileList& audio,
                                                     ProfileList& timedText, uint32_t movieId) {
    Guard guard(*this);
    std::shared_ptr<MovieHeaderDownloader> record = mCache.find(movieId);
    if (!record) return;
    trackId = record->trackId;
    video = record->videoProfiles;
    audio = record->audioProfiles;
    timedText = record->timedTextProfiles;
}

void ContentHeaderDownloaderManager::storeResponse(const std::shared_ptr<zado::AuthorizationResponse>& response,
                                                   uint32_t movieId) {
    Guard guard(*this);
    recordLocked(movieId)->storeResponse(response, DURAdiroz::Clock::monoMs());
}

void ContentHeaderDownloaderManager::retrieveResponse(std::shared_ptr<zado::AuthorizationResponse>& response,
                                                      uint32_t movieId) {
    Guard guard(*this);
    if (std::shared_ptr<MovieHeaderDownloader> record = mCache.find(movieId)) response = record->response;
}

// Error codes live apart from the records, so a code outlasts its record's eviction or expiry.
// Erasing first keeps one entry per title and moves a repeated title to the back. With a cache
// size of 5, a sixth title drops the oldest entry; the minimum of 1 ensures that the code just
// added survives.
void ContentHeaderDownloaderManager::rememberErrorLocked(uint32_t code, uint32_t movieId) {
    std::erase_if(mErrorCodes, [&](const auto& entry) { return entry.first == movieId; });
    mErrorCodes.emplace_back(movieId, code);
    const size_t capacity = static_cast<size_t>(std::max(1, hostCacheSize()));
    while (mErrorCodes.size() > capacity) mErrorCodes.pop_front();
}

void ContentHeaderDownloaderManager::storeZadoErrorCode(uint32_t code, uint32_t movieId) {
    Guard guard(*this);
    (void)recordLocked(movieId);
    rememberErrorLocked(code, movieId);
}

// Zero stands for no remembered code.
uint32_t ContentHeaderDownloaderManager::retrieveZadoErrorCode(uint32_t movieId) {
    Guard guard(*this);
    for (const auto& [movie, code] : mErrorCodes)
        if (movie == movieId) return code;
    return 0;
}

// An expired record is removed on this lookup, together with the title's duration. True means that
// a live record was found; the manifest is handed over as it stands, without a check that one was
// set.
bool ContentHeaderDownloaderManager::findManfiest(std::shared_ptr<ase::Manifest>& manifest, uint32_t movieId) {
    Guard guard(*this);
    std::shared_ptr<MovieHeaderDownloader> record = mCache.find(movieId);
    if (!record) return false;
    if (record->isManifestExpired(DURAdiroz::Clock::monoMs())) {
        leaveLocked(mCache.remove(movieId));
        mMovieDurations.erase(movieId);
        return false;
    }
    manifest = record->manifest;
    return true;
}

// Unlike findManfiest, this does not check expiry, so it can return a record past its deadline.
std::shared_ptr<MovieHeaderDownloader> ContentHeaderDownloaderManager::findMovieHeaderDownloaderForMovieId(
    uint32_t movieId) {
    Guard guard(*this);
    return mCache.find(movieId);
}

// This reference keeps the playing title's record alive after it leaves the cache. The previous
// one is parked, so it too ends outside the lock.
void ContentHeaderDownloaderManager::setMovieHeaderDownloaderInPlayback(std::shared_ptr<MovieHeaderDownloader> record) {
    Guard guard(*this);
    leaveLocked(std::exchange(mInPlayback, std::move(record)));
}

std::shared_ptr<MovieHeaderDownloader> ContentHeaderDownloaderManager::movieHeaderDownloaderInPlayback() {
    Guard guard(*this);
    return mInPlayback;
}

// The title needs a record beforehand, from one of the store calls. The manifest is kept even when
// the download is then aborted.
bool ContentHeaderDownloaderManager::downloadContentHeaderUsingManifest(const std::shared_ptr<ase::Manifest>& manifest,
                                                                        uint32_t movieId) {
    std::shared_ptr<MovieHeaderDownloader> record;
    {
        Guard guard(*this);
        record = mCache.find(movieId);
        if (!record) return false;
        record->manifest = manifest;
        if (shouldAbortDownload(movieId)) return false;
        auto duration = mMovieDurations.find(movieId);
        // Zero stands for a title without a noted duration.
        record->movieDuration = duration != mMovieDurations.end() ? duration->second : 0;
    }
    // The download runs without the lock: it takes as long as the CDNs do.
    std::shared_ptr<IMovieHeaderDownload> download = IMovieHeaderDownload::shared();
    return download && download->downloadMovieHeaders(*record);
}

// While a download for playback is marked, other titles give way to it. With title 7 playing,
// title 9 is aborted, and 7 goes on unless the playlist host reports an abort. With no such
// download marked, nothing is aborted.
bool ContentHeaderDownloaderManager::shouldAbortDownload(uint32_t movieId) {
    Guard guard(*this);
    if (!mDownloadingForPlayback) return false;
    if (movieId != mPlayingMovieId) return true;
    std::shared_ptr<DuzurazPlaylistHost> builder = DuzurazPlaylistHost::sharedInstance();
    return builder && builder->aborted() == 1;
}

void ContentHeaderDownloaderManager::clearManifestCacheForMovieId(uint32_t movieId) {
    Guard guard(*this);
    leaveLocked(mCache.remove(movieId));
    mMovieDurations.erase(movieId);
}

// The record in playback is held separately and stays. The capacity is read from the host again
// here, once the cache is empty.
void ContentHeaderDownloaderManager::clearManifestCache() {
    Guard guard(*this);
    for (auto& record : mCache.clear()) leaveLocked(std::move(record));
    mMovieDurations.clear();
    mErrorCodes.clear();
    mCache.setCapacity(hostCacheSize());
    ++mClears;
}

// Takes effect only before the title has a record, so it must come ahead of the store calls; later
// values are ignored.
void ContentHeaderDownloaderManager::setDuration(int duration, uint32_t movieId) {
    Guard guard(*this);
    if (!mCache.find(movieId)) mMovieDurations[movieId] = duration;
}

void ContentHeaderDownloaderManager::getDownloadingState(bool& downloading, uint32_t& playingMovieId) {
    Guard guard(*this);
    downloading = mDownloadingForPlayback;
    playingMovieId = mPlayingMovieId;
}

// Both values change under one lock, so getDownloadingState and shouldAbortDownload never see the
// flag with another title's id.
void ContentHeaderDownloaderManager::setDownloadingState(bool downloading, uint32_t playingMovieId) {
    Guard guard(*this);
    mDownloadingForPlayback = downloading;
    mPlayingMovieId = playingMovieId;
}

uint32_t ContentHeaderDownloaderManager::playingMovieId() {
    Guard guard(*this);
    return mPlayingMovieId;
}

void ContentHeaderDownloaderManager::setTimingStartDownloading(uint64_t monoMs) {
    Guard guard(*this);
    mTimingStart = monoMs;
}

void ContentHeaderDownloaderManager::setTimingFinishDownloading(uint64_t monoMs) {
    Guard guard(*this);
    mTimingFinish = monoMs;
}

uint64_t ContentHeaderDownloaderManager::timingStartDownloading() {
    Guard guard(*this);
    return mTimingStart;
}

uint64_t ContentHeaderDownloaderManager::timingFinishDownloading() {
    Guard guard(*this);
    return mTimingFinish;
}

uint64_t ContentHeaderDownloaderManager::timingReturnMasterPlaylist() {
    Guard guard(*this);
    return mTimingReturnMasterPlaylist;
}

void ContentHeaderDownloaderManager::setTimingReturnMasterPlaylist(uint64_t monoMs) {
    Guard guard(*this);
    mTimingReturnMasterPlaylist = monoMs;
}

// One clock reading serves all three, so differences between them are zero until a new time is
// set.
void ContentHeaderDownloaderManager::resetTimingValues() {
    const uint64_t now = DURAdiroz::Clock::monoMs();
    Guard guard(*this);
    mTimingStart = mTimingFinish = mTimingReturnMasterPlaylist = now;
}

std::shared_ptr<HLSManager> ContentHeaderDownloaderManager::getHlsManagerForCurrentMovie() {
    std::shared_ptr<MovieHeaderDownloader> record = movieHeaderDownloaderInPlayback();
    return record ? record->getHlsManager() : nullptr;
}

// Both waits share one budget: of 10 seconds, a start after 4 leaves 6 for the download. False is
// returned only when the start used up the whole budget; true also covers having no record in
// playback and a download that did not start in time. The manager's lock is not held while
// waiting.
bool ContentHeaderDownloaderManager::waitForPlaybackMovieToFinishDownload(double seconds) {
    std::shared_ptr<MovieHeaderDownloader> record = movieHeaderDownloaderInPlayback();
    if (!record) return true;
    const uint64_t start = DURAdiroz::Clock::monoMs();
    if (!record->waitForDownloadingToStart(seconds)) return true;
    const double left = seconds - static_cast<double>(DURAdiroz::Clock::monoMs() - start) / 1000.0;
    if (left <= 0) return false;
    (void)record->waitForDownloadingWithTimeout(left);
    return true;
}

}  // namespace duzuraz::mediacontrol
