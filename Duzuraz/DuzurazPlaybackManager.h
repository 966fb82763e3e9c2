#pragma once

#include "platform/base/Error.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "platform/foundation/Timer.h"
#include "vaz/vurozu-core/src/MediaControl/IMediaControl.h"
#include "vaz/vurozu-device/velorn/DuzurazHost.h"
#include "vaz/vurozu-core/src/Streaming/TransportRecords.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// The parameters of an open.
inline constexpr const char* DuzurazMediaOpenMovieId = "movieId";
inline constexpr const char* DuzurazMediaOpenEpisodeId = "episodeId";
inline constexpr const char* DuzurazMediaOpenTrackerId = "trackerId";
inline constexpr const char* DuzurazMediaOpenParamAudioEncoding = "audioEncoding";
inline constexpr const char* DuzurazMediaOpenParam1080p = "1080p";
inline constexpr const char* DuzurazMediaOpenParamNetwork = "network";
inline constexpr const char* DuzurazMediaOpenParamNetworkType = "nettype";
inline constexpr const char* DuzurazMediaOpenParamNetworkTypeWifi = "wifi";
inline constexpr const char* DuzurazMediaOpenParamNetworkTypeEthernet = "wired";
inline constexpr const char* DuzurazMediaOpenParamBookmarkUrl = "bookmarkUrl";
inline constexpr const char* DuzurazMediaOpenParamPlaybackBookmark = "playbackBookmark";
inline constexpr const char* DuzurazMediaOpenParamWatchedDate = "watchedDate";
inline constexpr const char* DuzurazMediaOpenParamPlayContext = "playContext";
inline constexpr const char* DuzurazMediaOpenParamInitialBitrateCap = "initialBitrateCap";
inline constexpr const char* DuzurazMediaOpenParamAssistiveAudioEnabled = "assistiveAudioEnabled";
// The query names of a "zide" title address.
inline constexpr const char* DuzurazZideMovieId = "movieid";
inline constexpr const char* DuzurazZideEpisodeId = "episodeid";
inline constexpr const char* DuzurazZideTrackerId = "trkid";
inline constexpr const char* DuzurazZideBookmarkUrl = "bookmarkurl";
inline constexpr const char* DuzurazZidePlaybackBookmark = "playback_bookmark";
inline constexpr const char* DuzurazZideWatchedDate = "watched_date";
inline constexpr const char* DuzurazZidePlayContext = "playContext";

// What the playback manager asks of the client library to open a title: whether the library is
// registered and the media object's open. The real one asks the facade's library and the bridge's
// media object; tests put a recording one in its place.
class DuzurazPlaybackCore {
public:
    virtual ~DuzurazPlaybackCore() = default;
    virtual bool isRegistered();
    virtual void open(uint32_t titleId, int32_t trackerId, const pf::Value& params);
    // "play", "pause", "unpause", "reposition" or "stop" at that position.
    virtual void command(const std::string& name, int32_t ms);
    virtual void close();
    virtual void prefetch(const pf::Value& args);
};

inline constexpr const char* DuzurazNetworkType = "nettype";
inline constexpr const char* DuzurazNetworkTypeWifi = "wifi";
inline constexpr const char* DuzurazNetworkTypeEthernet = "wired";
inline constexpr const char* DuzurazNetworkTypeMobile = "mobile";

// One entry of the player's access log, as the channel's media asset copies it.
struct DuzurazMovieAccessLogEvent {
    double indicatedBitrate = 0;  // bits a second
    double observedBitrate = 0;   // bits a second
    int32_t numberOfStalls = 0;
    int64_t numberOfBytesTransferred = 0;
    double durationWatched = 0;
    int32_t numberOfSegmentsDownloaded = 0;
    double segmentsDownloadedDuration = 0;
};

