/*
 * Checks when a privacy welcome is offered and where its acknowledgement is kept. The manager
 * writes a flag file on the box and, through the shared services interface, a record for the
 * account; a yes in either place counts. The fixture's tests use a fake account record held in a
 * set, while the last test installs the box's own services and switches between two store
 * accounts. Each test works under its own test root, with a merchant coordinator in place while
 * the manager is asked.
 */
#include "shell/app/KRXPrivacyWelcomeManager.h"

#include "merchants/KRXMerchantCoordinator.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
#include "platform/store/QVAccount.h"
#include "platform/store/QVAccountStore.h"
#include "shell/app/KRXPrivacyWelcomeServices.h"
#include "shell/services/KRXPrivacyWelcomeServicesInterface.h"
#include "tests/support/TestRoot.h"
#include "ui/controllers/GXController.h"
#include "ui/core/appliances/GXApplianceInfo.h"
#include "ui/core/foundation/FileManagerGXAdditions.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Has no behaviour: the tests only ask whether a controller was made.
class WelcomeScreen final : public GXController {};

// The account's record and the welcome screen.
class FakePrivacyServices final : public KRXPrivacyWelcomeServicesInterface {
public:
    // Publishes itself when constructed and withdraws when destroyed. As a fixture member it
    // therefore serves exactly one test, since the test framework makes a new fixture for each.
    FakePrivacyServices() { setShared(this); }
    ~FakePrivacyServices() override { setShared(nullptr); }
    pf::Ref<GXController> makePrivacyWelcomeController(const pf::Ref<GXApplianceInfo>&) override {
        return pf::make<WelcomeScreen>();
    }
    // The handler is dropped, as none of the fixture's tests dismisses the screen.
    void setDismissalHandlerForWelcomeController(GXController&, std::function<void(bool)>) override {}
    // Plain set membership: an identifier that was never recorded reads as not acknowledged.
    bool accountAcknowledgedPrivacyForIdentifier(const std::string& identifier) override {
        return account.contains(identifier);
    }
    void setAccountPrivacyAcknowledgementForIdentifier(bool acknowledged, const std::string& identifier) override {
        if (acknowledged)
            account.insert(identifier);
        else
            account.erase(identifier);
    }
    // Open to the tests, which compare it as a whole or clear it to leave the box's flag as the
    // only record.
    std::set<std::string> account;
};

// Key and merchant are given separately because an acknowledgement is filed under one or the
// other, depending on the merchant. Without `notice` the info has no privacy entry, and so no
// welcome is offered.
pf::Ref<GXApplianceInfo> appliance(const std::string& key, const std::string& merchant, bool notice = true) {
    pf::Value info = pf::Value::dictionary({{"DVApplianceIdentifier", key}, {"DVMerchantIdentifier", merchant}});
    if (notice) info.setObjectForKey(pf::Value::dictionary({{"bundle-identifier", "com.zelto.privacy"}}), "privacy");
    return pf::make<GXApplianceInfo>(info);
}

class KRXPrivacyWelcomeManagerTest : public testing::Test {
protected:
    // Each test gets a coordinator of its own, and TearDown removes it so that no singleton is
    // carried over.
    void SetUp() override { KRXMerchantCoordinator::setSingleton(pf::make<KRXMerchantCoordinator>()); }
    void TearDown() override { KRXMerchantCoordinator::setSingleton(nullptr); }

    // Declared before the services, so it is constructed first and destroyed last.
    vtest::TestRoot root;
    FakePrivacyServices services;
};

// The same appliance gives a controller before the acknowledgement and null after it; one without
// a notice gives null from the start.
TEST_F(KRXPrivacyWelcomeManagerTest, OnlyAppliancesWithANoticeShowItUntilAcknowledged) {
    EXPECT_EQ(KRXPrivacyWelcomeManager::privacyWelcomeControllerForAppliance(appliance("a", "channel", false)), nullptr);
    auto channel = appliance("a", "channel");
    EXPECT_NE(KRXPrivacyWelcomeManager::privacyWelcomeControllerForAppliance(channel), nullptr);
    KRXPrivacyWelcomeManager::setPrivacyAcknowledgementForAppliance(true, channel);
    EXPECT_EQ(KRXPrivacyWelcomeManager::privacyWelcomeControllerForAppliance(channel), nullptr);
}

// For the merchant "lmrs" the record is filed under the appliance's own key, for "channel" under
// the merchant's. So "movies" says nothing about "tvshows", while a yes for "first" also answers
// for "second".
TEST_F(KRXPrivacyWelcomeManagerTest, StoreAppliancesCountOneByOneAndChannelsTogether) {
    KRXPrivacyWelcomeManager::setPrivacyAcknowledgementForAppliance(true, appliance("movies", "lmrs"));
    KRXPrivacyWelcomeManager::setPrivacyAcknowledgementForAppliance(true, appliance("first", "channel"));
    EXPECT_EQ(services.account, (std::set<std::string>{"movies", "channel"}));
    EXPECT_FALSE(KRXPrivacyWelcomeManager::privacyAcknowledgementForAppliance(appliance("tvshows", "lmrs")));
    EXPECT_TRUE(KRXPrivacyWelcomeManager::privacyAcknowledgementForAppliance(appliance("second", "channel")));
}

TEST_F(KRXPrivacyWelcomeManagerTest, AcknowledgementOnTheBoxOnlyIsCopiedToTheAccount) {
    KRXPrivacyWelcomeManager::setPrivacyAcknowledgementForAppliance(true, appliance("a", "channel"));
    // Leaves the flag file as the only record. The next question is answered from that file, and
    // asking is also what writes the identifier back to the account.
    services.account.clear();
    EXPECT_TRUE(KRXPrivacyWelcomeManager::privacyAcknowledgementForAppliance(appliance("a", "channel")));
    EXPECT_EQ(services.account, (std::set<std::string>{"channel"}));
}

