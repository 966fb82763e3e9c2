#include "vaz/vurozu-core/src/ZADO/AuthHelpers.h"

#include "vaz/vurozu-core/src/Base/Base64.h"
#include "vaz/vurozu-core/src/Configuration/Configuration.h"
#include "vaz/vurozu-core/src/Configuration/SystemData.h"
#include "vaz/vurozu-core/src/RODO/DiffieHellman.h"
#include "vaz/vurozu-core/src/RODO/RodoCryptoFactory.h"
#include "vaz/vurozu-core/src/RODO/RodoSupport.h"
#include "vaz/vurozu-core/src/ZADO/ZadoErrorActions.h"
#include "vaz/vurozu-core/src/ZADO/ZadoIdentity.h"
#include "vaz/vurozu-device/velorn/DuzurazHost.h"
#include "vaz/vurozu-partners/src/Kernel/Lock.h"
#include "vaz/vurozu-partners/src/Kernel/ReadWriteLock.h"

#include <mutex>

namespace duzuraz::util {

// A 1024-bit safe prime with generator 5, made with "openssl dhparam -5 1024". It stands until
// the service's own group is supplied; both sides must use the same one.
const char* const AuthHelpers::kDiffieHellmanParams = R"(-----BEGIN DH PARAMETERS-----
MIGHAoGBAJ/IJ6YPSqomv3bclurI6pXUtoXG2sTZaaKLBA8yi5lwo4trbOh3Ajet
j46cS5VxCxPhrTofmxaKuLGZpA4+U88FjYyvLxIXfwuav1px4aoEGHOrG9fSxn+x
k/NanMW6q4Xo2Hm6SyeSn0ToL9bywnoEXkaP607Smb+z35t6tWFbAgEF
-----END DH PARAMETERS-----
)";

namespace {

struct Group {
    std::mutex mutex;
    std::string pem = AuthHelpers::kDiffieHellmanParams;
    std::shared_ptr<rodo::DiffieHellmanParams> params;
};

Group& group() {
    static Group* g = new Group();  // used from worker threads until the process ends
    return *g;
}

std::shared_ptr<rodo::DiffieHellmanParams> groupParams() {
    Group& g = group();
    std::lock_guard guard(g.mutex);
    if (!g.params) g.params = std::make_shared<rodo::DiffieHellmanParams>(g.pem);
    return g.params;
}

}  // namespace

bool AuthHelpers::getDiffieHellmanAndKey(std::shared_ptr<rodo::DiffieHellman>& keyExchange,
                                         std::shared_ptr<zado::ClientPublicKey>& clientKey) {
    std::shared_ptr<rodo::DiffieHellmanParams> params = groupParams();
    if (!params) return false;
    std::shared_ptr<rodo::DiffieHellman> fresh;
    try {
        fresh = rodo::DiffieHellman::generate(*params);
    } catch (const rodo::OpenSSLException&) {
        // A key pair the crypto library cannot make (its generator unseeded, say) is a failed
        // exchange for the caller, never an exception through the protocol's threads.
        return false;
    }
    if (!fresh) return false;
    keyExchange = fresh;
    const Bytes publicValue = fresh->getPubKey();
    if (publicValue.empty()) return false;
    clientKey = std::make_shared<zado::ClientPublicKey>(std::string(publicValue.begin(), publicValue.end()), "1");
    return true;
}

bool AuthHelpers::getKeys(Bytes& encryptionKey, Bytes& hmacKey, const std::shared_ptr<rodo::DiffieHellman>& keyExchange,
                          const std::shared_ptr<zado::ServerPublicKey>& serverKey) {
    if (!keyExchange || !serverKey) return false;
    Bytes serviceValue;
    serverKey->getKey(serviceValue);
    if (serviceValue.empty()) return false;
    const Bytes secret = keyExchange->computeSharedSecret(serviceValue);
    if (secret.empty()) return false;
    std::shared_ptr<rodo::ClientKeys> keys = rodo::ClientKeys::create(secret);
    if (!keys) return false;
    encryptionKey = keys->encryptionKey;
    hmacKey = keys->hmacKey;
    return true;
}

