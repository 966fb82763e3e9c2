/*
 * Checks the digest functions scripts can call and the sign-in that gets a channel its token.
 * Digests are compared with fixed values and with the openssl command. For the token, a script
 * calls krx.parvelAuthToken, the context asks a fake manager for a sign-in controller, the test
 * posts account activity in place of a user, and the reply lands in a script array. The fake
 * manager and the token issuer are reached through process-wide hooks, which the fixture clears
 * after every test.
 */
#include "channels/script/KRXJSCrypto.h"

#include "accounts/GXAccount.h"
#include "accounts/KRXChannelTokenIssuerInterface.h"
#include "media/model/GXAuthenticationManagerInterface.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/channels/script/ScriptTestSupport.h"
#include "tests/ui/doubles/MainStackScope.h"
#include "ui/controllers/GXAuthenticationController.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/foundation/GXAuthenticatorInterface.h"

#include <cstdio>

using namespace vtest;

namespace {

class KRXJSCryptoTest : public ScriptContextTest {};

// The text stands between single quotes in a shell command, so it must not contain one. printf
// '%s' adds no newline, which would change the digest.
std::string opensslDigest(const std::string& algorithm, const std::string& text) {
    std::FILE* pipe = ::popen(("printf '%s' '" + text + "' | openssl dgst -" + algorithm + " -r").c_str(), "r");
    if (!pipe) return "";
    char buffer[256] = {};
    std::string out = std::fgets(buffer, sizeof buffer, pipe) ? buffer : "";
    ::pclose(pipe);
    // With -r the digest comes first, followed by a space, so the cut leaves the bare hex. Without
    // output the result is empty and the comparison fails.
    return out.substr(0, out.find(' '));
}

}  // namespace

TEST_F(KRXJSCryptoTest, DigestsMatchOpenSSLOverUTF8) {
    auto context = make(3);
    EXPECT_EQ(json(context, "krx.crypto.MD5('\\u00e9')"), "\"66ddcd97cfdeabb2f6fb8a999b4bc76f\"");
    EXPECT_EQ(json(context, "krx.crypto.MD5('')"), "\"d41d8cd98f00b204e9800998ecf8427e\"");
    for (const char* name : {"MD5", "SHA1", "SHA224", "SHA256", "SHA384", "SHA512"}) {
        std::string algorithm = name;
        // openssl takes its digest options in lower case, so SHA256 becomes -sha256.
        for (char& c : algorithm) c = char(std::tolower(c));
        // The last text mixes characters of one, two and three UTF-8 bytes: letters, é and €.
        for (const std::string text : {"", "abc", "caf\xc3\xa9 \xe2\x82\xac"}) {
            EXPECT_EQ(value(context, "krx.crypto." + std::string(name) + "('" + text + "')").stringValue(), opensslDigest(algorithm, text))
                << name << " of " << text;
        }
    }
}

TEST_F(KRXJSCryptoTest, DigestsCheckTheirArgument) {
    auto context = make(0);
    auto raised = [&](const std::string& statement) {
        // Returns 'none' when nothing is thrown, so a digest that accepts a bad argument fails the
        // comparison with a readable answer.
        return json(context, "(function(){ try { " + statement + "; return 'none'; } catch (e) { return e.message; } })()");
    };
    EXPECT_EQ(raised("krx.crypto.SHA1('a', 'b')"), "\"SHA1 called with incorrect number of arguments. Expected 1 but got 2\"");
    EXPECT_EQ(raised("krx.crypto.SHA512()"), "\"SHA512 called with incorrect number of arguments. Expected 1 but got 0\"");
    EXPECT_EQ(raised("krx.crypto.MD5(Symbol())"), "\"MD5 couldn't convert argument 1 to string.\"");
    // null is refused although JavaScript could turn it into the text "null". The number 12 below
    // is converted and hashed as "12".
    EXPECT_EQ(raised("krx.crypto.MD5(null)"), "\"MD5 couldn't convert argument 1 to string.\"");
    EXPECT_EQ(json(context, "krx.crypto.MD5(12)"), "\"c20ad4d76fe97759aa27a0c99bff6710\"");
    EXPECT_EQ(json(context, "delete krx.crypto.MD5"), "false");
}

namespace {

// The cloud account's manager: its sign-in screens are plain controllers, its activity posted by
// the test.
class CloudManager final : public pf::Object, public GXAuthenticationManagerInterface, public GXAuthenticatorInterface {
public:
    pf::IRef<GXAuthenticatorInterface> authenticatorWithAccount(GXAccount*) override { return pf::IRef<GXAuthenticatorInterface>(pf::Ref<pf::Object>(this), this); }
    pf::Ref<GXAccount> currentAccount() override { return account; }
    // Has to be the same object that post names as the sender, since observers may listen to one
    // sender.
    const pf::Object* notificationObject() const override { return this; }
    pf::Ref<GXAuthenticationController> makeAuthenticationController() override {
        // Counted so that start can wait until the context has asked for the sign-in screen.
        ++signIns;
        return pf::make<GXAuthenticationController>();
    }
    void post(int activity) {
        pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
            kGXAuthenticationManagerAccountActivityNotification, this,
            pf::Value::dictionary({{kGXAuthenticationManagerAccountActivityKey, activity}}));
    }
    // Null stands for nobody signed in; a test that wants a token sets it before start.
    pf::Ref<GXAccount> account;
    int signIns = 0;
};

