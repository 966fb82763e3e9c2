#pragma once

#include "vaz/app/zud/EventConnection.h"

#include <memory>
#include <mutex>

namespace duzuraz::zud {

class Formatter;

// An event connection of this platform: it writes with the bridge core's JSON formatter.
class VelornEventConnection : public EventConnection {
public:
    VelornEventConnection();
    Formatter* formatter() const { return mFormatter; }

private:
    Formatter* mFormatter;
};

// The facade's connection: every response as one JSON text, handed to the host on the thread
// that produced it.
class VelornFacadeEventConnection final : public VelornEventConnection {
public:
    bool writeResponse(const Response& response) override;
};

// A host's one facade connection to the running bridge.
class VelornFacadeConnectionSlot {
public:
    ~VelornFacadeConnectionSlot() { detach(); }
    // Makes and attaches the connection when there is none and the bridge runs; the bridge syncs
    // its objects through it before this returns.
    void attach();
    // Detaches it (when the bridge is still there) and deletes it.
    void detach();
    bool isAttached();

private:
    std::mutex mMutex;
    std::unique_ptr<VelornFacadeEventConnection> mConnection;
};

}  // namespace duzuraz::zud
