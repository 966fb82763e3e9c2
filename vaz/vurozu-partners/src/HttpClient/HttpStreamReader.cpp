#include "vaz/vurozu-partners/src/HttpClient/HttpStreamReader.h"

#include "vaz/vurozu-core/src/Base/LexicalCast.h"
#include "vaz/vurozu-core/src/MediaControl/MediaControlInternal.h"
#include "vaz/vurozu-device/velorn/DuzurazHost.h"
#include "vaz/vurozu-partners/src/HttpClient/HttpLib.h"
#include "vaz/vurozu-partners/src/HttpClient/IHttpStream.h"

#include <algorithm>
#include <cctype>
#include <locale>

namespace duzuraz::http {

using DURAdiroz::ScopedLock;
using DURAdiroz::Time;
namespace Log = DURAdiroz::Log;

namespace {

constexpr uint64_t kFirstBackOffMs = 3000;
constexpr uint64_t kReconnectPauseMs = 3000;
constexpr int kReadPasses = 20;

std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string rangeText(int64_t start, int64_t end) {
    std::string text = DURAdiroz::lexicalCast<std::string, 10>(start) + "-";
    if (end >= 0) text += DURAdiroz::lexicalCast<std::string, 10>(end);
    return text;
}

}  // namespace

HttpStreamReaderBuf::HttpStreamReaderBuf() : mStream(HttpLib::getStream(false)) { setg(mEmpty, mEmpty, mEmpty); }

HttpStreamReaderBuf::~HttpStreamReaderBuf() = default;

void HttpStreamReaderBuf::fillStats() {
    mStats.downloadType = mDownloadType;
    mStats.cdnId = mCdnId;
    mStats.downloadId = mDownloadId;
    mStats.url1 = mUrl;
    mStats.range = rangeText(mRangeStart, mRangeEnd);
}

bool HttpStreamReaderBuf::open(uint32_t cdnId, const std::string& downloadType, const std::string& downloadId,
                               const std::string& url, int64_t start, int64_t end, bool noRangeHeader) {
    close();
    mUrl = url;
    mCdnId = cdnId;
    mDownloadType = downloadType;
    mDownloadId = downloadId;
    mRangeStart = start;
    mRangeEnd = end;
    fillStats();
    mStats.ip1.clear();
    mNoRangeHeader = noRangeHeader;
    return openHttpConnection(mMaxRetries);
}

bool HttpStreamReaderBuf::openAborted() const {
    // Without a playback being opened there is nothing to give up on: the attempts go on.
    std::shared_ptr<DuzurazPlaybackHost> host = DuzurazPlaybackHost::sharedInstance();
    if (!host) return false;
    std::shared_ptr<mediacontrol::IMediaControl> mediaControl = host->mediaControl();
    if (!mediaControl) return false;
    auto* engine = dynamic_cast<mediacontrol::MediaControlInternal*>(mediaControl->getInternalMediaControl());
    return engine && engine->isOpenAborted();
}

void HttpStreamReaderBuf::backOff(uint64_t milliseconds) {
    ScopedLock guard(mMutex);
    if (mAborted) return;
    Time deadline = Time::mono() + Time::fromMs(milliseconds);
    // Waits end early on a signal; only abort signals, so wait out the rest otherwise.
    while (!mAborted) {
        Time now = Time::mono();
        if (now >= deadline) break;
        if (mCondition.wait(&mMutex, deadline - now) == DZErr_TimedOut) break;
    }
}

bool HttpStreamReaderBuf::openHttpConnection(int32_t retries) {
    bool secondPass = false;
    for (;;) {
        uint64_t backOffMs = kFirstBackOffMs;
        bool failed = true;
        while (retries >= 0) {
            if (mAborted || openAborted()) return false;
            if (mStats.url1.empty()) fillStats();
            IHttpStream::Request request;
            request.url = mUrl;
            request.rangeStart = mRangeStart;
            request.rangeEnd = mRangeEnd >= 0 ? mRangeEnd : -1;
            mRequestStart = Time::mono();
            mLastHttpStatus = -1;
            mLastErrorTag.clear();
            mLastErrorCode = DZErr_OK;
            if (!mAborted) mStream->open(request, mNoRangeHeader);
            failed = !mStream->good();
            // A connection that broke in the same delivery that began its body still holds those
            // bytes: the read takes them and then deals with the break as with one in mid-read.
            if (failed && !mAborted && mStream->rdbuf()->in_avail() > 0) {
                mStream->clear();
                failed = false;
            }
            if (!failed) break;
            if (handleErrorCode() == DZErr_OK) mLastErrorTag = Log::NWErrTags::other;
            close();
            if (retries > 0) {
                backOff(backOffMs);
                backOffMs *= 2;
            }
            --retries;
        }
        if (failed || mAborted) return false;

        mRtt = static_cast<int32_t>(mStream->getConnectTime());
        mLastHttpStatus = mStream->getResponseCode();
        if (mLastHttpStatus >= 400 && mRetryOnHttpError && !secondPass) {
            mStream->close();
            secondPass = true;
            continue;
        }
        break;
    }

    std::string effectiveUrl = mStream->getEffectiveUrl();
    mServerIp = mStream->getEffectiveServerIpAddress();
    if (lowered(mUrl) != lowered(effectiveUrl)) {
        mRedirected = true;
        mRedirectedUrl = effectiveUrl;
    } else {
        mStats.ip1 = mServerIp;
    }
    mStats.rtt1 = mRtt;
    mStats.ip2 = mServerIp;
    if (mAborted) return false;
    if (mStats.url2.empty()) {
        mStats.url2 = effectiveUrl;
        mStats.rtt2 = mRtt;
    }
    return mLastHttpStatus < 400;
}

DZErrors HttpStreamReaderBuf::handleErrorCode() {
    mLastErrorCode = mStream->lastError();
    if (mLastErrorCode == DZErr_OK) return DZErr_OK;
    mLastErrorTag = Log::convertNetworkError(mLastErrorCode);
    return mLastErrorCode;
}

std::streamsize HttpStreamReaderBuf::xsgetn(char* destination, std::streamsize count) {
    std::streamsize total = 0;
    int32_t budget = mMaxRetries;
    for (int pass = 0; pass < kReadPasses; ++pass) {
        std::streamsize delivered = 0;
        if (!mAborted) {
            mStream->read(destination + total, count - total);
            delivered = mStream->gcount();
        }
        mRangeStart += delivered;
        mStats.brecv = mStats.brecv < 0 ? delivered : mStats.brecv + delivered;
        total += delivered;
        if (mAborted) {
            close();
            return total;
        }
        if (total >= count) break;
        DZErrors error = handleErrorCode();
        if (mLastErrorTag == Log::NWErrTags::connectiontimeout && delivered == 0)
            mLastErrorTag = Log::NWErrTags::datatimeout;
        if (error == DZErr_OK) break;
        // The URL names the range itself: a reopening would start it again from its first
        // byte, so the read ends short here.
        if (budget < 1 || mNoRangeHeader) break;
        close();
        backOff(kReconnectPauseMs);
        if (!openHttpConnection(0)) break;
        --budget;
        // A server that ignores the range answers 200 with the entity from its first byte, which
        // does not belong after the bytes already read.
        if (mLastHttpStatus == 200 && mRangeStart > 0) break;
    }
    if (mStats.tresp == -1) mStats.tresp = mStream->getStartTransferTime();
    return total;
}

void HttpStreamReaderBuf::close() {
    if (!mStats.url1.empty()) {
        if (!mAborted) {
            mStats.httpErr = mLastHttpStatus;
            mStats.nwErr = mLastErrorTag;
        }
        mStream->close();
        // An interval: a date set meanwhile does not lengthen or shorten it.
        mStats.trecv = static_cast<int64_t>((Time::mono() - mRequestStart).ms());
        mStats.logDlreq();
    }
    mStats.reset();
    mServerIp.clear();
    mRtt = -1;
}

void HttpStreamReaderBuf::abort() {
    mAborted = true;
    {
        ScopedLock guard(mMutex);
        mCondition.signal();
    }
    mStream->abort();
}

void HttpStreamReaderBuf::setTimeout(uint64_t milliseconds) { mStream->setTimeout(milliseconds); }

int64_t HttpStreamReaderBuf::seek(int64_t offset, std::ios_base::seekdir direction, std::ios_base::openmode mode) {
    if (!(mode & std::ios_base::in)) return -1;
    mStream->seekgp(offset, direction);
    return mStream->good() ? mStream->tellgp() : -1;
}

int64_t HttpStreamReaderBuf::size() { return mStream->size(); }
int64_t HttpStreamReaderBuf::gpos() { return mStream->tellgp(); }

int64_t HttpStreamReaderBuf::getStartTransferTime() {
    if (mStats.tresp == -1) mStats.tresp = mStream->getStartTransferTime();
    return mStats.tresp;
}

HttpStreamReaderBuf::pos_type HttpStreamReaderBuf::seekoff(off_type offset, std::ios_base::seekdir direction,
                                                           std::ios_base::openmode mode) {
    return pos_type(off_type(seek(offset, direction, mode)));
}

HttpStreamReaderBuf::pos_type HttpStreamReaderBuf::seekpos(pos_type position, std::ios_base::openmode mode) {
    return pos_type(off_type(seek(off_type(position), std::ios_base::beg, mode)));
}

HttpStreamReader::HttpStreamReader() : HttpStreamReader(std::make_unique<HttpStreamReaderBuf>()) {}

HttpStreamReader::HttpStreamReader(std::unique_ptr<HttpStreamReaderBuf> buffer)
    : io::dzistream(buffer.get()), mBuf(std::move(buffer)) {
    imbue(std::locale::classic());
    mBuf->setTimeout(8000);
}

HttpStreamReader::~HttpStreamReader() { mBuf->close(); }

bool HttpStreamReader::open(uint32_t cdnId, const std::string& downloadType, const std::string& downloadId,
                            const std::string& url, int64_t start, int64_t end, bool noRangeHeader) {
    clear();
    if (mBuf->open(cdnId, downloadType, downloadId, url, start, end, noRangeHeader)) return true;
    setstate(mBuf->lastError() == DZErr_Internal ? std::ios_base::badbit : std::ios_base::failbit);
    return false;
}

void HttpStreamReader::abort() {
    mBuf->abort();
    setstate(std::ios_base::eofbit);
}

io::dzistream& HttpStreamReader::seekgp(int64_t offset, std::ios_base::seekdir direction) {
    if (mBuf->seek(offset, direction, std::ios_base::in | std::ios_base::out) == -1) setstate(std::ios_base::failbit);
    return *this;
}

}  // namespace duzuraz::http
