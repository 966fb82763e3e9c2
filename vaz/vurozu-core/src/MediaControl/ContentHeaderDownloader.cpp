/*
 * Downloads the start of a media stream on its own thread until the segment index is in memory,
 * then turns it into index tables, durations and offsets. Timed text takes a shorter path that
 * reads an index from WebVTT notes. A downloader made without a reference also picks the CDN by
 * timing requests, and later ones copy its choice. Waiters are woken in two steps, first for the
 * CDN choice and then for the end of the work. `mReaderMutex` guards the current reader and the
 * request records, `mSelectionMutex` the published choice, and `mDoneMutex` the end flag.
 */
#include "vaz/vurozu-core/src/MediaControl/ContentHeaderDownloader.h"

#include "vaz/vurozu-core/src/Configuration/SystemData.h"
#include "vaz/vurozu-core/src/Logging/TraceArea.h"
#include "vaz/vurozu-core/src/MediaControl/MP4Atom.h"
#include "vaz/vurozu-core/src/MediaControl/MP4Feed.h"
#include "vaz/vurozu-core/src/MediaControl/MP4Parser.h"
#include "vaz/vurozu-core/src/Streaming/Manifest.h"
#include "vaz/vurozu-core/src/Streaming/ManifestStream.h"
#include "vaz/vurozu-core/src/Streaming/ManifestTrack.h"
#include "vaz/vurozu-device/velorn/DuzurazHost.h"
#include "vaz/vurozu-device/velorn/DuzurazPlaylistHost.h"
#include "vaz/vurozu-partners/src/HttpClient/HttpStreamReader.h"
#include "vaz/vurozu-partners/src/Kernel/Clock.h"
#include "vaz/vurozu-partners/src/Kernel/Lock.h"

#include <netdb.h>
#include <sys/random.h>
#include <sys/socket.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>

