#include "accounts/GXAuthenticator.h"
#include "accounts/GXUserPasswordAuthenticationResources.h"
#include "accounts/KRXParvelAccount.h"
#include "accounts/KRXParvelAuthenticationManager.h"
#include "accounts/KRXParvelAuthenticationResources.h"
#include "accounts/KRXParvelAuthenticator.h"
#include "accounts/KRXParvelPhotosFeaturesInterface.h"
#include "platform/accounts/SystemAccount.h"
#include "platform/accounts/SystemAccountStore.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/RunLoop.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "platform/services/NetworkUtilities.h"
#include "tests/accounts/AccountsTestSupport.h"
#include "tests/support/cloudphotos/FakeCloud.h"
#include "ui/controllers/GXAuthenticationController.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace vtest {
namespace {

// A sign-in screen reduced to what the cloud authenticator asks of it: it notes each request
// and, for terms, answers as the test chose.
class RecordingScreen final : public GXAuthenticationController {
public:
    void authenticationSucceeded(bool) override { calls.push_back("succeeded"); }
    void authenticationFailed(const pf::Ref<pf::Error>&) override { calls.push_back("failed"); }
    void authenticationCancelled(const pf::Ref<pf::Error>&) override { calls.push_back("cancelled"); }
    void authenticationRequiresTOCAcceptance() override { calls.push_back("terms"); }
    void authenticationRequiresZVAVerification() override { calls.push_back("two-step"); }
    void authenticationRequiresZVA2Verification() override { calls.push_back("two-step code"); }

    std::vector<std::string> calls;
};

struct Outcome {
    std::string name;
    pf::Ref<pf::Error> error;
};

class KRXParvelAuthenticatorTest : public AccountsTest {
protected:
    KRXParvelAuthenticatorTest() {
        pf::NetworkUtilities::setAvailabilityForTesting(true, true);
        pf::SystemAccountStore::sharedInstance()->removeAllAccountsForTesting();
        pf::SystemAccountStore::sharedInstance()->setServiceURL(cloud.url(""));
        manager->registerClassForType(GXAccountClass::of<KRXParvelAccount>(), GXAccountType::halvern().get());
        for (const char* name : {GXAccountAuthenticationSucceededNotification, GXAccountAuthenticationFailedNotification,
                                 GXAccountAuthenticationCancelledNotification})
            outcomeTokens.push_back(pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
                name, nullptr, nullptr, [this](pf::Notification* n) {
                    auto* account = dynamic_cast<KRXParvelAccount*>(n->object());
                    if (!account) return;
                    outcomes.push_back({n->name(), account->sessionValueForKey(GXAccountAuthenticationError)
                                                       .objectValueAs<pf::Error>()});
                }));
    }
    ~KRXParvelAuthenticatorTest() override {
        for (const auto& token : outcomeTokens) pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
        pf::SystemAccountStore::sharedInstance()->removeAllAccountsForTesting();
        pf::SystemAccountStore::sharedInstance()->setServiceURL("");
        pf::NetworkUtilities::setAvailabilityForTesting(std::nullopt, std::nullopt);
    }

    // A new manager over the same files that knows the cloud class, as after a restart.
    void restartWithCloud() {
        manager = freshManager();
        manager->registerClassForType(GXAccountClass::of<KRXParvelAccount>(), GXAccountType::halvern().get());
        manager->setupAccounts();
    }

    static pf::Value accountFixture(pf::Value changes = pf::Value::dictionary()) {
        pf::Value account = pf::Value::dictionary({{"username", "ada@example.com"},
                                                   {"password", "pw"},
                                                   {"personID", "P1"},
                                                   {"firstName", "Ada"},
                                                   {"email", "ada@example.com"}});
        for (const auto& [key, value] : changes.dictionaryValue()) account.setObjectForKey(value, key);
        return pf::Value::dictionary({{"account", account}});
    }

