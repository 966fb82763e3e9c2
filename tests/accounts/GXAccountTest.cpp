#include "tests/accounts/AccountsTestSupport.h"

#include "platform/base/Strings.h"
#include "platform/base/UUID.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuItemLayerFactory.h"

namespace {

using vtest::AccountsTest;

TEST(GXAccountType, SharedTypesAnswerTheirStringsAndEqualStringsAreOneObject) {
    struct Case {
        pf::Ref<GXAccountType> (*type)();
        const char* string;
    };
    const Case cases[] = {
        {GXAccountType::melvira, "Melvira"},
        {GXAccountType::lumora, "Lumora Music Store"},
        {GXAccountType::lanshare, "Lanshare"},
        {GXAccountType::flickr, "Flickr Contact"},
        {GXAccountType::skyfold, "Skyfold Web Gallery"},
        {GXAccountType::youTube, "YouTube"},
        {GXAccountType::carrow, "Carrow"},
        {GXAccountType::halvern, "Halvern"},
        {GXAccountType::lumoraSandbox, "Lumora Sandbox"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.type()->typeString(), c.string);
        EXPECT_EQ(c.type(), GXAccountType::initWithString(c.string)) << c.string;
    }
    EXPECT_EQ(GXAccountType::initWithString("com.example.channel"),
              GXAccountType::initWithString(std::string("com.example.") + "channel"));
    EXPECT_NE(GXAccountType::initWithString("com.example.channel"), GXAccountType::initWithString("Com.example.channel"));
    EXPECT_TRUE(pf::hasSuffix(GXAccountType::carrow()->description(), "> Carrow"));
    EXPECT_TRUE(pf::hasPrefix(GXAccountType::carrow()->description(), "<GXAccountType: "));
}

TEST_F(AccountsTest, ANewAccountStartsEmptyAndKeepsItsStateWhileLockedForAnAuthenticator) {
    auto account = pf::make<GXAccount>("someone");
    auto other = pf::make<GXAccount>("someone");
    EXPECT_EQ(account->version(), 1);
    auto guid = pf::UUID::fromString(account->_assignedGUID());
    ASSERT_TRUE(guid);
    EXPECT_EQ(guid->UUIDString(), account->_assignedGUID());
    EXPECT_NE(account->_assignedGUID(), other->_assignedGUID());
    EXPECT_FALSE(account->accountOptionsSet());
    EXPECT_FALSE(account->_isSystemAccount());
    EXPECT_EQ(account->type(), GXAccountType::unknown());
    EXPECT_TRUE(account->sessionValueForKey("anything").isNull());
    EXPECT_TRUE(account->metadataValueForKey(GXAccountHasEverAuthenticated).isNull());

    account->setMetadataValueForKey(true, GXAccountHasEverAuthenticated);
    EXPECT_TRUE(account->metadataValueForKey(GXAccountHasEverAuthenticated).boolValue());
    account->setMetadataValueForKey(nullptr, GXAccountHasEverAuthenticated);
    EXPECT_TRUE(account->metadataValueForKey(GXAccountHasEverAuthenticated).isNull());

    account->setSessionValueForKey(true, GXAccountAuthenticationAccountOptionsPreviouslySet);
    account->markAccountOptionsAsSet();
    account->acquireAuthenticatorLock();
    account->resetAccountOptions();
    account->resetSession();
    EXPECT_TRUE(account->accountOptionsSet());
    EXPECT_TRUE(account->sessionValueForKey(GXAccountAuthenticationAccountOptionsPreviouslySet).boolValue());

    account->releaseAuthenticatorLock();
    account->resetAccountOptions();
    EXPECT_FALSE(account->accountOptionsSet());
    EXPECT_TRUE(account->sessionValueForKey(GXAccountAuthenticationAccountOptionsPreviouslySet).isNull());
    // Nothing of this reached the disk: only markAsDirty saves.
    EXPECT_TRUE(keychainItems().empty());
}

TEST_F(AccountsTest, ManagingWritesTheRecordFileAndOneKeychainItem) {
    auto anna = managedAnna();
    const std::string guid = anna->_assignedGUID();

    pf::Value file = vtest::plistutilRead(fileOf(*anna));
    ASSERT_TRUE(file.isDictionary()) << "plistutil reads the account file";
    EXPECT_EQ(file["$top"]["$class"].stringValue(), "GXUserPasswordAccount");
    const pf::Value& record = file["$top"]["$values"];
    EXPECT_EQ(record["com.zelto.dorvane.account.GUID"].stringValue(), guid);
    EXPECT_EQ(record["com.zelto.dorvane.account.account-name"].stringValue(), "anna");
    EXPECT_EQ(record["com.zelto.dorvane.account.type"].stringValue(), "com.example.channel");
    EXPECT_EQ(record["com.zelto.dorvane.account.version"].intValue(), 1);
    EXPECT_FALSE(record["com.zelto.dorvane.account.system"].boolValue());
    EXPECT_FALSE(record.containsKey("com.zelto.dorvane.account.password")) << "no secret in the file";

    auto items = keychainItems();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].account, "anna_" + guid);
    EXPECT_EQ(items[0].service, "com.example.channel");
    pf::Bytes generic = {0xFF, 0xFE};
    for (char c : guid) generic.insert(generic.end(), {uint8_t(c), 0});
    EXPECT_EQ(items[0].attributes[pf::kPFKeychainGenericAttribute], pf::Value(generic));
    pf::Value value = pf::KeyedUnarchiver::unarchiveDictionaryWithData(items[0].secret);
    EXPECT_EQ(value["com.zelto.dorvane.accout.metadata"], pf::Value::dictionary());
    EXPECT_EQ(value["com.zelto.dorvane.account.password"].stringValue(), "pw");
}

