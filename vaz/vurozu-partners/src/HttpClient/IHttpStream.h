#pragma once

#include "vaz/vurozu-core/src/Base/DZErr.h"
#include "vaz/vurozu-partners/src/HttpClient/DzStream.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace duzuraz::http {

// One HTTP request at a time is opened on the stream; its body is then read like any input
// stream. An HTTP error status is no failure of the stream: the caller reads the status.
class IHttpStream : public io::dzistream {
public:
    struct Request {
        // 0 GET, 1 POST, 2 HEAD; anything else sends nothing.
        int32_t method = 0;
        std::string url;
        // Complete header lines without line end, in sending order.
        std::vector<std::string> headers;
        std::vector<uint8_t> body;
        // The first byte wanted (GET only); -1 asks for no range at all.
        int64_t rangeStart = 0;
        // The last byte wanted, inclusive; -1 for the end of the entity.
        int64_t rangeEnd = -1;
        // Whether a redirect may take the header lines to this host, besides the URL's own:
        // a request that carries lines follows a redirect only to its own host or to one this
        // answers yes for (and from https only over https); to any other it ends at the 3xx.
        std::function<bool(const std::string& host)> trustedRedirectHost;
    };

    explicit IHttpStream(std::streambuf* buffer) : io::dzistream(buffer) { init(buffer); }

    virtual bool open(const Request& request) = 0;
    // With `noRangeHeader` the range only sets the starting position: the URL names the range.
    virtual bool open(const Request& request, bool noRangeHeader) = 0;
    virtual void close() = 0;
    virtual void setTimeout(uint64_t milliseconds) = 0;
    virtual std::string getEffectiveUrl() = 0;
    virtual std::string getEffectiveServerIpAddress() = 0;
    virtual int32_t getResponseCode() = 0;
    virtual int64_t getConnectTime() = 0;
    virtual int64_t getStartTransferTime() = 0;
    virtual std::string getLocalIpAddress() = 0;
    virtual std::vector<std::string> getHeader(const std::string& name) = 0;
    virtual DZErrors lastError() = 0;
    virtual void setTcpRecvBuffer(uint32_t bytes) = 0;
    virtual void disableCompression() = 0;
};

}  // namespace duzuraz::http
