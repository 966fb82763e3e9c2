#include "vaz/vurozu-core/src/ZADO/ProvisionRequest.h"

#include "vaz/vurozu-core/src/Base/Base64.h"
#include "vaz/vurozu-core/src/Configuration/SystemData.h"
#include "vaz/vurozu-core/src/RODO/DiffieHellman.h"
#include "vaz/vurozu-core/src/RODO/RodoCryptoFactory.h"
#include "vaz/vurozu-core/src/ZADO/AuthHelpers.h"
#include "vaz/vurozu-core/src/ZADO/IZadoInternal.h"
#include "vaz/vurozu-core/src/ZADO/ZadoIdentity.h"
#include "vaz/vurozu-partners/src/Kernel/ReadWriteLock.h"

#include <functional>
#include <mutex>

namespace duzuraz::zado {

using archiving::InputArchive;
using archiving::OutputArchive;
using archiving::PrimitiveEntity;

namespace {

constexpr int32_t kCertificateDevice = 2;
constexpr int32_t kLinkDevice = 4;
constexpr int32_t kNPTicketDevice = 5;

using MakeRequest =
    std::function<std::unique_ptr<ProvisionRequest>(std::shared_ptr<ClientPublicKey>, const std::string& nasToken)>;

std::shared_ptr<ProvisionResponse> provision(IZadoInternal& zado, const MakeRequest& make, bool usesNasToken) {
    std::lock_guard credentials(util::AuthHelpers::credentialsMutex());
    auto response = std::make_shared<ProvisionResponse>();
    std::shared_ptr<config::SystemData> data = config::SystemDataRegistry::instance().get();
    std::shared_ptr<rodo::DiffieHellman> keyExchange;
    std::shared_ptr<ClientPublicKey> clientKey;
    if (!data || !util::AuthHelpers::getDiffieHellmanAndKey(keyExchange, clientKey)) return response;
    std::string nasToken;
    {
        DURAdiroz::ScopedReadWriteLock auth(data->mAuthLock, true);
        util::AuthHelpers::clearAuth(true);
        if (usesNasToken) nasToken = data->nasToken();
    }
    std::unique_ptr<ProvisionRequest> request = make(clientKey, nasToken);
    response->setKeyExchange(keyExchange);
    response->setExecuteResult(zado.executeRequest(*request, *response, -1));
    if (usesNasToken && response->stored()) data->setNasToken(std::string());
    return response;
}

}  // namespace

class ProvisionResponse::Data : public archiving::Entity {
public:
    Data() : Entity("provisionresponsedata") {}
    bool readValue(InputArchive& archive) override { return archive >> *serverKey; }
    void writeValue(OutputArchive& archive) const override { archive << *serverKey; }

    std::shared_ptr<ServerPublicKey> serverKey = std::make_shared<ServerPublicKey>();
};

ProvisionResponse::ProvisionResponse() : CredentialsResponse("2.11"), mData(std::make_shared<Data>()) {
    setResult(std::make_shared<SuccessDataResult>(mData));
}

ProvisionResponse::~ProvisionResponse() = default;

int ProvisionResponse::postProcess() {
    if (!isSuccess() || !mKeyExchange) return 0;
    util::AuthHelpers::Bytes encryptionKey, hmacKey;
    if (!util::AuthHelpers::getKeys(encryptionKey, hmacKey, mKeyExchange, mData->serverKey)) return 0;
    crypto::RodoCryptoFactory::setEphemeralKeys(encryptionKey, hmacKey);
    return 1;
}

// "<request><group>rc, then the extra child when it has a value</group></request>".
class ProvisionRequest::Body : public archiving::Entity {
public:
    Body(const std::string& requestName, const std::string& groupName, std::shared_ptr<ClientPublicKey> clientKey,
         const std::string& extraName, const std::string& extraValue)
        : Entity(requestName), mGroup(groupName, std::move(clientKey), extraName, extraValue) {}
    bool readValue(InputArchive&) override { return false; }
    void writeValue(OutputArchive& archive) const override { archive << mGroup; }

private:
    class Group : public archiving::Entity {
    public:
        Group(const std::string& name, std::shared_ptr<ClientPublicKey> clientKey, std::string extraName,
              std::string extraValue)
            : Entity(name), mClientKey(std::move(clientKey)), mExtraName(std::move(extraName)),
              mExtraValue(std::move(extraValue)) {}
        bool readValue(InputArchive&) override { return false; }
        void writeValue(OutputArchive& archive) const override {
            if (mClientKey) archive << *mClientKey;
            if (!mExtraName.empty() && !mExtraValue.empty())
                archive << PrimitiveEntity<std::string>(mExtraName, mExtraValue);
        }