    // Waits (on the main loop, where outcomes arrive) until `done`, at most 10 s.
    void waitFor(const std::function<bool()>& done) {
        auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < limit) pf::RunLoop::main()->runOnce(0.05);
    }
    void waitForOutcome() {
        waitFor([this] { return !outcomes.empty(); });
    }

    pf::Ref<KRXParvelAuthenticator> newAuthenticator(const std::string& user, const std::string& password) {
        auto authenticator = pf::dynamicCast<KRXParvelAuthenticator>(cloudManager->authenticatorWithNewAccount());
        EXPECT_TRUE(authenticator);
        authenticator->setUser(user);
        authenticator->setPassword(password);
        return authenticator;
    }
    // A first sign-in that succeeds: the account then stands for "P1".
    pf::Ref<KRXParvelAccount> signedIn() {
        auto authenticator = newAuthenticator("ada@example.com", "pw");
        authenticator->authenticate();
        waitForOutcome();
        EXPECT_EQ(outcomes.size(), 1u);
        outcomes.clear();
        return pf::dynamicCast<KRXParvelAccount>(authenticator->account());
    }
    std::vector<std::string> routes() {
        std::vector<std::string> paths;
        for (const auto& request : cloud.requests()) paths.push_back(request.path);
        return paths;
    }
    std::string allLogs() {
        std::string text;
        for (const std::string& line : logs.linesOf("GXLog")) text += line + "\n";
        return text;
    }
    std::string fileText(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    FakeCloud cloud{accountFixture()};
    pf::Ref<KRXParvelAuthenticationManager> cloudManager = pf::make<KRXParvelAuthenticationManager>(manager);
    std::vector<Outcome> outcomes;
    std::vector<pf::Ref<pf::Object>> outcomeTokens;
};

TEST_F(KRXParvelAuthenticatorTest, RefusedRegistrationsFailWithTheirCodes) {
    ASSERT_TRUE(cloud.isRunning());
    struct Case {
        const char* label;
        pf::Value script;   // the register answer, or null for the fake's own
        pf::Value fixture;  // changes to the account
        const char* password;
        int64_t code;
    };
    auto refusal = [](const char* value) {
        return pf::Value::dictionary(
            {{"register", pf::Value::dictionary({{"status", 409},
                                                 {"body", pf::Value::dictionary({{"protocolError", value}})}})}});
    };
    const Case cases[] = {
        {"wrong password", pf::Value(), pf::Value::dictionary(), "wrong", 1409},
        {"unsupported device", refusal("unsupportedDevice"), pf::Value::dictionary(), "pw", 1402},
        {"invalid signature", refusal("invalidSignature"), pf::Value::dictionary(), "pw", 1403},
        {"region", refusal("regionDenied"), pf::Value::dictionary(), "pw", 1404},
        {"disabled", refusal("accountDisabled"), pf::Value::dictionary(), "pw", 1405},
        {"missing information", refusal("missingInformation"), pf::Value::dictionary(), "pw", 1406},
        {"terms", pf::Value(), pf::Value::dictionary({{"termsAgreed", false}}), "pw", 1407},
        {"two-step token", pf::Value(), pf::Value::dictionary({{"twoStep", true}}), "pw", 1450},
        {"unknown refusal", refusal("somethingElse"), pf::Value::dictionary(), "pw", 1408},
        {"server error", pf::Value::dictionary({{"register", pf::Value::dictionary({{"status", 500}})}}),
         pf::Value::dictionary(), "pw", 1408},
        {"answer without a person", pf::Value::dictionary({{"register", pf::Value::dictionary({{"status", 200}})}}),
         pf::Value::dictionary(), "pw", 1408},
        {"answer over 64 KiB",
         pf::Value::dictionary({{"register", pf::Value::dictionary(
                                                 {{"status", 200},
                                                  {"body", pf::Value::dictionary({{"personID", "P1"},
                                                                                  {"pad", std::string(70000, 'x')}})}})}}),
         pf::Value::dictionary(), "pw", 1408},
        {"not provisioned", pf::Value(), pf::Value::dictionary({{"provisioned", false}}), "pw", 1401},
        {"e-mail not verified", pf::Value(), pf::Value::dictionary({{"emailVerified", false}}), "pw", 1401},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        outcomes.clear();
        cloud.setScript(c.script.isNull() ? pf::Value::dictionary() : pf::Value::dictionary({{"account", c.script}}));
        cloud.setFixture(accountFixture(c.fixture));
        auto authenticator = newAuthenticator("ada@example.com", c.password);
        authenticator->authenticate();
        waitForOutcome();
        ASSERT_EQ(outcomes.size(), 1u);
        EXPECT_EQ(outcomes[0].name, GXAccountAuthenticationFailedNotification);
        ASSERT_TRUE(outcomes[0].error);
        EXPECT_EQ(outcomes[0].error->domain(), "GexloErrors");
        EXPECT_EQ(outcomes[0].error->code(), c.code);
        auto account = pf::dynamicCast<KRXParvelAccount>(authenticator->account());
        EXPECT_FALSE(account->isAuthenticated());
        EXPECT_TRUE(account->personID().empty());
        EXPECT_EQ(account->metadataValueForKey(GXAccountRequiresTOCAgreement).boolValue(), c.code == 1407);
        account->setMetadataValueForKey(pf::Value(), GXAccountRequiresTOCAgreement);
    }
}