inline constexpr const char* DuzurazAudioEntryAudioBcp47 = "bcp47";
inline constexpr const char* DuzurazAudioEntryAudioDescription = "description";
inline constexpr const char* DuzurazSubtitleEntryResponseName = "name";
inline constexpr const char* DuzurazSubtitleEntryResponseBcp47 = "bcp47";
inline constexpr const char* DuzurazSubtitleEntryResponseForced = "forced";
inline constexpr const char* DuzurazSubtitleEntryResponseSdh = "sdh";
inline constexpr const char* DuzurazSubtitleEntryResponseLanguages = "languages";
inline constexpr const char* DuzurazSubtitleEntryResponseAllowsOffOption = "allowsOffOption";

// One subtitle line with its times in seconds.
class DuzurazSubtitle final : public pf::Object {
public:
    DuzurazSubtitle(std::string text, float startTime, float endTime)
        : mText(std::move(text)), mStartTime(startTime), mEndTime(endTime) {}
    const std::string& text() const { return mText; }
    float startTime() const { return mStartTime; }
    float endTime() const { return mEndTime; }
    std::string description() const;

private:
    std::string mText;
    float mStartTime, mEndTime;
};

inline constexpr const char* DuzurazMediaPrefetchMovieId = "movieid";
inline constexpr const char* DuzurazMediaPrefetchDuration = "duration";

namespace duzuraz::mediacontrol {
class IStreamingNotifiee;
class MovieDetails;
class MovieHeaderDownloader;
}
namespace duzuraz::ase {
class Manifest;
}

namespace duzuraz::velorn {

// The manager's ear on the media control: the open's completion and the subtitle loads go on to
// the manager singleton; every other call is ignored.
class DuzurazMediaControlListener final : public mediacontrol::IMediaControl::Listener {
public:
    void stateChanged(mediacontrol::IMediaControl::State) override {}
    // `details` is the session's MovieDetails, or null.
    void openComplete(void* details) override;
    void streamSelected(const mediacontrol::IMediaControl::StreamInfo&, const Ticks&, uint32_t) override {}
    void newStream(const mediacontrol::IMediaControl::StreamInfo&, const Ticks&) override {}
    void endOfStream() override {}
    void underflow() override {}
    void buffering(uint32_t) override {}
    void bufferingComplete() override {}
    void updatePts(const Ticks&) override {}
    void updateVideoBitrate(uint32_t) override {}
    void audioTrackChanged(uint32_t) override {}
    void subtitleTrackChanged(int32_t) override {}
    void videoWindowChanged(const Rect&) override {}
    void showSubtitle(uint32_t, uint32_t, const std::string&) override {}
    void removeSubtitle(uint32_t) override {}
    void subtitlesDidStartLoad() override;
    void subtitlesDidFinishLoad(void* subtitles) override;
    void subtitlesDidFailWithError(int32_t trackIndex, DZErrors error) override;
    void error(DZErrors) override {}
    void warning(DZErrors) override {}
    void exception(const std::string&) override {}
};

}  // namespace duzuraz::velorn

// The one object between the box's player and the client library's media control: it opens a
// title on a thread of its own and announces one outcome per open (DuzurazDidMediaOpenNotification
// or DuzurazDidFailMediaOpenNotification), turning the library's failure reports of the open into
// one DuzurazError, and announces the progress of the open and the close.
//
// State: 0 idle, 1 opening, 2 open, 3 ending, 4 closing.
//
//     0 ──open accepted──► 1 ──completion──► 2 ──end──► 3
//     ▲                    │ failure                 close (1, 2, 3) ──► 4
//     └────────────────────┴─── closed, close failed, open failed ◄──────┘
class DuzurazPlaybackManager final : public pf::Object {
public:
    static pf::Ref<DuzurazPlaybackManager> sharedInstance();
    DuzurazPlaybackManager();
    ~DuzurazPlaybackManager() override;

    // Idle, nothing kept, the real core.
    void resetForTesting();
    // Null restores the real one.
    void setCoreForTesting(std::shared_ptr<DuzurazPlaybackCore> core);

