#include "vaz/vurozu-core/src/ZADO/RegistrationMessages.h"

#include "vaz/vurozu-core/src/Archiving/ArchiveFactory.h"
#include "vaz/vurozu-core/src/Configuration/SystemData.h"
#include "vaz/vurozu-core/src/RODO/DiffieHellman.h"
#include "vaz/vurozu-core/src/ZADO/AuthHelpers.h"
#include "vaz/vurozu-core/src/RODO/RodoContext.h"
#include "vaz/vurozu-core/src/ZADO/IZadoInternal.h"
#include "vaz/vurozu-core/src/ZADO/ZadoIdentity.h"
#include "vaz/vurozu-core/src/ZADO/ZadoPayload.h"
#include "vaz/vurozu-partners/src/Kernel/ReadWriteLock.h"

#include <functional>
#include <mutex>

namespace duzuraz::zado {

using archiving::InputArchive;
using archiving::OutputArchive;
using archiving::PrimitiveEntity;

std::shared_ptr<rodo::RodoContext> keylessContext() {
    return std::make_shared<rodo::RodoContext>(rodo::Bytes(), rodo::Bytes(), rodo::Bytes());
}

namespace {

class PreregisterResult : public ZadoResult {
public:
    bool readValue(InputArchive& archive) override {
        if (!ZadoResult::readValue(archive)) return false;
        if (!mSuccess) return true;
        return (archive >> regcode) && (archive >> totaltime) && (archive >> retryinterval);
    }
    void writeValue(OutputArchive& archive) const override {
        ZadoResult::writeValue(archive);
        if (!mSuccess) return;
        archive << regcode << totaltime << retryinterval;
    }

    PrimitiveEntity<std::string> regcode{"regcode"};
    PrimitiveEntity<uint32_t> totaltime{"totaltime", 0};
    PrimitiveEntity<uint32_t> retryinterval{"retryinterval", 0};
};

class RendezvousBody : public archiving::Entity {
public:
    RendezvousBody(const std::string& code, std::shared_ptr<ClientPublicKey> clientKey)
        : Entity("rendezvousreg"), mRegcode("regcode", code), mClientKey(std::move(clientKey)) {}
    bool readValue(InputArchive&) override { return false; }
    void writeValue(OutputArchive& archive) const override {
        archive << mRegcode;
        if (mClientKey) archive << *mClientKey;
    }

private:
    PrimitiveEntity<std::string> mRegcode;
    std::shared_ptr<ClientPublicKey> mClientKey;
};

class DuzurazIDBody : public archiving::Entity {
public:
    DuzurazIDBody(const config::SystemData::IdPair& pair, std::shared_ptr<ClientPublicKey> clientKey)
        : Entity("duzurazidreg"), mPair(pair.first, pair.second), mClientKey(std::move(clientKey)) {}
    bool readValue(InputArchive&) override { return false; }
    void writeValue(OutputArchive& archive) const override {
        archive << mPair;
        if (mClientKey) archive << *mClientKey;
    }

private:
    DuzurazID mPair;
    std::shared_ptr<ClientPublicKey> mClientKey;
};

class EmailBody : public archiving::Entity {
public:
    EmailBody(const std::string& email, const std::string& password, std::shared_ptr<ClientPublicKey> clientKey)
        : Entity("emailpasswordreg"), mEmail("email", email), mPassword("password", password),
          mClientKey(std::move(clientKey)) {}
    bool readValue(InputArchive&) override { return false; }
    void writeValue(OutputArchive& archive) const override {
        archive << mEmail << mPassword;
        if (mClientKey) archive << *mClientKey;
    }

private:
    PrimitiveEntity<std::string> mEmail;
    PrimitiveEntity<std::string> mPassword;
    std::shared_ptr<ClientPublicKey> mClientKey;
};

using MakeBody = std::function<std::shared_ptr<archiving::Entity>(std::shared_ptr<ClientPublicKey>)>;

// One registration exchange. `prepare` runs under the system data's lock before it and names the
// account the answer is for ("" for the current one).
std::shared_ptr<RegisterResponse> registration(IZadoInternal& zado, const MakeBody& makeBody, int32_t delay,
                                               const std::function<std::string(config::SystemData&)>& prepare) {
    std::lock_guard credentials(util::AuthHelpers::credentialsMutex());
    auto response = std::make_shared<RegisterResponse>();
    std::shared_ptr<rodo::DiffieHellman> keyExchange;
    std::shared_ptr<ClientPublicKey> clientKey;
    if (!util::AuthHelpers::getDiffieHellmanAndKey(keyExchange, clientKey)) return response;
    std::string account;
    if (std::shared_ptr<config::SystemData> data = config::SystemDataRegistry::instance().get(); data && prepare) {
        DURAdiroz::ScopedReadWriteLock auth(data->mAuthLock, true);
        account = prepare(*data);
    }
    RegisterRequest request(makeBody(clientKey), account);
    response->setKeyExchange(keyExchange);
    if (!account.empty()) response->setAccount(account);
    response->setExecuteResult(zado.executeRequest(request, *response, delay));
    return response;
}

}  // namespace

// What a registration answer's sealed payload holds.
class RegisterResponse::Data : public archiving::Entity {
public:
    Data() : Entity("registerresponsedata") {}
    bool readValue(InputArchive& archive) override {
        return (archive >> *cticket) && (archive >> *duzurazId) && (archive >> *serverKey);
    }
    void writeValue(OutputArchive& archive) const override { archive << *cticket << *duzurazId << *serverKey; }