TEST_F(KRXParvelAuthenticatorTest, ASuccessfulSignInKeepsOnlyThePersonAndTheToken) {
    pf::Ref<KRXParvelAccount> account = signedIn();
    ASSERT_TRUE(account);
    EXPECT_EQ(account->personID(), "P1");
    EXPECT_TRUE(account->authenticatedAfterBoot());
    EXPECT_TRUE(account->isAuthenticated());
    EXPECT_FALSE(account->forceAuthentication());
    // The account's own copy of the password is gone; the keychain item holds the person.
    EXPECT_FALSE(account->password().has_value());
    pf::Value item = itemValue(account->accountName() + "_" + account->_assignedGUID());
    EXPECT_EQ(item[KRXHalvernAccountZeltoAccountIdentifier], pf::Value("P1"));
    pf::Ref<pf::SystemAccount> record = account->zeltoAccount();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->authenticationToken(), std::optional<std::string>("T-P1"));
    EXPECT_FALSE(record->credentialPassword().has_value());
    EXPECT_EQ(routes(), std::vector<std::string>{"/account/register"});
    // Neither the password nor the token is in a log line, the account file or the keychain item.
    for (const std::string& text : {fileText(fileOf(*account)), allLogs()}) {
        EXPECT_EQ(text.find("pw\""), std::string::npos);
        EXPECT_EQ(text.find("T-P1"), std::string::npos);
    }
    EXPECT_EQ(pf::JSONStringWithObject(item).value_or("").find("T-P1"), std::string::npos);
}

// Once the box's cloud account is signed in, the store's and Lanshare's sign-in screens offer its
// name; a name the user kept in the shell's preferences still comes first.
TEST_F(KRXParvelAuthenticatorTest, AfterTheCloudSignInTheStoreSignInOffersItsName) {
    auto store = pf::make<KRXMusicStoreAuthenticationResources>();
    auto lanshare = pf::make<KRXLanshareAuthenticationResources>();
    EXPECT_TRUE(store->valueForKey("defaultUserName")->isNull());
    ASSERT_TRUE(signedIn());
    EXPECT_EQ(store->valueForKey("defaultUserName")->stringValue(), "ada@example.com");
    EXPECT_EQ(lanshare->valueForKey("defaultUserName")->stringValue(), "ada@example.com");
    // The plain screens of channels know nothing of the store.
    EXPECT_TRUE(GXUserPasswordAuthenticationResources::resources()->valueForKey("defaultUserName")->isNull());
    pf::PreferenceStore::sharedInstance()->setAppValue("lumora.account.username", pf::Value("ben"),
                                                       kKRXDorvanePreferencesDomain);
    EXPECT_EQ(store->valueForKey("defaultUserName")->stringValue(), "ben");
    pf::PreferenceStore::sharedInstance()->setAppValue("lumora.account.username", pf::Value(),
                                                       kKRXDorvanePreferencesDomain);
}

TEST_F(KRXParvelAuthenticatorTest, ASignInOfAKnownAccountUpdatesItAndARefusalCancels) {
    pf::Ref<KRXParvelAccount> account = signedIn();
    ASSERT_TRUE(account);
    auto authenticator = pf::dynamicCast<KRXParvelAuthenticator>(cloudManager->selectAuthenticator(account.get()));
    // Signed in, the account needs no sign-in until it is forced to.
    account->setForceAuthentication(true);
    EXPECT_FALSE(account->isAuthenticated());
    authenticator->setPassword(std::string("wrong"));
    authenticator->authenticate();
    waitForOutcome();
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].name, GXAccountAuthenticationCancelledNotification);
    ASSERT_TRUE(outcomes[0].error);
    EXPECT_EQ(outcomes[0].error->code(), 1409);
    EXPECT_EQ(routes(), (std::vector<std::string>{"/account/register", "/account/update"}));

    outcomes.clear();
    EXPECT_TRUE(account->forceAuthentication());
    authenticator->setPassword(std::string("pw"));
    authenticator->authenticate();
    waitForOutcome();
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].name, GXAccountAuthenticationSucceededNotification);
    EXPECT_FALSE(account->forceAuthentication());
    EXPECT_TRUE(account->isAuthenticated());
}

