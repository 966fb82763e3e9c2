/*
 * Runs the settings store, its cloud synchronization and the opt-in onboarding against a fake
 * service, signed in as a test user. The shared store and the stores from makeForTesting() meet in
 * one archive file, so a test can write through one and read through another. Results are judged
 * by that file, by log lines and by the requests the fake recorded. Blocking calls run on a worker
 * while the main thread turns its run loop, and process-wide state is reset around each test.
 */
#include "UniversalQueuemark/QMKSettingsStore.h"

#include "UniversalQueuemark/QMKException.h"
#include "UniversalQueuemark/QMKOnboarding.h"
#include "UniversalQueuemark/QMKOnboardingConfirmation.h"
#include "UniversalQueuemark/QMKSettingsCloudUtilities.h"
#include "UniversalQueuemark/QMKSupportDirectory.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SystemNotifications.h"
#include "platform/foundation/Thread.h"
#include "tests/UniversalQueuemark/QMKTestUser.h"
#include "tests/support/fakestore/FakeStoreTest.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include <unistd.h>

namespace {

// The paths both pick requests out of the fake's record and key its scripted answers, so they must
// match exactly what the client sends.
constexpr const char* kGetPath = "/uts-api/settings/get";
constexpr const char* kUpdatePath = "/uts-api/settings/update";

class QMKSettingsStoreTest : public FakeStoreTest {
protected:
    void SetUp() override {
        FakeStoreTest::SetUp();
        // The settings file lies under this test's root, not under the one of the first test
        // that asked for the folder (a root removed since, whose file the next test would read).
        QMKForgetSupportDirectoryPathForTesting();
        // The account comes before the refresh below, because a store compares the file's DSID
        // with the active account when it loads.
        QMKSignInTestUser();
        QVURLBag::resetAllForTesting();
        QMKSettingsCloudUtilities::resetMaximumSettingsAgeForTesting();
        // The shared store outlives a test. Refreshing it last makes it read with this test's path
        // and account instead of keeping the previous test's values.
        QMKSettingsStore::sharedSettings()->refresh();
    }
    void TearDown() override {
        // The shared confirmation is a plain pointer to an object on a test's stack, so it must
        // not stay set after the test.
        QMKOnboardingConfirmation::setShared(nullptr);
        QVURLBag::resetAllForTesting();
        pf::Clock::setCurrent(nullptr);
        QMKForgetSupportDirectoryPathForTesting();
    }
    // Reads the archive itself and not a store, so tests see what was persisted. A missing file
    // gives a null value.
    pf::Value fileContents() {
        auto bytes = pf::readFile(QMKSettingsStore::_supportPath());
        return bytes ? pf::KeyedUnarchiver::unarchiveDictionaryWithData(*bytes) : pf::Value();
    }
    // Counts successful writes by whole log lines, whichever store made them, so a test using
    // several stores sees their sum. The lock is needed because other threads may be logging
    // meanwhile.
    int writes() {
        std::lock_guard lock(logMutex);
        int count = 0;
        for (const auto& line : logLines) count += line == "QMKSettingsStore - Wrote store 1";
        return count;
    }
    // The service's settings of the test user (watchlist-settings.json of the stand-in).
    void serviceSettings(const pf::Value& settings) {
        // Settings are filed under the test user's DSID, and the whole file is replaced. A failed
        // assertion here returns from this helper only; the calling test goes on.
        ASSERT_TRUE(pf::writeFileAtomically(store.folder() + "/watchlist-settings.json",
                                            *pf::JSONStringWithObject(pf::Value::dictionary({{"1234567890", settings}}))));
    }
    // Missing or unparsable text gives a null value, so callers can index the result without
    // checking first.
    pf::Value serviceSettings() {
        auto text = pf::readTextFile(store.folder() + "/watchlist-settings.json");
        return text ? pf::JSONObjectWithData(*text).value_or(pf::Value())["1234567890"] : pf::Value();
    }
    // Runs `work` off the main thread (the blocking calls refuse the main one), turning the main
    // loop until it is done.
    // The main loop is turned without waiting on the clock, which a test may hold still.
    template <typename T> T offMain(std::function<T()> work) {
        // The async policy forces a new thread. With the default policy the work could be deferred
        // until get() and so run on the main thread, which synchronize() refuses.
        auto result = std::async(std::launch::async, work);
        waitTurningMain(result);
        return result.get();
    }
    template <typename T> static void waitTurningMain(std::future<T>& result) {
        // Each round waits up to 10 ms of real time, then runs whatever is pending on the main
        // loop, so work that needs the main thread can finish. 6000 rounds bound the wait at about
        // 60 seconds.
        for (int i = 0; i < 6000 && result.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready; ++i)
            pf::RunLoop::main()->runOnce(0);
        EXPECT_EQ(result.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    }
    bool pull() {
        return offMain<bool>([] { return QMKSettingsStore::sharedSettings()->synchronize(QMKSettingsStore::SynchronizeDirection::FromCloud); });
    }
    // Turns a completion-style call into a plain result. The completion may run on another thread,
    // or before start returns, but only once: a second set_value would throw.
    bool await(std::function<void(QMKSettingsCloudUtilities::Completion)> start) {
        // Held by a shared pointer because std::function needs a copyable callable and a promise
        // can only be moved.
        auto done = std::make_shared<std::promise<bool>>();
        auto answer = done->get_future();
        start([done](bool success) { done->set_value(success); });
        waitTurningMain(answer);
        return answer.get();
    }
};

TEST_F(QMKSettingsStoreTest, AFreshBoxHasTheDefaultsAndTheFirstWriteHasTheKeys) {
    auto settings = QMKSettingsStore::makeForTesting();
    EXPECT_FALSE(settings->privateModeEnabled());
    EXPECT_TRUE(settings->sportsScoreSpoilersAllowed());
    EXPECT_FALSE(settings->optedIn());
    // optedInVal() is optional: empty means the user never chose, which optedIn() reports as plain
    // false.
    EXPECT_FALSE(settings->optedInVal());
    EXPECT_FALSE(settings->migratedVelorn() || settings->migratedMarvesh());
    EXPECT_FALSE(settings->pushToken());
    EXPECT_FALSE(settings->lastSyncDate() || settings->lastSyncToCloudDate());
    // Loading defaults must not create the file; only a change does.
    EXPECT_FALSE(pf::fileExists(QMKSettingsStore::_supportPath()));

    settings->setPrivateModeEnabled(true);
    auto file = fileContents();
    // Flags are written even at their defaults, while values that were never set, such as the push
    // token, have no key at all.
    EXPECT_EQ(file.allKeys(), (std::vector<std::string>{"DSID", "PrivateModeEnabled", "SportsScoreSpoilersAllowed",
                                                         "SynchronizedSettings"}));
    EXPECT_EQ(file["DSID"].stringValue(), "1234567890");
    EXPECT_TRUE(file["PrivateModeEnabled"].boolValue());
    EXPECT_EQ(file["SynchronizedSettings"].allKeys(), (std::vector<std::string>{"MigratedMarvesh", "MigratedVelorn", "OptedIn"}));

    // Read again by another store, the stored opt-in is known as a choice.
    settings->setOptedIn(false);
    auto again = QMKSettingsStore::makeForTesting();
    EXPECT_TRUE(again->privateModeEnabled());
    // An empty optional does not equal false, so this passes only if a choice was really read
    // back.
    EXPECT_EQ(again->optedInVal(), false);
}

TEST_F(QMKSettingsStoreTest, UnchangedValuesWriteNothingAndATokenCanBeRemoved) {
    auto settings = QMKSettingsStore::makeForTesting();
    settings->setPushToken("t");
    EXPECT_EQ(writes(), 1);
    settings->setPushToken("t");
    // False is already the stored value, so the dictionary to be written equals the last one and
    // the write is skipped.
    settings->setPrivateModeEnabled(false);
    EXPECT_EQ(writes(), 1);
    EXPECT_NE(allLogText().find("QMKSettingsStore - Skipping write, dictionaries are the same"), std::string::npos);
    // Removing the token drops its key, which makes the dictionaries differ and causes the second
    // write.
    settings->setPushToken(std::nullopt);
    EXPECT_EQ(writes(), 2);
    EXPECT_FALSE(fileContents().containsKey("PushToken"));
}

TEST_F(QMKSettingsStoreTest, AnotherAccountsFileIsDeleted) {
    auto first = QMKSettingsStore::makeForTesting();
    first->setPrivateModeEnabled(true);
    // The file carries DSID 1234567890, so a store made for user 555 must delete it and start from
    // defaults.
    QMKSignInTestUser(555);
    auto second = QMKSettingsStore::makeForTesting();
    EXPECT_FALSE(second->privateModeEnabled());
    EXPECT_FALSE(pf::fileExists(QMKSettingsStore::_supportPath()));
    EXPECT_NE(allLogText().find("QMKSettingsStore: account persisted does not match, resetting store"), std::string::npos);
    // A sign-out changes nothing of what is in memory.
    QVAccountStore::defaultStore()->setActiveAccount(nullptr);
    EXPECT_FALSE(second->privateModeEnabled());
}

TEST_F(QMKSettingsStoreTest, IgnoredChangesWriteOnceAtTheOutermostEnd) {
    auto settings = QMKSettingsStore::makeForTesting();
    // Two begins bring the count to 2. The first end lowers it to 1 and writes nothing, so the
    // change made after it still joins the batch that the second end writes.
    settings->beginIgnoringChanges();
    settings->beginIgnoringChanges();
    settings->setPrivateModeEnabled(true);
    settings->setOptedIn(true);
    settings->endIgnoringChanges();
    settings->setMigratedVelorn(true);
    EXPECT_EQ(writes(), 0);
    settings->endIgnoringChanges();
    EXPECT_EQ(writes(), 1);
    EXPECT_TRUE(fileContents()["SynchronizedSettings"]["MigratedVelorn"].boolValue());
    settings->endIgnoringChanges();  // unmatched: nothing
    EXPECT_EQ(settings->ignoreChangesCount(), 0);
    EXPECT_EQ(writes(), 1);

    // Many threads beginning and ending at once leave the count at zero and write once.
    settings->beginIgnoringChanges();
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] {
            for (int j = 0; j < 100; ++j) {
                settings->beginIgnoringChanges();
                settings->endIgnoringChanges();
            }
        });
    for (auto& thread : threads) thread.join();
    // Changed only after the join. The file holds true from the first batch, so false is a real
    // difference and the final end writes once more.
    settings->setPrivateModeEnabled(false);
    settings->endIgnoringChanges();
    EXPECT_EQ(settings->ignoreChangesCount(), 0);
    EXPECT_EQ(writes(), 2);
}

