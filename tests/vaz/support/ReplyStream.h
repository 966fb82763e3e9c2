/*
 * Gives a fixed successful reply with an empty body, in which only the URL and the header fields
 * vary, both set at construction; opening, seeking and closing change nothing.
 */
#pragma once

#include "vaz/vurozu-partners/src/HttpClient/IHttpStream.h"

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace vaztest {

// A reply as a signer sees it: its header fields and the URL it was fetched from.
class ReplyStream : public duzuraz::http::IHttpStream {
public:
    // The base is built before the members, so at this point it is given only the address of
    // mBuffer.
    ReplyStream(std::string url, std::map<std::string, std::vector<std::string>> headers)
        : IHttpStream(&mBuffer), mUrl(std::move(url)), mHeaders(std::move(headers)) {}

    // The request is ignored, so the effective URL remains the one given to the constructor.
    bool open(const Request&) override { return true; }
    bool open(const Request&, bool) override { return true; }
    void close() override {}
    void setTimeout(uint64_t) override {}
    std::string getEffectiveUrl() override { return mUrl; }
    std::string getEffectiveServerIpAddress() override { return "127.0.0.1"; }
    int32_t getResponseCode() override { return 200; }
    int64_t getConnectTime() override { return 0; }
    int64_t getStartTransferTime() override { return 0; }
    std::string getLocalIpAddress() override { return "127.0.0.1"; }
    // The lookup is exact, letter case included: a field stored as "Date" is not found as "date".
    // An absent field gives an empty list, and a repeated one gives its values in stored order.
    std::vector<std::string> getHeader(const std::string& name) override {
        auto found = mHeaders.find(name);
        return found == mHeaders.end() ? std::vector<std::string>() : found->second;
    }
    duzuraz::DZErrors lastError() override { return duzuraz::DZErr_OK; }
    void setTcpRecvBuffer(uint32_t) override {}
    void disableCompression() override {}
    void abort() override {}
    int64_t size() override { return 0; }
    dzistream& seekgp(int64_t) override { return *this; }
    dzistream& seekgp(int64_t, std::ios_base::seekdir) override { return *this; }
    int64_t tellgp() override { return 0; }

private:
    std::stringbuf mBuffer;
    std::string mUrl;
    std::map<std::string, std::vector<std::string>> mHeaders;
};

}  // namespace vaztest
