#pragma once

#include "mediacore/runtime/LMTypes.h"
#include "mediacore/sharing/Forward.h"

#include <cstdint>

enum ShRequestKind : uint32_t {
    kShRequestDAAP = 1,
    kShRequestSync = 2,   // paths under "ript"
    kShRequestDACP = 3,   // paths under "ctrl-int"
};

struct ShRequestRow;
// Returns a finished answer, or none with `deferred` set when the application answers later.
using ShRequestHandler = ShHTTPResponse* (*)(ShAppAdapter* adapter, ShParsedRequest* request,
                                             const ShRequestRow* row, uint32_t* sessionId,
                                             const ShConnectionHandle& connection, bool* deferred);

// One request the server knows: its name as the URL spells it, its kind and id (shared with the
// application's handlers), whether it needs a live session or reads a POST body, and who answers.
struct ShRequestRow {
    uint32_t kind;
    const char* name;  // matched ignoring case; may be empty
    uint16_t requestId;
    bool needsSession;
    bool takesBody;
    ShRequestHandler handler;
};

// 0 finds nothing; the built-in rows first, then the added ones.
const ShRequestRow* ShRequestTableFind(uint32_t requestId);
// Kind 0 matches any kind.
const ShRequestRow* ShRequestTableFindByName(const char* name, uint32_t kind);
void ShRequestTableAdd(const ShRequestRow& row);
void ShRequestTableRemoveAll();

// The handlers of the rows, for the rows the application adds.
ShHTTPResponse* ShRequestForward(ShAppAdapter*, ShParsedRequest*, const ShRequestRow*, uint32_t*,
                                 const ShConnectionHandle&, bool*);
ShHTTPResponse* ShRequestLanshareVerify(ShAppAdapter*, ShParsedRequest*, const ShRequestRow*, uint32_t*,
                                        const ShConnectionHandle&, bool*);
