#pragma once

#include "vaz/app/zud/EventConnection.h"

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

}  // namespace duzuraz::zud
