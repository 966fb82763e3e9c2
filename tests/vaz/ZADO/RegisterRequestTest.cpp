#include "vaz/vurozu-core/src/ZADO/RegistrationMessages.h"

#include "vaz/vurozu-core/src/ZADO/ProvisionRequest.h"
#include "vaz/vurozu-core/src/ZADO/Zado.h"
#include "tests/vaz/support/RecordingSink.h"
#include "tests/vaz/support/ZadoStubFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace duzuraz;
using IdPair = config::SystemData::IdPair;

class RegisterRequestTest : public vaztest::ZadoStubFixture {
protected:
    const uint64_t expiration = 2000000000;
};

// Registration by e-mail and password, sealed under the keys of a certificate device's
// provisioning: the service opens the body, the log never sees the password.
struct Email {
    std::string email;
    std::string password;
    std::string body;
};

class EmailRegistrationTest : public RegisterRequestTest, public ::testing::WithParamInterface<Email> {};

TEST_P(EmailRegistrationTest, TheServiceOpensTheAddressAndPasswordAndNoLogLineHoldsThePassword) {
    const Email& c = GetParam();
    device().setAuthenticationTypeForTesting(2);
    useCertificate();
    vaztest::RecordingSink sink;
    stub.script("x509provision", {vaztest::ZadoStub::provisioned()});
    stub.script("register", {vaztest::ZadoStub::registered("TICKET", expiration, "zid", "szid")});
    auto zado = std::make_shared<zado::Zado>(nullptr, 0);
    ASSERT_TRUE(zado::provisionForDevice(zado)->stored());

    std::shared_ptr<zado::RegisterResponse> response = zado::RegisterRequest::byEmailPassword(*zado, c.email, c.password);
    EXPECT_TRUE(response->stored());
    EXPECT_EQ(systemData().cTicket(), bytes("TICKET"));
    const auto posts = posted("register");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_TRUE(posts[0].sealed);
    EXPECT_EQ(posts[0].payload.rfind(c.body + "<zado:rc version=\"1\">", 0), 0u) << posts[0].payload;

    bool traced = false;
    for (const auto& message : sink.messages()) {
        traced = traced || message.text.find("ZADO Request") != std::string::npos;
        if (!c.password.empty()) {
            EXPECT_EQ(message.text.find(c.password), std::string::npos) << message.text;
        }
    }
    EXPECT_TRUE(traced) << "the request's trace lines were there to look at";
}

INSTANTIATE_TEST_SUITE_P(
    Passwords, EmailRegistrationTest,
    ::testing::Values(Email{"a@b.c", "pw-secret",
                            "<zado:emailpasswordreg><zado:email>a@b.c</zado:email>"
                            "<zado:password>pw-secret</zado:password>"},
                      Email{"a@b.c", "", "<zado:emailpasswordreg><zado:email>a@b.c</zado:email><zado:password/>"}));

// Registration again to a stored account: only the current account's authentication goes first,
// and its cookie pair is sent all the same.
struct Again {
    const char* what;
    bool current;
    bool success;
    bool registeredAfter;
    std::string currentTicketAfter;
};

class AccountRegistrationTest : public RegisterRequestTest, public ::testing::WithParamInterface<Again> {};

TEST_P(AccountRegistrationTest, SendsTheAccountsPairAndStoresTheAnswerForIt) {
    const Again& c = GetParam();
    systemData().setCurrentDeviceAccount("1");
    registerCurrent("ONE", 1500000000, {"z1", "s1"}, freshKey(16, 1), freshKey(32, 2));
    registerStored("2", "TWO", 1500000000, {"z2", "s2"}, freshKey(16, 3), freshKey(32, 4));
    stub.script("register", {c.success ? vaztest::ZadoStub::registered("NEW", expiration, "z", "s")
                                       : vaztest::ZadoStub::error(1)});
    const std::string account = c.current ? "1" : "2";
    zado::Zado zado(nullptr, 0);

    EXPECT_EQ(zado::RegisterRequest::byAccount(zado, account)->stored(), c.success) << c.what;
    const auto posts = posted("register");
    ASSERT_EQ(posts.size(), 1u);
    const std::string pair = c.current ? "<zado:duzurazid>z1</zado:duzurazid><zado:secureduzurazid>s1"
                                       : "<zado:duzurazid>z2</zado:duzurazid><zado:secureduzurazid>s2";
    EXPECT_EQ(posts[0].payload.rfind("<zado:duzurazidreg><zado:duzurazidpair>" + pair, 0), 0u)
        << c.what << ": " << posts[0].payload;
    EXPECT_EQ(systemData().isRegistered(), c.registeredAfter) << c.what;
    EXPECT_EQ(systemData().cTicket(), bytes(c.currentTicketAfter)) << c.what;
    EXPECT_EQ(config::Configuration::getInstance()->getByAccount(account, config::UserKeys::CTicket),
              c.success ? "NEW" : (c.current ? "" : "TWO"))
        << c.what;
}

INSTANTIATE_TEST_SUITE_P(Accounts, AccountRegistrationTest,
                         ::testing::Values(Again{"the current account, refused", true, false, false, ""},
                                           Again{"the current account", true, true, true, "NEW"},
                                           Again{"a stored account, refused", false, false, true, "ONE"},
                                           Again{"a stored account", false, true, true, "ONE"}));

TEST_F(RegisterRequestTest, ARefusedRegistrationByEmailKeepsThePresentCredentials) {
    systemData().setCurrentDeviceAccount("1");
    registerCurrent("ONE", 1500000000, {"z1", "s1"}, freshKey(16, 1), freshKey(32, 2));
    stub.script("register", {vaztest::ZadoStub::error(1)});
    zado::Zado zado(nullptr, 0);
    EXPECT_FALSE(zado::RegisterRequest::byEmailPassword(zado, "a@b.c", "typo")->stored());
    EXPECT_EQ(systemData().cTicket(), bytes("ONE"));
    EXPECT_EQ(systemData().duzurazID(), (IdPair{"z1", "s1"}));
}

}  // namespace
