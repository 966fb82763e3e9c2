#pragma once

#include "mediacore/runtime/LMTypes.h"
#include "platform/base/Value.h"

#include <cstdint>
#include <string>

// Kinds of client that log in.
enum ShClientKind : int32_t {
    kShClientNone = 0,
    kShClientLibrary = 1,
    kShClientBox = 2,
    kShClientRemote = 3,
    kShClientLanshareMember = 4,
    kShClientMobileDevice = 5,
};

// What the server reads out of one received request before it answers it.
struct ShParsedRequest {
    uint32_t requestId = 0;
    bool legacy = false;  // Latin-1 text and lower-case hex digests
    bool acceptsGzip = false;
    bool delta = false;      // the client asked for the changes since a revision
    bool noObjects = false;  // a listing of counts only
    int32_t clientKind = kShClientNone;
    pf::Value dmapEcho;  // the "DMAP-Echo" value, null when none
    std::string peerAddress;
};
