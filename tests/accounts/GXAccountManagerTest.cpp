#include "tests/accounts/AccountsTestSupport.h"

#include "platform/base/Strings.h"

#include <atomic>
#include <thread>

namespace {

using vtest::AccountsTest;

// Valid until it has been woken from a record whose metadata says it expired.
class ExpiringAccount final : public GXUserPasswordAccount {
public:
    static constexpr const char* kArchiveClassName = "ExpiringAccount";
    using GXUserPasswordAccount::GXUserPasswordAccount;
    std::string classNameForArchiver() const override { return kArchiveClassName; }
    void awakeFromLoad(GXAccountManager&) override { _woken = true; }
    bool isValid() const override { return !_woken || !metadataValueForKey("expired").boolValue(); }

private:
    ~ExpiringAccount() override = default;
    std::atomic<bool> _woken{false};
};

// A user-password account class of its own, archived under `Name`.
template <const char* Name>
class NamedAccount final : public GXUserPasswordAccount {
public:
    static constexpr const char* kArchiveClassName = Name;
    using GXUserPasswordAccount::GXUserPasswordAccount;
    std::string classNameForArchiver() const override { return kArchiveClassName; }

private:
    ~NamedAccount() override = default;
};

constexpr char kLaterAccount[] = "LaterAccount";
using LaterAccount = NamedAccount<kLaterAccount>;

class OldFlickrAccount final : public GXAccount {
public:
    static constexpr const char* kArchiveClassName = "VQFlickrManagedAccount";
    using GXAccount::GXAccount;
    std::string classNameForArchiver() const override { return kArchiveClassName; }

private:
    ~OldFlickrAccount() override = default;
};

class FlickrAccount final : public GXAccount {
public:
    static constexpr const char* kArchiveClassName = "KRXFlickrManagedAccount";
    using GXAccount::GXAccount;
    std::string classNameForArchiver() const override { return kArchiveClassName; }

private:
    ~FlickrAccount() override = default;
};

pf::Ref<GXAccount> make(GXAccountManager& manager, const std::string& name, GXAccountType* type) {
    return manager.accountWithNameOfTypeCreate(name, type, true);
}

TEST_F(AccountsTest, MarkingAnotherAccountPreferredAnnouncesTheChangeUnlessSilent) {
    auto a = make(*manager, "a", channel.get());
    auto b = make(*manager, "b", channel.get());
    manager->markAsPreferredAccount(a.get());
    EXPECT_TRUE(manager->isAccountManaged(a.get())) << "marking manages the account";
    clearPosted();
    manager->markAsPreferredAccount(b.get());
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].name, GXPreferredAccountRemoved);
    EXPECT_EQ(posted[0].object, a.get());
    EXPECT_EQ(posted[1].name, GXPreferredEstablished);
    EXPECT_EQ(posted[1].object, b.get());
    EXPECT_EQ(manager->preferredAccountForType(channel.get()), b);

    // Marking the preferred account again changes nothing at all, not even the file.
    clearPosted();
    ASSERT_TRUE(pf::removeItem(prefsFile()));
    manager->markAsPreferredAccount(b.get());
    EXPECT_TRUE(postedNames().empty());
    EXPECT_FALSE(pf::fileExists(prefsFile()));

    manager->markAsPreferredAccountSilently(a.get(), true);
    EXPECT_TRUE(postedNames().empty());
    pf::Value prefs = vtest::plistutilRead(prefsFile());
    EXPECT_EQ(prefs["$top"]["$dictionary"]["com.example.channel"].stringValue(), a->_assignedGUID());

    restart();
    auto preferred = manager->preferredAccountForType(channel.get());
    ASSERT_TRUE(preferred);
    EXPECT_EQ(preferred->_assignedGUID(), a->_assignedGUID());
}

TEST_F(AccountsTest, TypeStringsDifferingInCaseShareOnePreferredEntry) {
    auto upper = GXAccountType::initWithString("Foo");
    auto lower = GXAccountType::initWithString("foo");
    manager->registerClassForType(GXAccountClass::of<GXAccount>(), upper.get());
    manager->registerClassForType(GXAccountClass::of<GXAccount>(), lower.get());
    auto x = make(*manager, "x", upper.get());
    auto y = make(*manager, "y", lower.get());
    manager->markAsPreferredAccount(x.get());
    manager->markAsPreferredAccount(y.get());
    pf::Value table = vtest::plistutilRead(prefsFile())["$top"]["$dictionary"];
    EXPECT_EQ(table, pf::Value::dictionary({{"foo", y->_assignedGUID()}}));
    EXPECT_EQ(manager->preferredAccountForType(lower.get()), y);
    EXPECT_FALSE(manager->preferredAccountForType(upper.get()));
}

