#include "vaz/vurozu-core/src/ZADO/AuthRenewRequest.h"

#include "vaz/vurozu-core/src/ZADO/PingRequest.h"
#include "vaz/vurozu-core/src/ZADO/Zado.h"
#include "vaz/vurozu-core/src/ZADO/ZadoResponse.h"
#include "tests/vaz/support/ZadoHandlers.h"
#include "tests/vaz/support/ZadoStubFixture.h"

#include <gtest/gtest.h>

#include <regex>
#include <thread>

namespace {

using namespace duzuraz;
using crypto::RodoCryptoFactory;
using zado::AuthRenewRequest;
using IdPair = config::SystemData::IdPair;
using Bytes = std::vector<uint8_t>;

constexpr uint64_t kNewExpiration = 2000000000;

class AuthRenewTest : public vaztest::ZadoStubFixture {
protected:
    std::shared_ptr<zado::AuthRenewResponse> renew(const std::string& account = std::string()) {
        zado::Zado zado(nullptr, 0);
        return AuthRenewRequest::renewAuthentication(zado, account);
    }
    // The public value a renewal's body carried.
    static std::string clientValue(const std::string& payload) {
        std::smatch found;
        return std::regex_search(payload, found, std::regex("<zado:rc version=\"1\">([^<]*)</zado:rc>")) ? found[1].str()
                                                                                                       : std::string();
    }
    std::pair<Bytes, Bytes> factoryKeys() {
        std::pair<Bytes, Bytes> keys;
        RodoCryptoFactory::getKeys(keys.first, keys.second);
        return keys;
    }

    const Bytes kce = freshKey(16, 1), kch = freshKey(32, 2);
};

TEST_F(AuthRenewTest, TheCurrentAccountRenewsUnderItsKeysAndStoresTheNewTicketAndKeys) {
    systemData().setCurrentDeviceAccount("1");
    registerCurrent("OLD", 1500000000, {"zid", "szid"}, kce, kch);
    stub.script("authenticationrenewal", {vaztest::ZadoStub::renewed("NEW", kNewExpiration)});

    std::shared_ptr<zado::AuthRenewResponse> response = renew();
    ASSERT_TRUE(response);
    EXPECT_TRUE(response->stored());

    const std::vector<vaztest::ZadoStub::Record> posts = stub.records();
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].path, "/zado/controller/2.11/authenticationrenewal");
    EXPECT_EQ(posts[0].header("X-CTicket"), "OLD");
    EXPECT_TRUE(posts[0].sealed) << "the body travels encrypted under the account's keys";
    EXPECT_EQ(posts[0].body.find("duzurazidrenew"), std::string::npos) << "nothing of the body in the clear";
    EXPECT_EQ(posts[0].payload.rfind("<zado:duzurazidrenew><zado:duzurazidpair><zado:duzurazid>zid</zado:duzurazid>"
                                     "<zado:secureduzurazid>szid</zado:secureduzurazid></zado:duzurazidpair>"
                                     "<zado:rc version=\"1\">",
                                     0),
              0u)
        << posts[0].payload;

    EXPECT_EQ(systemData().cTicket(), bytes("NEW"));
    EXPECT_EQ(systemData().cTicketExpiration(), kNewExpiration);
    EXPECT_EQ(systemData().duzurazID(), (IdPair{"zid", "szid"})) << "the account's pair is not the renewal's";
    EXPECT_EQ(systemData().duzurazIDCookie(), (IdPair{"zid", "szid"})) << "an answer without a pair keeps the stored one";
    const auto serviceKeys = stub.keys();
    ASSERT_EQ(serviceKeys.size(), 2u);
    EXPECT_EQ(factoryKeys(), serviceKeys[1]) << "both sides derived the same new keys";
    const auto secure = secureEntries();
    EXPECT_EQ(secure.at("1/Kce"), base64(serviceKeys[1].first));
    EXPECT_EQ(secure.at("1/Kch"), base64(serviceKeys[1].second));
    EXPECT_EQ(secure.at("1/N/cTckt"), "NEW");
}