class SignedInAccount final : public GXAccount {
public:
    SignedInAccount() : GXAccount("cloud-user") {}
    bool isAuthenticated() const override { return true; }
};

// Answers inside the call itself, before returning, and keeps the merchant and name it was asked
// with. An empty personId gives a token without a person.
class Issuer final : public KRXChannelTokenIssuerInterface {
public:
    void requestTokenForAccountMerchant(GXAccount&, const std::string& merchant, const std::string& name,
                                        Completion completion) override {
        merchants.push_back(merchant);
        names.push_back(name);
        completion(ChannelToken{"t1", personId});
    }
    std::vector<std::string> merchants;
    std::vector<std::string> names;
    std::optional<std::string> personId = std::string("p");
};

// The lookup function reads this pointer. The fixture sets it before installing the lookup and
// clears it after removing the lookup.
CloudManager* gManager = nullptr;
GXAuthenticationManagerInterface* lookup(GXAccountType* type) {
    // Answers for a single account type; a request for another type finds no manager.
    return type == GXAccountType::halvern().get() ? gManager : nullptr;
}

class KRXJSParvelAuthContextTest : public ScriptContextTest {
protected:
    KRXJSParvelAuthContextTest() {
        gManager = manager.get();
        GXAuthenticationManagerInterface::setManagerLookup(lookup);
        (void)stack.stack();  // the application's stack exists before the channel starts
    }
    ~KRXJSParvelAuthContextTest() override {
        GXAuthenticationManagerInterface::setManagerLookup(nullptr);
        KRXChannelTokenIssuerInterface::setShared(nullptr);
        gManager = nullptr;
    }
    // Returns once the sign-in controller has been requested, so a test can post activity straight
    // away. Replies are pushed to an array, so a second one would show as a length of 2.
    pf::Ref<KRXJSContext> start() {
        auto context = make(0, makeScriptMerchant("cloud", pf::Value::dictionary({{"parvel-auth-enabled", true},
                                                                                    {"menu-title", "Cloud Demo"}})));
        EXPECT_TRUE(run(context, "var answers = []; krx.parvelAuthToken(function(reply) { answers.push(reply); });"));
        EXPECT_TRUE(runMainUntil([&] { return manager->signIns == 1; }));
        return context;
    }
    MainStackScope stack;
    pf::Ref<CloudManager> manager = pf::make<CloudManager>();
};

}  // namespace

TEST_F(KRXJSParvelAuthContextTest, ACancelledSignInAnswersOnceWithoutAToken) {
    auto context = start();
    EXPECT_TRUE(runMainUntil([&] { return stack.stack()->controllers().size() == 1; })) << "the sign-in is shown";
    manager->post(kGXAuthenticationManagerAccountActivityCancelled);
    // Ended follows a cancellation that has already answered, and must not produce a second reply.
    manager->post(kGXAuthenticationManagerAccountActivityEnded);
    EXPECT_TRUE(runMainUntil([&] { return json(context, "answers.length") == "1"; }));
    EXPECT_EQ(json(context, "answers"), R"([{"error":"No auth token"}])");
}

TEST_F(KRXJSParvelAuthContextTest, ASignedInAccountGetsTheChannelsOwnToken) {
    Issuer issuer;
    KRXChannelTokenIssuerInterface::setShared(&issuer);
    manager->account = pf::make<SignedInAccount>();
    auto context = start();
    manager->post(kGXAuthenticationManagerAccountActivityAccountChanged);
    EXPECT_TRUE(runMainUntil([&] { return json(context, "answers.length") == "1"; }));
    EXPECT_EQ(json(context, "answers"), R"([{"authToken":"t1","personId":"p"}])");
    // The issuer gets the merchant's identifier and, separately, the menu title as the name.
    EXPECT_EQ(issuer.merchants, std::vector<std::string>{"cloud"});
    EXPECT_EQ(issuer.names, std::vector<std::string>{"Cloud Demo"}) << "the user is asked by the channel's name";
    manager->post(kGXAuthenticationManagerAccountActivityEnded);
    // Turns the loop once so that a reply caused by the second activity could arrive before the
    // count is read again.
    pf::RunLoop::main()->runOnce(0);
    EXPECT_EQ(json(context, "answers.length"), "1") << "a later activity calls nothing";
}

TEST_F(KRXJSParvelAuthContextTest, AnAccountWithoutAPersonAnswersWithoutPersonId) {
    Issuer issuer;
    // Without a person the key is left out of the reply altogether; it is not passed as null.
    issuer.personId.reset();
    KRXChannelTokenIssuerInterface::setShared(&issuer);
    manager->account = pf::make<SignedInAccount>();
    auto context = start();
    manager->post(kGXAuthenticationManagerAccountActivityEnded);
    EXPECT_TRUE(runMainUntil([&] { return json(context, "answers.length") == "1"; }));
    EXPECT_EQ(json(context, "answers"), R"([{"authToken":"t1"}])");
}

TEST_F(KRXJSParvelAuthContextTest, WithoutAnIssuerASignedInAccountStillGetsNoToken) {
    // The account alone is not enough: with no shared issuer the script gets the same error as
    // after a cancelled sign-in.
    manager->account = pf::make<SignedInAccount>();
    auto context = start();
    manager->post(kGXAuthenticationManagerAccountActivityEnded);
    EXPECT_TRUE(runMainUntil([&] { return json(context, "answers.length") == "1"; }));
    EXPECT_EQ(json(context, "answers"), R"([{"error":"No auth token"}])");
}