TEST_F(AccountsTest, RemovingThePreferredAccountAnnouncesBothAndDeletesFileAndItem) {
    auto anna = managedAnna();
    manager->markAsPreferredAccount(anna.get());
    clearPosted();
    manager->removeAccount(anna.get());
    EXPECT_EQ(postedNames(), (std::vector<std::string>{GXPreferredAccountRemoved, GXAccountRemoved}));
    EXPECT_FALSE(pf::fileExists(fileOf(*anna)));
    EXPECT_TRUE(keychainItems().empty());
    EXPECT_TRUE(manager->allAccounts().empty());
    EXPECT_FALSE(manager->preferredAccountForType(channel.get()));

    // A removed account is no longer watched.
    anna->markAsDirty();
    EXPECT_FALSE(pf::fileExists(fileOf(*anna)));
}

TEST_F(AccountsTest, RecordsOfClassesRegisteredLaterWaitAndThenJoinLikeLoadedOnes) {
    auto laterType = GXAccountType::initWithString("com.example.later");
    auto first = freshManager();
    first->registerClassForType(GXAccountClass::of<LaterAccount>(), laterType.get());
    auto later = first->accountWithNameOfTypeCreate("l", laterType.get(), true);
    first->manageAccount(later.get());
    const std::string path = fileOf(*later);

    restart();
    EXPECT_TRUE(manager->allAccounts().empty());
    EXPECT_EQ(manager->pendingAccountCount(), 1u);
    auto lines = logs.linesOf("GXLog");
    ASSERT_EQ(lines.size(), 1u);
    // Not unreadable: the record waits for its class.
    EXPECT_TRUE(pf::hasPrefix(lines[0], "Account at " + path + " waits for its class: ")) << lines[0];
    EXPECT_TRUE(pf::fileExists(path)) << "the file stays for a later registration";

    manager->registerClassForType(GXAccountClass::of<LaterAccount>(), laterType.get());
    manager->evaluatePendingAccounts();
    EXPECT_EQ(manager->pendingAccountCount(), 0u);
    auto accounts = manager->accountsOfType(laterType.get());
    ASSERT_EQ(accounts.size(), 1u);
    EXPECT_TRUE(pf::dynamicCast<LaterAccount>(accounts[0]));
    ASSERT_TRUE(pf::removeItem(path));
    accounts[0]->markAsDirty();
    EXPECT_TRUE(pf::fileExists(path)) << "a retried account is watched for changes";
}

// A class the program ships, named in the process-wide table but bound to its type only later
// (a channel's, when its merchant comes): its records load with the others, and stay preferred.
constexpr char kShippedAccount[] = "ShippedAccount";
using ShippedAccount = NamedAccount<kShippedAccount>;

TEST_F(AccountsTest, RecordsOfAClassNamedBeforeTheLoadLoadWithoutWaitingAndStayPreferred) {
    auto shippedType = GXAccountType::initWithString("com.example.shipped");
    auto first = freshManager();
    first->registerClassForType(GXAccountClass::of<ShippedAccount>(), shippedType.get());
    auto stored = first->accountWithNameOfTypeCreate("s", shippedType.get(), true);
    first->markAsPreferredAccount(stored.get());
    const std::string path = fileOf(*stored);

    GXAccountManager::registerAccountClassName(ShippedAccount::kArchiveClassName, GXAccountClass::of<ShippedAccount>());
    restart();
    EXPECT_EQ(manager->pendingAccountCount(), 0u);
    EXPECT_TRUE(logs.linesOf("GXLog").empty()) << logs.linesOf("GXLog")[0];
    auto preferred = manager->preferredAccountForType(shippedType.get());
    ASSERT_TRUE(preferred);
    EXPECT_TRUE(pf::dynamicCast<ShippedAccount>(preferred));
    EXPECT_EQ(preferred->accountName(), "s");
    EXPECT_EQ(preferred->_assignedGUID(), stored->_assignedGUID());

    // Binding the class to its type afterwards, as the channel does, reads nothing twice.
    manager->registerClassForType(GXAccountClass::of<ShippedAccount>(), shippedType.get());
    manager->evaluatePendingAccounts();
    EXPECT_EQ(manager->accountsOfType(shippedType.get()).size(), 1u);
    EXPECT_TRUE(pf::fileExists(path));
}

