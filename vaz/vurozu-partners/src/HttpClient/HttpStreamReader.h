#pragma once

#include "vaz/vurozu-core/src/Base/DZErr.h"
#include "vaz/vurozu-partners/src/HttpClient/ConnectionStatData.h"
#include "vaz/vurozu-partners/src/HttpClient/DzStream.h"
#include "vaz/vurozu-partners/src/Kernel/ConditionVariable.h"
#include "vaz/vurozu-partners/src/Kernel/Mutex.h"
#include "vaz/vurozu-partners/src/Kernel/Time.h"

#include <atomic>
#include <memory>
#include <string>

namespace duzuraz::http {

class IHttpStream;

// One byte range of a media file from a content delivery network: retries with a growing
// back-off while the connection cannot be opened, reconnection for the rest when a read breaks,
// and one "dlreq" record per attempt. Read in blocks only; single bytes are not served.
class HttpStreamReaderBuf : public io::dzstreambuf {
public:
    HttpStreamReaderBuf();
    ~HttpStreamReaderBuf() override;

    virtual bool open(uint32_t cdnId, const std::string& downloadType, const std::string& downloadId,
                      const std::string& url, int64_t start, int64_t end, bool noRangeHeader);
    virtual void close();
    void abort() override;
    virtual void retryOnError() { mRetryOnHttpError = true; }
    int64_t seek(int64_t offset, std::ios_base::seekdir direction, std::ios_base::openmode mode) override;
    int64_t size() override;
    int64_t gpos() override;
    int64_t ppos() override { return -1; }

    void setTimeout(uint64_t milliseconds);
    void setMaxRetries(uint32_t retries) { mMaxRetries = static_cast<int32_t>(retries); }
    std::string getIp() const { return mServerIp; }
    int32_t getRtt() const { return mRtt; }
    int32_t getLastHttpErr() const { return mLastHttpStatus; }
    int64_t getStartTransferTime();
    std::string redirectedUrl() const { return mRedirectedUrl; }
    DZErrors lastError() const { return mLastErrorCode; }
    DURAdiroz::Log::Message getDlreq() const { return mStats.getDlreq(); }

protected:
    pos_type seekoff(off_type offset, std::ios_base::seekdir direction, std::ios_base::openmode mode) override;
    pos_type seekpos(pos_type position, std::ios_base::openmode mode) override;
    std::streamsize xsgetn(char* destination, std::streamsize count) override;
    int_type underflow() override { return traits_type::eof(); }

private:
    bool openHttpConnection(int32_t retries);
    DZErrors handleErrorCode();
    void fillStats();
    bool openAborted() const;
    // Waits on the condition variable unless aborted; abort ends it early.
    void backOff(uint64_t milliseconds);

    ConnectionStatData mStats;
    std::string mDownloadType;
    std::string mUrl;
    uint32_t mCdnId = 0;
    std::string mDownloadId;
    int64_t mRangeStart = 0;
    int64_t mRangeEnd = -1;
    std::string mServerIp;
    int32_t mRtt = -1;
    DURAdiroz::Time mRequestStart;
    int32_t mLastHttpStatus = -1;
    std::string mLastErrorTag;
    DZErrors mLastErrorCode = DZErr_OK;
    int32_t mMaxRetries = 3;
    std::atomic<bool> mAborted{false};
    bool mRetryOnHttpError = false;
    bool mRedirected = false;
    std::string mRedirectedUrl;
    DURAdiroz::Mutex mMutex;
    DURAdiroz::ConditionVariable mCondition;
    std::shared_ptr<IHttpStream> mStream;
    char mEmpty[1] = {0};
    bool mNoRangeHeader = false;
};

class HttpStreamReader : public io::dzistream {
public:
    HttpStreamReader();
    ~HttpStreamReader() override;

    void abort() override;
    int64_t size() override { return mBuf->size(); }
    io::dzistream& seekgp(int64_t position) override { return seekgp(position, std::ios_base::beg); }
    io::dzistream& seekgp(int64_t offset, std::ios_base::seekdir direction) override;
    int64_t tellgp() override { return mBuf->gpos(); }
    virtual void close() { mBuf->close(); }
    virtual void retryOnError() { mBuf->retryOnError(); }

    bool open(uint32_t cdnId, const std::string& downloadType, const std::string& downloadId, const std::string& url,
              int64_t start, int64_t end, bool noRangeHeader = false);
    void setTimeout(uint64_t milliseconds) { mBuf->setTimeout(milliseconds); }
    void setMaxRetries(uint32_t retries) { mBuf->setMaxRetries(retries); }
    std::string getIp() const { return mBuf->getIp(); }
    int32_t getRtt() const { return mBuf->getRtt(); }
    int32_t getLastHttpErr() const { return mBuf->getLastHttpErr(); }
    int64_t getStartTransferTime() { return mBuf->getStartTransferTime(); }
    std::string redirectedUrl() const { return mBuf->redirectedUrl(); }
    DURAdiroz::Log::Message getDlreq() const { return mBuf->getDlreq(); }
    DZErrors lastError() const { return mBuf->lastError(); }

private:
    explicit HttpStreamReader(std::unique_ptr<HttpStreamReaderBuf> buffer);
    std::unique_ptr<HttpStreamReaderBuf> mBuf;
};

}  // namespace duzuraz::http
