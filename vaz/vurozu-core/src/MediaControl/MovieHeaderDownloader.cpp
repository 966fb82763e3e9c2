/*
 * Downloads the stream headers of one title in two stages: the first stream of the default audio
 * track chooses the CDN, then the downloaders of the other streams are made with that choice.
 * downloadMovieHeaders drives the whole sequence and blocks its caller until the started downloads
 * finish, fail or run out of time. Other threads may meanwhile wait for the start, look a
 * downloader up by its id or cancel. The maps, pointers and start flag they share are read and
 * written under mMutex, while the long waits on downloaders run on copies, without it.
 */
#include "vaz/vurozu-core/src/MediaControl/ContentHeaderDownloader.h"
#include "vaz/vurozu-core/src/MediaControl/ContentHeaderDownloaderManager.h"

#include "vaz/vurozu-core/src/Logging/TraceArea.h"
#include "vaz/vurozu-core/src/Streaming/Manifest.h"
#include "vaz/vurozu-core/src/Streaming/ManifestStream.h"
#include "vaz/vurozu-core/src/Streaming/ManifestTrack.h"
#include "vaz/vurozu-device/velorn/DuzurazHost.h"
#include "vaz/vurozu-device/velorn/DuzurazPlaylistHost.h"
#include "vaz/vurozu-partners/src/Kernel/Clock.h"
#include "vaz/vurozu-partners/src/Kernel/Lock.h"

#include <cstdlib>