TEST_F(KRXParvelAuthenticatorTest, NoServiceTheCredentialsMayGoToMeansNoRequest) {
    for (const char* address : {"http://example.test", "ftp://127.0.0.1:1", ""}) {
        SCOPED_TRACE(address);
        outcomes.clear();
        pf::SystemAccountStore::sharedInstance()->setServiceURL(address);
        auto authenticator = newAuthenticator("ada@example.com", "pw");
        authenticator->authenticate();
        waitForOutcome();
        ASSERT_EQ(outcomes.size(), 1u);
        EXPECT_EQ(outcomes[0].name, GXAccountAuthenticationFailedNotification);
    }
    EXPECT_TRUE(cloud.requests().empty());
}

TEST_F(KRXParvelAuthenticatorTest, TermsDeclinedCancelAndTermsAgreedSignInAgain) {
    cloud.setFixture(accountFixture(pf::Value::dictionary({{"termsAgreed", false}, {"terms", "Be nice."}})));
    for (bool agree : {false, true}) {
        SCOPED_TRACE(agree);
        outcomes.clear();
        auto authenticator = newAuthenticator("ada@example.com", "pw");
        auto screen = pf::make<RecordingScreen>();
        authenticator->setAuthenticationController(screen.get());
        authenticator->authenticate();
        waitFor([&] { return !screen->calls.empty(); });
        ASSERT_EQ(screen->calls, std::vector<std::string>{"terms"});
        auto account = pf::dynamicCast<KRXParvelAccount>(authenticator->account());
        EXPECT_TRUE(account->metadataValueForKey(GXAccountRequiresTOCAgreement).boolValue());

        std::string header, text;
        pf::Value handBack;
        bool loaded = false;
        authenticator->_loadTOCWithCompletionHandler(
            [&](const std::string& title, const std::string& terms, pf::Value back, const pf::Ref<pf::Error>& error) {
                EXPECT_FALSE(error);
                header = title;
                text = terms;
                handBack = back;
                loaded = true;
            });
        waitFor([&] { return loaded; });
        EXPECT_EQ(header, "ParvelTOCHeader");
        EXPECT_EQ(text, "Be nice.");
        if (!agree) {
            EXPECT_TRUE(authenticator->_handleTOCDisagreed(handBack));
            waitForOutcome();
            ASSERT_EQ(outcomes.size(), 1u);
            EXPECT_EQ(outcomes[0].name, GXAccountAuthenticationCancelledNotification);
            ASSERT_TRUE(outcomes[0].error);
            EXPECT_EQ(outcomes[0].error->code(), 1410);
            EXPECT_EQ(outcomes[0].error->userInfo()[pf::PFLocalizedFailureReasonErrorKey],
                      pf::Value("ParvelTOCDisagreementInfo"));
            continue;
        }
        authenticator->_handleTOCAgreed(handBack);
        waitForOutcome();
        ASSERT_EQ(outcomes.size(), 1u);
        EXPECT_EQ(outcomes[0].name, GXAccountAuthenticationSucceededNotification);
        EXPECT_FALSE(account->metadataValueForKey(GXAccountRequiresTOCAgreement).boolValue());
        EXPECT_EQ(account->personID(), "P1");
    }
    std::vector<std::string> paths = routes();
    EXPECT_EQ(std::vector<std::string>(paths.end() - 4, paths.end()),
              (std::vector<std::string>{"/account/register", "/terms", "/terms/agree", "/account/register"}));
}

