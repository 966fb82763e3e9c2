#pragma once

#include "vaz/vurozu-core/src/Base/Noncopyable.h"

#include <cstdint>

namespace duzuraz::zud {

class Response;

// The receiving end of the bridge's responses. The bridge core writes to it under its
// connection lock, so writeResponse must not call back into the core's connection operations.
class EventConnection : private Noncopyable {
public:
    explicit EventConnection(int32_t typeMask = 0) : mTypeMask(typeMask) {}
    virtual ~EventConnection() = default;

    // The core dropped the connection after a failed write.
    virtual void detached() {}
    // False when the consumer is gone.
    virtual bool writeResponse(const Response& response) = 0;

    // False once closed. A second object sync after the end-of-sync marker is swallowed.
    bool write(const Response& response);

    int32_t typeMask() const { return mTypeMask; }
    bool isSynced() const { return mSynced; }
    bool isOpen() const { return mOpen; }

private:
    int32_t mTypeMask;
    bool mSynced = false;
    bool mOpen = true;
};

}  // namespace duzuraz::zud
