#pragma once

#include "vaz/vurozu-core/src/Streaming/ContentProfile.h"
#include "vaz/vurozu-partners/src/Kernel/ConditionVariable.h"
#include "vaz/vurozu-partners/src/Kernel/Mutex.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace duzuraz {
class HLSManager;
}
namespace duzuraz::ase {
class Manifest;
class ManifestStream;
}
namespace duzuraz::zado {
class AuthorizationResponse;
}

namespace duzuraz::mediacontrol {

using ProfileList = std::vector<ContentProfile>;
class ContentHeaderDownloader;

// How the CDN of a title was selected, for the playback report.
struct CdnSelection {
    int fastestCdnId = 0;
    int fastestCdnRtt = 0;
    int fastestCdnKbps = 0;
    std::string cdnBandwidthData;
    std::string cdnSelReason;
    int lowBandwidthThreshold = 0;
    int ipVersion = 0;
};

// What is kept of one authorized title: what was asked, the answer, the manifest built from it,
// when it stops being usable (a monotonic instant), and the header downloads of its streams.
class MovieHeaderDownloader {
public:
    MovieHeaderDownloader(uint32_t movieId, uint64_t expiresAtMs);
    ~MovieHeaderDownloader();

    // Brings the expiry forward to the ticket's, never back; a ticket already past changes nothing.
    void storeResponse(const std::shared_ptr<zado::AuthorizationResponse>& stored, uint64_t nowMonoMs);
    bool isManifestExpired(uint64_t nowMonoMs) const { return expiresAtMs <= nowMonoMs; }

    // The facade's metadata of the title; false without it.
    bool loadupMetadata();
    std::shared_ptr<HLSManager> getHlsManager();
    // Chooses the CDN on the default audio stream, makes one downloader per stream the playlists
    // list, and waits for the started ones within the prefetch budget. False when the selection
    // or a download failed or the budget ran out (every downloader is then cancelled).
    bool downloadMovieHeaders(const std::shared_ptr<ase::Manifest>& manifest);
    bool setupContentHeaderDownloaderForCdnSelection(const std::shared_ptr<ase::ManifestStream>& stream, int duration,
                                                     const std::string& trackName);
    bool setupContentHeaderDownloaderForStream(const std::shared_ptr<ase::ManifestStream>& stream, int duration,
                                               const std::string& trackName);
    bool waitForDownloadingToStart(double seconds);
    bool waitForDownloadingWithTimeout(double seconds);
    bool hasDownloadingFailed();
    void cancelAllDownloading();
    bool isStarted();
    // The downloader of a downloadable id, or none.
    std::shared_ptr<ContentHeaderDownloader> headerDownloader(uint32_t downloadableId);
    std::map<uint32_t, std::shared_ptr<ContentHeaderDownloader>> headerDownloaders();
    std::shared_ptr<ContentHeaderDownloader> cdnSelectionHeaderDownloader();

    const uint32_t movieId;
    int movieDuration = 0;
    uint32_t trackId = 0;
    ProfileList videoProfiles, audioProfiles, timedTextProfiles;
    std::shared_ptr<zado::AuthorizationResponse> response;
    std::shared_ptr<ase::Manifest> manifest;
    uint64_t expiresAtMs;
    // From the CDN-selection downloader once it chose.
    CdnSelection cdnSelection;

private:
    // The downloaders, the start flag and the HLS manager change under it.
    DURAdiroz::Mutex mMutex;
    DURAdiroz::ConditionVariable mStartCondition;
    bool mStarted = false;
    std::map<uint32_t, std::shared_ptr<ContentHeaderDownloader>> mHeaderDownloaders;
    std::shared_ptr<ContentHeaderDownloader> mCdnSelection;
    std::shared_ptr<HLSManager> mHlsManager;
};

// The kept titles, oldest first, at most `capacity` of them.
class DownloaderQueue {
public:
    explicit DownloaderQueue(int capacity) : mCapacity(capacity < 1 ? 1 : static_cast<size_t>(capacity)) {}
    // The evicted oldest record, or none.
    std::shared_ptr<MovieHeaderDownloader> enqueue(std::shared_ptr<MovieHeaderDownloader> record);
    // The oldest record, taken out, or none when empty.
    std::shared_ptr<MovieHeaderDownloader> dequeue();
    std::shared_ptr<MovieHeaderDownloader> find(uint32_t movieId) const;
    // The removed record, or none.
    std::shared_ptr<MovieHeaderDownloader> remove(uint32_t movieId);
    // The records it held.
    std::deque<std::shared_ptr<MovieHeaderDownloader>> clear() { return std::exchange(mItems, {}); }
    size_t count() const { return mItems.size(); }
    void setCapacity(int capacity) { mCapacity = capacity < 1 ? 1 : static_cast<size_t>(capacity); }
    // Keeps the network the records were fetched over; true only when it changed from a known one.
    bool assignNetworkType(const std::string& networkType, const std::string& ssid);

private:
    std::deque<std::shared_ptr<MovieHeaderDownloader>> mItems;
    size_t mCapacity;
    std::string mNetworkType;
    std::string mSsid;
};

// The header-download cache of media control: per title the record above, the durations known
// before a record exists, the last service error code per title (kept apart, since a failed
// authorization removes the record), and the title being opened for playback. Everything
// changes under one lock.
class ContentHeaderDownloaderManager {
public:
    ContentHeaderDownloaderManager();
    static std::shared_ptr<ContentHeaderDownloaderManager> sharedInstance();