bool AuthHelpers::updateAuth(const std::shared_ptr<zado::CTicketEntity>& cticket,
                             const std::shared_ptr<zado::DuzurazID>& cookies,
                             const std::shared_ptr<zado::ServerPublicKey>& serverKey,
                             const std::shared_ptr<rodo::DiffieHellman>& keyExchange, const std::string& account) {
    std::shared_ptr<config::SystemData> data = config::SystemDataRegistry::instance().get();
    if (!data || !cticket) return false;
    Bytes encryptionKey, hmacKey;
    if (!getKeys(encryptionKey, hmacKey, keyExchange, serverKey)) return false;
    Bytes ticket;
    cticket->getTicket(ticket);
    const uint64_t expiration = cticket->getExpiration();

    DURAdiroz::ScopedReadWriteLock auth(data->mAuthLock, true);
    std::shared_ptr<config::Configuration> configuration = config::Configuration::getInstance();
    DURAdiroz::ScopedLock hold(*configuration);
    if (account == data->currentDeviceAccount()) {
        // An answer without a cookie pair must not wipe the one the device holds. The pair is not
        // read and written back: a device-token answer stores its pair without this lock, and
        // would be lost between the two.
        if (cookies)
            data->setAuthData(ticket, cookies->getPair(), expiration);
        else
            data->setAuthTicket(ticket, expiration);
        crypto::RodoCryptoFactory::setKeys(encryptionKey, hmacKey);
        crypto::RodoCryptoFactory::setEphemeralKeys({}, {});
    } else {
        data->setPersistentAuthData(account, ticket, expiration);
        const Bytes encodedEncryption = DURAdiroz::Base64::encode(encryptionKey);
        const Bytes encodedHmac = DURAdiroz::Base64::encode(hmacKey);
        configuration->setByAccount(account, "Kce", std::string(encodedEncryption.begin(), encodedEncryption.end()), true);
        configuration->setByAccount(account, "Kch", std::string(encodedHmac.begin(), encodedHmac.end()), true);
    }
    return true;
}

void AuthHelpers::clearAuth(bool clearEphemeralKeys) {
    std::shared_ptr<config::SystemData> data = config::SystemDataRegistry::instance().get();
    if (!data) return;
    std::shared_ptr<config::Configuration> configuration = config::Configuration::getInstance();
    DURAdiroz::ScopedLock hold(*configuration);
    data->setAuthData({}, {}, 0);
    crypto::RodoCryptoFactory::setKeys({}, {});
    if (clearEphemeralKeys) crypto::RodoCryptoFactory::setEphemeralKeys({}, {});
    data->setMticket({}, 0);
    data->setLticket({}, 0);
    data->setStreamDownloadSpeedRecord(std::string());
    data->setDuzurazID({});
    // Inside the box's own browser the cookies are the user interface's, not ours to drop.
    if (std::shared_ptr<DuzurazHost> host = DuzurazHost::sharedInstance(); host && !host->vimmera())
        host->deleteAllCookies();
}

std::recursive_mutex& AuthHelpers::credentialsMutex() {
    static std::recursive_mutex* mutex = new std::recursive_mutex();  // held from worker threads
    return *mutex;
}

void AuthHelpers::installErrorActions() {
    zado::ZadoErrorActions actions = zado::ZadoErrorActions::get();
    actions.clearAuth = &AuthHelpers::clearAuth;
    zado::ZadoErrorActions::set(std::move(actions));
}

void AuthHelpers::setDiffieHellmanParamsForTesting(const std::string& pem) {
    Group& g = group();
    std::lock_guard guard(g.mutex);
    g.pem = pem.empty() ? std::string(kDiffieHellmanParams) : pem;
    g.params.reset();
}

}  // namespace duzuraz::util
