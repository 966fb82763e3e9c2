#pragma once

#include <cstdint>

namespace duzuraz::zado {

// A control-protocol reply as the library reads it: whether its result reports success, and the
// server time it carried (seconds).
class ZadoResponse {
public:
    ZadoResponse(bool success, uint32_t serverTime) : mSuccess(success), mServerTime(serverTime) {}
    virtual ~ZadoResponse() = default;

    bool isSuccess() const { return mSuccess; }
    uint32_t getServerTime() const { return mServerTime; }

private:
    bool mSuccess;
    uint32_t mServerTime;
};

}  // namespace duzuraz::zado
