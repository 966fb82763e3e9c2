#include "vaz/vurozu-core/src/ZADO/AuthHelpers.h"

#include "vaz/vurozu-core/src/Base/Base64.h"
#include "vaz/vurozu-core/src/Configuration/Configuration.h"
#include "vaz/vurozu-core/src/Configuration/SystemData.h"
#include "vaz/vurozu-core/src/RODO/DiffieHellman.h"
#include "vaz/vurozu-core/src/RODO/RodoCryptoFactory.h"
#include "vaz/vurozu-core/src/ZADO/ZadoErrorActions.h"
#include "vaz/vurozu-core/src/ZADO/ZadoIdentity.h"
#include "vaz/vurozu-device/velorn/FileSystem.h"
#include "tests/vaz/RODO/SignerTestSupport.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

using namespace duzuraz;
using crypto::RodoCryptoFactory;
using util::AuthHelpers;
using Bytes = std::vector<uint8_t>;

class AuthHelpersTest : public vaztest::CryptoFixture {
protected:
    ~AuthHelpersTest() override { zado::ZadoErrorActions::set({}); }

    // The service's side of one exchange: its public value for the device's, and the keys it
    // derives, worked out with a key pair of its own in the same group.
    struct Service {
        std::shared_ptr<zado::ServerPublicKey> value = std::make_shared<zado::ServerPublicKey>();
        Bytes encryptionKey, hmacKey;
    };
    static Service answer(const zado::ClientPublicKey& deviceValue) {
        Service service;
        std::shared_ptr<rodo::DiffieHellman> ours;
        std::shared_ptr<zado::ClientPublicKey> ourValue;
        EXPECT_TRUE(AuthHelpers::getDiffieHellmanAndKey(ours, ourValue));
        service.value->setValue(ourValue->getValue());
        auto device = std::make_shared<zado::ServerPublicKey>();
        device->setValue(deviceValue.getValue());
        EXPECT_TRUE(AuthHelpers::getKeys(service.encryptionKey, service.hmacKey, ours, device));
        return service;
    }
    // One registration's end: a key exchange, the service's answer to it, and the store.
    static Service storeNewCredentials(const std::string& ticketText, std::shared_ptr<zado::DuzurazID> cookies,
                                       const std::string& account) {
        std::shared_ptr<rodo::DiffieHellman> exchange;
        std::shared_ptr<zado::ClientPublicKey> value;
        EXPECT_TRUE(AuthHelpers::getDiffieHellmanAndKey(exchange, value));
        if (!value) return Service();
        Service service = answer(*value);
        auto ticket = std::make_shared<zado::CTicketEntity>();
        ticket->setValue(ticketText);
        ticket->setAttribute("expiration", "2000000000");
        EXPECT_TRUE(AuthHelpers::updateAuth(ticket, std::move(cookies), service.value, exchange, account));
        return service;
    }
    std::map<std::string, std::string> secureEntries() {
        std::optional<std::string> item = protectedItem();
        return item ? device::FileSystem::parseMap(*item) : std::map<std::string, std::string>();
    }
    static std::string base64(const Bytes& bytes) {
        const Bytes text = DURAdiroz::Base64::encode(bytes);
        return std::string(text.begin(), text.end());
    }
};