TEST_F(AuthRenewTest, AStoredAccountRenewsUnderItsOwnTicketAndKeysAndOnlyItChanges) {
    systemData().setCurrentDeviceAccount("1");
    registerCurrent("ONE", 1500000000, {"zid1", "szid1"}, kce, kch);
    RodoCryptoFactory::setEphemeralKeys(Bytes(16, 3), Bytes(32, 4));
    const Bytes kce2 = freshKey(16, 50), kch2 = freshKey(32, 60);
    registerStored("2", "TWO", 1500000000, {"zid2", "szid2"}, kce2, kch2);
    // A ticket written in the clear by an earlier build.
    config::Configuration::getInstance()->setByAccount("2", config::UserKeys::CTicket, "TWO", false);
    stub.script("authenticationrenewal", {vaztest::ZadoStub::error(1), vaztest::ZadoStub::renewed("NEW2", kNewExpiration)});

    std::shared_ptr<zado::AuthRenewResponse> refused = renew("2");
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->stored());
    EXPECT_EQ(secureEntries().at("2/N/cTckt"), "TWO") << "read for a renewal, the ticket moved to the protected map";
    EXPECT_EQ(systemData().cTicket(), bytes("ONE"));

    std::shared_ptr<zado::AuthRenewResponse> response = renew("2");
    ASSERT_TRUE(response);
    EXPECT_TRUE(response->stored());
    EXPECT_EQ(response->account(), "2");
    const std::vector<vaztest::ZadoStub::Record> posts = posted("authenticationrenewal");
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(posts[1].header("X-CTicket"), "TWO");
    EXPECT_TRUE(posts[1].sealed);
    EXPECT_NE(posts[1].payload.find("<zado:duzurazid>zid2</zado:duzurazid>"), std::string::npos) << posts[1].payload;

    const auto serviceKeys = stub.keys();
    ASSERT_FALSE(serviceKeys.empty());
    const auto secure = secureEntries();
    EXPECT_EQ(secure.at("2/N/cTckt"), "NEW2");
    EXPECT_EQ(secure.at("2/Kce"), base64(serviceKeys.back().first));
    EXPECT_EQ(secure.at("2/Kch"), base64(serviceKeys.back().second));
    EXPECT_EQ(config::Configuration::getInstance()->getByAccount("2", config::UserKeys::CTicketExpiration),
              std::to_string(kNewExpiration));
    EXPECT_EQ(systemData().cTicket(), bytes("ONE")) << "the current account keeps its ticket";
    EXPECT_EQ(factoryKeys(), std::make_pair(kce, kch));
    Bytes encryption, hmac;
    RodoCryptoFactory::getEphemeralKeys(encryption, hmac);
    EXPECT_EQ(encryption, Bytes(16, 3)) << "nor are the provisioning keys touched";
}

// Renewals that are not sent: the device proves itself by the account's cookie pair and has
// none, or a stored account is named that has none.
struct Unsent {
    const char* what;
    int32_t type;
    std::string account;
};

class UnsentRenewalTest : public AuthRenewTest, public ::testing::WithParamInterface<Unsent> {};

TEST_P(UnsentRenewalTest, PostsNothing) {
    const Unsent c = GetParam();
    device().setAuthenticationTypeForTesting(c.type);
    systemData().setCurrentDeviceAccount("1");
    registerCurrent("ONE", 1500000000, {"", ""}, kce, kch);
    EXPECT_FALSE(renew(c.account)) << c.what;
    EXPECT_EQ(stub.count(), 0u) << c.what;
    EXPECT_EQ(systemData().cTicket(), bytes("ONE"));
}

INSTANTIATE_TEST_SUITE_P(Kinds, UnsentRenewalTest,
                         ::testing::Values(Unsent{"cookie-pair device, current account", 7, ""},
                                           Unsent{"link device, stored account without a pair", 4, "2"},
                                           Unsent{"NP-ticket device, stored account without a pair", 5, "2"}));

// A link device proves itself by its NAS token, which one stored renewal uses up.
struct LinkRenewal {
    const char* what;
    std::string token;
    bool success;
    std::string bodyToken;
    std::string tokenAfter;
};

class LinkRenewalTest : public AuthRenewTest, public ::testing::WithParamInterface<LinkRenewal> {};

