/*
 * Resolves the support directory path and checks that asking neither creates the folder nor builds
 * a second string. The second half follows the shared bag, which is the default context's and
 * turns invalid on an account change or a call with true.
 */
#include "UniversalQueuemark/QMKSupportDirectory.h"
#include "UniversalQueuemark/QMKURLBag.h"

#include "platform/foundation/FileSystem.h"
#include "platform/store/QVAccount.h"
#include "platform/store/QVURLBag.h"
#include "tests/support/TestRoot.h"
#include "tests/support/fakestore/FakeStoreTest.h"

#include <gtest/gtest.h>

TEST(QMKSupport, TheSupportDirectoryLiesInTheBoxRootAndIsNotMadeByAsking) {
    // A root of its own, where no writer has been, and the folder resolved under it rather than
    // under the root of whichever earlier test asked first.
    vtest::TestRoot root;
    QMKForgetSupportDirectoryPathForTesting();
    const std::string& path = QMKSupportDirectoryPath();
    EXPECT_EQ(path, pf::boxPath("/var/mobile/Library/com.zelto.QueuemarkKit"));
    EXPECT_EQ(&QMKSupportDirectoryPath(), &path);
    EXPECT_FALSE(pf::fileExists(path));
    // This root goes away with the test, so a path kept from it would mislead later callers.
    QMKForgetSupportDirectoryPathForTesting();
}

TEST(QMKSupport, TheBagIsTheDefaultContextsBag) {
    EXPECT_EQ(QMKURLBag(), QVURLBag::URLBagForContext(QVURLBag::kDefaultContext));
    EXPECT_EQ(QMKURLBag(true), QMKURLBag());
}

using QMKURLBagTest = FakeStoreTest;

TEST_F(QMKURLBagTest, AChangeOfStoreAccountDropsTheLoadedBag) {
    pf::Ref<QVURLBag> bag = QMKURLBag();
    ASSERT_TRUE(bag->loadSynchronously());
    ASSERT_TRUE(bag->isValid());
    QVAccountStore::defaultStore()->setActiveAccount(pf::make<QVAccount>("someone", 7));
    // The drop may arrive through the main loop, so wait for it.
    EXPECT_TRUE(spinMainUntil([&] { return !bag->isValid(); }));

    ASSERT_TRUE(bag->loadSynchronously());
    (void)QMKURLBag(true);
    // Loaded anew just above, so this drop comes from the call with true.
    EXPECT_FALSE(bag->isValid());
}