TEST_F(KRXParvelAuthenticatorTest, AnInvalidTwoStepTokenIsRetriedOnceThenVerifiedByCode) {
    cloud.setFixture(accountFixture(pf::Value::dictionary(
        {{"twoStep", true},
         {"code", "123456"},
         {"devices", pf::Value::array({pf::Value::dictionary({{"id", "d1"}, {"label", "Ada's phone"}})})}})));
    auto authenticator = newAuthenticator("ada@example.com", "pw");
    auto screen = pf::make<RecordingScreen>();
    authenticator->setAuthenticationController(screen.get());
    authenticator->authenticate();
    waitFor([&] { return !screen->calls.empty(); });
    ASSERT_EQ(screen->calls, std::vector<std::string>{"two-step"});
    EXPECT_EQ(routes(), (std::vector<std::string>{"/account/register", "/account/register"}));
    EXPECT_TRUE(outcomes.empty());

    std::optional<GXZVAAnswer> devices;
    authenticator->_loadZVADevicesWithCompletionHandler([&](const GXZVAAnswer& answer) { devices = answer; });
    waitFor([&] { return devices.has_value(); });
    ASSERT_EQ(devices->devices.count(), 1u);
    EXPECT_EQ(devices->devices[0]["label"], pf::Value("Ada's phone"));
    std::optional<GXZVAAnswer> sent;
    authenticator->_sendZVACodeToDeviceWithCompletionHandler(devices->devices[0],
                                                             [&](const GXZVAAnswer& answer) { sent = answer; });
    waitFor([&] { return sent.has_value(); });
    EXPECT_TRUE(sent->success);

    std::optional<GXZVAAnswer> refused;
    authenticator->_verifyZVACodeFromDeviceWithCompletionHandler("000000", devices->devices[0],
                                                                [&](const GXZVAAnswer& answer) { refused = answer; });
    waitFor([&] { return refused.has_value(); });
    EXPECT_FALSE(refused->success);
    EXPECT_EQ(refused->title, "Wrong code");

    authenticator->_verifyZVACodeFromDeviceWithCompletionHandler(
        "123456", devices->devices[0], [&](const GXZVAAnswer&) { ADD_FAILURE() << "the right code was refused"; });
    waitForOutcome();
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].name, GXAccountAuthenticationSucceededNotification);
    auto last = cloud.requestsEndingWith("/account/register").back();
    EXPECT_NE(last.body.find("\"twoStepToken\""), std::string::npos);
    EXPECT_EQ(allLogs().find("123456"), std::string::npos);
}

TEST_F(KRXParvelAuthenticatorTest, TheResourcesAnswerTheCloudTexts) {
    auto resources = pf::make<KRXParvelAuthenticationResources>();
    struct Row {
        const char* key;
        pf::Value value;
    };
    const Row rows[] = {
        {"defaultPasswordKey", pf::Value("halvern.account.password")},
        {"defaultUserNameKey", pf::Value("halvern.account.username")},
        {"clientIdentifierForTextHistoryStorage", pf::Value("com.zelto.vimmera.lumorastore")},
        {"behaviorIdentifierForTextHistoryStorage", pf::Value("logInUserName")},
        {"clientsForTextHistoryDisplay", pf::Value::array({pf::Value("allTextEntryClients")})},
        {"behaviorsForTextHistoryDisplay", pf::Value::array({pf::Value("logInUserName")})},
        {"accountNameTitle", pf::Value("ParvelAccountNameTitle")},
        {"accountNameInstructions", pf::Value("")},
        {"accountNameLabel", pf::Value("ParvelAccountNameEntryLabel")},
        {"accountPasswordTitle", pf::Value("ParvelAccountPasswordTitle")},
        {"accountPasswordInstructions", pf::Value("")},
        {"accountPasswordLabel", pf::Value("ParvelAccountPasswordLabel")},
        // Rows it leaves to the user-name and password texts.
        {"connectionString", pf::Value("AccountConnecting")},
    };
    for (const Row& row : rows) EXPECT_EQ(resources->valueForKey(row.key), std::optional<pf::Value>(row.value)) << row.key;
}

// The photo features' settings as a test sets them.
class RecordingFeatures final : public KRXParvelPhotosFeaturesInterface {
public:
    bool isPreferenceSetForParvelPhotosFeature(int64_t feature) override { return set.count(feature) > 0; }
    void setParvelPhotosFeatureEnabled(int64_t feature, bool enabled) override { set[feature] = enabled; }
    std::map<int64_t, bool> set;
};