TEST_F(AuthHelpersTest, TwoExchangesGiveTwoKeyPairsAndBothSidesDeriveTheSameKeys) {
    std::shared_ptr<rodo::DiffieHellman> first, second;
    std::shared_ptr<zado::ClientPublicKey> firstValue, secondValue;
    ASSERT_TRUE(AuthHelpers::getDiffieHellmanAndKey(first, firstValue));
    ASSERT_TRUE(AuthHelpers::getDiffieHellmanAndKey(second, secondValue));
    EXPECT_NE(firstValue->getValue(), secondValue->getValue());
    EXPECT_EQ(firstValue->getAttribute("version"), "1");

    const Service service = answer(*firstValue);
    Bytes encryption = {9}, hmac = {9};
    ASSERT_TRUE(AuthHelpers::getKeys(encryption, hmac, first, service.value));
    EXPECT_EQ(encryption, service.encryptionKey);
    EXPECT_EQ(hmac, service.hmacKey);

    auto garbage = std::make_shared<zado::ServerPublicKey>();
    garbage->setValue("bm90IGEga2V5");
    Bytes kept = {7};
    EXPECT_FALSE(AuthHelpers::getKeys(kept, kept, first, garbage));
    EXPECT_EQ(kept, Bytes{7}) << "a failure leaves the out-arguments";
    EXPECT_FALSE(AuthHelpers::getKeys(kept, kept, first, std::make_shared<zado::ServerPublicKey>()));
}

TEST_F(AuthHelpersTest, AKeyPairTheCryptoLibraryRefusesIsAFailedExchangeNotAnException) {
    // A group whose modulus is too small for the crypto library to make a key in.
    AuthHelpers::setDiffieHellmanParamsForTesting(
        "-----BEGIN DH PARAMETERS-----\nMCUCIH/////////////////////////////////////////tAgEC\n"
        "-----END DH PARAMETERS-----\n");
    std::shared_ptr<rodo::DiffieHellman> exchange;
    std::shared_ptr<zado::ClientPublicKey> value;
    bool made = true;
    EXPECT_NO_THROW(made = AuthHelpers::getDiffieHellmanAndKey(exchange, value));
    AuthHelpers::setDiffieHellmanParamsForTesting("");
    EXPECT_FALSE(made);
    EXPECT_EQ(exchange, nullptr);
    EXPECT_EQ(value, nullptr);
    EXPECT_TRUE(AuthHelpers::getDiffieHellmanAndKey(exchange, value)) << "the box's own group again";
}

TEST_F(AuthHelpersTest, StoringForTheCurrentAccountKeepsTheCookiePairWhenNoneCame) {
    systemData().setCurrentDeviceAccount("1");
    systemData().setAuthData({'o'}, {"zid", "szid"}, 100);
    RodoCryptoFactory::setEphemeralKeys(Bytes(16, 3), Bytes(32, 4));
    const Service service = storeNewCredentials("NEW", nullptr, "1");
    EXPECT_EQ(systemData().cTicket(), (Bytes{'N', 'E', 'W'}));
    EXPECT_EQ(systemData().cTicketExpiration(), 2000000000u);
    EXPECT_EQ(systemData().duzurazIDCookie(), (config::SystemData::IdPair{"zid", "szid"}));
    Bytes encryption, hmac;
    RodoCryptoFactory::getKeys(encryption, hmac);
    EXPECT_EQ(encryption, service.encryptionKey);
    RodoCryptoFactory::getEphemeralKeys(encryption, hmac);
    EXPECT_TRUE(encryption.empty() && hmac.empty()) << "the provisioning keys are used up";
    const auto secure = secureEntries();
    EXPECT_EQ(secure.count("1/Kce"), 1u);
    EXPECT_EQ(secure.count("1/N/cTckt"), 1u);
}

// System data on which a device-token answer stores its pair the moment after the first read of
// the pair, as another exchange's thread may.
class PairLandsAfterARead : public config::SystemData {
public:
    IdPair duzurazIDCookie() override {
        IdPair seen = SystemData::duzurazIDCookie();
        if (std::exchange(landing, false)) land();
        return seen;
    }
    void land() { setDuzurazIDCookie({"new", "snew"}); }
    bool landing = false;
};

