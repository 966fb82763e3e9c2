/*
 * Puts the key-value stores through three outside events: a change of the active account, a timed
 * clean-up of old rows, and the move of an older cache file into the store folder. The account
 * tests register two stores with one utilities object, change the default account store, run the
 * main loop until it is idle, and compare the notifications posted and the rows left. Rows are
 * planted and counted in the files directly, so a purge still queued in a store has to be waited
 * for with a read before its file is looked at. The default account store and the current clock
 * are shared by the whole process, so the fixtures that use them put them back in TearDown.
 */
#include "platform/base/Date.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/BackgroundTaskScheduler.h"
#include "platform/store/QVAccount.h"
#include "platform/store/QVAccountStore.h"
#include "podcasts/kvstore/KRXKeyValueStore.h"
#include "podcasts/kvstore/KRXKeyValueStoreMigrator.h"
#include "podcasts/kvstore/KRXKeyValueStoreUtilities.h"
#include "tests/podcasts/KeyValueStoreTestSupport.h"
#include "tests/support/JumpingClock.h"
#include "tests/support/TestRoot.h"

#include <sys/stat.h>

#include <ctime>
#include <fstream>

using namespace kvstest;

namespace {

// Runs passes that do not wait until one handles no source, so a block queued by another block is
// run too.
void runMainUntilIdle() {
    while (pf::RunLoop::main()->runOnce(0) == pf::RunLoop::RunResult::HandledSource) {
    }
}

// Plants the row in the file itself, because a write through a store would choose the version and
// the dirty flag on its own. The value is the key's own text.
void seed(const std::string& domain, const std::string& key, bool dirty) {
    insertRow(storeFile(domain), key, *KRXKeyValueStore::encodeValue(pf::Value(key), false, nullptr), "2", dirty);
}

// Each sign-in or sign-out notification becomes a line of `posts` such as "in com.zelto.vimmera",
// so a test compares the order of the posts as well as their number.
class KRXKeyValueStoreAccountTest : public testing::Test {
protected:
    void SetUp() override {
        QVAccountStore::defaultStore()->resetForTesting();
        // This order fixes the indexes: stores[0] is the vimmera store and stores[1] the podcasts
        // one. The expected posts below follow the same order.
        for (const char* domain : {"com.zelto.vimmera", "com.zelto.podcasts"}) {
            auto store = KRXKeyValueStore::initWithDomain(domain);
            ASSERT_TRUE(store);
            stores.push_back(store);
        }
        auto center = pf::NotificationCenter::defaultCenter();
        for (const char* name : {kKeyValueStoreAccountDidSignInNotification, kKeyValueStoreAccountDidSignOutNotification})
            tokens.push_back(center->addObserverForNameObjectQueueUsingBlock(
                name, nullptr, nullptr, [this](pf::Notification* notification) {
                    // The notification carries the store as its object. Anything else is noted as
                    // "?", which fails the comparison instead of dereferencing null.
                    auto* store = dynamic_cast<KRXKeyValueStore*>(notification->object());
                    const bool in = notification->name() == kKeyValueStoreAccountDidSignInNotification;
                    posts.push_back(std::string(in ? "in " : "out ") + (store ? store->domain() : "?"));
                }));
    }
    void TearDown() override {
        // The blocks hold a bare `this`, so they are removed before the fixture goes, and before
        // the account reset, which therefore cannot add to `posts`.
        for (auto& token : tokens) pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
        QVAccountStore::defaultStore()->resetForTesting();
    }
    // Leaves the posts of the first evaluation in `posts`, so a test about later changes clears
    // the list afterwards.
    void monitorBoth() {
        for (auto& store : stores) utilities->startMonitoringStore(store);
        runMainUntilIdle();
    }
    std::string keysOf(const std::string& domain) {
        stores[0]->objectForKey("");  // behind the purges queued so far
        stores[1]->objectForKey("");
        return sqliteTool(storeFile(domain), "SELECT key FROM cache ORDER BY key");
    }