TEST_F(AccountsTest, RecordsOfTheOldFlickrClassDecodeAsTheCurrentOne) {
    auto flickr = GXAccountType::flickr();
    auto first = freshManager();
    first->registerClassForType(GXAccountClass::of<OldFlickrAccount>(), flickr.get());
    first->manageAccount(first->accountWithNameOfTypeCreate("f", flickr.get(), true).get());

    manager = freshManager();
    manager->registerClassForType(GXAccountClass::of<FlickrAccount>(), flickr.get());
    manager->setupAccounts();
    auto accounts = manager->accountsOfType(flickr.get());
    ASSERT_EQ(accounts.size(), 1u);
    EXPECT_TRUE(pf::dynamicCast<FlickrAccount>(accounts[0]));
}

TEST_F(AccountsTest, AccountsInvalidAfterWakingAreRemovedAndSystemAccountsAreLeftAlone) {
    manager->registerClassForType(GXAccountClass::of<ExpiringAccount>(), channel.get());
    auto expiring = make(*manager, "old", channel.get());
    expiring->setMetadataValueForKey(true, "expired");
    manager->manageAccount(expiring.get());
    manager->registerClassForType(GXAccountClass::of<GXUserPasswordAccount>(), channel.get());
    auto system = managedAnna();
    rewriteRecord(fileOf(*system), "com.zelto.dorvane.account.system", true);

    manager = freshManager();
    manager->registerClassForType(GXAccountClass::of<ExpiringAccount>(), channel.get());
    clearPosted();
    manager->setupAccounts();
    EXPECT_EQ(postedNames(), std::vector<std::string>{GXAccountRemoved});
    EXPECT_FALSE(pf::fileExists(fileOf(*expiring)));
    ASSERT_EQ(keychainItems().size(), 1u);
    EXPECT_EQ(keychainItems()[0].account, "anna_" + system->_assignedGUID());

    auto accounts = manager->allAccounts();
    ASSERT_EQ(accounts.size(), 1u);
    auto loadedSystem = accounts[0];
    EXPECT_TRUE(loadedSystem->_isSystemAccount());
    ASSERT_TRUE(pf::removeItem(fileOf(*loadedSystem)));
    loadedSystem->markAsDirty();
    manager->markAsPreferredAccount(loadedSystem.get());
    EXPECT_FALSE(pf::fileExists(fileOf(*loadedSystem))) << "never written";
    manager->removeAccount(loadedSystem.get());
    EXPECT_EQ(manager->allAccounts().size(), 1u) << "never removed";
    EXPECT_EQ(keychainItems().size(), 1u);
}

TEST_F(AccountsTest, CreatedAccountsAreUnmanagedUntilManagedAndNeedARegisteredClass) {
    auto created = make(*manager, "anna", channel.get());
    ASSERT_TRUE(created);
    EXPECT_EQ(created->type(), channel);
    EXPECT_TRUE(pf::dynamicCast<GXUserPasswordAccount>(created));
    EXPECT_TRUE(manager->allAccounts().empty());
    EXPECT_FALSE(pf::fileExists(fileOf(*created)));
    EXPECT_FALSE(manager->accountWithNameOfType("anna", channel.get()));

    manager->manageAccount(created.get());
    EXPECT_EQ(manager->accountWithNameOfTypeCreate("anna", channel.get(), true), created);
    EXPECT_FALSE(manager->accountWithNameOfType("Anna", channel.get())) << "names match exactly";
    EXPECT_FALSE(manager->accountWithNameOfType("anna", GXAccountType::youTube().get()));
    EXPECT_FALSE(manager->accountWithNameOfTypeCreate("anna", GXAccountType::initWithString("com.example.none").get(), true));
}

