#include "platform/store/QVAccountStore.h"

#include "platform/foundation/FileSystem.h"
#include "platform/prefs/Keychain.h"
#include "platform/services/KRXLog.h"
#include "platform/store/QVAccount.h"
#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

namespace {

constexpr const char* kPasswordService = "com.zelto.vimmera.store-password";

std::optional<pf::KeychainItem> passwordItem(int64_t uniqueIdentifier) {
    pf::KeychainQuery query;
    query.service = kPasswordService;
    query.account = std::to_string(uniqueIdentifier);
    return pf::Keychain::sharedInstance()->findItem(query);
}

class QVAccountStoreTest : public testing::Test {
protected:
    QVAccountStoreTest() {
        KRXLogSetTestSink([this](const KRXLogLine& line) {
            std::lock_guard lock(logMutex);
            logLines.push_back(line.message);
        });
    }
    ~QVAccountStoreTest() override { KRXLogSetTestSink(nullptr); }

    std::string path() const { return root.pathFor("var/mobile/Library/Store/accounts.plist"); }
    pf::Ref<QVAccountStore> freshStore() const { return pf::make<QVAccountStore>(path()); }
    std::string logText() {
        std::lock_guard lock(logMutex);
        std::string text;
        for (const auto& line : logLines) text += line + "\n";
        return text;
    }

