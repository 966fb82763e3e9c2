/*
 * Splits a URL by recording offsets into one stored text, from which the getters cut their parts
 * on demand. Parse works out the offsets on the caller's text, and only then stores a copy and
 * lower-cases scheme and host in place. That leaves the length unchanged, so the offsets still
 * fit. The port number is settled last, through the getters, and the ordering uses it in place of
 * the port's text.
 */
#include "vaz/vurozu-core/src/Streaming/AseUrl.h"

#include "vaz/vurozu-core/src/Streaming/FromString.h"

#include <algorithm>
#include <map>

namespace duzuraz::ase {

namespace {

// Built on first use and kept for the life of the process. The service's CDNs are reached over
// http, so only that scheme has an entry.
const std::map<std::string, uint16_t>& defaultPorts() {
    static const std::map<std::string, uint16_t> ports = {{"http", 80}};
    return ports;
}

// Works on the half-open range from `from` to `to`, cut to the text's length. Only ASCII letters
// change, whatever the locale.
void lowerCase(std::string& text, size_t from, size_t to) {
    to = std::min(to, text.size());
    for (size_t i = from; i < to; ++i)
        if (text[i] >= 'A' && text[i] <= 'Z') text[i] = static_cast<char>(text[i] - 'A' + 'a');
}

}  // namespace

bool AseUrl::Parse(const std::string& text) {
    (void)defaultPorts();
    valid_ = false;
    authority_ = false;
    text_.clear();
    schemeEnd_ = 0;
    hostStart_ = 0;
    portStart_ = npos;
    pathStart_ = 0;
    port_ = kNoPort;

    size_t slash = text.find('/');
    size_t colon = text.find(':');
    // A colon after the first slash belongs to the path, so "a/b:c" has no scheme. The offset is
    // one past the colon, and 0 means no scheme.
    schemeEnd_ = (colon != npos && colon < slash) ? colon + 1 : 0;
    queryStart_ = text.find('?', schemeEnd_);
    fragmentStart_ = text.find('#', queryStart_ != npos ? queryStart_ : schemeEnd_);

    if (text.size() >= schemeEnd_ + 2 && text.compare(schemeEnd_, 2, "//") == 0) {
        authority_ = true;
        size_t authorityStart = schemeEnd_ + 2;
        size_t path = text.find('/', authorityStart);
        pathStart_ = std::min(path, queryStart_);
        if (pathStart_ == npos) pathStart_ = text.size();
        size_t at = text.find('@', authorityStart);
        hostStart_ = (at != npos && at < path) ? at + 1 : authorityStart;
        if (hostStart_ < text.size() && text[hostStart_] == '[') {
            size_t close = text.find(']', hostStart_);
            if (close == npos) {
                authority_ = false;
                pathStart_ = 0;
                hostStart_ = 0;
                schemeEnd_ = 0;
                queryStart_ = npos;
                fragmentStart_ = npos;
                return false;
            }
            // The port is looked for only behind the "]", because a bracketed IPv6 address has
            // colons of its own.
            if (close + 1 < text.size() && text[close + 1] == ':') portStart_ = close + 2;
        } else {
            size_t portColon = text.find(':', hostStart_);
            if (portColon != npos && portColon < pathStart_) portStart_ = portColon + 1;
        }
    } else {
        pathStart_ = schemeEnd_;
    }

    text_ = text;
    // Must be set before the port is settled below: GetPort() and GetScheme() return empty text
    // while the URL is invalid.
    valid_ = true;
    if (schemeEnd_ > 0) lowerCase(text_, 0, schemeEnd_ - 1);
    if (authority_) lowerCase(text_, hostStart_, portStart_ != npos ? portStart_ : pathStart_);

    if (authority_ && portStart_ != npos) {
        if (!fromString(port_, GetPort(), std::dec)) port_ = kNoPort;
    } else {
        auto entry = defaultPorts().find(GetScheme());
        port_ = entry != defaultPorts().end() ? entry->second : kNoPort;
    }
    return true;
}

std::string AseUrl::GetScheme() const {
    if (!valid_ || schemeEnd_ == 0) return {};
    return text_.substr(0, schemeEnd_ - 1);
}

std::string AseUrl::GetPort() const {
    if (!valid_ || !authority_ || portStart_ == npos) return {};
    return text_.substr(portStart_, pathStart_ > portStart_ ? pathStart_ - portStart_ : 0);
}

std::string AseUrl::GetHost() const {
    if (!valid_ || !authority_) return {};
    // Steps back over the colon before the port. A bracketed host keeps its brackets.
    size_t end = portStart_ != npos ? portStart_ - 1 : pathStart_;
    return text_.substr(hostStart_, end > hostStart_ ? end - hostStart_ : 0);
}

std::string AseUrl::GetWithoutQuery() const {
    if (!valid_) return {};
    // A "?" after the "#" belongs to the fragment, so the first of the two ends the part kept.
    return text_.substr(0, text_.find_first_of("?#", schemeEnd_));
}

bool AseUrl::operator<(const AseUrl& other) const {
    if (!valid_ || !other.valid_) return false;
    auto head = [](const AseUrl& url) {
        return url.text_.substr(0, url.portStart_ != npos ? url.portStart_ - 1 : url.pathStart_);
    };
    auto tail = [](const AseUrl& url) {
        size_t end = url.fragmentStart_ != npos ? url.fragmentStart_ : url.text_.size();
        return url.text_.substr(url.pathStart_, end > url.pathStart_ ? end - url.pathStart_ : 0);
    };
    std::string left = head(*this), right = head(other);
    if (left != right) return left < right;
    if (port_ != other.port_) return port_ < other.port_;
    return tail(*this) < tail(other);
}

}  // namespace duzuraz::ase
