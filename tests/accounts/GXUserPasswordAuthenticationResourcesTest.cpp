/*
 * Checks what three resources classes answer by key: the plain one, the music store one and the
 * Lanshare one. The tests go through valueForKey(), whose result has three outcomes to keep apart:
 * no value for an unknown key, a null value for a known key with nothing to give, and a real
 * value. A table runs the same keys against one object of each class, and smaller tests cover the
 * time-out, the client list, the images and the default user name. That name depends on the shared
 * preference store and the shared system account store, so the tests that write to those stores
 * clear them again at their end.
 */
#include "accounts/GXUserPasswordAuthenticationResources.h"

#include "accounts/GXUserPasswordAuthenticator.h"
#include "platform/accounts/SystemAccount.h"
#include "platform/accounts/SystemAccountStore.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "tests/accounts/AccountsTestSupport.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"

namespace {

// GoogleTest builds a new fixture for each test, so the three objects start fresh every time,
// while the shared stores they read from outlive a test.
class ResourcesTest : public vtest::AccountsTest {
protected:
    pf::Ref<GXUserPasswordAuthenticationResources> plain = GXUserPasswordAuthenticationResources::resources();
    pf::Ref<GXUserPasswordAuthenticationResources> store = pf::make<KRXMusicStoreAuthenticationResources>();
    pf::Ref<GXUserPasswordAuthenticationResources> lanshare = pf::make<KRXLanshareAuthenticationResources>();
};

// What each column answers: a framework text by its key, a plain value, none (null) or unknown.
TEST_F(ResourcesTest, EachClassAnswersItsColumnAndInheritsTheRest) {
    // One row holds the expected answer of all three classes for one key, so a text that a class
    // inherits shows up as the same entry in two columns.
    struct Case {
        const char* key;
        const char* plain;
        const char* store;
        const char* lanshare;
    };
    // "=x": the plain string x; "-": none; "?": unknown; else the framework text of that key.
    const Case cases[] = {
        {"connectionString", "AccountConnecting", "lumoraMusicStoreConnecting", "lumoraMusicStoreConnecting"},
        {"accountNameTitle", "AccountNameTitle", "lumoraAccountNameTitle", "lumoraLanshareAccountNameTitle"},
        {"accountNameLabel", "AccountNameLabel", "lumoraAccountNameEntryLabel", "lumoraAccountNameEntryLabel"},
        {"accountNameFootnote", "-", "-", "-"},
        {"accountPasswordInstructions", "AccountPasswordInstructions", "lumoraAccountPasswordEntryInstructions",
         "lumoraAccountPasswordEntryInstructions"},
        {"defaultPasswordKey", "=account.password", "=lumora.account.password", "=lanshare.account.password"},
        {"defaultUserNameKey", "=account.username", "=lumora.account.username", "=lanshare.account.username"},
        {"authenticationCancellationTitle", "AccountAuthentictionCancellationTitle",
         "AccountAuthentictionCancellationTitle", "AccountAuthentictionCancellationTitle"},
        {"authenticationTimeoutMessage", "AccountAuthentictionTimeout", "AccountAuthentictionTimeout",
         "AccountAuthentictionTimeout"},
        {"clientIdentifierForTextHistoryStorage", "-", "=com.zelto.vimmera.lumorastore", "=com.zelto.vimmera.lanshare"},
        {"behaviorIdentifierForTextHistoryStorage", "-", "=logInUserName", "=logInUserName"},
        {"errorResolutionInstruction", "?", "lumoraAccountAuthentictionErrorResolutionInstructions",
         "lumoraAccountAuthentictionErrorResolutionInstructions"},
        {"useSharedCredentialsAllow", "-", "-", "lumoraLanshareAccountReuseLumoraConfirm"},
        {"setSharedCredentialsDeny", "-", "-", "No"},
        {"noSuchKey", "?", "?", "?"},
    };
    // Decodes one table entry and compares it with the object's answer. For defaultPasswordKey the
    // plain column holds "=account.password", so the answer must be the bare string
    // "account.password"; for connectionString it holds "AccountConnecting", so the answer must be
    // whatever GXLocalizedString() gives for that key.
    auto check = [](const GXUserPasswordAuthenticationResources& resources, const std::string& expected,
                    const char* key) {
        SCOPED_TRACE(key);
        std::optional<pf::Value> value = resources.valueForKey(key);
        // An unknown key has to leave the optional empty. A null value inside the optional would
        // fail here, because that means the key is known.
        if (expected == "?") {
            EXPECT_FALSE(value);
            return;
        }
        // The assertion leaves only this lambda when it fails, so the remaining columns and rows
        // are still checked.
        ASSERT_TRUE(value);
        // This comes after the check for an empty optional, as isNull() can only be asked of a
        // value that is there.
        if (expected == "-")
            EXPECT_TRUE(value->isNull());
        else if (expected[0] == '=')
            EXPECT_EQ(value->stringValue(), expected.substr(1));
        else
            EXPECT_EQ(value->stringValue(), GXLocalizedString(expected));
    };
    for (const Case& c : cases) {
        check(*plain, c.plain, c.key);
        check(*store, c.store, c.key);
        check(*lanshare, c.lanshare, c.key);
    }
}

TEST_F(ResourcesTest, ListsTimeOutAndImage) {
    EXPECT_DOUBLE_EQ(plain->valueForKey("authenticationTimeout")->doubleValue(), 300.0);
    EXPECT_DOUBLE_EQ(lanshare->valueForKey("authenticationTimeout")->doubleValue(), 300.0);
    EXPECT_TRUE(plain->valueForKey("clientsForTextHistoryDisplay")->isNull());
    // Takes the value out of the optional, then checks the count with an assertion so that
    // clients[0] is not read from an empty list.
    pf::Value clients = *store->valueForKey("clientsForTextHistoryDisplay");
    ASSERT_EQ(clients.count(), 1u);
    EXPECT_EQ(clients[0].stringValue(), "allTextEntryClients");
    EXPECT_TRUE(plain->valueForKey("titleImage")->isNull());
    // Without an image loader the Lanshare image is none rather than a failure.
    EXPECT_TRUE(lanshare->valueForKey("titleImage")->isNull());
}

TEST_F(ResourcesTest, DefaultUserNameComesFromTheShellPreferences) {
    // With nothing stored, the name is a null value and not an unknown key. It also proves that
    // the later "anna" comes from the preference written below.
    EXPECT_TRUE(plain->valueForKey("defaultUserName")->isNull());
    // The two names are stored under the keys that the classes answer for defaultUserNameKey, in
    // one preferences domain. Different names show that each class reads its own key.
    pf::PreferenceStore::sharedInstance()->setAppValue("account.username", pf::Value("anna"), kKRXDorvanePreferencesDomain);
    pf::PreferenceStore::sharedInstance()->setAppValue("lumora.account.username", pf::Value("ben"),
                                                       kKRXDorvanePreferencesDomain);
    EXPECT_EQ(plain->valueForKey("defaultUserName")->stringValue(), "anna");
    EXPECT_EQ(store->valueForKey("defaultUserName")->stringValue(), "ben");
    // Null values are written back because the preference store is shared, and a name left in it
    // could change the null answers that other tests expect.
    pf::PreferenceStore::sharedInstance()->setAppValue("account.username", pf::Value(), kKRXDorvanePreferencesDomain);
    pf::PreferenceStore::sharedInstance()->setAppValue("lumora.account.username", pf::Value(),
                                                       kKRXDorvanePreferencesDomain);
}

// Only the box's primary system account stands for the person at the box; another one on the
// box (a family member's) is not offered.
TEST_F(ResourcesTest, TheStoreOffersTheNameOfThePrimarySystemAccountOnly) {
    pf::Ref<pf::SystemAccountStore> accounts = pf::SystemAccountStore::sharedInstance();
    // Starts from an empty account store, so that P2 is the only account when the first
    // expectation runs.
    accounts->removeAllAccountsForTesting();
    pf::Ref<pf::SystemAccount> other =
        accounts->addAccountForTesting("P2", "Cy", "", "cy@example.com", pf::Value::dictionary(), std::nullopt);
    // P2 has a usable address but is not primary, so the answer stays null.
    EXPECT_TRUE(store->valueForKey("defaultUserName")->isNull());
    pf::Ref<pf::SystemAccount> primary =
        accounts->addAccountForTesting("P1", "Ada", "", "ada@example.com", pf::Value::dictionary(), std::nullopt);
    primary->setPrimary(true);
    // P1 was added second and is still the one chosen, so the primary mark decides and not the
    // order of adding.
    EXPECT_EQ(store->valueForKey("defaultUserName")->stringValue(), "ada@example.com");
    // The plain class does not consult the system accounts: the same primary account leaves its
    // answer null.
    EXPECT_TRUE(plain->valueForKey("defaultUserName")->isNull());
    accounts->removeAllAccountsForTesting();
}

}  // namespace
