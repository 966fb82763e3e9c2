/*
 * Splits a URL into pointer-and-length pieces of the caller's own string and picks the port a
 * connection should use. LMURLParse works from left to right through scheme, user information,
 * host, port and path, with `p` carrying the end of one stage to the next. It reports no error: at
 * a port it cannot read it stops, and the pieces after it stay zero. The results are valid no
 * longer than the URL text. The default library port is shared by the whole process and is
 * therefore atomic.
 */
#include "mediacore/net/LMURLParse.h"

#include <atomic>
#include <cctype>
#include <cstring>
#include <string_view>

namespace {

LMURLText textOf(const char* start, const char* end) { return {start, uint32_t(end - start)}; }

const char* findIn(const char* from, const char* end, char c) {
    const void* at = std::memchr(from, c, size_t(end - from));
    return at ? static_cast<const char*>(at) : nullptr;
}

// Moves a "%25<digits>" zone out of a bracketed host into the copy.
void removeZone(LMURLComponents* c) {
    // For "[fe80::1%254]" the zone starts at 8 and its index is 4, so the copy becomes
    // "[fe80::1]".
    std::string_view host(c->host.text, c->host.length);
    size_t zone = host.find("%25");
    if (zone == std::string_view::npos) return;
    size_t digits = zone + 3;
    uint64_t index = 0;
    size_t at = digits;
    while (at < host.size() && host[at] >= '0' && host[at] <= '9' && index <= UINT32_MAX) index = index * 10 + uint64_t(host[at++] - '0');
    // The copy needs a bracket and a terminator after `zone` bytes, so zone + 1 must be a valid
    // index; otherwise the host stays as written.
    if (at == digits || index > UINT32_MAX || zone + 1 >= sizeof(c->hostCopy)) return;
    c->zoneIndex = uint32_t(index);
    std::memcpy(c->hostCopy, host.data(), zone);
    c->hostCopy[zone] = ']';
    c->hostCopy[zone + 1] = 0;
    // The host now points into the structure itself, so a copied LMURLComponents still refers to
    // the original's buffer.
    c->host = {c->hostCopy, uint32_t(zone + 1)};
}

}  // namespace

void LMURLParse(const char* url, LMURLComponents* c) {
    if (!c) return;
    std::memset(c, 0, sizeof(*c));
    if (!url || !*url) return;
    const char* end = url + std::strlen(url);
    const char* p = url;

    const char* colon = findIn(url, end, ':');
    // The slash test keeps the colon of "host:80/x" from ending a scheme.
    if (colon && colon + 1 < end && colon[1] == '/') {
        c->scheme = textOf(url, colon);
        if (c->scheme.length >= 4 && std::memcmp(url, "daa6", 4) == 0) c->isIPv6 = 1;
        p = colon + 1;
        while (p < end && *p == '/') ++p;
    }

    const char* slash = findIn(p, end, '/');
    const char* authorityEnd = slash ? slash : end;
    // The last "@" of the authority ends the user information, so that an "@" the user part
    // carries unescaped cannot move the host.
    const char* at = nullptr;
    for (const char* q = p; q < authorityEnd; ++q)
        if (*q == '@') at = q;
    if (at) {
        const char* userEnd = p;
        while (*userEnd != ':' && *userEnd != '@') ++userEnd;
        c->user = textOf(p, userEnd);
        // In "a:b@c@host" the password is "b@c" and the host is "host".
        if (*userEnd == ':') c->password = textOf(userEnd + 1, at);
        p = at + 1;
    }

    if (p < end && *p == '[') {
        const char* close = findIn(p, authorityEnd, ']');
        const char* hostEnd = close ? close + 1 : authorityEnd;
        c->host = textOf(p, hostEnd);
        c->isIPv6 = 1;
        removeZone(c);
        // Continues in the source text, since removeZone may have moved the host into the copy.
        p = hostEnd;
    } else {
        const char* hostEnd = p;
        while (hostEnd < end && *hostEnd != '/' && *hostEnd != ':') ++hostEnd;
        c->host = textOf(p, hostEnd);
        p = hostEnd;
    }

    if (p < end && *p == ':') {
        const char* digits = p + 1;
        const char* portEnd = findIn(digits, end, '/');
        if (!portEnd) portEnd = end;
        if (portEnd - digits > 255) return;
        uint32_t port = 0;
        for (const char* q = digits; q < portEnd; ++q) {
            // Testing before the multiplication keeps the sum from overflowing, however many
            // digits follow.
            if (*q < '0' || *q > '9' || port > 65535) return;
            port = port * 10 + uint32_t(*q - '0');
        }
        if (port > 65535) return;
        c->port = uint16_t(port);
        p = portEnd;
    }

    if (p >= end || *p != '/') return;
    ++p;
    c->path = textOf(p, end);
    const char* query = findIn(p, end, '?');
    const char* nameEnd = query ? query : end;
    const char* nameStart = p;
    for (const char* q = p; q < nameEnd; ++q)
        if (*q == '/') nameStart = q + 1;
    c->fileName = textOf(nameStart, nameEnd);
    if (c->fileName.length == 0) return;
    // The dot is at most six characters from the end, so an extension has at most five: "song.m4a"
    // gives "m4a".
    for (const char* q = nameEnd - 1; q >= nameStart && nameEnd - q <= 6; --q) {
        if (*q == ' ') break;
        if (*q == '.') {
            if (q + 1 < nameEnd) c->extension = textOf(q + 1, nameEnd);
            break;
        }
    }
}

namespace {
constexpr uint16_t kLibrarySharingPort = 3689;
std::atomic<uint16_t> libraryDefaultPort{kLibrarySharingPort};

bool isIgnoringCase(const LMURLText& text, std::string_view word) {
    // The length test also turns away an absent scheme before its null pointer is read. `word`
    // must be lower case.
    if (text.length != word.size()) return false;
    for (size_t i = 0; i < word.size(); ++i)
        if (std::tolower(uint8_t(text.text[i])) != word[i]) return false;
    return true;
}
}  // namespace

bool LMURLIsLibraryScheme(const LMURLComponents& components) {
    return isIgnoringCase(components.scheme, "daap") || isIgnoringCase(components.scheme, "daa6");
}

uint16_t LMURLConnectionPort(const LMURLComponents& components) {
    if (components.port) return components.port;
    return LMURLIsLibraryScheme(components) ? libraryDefaultPort.load() : 80;
}

void LMURLSetLibraryDefaultPort(uint16_t port) { libraryDefaultPort.store(port ? port : kLibrarySharingPort); }
