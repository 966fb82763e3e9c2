#pragma once

#include "mediacore/runtime/LMTypes.h"
#include "mediacore/sharing/Forward.h"

#include <cstdint>

// The server's view of the application: the version it announces, the codes of its resolve
// answer, and what it keeps per session.
inline constexpr const char* kShAppServerVersion = "11.1b37";
inline constexpr LMFourCharCode kShAppResolveContainerCode = LMFourCC("arsv");
inline constexpr LMFourCharCode kShAppResolveInfoCode = LMFourCC("arif");

class ShAppAdapter {
public:
    virtual ~ShAppAdapter() = default;

    ShServer* server() const { return _server; }
    void setServer(ShServer* server) { _server = server; }

    // What the application keeps for the request's session; 0 when it keeps nothing.
    virtual uint32_t sessionValue(const ShParsedRequest* request) { return 0; }
    // Around the writing of a listing answer.
    virtual void willBuildListing(const ShParsedRequest* request) {}
    virtual void didBuildListing(const ShParsedRequest* request) {}

private:
    ShServer* _server = nullptr;
};
