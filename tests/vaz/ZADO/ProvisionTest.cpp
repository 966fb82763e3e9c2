#include "vaz/vurozu-core/src/ZADO/ProvisionRequest.h"

#include "vaz/vurozu-core/src/Archiving/ArchiveFactory.h"
#include "vaz/vurozu-core/src/IRegister.h"
#include "vaz/vurozu-core/src/ZADO/AuthHelpers.h"
#include "vaz/vurozu-core/src/ZADO/Zado.h"
#include "vaz/vurozu-core/src/ZADO/ZadoIdentity.h"
#include "vaz/vurozu-core/src/ZADO/ZadoRegister.h"
#include "tests/vaz/support/ManualTime.h"
#include "tests/vaz/support/ZadoStubFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

namespace {

using namespace duzuraz;
using crypto::RodoCryptoFactory;
using pf::Value;
using Bytes = std::vector<uint8_t>;

// Every callback of a registration, in order.
class Calls : public IRegister::Handler {
public:
    void setRegCode(const std::string& code) override { add("setRegCode:" + code); }
    void success() override { add("success"); }
    void failure(uint32_t actionId, const std::string&, const std::string&) override {
        add("failure:" + std::to_string(actionId));
    }
    void networkError() override { add("networkError"); }
    std::vector<std::string> calls() {
        std::lock_guard guard(mMutex);
        return mCalls;
    }

private:
    void add(const std::string& call) {
        std::lock_guard guard(mMutex);
        mCalls.push_back(call);
    }
    std::mutex mMutex;
    std::vector<std::string> mCalls;
};

Value codeAnswer() {
    Value children = Value::array();
    children.append(Value::array({"regcode", "ABC123"}));
    children.append(Value::array({"totaltime", "5"}));
    children.append(Value::array({"retryinterval", "1"}));
    return Value::dictionary({{"resultChildren", children}});
}

class ProvisionTest : public vaztest::ZadoStubFixture {
protected:
    // Runs a registration by code to its end (the handler's last call), moving the manual clock.
    std::vector<std::string> registerByCode() {
        vaztest::ManualTime clock(pf::Date::now());
        auto calls = std::make_shared<Calls>();
        auto reg = std::make_unique<DURAdiroz::ZadoRegister>();
        reg->reg(calls);
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        auto ended = [&] {
            const std::vector<std::string> seen = calls->calls();
            return !seen.empty() && seen.back().rfind("setRegCode:", 0) != 0;
        };
        while (!ended() && std::chrono::steady_clock::now() < limit) {
            clock.advance(10);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        reg.reset();
        return calls->calls();
    }
    static std::string written(zado::ProvisionRequest& request) {
        zado::ProvisionResponse response;
        request.updateHeader(response);
        std::shared_ptr<archiving::ArchiveFactory::BufferedOutputArchive> archive =
            archiving::ArchiveFactory::getBufferedOutputArchive();
        *archive << request;
        const std::string text = archive->getBuffer();
        const size_t body = text.find("</zado:header>");
        return body == std::string::npos ? text : text.substr(body + 14);
    }
};

TEST_F(ProvisionTest, ACertificateDeviceProvisionsFirstAndRegistersUnderTheAgreedKeys) {
    device().setAuthenticationTypeForTesting(2);
    useCertificate();
    RodoCryptoFactory::setEphemeralKeys(Bytes(16, 9), Bytes(32, 9));
    const uint64_t expiration = static_cast<uint64_t>(pf::Date::now().timeIntervalSince1970()) + 12 * 3600;
    stub.script("x509provision", {vaztest::ZadoStub::provisioned()});
    stub.script("preregister", {codeAnswer()});
    stub.script("register", {vaztest::ZadoStub::registered("TICKET", expiration, "zid", "szid")});

    EXPECT_EQ(registerByCode(), (std::vector<std::string>{"setRegCode:ABC123", "success"}));
    const std::vector<vaztest::ZadoStub::Record> posts = stub.records();
    ASSERT_EQ(postedNames(), (std::vector<std::string>{"x509provision", "preregister", "register"}));
    EXPECT_NE(posts[0].body.find("<zado:x509provision><zado:provisiondata><zado:rc version=\"1\">"), std::string::npos)
        << posts[0].body;
    EXPECT_EQ(posts[0].header("X-AuthenticationType"), "X509") << "the old provisioning keys went first";
    EXPECT_TRUE(posts[0].header("X-PKSignature"));
    EXPECT_EQ(posts[0].header("X-X509Certificate"), vaztest::DeviceIdentity::shared().certificateDerB64);
    // From then on the device speaks under the keys both sides derived from the provisioning.
    EXPECT_EQ(posts[2].header("X-AuthenticationType"), "PSK");
    EXPECT_TRUE(posts[2].sealed);
    EXPECT_EQ(posts[2].payload.rfind("<zado:rendezvousreg><zado:regcode>ABC123</zado:regcode>", 0), 0u)
        << posts[2].payload;

    const auto serviceKeys = stub.keys();
    ASSERT_EQ(serviceKeys.size(), 2u) << "one exchange to provision, one to register";
    Bytes encryption, hmac;
    RodoCryptoFactory::getKeys(encryption, hmac);
    EXPECT_EQ(std::make_pair(encryption, hmac), serviceKeys[1]);
    RodoCryptoFactory::getEphemeralKeys(encryption, hmac);
    EXPECT_TRUE(encryption.empty() && hmac.empty()) << "registered, the provisioning keys are used up";
    EXPECT_TRUE(systemData().isRegistered());
}

TEST_F(ProvisionTest, TheAgreedKeysAreTheServicesOwn) {
    device().setAuthenticationTypeForTesting(5);
    useCertificate();
    stub.script("npticketprovision", {vaztest::ZadoStub::provisioned()});
    std::shared_ptr<zado::ProvisionResponse> response =
        zado::NPTicketProvisionRequest::execute(std::make_shared<zado::Zado>(nullptr, 0));
    ASSERT_TRUE(response);
    EXPECT_TRUE(response->stored());
    const auto posts = stub.records();
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].header("X-AuthenticationType"), "NPTicket");
    EXPECT_EQ(posts[0].header("X-NPTicket"), "bnA=");
    Bytes encryption, hmac;
    RodoCryptoFactory::getEphemeralKeys(encryption, hmac);
    ASSERT_EQ(stub.keys().size(), 1u);
    EXPECT_EQ(std::make_pair(encryption, hmac), stub.keys()[0]);
}

