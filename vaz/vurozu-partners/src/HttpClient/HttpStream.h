#pragma once

#include "vaz/vurozu-partners/src/HttpClient/HttpLib.h"
#include "vaz/vurozu-partners/src/HttpClient/IHttpStream.h"
#include "vaz/vurozu-partners/src/Kernel/Mutex.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

typedef void CURL;
typedef void CURLM;
struct curl_slist;

namespace duzuraz::http {

// Case-blind order for response header names.
struct HeaderNameLess {
    bool operator()(const std::string& a, const std::string& b) const;
};
using ResponseHeaders = std::map<std::string, std::vector<std::string>, HeaderNameLess>;

// Splits one received header line into its name and value: the value is the text after the
// first colon, trimmed of spaces, tabs, CR and LF. False for lines without a colon.
bool parseHeaderLine(const char* line, size_t length, std::string& name, std::string& value);
// The entity size a Content-Range value gives ("bytes 0-99/5000" is 5000); -1 when it names none.
int64_t contentRangeSize(const std::string& value);

// Drives one libcurl easy handle through a private multi handle on the reading thread: every
// read pumps the transfer forward, waiting on libcurl's sockets and on a wake-up pipe that abort
// writes to. Bytes land in the caller's memory during a block read, else in one delivery's
// buffer; when the caller does not keep up, the transfer is paused.
class HttpStreamBuf : public io::dzstreambuf {
public:
    HttpStreamBuf();
    ~HttpStreamBuf() override;
    HttpStreamBuf(const HttpStreamBuf&) = delete;
    HttpStreamBuf& operator=(const HttpStreamBuf&) = delete;

    virtual bool get(const std::string& url, const std::vector<std::string>& headers, int64_t start, int64_t end,
                     bool noRangeHeader);
    virtual bool post(const std::string& url, const std::vector<std::string>& headers,
                      const std::vector<uint8_t>& body);
    virtual bool head(const std::string& url, const std::vector<std::string>& headers);
    virtual void close();
    void abort() override;
    int64_t seek(int64_t offset, std::ios_base::seekdir direction, std::ios_base::openmode mode) override;
    int64_t size() override;
    int64_t gpos() override;
    int64_t ppos() override { return -1; }

    void setTimeout(uint64_t milliseconds) { mTimeout = milliseconds; }
    void setTcpRecvBuffer(uint32_t bytes) { mTcpRecvBuffer = static_cast<int32_t>(bytes); }
    void disableCompression() { mCompression = false; }
    DZErrors lastError() const { return mLastError; }
    std::vector<std::string> getHeader(const std::string& name);
    // libcurl's answer for `info`, once the response has started.
    int curlinfo(int info, void* out);
    std::string getLocalIpAddress();
    // The redirect target a request with signed header lines refused to follow, else empty.
    const std::string& refusedRedirect() const { return mRefusedRedirect; }
    // Hosts besides the request's own that a request with header lines may be redirected to;
    // kept for the requests that follow until set again.
    void setTrustedRedirectHost(std::function<bool(const std::string&)> trusted) {
        mTrustedRedirectHost = std::move(trusted);
    }
    const std::string& requestUrl() const { return mUrl; }

    static void initCrlOcspCaches();
    static void destroyCrlOcspCaches();

protected:
    pos_type seekoff(off_type offset, std::ios_base::seekdir direction, std::ios_base::openmode mode) override;
    pos_type seekpos(pos_type position, std::ios_base::openmode mode) override;
    std::streamsize xsgetn(char* destination, std::streamsize count) override;
    int_type underflow() override;

private:
    static size_t header_cb(char* data, size_t size, size_t count, void* user);
    static size_t write_cb(char* data, size_t size, size_t count, void* user);
    static int progress_cb(void* user, int64_t, int64_t, int64_t, int64_t);

    bool reset();
    bool setCommon(const std::string& url, const std::vector<std::string>& headers, bool noExpect);
    bool connect();
    bool execute();
    void checkConnection();
    void waitForBody();
    bool fail(DZErrors error);
    bool timedOut(uint64_t startMs) const;
    size_t unread() const { return static_cast<size_t>(egptr() - gptr()); }
    bool makePipe();
    void closePipe();
    // Whether libcurl may take the request's lines on to a redirect target of that scheme and host.
    bool mayFollow(const std::string& scheme, const std::string& host) const;
    // At the end of one answer's header: a redirect the lines may not follow ends the transfer.
    bool headerEnded();

    std::string mUrl;
    std::vector<std::string> mHeaderLines;
    int64_t mRangeEnd = -1;
    int64_t mPosition = 0;
    std::vector<char> mBuffer;
    char* mDirect = nullptr;
    int32_t mDirectWanted = 0;
    int32_t mDirectCopied = 0;
    ResponseHeaders mResponseHeaders;
    std::atomic<uint64_t> mTimeout{0};
    int32_t mTcpRecvBuffer = 0;
    bool mCompression = true;
    bool mIdle = true;
    bool mBodyStarted = false;
    bool mEnded = false;
    bool mPaused = false;
    std::atomic<bool> mAborted{false};
    int mPipe[2] = {-1, -1};
    DURAdiroz::Mutex mPipeMutex;
    DZErrors mLastError = DZErr_OK;
    CURL* mEasy = nullptr;
    CURLM* mMulti = nullptr;
    curl_slist* mHeaderList = nullptr;
    std::string mRange;
    // Keeps the share handle this easy handle is attached to alive.
    std::shared_ptr<HttpLib::Data> mData;
    std::string mRefusedRedirect;
    // Set while the request carries lines that may only be redirected over https.
    bool mHttpsRedirectsOnly = false;
    std::function<bool(const std::string&)> mTrustedRedirectHost;
    // The status and first Location of the answer whose header is arriving (each redirect
    // libcurl follows sends one more).
    long mHopStatus = 0;
    std::string mHopLocation;
    bool mAttached = false;
};

class HttpStream : public IHttpStream {
public:
    HttpStream();
    ~HttpStream() override;

    bool open(const Request& request) override { return open(request, false); }
    bool open(const Request& request, bool noRangeHeader) override;
    void close() override;
    void abort() override;
    int64_t size() override { return mBuf->size(); }
    io::dzistream& seekgp(int64_t position) override { return seekgp(position, std::ios_base::beg); }
    io::dzistream& seekgp(int64_t offset, std::ios_base::seekdir direction) override;
    int64_t tellgp() override { return mBuf->gpos(); }
    void setTimeout(uint64_t milliseconds) override { mBuf->setTimeout(milliseconds); }
    std::string getEffectiveUrl() override;
    std::string getEffectiveServerIpAddress() override;
    int32_t getResponseCode() override;
    int64_t getConnectTime() override;
    int64_t getStartTransferTime() override;
    std::string getLocalIpAddress() override { return mBuf->getLocalIpAddress(); }
    std::vector<std::string> getHeader(const std::string& name) override { return mBuf->getHeader(name); }
    DZErrors lastError() override { return mBuf->lastError(); }
    void setTcpRecvBuffer(uint32_t bytes) override { mBuf->setTcpRecvBuffer(bytes); }
    void disableCompression() override { mBuf->disableCompression(); }

private:
    explicit HttpStream(std::unique_ptr<HttpStreamBuf> buffer);
    int64_t milliseconds(int info);

    Request mRequest;
    std::unique_ptr<HttpStreamBuf> mBuf;
};

}  // namespace duzuraz::http