TEST_F(AccountsTest, ChangesAreSavedWhenMarkedDirtyAndComeBackAfterARestart) {
    auto anna = managedAnna();
    const std::string guid = anna->_assignedGUID();
    anna->setMetadataValueForKey(true, GXAccountHasEverAuthenticated);
    ASSERT_TRUE(pf::removeItem(fileOf(*anna)));
    anna->markAsDirty();
    EXPECT_TRUE(pf::fileExists(fileOf(*anna)));
    EXPECT_TRUE(itemValue("anna_" + guid)["com.zelto.dorvane.accout.metadata"][GXAccountHasEverAuthenticated].boolValue());

    restart();
    auto accounts = manager->allAccounts();
    ASSERT_EQ(accounts.size(), 1u);
    auto loaded = pf::dynamicCast<GXUserPasswordAccount>(accounts[0]);
    ASSERT_TRUE(loaded);
    EXPECT_NE(loaded.get(), anna.get());
    EXPECT_EQ(loaded->_assignedGUID(), guid);
    EXPECT_EQ(loaded->accountName(), "anna");
    EXPECT_EQ(loaded->type(), channel);
    EXPECT_EQ(loaded->password(), "pw");
    EXPECT_TRUE(loaded->metadataValueForKey(GXAccountHasEverAuthenticated).boolValue());

    loaded->setAccountName("anna.b");
    loaded->setPassword("pw2");
    loaded->markAsDirty();
    EXPECT_EQ(recordValues(fileOf(*loaded))["com.zelto.dorvane.account.account-name"].stringValue(), "anna.b");
    auto items = keychainItems();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].account, "anna_" + guid) << "a rename leaves the item's attributes";
    EXPECT_EQ(itemValue("anna_" + guid)["com.zelto.dorvane.account.password"].stringValue(), "pw2");
}

TEST_F(AccountsTest, ARecordOfANewTypeStringDecodesToTheInternedType) {
    auto anna = managedAnna();
    rewriteRecord(fileOf(*anna), "com.zelto.dorvane.account.type", "com.example.new");
    restart();
    ASSERT_EQ(manager->allAccounts().size(), 1u);
    EXPECT_EQ(manager->allAccounts()[0]->type(), GXAccountType::initWithString("com.example.new"));
}

