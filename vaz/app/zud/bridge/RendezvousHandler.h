#pragma once

#include <string>

namespace duzuraz::zud {

class RegistrationBridge;

// Turns the callbacks of a registration by code into the event "rendezvous" of the registration
// object, told apart by "origin". The registration worker calls it on its own thread.
class RendezvousHandler {
public:
    explicit RendezvousHandler(RegistrationBridge* bridge) : mBridge(bridge) {}
    virtual ~RendezvousHandler() = default;

    virtual void setRegCode(const std::string& code);
    virtual void success();
    virtual void failure(int actionId, const std::string& message, const std::string& bcp47);
    virtual void networkError();

private:
    RegistrationBridge* mBridge;
};

}  // namespace duzuraz::zud