TEST_F(QMKSettingsStoreTest, ChangesOfAnotherProcessPostOnlyWhenDataChanged) {
    auto here = QMKSettingsStore::makeForTesting();
    // Two stores on one file stand in for two processes.
    auto elsewhere = QMKSettingsStore::makeForTesting();
    int posted = 0;
    // Filtered to the first store as sender, so notifications posted by the other are not counted.
    auto token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        QMKSettingsDidChangeNotification, here.get(), nullptr, [&](pf::Notification*) { ++posted; });
    auto writtenElsewhere = [&](std::function<void()> write) {
        write();
        // The other writer's pid is the notification's state.
        ASSERT_TRUE(spinMainUntil([] {
            return pf::SystemNotifications::stateForName(kQMKSettingsDidChangeSystemNotification) == uint64_t(getpid());
        }));
        // Any value other than our own pid makes the change look foreign; pid + 1 is enough.
        ASSERT_TRUE(pf::SystemNotifications::setStateForName(kQMKSettingsDidChangeSystemNotification, uint64_t(getpid()) + 1));
        here->_settingsDidChangeElsewhere();
        // Gives a queued notification the chance to arrive, so that an unchanged count means none
        // was posted.
        for (int i = 0; i < 5; ++i) pf::RunLoop::main()->runOnce(0.01);
    };
    // The new sync date is taken over from the file but is not a data change, so observers hear
    // nothing.
    writtenElsewhere([&] { elsewhere->setLastSyncDate(pf::Date(100)); });
    EXPECT_EQ(here->lastSyncDate(), pf::Date(100));
    EXPECT_EQ(posted, 0);
    writtenElsewhere([&] { elsewhere->setPrivateModeEnabled(true); });
    EXPECT_TRUE(here->privateModeEnabled());
    EXPECT_EQ(posted, 1);

    // This process's own write is not news here.
    ASSERT_TRUE(pf::SystemNotifications::setStateForName(kQMKSettingsDidChangeSystemNotification, uint64_t(getpid())));
    elsewhere->setPrivateModeEnabled(false);
    here->_settingsDidChangeElsewhere();
    for (int i = 0; i < 5; ++i) pf::RunLoop::main()->runOnce(0.01);
    EXPECT_EQ(posted, 1);
    // The block captures a local counter by reference, so it must be unregistered before the test
    // returns.
    pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
}