namespace duzuraz::mediacontrol {

namespace Log = DURAdiroz::Log;
using DURAdiroz::ScopedLock;
using DURAdiroz::Time;

namespace {

// Each CDN is timed on a section of this same size, which keeps the measured speeds comparable.
constexpr size_t kSelectionSection = 65536;

std::shared_ptr<DuzurazPlaylistHost> playlist() { return DuzurazPlaylistHost::sharedInstance(); }

// Reads one setting through a pointer to a getter; the fallback applies just when there is no host
// object.
template <typename Value>
Value setting(Value (DuzurazHost::*read)() const, Value fallback) {
    std::shared_ptr<DuzurazHost> host = DuzurazHost::sharedInstance();
    return host ? ((*host).*read)() : fallback;
}

// A generator per thread, seeded from the kernel, for the range URLs' cache breakers.
uint32_t randomNumber() {
    thread_local std::mt19937 generator([] {
        uint32_t seed = 0;
        // A short or failed kernel read falls back to the clock. That is enough here, as the
        // number merely makes URLs differ.
        if (getrandom(&seed, sizeof seed, 0) != static_cast<ssize_t>(sizeof seed))
            seed = static_cast<uint32_t>(DURAdiroz::Clock::monoMs());
        return seed;
    }());
    return generator();
}

// Log lines name a URL by scheme, host and path: its query may carry credentials of the CDN.
std::string withoutQuery(const std::string& url) { return url.substr(0, url.find('?')); }

// The text between the first "?" and a second one.
std::string queryOf(const std::string& url) {
    // "p?a=1?b=2" gives "a=1", and a URL without "?" gives an empty string.
    const size_t mark = url.find('?');
    if (mark == std::string::npos) return std::string();
    const size_t end = url.find('?', mark + 1);
    return url.substr(mark + 1, end == std::string::npos ? std::string::npos : end - mark - 1);
}

bool isHttps(const std::string& url) { return url.rfind("https://", 0) == 0 || url.rfind("HTTPS://", 0) == 0; }

// Seconds to whole seconds: to nearest when the facade asks for it, else up.
unsigned rounded(double seconds) {
    // 4.4 seconds gives 4 when rounding to nearest and 5 when rounding up. Without a host the
    // result is to nearest.
    return static_cast<unsigned>(setting(&DuzurazHost::roundForTargetDuration, true) ? std::lround(seconds)
                                                                                    : std::ceil(seconds));
}

// Waits on `condition` until `done` holds or `seconds` have passed; true when it holds. The
// deadline is taken once: a wake-up that finds nothing done waits only for what is left.
bool waitFor(DURAdiroz::Mutex& mutex, DURAdiroz::ConditionVariable& condition, const bool& done, double seconds) {
    // `done` is a reference to the caller's flag and is read again under the mutex after each
    // wake-up, so it must be written under that same mutex.
    ScopedLock guard(mutex);
    const uint64_t ms = seconds > 0 ? static_cast<uint64_t>(seconds * 1000) : 0;
    // Zero, negative or sub-millisecond waits just report the flag's present state.
    if (ms == 0) return done;
    const Time deadline = Time::mono() + Time::fromMs(ms);
    while (!done) {
        const Time left = deadline - Time::mono();
        if (left.ms() == 0) break;
        if (condition.wait(&mutex, left) == DZErr_TimedOut) break;
    }
    return done;
}

}  // namespace

// Without a reference the new downloader searches for a CDN itself. With one it copies the values
// the reference holds at this moment, so the reference's selection should have ended before this
// call.
std::shared_ptr<ContentHeaderDownloader> ContentHeaderDownloader::contentHeaderDownloaderForStream(
    const std::shared_ptr<ase::ManifestStream>& stream, int movieDuration, const std::string& trackName,
    ContentHeaderDownloader* reference) {
    auto downloader = std::make_shared<ContentHeaderDownloader>(stream, movieDuration, reference == nullptr);
    downloader->setTrackName(trackName);
    if (reference) {
        downloader->setFastestCdnId(reference->fastestCdnId(), reference->fastestCdnRank(), reference->fastestCdnKbps());
    } else {
        // -1 stands for no CDN found yet, and a speed of 0 keeps the normal connect timeout.
        downloader->setFastestCdnId(-1, -1, 0);
    }
    return downloader;
}

// `mSelectionDone` starts out true when no search is wanted, so nobody waits for a choice that
// will not be made. The movie id comes from the manifest and is what lets the manager stop this
// download; text that is not a number gives 0.
ContentHeaderDownloader::ContentHeaderDownloader(std::shared_ptr<ase::ManifestStream> stream, int movieDuration,
                                                 bool doCdnSearch)
    : Thread("ContentHeaderDownloader"),
      mStream(std::move(stream)),
      mDoCdnSelection(doCdnSearch),
      mSectionLength(sectionLengthForDuration(movieDuration)),
      mConnectTimeoutMs(setting(&DuzurazHost::connectTimeoutMS, 6000)),
      mConnectRetries(setting(&DuzurazHost::connectRetries, 3)),
      mSelectionDone(!doCdnSearch) {
    std::shared_ptr<DuzurazPlaylistHost> host = playlist();
    if (mStream && host) mManifest = host->getManifestPtrFromStreamPtr(*mStream);
    if (mManifest) mMovieId = static_cast<uint32_t>(std::strtoul(mManifest->getMovieId().c_str(), nullptr, 10));
}

// The thread uses this object's members, so it must have ended before they are destroyed.
// Cancelling first aborts a running request, so the wait need not last until that request ends by
// itself.
ContentHeaderDownloader::~ContentHeaderDownloader() {
    cancel();
    (void)Wait();
}

// The result is the size of each range request on the single-CDN path, so larger sections mean
// fewer requests for a long header. The limits are exclusive: 4499 gives 65536 and 4500 gives
// 131072.
int ContentHeaderDownloader::sectionLengthForDuration(int movieDuration) {
    if (movieDuration < 4500) return 65536;
    if (movieDuration < 9000) return 131072;
    if (movieDuration < 12600) return 196608;
    return 786432;
}

// Call it before `startDownloading`: it takes no lock, and the thread reads these fields. Speeds
// from 1 to 786431 select the slow connect timeout, while 0, meaning unknown, selects the normal
// one.
void ContentHeaderDownloader::setFastestCdnId(int cdnId, int rank, int kbps) {
    mFastestCdnId = cdnId;
    mFastestCdnRank = rank;
    mConnectTimeoutMs = kbps >= 1 && kbps <= 786431 ? setting(&DuzurazHost::connectTimeoutSlowMS, 16000)
                                                    : setting(&DuzurazHost::connectTimeoutMS, 6000);
}

void ContentHeaderDownloader::startDownloading() {
    // The exchange lets one caller through even when two threads call at once; later calls do
    // nothing.
    if (mStarted.exchange(true)) return;
    if (Start() != DZErr_OK) {
        // No thread: the work ends failed at once, and whoever waits for it learns so.
        if (mDoCdnSelection) onCdnSelected();
        ScopedLock guard(mDoneMutex);
        mDone = true;
        mDoneCondition.broadcast();
    }
}

bool ContentHeaderDownloader::waitForFinishing(double seconds) {
    return waitFor(mDoneMutex, mDoneCondition, mDone, seconds);
}

// True means that the selection has ended, not that it found a CDN; when none answered,
// `fastestCdnId` is -1.
bool ContentHeaderDownloader::waitForCdnSelection(double seconds) {
    if (!mDoCdnSelection) return true;
    return waitFor(mSelectionMutex, mSelectionCondition, mSelectionDone, seconds);
}

void ContentHeaderDownloader::cancel() {
    // The flag is set before the lock is taken. A request checks it under the same mutex just
    // before storing its reader, so either the request sees the flag or the code below finds the
    // reader and aborts it.
    mCancelled = true;
    ScopedLock guard(mReaderMutex);
    if (mReader) mReader->abort();
}

// There are two ways to stop: this object's own flag, and the manager, which can call off the
// downloads of a movie.
bool ContentHeaderDownloader::isDownloadingCancelled() {
    if (mCancelled) return true;
    return ContentHeaderDownloaderManager::sharedInstance()->shouldAbortDownload(mMovieId);
}

void ContentHeaderDownloader::sendDlreqs() {
    std::shared_ptr<config::SystemData> data = config::SystemDataRegistry::instance().get();
    const std::string current = std::to_string(data ? data->xid() : 0);
    std::vector<Log::Message> due;
    {
        // A record keeps the transaction it went out under, so a second call under the same
        // transaction sends nothing again.
        ScopedLock guard(mReaderMutex);
        for (Log::Message& record : mDlreqs) {
            auto xid = record.tags.find("xid");
            if (xid != record.tags.end() && xid->second == current) continue;
            record.tags["xid"] = current;
            due.push_back(record);
        }
    }
    // Copies are sent after the lock is released, so a slow send does not hold up the download
    // thread or a `cancel`.
    for (Log::Message& record : due) record.send();
}

std::vector<Log::Message> ContentHeaderDownloader::dlreqs() {
    ScopedLock guard(mReaderMutex);
    return mDlreqs;
}

// Taken under one lock so that the id, round-trip time and speed belong to the same CDN.
CdnSelection ContentHeaderDownloader::selection() {
    ScopedLock guard(mSelectionMutex);
    return {mFastestCdnId, mFastestCdnRtt, mFastestCdnKbps, mCdnBandwidthData, mCdnSelReason, kLowBandwidthThreshold,
            mIpVersion};
}

int ContentHeaderDownloader::fastestCdnId() {
    ScopedLock guard(mSelectionMutex);
    return mFastestCdnId;
}

int ContentHeaderDownloader::fastestCdnRank() {
    ScopedLock guard(mSelectionMutex);
    return mFastestCdnRank;
}

int ContentHeaderDownloader::fastestCdnKbps() {
    ScopedLock guard(mSelectionMutex);
    return mFastestCdnKbps;
}

// AI_NUMERICHOST makes this pure parsing with no name lookup. A text that is not a numeric
// address, such as an empty one, gives -2, and another address family gives -3.
int ContentHeaderDownloader::getIPVersion(const std::string& address) {
    addrinfo hints{};
    hints.ai_flags = AI_NUMERICHOST;
    addrinfo* found = nullptr;
    if (getaddrinfo(address.c_str(), nullptr, &hints, &found) != 0 || !found) return -2;
    const int family = found->ai_family;
    freeaddrinfo(found);
    return family == AF_INET ? 4 : family == AF_INET6 ? 6 : -3;
}

// Any type other than 0 and 2 is reported as video, also the -1 of a missing stream.
std::string ContentHeaderDownloader::mediaTypeToDLType(int mediaType) {
    return mediaType == 0 ? "audio" : mediaType == 2 ? "timedtext" : "video";
}

// Both ends are inclusive. "p/a?k=1" with 0, 65535 and 7 becomes "p/a/range/0-65535?k=1&random=7".
std::string ContentHeaderDownloader::urlAsRangeRequest(const std::string& url, int64_t first, int64_t last,
                                                       uint32_t random) {
    const std::string base = url.substr(0, url.find('?'));
    const bool slash = !base.empty() && base.back() == '/';
    return base + (slash ? "range/" : "/range/") + std::to_string(first) + "-" + std::to_string(last) + "?" +
           queryOf(url) + "&random=" + std::to_string(random);
}

// Undoes `urlAsRangeRequest`, so the next section can be asked for from the new place:
// "q/a/range/0-65535?k=1&random=7" gives "q/a?k=1".
std::string ContentHeaderDownloader::streamUrlOfRedirect(const std::string& redirected) {
    const size_t range = redirected.find("/range/");
    std::string head = redirected.substr(0, range);
    if (range == std::string::npos) head = head.substr(0, head.find('?'));
    std::string query = queryOf(redirected);
    // The cache breaker is this client's own, made afresh for every request: it is no part of the stream's URL.
    const size_t random = query.rfind("random=");
    // Removed just when it is a whole parameter, made of digits and last in the query; a similar
    // parameter set by the server stays.
    if (random != std::string::npos && (random == 0 || query[random - 1] == '&') &&
        query.find_first_not_of("0123456789", random + 7) == std::string::npos)
        query.erase(random == 0 ? 0 : random - 1);
    return query.empty() ? head : head + "?" + query;
}

int ContentHeaderDownloader::mediaType() const { return mStream ? mStream->getMimeType().getMediaType() : -1; }

// Every way out of the download passes through here, so both groups of waiters are released on
// failure and cancellation too.
void ContentHeaderDownloader::Run() {
    const bool succeeded = downloadContentHeader();
    // Stored before `mDone` is set, so whoever is woken by the end finds the result in place.
    mSucceeded = succeeded;
    // The search ended early, or never ran because the stream is timed text. A provisional best
    // CDN is wiped so that waiters see no choice instead of a half-made one.
    if (mDoCdnSelection && !selectionDone()) {
        {
            // This block ends before `onCdnSelected`, which locks the same mutex.
            ScopedLock guard(mSelectionMutex);
            mFastestCdnId = -1;
            mFastestCdnKbps = 0;
            mFastestCdnRank = -1;
            mFastestCdnRtt = 0;
        }
        onCdnSelected();
    }
    {
        ScopedLock guard(mDoneMutex);
        mDone = true;
        mDoneCondition.broadcast();
    }
    if (!succeeded) logFailure("content header downloading failed", __LINE__);
}

// Timed text is tested first, so it doesn't probe CDNs even when a search was asked for.
bool ContentHeaderDownloader::downloadContentHeader() {
    if (!mStream || !playlist()) return false;
    if (mediaType() == 2) return webVttPath();
    if (mDoCdnSelection) return cdnSelectionPath();
    return singleCdnPath(mFastestCdnId);
}

void ContentHeaderDownloader::logFailure(const char* what, int line) {
    Log::error(DURAdiroz::TRACE_MEDIACONTROL, "%s (line %d): %s. media type:%d, bit rate:%d, playback is dash",
               __func__, line, what, mediaType(), mStream ? mStream->getNominalBitrate() : 0);
}

void ContentHeaderDownloader::logBadContent(int line, const std::string& downloadableId, int cdnId,
                                            const std::string& url) {
    Log::error(DURAdiroz::TRACE_MEDIACONTROL,
               "%s (line %d): dash content header downloading failed to find movie header. BAD CONTENT??? "
               "downloadable id: %s, cdnid:%d, url:%s, media type:%d, bit rate:%d",
               __func__, line, downloadableId.c_str(), cdnId, withoutQuery(url).c_str(), mediaType(),
               mStream->getNominalBitrate());
}

// Bits per millisecond equal kilobits per second: 65536 bytes in 100 ms give 524288 / 100 = 5242.
void ContentHeaderDownloader::measured(const http::HttpStreamReader& reader, uint64_t elapsedMs, uint64_t bytes) {
    // A request answered within its first millisecond counts as one millisecond.
    const uint64_t ms = elapsedMs == 0 ? 1 : elapsedMs;
    mKbps = static_cast<int>(bytes * 8 / ms);
    mIp = reader.getIp();
    mIpVersion = getIPVersion(mIp);
}

// The log record is kept for failed requests as well. Dropping `mReader` under the lock means a
// later `cancel` no longer touches a finished reader.
void ContentHeaderDownloader::finishRequest(const std::shared_ptr<http::HttpStreamReader>& reader) {
    reader->close();
    ScopedLock guard(mReaderMutex);
    mDlreqs.push_back(reader->getDlreq());
    mReader.reset();
}

// Fetches exactly `length` bytes at `start`, so `destination` must have room for them. `url` is
// also an output: after a redirect it holds the new address for the caller's next section.
bool ContentHeaderDownloader::rangeRequest(std::string& url, int cdnId, const std::string& downloadableId,
                                           uint8_t* destination, size_t length, int64_t start) {
    const int64_t last = start + static_cast<int64_t>(length) - 1;
    const std::string range = urlAsRangeRequest(url, start, last, randomNumber());
    auto reader = std::make_shared<http::HttpStreamReader>();
    reader->setTimeout(static_cast<uint64_t>(mConnectTimeoutMs));
    reader->setMaxRetries(static_cast<uint32_t>(mConnectRetries < 0 ? 0 : mConnectRetries));
    {
        ScopedLock guard(mReaderMutex);
        // The other half of the handshake with `cancel`: nothing is opened once the flag is set.
        if (mCancelled) return false;
        mReader = reader;
    }
    reader->open(static_cast<uint32_t>(cdnId), mediaTypeToDLType(mediaType()), downloadableId, range, start, last,
                 true);
    // The clock starts after `open` returns, so the time spent in it does not count against the
    // speed.
    const uint64_t began = DURAdiroz::Clock::monoMs();
    mRtt = reader->getRtt();
    // Cleared first so that a failed request leaves 0 and not the speed of the one before.
    mKbps = 0;
    const int status = reader->getLastHttpErr();
    bool ok = reader->good() && (status == 200 || status == 206) && reader->size() >= static_cast<int64_t>(length);
    if (ok) {
        // Exactly the section: an answer longer than asked is not read past it.
        reader->read(reinterpret_cast<char*>(destination), static_cast<std::streamsize>(length));
        ok = reader->good() && reader->gcount() == static_cast<std::streamsize>(length);
    }
    if (ok) {
        // A redirect is recorded just for a request that delivered its section in full, so a
        // failing target is not remembered.
        recordRedirectedUrl(*reader, cdnId, url);
        measured(*reader, DURAdiroz::Clock::monoMs() - began, length);
    }
    finishRequest(reader);
    return ok;
}

// Changes nothing when there was no redirect, when the address comes out the same, or once this
// downloader has followed `kMaxRedirects` of them, which ends a chain that keeps moving.
void ContentHeaderDownloader::recordRedirectedUrl(const http::HttpStreamReader& reader, int cdnId, std::string& url) {
    const std::string redirected = reader.redirectedUrl();
    if (redirected.empty()) return;
    // A move away from https would hand the stream to anyone on the path.
    if (!isHttps(redirected)) return;
    const std::string moved = streamUrlOfRedirect(redirected);
    if (moved == url || mRedirects >= kMaxRedirects) return;
    ++mRedirects;
    if (std::shared_ptr<DuzurazPlaylistHost> host = playlist()) host->setRedirectedUrl(*mStream, cdnId, moved);
    url = moved;
}

// Scans from the first byte again after each section, so the flags are reset each time. For sidx,
// 0 marks the box as found, 1 ends the fetching without it, and other results ask for another
// section. Media type 1 must also get a result of 0 or more for ssix, so its header may need more
// sections than an audio one.
bool ContentHeaderDownloader::headerComplete(const std::vector<uint8_t>& buffer, size_t length) {
    mFoundSidx = mFoundSsix = false;
    const int sidx = MP4Parser::scanForBox(buffer.data(), length, kMP4BoxSidx);
    if (sidx == 1) return true;
    if (sidx != 0) return false;
    mFoundSidx = true;
    if (mediaType() != 1) return true;
    const int ssix = MP4Parser::scanForBox(buffer.data(), length, kMP4BoxSsix);
    if (ssix == 0) mFoundSsix = true;
    return ssix >= 0;
}

// Relies on the flags of the last `headerComplete` call: the parser is given ssix if that box was
// found, else sidx.
bool ContentHeaderDownloader::parseHeader(const std::vector<uint8_t>& buffer, size_t length) {
    MP4Parser parser(mFoundSsix ? kMP4BoxSsix : kMP4BoxSidx);
    parser.Init(MP4FeedType_memory, buffer.data(), length);
    return parser.Parse() == 1 && setDashIndexDataFromMP4Info(parser.getInfo());
}

// Builds two tables from the parsed boxes: one I-frame entry per ssix entry, and a coarser index
// that joins subsegments in fives. The checks come before the clearing, so refused data leaves the
// earlier tables alone.
bool ContentHeaderDownloader::setDashIndexDataFromMP4Info(const MP4Info& info) {
    const double scale = info.timeScale;
    // A zero time scale would make every duration infinite.
    if (info.timeScale == 0) return false;
    const auto& sidx = info._sidx_index_table;
    const auto& ssix = info._ssix_index_table;
    // The two tables are read side by side by position below, so their lengths must agree; an
    // empty ssix table is allowed.
    if (!ssix.empty() && ssix.size() != sidx.size()) return false;
    mIFrameIndex.clear();
    mIndex.clear();
    for (size_t i = 0; i < ssix.size(); ++i)
        mIFrameIndex.push_back({ssix[i].firstRangeSize, ssix[i].secondRangeSize, sidx[i].subsegmentDuration / scale});
    uint64_t largestSingle = 0, largestGroup = 0, total = 0;
    // Twelve subsegments give three entries, of 5, 5 and 2. An entry takes its reference type from
    // the first of its group and adds up the sizes and durations.
    for (size_t at = 0; at < sidx.size(); at += 5) {
        SidxEntry entry;
        entry.referenceType = sidx[at].referenceType;
        uint64_t group = 0;
        for (size_t i = at; i < sidx.size() && i < at + 5; ++i) {
            entry.referencedSize += sidx[i].referencedSize;
            group += sidx[i].subsegmentDuration;
            largestSingle = std::max<uint64_t>(largestSingle, sidx[i].subsegmentDuration);
        }
        entry.subsegmentDuration = static_cast<double>(group) / scale;
        largestGroup = std::max(largestGroup, group);
        total += group;
        mIndex.push_back(entry);
    }
    // With a time scale of 1000 and five subsegments of 2002, the longest single one is 2.002 s
    // and the group 10.01 s: to nearest that is 2 and 10, rounded up 3 and 11.
    mMaxIFrameSegmentDuration = rounded(static_cast<double>(largestSingle) / scale);
    mMaxSegmentDuration = rounded(static_cast<double>(largestGroup) / scale);
    mIndexDuration = static_cast<int>(std::ceil(static_cast<double>(total) / scale));
    mFirstOffset = info.firstOffset;
    mSidxOffset = info.sidxOffset;
    mSidxSize = info.sidxSize;
    mMoovEnd = info.moovOffset + info.moovSize;
    return true;
}

// Appends section after section from one CDN until the header is complete. With sections of 65536
// bytes the requests are 0-65535, 65536-131071 and so on.
bool ContentHeaderDownloader::singleCdnPath(int cdnId) {
    std::shared_ptr<DuzurazPlaylistHost> host = playlist();
    std::string url = host->getStreamUrlForCdnId(*mStream, cdnId);
    if (url.empty()) return false;
    const std::string downloadableId = host->getStreamDownloadableId(*mStream);
    const size_t section = static_cast<size_t>(mSectionLength);
    std::vector<uint8_t> buffer(section);
    size_t total = 0;
    for (;;) {
        if (isDownloadingCancelled()) return false;
        if (!rangeRequest(url, cdnId, downloadableId, buffer.data() + total, section, static_cast<int64_t>(total)))
            return false;
        total += section;
        if (headerComplete(buffer, total)) break;
        // Tested after the scan, so a header that ends within the last permitted section is still
        // accepted.
        if (total >= kHeaderLimit) {
            logBadContent(__LINE__, downloadableId, cdnId, url);
            return false;
        }
        // Resizing keeps the bytes already fetched but may move them, which is why the destination
        // is worked out anew for each request.
        buffer.resize(total + section);
    }
    if (isDownloadingCancelled() || !parseHeader(buffer, total)) return false;
    mCdnId = cdnId;
    mUrl = url;
    ScopedLock guard(mSelectionMutex);
    // The speed of the last request replaces the copied one, under the lock because other threads
    // read it through the getters.
    mFastestCdnKbps = mKbps;
    return true;
}

bool ContentHeaderDownloader::selectionDone() {
    ScopedLock guard(mSelectionMutex);
    return mSelectionDone;
}

// The first call fixes the choice and later ones return at once. The fastest-CDN fields must be
// set before it, since waiters read them as soon as they wake.
void ContentHeaderDownloader::onCdnSelected() {
    ScopedLock guard(mSelectionMutex);
    if (mSelectionDone) return;
    mCdnBandwidthData = mChoice.bandwidthData();
    // A speed at or above the threshold means the search stopped early at a fast CDN; below it,
    // the best of the probes was taken, or none answered.
    mCdnSelReason = mFastestCdnKbps < kLowBandwidthThreshold ? "maxweightedbw" : "fastselection";
    mSelectionDone = true;
    mSelectionCondition.broadcast();
}

// Finds the CDN and fetches the header with the same requests. Up to three CDNs in ranking order
// are asked for one section each. While the header is incomplete, a section that arrives extends
// it, whichever CDN sent it; later answers are just timed. The first fast CDN ends the search,
// otherwise the best one measured wins, and the chosen CDN delivers what is still missing.
bool ContentHeaderDownloader::cdnSelectionPath() {
    std::shared_ptr<DuzurazPlaylistHost> host = playlist();
    const std::string downloadableId = host->getStreamDownloadableId(*mStream);
    mSectionLength = static_cast<int>(kSelectionSection);
    const size_t section = kSelectionSection;
    std::vector<uint8_t> buffer(section);
    std::vector<uint8_t> scratch(section);
    size_t total = 0;
    int probes = 0;
    int nextCdn = 0, nextRank = 0;
    bool complete = false;
    bool badContent = false;
    std::string lastUrl;
    while (!selectionDone()) {
        if (isDownloadingCancelled()) return false;
        int cdn = 0;
        int cdnRank = 0;
        // The call works on copies, so the place in the ranking moves on just when another CDN was
        // found.
        int candidate = nextCdn, candidateRank = nextRank;
        const bool probe = probes < 3 && host->getNextCdnIdInRankingOrder(*mStream, candidate, candidateRank);
        if (probe) {
            nextCdn = cdn = candidate;
            nextRank = cdnRank = candidateRank;
        } else {
            cdn = mFastestCdnId;
            cdnRank = mFastestCdnRank;
            // No CDN is left to try, so the best so far becomes final. With an incomplete header
            // the loop goes on below with that CDN.
            onCdnSelected();
            if (complete || badContent || mFastestCdnId == -1) break;
        }
        std::string url = host->getStreamUrlForCdnId(*mStream, cdn);
        if (url.empty()) {
            // A CDN without a URL for this stream is passed over and does not use up one of the
            // three probes.
            if (probe) continue;
            return false;
        }
        if (probe) ++probes;
        for (;;) {
            if (isDownloadingCancelled()) return false;
            // Once the header is complete, or given up on, further probes write to `scratch` so
            // that they can't damage the collected bytes.
            const bool measureOnly = complete || badContent;
            uint8_t* destination = measureOnly ? scratch.data() : buffer.data() + total;
            const int64_t start = measureOnly ? 0 : static_cast<int64_t>(total);
            const bool ok = rangeRequest(url, cdn, downloadableId, destination, section, start);
            // Noted before the result is offered, since the offer may close the selection.
            const bool open = !selectionDone();
            // During the search a failure costs just this CDN its turn; once the choice is made
            // there is no other to turn to. A speed that comes out as 0 counts as a failure too.
            if (!ok || mKbps == 0) {
                if (open) break;
                return false;
            }
            lastUrl = url;
            if (!measureOnly) {
                total += section;
                complete = headerComplete(buffer, total);
                if (!complete && total >= kHeaderLimit) {
                    logBadContent(__LINE__, downloadableId, cdn, url);
                    // The search still runs to its end, since the CDN choice is useful to other
                    // downloaders even though this one will fail.
                    badContent = true;
                } else if (!complete) {
                    buffer.resize(total + section);
                }
            }
            if (open) {
                bool takenNow = false;
                {
                    ScopedLock guard(mSelectionMutex);
                    takenNow = mChoice.offer(cdn, cdnRank, mRtt, mKbps, mIp);
                    mFastestCdnId = mChoice.id;
                    mFastestCdnRank = mChoice.rank;
                    mFastestCdnKbps = mChoice.kbps;
                    mFastestCdnRtt = mChoice.rtt;
                }
                if (takenNow) {
                    // No break follows: if the header is still incomplete, the inner loop stays
                    // with this fast CDN.
                    onCdnSelected();
                } else {
                    if (mFastestCdnId == cdn) mCdnId = cdn;
                    break;  // one request per CDN while choosing
                }
            }
            if (complete || badContent) break;
        }
    }
    if (!complete || badContent || isDownloadingCancelled()) return false;
    if (!parseHeader(buffer, total)) return false;
    mCdnId = mFastestCdnId;
    // The stream is served by the CDN chosen, also when the last probe went elsewhere.
    const std::string chosen = host->getStreamUrlForCdnId(*mStream, mFastestCdnId);
    mUrl = chosen.empty() ? lastUrl : chosen;
    return true;
}

// Adds the measurement to the log list and keeps it if it is better. Below the threshold a CDN
// must be strictly faster to win, so 900, 1500, 1500 keeps the second and a tie goes to the better
// ranked. At or above the threshold it wins outright, and the true result tells the caller to stop
// probing.
bool CdnChoice::offer(int cdnId, int cdnRank, int measuredRtt, int measuredKbps, const std::string& ip) {
    char record[256];
    std::snprintf(record, sizeof record, R"({"id":%d,"ip":"%s","rtt":%d,"bw":%d})", cdnId, ip.c_str(), measuredRtt,
                  measuredKbps);
    if (!records.empty()) records += ",";
    records += record;
    const bool fast = measuredKbps >= kLowBandwidthThreshold;
    if (fast || measuredKbps > kbps) {
        id = cdnId;
        rank = cdnRank;
        kbps = measuredKbps;
        rtt = measuredRtt;
    }
    return fast;
}

// Collects the segment notes between the two index markers. Both markers are needed, and a start
// marker at offset 0 is refused, as the file's header has to come before it.
bool ContentHeaderDownloader::readWebVttIndex(const std::string& text, std::vector<std::string>& notes,
                                              int64_t& headerOffset) {
    notes.clear();
    const size_t at = text.find("NOTE SegmentIndex");
    headerOffset = at == std::string::npos ? -1 : static_cast<int64_t>(at);
    if (at == std::string::npos || at == 0) return false;
    std::istringstream lines(text);
    std::string line;
    bool inIndex = false;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        if (line.find("NOTE /SegmentIndex") != std::string::npos) return true;
        if (line.find("NOTE SegmentIndex") != std::string::npos) {
            inIndex = true;
            continue;
        }
        if (!inIndex || line.find('@') == std::string::npos) continue;
        // A line with "@" but no segment note is no index entry.
        const size_t note = line.find("NOTE Segment=");
        if (note == std::string::npos) continue;
        // 13 is the length of "NOTE Segment=", so "NOTE Segment=1 5@900" yields "1 5@900".
        notes.push_back(line.substr(note + 13));
    }
    // The end marker did not come, so the index was cut off; the partial list is dropped.
    notes.clear();
    return false;
}

