#include "vaz/vurozu-core/src/RODO/ICryptoSigner.h"

#include "vaz/vurozu-partners/src/HttpClient/HttpLib.h"

#include <strings.h>

namespace duzuraz::crypto {

namespace {

bool isHeaderSafe(const std::string& text) {
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F) return false;
    return true;
}

}  // namespace

bool addSignerHeaders(const HeaderPairs& headers, http::IHttpStream::Request& request) {
    for (const auto& [name, value] : headers)
        if (!isHeaderSafe(name) || !isHeaderSafe(value)) return false;
    for (const auto& [name, value] : headers) request.headers.push_back(name + ": " + value);
    return true;
}

bool isPinnedServiceURL(const std::string& url) {
    static constexpr char kScheme[] = "https://";
    if (url.size() <= sizeof kScheme - 1 || ::strncasecmp(url.c_str(), kScheme, sizeof kScheme - 1) != 0)
        return false;
    std::shared_ptr<http::HttpLib::Data> data = http::HttpLib::data();
    return data && !data->caFile.empty();
}

}  // namespace duzuraz::crypto
