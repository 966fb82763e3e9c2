#include "vaz/vurozu-core/src/ZADO/AuthRenewRequest.h"

#include "vaz/vurozu-core/src/Base/Base64.h"
#include "vaz/vurozu-core/src/Configuration/Configuration.h"
#include "vaz/vurozu-core/src/Configuration/ConfigurationKeys.h"
#include "vaz/vurozu-core/src/Configuration/SystemData.h"
#include "vaz/vurozu-core/src/RODO/DiffieHellman.h"
#include "vaz/vurozu-core/src/RODO/RodoContext.h"
#include "vaz/vurozu-core/src/ZADO/AuthHelpers.h"
#include "vaz/vurozu-core/src/ZADO/IZadoInternal.h"
#include "vaz/vurozu-core/src/ZADO/ZadoErrorActions.h"
#include "vaz/vurozu-core/src/ZADO/ZadoIdentity.h"
#include "vaz/vurozu-device/velorn/DeviceCredentials.h"
#include "vaz/vurozu-partners/src/Kernel/ReadWriteLock.h"

#include <mutex>

namespace duzuraz::zado {

using archiving::InputArchive;
using archiving::OutputArchive;
using archiving::PrimitiveEntity;

namespace {

constexpr int32_t kLinkDevice = 4;
constexpr int32_t kNPTicketDevice = 5;

// The proof of one kind of device: its DuzurazID pair when it has one, the kind's own token (in
// Base64, always written, empty or not, for the kinds that have one) and the fresh public value.
class RenewalProof : public archiving::Entity {
public:
    RenewalProof(const std::string& name, const config::SystemData::IdPair& pair, std::string tokenName,
                 const std::string& token, std::shared_ptr<ClientPublicKey> clientKey)
        : Entity(name), mPair(pair), mTokenName(std::move(tokenName)),
          mToken(DURAdiroz::Base64::encode(token)), mClientKey(std::move(clientKey)) {}
    bool readValue(InputArchive&) override { return false; }
    void writeValue(OutputArchive& archive) const override {
        if (!mPair.first.empty()) archive << DuzurazID(mPair.first, mPair.second);
        if (!mTokenName.empty()) archive << PrimitiveEntity<std::string>(mTokenName, mToken);
        if (mClientKey) archive << *mClientKey;
    }

private:
    config::SystemData::IdPair mPair;
    std::string mTokenName;
    std::string mToken;
    std::shared_ptr<ClientPublicKey> mClientKey;
};

AuthRenewRequest::Bytes decoded(const std::string& text) {
    const std::string plain = DURAdiroz::Base64::decode(text);
    return AuthRenewRequest::Bytes(plain.begin(), plain.end());
}

}  // namespace

AuthRenewalData::AuthRenewalData()
    : Entity("authenticationrenewaldata"), cticket(std::make_shared<CTicketEntity>()),
      serverKey(std::make_shared<ServerPublicKey>()) {}

bool AuthRenewalData::readValue(InputArchive& archive) { return (archive >> *cticket) && (archive >> *serverKey); }

void AuthRenewalData::writeValue(OutputArchive& archive) const { archive << *cticket << *serverKey; }

AuthRenewResponse::AuthRenewResponse(std::shared_ptr<rodo::DiffieHellman> keyExchange, std::string account)
    : CredentialsResponse("2.11"), mKeyExchange(std::move(keyExchange)), mData(std::make_shared<AuthRenewalData>()),
      mSealed(std::make_shared<SealedData>("authenticationrenewal", mData)), mAccount(std::move(account)) {
    setResult(std::make_shared<SuccessDataResult>(mSealed));
}

int AuthRenewResponse::postProcess() {
    if (!isSuccess() || !mKeyExchange) return 0;
    // The answer carries no cookie pair: the account keeps the one it has.
    return util::AuthHelpers::updateAuth(mData->cticket, nullptr, mData->serverKey, mKeyExchange, mAccount) ? 1 : 0;
}

void AuthRenewResponse::setRodoContext(std::shared_ptr<rodo::RodoContext> context) {
    mSealed->setContext(context);
    ZadoResponse::setRodoContext(std::move(context));
}

AuthRenewRequest::AuthRenewRequest(std::shared_ptr<archiving::Entity> innerBody, std::string account,
                                   Credentials credentials)
    : ZadoRequest("authenticationrenewal"), mAccount(std::move(account)), mCredentials(std::move(credentials)),
      mBody(std::make_shared<SealedBody>("authenticationrenewal", std::move(innerBody))) {}

AuthRenewRequest::~AuthRenewRequest() = default;

void AuthRenewRequest::writeValue(OutputArchive& archive) const {
    ZadoRequest::writeValue(archive);
    archive << *mBody;
}

std::shared_ptr<rodo::RodoContext> AuthRenewRequest::createRodoContext() {
    auto context =
        std::make_shared<rodo::RodoContext>(mCredentials.ticket, mCredentials.encryptionKey, mCredentials.hmacKey);
    mBody->setContext(context);
    return context;
}

AuthRenewRequest::Credentials AuthRenewRequest::storedCredentials(const std::string& account) {
    std::shared_ptr<config::Configuration> configuration = config::Configuration::getInstance();
    DURAdiroz::ScopedLock hold(*configuration);
    const std::string ticket = configuration->getByAccount(account, config::UserKeys::CTicket);
    if (!ticket.empty()) configuration->setByAccount(account, config::UserKeys::CTicket, ticket, true);
    return {AuthRenewRequest::Bytes(ticket.begin(), ticket.end()),
            decoded(configuration->getByAccount(account, config::UserKeys::ClientEncryptionKey)),
            decoded(configuration->getByAccount(account, config::UserKeys::ClientHmacKey))};
}

std::shared_ptr<AuthRenewResponse> AuthRenewRequest::renewAuthentication(IZadoInternal& zado,
                                                                         const std::string& account) {
    std::lock_guard credentials(util::AuthHelpers::credentialsMutex());
    std::shared_ptr<config::SystemData> data = config::SystemDataRegistry::instance().get();
    if (!data) return nullptr;
    std::shared_ptr<rodo::DiffieHellman> keyExchange;
    std::shared_ptr<ClientPublicKey> clientKey;
    if (!util::AuthHelpers::getDiffieHellmanAndKey(keyExchange, clientKey)) return nullptr;

    // A snapshot of what the exchange is made from; the lock is not held across it.
    std::shared_ptr<archiving::Entity> proof;
    std::string target;
    Credentials sealing;
    int32_t type = 0;
    {
        DURAdiroz::ScopedReadWriteLock auth(data->mAuthLock, true);
        target = account.empty() ? data->currentDeviceAccount() : account;
        const config::SystemData::IdPair pair = account.empty() ? data->duzurazID() : data->duzurazID(account);
        if (!account.empty() && pair.first.empty()) return nullptr;
        type = data->authenticationType();
        switch (type) {
        case kLinkDevice:
            proof = std::make_shared<RenewalProof>("linkrenew", pair, "nastoken", data->nasToken(), clientKey);
            break;
        case kNPTicketDevice: {
            const std::vector<uint8_t> ticket = device::DeviceCredentials::current().ncf_npTicket;
            proof = std::make_shared<RenewalProof>("npticketrenew", pair, "npticket",
                                                   std::string(ticket.begin(), ticket.end()), clientKey);
            break;
        }
        default:
            if (pair.first.empty()) return nullptr;
            proof = std::make_shared<RenewalProof>("duzurazidrenew", pair, std::string(), std::string(), clientKey);
            break;
        }
        if (account.empty()) {
            sealing.ticket = data->cTicket();
        } else {
            sealing = storedCredentials(account);
        }
    }

    // Whatever the kind, the answer belongs to the account that was renewed.
    auto response = std::make_shared<AuthRenewResponse>(keyExchange, target);
    AuthRenewRequest request(proof, account, std::move(sealing));
    response->setExecuteResult(zado.executeRequest(request, *response, -1));
    // A NAS token serves one renewal that was taken; after a failure it stays for the next try.
    if (type == kLinkDevice && response->stored()) data->setNasToken(std::string());
    return response;
}

void AuthRenewRequest::installErrorActions() {
    ZadoErrorActions actions = ZadoErrorActions::get();
    actions.renewAuthentication = [](IZadoInternal& zado, const std::string& account) -> std::shared_ptr<ZadoResponse> {
        return renewAuthentication(zado, account);
    };
    ZadoErrorActions::set(std::move(actions));
}

}  // namespace duzuraz::zado