    // A new listener replaces the held one (taken off the control it was added to) and is added
    // to `mediaControl`.
    void setMediaControl(std::shared_ptr<duzuraz::mediacontrol::IMediaControl> mediaControl);
    std::shared_ptr<duzuraz::mediacontrol::IMediaControl> mediaControl() const;

    // Returns at once; the open's admission and the library's open run on a thread of their own.
    void open(const pf::Value& params);
    // The movie details with the header downloads of the title they name.
    void mediaOpenComplete(const pf::Value& details,
                           std::shared_ptr<duzuraz::mediacontrol::MovieHeaderDownloader> downloader = nullptr);
    // A failure report of the library during the open (none for an exception without one).
    void mediaDidFailOpen(const pf::Value& report);
    void mediaDidHandleZadoError(const pf::Value& report);
    void mediaDidClose();
    // The bridge's open request failed with that DZErrors code.
    void postMediaOpenFailure(int32_t code);
    void postMediaCloseFailure();
    void mediaWillAuthorize();
    void mediaDidAuthorize();
    void mediaWillCdnSelect();
    void mediaDidCdnSelect();
    void mediaWillBuildPlaylists();
    void mediaDidBuildPlaylists();
    void mediaDidSetSpeed(float speed);
    // Whole seconds of the bookmark kept at `url`, on the caller's thread; -1 for none. Only https
    // addresses on the service's own hosts are asked.
    int32_t fetchBookmark(const std::optional<std::string>& url);
    pf::Ref<pf::Error> createErrorFromStack();
    void clearErrorStack();

    // --- Commands (positions in seconds; only while a title is open) -----------------------
    void play(double seconds);
    void pause(double seconds);
    void unpause(double seconds);
    void reposition(double seconds);
    void stop(double seconds);
    // With a reason the library hears of a playback failure and gets no stop.
    void end(double seconds, const std::optional<std::string>& reason);
    // The close's success arrives as mediaDidClose; a close with nothing to close fails with 146.
    void close();
    void setTrickplay(bool on) { mTrickplayIsOn.store(on); }
    bool trickplay() const { return mTrickplayIsOn.load(); }
    void prefetch(const pf::Value& args);

    // The playlist at a "dzhls" path ("/KEY.m3u8", maybe with a query) while a title is open;
    // none otherwise. Playlists are built one at a time.
    std::optional<std::string> playlistForRequestedM3u8(const std::string& path);
    // The player chose that playlist: a video or audio key tells the library the stream.
    void selectedPlaylist(const std::string& path);
    void streamSelected(int32_t trackIndex, int32_t streamIndex);
    // Kbps of the video playlist last chosen.
    uint32_t lastKnownMappedVideoBitrate() const;

    // --- Progress (positions in seconds) ---------------------------------------------------
    // While playing: the position to the library with the stall flag, and a bandwidth sample for
    // every whole window passed; a record spanning 30 s goes to the library's trace.
    void updatePts(double seconds);
    // The access log's bytes, stalls and weighted observed bitrate, then the position.
    void updatePtsAccessLogEvents(double seconds, const std::vector<DuzurazMovieAccessLogEvent>& events);
    // A stall, or (stall false) the initial buffering, which measures the first throughput.
    void buffering(double seconds, bool stall);
    void bufferingComplete(double seconds);
    void networkSelection(const pf::Value& network);
    static int32_t networkTypeStringToType(const std::string& type);
    // Bytes of this title so far; -1 while the interface counter cannot be read.
    int64_t bytes();
    uint32_t bitrate() const;
    uint32_t currentStreamBitrate() const;  // kbps
    int64_t totalBytesTransferred() const;
    double observedBitrate() const;
    bool stalled() const;
    bool pollNetworkInterface() const;
    // The sampling state, for the bandwidth tests.
    double lastBwEntryTime() const;
    int64_t lastBwEntryBytes() const;
    std::vector<uint32_t> bwSamples() const;
    // Monotonic and wall-clock seconds; null restores the system's clocks.
    void setClocksForTesting(std::function<double()> monotonic, std::function<double()> wall);