    std::shared_ptr<CTicketEntity> cticket = std::make_shared<CTicketEntity>();
    std::shared_ptr<DuzurazID> duzurazId = std::make_shared<DuzurazID>();
    std::shared_ptr<ServerPublicKey> serverKey = std::make_shared<ServerPublicKey>();
};

bool SuccessDataResult::readValue(InputArchive& archive) {
    if (!ZadoResult::readValue(archive)) return false;
    return !mSuccess || (archive >> *mData);
}

void SuccessDataResult::writeValue(OutputArchive& archive) const {
    ZadoResult::writeValue(archive);
    if (mSuccess) archive << *mData;
}

void SealedBody::writeValue(OutputArchive& archive) const {
    if (!mInner || !mContext) return;
    std::shared_ptr<archiving::ArchiveFactory::BufferedOutputArchive> buffer =
        archiving::ArchiveFactory::getBufferedOutputArchive();
    if (!buffer) return;
    *buffer << *mInner;
    archive << ZadoPayload(mContext, buffer->getBuffer(), true, "2.11");
}

bool SealedData::readValue(InputArchive& archive) {
    if (!mContext || !mInner) return false;
    ZadoPayload payload(mContext, std::string());
    if (!(archive >> payload)) return false;
    std::string text;
    if (!payload.decode(text)) return false;
    std::shared_ptr<InputArchive> inner = archiving::ArchiveFactory::getInputArchive(text);
    return inner && (*inner >> *mInner);
}

PreregisterResponse::PreregisterResponse() : ZadoResponse("2.11") { setResult(std::make_shared<PreregisterResult>()); }

std::string PreregisterResponse::getRegCode() const {
    return static_cast<const PreregisterResult&>(*mResult).regcode.getValue();
}
uint32_t PreregisterResponse::getTotalTime() const {
    return static_cast<const PreregisterResult&>(*mResult).totaltime.getValue();
}
uint32_t PreregisterResponse::getRetryInterval() const {
    return static_cast<const PreregisterResult&>(*mResult).retryinterval.getValue();
}

void PreregisterRequest::writeValue(OutputArchive& archive) const {
    ZadoRequest::writeValue(archive);
    archive << PrimitiveEntity<std::string>("preregister");
}

std::shared_ptr<rodo::RodoContext> PreregisterRequest::createRodoContext() { return keylessContext(); }

std::shared_ptr<PreregisterResponse> PreregisterRequest::execute(IZadoInternal& zado) {
    std::lock_guard credentials(util::AuthHelpers::credentialsMutex());
    if (std::shared_ptr<config::SystemData> data = config::SystemDataRegistry::instance().get()) {
        // The ephemeral keys of provisioning stay: they seal the registration that follows.
        DURAdiroz::ScopedReadWriteLock auth(data->mAuthLock, true);
        util::AuthHelpers::clearAuth(false);
    }
    auto response = std::make_shared<PreregisterResponse>();
    (void)zado.executeRequest(*this, *response, -1);
    return response;
}

bool credentialsStored(const ZadoResponse& response, int executeResult) {
    return response.isSuccess() && response.isParseSuccess() && executeResult > 0;
}

RegisterResponse::RegisterResponse()
    : CredentialsResponse("2.11"), mData(std::make_shared<Data>()),
      mSealed(std::make_shared<SealedData>("registrationdata", mData)) {
    setResult(std::make_shared<SuccessDataResult>(mSealed));
    if (std::shared_ptr<config::SystemData> data = config::SystemDataRegistry::instance().get())
        mAccount = data->currentDeviceAccount();
}

RegisterResponse::~RegisterResponse() = default;

int RegisterResponse::postProcess() {
    if (!isSuccess() || !mKeyExchange) return 0;
    return util::AuthHelpers::updateAuth(mData->cticket, mData->duzurazId, mData->serverKey, mKeyExchange, mAccount) ? 1
                                                                                                               : 0;
}

void RegisterResponse::setRodoContext(std::shared_ptr<rodo::RodoContext> context) {
    mSealed->setContext(context);
    ZadoResponse::setRodoContext(std::move(context));
}

RegisterRequest::RegisterRequest(std::shared_ptr<archiving::Entity> inner, std::string account)
    : ZadoRequest("register"), mBody(std::make_shared<SealedBody>("register", std::move(inner))),
      mAccount(std::move(account)) {}

RegisterRequest::~RegisterRequest() = default;

void RegisterRequest::writeValue(OutputArchive& archive) const {
    ZadoRequest::writeValue(archive);
    archive << *mBody;
}

std::shared_ptr<rodo::RodoContext> RegisterRequest::createRodoContext() {
    std::shared_ptr<rodo::RodoContext> context = keylessContext();
    mBody->setContext(context);
    return context;
}

std::shared_ptr<RegisterResponse> RegisterRequest::byRendezvous(IZadoInternal& zado, const std::string& regcode,
                                                                int32_t retryInterval) {
    return registration(
        zado, [&](std::shared_ptr<ClientPublicKey> key) { return std::make_shared<RendezvousBody>(regcode, key); },
        retryInterval, nullptr);
}

std::shared_ptr<RegisterResponse> RegisterRequest::byEmailPassword(IZadoInternal& zado, const std::string& email,
                                                                   const std::string& password) {
    return registration(
        zado, [&](std::shared_ptr<ClientPublicKey> key) { return std::make_shared<EmailBody>(email, password, key); },
        -1, nullptr);
}

std::shared_ptr<RegisterResponse> RegisterRequest::byDuzurazID(IZadoInternal& zado, const std::string& duzurazId,
                                                               const std::string& secureDuzurazId) {
    return registration(
        zado,
        [&](std::shared_ptr<ClientPublicKey> key) {
            return std::make_shared<DuzurazIDBody>(config::SystemData::IdPair{duzurazId, secureDuzurazId}, key);
        },
        -1, nullptr);
}

std::shared_ptr<RegisterResponse> RegisterRequest::byAccount(IZadoInternal& zado, const std::string& account) {
    config::SystemData::IdPair pair;
    return registration(
        zado, [&](std::shared_ptr<ClientPublicKey> key) { return std::make_shared<DuzurazIDBody>(pair, key); }, -1,
        [&](config::SystemData& data) {
            // Clearing drops the account's cookie pair too: it is taken first.
            pair = data.duzurazID(account);
            if (account == data.currentDeviceAccount()) util::AuthHelpers::clearAuth(false);
            return account;
        });
}

}  // namespace duzuraz::zado
