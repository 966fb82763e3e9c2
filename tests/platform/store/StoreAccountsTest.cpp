#include "platform/services/KRXStoreAccountManager.h"
#include "platform/store/QVAccount.h"
#include "platform/store/QVErrors.h"
#include "platform/store/QVLockdown.h"
#include "platform/store/QVURLConnectionRequest.h"
#include "platform/store/QVURLRequestProperties.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Notification.h"
#include "platform/services/KRXMainThread.h"
#include "tests/support/fakestore/FakeStoreTest.h"

namespace {

struct SignIn {
    bool done = false;
    bool success = false;
    pf::Ref<pf::Error> error;
};

SignIn signIn(const std::string& name, const std::string& password, const std::string& code = {}) {
    SignIn result;
    KRXStoreAccountManager::sharedInstance()->authenticateAccountNamePasswordCodeCompletion(
        name, password, code, [&](bool success, pf::Ref<pf::Error> error) {
            result.done = true;
            result.success = success;
            result.error = error;
        });
    EXPECT_TRUE(spinMainUntil([&] { return result.done; }));
    return result;
}

TEST_F(FakeStoreTest, SignInMakesTheActiveAccountAndKeepsSecretsOutOfTheLog) {
    store.setScript(pf::Value::dictionary(
        {{"accounts", pf::Value::dictionary({{"alice", pf::Value::dictionary({{"password", "pa55-alice"}, {"dsid", 1001}})},
                                             {"bob", pf::Value::dictionary({{"password", "pa55-bob"}, {"dsid", 2002}, {"code", "924871"}})},
                                             {"carol", pf::Value::dictionary({{"password", "pa55-carol"}, {"dsid", 3003}, {"reset", true}})}})}}));
    KRXLogSetLevel(7);
    auto manager = KRXStoreAccountManager::sharedInstance();

    auto wrong = signIn("alice", "nope");
    EXPECT_FALSE(wrong.success);
    EXPECT_FALSE(manager->activeAccount());

    std::vector<pf::Value> activity;
    auto token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        kKRXStoreAccountActivityNotification, nullptr, nullptr, [&](pf::Notification* n) { activity.push_back(n->userInfo()); });
    auto alice = signIn("alice", "pa55-alice");
    EXPECT_TRUE(alice.success);
    ASSERT_TRUE(manager->activeAccount());
    EXPECT_EQ(manager->activeAccount()->uniqueIdentifier(), 1001);
    EXPECT_EQ(manager->activeAccountName(), "alice");
    spinMainUntil([&] { return !activity.empty(); });
    ASSERT_EQ(activity.size(), 1u);
    EXPECT_TRUE(activity[0][kKRXStoreAccountChangedKey].boolValue());
    pf::NotificationCenter::defaultCenter()->removeObserver(token.get());

    // Two-step: the password alone is answered with the second-factor code until the code follows.
    auto bobFirst = signIn("bob", "pa55-bob");
    ASSERT_TRUE(bobFirst.error);
    EXPECT_EQ(bobFirst.error->domain(), QVServerErrorDomain);
    EXPECT_EQ(bobFirst.error->code(), QVServerErrorCodeSecondFactorRequired);
    EXPECT_EQ(manager->activeAccountName(), "alice");
    auto bob = signIn("bob", "pa55-bob", "924871");
    EXPECT_TRUE(bob.success);
    EXPECT_EQ(manager->activeAccount()->uniqueIdentifier(), 2002);

    auto carol = signIn("carol", "pa55-carol");
    ASSERT_TRUE(carol.error);
    EXPECT_EQ(carol.error->domain(), QVServerErrorDomain);
    EXPECT_EQ(carol.error->code(), QVServerErrorCodePasswordResetRequired);

    manager->signOutAccount(manager->activeAccount());
    EXPECT_FALSE(manager->activeAccount());

    // Without a password there is nobody to ask on the box.
    SignIn prompt;
    manager->authenticateAccountAllowPromptCompletion(pf::make<QVAccount>("alice", 0), true, [&](bool ok, pf::Ref<pf::Error> e) {
        prompt.done = true;
        prompt.error = e;
    });
    ASSERT_TRUE(spinMainUntil([&] { return prompt.done; }));
    ASSERT_TRUE(prompt.error);
    EXPECT_EQ(prompt.error->code(), JWErrorCodeCredentialsError);

    std::string log = allLogText();
    for (const char* secret : {"pa55-alice", "pa55-bob", "924871", "pa55-carol"}) EXPECT_EQ(log.find(secret), std::string::npos) << secret;
    KRXLogSetLevel(kKRXLogDefaultLevel);
}

TEST_F(FakeStoreTest, ShareIdentifierAnswersReachTheBlockOffTheMainThread) {
    store.setScript(pf::Value::dictionary(
        {{"shareAnswers", pf::Value::array({pf::Value::dictionary({{"status", 5507}}),
                                            pf::Value::dictionary({{"status", 0}, {"sgid", "G1"}})})}}));
    std::string guid = QVLockdown::sharedInstance()->copyDeviceGUID();
    std::vector<pf::Value> answers;
    std::atomic<int> offMain{0};
    for (int i = 0; i < 2; ++i) {
        auto properties = pf::make<QVMutableURLRequestProperties>();
        properties->setURLBagKey("getShareIdentifiers");
        properties->setHTTPMethod("POST");
        properties->setRequestParameters(pf::Value::dictionary({{"zeltoId", "alice"}, {"password", "pa55 &alice"}, {"guid", guid}}));
        std::atomic<bool> done{false};
        pf::make<QVURLConnectionRequest>(properties)->startWithPropertyListResponseBlock([&](pf::Value plist, pf::Ref<pf::Error> error) {
            if (!KRXIsMainThread()) ++offMain;
            answers.push_back(plist);
            done = true;
        });
        ASSERT_TRUE(spinMainUntil([&] { return done.load(); }));
    }
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0]["status"].intValue(), 5507);
    EXPECT_EQ(answers[1]["status"].intValue(), 0);
    EXPECT_EQ(answers[1]["sgid"].stringValue(), "G1");
    EXPECT_EQ(offMain.load(), 2);

    auto sent = store.requestsTo("/getShareIdentifiers");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].method, "POST");
    auto fields = pf::URL::URLWithString("https://x/?" + sent[0].body).decodedQueryParameters();
    EXPECT_EQ(fields["zeltoId"].stringValue(), "alice");
    EXPECT_EQ(fields["password"].stringValue(), "pa55 &alice");
    EXPECT_EQ(fields["guid"].stringValue(), guid);
}

}  // namespace