    // Received bytes of the interface of the current network type; -1 when unknown.
    int64_t bytesForInterface() const;

    // --- Audio and subtitles ----------------------------------------------------------------
    // On a thread of its own: selects the track of "bcp47" (and "description" where titles choose
    // audio by it), or waits for it, ticking every 0.5 s, for 10 s at most.
    void audioSelect(const pf::Value& request);
    void audioSelectAsync(const pf::Value& request);
    // True when the asked track was selected and its subtitle languages announced.
    bool audioSelectAvailable();
    void resetUpdateTimer();
    void cancelUpdateTimer();
    // One tick of the wait.
    void updateSubtitleCheck();
    bool audioSelectTimerRunning() const;
    void mediaDidSelectAudioAllowsOff(const std::vector<std::string>& languages, bool allowsOff);
    // On a thread of its own: the subtitle track of "name" and "bcp47" beside the asked audio, or
    // off; failures reach only mediaDidFailLoadSubtitles.
    void subtitlesSelect(const pf::Value& request);
    void subtitlesSelectAsync(const pf::Value& request);

    // The subtitle loads; nothing is announced.
    void mediaWillLoadSubtitles() {}
    void mediaDidLoadSubtitles(void* subtitles);
    void mediaDidFailLoadSubtitles(int32_t trackIndex, const pf::Ref<pf::Error>& error);
    bool subtitlesProcessing() const { return mSubtitlesProcessing.load(); }
    // The last subtitle failure's track index and error, for the selection tests.
    int32_t lastSubtitleFailureIndex() const;
    pf::Ref<pf::Error> lastSubtitleFailure() const;

    // The capitalised copy of the details the open completion keeps: the first character of each
    // audio and subtitle description in upper case.
    static pf::Value capitalizeSubtitlesForMovieDetails(const pf::Value& details);
    static pf::Value capitalizeSubtitlesForTrackCombinationArray(const pf::Value& combinations);
    static pf::Value capitalizeTrackCombination(const pf::Value& combination);
    static pf::Value capitalizeAudioTracksArray(const pf::Value& tracks);
    static pf::Value capitalizeTracks(const pf::Value& tracks);
    static pf::Value trackWithCapitalizedDescriptionFromTrack(const pf::Value& track);

    int32_t state() const { return mState.load(); }
    void setState(int32_t state) { mState.store(state); }
    bool playbackCommandInProgress() const { return mPlaybackCommandInProgress.load(); }
    bool openNotificationSent() const;
    bool isAc3Enabled() const;
    pf::Value movieDetails() const;
    pf::Value reportableActionId() const;
    pf::Value errorStack() const;
    double sampleReportWindow() const;
    int32_t networkInterfaceType() const;
    void setNetworkInterfaceType(int32_t type);

private:
    void openAsync(const pf::Value& params);
    void postMediaOpenSuccess(const pf::Value& details);
    void postMediaOpenFailureClearProgress(const pf::Value& userInfo, bool clearProgress);
    enum class Refusal { KeepProgress, ClearProgressOnly, Reset };
    void refuseOpen(int64_t code, Refusal refusal);
    // An admitted open whose close came before its request went to the bridge.
    void postOpenTakenByClose();
    void postNothingToClose();
    void postOpenOutcome(const std::string& name, const pf::Value& userInfo);
    std::shared_ptr<DuzurazPlaybackCore> core() const;
    double monotonicNow() const;
    double wallClockNow() const;
    std::unique_ptr<duzuraz::ase::BwEntry> newBwEntry() const;
    void command(const char* name, int32_t ms);
    duzuraz::mediacontrol::IMediaControl* innerControl() const;
    duzuraz::mediacontrol::IStreamingNotifiee* streamingNotifiee() const;
    std::shared_ptr<const duzuraz::ase::Manifest> manifest() const;

