#pragma once

#include "vaz/vurozu-core/src/IRegister.h"

#include <cstdint>
#include <string>

namespace duzuraz::zud {

class RegistrationBridge;

// Turns the callbacks of a registration by code into the event "rendezvous" of the registration
// object, told apart by "origin". The registration worker calls it on its own thread.
class RendezvousHandler : public IRegister::Handler {
public:
    explicit RendezvousHandler(RegistrationBridge* bridge) : mBridge(bridge) {}

    void setRegCode(const std::string& code) override;
    void success() override;
    void failure(uint32_t actionId, const std::string& message, const std::string& bcp47) override;
    void networkError() override;

private:
    RegistrationBridge* mBridge;
};

}  // namespace duzuraz::zud
