#include "accounts/VQLumoraLanshareAccount.h"
#include "accounts/VQLumoraStoreAccount.h"
#include "platform/base/Error.h"
#include "platform/store/QVAccount.h"
#include "platform/store/QVAccountStore.h"
#include "tests/accounts/AccountsTestSupport.h"

namespace vtest {
namespace {

// The store's records and the store family's classes over the test root's keychain.
class VQLumoraStoreAccountTest : public AccountsTest {
protected:
    VQLumoraStoreAccountTest() {
        QVAccountStore::defaultStore()->resetForTesting();
        registerStoreClasses(*manager);
    }
    ~VQLumoraStoreAccountTest() override { QVAccountStore::defaultStore()->resetForTesting(); }

    static void registerStoreClasses(GXAccountManager& accounts) {
        accounts.registerClassForType(VQLumoraStoreAccount::accountClass(), GXAccountType::lumora().get());
        accounts.registerClassForType(GXAccountClass::of<VQLumoraLanshareAccount>(), GXAccountType::lanshare().get());
    }

    // A store account as an earlier version stored it: its own metadata and password, in its file.
    pf::Ref<VQLumoraStoreAccount> storedAccount(const pf::Value& personId, int32_t version,
                                                const std::optional<std::string>& password = std::nullopt) {
        auto account = pf::make<VQLumoraStoreAccount>(pf::make<QVAccount>("alice", 0));
        account->setType(GXAccountType::lumora());
        account->setMetadataValueForKey(personId, kVQLumoraStorePersonIdKey);
        if (password) account->setPassword(password);
        manager->manageAccount(account.get());
        rewriteRecord(fileOf(*account), "com.zelto.dorvane.account.version", version);
        return account;
    }

    // The account decoded from its file again, without a manager waking it.
    pf::Ref<VQLumoraStoreAccount> decode(const GXAccount& account) {
        pf::Ref<pf::Error> error;
        auto data = pf::readFile(fileOf(account));
        EXPECT_TRUE(data);
        auto object = pf::KeyedUnarchiver::unarchiveObjectWithData(*data, manager->classRegistry(), &error);
        return pf::dynamicCast<VQLumoraStoreAccount>(object);
    }

    void restartWithStoreClasses() {
        manager = freshManager();
        registerStoreClasses(*manager);
        manager->setupAccounts();
    }

