#pragma once

#include <cstdint>
#include <string>

namespace duzuraz::zud {

// An absolute URL split into its parts; scheme and host are kept in lower case.
class ZUDUrl {
public:
    explicit ZUDUrl(const std::string& url);
    // Appends to the protocol and host, so an object parses one URL.
    void parse(const std::string& url);

    int32_t port() const { return mPort; }
    const std::string& protocol() const { return mProtocol; }
    const std::string& host() const { return mHost; }
    const std::string& path() const { return mPath; }
    const std::string& query() const { return mQuery; }

private:
    int32_t mPort = -1;
    std::string mProtocol;
    std::string mHost;
    std::string mPath;
    std::string mQuery;
};

}  // namespace duzuraz::zud