    void storeTrackId(uint32_t trackId, const ProfileList& video, const ProfileList& audio, const ProfileList& timedText,
                      uint32_t movieId);
    // Leaves the outputs as they are when the title has no record.
    void retrieveTrackId(uint32_t& trackId, ProfileList& video, ProfileList& audio, ProfileList& timedText,
                         uint32_t movieId);
    void storeResponse(const std::shared_ptr<zado::AuthorizationResponse>& response, uint32_t movieId);
    void retrieveResponse(std::shared_ptr<zado::AuthorizationResponse>& response, uint32_t movieId);
    void storeZadoErrorCode(uint32_t code, uint32_t movieId);
    // 0 for a title without a stored error.
    uint32_t retrieveZadoErrorCode(uint32_t movieId);

    // True with the kept manifest; an expired record is removed and gives false.
    bool findManfiest(std::shared_ptr<ase::Manifest>& manifest, uint32_t movieId);
    std::shared_ptr<MovieHeaderDownloader> findMovieHeaderDownloaderForMovieId(uint32_t movieId);
    void setMovieHeaderDownloaderInPlayback(std::shared_ptr<MovieHeaderDownloader> record);
    std::shared_ptr<MovieHeaderDownloader> movieHeaderDownloaderInPlayback();
    // Stores the manifest and starts the header download; false without a record, when the
    // download must not run, or when it failed.
    bool downloadContentHeaderUsingManifest(const std::shared_ptr<ase::Manifest>& manifest, uint32_t movieId);
    bool shouldAbortDownload(uint32_t movieId);

    void clearManifestCacheForMovieId(uint32_t movieId);
    void clearManifestCache();
    uint64_t manifestCacheClears() const { return mClears; }
    // Kept only for a title without a record.
    void setDuration(int duration, uint32_t movieId);

    void getDownloadingState(bool& downloading, uint32_t& playingMovieId);
    void setDownloadingState(bool downloading, uint32_t playingMovieId);
    uint32_t playingMovieId();

    // Instants (ms of the monotonic clock) of the header download of the title in playback and
    // of the master playlist's return: the start-up durations are their differences.
    void setTimingStartDownloading(uint64_t monoMs);
    void setTimingFinishDownloading(uint64_t monoMs);
    uint64_t timingStartDownloading();
    uint64_t timingFinishDownloading();
    uint64_t timingReturnMasterPlaylist();
    void setTimingReturnMasterPlaylist(uint64_t monoMs);
    // All three timing instants become now.
    void resetTimingValues();
    std::shared_ptr<HLSManager> getHlsManagerForCurrentMovie();
    // The close of a playback waits for its downloads: true at once when none started.
    bool waitForPlaybackMovieToFinishDownload(double seconds);

private:
    class Guard;
    std::shared_ptr<MovieHeaderDownloader> recordLocked(uint32_t movieId);
    void leaveLocked(std::shared_ptr<MovieHeaderDownloader> record);
    void rememberErrorLocked(uint32_t code, uint32_t movieId);

    DURAdiroz::Mutex mMutex;
    DownloaderQueue mCache;
    std::map<uint32_t, int> mMovieDurations;
    std::deque<std::pair<uint32_t, uint32_t>> mErrorCodes;  // movie id, code; oldest first
    bool mDownloadingForPlayback = false;
    uint32_t mPlayingMovieId = 0;
    std::shared_ptr<MovieHeaderDownloader> mInPlayback;
    uint64_t mTimingStart = 0;
    uint64_t mTimingFinish = 0;
    uint64_t mTimingReturnMasterPlaylist = 0;
    std::atomic<uint64_t> mClears{0};
    // Records out of the cache, ended once the lock is released: their downloaders are waited
    // for, and those ask the manager whether to go on.
    std::vector<std::shared_ptr<MovieHeaderDownloader>> mLeaving;
};

}  // namespace duzuraz::mediacontrol