    vtest::TestRoot root;
    std::mutex logMutex;
    std::vector<std::string> logLines;
};

TEST_F(QVAccountStoreTest, AccountsTheActiveOneAndTheirRecordsComeBackInAFreshStore) {
    {
        auto store = freshStore();
        auto alice = store->accountWithName("alice");
        auto bob = store->accountWithName("bob");
        // Changed once the store holds them: each change must reach the file on its own.
        alice->setUniqueIdentifier(1001);
        alice->setPasswordSet(true);
        ASSERT_TRUE(alice->setPassword(std::string("pa55-alice")));
        alice->setOneClickEnabled(true);
        alice->setLumoraMatchEnabled(true);
        alice->setHasOptedInToLumoraRadio(true);
        alice->setStrongTokenValid(true);
        alice->setLastAuthenticationDate(pf::Date::dateWithTimeIntervalSince1970(1700000000));
        alice->setStoreFrontIdentifier(std::string("143441-1,29"));
        alice->setProfile({std::string("Alice"), std::string("Liddell"), std::string("$5.00"), 1});
        alice->setPrivacyAcknowledgedForIdentifier(true, "com.zelto.movies");
        alice->setPrivacyAcknowledgedForIdentifier(true, "com.zelto.music");
        alice->setPrivacyAcknowledgedForIdentifier(false, "com.zelto.music");
        bob->setUniqueIdentifier(2002);
        store->setActiveAccount(alice);
    }
    auto again = freshStore();
    ASSERT_EQ(again->accounts().size(), 2u);
    auto alice = again->activeAccount();
    ASSERT_TRUE(alice);
    EXPECT_EQ(alice->accountName(), "alice");
    EXPECT_EQ(alice->uniqueIdentifier(), 1001);
    EXPECT_TRUE(alice->isPasswordSet());
    EXPECT_EQ(alice->password(), "pa55-alice");
    EXPECT_TRUE(alice->isOneClickEnabled());
    EXPECT_TRUE(alice->isLumoraMatchEnabled());
    EXPECT_TRUE(alice->hasOptedInToLumoraRadio());
    EXPECT_FALSE(alice->isStrongTokenValid()) << "a strong token lasts one run";
    EXPECT_EQ(alice->lastAuthenticationDate(), pf::Date::dateWithTimeIntervalSince1970(1700000000));
    EXPECT_EQ(alice->storeFrontIdentifier(), "143441-1,29");
    EXPECT_EQ(alice->profile().firstName, "Alice");
    EXPECT_EQ(alice->profile().lastName, "Liddell");
    EXPECT_EQ(alice->profile().creditsString, "$5.00");
    EXPECT_EQ(alice->profile().scope, 1);
    EXPECT_TRUE(alice->isPrivacyAcknowledgedForIdentifier("com.zelto.movies"));
    EXPECT_FALSE(alice->isPrivacyAcknowledgedForIdentifier("com.zelto.music"));
    auto bob = again->accountWithUniqueIdentifier(2002);
    ASSERT_TRUE(bob);
    EXPECT_EQ(bob->accountName(), "bob");
    EXPECT_FALSE(bob->isPasswordSet());
    EXPECT_FALSE(bob->profile().firstName);
    EXPECT_EQ(bob->lastAuthenticationDate(), pf::Date::distantPast());

    // The password is the keychain's alone.
    auto contents = pf::readTextFile(path());
    ASSERT_TRUE(contents);
    EXPECT_EQ(contents->find("pa55-alice"), std::string::npos);

    // Signing out is kept too.
    again->setActiveAccount(nullptr);
    again = nullptr;
    alice = nullptr;
    bob = nullptr;
    auto third = freshStore();
    EXPECT_FALSE(third->activeAccount());
    EXPECT_EQ(third->accounts().size(), 2u);
}

TEST_F(QVAccountStoreTest, AnotherRecordOfAKnownAccountMadeActiveIsTheOneKept) {
    {
        auto store = freshStore();
        store->accountWithName("alice")->setUniqueIdentifier(1001);
        auto again = pf::make<QVAccount>("alice", 1002);
        store->setActiveAccount(again);
        ASSERT_EQ(store->accounts().size(), 1u);
        EXPECT_EQ(store->accounts()[0].get(), again.get());
        again->setLumoraMatchEnabled(true);
    }
    auto read = freshStore();
    ASSERT_EQ(read->accounts().size(), 1u);
    ASSERT_TRUE(read->activeAccount());
    EXPECT_EQ(read->activeAccount()->uniqueIdentifier(), 1002);
    EXPECT_TRUE(read->activeAccount()->isLumoraMatchEnabled());
}

TEST_F(QVAccountStoreTest, ARemovedAccountStaysGoneAndItsPasswordLeavesTheKeychain) {
    {
        auto store = freshStore();
        auto alice = store->accountWithName("alice");
        alice->setUniqueIdentifier(1001);
        ASSERT_TRUE(alice->setPassword(std::string("pa55-alice")));
        auto bob = store->accountWithName("bob");
        bob->setUniqueIdentifier(2002);
        ASSERT_TRUE(bob->setPassword(std::string("pa55-bob")));
        store->setActiveAccount(alice);
        ASSERT_TRUE(passwordItem(1001));
        store->removeAccount(alice);
        EXPECT_FALSE(store->activeAccount());
        EXPECT_FALSE(passwordItem(1001));
        EXPECT_TRUE(passwordItem(2002)) << "only the removed account's password goes";
        // A record the store no longer holds is no longer written.
        alice->setLumoraMatchEnabled(true);
        alice->setUniqueIdentifier(1003);
    }
    auto again = freshStore();
    ASSERT_EQ(again->accounts().size(), 1u);
    EXPECT_EQ(again->accounts()[0]->accountName(), "bob");
    EXPECT_FALSE(again->accountWithAccountName("alice"));
    EXPECT_FALSE(again->activeAccount());
    EXPECT_EQ(again->accounts()[0]->password(), "pa55-bob");
}

TEST_F(QVAccountStoreTest, TheDefaultStoreReadsBackWhatItWroteUnderTheBoxRoot) {
    auto store = QVAccountStore::defaultStore();
    store->resetForTesting();
    auto carol = store->accountWithName("carol");
    carol->setUniqueIdentifier(3003);
    store->setActiveAccount(carol);
    EXPECT_EQ(QVAccountStore::defaultStorePath(), pf::boxPath("/var/mobile/Library/Store/accounts.plist"));
    EXPECT_TRUE(pf::fileExists(QVAccountStore::defaultStorePath()));
    carol = nullptr;
    store->reloadForTesting();
    ASSERT_TRUE(store->activeAccount());
    EXPECT_EQ(store->activeAccount()->uniqueIdentifier(), 3003);
    store->resetForTesting();
    EXPECT_FALSE(pf::fileExists(QVAccountStore::defaultStorePath()));
    store->reloadForTesting();
    EXPECT_TRUE(store->accounts().empty());
}

TEST_F(QVAccountStoreTest, AFileThatCannotBeUsedIsSetAsideAndTheStoreStartsEmpty) {
    struct Case {
        const char* what;
        std::string contents;
    };
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">";
    const Case cases[] = {
        {"no property list", "\x01\x02 not a list at all"},
        {"a list whose root is no dictionary", head + "<array/></plist>"},
        {"accounts that are no list", head + "<dict><key>accounts</key><string>x</string></dict></plist>"},
        {"an account without a name",
         head + "<dict><key>accounts</key><array><dict><key>uniqueIdentifier</key><integer>5</integer></dict></array></dict></plist>"},
        {"an identifier that is no number",
         head + "<dict><key>accounts</key><array><dict><key>accountName</key><string>dan</string>"
                "<key>uniqueIdentifier</key><string>5</string></dict></array></dict></plist>"},
        {"one account twice",
         head + "<dict><key>accounts</key><array><dict><key>accountName</key><string>dan</string></dict>"
                "<dict><key>accountName</key><string>dan</string></dict></array></dict></plist>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        (void)pf::removeItem(path() + ".corrupt");
        ASSERT_TRUE(pf::createDirectory(root.pathFor("var/mobile/Library/Store"), true));
        ASSERT_TRUE(pf::writeFileAtomically(path(), c.contents));
        {
            std::lock_guard lock(logMutex);
            logLines.clear();
        }
        auto store = freshStore();
        EXPECT_TRUE(store->accounts().empty());
        EXPECT_FALSE(store->activeAccount());
        EXPECT_EQ(pf::readTextFile(path() + ".corrupt"), c.contents) << "the unusable file is kept aside";
        EXPECT_NE(logText().find("set aside"), std::string::npos) << logText();
        // The store goes on from empty, and what it writes now is read back.
        store->setActiveAccount(store->accountWithName("erin"));
        store = nullptr;
        auto again = freshStore();
        ASSERT_TRUE(again->activeAccount());
        EXPECT_EQ(again->activeAccount()->accountName(), "erin");
        EXPECT_EQ(again->accounts().size(), 1u);
    }
}

}  // namespace