TEST_F(KRXPrivacyWelcomeManagerTest, FlagFileIsPrivateAndNeverReadThroughALink) {
    KRXPrivacyWelcomeManager::setPrivacyAcknowledgementForAppliance(true, appliance("a", "channel"));
    std::string path = KRXPrivacyWelcomeManager::_devicePrivacyFlagFilePath();
    struct stat info {};
    // lstat() looks at the entry itself, so a link would not pass for the file it points to.
    ASSERT_EQ(::lstat(path.c_str(), &info), 0);
    // The mask drops the file type bits; 0600 is read and write for the owner and nothing for
    // anyone else.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // Someone else's file put in its place through a link counts as nothing.
    std::string planted = root.path() + "/planted.plist";
    ASSERT_TRUE(pf::writePropertyListToFile(pf::Value::dictionary({{"other", true}}), planted,
                                            pf::PropertyListFormat::XML));
    // The flag file has to go first, since symlink() fails on a path that already exists.
    ASSERT_EQ(::unlink(path.c_str()), 0);
    ASSERT_EQ(::symlink(planted.c_str(), path.c_str()), 0);
    // The planted file says true for "other", so a false here shows that the link was not
    // followed.
    EXPECT_FALSE(KRXPrivacyWelcomeManager::_deviceFlagForApplianceID(std::string("other")));
}

TEST_F(KRXPrivacyWelcomeManagerTest, EntriesOfAnotherTypeReadAsNotAcknowledged) {
    // Nothing has been acknowledged in this test, so the directory is made by hand before the file
    // is written into it.
    ASSERT_TRUE(pf::createDirectory(ourApplicationSupportPath(), true));
    ASSERT_TRUE(pf::writePropertyListToFile(pf::Value::dictionary({{"text", "YES"}, {"number", 1}}),
                                            KRXPrivacyWelcomeManager::_devicePrivacyFlagFilePath(),
                                            pf::PropertyListFormat::XML));
    // A string is not taken as a flag, not even "YES", while the number 1 counts as true. A
    // missing identifier reads as false.
    EXPECT_FALSE(KRXPrivacyWelcomeManager::_deviceFlagForApplianceID(std::string("text")));
    EXPECT_TRUE(KRXPrivacyWelcomeManager::_deviceFlagForApplianceID(std::string("number")));
    EXPECT_FALSE(KRXPrivacyWelcomeManager::_deviceFlagForApplianceID(std::nullopt));
}

// The box's own services: the record goes with the active store account.
TEST(KRXPrivacyWelcomeBoxServicesTest, TheActiveStoreAccountKeepsTheAcknowledgementAndTheBoxCopiesItThere) {
    // There is no fixture here: the root, the coordinator and the services are set up in the test,
    // and the shared ones are taken down again at its end.
    vtest::TestRoot root;
    KRXMerchantCoordinator::setSingleton(pf::make<KRXMerchantCoordinator>());
    // Publishes the real services in place of a fake, so the account side now goes to the active
    // account of the store.
    KRXPrivacyWelcomeServices::installStartupService();
    auto store = QVAccountStore::defaultStore();
    auto alice = pf::make<QVAccount>("alice", 1);
    auto bob = pf::make<QVAccount>("bob", 2);

    // Without an account the flag on the box alone keeps it.
    KRXPrivacyWelcomeManager::setPrivacyAcknowledgementForAppliance(true, appliance("a", "channel"));
    // Signed in, the box's flag is copied to the account once asked.
    store->setActiveAccount(alice);
    // Signing in copies nothing by itself; the question on the next line does.
    EXPECT_FALSE(alice->isPrivacyAcknowledgedForIdentifier("channel"));
    EXPECT_TRUE(KRXPrivacyWelcomeManager::privacyAcknowledgementForAppliance(appliance("a", "channel")));
    EXPECT_TRUE(alice->isPrivacyAcknowledgedForIdentifier("channel"));

    // Without the box's flag, the account's record answers for its holder alone.
    ASSERT_EQ(::unlink(KRXPrivacyWelcomeManager::_devicePrivacyFlagFilePath().c_str()), 0);
    // Asks for "b" although "a" was acknowledged: both belong to "channel", so alice's record
    // answers for either.
    EXPECT_TRUE(KRXPrivacyWelcomeManager::privacyAcknowledgementForAppliance(appliance("b", "channel")));
    store->setActiveAccount(bob);
    // Bob has no record and the flag file is gone. The false also shows that alice's yes was not
    // written back to the box when it was read.
    EXPECT_FALSE(KRXPrivacyWelcomeManager::privacyAcknowledgementForAppliance(appliance("a", "channel")));
    KRXPrivacyWelcomeManager::setPrivacyAcknowledgementForAppliance(true, appliance("movies", "lmrs"));
    EXPECT_TRUE(bob->isPrivacyAcknowledgedForIdentifier("movies"));
    // Withdrawing takes the record out of the active account, in the same way as setting put it
    // there.
    KRXPrivacyWelcomeManager::setPrivacyAcknowledgementForAppliance(false, appliance("movies", "lmrs"));
    EXPECT_FALSE(bob->isPrivacyAcknowledgedForIdentifier("movies"));
    // Alice was not active during either call, so her record never held "movies".
    EXPECT_FALSE(alice->isPrivacyAcknowledgedForIdentifier("movies"));

    // The shared services, the account store and the coordinator are process-wide, so each is
    // reset before another test runs.
    KRXPrivacyWelcomeServicesInterface::setShared(nullptr);
    store->resetForTesting();
    KRXMerchantCoordinator::setSingleton(nullptr);
}

}  // namespace