// Needs a single request to the track's default URL, sent without the "/range/" form. Old notes
// are cleared first, so a failure leaves none behind.
bool ContentHeaderDownloader::webVttPath() {
    std::shared_ptr<DuzurazPlaylistHost> host = playlist();
    std::shared_ptr<ase::ManifestTrack> track = mStream->getTrack();
    mNotes.reset();
    if (!track) return false;
    const int cdnId = host->getTrackDefaultUrlCdnId(*track);
    const std::string url = host->getTrackDefaultUrl(*track);
    const std::string downloadableId = host->getTrackDefaultDownloadableId(*track);
    auto reader = std::make_shared<http::HttpStreamReader>();
    reader->setTimeout(static_cast<uint64_t>(mConnectTimeoutMs));
    reader->setMaxRetries(static_cast<uint32_t>(mConnectRetries < 0 ? 0 : mConnectRetries));
    {
        ScopedLock guard(mReaderMutex);
        if (mCancelled) return false;
        mReader = reader;
    }
    reader->open(static_cast<uint32_t>(cdnId), "timedtext", downloadableId, url, 0, kWebVttIndexBytes - 1, true);
    const uint64_t began = DURAdiroz::Clock::monoMs();
    mRtt = reader->getRtt();
    bool ok = false;
    const int64_t size = reader->size();
    // The index lies in the file's first bytes; a larger answer is not read at all.
    if (size > 0 && size <= kWebVttIndexBytes && !isDownloadingCancelled()) {
        std::string text(static_cast<size_t>(size), '\0');
        reader->read(text.data(), size);
        if (reader->gcount() == size) {
            uint64_t elapsed = DURAdiroz::Clock::monoMs() - began;
            const int64_t transfer = reader->getStartTransferTime();
            // Waiting for the first byte is taken off the transfer time: 120 ms in all with a
            // start at 80 ms counts as 40 ms. A start time not below the total is ignored.
            if (transfer >= 0 && static_cast<uint64_t>(transfer) < elapsed) elapsed -= static_cast<uint64_t>(transfer);
            measured(*reader, elapsed, static_cast<uint64_t>(size));
            std::vector<std::string> notes;
            ok = readWebVttIndex(text, notes, mWebVttHeaderOffset) && !isDownloadingCancelled();
            if (ok) mNotes = std::move(notes);
        }
    }
    if (ok) {
        mCdnId = cdnId;
        mUrl = url;
    }
    // Reached on success and failure alike, so the request's log record is kept in both cases.
    finishRequest(reader);
    return ok;
}

}  // namespace duzuraz::mediacontrol
