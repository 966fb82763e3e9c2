#pragma once

#include "vaz/vurozu-core/src/ZADO/ZadoRequest.h"
#include "vaz/vurozu-core/src/ZADO/ZadoResponse.h"

#include <cstdint>
#include <memory>
#include <string>

namespace rodo {
class DiffieHellman;
}

namespace duzuraz::zado {

class IZadoInternal;

// Whether an exchange left new credentials stored: the service said yes, its answer could be
// read whole, and what it carried was taken over. A "yes" that could not be read is a failure.
bool credentialsStored(const ZadoResponse& response, int executeResult);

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
    ~RegisterResponse() override;
    void setRodoContext(std::shared_ptr<rodo::RodoContext> context) override;
    // Derives the keys from the service's public value and stores the new credentials for the
    // account: 1 when they were stored.
    int postProcess() override;

    void setKeyExchange(std::shared_ptr<rodo::DiffieHellman> keyExchange) { mKeyExchange = std::move(keyExchange); }
    // What the transaction answered for this response (its postProcess, 0 when not taken).
    int executeResult() const { return mExecuteResult; }
    void setExecuteResult(int result) { mExecuteResult = result; }

private:
    std::shared_ptr<rodo::DiffieHellman> mKeyExchange;
    std::string mAccount;
    int mExecuteResult = 0;
};

// Registration by the code the user entered: repeated by the transaction, every `retryInterval`
// seconds, while the service answers "not yet" and the handler lets it.
class RendezvousRegistration {
public:
    static std::shared_ptr<RegisterResponse> byRendezvous(IZadoInternal& zado, const std::string& regcode,
                                                          int32_t retryInterval);
};

}  // namespace duzuraz::zado