TEST_F(QMKSettingsStoreTest, SynchronizeRefusesTheMainThread) {
    try {
        (void)QMKSettingsStore::sharedSettings()->synchronize(QMKSettingsStore::SynchronizeDirection::FromCloud);
        // Reached only if nothing was thrown; gtest runs the test body on the main thread.
        ADD_FAILURE() << "synchronize ran on the main thread";
    } catch (const QMKException& error) {
        EXPECT_EQ(error.name(), "QMKSettingsStoreException");
        EXPECT_STREQ(error.what(), "don't call synchronize: on main thread!");
    }
}

TEST_F(QMKSettingsStoreTest, APullSetsTheFlagsAndTheDateWithOneWrite) {
    auto clock = pf::ManualClock::install(pf::Date(7000));
    auto settings = QMKSettingsStore::sharedSettings();
    // Set to true so the pull has something to clear: the service's answer lacks this flag, and a
    // missing flag is stored as false.
    settings->setMigratedVelorn(true);
    int before = writes();
    serviceSettings(pf::Value::dictionary({{"isOptedIn", true}}));
    EXPECT_TRUE(pull());
    EXPECT_TRUE(settings->optedIn());
    EXPECT_FALSE(settings->migratedVelorn());
    EXPECT_FALSE(settings->migratedMarvesh());
    EXPECT_EQ(settings->lastSyncDate(), pf::Date(7000));
    // The flags and the date change together, yet the file is written once.
    EXPECT_EQ(writes(), before + 1);
    // The request carried the account.
    EXPECT_EQ(store.requestsTo(kGetPath).back().header("X-Dsid"), "1234567890");
}

