#pragma once

#include "vaz/vurozu-core/src/Base/Base64.h"
#include "vaz/vurozu-core/src/Configuration/Configuration.h"
#include "vaz/vurozu-core/src/Configuration/ConfigurationKeys.h"
#include "vaz/vurozu-core/src/Configuration/DeviceAccounts.h"
#include "vaz/vurozu-core/src/Configuration/SystemData.h"
#include "vaz/vurozu-core/src/RODO/RODOLib.h"
#include "vaz/vurozu-core/src/RODO/RodoCryptoFactory.h"
#include "vaz/vurozu-core/src/ZADO/AuthHelpers.h"
#include "vaz/vurozu-core/src/ZADO/ZadoErrorActions.h"
#include "vaz/vurozu-core/src/ZADO/ZadoTracker.h"
#include "vaz/vurozu-device/velorn/DeviceCredentials.h"
#include "vaz/vurozu-partners/src/HttpClient/HttpLib.h"

#include "tests/vaz/HttpClient/HttpTestSupport.h"
#include "tests/vaz/RODO/SignerTestSupport.h"
#include "tests/vaz/support/VersionedSystemControl.h"
#include "tests/vaz/support/ZadoStub.h"

#include <map>
#include <string>
#include <vector>

namespace vaztest {

// The message-security layer and the HTTP client up, pointed at the control stand-in, which uses
// the same Diffie-Hellman group as the device; helpers that leave a device account registered
// with keys the stand-in knows too.
class ZadoStubFixture : public CryptoFixture {
protected:
    using Bytes = std::vector<uint8_t>;

    ZadoStubFixture() : stub(ca.path("twoips.chain"), ca.path("twoips.key")) {
        duzuraz::systemcontrol::SystemControlRegistry::setSystemControl(std::make_shared<VersionedSystemControl>());
        rodo::RODOLib::init();
        EXPECT_EQ(duzuraz::http::HttpLib::init(ca.rootFile()), duzuraz::DZErr_OK);
        EXPECT_TRUE(stub.running());
        systemData().setZadoUrl(stub.url("/zado/controller"));
        stub.setGroup(duzuraz::util::AuthHelpers::kDiffieHellmanParams);
    }
    ~ZadoStubFixture() override {
        duzuraz::zado::ZadoErrorActions::set({});
        duzuraz::zado::ZadoTracker::shutdown();
        duzuraz::device::DeviceCredentials::clear();
        duzuraz::config::DeviceAccounts::cleanup();
        rodo::RODOLib::cleanup();
    }

    // The request names posted, in order.
    std::vector<std::string> postedNames() {
        std::vector<std::string> names;
        for (const auto& record : stub.records()) names.push_back(record.path.substr(record.path.rfind('/') + 1));
        return names;
    }
    std::vector<ZadoStub::Record> posted(const std::string& name) {
        std::vector<ZadoStub::Record> out;
        for (auto& record : stub.records())
            if (record.path.ends_with("/" + name)) out.push_back(std::move(record));
        return out;
    }

    // A new device account, made current when asked; its key.
    std::string newAccount(bool current) {
        std::shared_ptr<duzuraz::config::DeviceAccounts> accounts = duzuraz::config::DeviceAccounts::instance();
        std::string key;
        EXPECT_EQ(accounts->createAccount(key), duzuraz::DZErr_OK);
        if (current) {
            EXPECT_EQ(accounts->setCurrentAccount(key), duzuraz::DZErr_OK);
        }
        return key;
    }
    // Fresh keys of a registration made before the test, known to the stand-in as well.
    Bytes freshKey(size_t size, uint8_t seed) {
        Bytes key(size);
        for (size_t i = 0; i < size; ++i) key[i] = static_cast<uint8_t>(seed + 7 * i);
        return key;
    }
    // The current account registered with `ticket`, the cookie pair and the keys.
    void registerCurrent(const std::string& ticket, uint64_t expiration, const duzuraz::config::SystemData::IdPair& pair,
                         const Bytes& encryptionKey, const Bytes& hmacKey) {
        systemData().setAuthData(Bytes(ticket.begin(), ticket.end()), pair, expiration);
        systemData().setDuzurazID(pair);
        duzuraz::crypto::RodoCryptoFactory::setKeys(encryptionKey, hmacKey);
        stub.addCredentials(encryptionKey, hmacKey);
    }
    // Another stored account registered with its own ticket, cookie pair and keys.
    void registerStored(const std::string& account, const std::string& ticket, uint64_t expiration,
                        const duzuraz::config::SystemData::IdPair& pair, const Bytes& encryptionKey,
                        const Bytes& hmacKey) {
        using duzuraz::config::UserKeys;
        systemData().setPersistentAuthData(account, Bytes(ticket.begin(), ticket.end()), expiration);
        std::shared_ptr<duzuraz::config::Configuration> configuration = duzuraz::config::Configuration::getInstance();
        configuration->setByAccount(account, UserKeys::DuzurazId, pair.first, true);
        configuration->setByAccount(account, UserKeys::SecureDuzurazId, pair.second, true);
        configuration->setByAccount(account, UserKeys::ClientEncryptionKey, base64(encryptionKey), true);
        configuration->setByAccount(account, UserKeys::ClientHmacKey, base64(hmacKey), true);
        stub.addCredentials(encryptionKey, hmacKey);
    }
    // A device that proves itself by certificate and NP ticket, with a key made by openssl.
    void useCertificate() {
        const DeviceIdentity& identity = DeviceIdentity::shared();
        duzuraz::device::DeviceCredentials credentials;
        credentials.ncf_x509PemCert = identity.certificatePem;
        credentials.ncf_x509PrivKey = identity.keyPem;
        credentials.ncf_npTicket = {'n', 'p'};
        duzuraz::device::DeviceCredentials::setForTesting(credentials);
    }

    // The protected map as stored ("account/name" to value), and the plain one.
    std::map<std::string, std::string> secureEntries() {
        std::optional<std::string> item = protectedItem();
        return item ? duzuraz::device::FileSystem::parseMap(*item) : std::map<std::string, std::string>();
    }
    static std::string base64(const Bytes& bytes) {
        const Bytes text = duzuraz::DURAdiroz::Base64::encode(bytes);
        return std::string(text.begin(), text.end());
    }
    static Bytes bytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

    HttpTestCA& ca = HttpTestCA::shared();
    ZadoStub stub;
};

}  // namespace vaztest
