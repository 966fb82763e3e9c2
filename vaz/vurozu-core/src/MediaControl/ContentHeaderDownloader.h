#pragma once

#include "vaz/vurozu-core/src/Logging/Log.h"
#include "vaz/vurozu-core/src/MediaControl/ContentHeaderDownloaderManager.h"
#include "vaz/vurozu-core/src/MediaControl/IMovieHeaderDownload.h"
#include "vaz/vurozu-partners/src/Kernel/ConditionVariable.h"
#include "vaz/vurozu-partners/src/Kernel/Mutex.h"
#include "vaz/vurozu-partners/src/Kernel/Thread.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace duzuraz::ase {
class Manifest;
class ManifestStream;
}  // namespace duzuraz::ase
namespace duzuraz::http {
class HttpStreamReader;
}

namespace duzuraz::mediacontrol {

class MP4Info;

// One group of segment-index references, as a media playlist lists it.
struct SidxEntry {
    uint32_t referenceType = 0;
    uint32_t referencedSize = 0;
    double subsegmentDuration = 0;
};

// One sub-segment of the I-frame index: the bytes up to the end of its I-frame, and of its media.
struct SsixEntry {
    uint32_t moofAndIFrameSize = 0;
    uint32_t moofAndMdatSize = 0;
    double subsegmentDuration = 0;
};

// The choice of a title's CDN over the measurements of the CDNs probed in rank order: the first
// at 1024 kbit/s or more is taken at once, else the strictly fastest (ties keep the earlier).
struct CdnChoice {
    static constexpr int kLowBandwidthThreshold = 1024;

    // Notes one measurement; true when that CDN is taken at once.
    bool offer(int cdnId, int cdnRank, int measuredRtt, int measuredKbps, const std::string& ip);
    // The measurements as a JSON array.
    std::string bandwidthData() const { return "[" + records + "]"; }
    std::string reason() const { return kbps < kLowBandwidthThreshold ? "maxweightedbw" : "fastselection"; }

    int id = -1;
    int rank = -1;
    int kbps = 0;
    int rtt = 0;
    std::string records;
};

// Fetches, on a thread of its own, the beginning of one stream's file from the CDNs by range
// requests until its header and segment index are whole, and keeps what the playlists need of
// them; for a WebVTT stream, its segment-index notes. The first downloader of a title (for its
// default audio stream) also chooses the title's CDN by measuring up to three of them; the others
// fetch from the CDN it chose.
class ContentHeaderDownloader : public DURAdiroz::Thread {
public:
    static constexpr int kLowBandwidthThreshold = CdnChoice::kLowBandwidthThreshold;
    static constexpr size_t kHeaderLimit = 786432;       // no header within this many bytes is bad content
    static constexpr int64_t kWebVttIndexBytes = 13341;  // the WebVTT index lies in the file's first bytes
    static constexpr int kMaxRedirects = 5;               // repointings of the stream's URL per downloader

    // A downloader that selects the CDN when no reference is given, else takes the reference's.
    static std::shared_ptr<ContentHeaderDownloader> contentHeaderDownloaderForStream(
        const std::shared_ptr<ase::ManifestStream>& stream, int movieDuration, const std::string& trackName,
        ContentHeaderDownloader* reference);

    ContentHeaderDownloader(std::shared_ptr<ase::ManifestStream> stream, int movieDuration, bool doCdnSearch);
    ~ContentHeaderDownloader() override;

    // The throughput only chooses the reader's time-out: a slow CDN gets the longer one.
    void setFastestCdnId(int cdnId, int rank, int kbps);
    void startDownloading();
    // True once the thread's work is done.
    bool waitForFinishing(double seconds);
    // True once the selection ended (at once for a downloader that does not select); whether a
    // CDN was found shows in fastestCdnKbps (0 when none).
    bool waitForCdnSelection(double seconds);
    // Stops the work at its next request, and the request in progress.
    void cancel();
    bool isDownloadingCancelled();
    // Sends the download records not yet sent under the current user transaction.
    void sendDlreqs();
    std::vector<DURAdiroz::Log::Message> dlreqs();

    bool isDownloadingStarted() const { return mStarted; }
    bool isDownloadingSucceeded() const { return mSucceeded; }
    std::shared_ptr<ase::ManifestStream> getManifestStream() const { return mStream; }
    const std::string& trackName() const { return mTrackName; }
    void setTrackName(const std::string& name) { mTrackName = name; }
    int sectionLength() const { return mSectionLength; }
    uint64_t readerTimeoutMs() const { return static_cast<uint64_t>(mConnectTimeoutMs); }

    // What the selection found, read after waitForCdnSelection.
    CdnSelection selection();
    int fastestCdnId();
    int fastestCdnRank();
    int fastestCdnKbps();