TEST_F(AuthHelpersTest, ARenewalWithoutACookiePairKeepsOneStoredBesideIt) {
    auto owned = std::make_unique<PairLandsAfterARead>();
    PairLandsAfterARead& data = *owned;
    config::SystemDataRegistry::instance().reset(std::move(owned));
    data.setCurrentDeviceAccount("1");
    data.setAuthData({'o'}, {"zid", "szid"}, 100);
    data.landing = true;
    RodoCryptoFactory::setEphemeralKeys(Bytes(16, 3), Bytes(32, 4));
    storeNewCredentials("NEW", nullptr, "1");
    // Where the store never looked at the pair, the answer lands after it.
    if (std::exchange(data.landing, false)) data.land();
    EXPECT_EQ(data.cTicket(), (Bytes{'N', 'E', 'W'}));
    EXPECT_EQ(data.SystemData::duzurazIDCookie(), (config::SystemData::IdPair{"new", "snew"}));
}

TEST_F(AuthHelpersTest, StoringForAStoredAccountTouchesOnlyThatAccount) {
    systemData().setCurrentDeviceAccount("1");
    systemData().setAuthData({'o'}, {"zid", "szid"}, 100);
    RodoCryptoFactory::setKeys(Bytes(16, 1), Bytes(32, 2));
    RodoCryptoFactory::setEphemeralKeys(Bytes(16, 3), Bytes(32, 4));
    const Service service = storeNewCredentials("TWO", std::make_shared<zado::DuzurazID>("z2", "s2"), "2");

    const auto secure = secureEntries();
    ASSERT_EQ(secure.count("2/Kce"), 1u);
    EXPECT_EQ(secure.at("2/Kce"), base64(service.encryptionKey));
    EXPECT_EQ(secure.at("2/Kch"), base64(service.hmacKey));
    EXPECT_EQ(config::Configuration::getInstance()->getByAccount("2", "N/cTckt"), "TWO");
    EXPECT_EQ(systemData().cTicket(), Bytes{'o'});
    EXPECT_EQ(systemData().duzurazIDCookie(), (config::SystemData::IdPair{"zid", "szid"}));
    Bytes encryption, hmac;
    RodoCryptoFactory::getKeys(encryption, hmac);
    EXPECT_EQ(encryption, Bytes(16, 1));
    RodoCryptoFactory::getEphemeralKeys(encryption, hmac);
    EXPECT_EQ(encryption, Bytes(16, 3));
}

// Clearing, by whether the provisioning keys go too and whether the box's own browser holds the
// cookies.
struct Clearing {
    bool clearEphemeral;
    bool onBox;
};

class ClearAuthTest : public AuthHelpersTest, public ::testing::WithParamInterface<Clearing> {};

TEST_P(ClearAuthTest, DropsTheAccountsCredentials) {
    const Clearing c = GetParam();
    host.host->onBox = c.onBox;
    systemData().setCurrentDeviceAccount("1");
    systemData().setAuthData({'t'}, {"zid", "szid"}, 100);
    systemData().setDuzurazID({"zid", "szid"});
    RodoCryptoFactory::setKeys(Bytes(16, 1), Bytes(32, 2));
    RodoCryptoFactory::setEphemeralKeys(Bytes(16, 3), Bytes(32, 4));
    // Reached the way the transaction reaches it.
    AuthHelpers::installErrorActions();
    zado::ZadoErrorActions::get().clearAuth(c.clearEphemeral);

    EXPECT_FALSE(systemData().isRegistered());
    EXPECT_EQ(systemData().duzurazID(), (config::SystemData::IdPair{"", ""}));
    Bytes encryption, hmac;
    RodoCryptoFactory::getKeys(encryption, hmac);
    EXPECT_TRUE(encryption.empty() && hmac.empty());
    RodoCryptoFactory::getEphemeralKeys(encryption, hmac);
    EXPECT_EQ(encryption.empty(), c.clearEphemeral);
    EXPECT_EQ(host.host->cookieDeletions, c.onBox ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ClearAuthTest,
                         ::testing::Values(Clearing{false, true}, Clearing{true, true}, Clearing{false, false},
                                           Clearing{true, false}));

}  // namespace