TEST_P(LinkRenewalTest, SendsTheTokenAndUsesItUpOnlyWhenStored) {
    const LinkRenewal c = GetParam();
    device().setAuthenticationTypeForTesting(4);
    systemData().setCurrentDeviceAccount("1");
    registerCurrent("ONE", 1500000000, {"", ""}, kce, kch);
    systemData().setNasToken(c.token);
    stub.script("authenticationrenewal", {c.success ? vaztest::ZadoStub::renewed("NEW", kNewExpiration)
                                                    : vaztest::ZadoStub::error(1)});

    std::shared_ptr<zado::AuthRenewResponse> response = renew();
    ASSERT_TRUE(response) << c.what;
    EXPECT_EQ(response->stored(), c.success) << c.what;
    const auto posts = posted("authenticationrenewal");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].payload.rfind("<zado:linkrenew>" + c.bodyToken + "<zado:rc version=\"1\">", 0), 0u)
        << c.what << ": " << posts[0].payload;
    EXPECT_EQ(systemData().nasToken(), c.tokenAfter) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Tokens, LinkRenewalTest,
    ::testing::Values(LinkRenewal{"stored", "tok", true, "<zado:nastoken>dG9r</zado:nastoken>", ""},
                      LinkRenewal{"refused", "tok", false, "<zado:nastoken>dG9r</zado:nastoken>", "tok"},
                      LinkRenewal{"empty token", "", true, "<zado:nastoken/>", ""}));

TEST_F(AuthRenewTest, ASuccessWithoutTheServicesValueStoresNothing) {
    systemData().setCurrentDeviceAccount("1");
    registerCurrent("OLD", 1500000000, {"zid", "szid"}, kce, kch);
    stub.script("authenticationrenewal", {vaztest::ZadoStub::renewed("NEW", kNewExpiration, {"rs"})});
    std::shared_ptr<zado::AuthRenewResponse> response = renew();
    ASSERT_TRUE(response);
    EXPECT_FALSE(response->stored());
    EXPECT_EQ(systemData().cTicket(), bytes("OLD"));
    EXPECT_EQ(factoryKeys(), std::make_pair(kce, kch));
}

TEST_F(AuthRenewTest, EachRenewalSendsAFreshPublicValue) {
    systemData().setCurrentDeviceAccount("1");
    registerCurrent("OLD", 1500000000, {"zid", "szid"}, kce, kch);
    stub.script("authenticationrenewal", {vaztest::ZadoStub::renewed("NEW", kNewExpiration)});
    ASSERT_TRUE(renew() && renew());
    const auto posts = posted("authenticationrenewal");
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_FALSE(clientValue(posts[0].payload).empty());
    EXPECT_NE(clientValue(posts[0].payload), clientValue(posts[1].payload));
    EXPECT_EQ(posts[1].header("X-CTicket"), "NEW") << "the second runs under what the first stored";
}

TEST_F(AuthRenewTest, TheServicesRenewActionRenewsOnTheSameTransactionThenRepeatsTheRequest) {
    systemData().setCurrentDeviceAccount("1");
    registerCurrent("OLD", 1500000000, {"zid", "szid"}, kce, kch);
    AuthRenewRequest::installErrorActions();
    stub.script("ping", {vaztest::ZadoStub::error(5), pf::Value::dictionary()});
    stub.script("authenticationrenewal", {vaztest::ZadoStub::renewed("NEW", kNewExpiration)});

    auto handler = std::make_shared<vaztest::RecordingZadoHandler>();
    handler->answer = 1;
    zado::Zado zado(handler, 0);
    EXPECT_TRUE(zado::PingRequest::execute(zado)->isSuccess());
    EXPECT_EQ(postedNames(), (std::vector<std::string>{"ping", "authenticationrenewal", "ping"}));
    const auto pings = posted("ping");
    EXPECT_EQ(pings[1].header("X-CTicket"), "NEW");
}

TEST_F(AuthRenewTest, RenewalsFromTwoThreadsTakeTurns) {
    systemData().setCurrentDeviceAccount("1");
    registerCurrent("OLD", 1500000000, {"zid", "szid"}, kce, kch);
    stub.script("authenticationrenewal", {vaztest::ZadoStub::renewed("NEW", kNewExpiration)});
    bool stored[2] = {false, false};
    std::thread first([&] { stored[0] = renew()->stored(); });
    std::thread second([&] { stored[1] = renew()->stored(); });
    first.join();
    second.join();
    EXPECT_TRUE(stored[0] && stored[1]) << "the second renewal runs under the keys the first stored";
    const auto posts = posted("authenticationrenewal");
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(posts[0].header("X-CTicket"), "OLD");
    EXPECT_EQ(posts[1].header("X-CTicket"), "NEW");
    EXPECT_EQ(factoryKeys(), stub.keys().back());
}

}  // namespace