TEST_F(QMKSettingsStoreTest, FailedPullsLeaveTheStoreAlone) {
    auto settings = QMKSettingsStore::sharedSettings();
    // A recognizable date that a successful pull would replace with the current time.
    settings->setLastSyncDate(pf::Date(5));
    for (int status : {401, 404, 460, 498, 500}) {
        SCOPED_TRACE(status);
        // The body is valid JSON in each case, so the status alone must make the pull fail.
        store.setScript(pf::Value::dictionary({{"watchlist", pf::Value::dictionary({{"answers", pf::Value::dictionary({{kGetPath, pf::Value::array({pf::Value::dictionary({{"status", status}, {"body", "{}"}})})}})}})}}));
        EXPECT_FALSE(pull());
        EXPECT_EQ(settings->lastSyncDate(), pf::Date(5));
    }
    // Without the routes in the bag nothing is asked.
    store.setScript(pf::Value::dictionary({{"bagRemove", pf::Value::array({"get-queuemark-settings"})}}));
    // Drops the bag already loaded, so that the next lookup sees the one without the route.
    QVURLBag::resetAllForTesting();
    size_t sent = store.requestsTo(kGetPath).size();
    EXPECT_FALSE(pull());
    EXPECT_EQ(store.requestsTo(kGetPath).size(), sent);
    EXPECT_NE(allLogText().find("Warning: Cloud sync disabled."), std::string::npos);
}

TEST_F(QMKSettingsStoreTest, PushesAndAccountCommands) {
    auto settings = QMKSettingsStore::sharedSettings();
    settings->setOptedIn(true);
    EXPECT_TRUE(await([](auto done) { QMKSettingsCloudUtilities::updateCloudStoreWithCompletion(done); }));
    // The comparison is exact: the opt-in is sent, the migration flags are not.
    EXPECT_EQ(store.requestsTo(kUpdatePath).back().body, R"({"isOptedIn":true})");
    EXPECT_EQ(store.requestsTo(kUpdatePath).back().header("Content-Type"), "application/json");
    EXPECT_TRUE(await([](auto done) { QMKSettingsCloudUtilities::deleteAllHistoryWithCompletion(done); }));
    EXPECT_EQ(store.requestsTo(kUpdatePath).back().body, R"({"deleteHistory":true})");
    EXPECT_EQ(serviceSettings()["deleteHistoryCount"].intValue(), 1);
    EXPECT_TRUE(await([](auto done) { QMKSettingsCloudUtilities::resetAccountWithCompletion(done); }));
    EXPECT_EQ(store.requestsTo(kUpdatePath).back().body, R"({"doResetAccount":true})");
    // The local settings stay as they were.
    EXPECT_TRUE(settings->optedIn());
    // Even a successful push through these utilities leaves this date unset.
    EXPECT_FALSE(settings->lastSyncToCloudDate());
}