TEST_F(KRXParvelAuthenticatorTest, StoredAccountsOfVersionOneTurnOnUnsetFeaturesAndComeBackAsVersionTwo) {
    RecordingFeatures features;
    features.set[1] = false;  // the user turned shared streams off
    KRXParvelPhotosFeaturesInterface::setShared(&features);
    auto account = pf::make<KRXParvelAccount>("ada@example.com", "P1");
    account->setManifest(pf::Value::dictionary({{"albums", 3}}));
    manager->manageAccount(account.get());
    rewriteRecord(fileOf(*account), "com.zelto.dorvane.account.version", pf::Value(int64_t(1)));
    restartWithCloud();
    auto loaded = pf::dynamicCast<KRXParvelAccount>(manager->accountWithNameOfTypeCreate(
        "ada@example.com", GXAccountType::halvern().get(), false));
    KRXParvelPhotosFeaturesInterface::setShared(nullptr);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(features.set, (std::map<int64_t, bool>{{0, true}, {1, false}}));
    EXPECT_EQ(loaded->version(), 2);
    EXPECT_EQ(loaded->personID(), "P1");
    EXPECT_EQ(loaded->manifest(), pf::Value::dictionary({{"albums", 3}}));
    // Stored back as version 2.
    loaded->markAsDirty();
    restartWithCloud();
    EXPECT_EQ(recordValues(fileOf(*loaded))["com.zelto.dorvane.account.version"], pf::Value(int64_t(2)));
}

TEST_F(KRXParvelAuthenticatorTest, AnArchiveWithoutThePersonResetsTheAccountOptions) {
    auto account = pf::make<KRXParvelAccount>("ada@example.com");
    account->markAccountOptionsAsSet();
    manager->manageAccount(account.get());
    restartWithCloud();
    auto loaded = pf::dynamicCast<KRXParvelAccount>(
        manager->accountWithNameOfTypeCreate("ada@example.com", GXAccountType::halvern().get(), false));
    ASSERT_TRUE(loaded);
    EXPECT_FALSE(loaded->accountOptionsSet());
    EXPECT_TRUE(loaded->personID().empty());
}

TEST_F(KRXParvelAuthenticatorTest, DeletingTheAccountRemovesItsSystemAccount) {
    pf::Ref<KRXParvelAccount> account = signedIn();
    ASSERT_TRUE(account && account->zeltoAccount());
    manager->removeAccount(account.get());
    waitFor([] { return !pf::SystemAccountStore::sharedInstance()->accountForPersonID("P1"); });
    EXPECT_FALSE(pf::SystemAccountStore::sharedInstance()->accountForPersonID("P1"));
    EXPECT_TRUE(account->personID().empty());
    pf::SystemAccountStore::sharedInstance()->addAccountForTesting("P1", "", "", "", pf::Value(), std::nullopt);
    EXPECT_FALSE(pf::SystemAccountStore::sharedInstance()->accountForPersonID("P1")->authenticationToken());
}

TEST_F(KRXParvelAuthenticatorTest, AfterARestartTheAccountStillHasItsSystemAccountAndRemovingItTakesTheToken) {
    ASSERT_TRUE(signedIn());
    // Meanwhile the box's store holds another root's records, so that of this root's nothing
    // stays in memory: what follows reads them back from disk, as the next run does.
    {
        vtest::TestRoot elsewhere;
        EXPECT_FALSE(pf::SystemAccountStore::sharedInstance()->accountForPersonID("P1"));
    }
    restartWithCloud();
    auto loaded = pf::dynamicCast<KRXParvelAccount>(
        manager->accountWithNameOfTypeCreate("ada@example.com", GXAccountType::halvern().get(), false));
    ASSERT_TRUE(loaded);
    pf::Ref<pf::SystemAccount> record = loaded->zeltoAccount();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->username(), "ada@example.com");
    EXPECT_EQ(record->authenticationToken(), std::optional<std::string>("T-P1"));
    manager->removeAccount(loaded.get());
    waitFor([] { return !pf::SystemAccountStore::sharedInstance()->accountForPersonID("P1"); });
    EXPECT_FALSE(pf::SystemAccountStore::sharedInstance()->accountForPersonID("P1"));
    EXPECT_FALSE(pf::SystemAccountStore::tokenForPerson("P1")) << "no token is left behind in the keychain";
}

TEST_F(KRXParvelAuthenticatorTest, APasswordIsAskedWhenForcedButNeverInStoreDemoMode) {
    auto authenticator = newAuthenticator("ada@example.com", "pw");
    auto account = pf::dynamicCast<KRXParvelAccount>(authenticator->account());
    std::optional<std::string> stored;
    account->setForceAuthentication(true);
    EXPECT_TRUE(authenticator->requiresPassword(&stored));
    std::string folder = root.path() + "/etc/vimmera";
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(pf::writePropertyListToFile(pf::Value::dictionary({{"StoreDemoMode", true}}), folder + "/device.plist",
                                            pf::PropertyListFormat::XML));
    EXPECT_FALSE(authenticator->requiresPassword(&stored));
}

}  // namespace
}  // namespace vtest
