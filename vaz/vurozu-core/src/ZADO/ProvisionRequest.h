#pragma once

#include "vaz/vurozu-core/src/ZADO/RegistrationMessages.h"
#include "vaz/vurozu-core/src/ZADO/ZadoRequest.h"

#include <memory>
#include <string>

namespace rodo {
class DiffieHellman;
}

namespace duzuraz::zado {

class ClientPublicKey;
class IZadoInternal;

using Transaction = std::shared_ptr<IZadoInternal>;

// The answer to a provisioning: the service's half of the key exchange. A readable success
// installs the agreed keys as the crypto factory's ephemeral keys, which seal the registration
// that follows.
class ProvisionResponse : public CredentialsResponse {
public:
    ProvisionResponse();
    ~ProvisionResponse() override;
    int postProcess() override;
    void setKeyExchange(std::shared_ptr<rodo::DiffieHellman> keyExchange) { mKeyExchange = std::move(keyExchange); }

private:
    class Data;
    std::shared_ptr<rodo::DiffieHellman> mKeyExchange;
    std::shared_ptr<Data> mData;
};

// Sets up the keys that a device proving itself by certificate, NP ticket or ECC link registers
// under. The proof itself travels in the request's header fields; the body carries the device's
// public value, and for a link device its NAS token. The stored authentication and the previous
// ephemeral keys are dropped first.
class ProvisionRequest : public ZadoRequest {
public:
    ProvisionRequest(const std::string& requestName, const std::string& groupName,
                     std::shared_ptr<ClientPublicKey> clientKey, const std::string& extraName = std::string(),
                     const std::string& extraValue = std::string());
    ~ProvisionRequest() override;
    void writeValue(archiving::OutputArchive& archive) const override;

private:
    class Body;
    std::shared_ptr<Body> mBody;
};

// Each kind's exchange: never null; an unsent response (not a success) when no key exchange
// could be made.
class X509ProvisionRequest : public ProvisionRequest {
public:
    explicit X509ProvisionRequest(std::shared_ptr<ClientPublicKey> clientKey);
    static std::shared_ptr<ProvisionResponse> execute(const Transaction& zado);
};

class NPTicketProvisionRequest : public ProvisionRequest {
public:
    explicit NPTicketProvisionRequest(std::shared_ptr<ClientPublicKey> clientKey);
    static std::shared_ptr<ProvisionResponse> execute(const Transaction& zado);
};

// A NAS token serves one successful provisioning: it is emptied then, kept after a failure.
class ECCLinkProvisionRequest : public ProvisionRequest {
public:
    ECCLinkProvisionRequest(std::shared_ptr<ClientPublicKey> clientKey, const std::string& nasToken);
    static std::shared_ptr<ProvisionResponse> execute(const Transaction& zado);
};

// The provisioning the device's kind needs before it registers, run on `zado`; null for a kind
// that needs none. Registration goes on only when this is null or stored().
std::shared_ptr<ProvisionResponse> provisionForDevice(const Transaction& zado);

}  // namespace duzuraz::zado