namespace duzuraz::mediacontrol {

namespace Log = DURAdiroz::Log;
using DURAdiroz::Clock;
using DURAdiroz::ScopedLock;
using DURAdiroz::Time;

namespace {

// Seconds spent on one downloader before the next gets its turn. With five still running, one pass
// takes about 0.1 s, and the deadline is looked at between passes only.
constexpr double kFinishPoll = 0.02;

// What is left of a budget begun at `startMs`; the whole budget again once it is used up.
double remaining(int budgetSeconds, uint64_t startMs) {
    // With a budget of 60 and 12500 ms gone this gives 47.5; at 60000 ms nothing is left and the
    // result is 60 again.
    const double left = budgetSeconds - static_cast<double>(Clock::monoMs() - startMs) / 1000.0;
    return left > 0 ? left : budgetSeconds;
}

// The id arrives as decimal text; text that does not begin with a number becomes 0.
uint32_t downloadableIdOf(DuzurazPlaylistHost& host, const ase::ManifestStream& stream) {
    return static_cast<uint32_t>(std::strtoul(host.getStreamDownloadableId(stream).c_str(), nullptr, 10));
}

}  // namespace

MovieHeaderDownloader::MovieHeaderDownloader(uint32_t movieId, uint64_t expiresAtMs)
    : movieId(movieId), expiresAtMs(expiresAtMs) {}

// The downloaders end with the record: each stops at its next request and is waited for.
MovieHeaderDownloader::~MovieHeaderDownloader() { cancelAllDownloading(); }

// Has to run before anything asks for the HLS manager. The manager is built and its language
// metadata generated outside the lock, which covers only the moment of publishing it. A null
// manager is published too, and then the result is false.
bool MovieHeaderDownloader::loadupMetadata() {
    std::shared_ptr<DuzurazPlaylistHost> host = DuzurazPlaylistHost::sharedInstance();
    if (!host) return false;
    std::shared_ptr<HLSManager> made = host->makeHlsManager(manifest, response);
    {
        ScopedLock guard(mMutex);
        mHlsManager = made;
    }
    return made && host->generateLanguageMetadataForPlayer(*made);
}

std::shared_ptr<HLSManager> MovieHeaderDownloader::getHlsManager() {
    ScopedLock guard(mMutex);
    return mHlsManager;
}

// Registers and starts the one downloader that chooses the CDN. It is made with no chooser of its
// own, which is what the null last argument says.
bool MovieHeaderDownloader::setupContentHeaderDownloaderForCdnSelection(
    const std::shared_ptr<ase::ManifestStream>& stream, int duration, const std::string& trackName) {
    std::shared_ptr<DuzurazPlaylistHost> host = DuzurazPlaylistHost::sharedInstance();
    if (!host || !stream) return false;
    const uint32_t id = downloadableIdOf(*host, *stream);
    std::shared_ptr<ContentHeaderDownloader> downloader;
    {
        ScopedLock guard(mMutex);
        // Check and insertion happen under one lock, so two callers cannot both become the chooser
        // or both claim the same id.
        if (mCdnSelection || mHeaderDownloaders.count(id)) {
            Log::error(DURAdiroz::TRACE_MEDIACONTROL, "title %u: a second CDN selection or downloader for %u", movieId,
                       id);
            return false;
        }
        downloader = ContentHeaderDownloader::contentHeaderDownloaderForStream(stream, duration, trackName, nullptr);
        mHeaderDownloaders[id] = downloader;
        mCdnSelection = downloader;
    }
    downloader->startDownloading();
    return true;
}

// Needs the CDN chooser to be registered first, since the new downloader is made with a pointer to
// it. Registered does not mean running: true says only that the downloader can now be found by its
// id.
bool MovieHeaderDownloader::setupContentHeaderDownloaderForStream(const std::shared_ptr<ase::ManifestStream>& stream,
                                                                  int duration, const std::string& trackName) {
    std::shared_ptr<DuzurazPlaylistHost> host = DuzurazPlaylistHost::sharedInstance();
    if (!host || !stream) return false;
    const uint32_t id = downloadableIdOf(*host, *stream);
    std::shared_ptr<ContentHeaderDownloader> downloader;
    {
        ScopedLock guard(mMutex);
        if (!mCdnSelection || mHeaderDownloaders.count(id)) {
            Log::error(DURAdiroz::TRACE_MEDIACONTROL, "title %u: no CDN selection, or a second downloader for %u",
                       movieId, id);
            return false;
        }
        downloader =
            ContentHeaderDownloader::contentHeaderDownloaderForStream(stream, duration, trackName, mCdnSelection.get());
        mHeaderDownloaders[id] = downloader;
    }
    // Audio and subtitle downloads wait until the player asks for their playlists.
    std::shared_ptr<ase::ManifestTrack> track = stream->getTrack();
    // A stream without a track is registered but not started, and still counts as success.
    if (track && track->getMediaType() == 1) downloader->startDownloading();
    return true;
}

// The metadata comes first because finding the default audio track needs the HLS manager. True
// means that each download started by the time of the final wait has succeeded; those left for
// later are not covered.
bool MovieHeaderDownloader::downloadMovieHeaders(const std::shared_ptr<ase::Manifest>& titleManifest) {
    std::shared_ptr<DuzurazPlaylistHost> host = DuzurazPlaylistHost::sharedInstance();
    if (!titleManifest || !host || !loadupMetadata()) return false;
    std::shared_ptr<HLSManager> hls = getHlsManager();
    std::shared_ptr<DuzurazHost> facade = DuzurazHost::sharedInstance();
    // The budget is in seconds, 60 when there is no facade to ask.
    const int budget = facade ? facade->prefetchTimeoutInSeconds() : 60;
    const uint64_t start = Clock::monoMs();

    // The first audio track the host calls default wins, even if others would qualify. Without one
    // no CDN can be chosen, so the title fails.
    std::shared_ptr<ase::ManifestTrack> selecting;
    for (const auto& track : titleManifest->getTracks())
        if (track->getMediaType() == 0 && host->isDefaultAudioTrack(*hls, *track)) {
            selecting = track;
            break;
        }
    if (!selecting) {
        Log::error(DURAdiroz::TRACE_MEDIACONTROL, "title %u: no default audio track", movieId);
        return false;
    }
    if (selecting->getStreams().empty()) {
        Log::error(DURAdiroz::TRACE_MEDIACONTROL, "title %u: the default audio track has no streams", movieId);
        return false;
    }
    const std::shared_ptr<ase::ManifestStream>& first = selecting->getStreams().front();
    if (!setupContentHeaderDownloaderForCdnSelection(first, movieDuration,
                                                     host->getTrackLanguageDescription(*selecting)))
        return false;
    std::shared_ptr<ContentHeaderDownloader> chooser = cdnSelectionHeaderDownloader();
    const bool chosen = chooser->waitForCdnSelection(remaining(budget, start));
    // The wait can end in time and still bring no usable CDN, which shows as a rate of 0 kbps.
    // Both cases fail the title; only the logged word differs.
    if (!chosen || chooser->fastestCdnKbps() == 0) {
        chooser->cancel();
        Log::error(DURAdiroz::TRACE_MEDIACONTROL,
                   "%s (line %d): cdn selection %s. media type:%d, bit rate:%d, playback is dash", __func__, __LINE__,
                   chosen ? "failed" : "timed out", first->getMimeType().getMediaType(), first->getNominalBitrate());
        return false;
    }
    cdnSelection = chooser->selection();

    // Video tracks get a downloader for each stream, audio and subtitle tracks for their first
    // stream only. A title with one video track of three streams, two audio tracks and one
    // subtitle track ends with six downloaders, of which four run: the chooser and the three video
    // ones.
    for (const auto& track : titleManifest->getTracks()) {
        auto& streams = track->getStreams();
        bool made = true;
        switch (track->getMediaType()) {
        case 1:
            // A nominal bitrate of 2350 gives the name video-2350000. After the first failure the
            // remaining streams of the track are passed over.
            for (const auto& stream : streams)
                made = made && setupContentHeaderDownloaderForStream(
                                   stream, movieDuration, "video-" + std::to_string(stream->getNominalBitrate() * 1000));
            break;
        case 2:
            if (!streams.empty())
                made = setupContentHeaderDownloaderForStream(streams.front(), movieDuration,
                                                             host->getTrackNameForWebVttTrack(*track));
            break;
        case 0:
            // The chooser already holds the id of this track's first stream; registering it again
            // would be refused and fail the whole title.
            if (track != selecting && !streams.empty())
                made = setupContentHeaderDownloaderForStream(streams.front(), movieDuration,
                                                             host->getTrackLanguageDescription(*track));
            break;
        default: break;
        }
        if (!made) {
            cancelAllDownloading();
            return false;
        }
    }
    {
        // Set only once all downloaders are registered, so a thread woken here can look up any of
        // them. Changing the flag under the mutex keeps a waiter from missing the broadcast
        // between its test and its wait.
        ScopedLock guard(mMutex);
        mStarted = true;
        mStartCondition.broadcast();
    }
    const bool finished = waitForDownloadingWithTimeout(remaining(budget, start));
    if (!finished) cancelAllDownloading();
    return finished;
}

// Zero or negative seconds, or less than a millisecond, only report the flag. A title that fails
// before its downloads are registered sends no broadcast, so its waiters return false after their
// time is up.
bool MovieHeaderDownloader::waitForDownloadingToStart(double seconds) {
    ScopedLock guard(mMutex);
    const uint64_t ms = seconds > 0 ? static_cast<uint64_t>(seconds * 1000) : 0;
    while (!mStarted && ms > 0)
        if (mStartCondition.wait(&mMutex, Time::fromMs(ms)) == DZErr_TimedOut) break;
    return mStarted;
}

// Watches the downloaders already started at the time of the call; one started later is not waited
// for. With none started the answer is true at once, even for zero seconds.
bool MovieHeaderDownloader::waitForDownloadingWithTimeout(double seconds) {
    std::vector<std::shared_ptr<ContentHeaderDownloader>> running;
    for (const auto& [id, downloader] : headerDownloaders())
        if (downloader->isDownloadingStarted()) running.push_back(downloader);
    const uint64_t deadline = Clock::monoMs() + static_cast<uint64_t>(seconds > 0 ? seconds * 1000 : 0);
    while (!running.empty() && Clock::monoMs() < deadline) {
        for (auto at = running.begin(); at != running.end(); ++at) {
            if (!(*at)->waitForFinishing(kFinishPoll)) continue;
            // One failed download settles the result, so the others are not waited for;
            // downloadMovieHeaders then cancels them.
            if (!(*at)->isDownloadingSucceeded()) return false;
            // Erasing invalidates the iterator, hence the break and a new pass from the front.
            running.erase(at);
            break;
        }
    }
    return running.empty();
}

// The zero wait only asks whether a download has ended, so one that is still running or was never
// started is no failure.
bool MovieHeaderDownloader::hasDownloadingFailed() {
    for (const auto& [id, downloader] : headerDownloaders())
        if (downloader->isDownloadingStarted() && downloader->waitForFinishing(0) &&
            !downloader->isDownloadingSucceeded())
            return true;
    return false;
}

// Works on a copy of the map, so mMutex is free while each cancel runs. The entries stay
// registered, and their ids cannot be set up again in this record.
void MovieHeaderDownloader::cancelAllDownloading() {
    for (const auto& [id, downloader] : headerDownloaders()) downloader->cancel();
}

bool MovieHeaderDownloader::isStarted() {
    ScopedLock guard(mMutex);
    return mStarted;
}

std::shared_ptr<ContentHeaderDownloader> MovieHeaderDownloader::headerDownloader(uint32_t downloadableId) {
    ScopedLock guard(mMutex);
    auto found = mHeaderDownloaders.find(downloadableId);
    return found == mHeaderDownloaders.end() ? nullptr : found->second;
}

// A copy whose shared pointers keep the downloaders alive while the caller walks through it
// without the lock.
std::map<uint32_t, std::shared_ptr<ContentHeaderDownloader>> MovieHeaderDownloader::headerDownloaders() {
    ScopedLock guard(mMutex);
    return mHeaderDownloaders;
}

std::shared_ptr<ContentHeaderDownloader> MovieHeaderDownloader::cdnSelectionHeaderDownloader() {
    ScopedLock guard(mMutex);
    return mCdnSelection;
}

bool CdnMovieHeaderDownload::downloadMovieHeaders(MovieHeaderDownloader& record) {
    return record.downloadMovieHeaders(record.manifest);
}

}  // namespace duzuraz::mediacontrol
