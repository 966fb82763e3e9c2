#pragma once

#include "vaz/vurozu-core/src/ZADO/ZadoRequest.h"
#include "vaz/vurozu-core/src/ZADO/ZadoResponse.h"

#include <cstdint>
#include <memory>
#include <string>

namespace duzuraz::zado {

class IZadoInternal;

// The answer to "give me a code": the code the user types on the service's site, how long it
// stays valid and how often to ask whether it has been entered (both in seconds).
class PreregisterResponse : public ZadoResponse {
public:
    PreregisterResponse();

    std::string getRegCode() const;
    uint32_t getTotalTime() const;
    uint32_t getRetryInterval() const;
};

// Asks the service for a registration code. It carries no credentials of the device: the
// stored ones are dropped first, since the code will bind the device anew.
class PreregisterRequest : public ZadoRequest {
public:
    PreregisterRequest() : ZadoRequest("preregister") {}

    void writeValue(archiving::OutputArchive& archive) const override;
    std::shared_ptr<rodo::RodoContext> createRodoContext() override;

    // Never null; the response's verdict tells the outcome.
    std::shared_ptr<PreregisterResponse> execute(IZadoInternal& zado);
};

// The answer to a registration: its status, and on success the sealed registration data.
class RegisterResponse : public ZadoResponse {
public:
    RegisterResponse();
    void setRodoContext(std::shared_ptr<rodo::RodoContext> context) override;
    // The new credentials are not taken over yet, so a registration is never counted as done.
    int postProcess() override { return 0; }
};

// Registration by the code the user entered: repeated by the transaction, every `retryInterval`
// seconds, while the service answers "not yet" and the handler lets it.
class RendezvousRegistration {
public:
    static std::shared_ptr<RegisterResponse> byRendezvous(IZadoInternal& zado, const std::string& regcode,
                                                          int32_t retryInterval);
};

}  // namespace duzuraz::zado