    private:
        std::shared_ptr<ClientPublicKey> mClientKey;
        std::string mExtraName;
        std::string mExtraValue;
    };
    Group mGroup;
};

ProvisionRequest::ProvisionRequest(const std::string& requestName, const std::string& groupName,
                                   std::shared_ptr<ClientPublicKey> clientKey, const std::string& extraName,
                                   const std::string& extraValue)
    : ZadoRequest(requestName),
      mBody(std::make_shared<Body>(requestName, groupName, std::move(clientKey), extraName, extraValue)) {}

ProvisionRequest::~ProvisionRequest() = default;

void ProvisionRequest::writeValue(OutputArchive& archive) const {
    ZadoRequest::writeValue(archive);
    archive << *mBody;
}

X509ProvisionRequest::X509ProvisionRequest(std::shared_ptr<ClientPublicKey> clientKey)
    : ProvisionRequest("x509provision", "provisiondata", std::move(clientKey)) {}

std::shared_ptr<ProvisionResponse> X509ProvisionRequest::execute(const Transaction& zado) {
    return provision(
        *zado, [](std::shared_ptr<ClientPublicKey> key, const std::string&) {
            return std::make_unique<X509ProvisionRequest>(std::move(key));
        },
        false);
}

NPTicketProvisionRequest::NPTicketProvisionRequest(std::shared_ptr<ClientPublicKey> clientKey)
    : ProvisionRequest("npticketprovision", "provisiondata", std::move(clientKey)) {}

std::shared_ptr<ProvisionResponse> NPTicketProvisionRequest::execute(const Transaction& zado) {
    return provision(
        *zado, [](std::shared_ptr<ClientPublicKey> key, const std::string&) {
            return std::make_unique<NPTicketProvisionRequest>(std::move(key));
        },
        false);
}

ECCLinkProvisionRequest::ECCLinkProvisionRequest(std::shared_ptr<ClientPublicKey> clientKey,
                                                 const std::string& nasToken)
    : ProvisionRequest("ecclinkprovision", "ecclinkprovisiondata", std::move(clientKey), "nastoken",
                       nasToken.empty() ? std::string() : DURAdiroz::Base64::encode(nasToken)) {}

std::shared_ptr<ProvisionResponse> ECCLinkProvisionRequest::execute(const Transaction& zado) {
    return provision(
        *zado, [](std::shared_ptr<ClientPublicKey> key, const std::string& nasToken) {
            return std::make_unique<ECCLinkProvisionRequest>(std::move(key), nasToken);
        },
        true);
}

std::shared_ptr<ProvisionResponse> provisionForDevice(const Transaction& zado) {
    std::shared_ptr<config::SystemData> data = config::SystemDataRegistry::instance().get();
    switch (data ? data->authenticationType() : 0) {
    case kCertificateDevice: return X509ProvisionRequest::execute(zado);
    case kLinkDevice: return ECCLinkProvisionRequest::execute(zado);
    case kNPTicketDevice: return NPTicketProvisionRequest::execute(zado);
    default: return nullptr;
    }
}

}  // namespace duzuraz::zado