TEST_F(AccountsTest, SavedPathsAreThePrefsAndTheAccountFilesDirectlyInData) {
    auto anna = managedAnna();
    auto bert = make(*manager, "bert", channel.get());
    manager->manageAccount(bert.get());
    const std::string nested = manager->dataPath() + "/old";
    ASSERT_TRUE(pf::createDirectory(nested, true));
    ASSERT_TRUE(pf::moveItem(fileOf(*bert), nested + "/" + bert->_assignedGUID() + ".acct"));
    ASSERT_TRUE(pf::createDirectory(manager->dataPath() + "/x.acct", true));
    ASSERT_TRUE(pf::writeFileAtomically(manager->dataPath() + "/notes.txt", "x"));

    restart();
    EXPECT_EQ(manager->allAccounts().size(), 2u) << "files in sub-folders are loaded";
    std::set<std::string> paths;
    manager->addPathsToSaveTo(paths);
    EXPECT_EQ(paths, (std::set<std::string>{prefsFile(), fileOf(*anna)}));
}

TEST_F(AccountsTest, AGarbagePrefsFileIsLoggedIgnoredAndReplacedAtTheNextWrite) {
    auto anna = managedAnna();
    ASSERT_TRUE(pf::writeFileAtomically(prefsFile(), "not an archive"));
    restart();
    auto lines = logs.linesOf("GXLog");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(pf::hasPrefix(lines[0], "Unable to read preferredAccounts at " + prefsFile() + " due to exception: "))
        << lines[0];
    EXPECT_FALSE(manager->preferredAccountForType(channel.get()));
    EXPECT_EQ(manager->allAccounts().size(), 1u);

    manager->markAsPreferredAccount(manager->allAccounts()[0].get());
    EXPECT_EQ(vtest::plistutilRead(prefsFile())["$top"]["$dictionary"]["com.example.channel"].stringValue(),
              anna->_assignedGUID());
}

TEST_F(AccountsTest, RecordsWhoseGUIDIsNotCanonicalAreSkipped) {
    auto anna = managedAnna();
    const std::string path = fileOf(*anna);
    struct Case {
        const char* guid;
    };
    for (const Case c : {Case{"../x"}, Case{""}, Case{"e621e1f8-c36c-495a-93fc-0c247a3e6e5f"}}) {
        rewriteRecord(path, "com.zelto.dorvane.account.GUID", c.guid);
        logs.clear();
        restart();
        EXPECT_TRUE(manager->allAccounts().empty()) << c.guid;
        EXPECT_EQ(manager->pendingAccountCount(), 0u) << c.guid;
        EXPECT_EQ(logs.linesOf("GXLog").size(), 1u) << c.guid;
    }
    auto entries = pf::contentsOfDirectory(manager->accountPath());
    ASSERT_TRUE(entries);
    EXPECT_EQ(*entries, std::vector<std::string>{"data"}) << "nothing was written beside the data folder";
    EXPECT_EQ(*pf::contentsOfDirectory(manager->dataPath()), std::vector<std::string>{anna->_assignedGUID() + ".acct"});
}

TEST_F(AccountsTest, AccountsMarkedDirtyOnManyThreadsWhileTheListIsRead) {
    std::vector<pf::Ref<GXAccount>> accounts;
    for (int i = 0; i < 4; ++i) {
        accounts.push_back(make(*manager, "user" + std::to_string(i), channel.get()));
        manager->manageAccount(accounts.back().get());
    }
    std::atomic<bool> done{false};
    std::thread reader([&] {
        while (!done.load()) {
            for (const auto& account : manager->allAccounts()) (void)account->accountName();
            (void)manager->accountsOfType(channel.get());
        }
    });
    std::vector<std::thread> writers;
    for (size_t i = 0; i < accounts.size(); ++i) {
        writers.emplace_back([&, i] {
            for (int round = 1; round <= 5; ++round) {
                accounts[i]->setMetadataValueForKey(round, "round");
                accounts[i]->markAsDirty();
            }
        });
    }
    for (auto& writer : writers) writer.join();
    done = true;
    reader.join();

    restart();
    ASSERT_EQ(manager->allAccounts().size(), accounts.size());
    for (const auto& account : manager->allAccounts())
        EXPECT_EQ(account->metadataValueForKey("round").intValue(), 5) << account->accountName();
}

}  // namespace