    // Declared first and so destroyed last, after the stores that work inside it.
    vtest::TestRoot root;
    LogCapture log;
    std::vector<pf::Ref<KRXKeyValueStore>> stores;
    pf::Ref<KRXKeyValueStoreUtilities> utilities = pf::make<KRXKeyValueStoreUtilities>();
    std::vector<pf::Ref<pf::Object>> tokens;
    std::vector<std::string> posts;
};

const std::vector<std::string> kBothIn = {"in com.zelto.vimmera", "in com.zelto.podcasts"};
// Each store is signed out and in again before the next one's turn; two outs followed by two ins
// would not match.
const std::vector<std::string> kBothOutIn = {"out com.zelto.vimmera", "in com.zelto.vimmera", "out com.zelto.podcasts",
                                             "in com.zelto.podcasts"};
const std::vector<std::string> kBothOut = {"out com.zelto.vimmera", "out com.zelto.podcasts"};

// With nobody signed in there is no earlier user to sign out, so each store still gets an "in",
// while the service counts as unavailable.
TEST_F(KRXKeyValueStoreAccountTest, FirstEvaluationWithoutAccountSignsEveryStoreIn) {
    monitorBoth();
    EXPECT_EQ(posts, kBothIn);
    EXPECT_FALSE(utilities->isKeyValueStoreAvailable());
}

// The steps build on each other: each starts from the account the step before left active, so
// their order matters.
TEST_F(KRXKeyValueStoreAccountTest, AccountChangesEmptyTheStoresAndTellTheirOwners) {
    monitorBoth();
    auto accounts = QVAccountStore::defaultStore();
    const auto anna = pf::make<QVAccount>("anna@example.com", 1);
    const auto ben = pf::make<QVAccount>("ben@example.com", 2);
    struct Step {
        const char* name;
        pf::Ref<QVAccount> account;
        std::vector<std::string> posts;
        const char* rowsLeft;  // of the seeded clean "c" and dirty "d"
        bool available;
    };
    // Going from nobody to a first account drops the clean row and keeps the unsent "d", while
    // going from one account to another, or to none, drops both. The third step passes a new
    // object equal to the active account: it posts nothing and keeps both rows, so accounts are
    // told apart by content and not by pointer.
    const Step steps[] = {
        {"signing in after nobody", anna, kBothOutIn, "d\n", true},
        {"switching accounts", ben, kBothOutIn, "", true},
        {"an equal account object", pf::make<QVAccount>("ben@example.com", 2), {}, "c\nd\n", true},
        {"signing out", nullptr, kBothOut, "", false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        for (const char* domain : {"com.zelto.vimmera", "com.zelto.podcasts"}) {
            seed(domain, "c", false);
            seed(domain, "d", true);
        }
        posts.clear();
        accounts->setActiveAccount(step.account);
        runMainUntilIdle();
        EXPECT_EQ(posts, step.posts);
        EXPECT_EQ(keysOf("com.zelto.vimmera"), step.rowsLeft);
        EXPECT_EQ(keysOf("com.zelto.podcasts"), step.rowsLeft);
        EXPECT_EQ(utilities->isKeyValueStoreAvailable(), step.available);
    }
}

// The evaluation waits for the main loop and compares the last state seen with the account active
// by then. Three changes in a row therefore give the four posts of one change, not twelve.
TEST_F(KRXKeyValueStoreAccountTest, ChangesBeforeTheMainThreadRunsGiveOneEvaluation) {
    monitorBoth();
    posts.clear();
    auto accounts = QVAccountStore::defaultStore();
    accounts->setActiveAccount(pf::make<QVAccount>("anna@example.com", 1));
    accounts->setActiveAccount(pf::make<QVAccount>("ben@example.com", 2));
    accounts->setActiveAccount(pf::make<QVAccount>("carl@example.com", 3));
    runMainUntilIdle();
    EXPECT_EQ(posts, kBothOutIn);
}

// A refused call leaves the first registration as it was: stores[0] posts one "in", not two, and
// stores[1], which was never registered, posts nothing.
TEST_F(KRXKeyValueStoreAccountTest, MonitoringNothingOrTwiceIsLoggedAndIgnored) {
    utilities->startMonitoringStore(nullptr);
    EXPECT_TRUE(log.contains("Cannot monitor nil key value store."));
    utilities->startMonitoringStore(stores[0]);
    utilities->startMonitoringStore(stores[0]);
    EXPECT_TRUE(log.contains("Already monitoring the key value store "));
    runMainUntilIdle();
    EXPECT_EQ(posts, std::vector<std::string>{"in com.zelto.vimmera"});
}

// The weekly clean-up, on a clock the test moves.
class KRXKeyValueStoreCleanupTest : public testing::Test {
protected:
    void SetUp() override {
        // Made current before monitoring starts, so that the delay is counted on the clock the
        // test moves.
        pf::Clock::setCurrent(clock);
        pf::BackgroundTaskScheduler::shared().setTasksOfKindEnabled(1, true);
        store = KRXKeyValueStore::initWithDomain("com.zelto.vimmera");
        ASSERT_TRUE(store);
    }
    void TearDown() override { pf::Clock::setCurrent(nullptr); }
    // SQLite's form of the clock's date moved by `days`.
    std::string daysAgo(int days) {
        // A day counts as 86400 seconds, so 181 days are 15638400. SQLite's CURRENT_TIMESTAMP is
        // in UTC, hence gmtime_r and not the local time.
        const time_t seconds = static_cast<time_t>(clock->date().timeIntervalSince1970()) - days * 86400;
        struct tm parts {};
        gmtime_r(&seconds, &parts);
        char text[32];
        strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
        return text;
    }
    // The row is planted first and its date rewritten afterwards, as the planting takes no date.
    // The key is pasted into the statement unescaped, so it must not contain a quote.
    void age(const std::string& key, int days, bool dirty) {
        seed("com.zelto.vimmera", key, dirty);
        sqliteTool(storeFile(), "UPDATE cache SET lastupdated = '" + daysAgo(days) + "' WHERE key = '" + key + "'");
    }
    // Moves the clock one second at a time and drains the main loop after each, so a task runs in
    // the very second it falls due and 599 can be told from 600. A fraction is rounded up to a
    // whole second.
    void advance(double seconds) {
        for (double done = 0; done < seconds; done += 1) {
            clock->advance(1);
            runMainUntilIdle();
        }
        store->objectForKey("");  // behind a purge the task queued
    }

    vtest::TestRoot root;
    std::shared_ptr<JumpingClock> clock = std::make_shared<JumpingClock>();
    pf::Ref<KRXKeyValueStore> store;
};

TEST_F(KRXKeyValueStoreCleanupTest, TenMinutesAfterMonitoringCleanRowsOlderThanHalfAYearGo) {
    age("clean181", 181, false);
    age("clean179", 179, false);
    age("dirty200", 200, true);
    // The utilities object is let go at the end of this statement, and the clean-up is still
    // expected to run.
    pf::make<KRXKeyValueStoreUtilities>()->startMonitoringStore(store);
    runMainUntilIdle();

    // 599 seconds are one short of the ten minutes, so all three rows are still there. The next
    // second removes only the clean row of 181 days: 179 days is too young, and a dirty row stays
    // whatever its age.
    advance(599);
    EXPECT_EQ(sqliteTool(storeFile(), "SELECT key FROM cache ORDER BY key"), "clean179\nclean181\ndirty200\n");
    advance(1);
    EXPECT_EQ(sqliteTool(storeFile(), "SELECT key FROM cache ORDER BY key"), "clean179\ndirty200\n");
}

// The cache file of an older release, moved into the store folder.
class KRXKeyValueStoreMigratorTest : public testing::Test {
protected:
    std::string legacyPath() { return ourApplicationSupportPath() + "/LMRSKeyStoreCache.db"; }
    // Only the number in the schema table varies; the cache table is the same for each version. A
    // file that is turned down is therefore turned down for its number alone.
    void makeLegacy(int schemaVersion) {
        ASSERT_TRUE(pf::createDirectory(ourApplicationSupportPath(), true));
        sqliteTool(legacyPath(), "CREATE TABLE schema (version INTEGER NOT NULL); INSERT INTO schema VALUES (" +
                                     std::to_string(schemaVersion) +
                                     "); CREATE TABLE cache (key TEXT PRIMARY KEY, value BLOB, version TEXT, dirty "
                                     "BOOLEAN NOT NULL DEFAULT 1, lastupdated DATETIME NOT NULL DEFAULT "
                                     "CURRENT_TIMESTAMP); INSERT INTO cache (key, version, dirty) VALUES ('legacy', "
                                     "'1', 1);");
    }
    void migrate(const char* from, const char* to) { pf::make<KRXKeyValueStoreMigrator>()->migrateFromTo(from, to); }

    vtest::TestRoot root;
};

// The row arrives with its dirty flag still set, so a change the older release had not sent is not
// lost.
TEST_F(KRXKeyValueStoreMigratorTest, OlderReleasesFileMovesIntoTheStoreFolder) {
    makeLegacy(2);
    migrate("6.9.1", "7.0.0");
    EXPECT_FALSE(pf::fileExists(legacyPath()));
    EXPECT_EQ(sqliteTool(storeFile(), "SELECT key, dirty FROM cache"), "legacy|1\n");
    // The moved file must end with the mode a new store gives its own file, readable and writable
    // by the owner alone.
    struct stat info {};
    ASSERT_EQ(stat(storeFile().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// The file goes into the store folder under another name, and the store's own name stays free, so
// a store opened later does not meet the foreign layout.
TEST_F(KRXKeyValueStoreMigratorTest, FileOfAnotherLayoutIsKeptAsideNeverDeleted) {
    makeLegacy(1);
    migrate("6.9.1", "7.0.0");
    EXPECT_FALSE(pf::fileExists(legacyPath()));
    EXPECT_FALSE(pf::fileExists(storeFile()));
    const std::string aside = storeDirectory() + "/LMRSKeyStoreCache.db.old";
    EXPECT_EQ(sqliteTool(aside, "SELECT key FROM cache"), "legacy\n");
    struct stat info {};
    ASSERT_EQ(stat(aside.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(KRXKeyValueStoreMigratorTest, SameOrNewerReleaseOrAnExistingStoreMovesNothing) {
    makeLegacy(2);
    // An equal release, a higher last number and a version of only two parts. Nothing moves in any
    // round, so the one planted file serves them all.
    for (auto [from, to] : {std::pair{"7.0.0", "7.0.0"}, std::pair{"7.0.1", "7.0.0"}, std::pair{"8.0", "7.0.0"}}) {
        migrate(from, to);
        EXPECT_TRUE(pf::fileExists(legacyPath())) << from;
        EXPECT_FALSE(pf::fileExists(storeFile())) << from;
    }
    // The store is let go at once, but its file stays, and that alone stops a move that the
    // release numbers would allow. The count of 0 shows that the old row was not copied in either.
    ASSERT_TRUE(KRXKeyValueStore::initWithDomain("com.zelto.vimmera"));
    migrate("6.9.1", "7.0.0");
    EXPECT_TRUE(pf::fileExists(legacyPath()));
    EXPECT_EQ(sqliteTool(storeFile(), "SELECT count(*) FROM cache"), "0\n");
}

}  // namespace
