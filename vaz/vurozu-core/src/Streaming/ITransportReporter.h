#pragma once

#include "vaz/vurozu-core/src/Streaming/TransportRecords.h"

#include <string>

namespace duzuraz::ase {

// What the streaming engine's transport tells the playback log: its connections, every finished
// request and the bandwidth it saw.
class ITransportReporter {
public:
    virtual ~ITransportReporter() = default;

    // `connectTime` in milliseconds.
    virtual void tcpConnect(int tcpId, const std::string& name, const std::string& address, int connectTime) = 0;
    virtual void tcpDisconnect(int tcpId, int reason) = 0;
    virtual void downloadRecord(const HttpAttempt& attempt) = 0;
    virtual void aggregateTrace(const BwEntry& entry) = 0;
};

}  // namespace duzuraz::ase