// Registrations that stop at provisioning: nothing is asked of the service after it.
struct Stopped {
    const char* what;
    int32_t type;
    Value answer;
    std::vector<std::string> posted;
};

class StoppedProvisionTest : public ProvisionTest, public ::testing::WithParamInterface<Stopped> {};

TEST_P(StoppedProvisionTest, EndsTheRegistrationWithAFailure) {
    const Stopped& c = GetParam();
    device().setAuthenticationTypeForTesting(c.type);
    useCertificate();
    systemData().setNasToken("tok");
    for (const char* name : {"x509provision", "ecclinkprovision", "npticketprovision"}) stub.script(name, {c.answer});
    stub.script("preregister", {codeAnswer()});

    const std::vector<std::string> calls = registerByCode();
    ASSERT_EQ(calls.size(), 1u) << c.what;
    EXPECT_EQ(calls[0].rfind("failure:", 0), 0u) << c.what;
    EXPECT_EQ(postedNames(), c.posted) << c.what;
    Bytes encryption, hmac;
    RodoCryptoFactory::getEphemeralKeys(encryption, hmac);
    EXPECT_TRUE(encryption.empty()) << c.what;
    EXPECT_EQ(systemData().nasToken(), "tok") << c.what << ": a token is used up only by a provisioning that worked";
}

INSTANTIATE_TEST_SUITE_P(
    Endings, StoppedProvisionTest,
    ::testing::Values(Stopped{"refused", 2, vaztest::ZadoStub::error(1), {"x509provision"}},
                      Stopped{"without the service's value", 2, vaztest::ZadoStub::provisioned({"rs"}), {"x509provision"}},
                      Stopped{"without its data", 5, vaztest::ZadoStub::provisioned({"provisionresponsedata"}),
                              {"npticketprovision"}},
                      Stopped{"a link device has nothing to sign with", 4, vaztest::ZadoStub::provisioned(), {}}));

TEST_F(ProvisionTest, ADeviceOfAnotherKindProvisionsNothing) {
    device().setAuthenticationTypeForTesting(7);
    EXPECT_FALSE(zado::provisionForDevice(std::make_shared<zado::Zado>(nullptr, 0)));
    EXPECT_EQ(stub.count(), 0u);
}

// The body each kind writes after the header.
struct Body {
    const char* what;
    std::function<std::unique_ptr<zado::ProvisionRequest>(std::shared_ptr<zado::ClientPublicKey>)> make;
    std::string expected;
};

class ProvisionBodyTest : public ProvisionTest, public ::testing::WithParamInterface<Body> {};

TEST_P(ProvisionBodyTest, CarriesThePublicValueAndTheKindsOwnChild) {
    const Body& c = GetParam();
    auto key = std::make_shared<zado::ClientPublicKey>("VALUE", "1");
    std::unique_ptr<zado::ProvisionRequest> request = c.make(key);
    EXPECT_EQ(written(*request), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ProvisionBodyTest,
    ::testing::Values(
        Body{"certificate", [](auto key) { return std::make_unique<zado::X509ProvisionRequest>(key); },
             "<zado:x509provision><zado:provisiondata><zado:rc version=\"1\">VALUE</zado:rc></zado:provisiondata>"
             "</zado:x509provision></zado:request>"},
        Body{"NP ticket", [](auto key) { return std::make_unique<zado::NPTicketProvisionRequest>(key); },
             "<zado:npticketprovision><zado:provisiondata><zado:rc version=\"1\">VALUE</zado:rc></zado:provisiondata>"
             "</zado:npticketprovision></zado:request>"},
        Body{"link", [](auto key) { return std::make_unique<zado::ECCLinkProvisionRequest>(key, "tok"); },
             "<zado:ecclinkprovision><zado:ecclinkprovisiondata><zado:rc version=\"1\">VALUE</zado:rc>"
             "<zado:nastoken>dG9r</zado:nastoken></zado:ecclinkprovisiondata></zado:ecclinkprovision></zado:request>"},
        Body{"link without a token", [](auto key) { return std::make_unique<zado::ECCLinkProvisionRequest>(key, ""); },
             "<zado:ecclinkprovision><zado:ecclinkprovisiondata><zado:rc version=\"1\">VALUE</zado:rc>"
             "</zado:ecclinkprovisiondata></zado:ecclinkprovision></zado:request>"}));

}  // namespace