    // The results, read after waitForFinishing.
    int cdnId() const { return mCdnId; }
    const std::string& url() const { return mUrl; }
    const std::vector<SidxEntry>& dashIndexData() const { return mIndex; }
    const std::vector<SsixEntry>& dashIFrameIndexData() const { return mIFrameIndex; }
    unsigned maxSegmentDuration() const { return mMaxSegmentDuration; }
    unsigned maxIFrameSegmentDuration() const { return mMaxIFrameSegmentDuration; }
    int movieDuration() const { return mIndexDuration; }
    uint64_t dashFirstOffset() const { return mFirstOffset; }
    uint64_t dashSidxOffset() const { return mSidxOffset; }
    uint64_t dashMoovOffset() const { return mMoovEnd; }
    uint32_t dashSidexSize() const { return mSidxSize; }
    // None until a WebVTT file's index was read (so for every other stream); empty for an index
    // without notes.
    const std::optional<std::vector<std::string>>& webVttNoteElements() const { return mNotes; }
    int64_t webVTTHeaderOffset() const { return mWebVttHeaderOffset; }

    // The bytes first..last (inclusive) of `url` as a range URL, with `random` against caches.
    static std::string urlAsRangeRequest(const std::string& url, int64_t first, int64_t last, uint32_t random);
    // The stream URL a redirected range URL stands for: the part before "/range/" and its query.
    static std::string streamUrlOfRedirect(const std::string& redirected);
    static int sectionLengthForDuration(int movieDuration);
    // 4, 6, -3 for another family, -2 when the text is no numeric address.
    static int getIPVersion(const std::string& address);
    static std::string mediaTypeToDLType(int mediaType);
    // The notes between "NOTE SegmentIndex" and "NOTE /SegmentIndex"; false when the block is
    // missing, opens the text or is not closed.
    static bool readWebVttIndex(const std::string& text, std::vector<std::string>& notes, int64_t& headerOffset);
    // False for bad content (no time scale, index tables of different lengths).
    bool setDashIndexDataFromMP4Info(const MP4Info& info);

protected:
    void Run() override;

private:

    bool downloadContentHeader();
    bool singleCdnPath(int cdnId);
    bool cdnSelectionPath();
    bool webVttPath();
    bool rangeRequest(std::string& url, int cdnId, const std::string& downloadableId, uint8_t* destination,
                      size_t length, int64_t start);
    void recordRedirectedUrl(const http::HttpStreamReader& reader, int cdnId, std::string& url);
    // Whether the bytes so far hold the whole header (and index).
    bool headerComplete(const std::vector<uint8_t>& buffer, size_t length);
    bool parseHeader(const std::vector<uint8_t>& buffer, size_t length);
    void measured(const http::HttpStreamReader& reader, uint64_t elapsedMs, uint64_t bytes);
    void finishRequest(const std::shared_ptr<http::HttpStreamReader>& reader);
    void onCdnSelected();
    bool selectionDone();
    void logFailure(const char* what, int line);
    void logBadContent(int line, const std::string& downloadableId, int cdnId, const std::string& url);
    int mediaType() const;

    std::shared_ptr<ase::ManifestStream> mStream;
    std::shared_ptr<ase::Manifest> mManifest;
    uint32_t mMovieId = 0;
    std::string mTrackName;
    const bool mDoCdnSelection;
    int mSectionLength;
    int mConnectTimeoutMs;
    int mConnectRetries;
    std::atomic<bool> mStarted{false};
    std::atomic<bool> mCancelled{false};
    std::atomic<bool> mSucceeded{false};

    DURAdiroz::Mutex mReaderMutex;
    std::shared_ptr<http::HttpStreamReader> mReader;
    std::vector<DURAdiroz::Log::Message> mDlreqs;  // under mReaderMutex

    DURAdiroz::Mutex mDoneMutex;
    DURAdiroz::ConditionVariable mDoneCondition;
    bool mDone = false;
    DURAdiroz::Mutex mSelectionMutex;
    DURAdiroz::ConditionVariable mSelectionCondition;
    bool mSelectionDone;

    bool mFoundSidx = false;
    bool mFoundSsix = false;
    int mRtt = 0;
    int mKbps = 0;
    std::string mIp;
    int mRedirects = 0;

    int mFastestCdnId = -1;
    int mFastestCdnRank = -1;
    int mFastestCdnKbps = 0;
    int mFastestCdnRtt = 0;
    CdnChoice mChoice;  // under mSelectionMutex
    std::string mCdnBandwidthData;
    std::string mCdnSelReason;
    int mIpVersion = 0;

    int mCdnId = -1;
    std::string mUrl;
    std::vector<SidxEntry> mIndex;
    std::vector<SsixEntry> mIFrameIndex;
    unsigned mMaxSegmentDuration = 0;
    unsigned mMaxIFrameSegmentDuration = 0;
    int mIndexDuration = 0;
    uint64_t mFirstOffset = 0;
    uint64_t mSidxOffset = 0;
    uint64_t mMoovEnd = 0;
    uint32_t mSidxSize = 0;
    std::optional<std::vector<std::string>> mNotes;
    int64_t mWebVttHeaderOffset = -1;
};

// The header download from the CDNs, as the library installs it while it runs.
class CdnMovieHeaderDownload : public IMovieHeaderDownload {
public:
    bool downloadMovieHeaders(MovieHeaderDownloader& record) override;
};

}  // namespace duzuraz::mediacontrol