    pf::Ref<QVAccount> signedInRecord(int64_t identifier) {
        auto record = QVAccountStore::defaultStore()->accountWithName("alice");
        record->setUniqueIdentifier(identifier);
        record->setPasswordSet(true);
        return record;
    }
};

TEST_F(VQLumoraStoreAccountTest, ALongPasswordOfEveryRecordVersionRoundTripsThroughTheKeychain) {
    const std::string password(60, 'p');
    for (int32_t version : {3, 4}) {
        SCOPED_TRACE(version);
        QVAccountStore::defaultStore()->resetForTesting();
        auto record = signedInRecord(1001);
        auto stored = storedAccount(int64_t(1001), version, password);
        auto decoded = decode(*stored);
        ASSERT_TRUE(decoded);
        // An upgraded record keeps the password in the platform's item; a current one in its own.
        EXPECT_EQ(decoded->password(), password);
        if (version == 3) {
            EXPECT_EQ(record->password(), password);
            EXPECT_EQ(decoded->platformStoreAccount().get(), record.get());
        }
        manager->removeAccount(stored.get());
    }
}

TEST_F(VQLumoraStoreAccountTest, TheUpgradeReadsThePersonIdentifierOrLogsWhyItCannot) {
    struct Case {
        pf::Value stored;
        bool valid;
        bool noIdentifierLine;
        bool noRecordLine;
    };
    const Case cases[] = {
        {"1234", true, false, false},
        {int64_t(1234), true, false, false},
        {"0", false, true, true},
        {"abc", false, true, true},
        {pf::Value(), false, true, true},
        {int64_t(999), false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.description());
        QVAccountStore::defaultStore()->resetForTesting();
        signedInRecord(1234);
        logs.clear();
        auto decoded = decode(*storedAccount(c.stored, 3));
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->isValid(), c.valid);
        EXPECT_EQ(logs.contains(3, "GXLog", "Error reading Lumora account: no identifier"), c.noIdentifierLine);
        EXPECT_EQ(logs.contains(3, "GXLog", "Error reading Lumora account: no store account for its uniqueIdentifier"),
                  c.noRecordLine);
        if (c.valid) {
            EXPECT_EQ(decoded->_ownMetadataValueForKey(kVQLumoraStorePersonIdKey), pf::Value(int64_t(1234)));
        }
        for (const auto& line : logs.linesOf("GXLog")) EXPECT_EQ(line.find("alice"), std::string::npos) << line;
    }
}

TEST_F(VQLumoraStoreAccountTest, OnlyTheNumberThreeAsScopeSwitchesOneClickOn) {
    auto record = signedInRecord(1001);
    auto account = pf::make<VQLumoraStoreAccount>(record);
    const std::pair<pf::Value, bool> cases[] = {
        {int64_t(3), true}, {int64_t(2), false}, {"3", false}, {pf::Value(), false}, {int64_t(3), true}, {true, false}};
    for (const auto& [value, oneClick] : cases) {
        SCOPED_TRACE(value.description());
        account->setMetadataValueForKey(value, kVQLumoraStoreScopeKey);
        EXPECT_EQ(record->isOneClickEnabled(), oneClick);
        EXPECT_EQ(account->metadataValueForKey(kVQLumoraStoreScopeKey).intValue(), oneClick ? 3 : 2);
    }
    account->setMetadataValueForKey(true, GXAccountLumoraMatchSetting);
    account->setMetadataValueForKey(true, GXAccountQuenbyOptInStatusKey);
    EXPECT_TRUE(record->isLumoraMatchEnabled());
    EXPECT_TRUE(record->hasOptedInToLumoraRadio());
    EXPECT_TRUE(account->_ownMetadataValueForKey(GXAccountLumoraMatchSetting).isNull());
    EXPECT_EQ(account->metadataValueForKey(kVQLumoraStorePersonIdKey), pf::Value(int64_t(1001)));
}

TEST_F(VQLumoraStoreAccountTest, BeforeTheRecordIsIdentifiedSettingsStayWithTheAccount) {
    auto record = pf::make<QVAccount>("alice", 0);
    auto account = pf::make<VQLumoraStoreAccount>(record);
    for (const char* key : {kVQLumoraStoreScopeKey, GXAccountLumoraMatchSetting, GXAccountQuenbyOptInStatusKey}) {
        SCOPED_TRACE(key);
        account->setMetadataValueForKey(int64_t(3), key);
        EXPECT_EQ(account->metadataValueForKey(key), pf::Value(int64_t(3)));
    }
    EXPECT_FALSE(record->isOneClickEnabled());
    EXPECT_FALSE(record->isLumoraMatchEnabled());
    account->setMetadataValueForKey(int64_t(77), kVQLumoraStorePersonIdKey);
    EXPECT_TRUE(account->metadataValueForKey(kVQLumoraStorePersonIdKey).isNull());
    EXPECT_FALSE(account->isValid());
    EXPECT_FALSE(account->accountOptionsSet());
    // Without an identifier the record keeps no password.
    account->setPassword("pw");
    EXPECT_FALSE(record->password());
    EXPECT_EQ(account->password(), "pw");
}

TEST_F(VQLumoraStoreAccountTest, AnOldOneClickFlagBecomesTheTransactionScopeOfTheRecord) {
    for (bool oneClick : {true, false}) {
        SCOPED_TRACE(oneClick);
        QVAccountStore::defaultStore()->resetForTesting();
        auto record = signedInRecord(1001);
        auto stored = storedAccount(int64_t(1001), 3);
        rewriteRecord(fileOf(*stored), "one-click-tx", oneClick);
        rewriteRecord(fileOf(*stored), "com.zelto.dorvane.account-options.set", true);
        auto decoded = decode(*stored);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(record->isOneClickEnabled(), oneClick);
        EXPECT_EQ(decoded->metadataValueForKey(kVQLumoraStoreScopeKey).intValue(), oneClick ? 3 : 2);
        manager->removeAccount(stored.get());
    }
}

TEST_F(VQLumoraStoreAccountTest, ALoadedStoreAccountHandsItsRecordToThePlatformAndLeavesTheManager) {
    for (bool preferred : {true, false}) {
        SCOPED_TRACE(preferred);
        QVAccountStore::defaultStore()->resetForTesting();
        auto record = signedInRecord(1001);
        auto stored = storedAccount(int64_t(1001), 3, std::string("secret"));
        if (preferred) manager->markAsPreferredAccount(stored.get());
        const std::string guid = stored->_assignedGUID();
        restartWithStoreClasses();
        EXPECT_EQ(QVAccountStore::defaultStore()->activeAccount().get(), preferred ? record.get() : nullptr);
        EXPECT_TRUE(manager->accountsOfType(GXAccountType::lumora().get()).empty());
        EXPECT_EQ(record->password(), "secret");
        // Its own item went with it; the password stays in the record's.
        for (const auto& item : keychainItems()) EXPECT_EQ(item.account.find(guid), std::string::npos);
    }
}

TEST_F(VQLumoraStoreAccountTest, AStoreAccountIsAuthenticatedWhileItsRecordIsTheActiveOne) {
    auto record = signedInRecord(1001);
    auto account = pf::make<VQLumoraStoreAccount>(record);
    EXPECT_FALSE(account->isAuthenticated());
    QVAccountStore::defaultStore()->setActiveAccount(record);
    EXPECT_TRUE(account->isAuthenticated());
    EXPECT_TRUE(account->accountOptionsSet());
    EXPECT_EQ(account->type().get(), GXAccountType::lumora().get());
}

TEST_F(VQLumoraStoreAccountTest, ALanshareAccountIsNeverAuthenticatedAndItsArchiveHoldsNoPassword) {
    auto account = pf::dynamicCast<VQLumoraLanshareAccount>(
        manager->accountWithNameOfTypeCreate("alice", GXAccountType::lanshare().get(), true));
    ASSERT_TRUE(account);
    account->setPassword("secret");
    manager->manageAccount(account.get());
    EXPECT_FALSE(account->isAuthenticated());
    EXPECT_EQ(account->type().get(), GXAccountType::lanshare().get());
    pf::Value info = itemValue("alice_" + account->_assignedGUID());
    ASSERT_TRUE(info.isDictionary());
    EXPECT_TRUE(info["com.zelto.dorvane.account.password"].isNull());
    restartWithStoreClasses();
    auto reloaded = pf::dynamicCast<VQLumoraLanshareAccount>(
        manager->accountWithNameOfType("alice", GXAccountType::lanshare().get()));
    ASSERT_TRUE(reloaded);
    EXPECT_FALSE(reloaded->password());
}

}  // namespace
}  // namespace vtest