TEST_F(AccountsTest, AnItemDeletedBehindTheAccountsBackIsAddedAgainAtTheNextSave) {
    auto anna = managedAnna();
    anna->setMetadataValueForKey("kept", "note");
    anna->markAsDirty();
    ASSERT_TRUE(pf::Keychain::sharedInstance()->deleteItems(pf::KeychainQuery()));

    restart();
    auto loaded = pf::dynamicCast<GXUserPasswordAccount>(manager->allAccounts().at(0));
    EXPECT_TRUE(loaded->metadataValueForKey("note").isNull());
    EXPECT_EQ(loaded->password(), std::nullopt);
    EXPECT_TRUE(logs.linesOf("GXLog").empty()) << "a missing item is no error";

    loaded->setPassword("new");
    loaded->markAsDirty();
    EXPECT_EQ(itemValue("anna_" + anna->_assignedGUID())["com.zelto.dorvane.account.password"].stringValue(), "new");
}

TEST_F(AccountsTest, AnItemThatCannotBeLookedUpIsLeftAloneForTheRestOfTheRun) {
    auto anna = managedAnna();
    anna->setMetadataValueForKey("kept", "note");
    anna->markAsDirty();
    const pf::Bytes stored = keychainItems().at(0).secret;

    pf::Keychain::setFindFaultForTesting(1);
    restart();
    auto loaded = pf::dynamicCast<GXUserPasswordAccount>(manager->allAccounts().at(0));
    EXPECT_TRUE(loaded->metadataValueForKey("note").isNull());
    EXPECT_EQ(loaded->password(), std::nullopt);
    EXPECT_TRUE(logs.contains(5, "GXLog",
                              "GXAccount: Error unarchivng account with name:[" + anna->_assignedGUID() + "]"));

    loaded->setAccountName("renamed");
    loaded->markAsDirty();
    EXPECT_EQ(recordValues(fileOf(*loaded))["com.zelto.dorvane.account.account-name"].stringValue(), "renamed");
    ASSERT_EQ(keychainItems().size(), 1u);
    EXPECT_EQ(keychainItems()[0].secret, stored) << "the unseen secrets were not overwritten";

    restart();
    auto again = pf::dynamicCast<GXUserPasswordAccount>(manager->allAccounts().at(0));
    EXPECT_EQ(again->metadataValueForKey("note").stringValue(), "kept");
    EXPECT_EQ(again->password(), "pw");
    EXPECT_EQ(again->accountName(), "renamed");
}

TEST_F(AccountsTest, FailedKeychainAddsAreLoggedByGUIDWithoutNamesOrSecrets) {
    pf::setFileFaultForTesting(pf::FileOperation::Write, 1);
    auto anna = managedAnna();
    pf::clearFileFaultsForTesting();
    EXPECT_TRUE(logs.contains(5, "GXLog",
                              "GXAccount: Adding account with name:[" + anna->_assignedGUID() +
                                  "] failed with status[5]"));
    EXPECT_TRUE(pf::fileExists(fileOf(*anna)));
    for (const auto& line : logs.linesOf("GXLog")) {
        EXPECT_FALSE(pf::contains(line, "anna")) << line;
        EXPECT_FALSE(pf::contains(line, "pw")) << line;
    }
}

}  // namespace

TEST(GXAccountMenuRow, AnAccountIsShownByItsNameCentred) {
    auto row = GXMenuItemLayerFactory::sharedInstance()->menuItemForObject(
        pf::Value(pf::Ref<pf::Object>(pf::make<GXAccount>("stored@example.com"))));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->text(), "stored@example.com");
    EXPECT_EQ(row->textAttributes()[GXTextAlignmentKey].intValue(), kGXStoredTextAlignmentCenter);
}
