/*
 * Checks who counts as signed in, how the timed consent flag lapses, and how older account
 * archives are read. The account calls are static and work on one current account and one list, so
 * the steps within a test build on each other. Consent depends on time, so its test moves a manual
 * clock and then turns the main run loop before looking.
 */
#include "accounts/GXAccountClass.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/services/AggregateDictionary.h"
#include "tests/ui/doubles/ManualClockScope.h"
#include "tests/youtube/YouTubeTestSupport.h"
#include "youtube/WQUYTAccount.h"
#include "youtube/YTAccountManager.h"

namespace {

class YTAccountManagerTest : public yttest::YouTubeTest {};

TEST_F(YTAccountManagerTest, TheCurrentAccountSaysWhoIsSignedInAndWhatTheyMaySee) {
    EXPECT_FALSE(YTAccountManager::loggedIn());
    EXPECT_FALSE(YTAccountManager::currentAccountName());
    EXPECT_FALSE(YTAccountManager::currentAccountAllowsInappropriate());
    struct Case {
        const char* user;
        bool allows;
    };
    // bob signs in while alice is current, with no sign-out between, so the second row also shows
    // that a sign-in replaces the current account.
    for (const Case& c : {Case{"alice", true}, Case{"bob", false}}) {
        signIn(c.user);
        EXPECT_TRUE(YTAccountManager::loggedIn()) << c.user;
        EXPECT_EQ(YTAccountManager::currentAccountName(), c.user);
        EXPECT_EQ(YTAccountManager::currentAccountAllowsInappropriate(), c.allows) << c.user;
    }
    YTAccountManager::currentAccount()->resetAccountOptions();
    EXPECT_FALSE(YTAccountManager::loggedIn());
}

// The stored figure is the number of accounts left, not of removals: from two accounts it is 1
// after alice goes, still 1 after an unknown name, then 0.
TEST_F(YTAccountManagerTest, RemovingAnAccountReportsHowManyRemain) {
    signIn("alice");
    signIn("bob");
    ASSERT_EQ(YTAccountManager::allAccounts().size(), 2u);
    auto& stats = pf::AggregateDictionary::shared();
    const char* key = "com.zelto.vimmera.account.count.youtube";
    YTAccountManager::removeAccountWithName("alice");
    EXPECT_EQ(stats.scalarValueForKey(key), 1);
    YTAccountManager::removeAccountWithName("nobody");
    EXPECT_EQ(stats.scalarValueForKey(key), 1);
    YTAccountManager::removeAccountWithName("bob");
    EXPECT_EQ(stats.scalarValueForKey(key), 0);
    EXPECT_TRUE(YTAccountManager::allAccounts().empty());
}

// A look that finds consent renews it: the one at 7,140 s carries it to 14,339 s, which is 7,199 s
// later. The limit itself is already too late, since exactly 7,200 s without a look ends it.
TEST_F(YTAccountManagerTest, ConsentLapsesTwoHoursAfterItWasLastConsulted) {
    ManualClockScope clock;
    auto settle = [] { pf::RunLoop::main()->runOnce(0); };
    YTAccountManager::setInappropriateAllowed(true);
    clock.advance(7140);
    settle();
    EXPECT_TRUE(YTAccountManager::inappropriateAllowed()) << "consulted at 7,140 s";
    clock.advance(7199);
    settle();
    EXPECT_TRUE(YTAccountManager::inappropriateAllowed()) << "at 14,339 s, within 2 hours of the last look";

    YTAccountManager::setInappropriateAllowed(true);
    clock.advance(7200);
    settle();
    EXPECT_FALSE(YTAccountManager::inappropriateAllowed()) << "unconsulted for 2 hours";

    YTAccountManager::setInappropriateAllowed(true);
    YTAccountManager::setInappropriateAllowed(false);
    EXPECT_FALSE(YTAccountManager::inappropriateAllowed());
}

// An account as the channel's first version archived it.
class FirstVersionAccount final : public GXUserPasswordAccount {
public:
    explicit FirstVersionAccount(std::string name) : GXUserPasswordAccount(std::move(name), 1) {}
    // Archives under the real account class's name, so the reader builds a
    // WQUYTUserPasswordAccount from data written as version 1.
    std::string classNameForArchiver() const override { return WQUYTUserPasswordAccount::kArchiveClassName; }
};

TEST_F(YTAccountManagerTest, AFirstVersionAccountReadsAsTheSecondMarkedUpgraded) {
    auto old = pf::make<FirstVersionAccount>("carol");
    auto data = pf::KeyedArchiver::archivedDataWithRootObject(*old);
    ASSERT_TRUE(data);
    auto registry = pf::make<pf::KeyedArchiveClassRegistry>();
    registry->registerClass(GXAccountClass::of<WQUYTUserPasswordAccount>().archiveClass());
    auto read = pf::dynamicCast<WQUYTUserPasswordAccount>(pf::KeyedUnarchiver::unarchiveObjectWithData(*data, *registry));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->version(), 2);
    EXPECT_EQ(read->metadataValueForKey(WQUYTAccountUpgradedToYTFramework), pf::Value(true));
    EXPECT_EQ(read->accountName(), "carol");
    EXPECT_FALSE(read->ytAllowsInappropriate());

    // An account made at the current version comes back without the mark, so the mark tells an
    // upgrade apart from a plain read.
    auto current = pf::make<WQUYTUserPasswordAccount>("dave");
    auto again = pf::dynamicCast<WQUYTUserPasswordAccount>(
        pf::KeyedUnarchiver::unarchiveObjectWithData(*pf::KeyedArchiver::archivedDataWithRootObject(*current), *registry));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->version(), 2);
    EXPECT_TRUE(again->metadataValueForKey(WQUYTAccountUpgradedToYTFramework).isNull());
}

}  // namespace
