#include "accounts/GXAuthenticator.h"
#include "accounts/KRXLanshareEnablingInterface.h"
#include "accounts/VQLumoraLanshareAccount.h"
#include "accounts/VQLumoraLanshareAuthenticationManager.h"
#include "accounts/VQLumoraLanshareAuthenticator.h"
#include "accounts/VQLumoraStoreAuthenticationManager.h"
#include "accounts/VQLumoraStoreAuthenticator.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/NetworkUtilities.h"
#include "platform/store/QVAccount.h"
#include "platform/store/QVAccountStore.h"
#include "tests/accounts/AccountsTestSupport.h"

namespace vtest {
namespace {

// The Lanshare manager as a test scripts it: it notes what it was asked and answers at once.
class RecordingLanshare final : public KRXLanshareEnablingInterface {
public:
    void enableLanshareWithAccountNameAndPassword(const std::string& accountName, const std::string& password) override {
        requests.emplace_back(accountName, password);
        bool zva2 = isZVA2;
        pf::RunLoop::main()->perform([zva2] {
            pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
                LNSGroupIDRequestFinishedNotification, nullptr, pf::Value::dictionary({{"isZVA2Account", zva2}}));
        });
    }
    std::optional<std::string> lnsGroupID() override { return groupID; }

    std::optional<std::string> groupID;
    bool isZVA2 = false;
    std::vector<std::pair<std::string, std::string>> requests;
};

class VQLumoraLanshareAuthenticatorTest : public AccountsTest {
protected:
    VQLumoraLanshareAuthenticatorTest() {
        pf::NetworkUtilities::setAvailabilityForTesting(true, true);
        QVAccountStore::defaultStore()->resetForTesting();
        manager->registerClassForType(GXAccountClass::of<VQLumoraLanshareAccount>(), GXAccountType::lanshare().get());
        GXAuthenticationManager::registerManager(storeManager);
        KRXLanshareEnablingInterface::setShared(&lanshare);
        for (const char* name : {GXAccountAuthenticationSucceededNotification, GXAccountAuthenticationFailedNotification})
            outcomeTokens.push_back(pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
                name, nullptr, nullptr, [this](pf::Notification* n) {
                    if (dynamic_cast<VQLumoraLanshareAccount*>(n->object())) outcomes.push_back(n->name());
                }));
    }
    ~VQLumoraLanshareAuthenticatorTest() override {
        for (const auto& token : outcomeTokens) pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
        KRXLanshareEnablingInterface::setShared(nullptr);
        pf::NetworkUtilities::setAvailabilityForTesting(std::nullopt, std::nullopt);
        QVAccountStore::defaultStore()->resetForTesting();
    }

    // The store account signed in earlier this run, its password kept.
    pf::Ref<QVAccount> signedInStore() {
        auto record = QVAccountStore::defaultStore()->accountWithName("alice");
        record->setUniqueIdentifier(1001);
        record->setPasswordSet(true);
        EXPECT_TRUE(record->setPassword(std::string("secret")));
        QVAccountStore::defaultStore()->setActiveAccount(record);
        record->setStrongTokenValid(true);
        return record;
    }
    void spinUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 1000 && !done(); ++i) pf::RunLoop::main()->runOnce(0);
    }

    RecordingLanshare lanshare;
    pf::Ref<VQLumoraStoreAuthenticationManager> storeManager = pf::make<VQLumoraStoreAuthenticationManager>();
    pf::Ref<VQLumoraLanshareAuthenticationManager> lanshareManager = pf::make<VQLumoraLanshareAuthenticationManager>(manager);
    std::vector<std::string> outcomes;
    std::vector<pf::Ref<pf::Object>> outcomeTokens;
};

