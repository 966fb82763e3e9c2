#pragma once

#include <cstdint>

// A URL split in place: every text is a pointer and length into the caller's string (null and 0
// when absent), except the host of an IPv6 literal whose zone was removed, which points into
// `hostCopy`.
struct LMURLText {
    const char* text;
    uint32_t length;
};

struct LMURLComponents {
    LMURLText scheme;
    LMURLText host;  // an IPv6 literal keeps its brackets
    uint16_t port;   // 0 when absent
    LMURLText user;
    LMURLText password;
    LMURLText path;       // after the "/" that follows host and port, query included
    LMURLText fileName;   // the last path segment, before any "?"
    LMURLText extension;  // after a "." among the last six characters of the file name
    uint32_t zoneIndex;
    char hostCopy[256];
    uint8_t isIPv6;
};

// Zeroes the components first; a null or empty text leaves them zero.
void LMURLParse(const char* url, LMURLComponents* components);

// Whether the URL is of the library-sharing schemes (daap, daa6), in any case.
bool LMURLIsLibraryScheme(const LMURLComponents& components);
// The port a connection for the URL goes to: its own, else the library-sharing port for those
// schemes, else 80.
uint16_t LMURLConnectionPort(const LMURLComponents& components);
// The port library-sharing URLs without one go to: 3689 unless set (0 puts 3689 back), so that a
// test points them at a port it holds.
void LMURLSetLibraryDefaultPort(uint16_t port);