    // Fields that the open's thread, the library's threads and the caller share are under mLock
    // unless atomic; the command lock keeps the open's admission and the playlist requests apart.
    mutable std::recursive_mutex mLock;
    std::mutex mPlaybackCommandLock;
    // Keeps an open's request to the bridge and a close's taking of that open apart.
    std::mutex mOpenRequestLock;
    // Counts the admitted opens.
    std::atomic<uint64_t> mOpenSerial{0};
    std::mutex mSubtitlesProcessingLock;
    std::atomic<int32_t> mState{0};
    std::atomic<bool> mPlaybackCommandInProgress{false};
    std::atomic<bool> mSubtitlesProcessing{false};
    std::atomic<bool> mTrickplayIsOn{false};
    bool mOpenNotificationSent = false;
    bool mPollNetworkInterface = true;
    bool mStalled = false;
    bool mIsAc3Enabled = false;
    pf::Value mMovieDetails;
    std::shared_ptr<duzuraz::mediacontrol::IMediaControl> mMediaControl;
    std::unique_ptr<duzuraz::velorn::DuzurazMediaControlListener> mMediaControlListener;
    std::shared_ptr<duzuraz::mediacontrol::MovieHeaderDownloader> mMovieDownloader;
    // The details the variant playlists are built from.
    std::shared_ptr<duzuraz::mediacontrol::MovieDetails> mPlaylistDetails;
    pf::Value mErrorStack;
    pf::Value mReportableActionId;
    int32_t mSubtitlesTrackIndex = 0;
    int32_t mAudioTrackIndex = 0;
    uint32_t mLastKnownMappedVideoBitrate = 0;  // kbps
    uint32_t mLastNumAccessLogEvents = 0;
    std::unique_ptr<duzuraz::ase::BwEntry> mBwEntry;
    int32_t mNetworkInterfaceType = 0;
    int32_t mTotalNumberOfStalls = 0;
    int64_t mTotalBytesTransferred = 0;
    double mObservedBitrate = 0;
    int64_t mPollBytesStart = 0;
    double mLastBwEntryTime = 0;
    double mBwEntryStartTime = 0;  // monotonic, the record's first sample
    int64_t mLastBwEntryBytes = 0;
    int64_t mBufferingStartBytes = 0;
    double mBufferingStartTime = 0;
    double mSampleReportWindow = 10.0;
    std::shared_ptr<DuzurazPlaybackCore> mCore;
    std::function<double()> mMonotonicClock, mWallClock;
    std::optional<std::string> mAudioSelectLanguage, mAudioSelectDescription;
    pf::Ref<pf::Timer> mAudioSelectTimer;
    int32_t mLastSubtitleFailureIndex = 0;
    pf::Ref<pf::Error> mLastSubtitleFailure;
    double mAudioSelectTimeCount = 0;
};

// The manager as the client library's playback host: what the library's open, authorization and
// close tell the facade. Installed at start-up.
class DuzurazPlaybackManagerHost final : public duzuraz::DuzurazPlaybackHost {
public:
    void mediaDidSetSpeed(float speed) override;
    void mediaDidAuthorize() override;
    void mediaWillCdnSelect() override;
    void mediaWillAuthorize() override;
    void mediaWillBuildPlaylists() override;
    void mediaDidBuildPlaylists() override;
    int64_t fetchBookmark(const std::string& url) override;
    std::shared_ptr<duzuraz::mediacontrol::IMediaControl> mediaControl() override;
    void networkSelection(const pf::Value& network) override;
    double observedBitrate() override;
    void postMediaOpenFailure(int32_t code) override;
    void postMediaCloseFailure() override;
    void mediaDidClose() override;
    std::optional<std::string> playlistForRequestedM3u8(const std::string& path) override;
    void selectedPlaylist(const std::string& path) override;

private:
    static pf::Ref<DuzurazPlaybackManager> manager() { return DuzurazPlaybackManager::sharedInstance(); }
};