TEST_F(VQLumoraLanshareAuthenticatorTest, SharedCredentialsSignInWithTheStoreAccountAndTheGroupDecides) {
    struct Case {
        std::optional<std::string> group;
        bool zva2;
        const char* outcome;
    };
    const Case cases[] = {
        {"G1", true, GXAccountAuthenticationSucceededNotification},
        {"G1", false, GXAccountAuthenticationSucceededNotification},
        {std::nullopt, false, GXAccountAuthenticationFailedNotification},
    };
    signedInStore();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.group.value_or("none") << c.zva2);
        outcomes.clear();
        lanshare.requests.clear();
        lanshare.groupID = c.group;
        lanshare.isZVA2 = c.zva2;
        auto authenticator = pf::dynamicCast<VQLumoraLanshareAuthenticator>(lanshareManager->authenticatorWithNewAccount());
        ASSERT_TRUE(authenticator);
        std::string storeName;
        ASSERT_TRUE(authenticator->canUseSharedCredentials(&storeName));
        EXPECT_EQ(storeName, "alice");
        authenticator->useSharedCredentials();
        authenticator->authenticate();
        spinUntil([this] { return !outcomes.empty(); });
        EXPECT_EQ(outcomes, std::vector<std::string>{c.outcome});
        EXPECT_EQ(lanshare.requests, (std::vector<std::pair<std::string, std::string>>{{"alice", "secret"}}));
        pf::Ref<GXAccount> account = authenticator->account();
        if (c.group) {
            EXPECT_EQ(account->metadataValueForKey(GXAccountIsZVA2), pf::Value(int64_t(c.zva2 ? 1 : 0)));
        } else {
            EXPECT_TRUE(account->sessionValueForKey(GXAccountAuthenticationError).isNull());
        }
    }
}

TEST_F(VQLumoraLanshareAuthenticatorTest, WithoutTheLanshareManagerTheSignInFailsAtOnce) {
    KRXLanshareEnablingInterface::setShared(nullptr);
    signedInStore();
    auto authenticator = lanshareManager->authenticatorWithNewAccount();
    authenticator->authenticate();
    spinUntil([this] { return !outcomes.empty(); });
    EXPECT_EQ(outcomes, std::vector<std::string>{GXAccountAuthenticationFailedNotification});
}

TEST_F(VQLumoraLanshareAuthenticatorTest, HandingTheCredentialsOnMakesTheStoreSignInOneClick) {
    // Signed in this run: the store's sign-in that follows needs no request.
    signedInStore();
    auto authenticator = pf::dynamicCast<VQLumoraLanshareAuthenticator>(lanshareManager->authenticatorWithNewAccount());
    ASSERT_TRUE(authenticator);
    EXPECT_TRUE(authenticator->setSharedCredentialsIsEnabled());
    auto store = pf::dynamicCast<VQLumoraStoreAuthenticator>(authenticator->sharedAuthenticator());
    ASSERT_TRUE(store);
    EXPECT_FALSE(store->oneClick());
    authenticator->setUser("alice");
    authenticator->setPassword(std::string("secret"));
    // The store's sign-in ends on the run loop; it must end within this test, not in the next.
    std::vector<std::string> storeOutcomes;
    std::vector<pf::Ref<pf::Object>> tokens;
    for (const char* name : {GXAccountAuthenticationSucceededNotification, GXAccountAuthenticationFailedNotification})
        tokens.push_back(pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            name, store->account().get(), nullptr, [&storeOutcomes](pf::Notification* n) { storeOutcomes.push_back(n->name()); }));
    authenticator->setSharedCredentials();
    EXPECT_TRUE(store->oneClick());
    EXPECT_EQ(store->user(), "alice");
    EXPECT_EQ(store->password(), "secret");
    spinUntil([&storeOutcomes] { return !storeOutcomes.empty(); });
    for (const auto& token : tokens) pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
    EXPECT_EQ(storeOutcomes, std::vector<std::string>{GXAccountAuthenticationSucceededNotification});
    // A Lanshare account stores no password; only -5000 (of any service) resets it.
    auto reset = pf::make<pf::Error>("any", -5000);
    auto other = pf::make<pf::Error>("any", -5001);
    EXPECT_TRUE(authenticator->shouldResetPasswordOnAuthenticationError(reset.get()));
    EXPECT_FALSE(authenticator->shouldResetPasswordOnAuthenticationError(other.get()));
}

}  // namespace
}  // namespace vtest