TEST_F(QMKSettingsStoreTest, FreshnessDecidesThePull) {
    auto clock = pf::ManualClock::install(pf::Date(1000000));
    auto settings = QMKSettingsStore::sharedSettings();
    serviceSettings(pf::Value::dictionary({{"isOptedIn", false}}));
    struct Case {
        const char* name;
        std::optional<double> age;
        bool pulls;
    };
    // The limit is 604800 seconds, 7 days of 86400, and is inclusive. An age of 604801 stores the
    // date 395199 and pulls; an age of -3600 stores 1003600, ahead of the clock, and pulls too.
    const Case cases[] = {{"never", std::nullopt, true},
                          {"a week exactly", 604800, false},
                          {"a week and a second", 604801, true},
                          // The stored date is ahead: the clock was set back since, and it proves nothing.
                          {"an hour ahead", -3600, true},
                          {"just now", 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        settings->setLastSyncDate(c.age ? std::optional<pf::Date>(pf::Date(1000000 - *c.age)) : std::nullopt);
        size_t before = store.requestsTo(kGetPath).size();
        // The result is true whether or not a pull was needed, so only the request count tells the
        // cases apart.
        EXPECT_TRUE(offMain<bool>([] { return QMKSettingsCloudUtilities::synchronizeSettingsFromCloudIfNeeded(); }));
        EXPECT_EQ(store.requestsTo(kGetPath).size(), before + (c.pulls ? 1 : 0));
    }
    // Signed out: no pull at all.
    QVAccountStore::defaultStore()->setActiveAccount(nullptr);
    EXPECT_FALSE(offMain<bool>([] { return QMKSettingsCloudUtilities::synchronizeSettingsFromCloudIfNeeded(); }));
}

// Stands in for the user, giving a fixed answer before confirmOptIn returns, so onboarding is also
// run with an immediate callback.
class Confirmation final : public QMKOnboardingConfirmation {
public:
    explicit Confirmation(bool yes) : _yes(yes) {}
    void confirmOptIn(std::function<void(bool)> answer) override {
        ++asked;
        answer(_yes);
    }
    int asked = 0;

private:
    bool _yes;
};

TEST_F(QMKSettingsStoreTest, OnboardingOptsInOnlyAUserWhoNeverChoseAndSaysYes) {
    // An empty storedChoice means no choice is saved locally; an empty confirmationYes means no
    // confirmation object is installed. The last two fields are the expected outcome.
    struct Case {
        const char* name;
        pf::Value service;
        std::optional<bool> storedChoice;
        std::optional<bool> confirmationYes;
        bool optedIn;
        bool updates;
    };
    // The first two cases both end opted in and differ only in the update: a choice the service
    // already knows is not sent back. In the last, an earlier refusal outweighs a confirmation
    // that would say yes.
    const Case cases[] = {
        {"already opted in on the service", pf::Value::dictionary({{"isOptedIn", true}}), std::nullopt, true, true, false},
        {"never chose, says yes", pf::Value::dictionary(), std::nullopt, true, true, true},
        {"never chose, says no", pf::Value::dictionary(), std::nullopt, false, false, false},
        {"never chose, nobody to ask", pf::Value::dictionary(), std::nullopt, std::nullopt, false, false},
        {"opted out before", pf::Value::dictionary({{"isOptedIn", false}}), false, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        (void)pf::removeItem(QMKSettingsStore::_supportPath());
        // A separate store writes the choice to the file, and the refresh below brings it into the
        // shared store. With the old file removed first, no earlier case leaks in.
        if (c.storedChoice) QMKSettingsStore::makeForTesting()->setOptedIn(*c.storedChoice);
        QMKSettingsStore::sharedSettings()->refresh();
        serviceSettings(c.service);
        // Declared outside the call so that it outlives the awaited onboarding; the pointer is
        // cleared again before the iteration destroys it.
        std::optional<Confirmation> confirmation;
        if (c.confirmationYes) confirmation.emplace(*c.confirmationYes);
        QMKOnboardingConfirmation::setShared(confirmation ? &*confirmation : nullptr);
        size_t before = store.requestsTo(kUpdatePath).size();
        EXPECT_EQ(await([](auto done) { QMKOnboarding::optInUserIfNeeded(done); }), c.optedIn);
        EXPECT_EQ(QMKOnboarding::isOptedIn(), c.optedIn);
        EXPECT_EQ(store.requestsTo(kUpdatePath).size(), before + (c.updates ? 1 : 0));
        QMKOnboardingConfirmation::setShared(nullptr);
    }
}

}  // namespace
