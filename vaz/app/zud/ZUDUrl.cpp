#include "vaz/app/zud/ZUDUrl.h"

#include <cstdlib>

namespace duzuraz::zud {

namespace {

std::string lower(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

}  // namespace

ZUDUrl::ZUDUrl(const std::string& url) { parse(url); }

void ZUDUrl::parse(const std::string& url) {
    const size_t separator = url.find("://");
    mProtocol += lower(url.substr(0, separator));
    if (separator == std::string::npos) return;
    const size_t hostStart = separator + 3;
    size_t pathStart = url.find('/', hostStart);
    if (pathStart == std::string::npos) pathStart = url.size();
    size_t colon = url.find(':', hostStart);
    if (colon != std::string::npos && colon >= pathStart) colon = std::string::npos;
    if (colon == std::string::npos) {
        mPort = mProtocol == "http" ? 80 : mProtocol == "https" ? 443 : -1;
    } else {
        const std::string digits = url.substr(colon + 1, pathStart - colon - 1);
        mPort = static_cast<int32_t>(std::strtol(digits.c_str(), nullptr, 10));
    }
    mHost += lower(url.substr(hostStart, (colon == std::string::npos ? pathStart : colon) - hostStart));
    size_t queryStart = url.find('?', pathStart);
    if (queryStart == std::string::npos) queryStart = url.size();
    mPath = url.substr(pathStart, queryStart - pathStart);
    mQuery = queryStart < url.size() ? url.substr(queryStart + 1) : std::string();
}

}  // namespace duzuraz::zud
