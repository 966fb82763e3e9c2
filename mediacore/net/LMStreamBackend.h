#pragma once

#include "mediacore/net/LMStream.h"

#include <string>

// What a stream needs of its network backend. Requests complete by calling their completion
// function, from any thread and never from inside submit() itself when that would reenter the
// stream's pump (the pump takes its mutex with try-lock, so reentry is harmless).
class LMStreamBackend {
public:
    virtual ~LMStreamBackend() = default;
    // Starts one 'read' or 'writ'; the stream keeps at most one in flight.
    virtual void submit(LMStreamIORequest* request) = 0;
    // Fails the request in flight and every later one; called when 'Clos' or 'Kill' arrives.
    virtual void close() = 0;
    // Called at disposal after close(): returns once no request can complete any more, then the
    // backend may be deleted.
    virtual void finish() = 0;
    virtual OSStatus connectionStatus() const { return kLMNoErr; }
    // The URL text of the last exchange, for 'GURL'; empty for backends without one.
    virtual std::string finalURL() const { return {}; }
};

// Opens the socket backend on `address` (the stream's creation text).
OSStatus LMStreamSocketOpen(const char* address, uint32_t length, uint32_t flags, LMStreamBackend** backend);

// Opens the URL backend on `address` (a URL; "daap" and "daa6" are spoken as http).
OSStatus LMStreamURLOpen(const char* address, uint32_t length, uint32_t flags, LMStreamBackend** backend);
