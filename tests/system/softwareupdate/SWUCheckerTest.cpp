#include "system/softwareupdate/KRXSWUChecker.h"

#include "platform/base/Date.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXStoreFront.h"
#include "platform/services/KRXBackgroundTaskManager.h"
#include "platform/services/KRXDevice.h"
#include "platform/services/KRXPowerManager.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "platform/services/PCSimpleTimer.h"
#include "settings/store/KRXSettingsFacade.h"
#include "merchants/GXMerchant.h"
#include "merchants/GXMerchantInfo.h"
#include "merchants/KRXVendorBag.h"
#include "system/softwareupdate/KRXSWUAutoApplyController.h"
#include "system/softwareupdate/KRXSWUpdateDirector.h"
#include "tests/support/JumpingClock.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controllers/GXControllerStack.h"

#include <algorithm>
#include <ctime>

namespace {

using pf::Value;

// 2026-06-01 12:00 UTC: a clock the box takes for right.
constexpr double kStart = 802008000;

class SWUCheckerTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        useClockStart(kStart);
        ui().captureLog({"KRXSWU"}, 6);
        ui().pushController(pf::make<GXController>());
        ui().settle();
        KRXSWUChecker::resetForTesting();
        KRXSWUpdateDirector::setSharedForTesting(KRXSWUpdateDirector::makeForTesting(
            {[this](const std::string& event) { events.push_back(event); }, [] { return false; }, [] { return false; },
             [] { return false; }, [](const std::string&) {}}));
        (void)checker();  // observing the settings from here on
        facade().setAutomaticallyApplySoftwareUpdates(false);
    }
    void TearDown() override {
        KRXSWUChecker::resetForTesting();
        KRXSWUpdateDirector::setSharedForTesting(nullptr);
        for (const char* key : {"KRXSWUNormalCheckInterval", "KRXSWUPostponedCheckDelay", "KRXSWUSleepCheckDelay",
                                "SWU.LastUpdateCheckDate", "SWU.AutoApply", "SleepTimeout"})
            dorvane()->setObjectForKey(Value(), key);
        // The sleep time-outs set through the settings also reached the process's power manager,
        // whose idle timer would otherwise put the box to sleep in a later test that lets the
        // clock run half an hour.
        KRXPowerManager::setSleepTimeout(0);
        demo()->setObjectForKey(Value(), "StoreDemoMode");
        if (_storeInfo || _store) _store->setInfo(_storeInfo);
        vtest::UIHarnessTest::TearDown();
    }

    static pf::Ref<KRXPreferences> dorvane() { return KRXPreferences::preferencesForDomain(kKRXDorvanePreferencesDomain); }
    static pf::Ref<KRXPreferences> demo() { return KRXPreferences::preferencesForDomain(KRXDevice::kKRXDemoSettingsDomain); }
    static KRXSettingsFacade& facade() { return *KRXSettingsFacade::sharedInstance(); }
    static KRXSWUChecker& checker() { return KRXSWUChecker::sharedForTesting(); }
    bool logged(const std::string& prefix) {
        auto lines = ui().logLines();
        return std::any_of(lines.begin(), lines.end(), [&](const auto& line) { return line.message.rfind(prefix, 0) == 0; });
    }
    // The store merchant's vendor bag says this of automatic updates.
    void vendorBagAllows(Value permission) {
        _store = GXMerchant::lmrs();
        ASSERT_TRUE(_store);
        _storeInfo = _store->info();
        Value metadata = Value::dictionary({});
        if (!permission.isNull()) metadata = Value::dictionary({{"swu-allow-autoapply", permission}});
        // Meant for any version of the program (the tests' bundle names none).
        auto bag = KRXVendorBag::initWithDictionary(
            Value::dictionary({{"merchant", "lmrs"}, {"metadata", metadata}, {"minimum-required-version", ""}}));
        ASSERT_TRUE(bag);
        _store->setInfo(GXMerchantInfo::infoWithVendorBag(bag));
    }
    size_t autoApplyScreens() { return ui().stack().controllersOfClass(typeid(KRXSWUAutoApplyController)).size(); }

    std::vector<std::string> events;

private:
    pf::Ref<GXMerchant> _store;
    pf::Ref<GXMerchantInfo> _storeInfo;
};

TEST_F(SWUCheckerTest, IntervalsAndTasks) {
    struct Case {
        Value stored;
        double period, minimumDelay, maximumDelay;
    };
    for (const Case& c : {Case{Value(0), 518400, 600, 518399}, Case{Value(600), 600, 600, 600},
                          Case{Value(120), 120, 600, 600}, Case{Value("often"), 518400, 600, 518399}}) {
        SCOPED_TRACE(c.stored.description());
        dorvane()->setObjectForKey(c.stored, "KRXSWUNormalCheckInterval");
        KRXSWUChecker::scheduleNormalPeriodicCheck();
        ASSERT_TRUE(checker().normalCheckTask());
        EXPECT_EQ(checker().normalCheckTask()->interval(), c.period);
        EXPECT_GE(checker().normalCheckTask()->delay(), c.minimumDelay);
        EXPECT_LE(checker().normalCheckTask()->delay(), c.maximumDelay);
    }
    // A negative value leaves the stored one; 0 removes it.
    KRXSWUChecker::setNormalPeriodicCheckInterval(-5);
    EXPECT_EQ(dorvane()->objectForKey("KRXSWUNormalCheckInterval").stringValue(), "often");
    KRXSWUChecker::setPostponedRecheckDelay(900);
    KRXSWUChecker::setPostponedRecheckDelay(-5);
    EXPECT_EQ(KRXSWUChecker::postponedRecheckDelay(), 900);
    KRXSWUChecker::setPostponedRecheckDelay(0);

    KRXSWUChecker::scheduleInitialCheck();
    KRXSWUChecker::schedulePostponedRecheck();
    ASSERT_TRUE(checker().initialCheckTask() && checker().postponedCheckTask());
    EXPECT_EQ(checker().initialCheckTask()->delay(), 300);
    EXPECT_EQ(checker().initialCheckTask()->interval(), 0);
    EXPECT_EQ(checker().postponedCheckTask()->delay(), 86400);
    auto manager = KRXBackgroundTaskManager::sharedInstance();
    EXPECT_TRUE(manager->isRegistered(checker().initialCheckTask()));

    // Running a task checks through the director; the one-shot task then goes, the periodic one stays.
    pf::Ref<KRXSWUpdateCheckTask> normal(checker().normalCheckTask());
    EXPECT_TRUE(normal->perform());
    EXPECT_EQ(checker().normalCheckTask(), normal.get());
    pf::Ref<KRXSWUpdateCheckTask> initial(checker().initialCheckTask());
    EXPECT_TRUE(initial->perform());
    EXPECT_FALSE(checker().initialCheckTask());
    // Run by hand, not by the manager, which ends a one-shot task's run: still registered, it
    // would run in a later test and make the process's own director there.
    manager->unregisterBackgroundTask(initial.get());
    EXPECT_TRUE(checker().postponedCheckTask());
    EXPECT_EQ(events, (std::vector<std::string>{"auto-check-fired", "auto-check-fired"}));

    // In store demo mode nothing is scheduled.
    KRXSWUChecker::resetForTesting();
    demo()->setBoolForKey(true, "StoreDemoMode");
    KRXSWUChecker::scheduleInitialCheck();
    KRXSWUChecker::scheduleNormalPeriodicCheck();
    KRXSWUChecker::schedulePostponedRecheck();
    EXPECT_FALSE(checker().initialCheckTask() || checker().normalCheckTask() || checker().postponedCheckTask());
}

TEST_F(SWUCheckerTest, AutoApplyArmsOneTimer) {
    facade().setSleepTimeout(-1);
    facade().setAutomaticallyApplySoftwareUpdates(true);
    EXPECT_FALSE(checker().normalCheckTask());
    ASSERT_TRUE(checker().darkWakeTimer());
    // 02:00 to 02:29 on the box's clock, three days on.
    time_t now = time_t(pf::Date::now().timeIntervalSince1970());
    time_t fire = time_t(checker().darkWakeTimer()->fireDate().timeIntervalSince1970());
    struct tm today {}, then {};
    localtime_r(&now, &today);
    localtime_r(&fire, &then);
    EXPECT_EQ(then.tm_hour, 2);
    EXPECT_LT(then.tm_min, 30);
    today.tm_mday += 3;
    today.tm_hour = 12;
    mktime(&today);
    EXPECT_EQ(then.tm_mday, today.tm_mday);
    EXPECT_EQ(checker().darkWakeTimer()->serviceIdentifier(), "Vimmera.SWU.CheckTimer");

    // A box that sleeps gets its check 2 hours after going to sleep, unless it checked lately.
    facade().setSleepTimeout(30);
    EXPECT_FALSE(checker().darkWakeTimer());
    EXPECT_TRUE(logged("not scheduling dark wake because sleep timeout set."));
    dorvane()->setObjectForKey(Value(pf::Date::now().dateByAddingTimeInterval(-3600)), "SWU.LastUpdateCheckDate");
    KRXSWUChecker::scheduleOnSleepCheck();
    EXPECT_FALSE(checker().darkWakeTimer());
    EXPECT_TRUE(logged("sleep check skipped: last checked"));
    dorvane()->setObjectForKey(Value(), "SWU.LastUpdateCheckDate");
    KRXSWUChecker::scheduleOnSleepCheck();
    ASSERT_TRUE(checker().darkWakeTimer());
    EXPECT_EQ(checker().darkWakeTimer()->fireDate().timeIntervalSinceDate(pf::Date::now()), 7200);

    // A timer that is no longer the current one is ignored.
    auto stale = pf::make<PCSimpleTimer>(pf::Date::now(), "Vimmera.SWU.CheckTimer", nullptr);
    checker()._timerFired(stale.get());
    EXPECT_TRUE(logged("Ignoring timer "));
    EXPECT_TRUE(checker().darkWakeTimer());

    // Demo mode arms nothing.
    demo()->setBoolForKey(true, "StoreDemoMode");
    KRXSWUChecker::scheduleOnSleepCheck();
    EXPECT_FALSE(checker().darkWakeTimer());
}

// The last check's date is a wall date, kept over restarts: one that lies ahead (the clock was set
// back since) puts no check off.
TEST_F(SWUCheckerTest, ALastCheckDateAheadOfTheClockPutsNoCheckOff) {
    facade().setAutomaticallyApplySoftwareUpdates(true);
    facade().setSleepTimeout(30);
    dorvane()->setObjectForKey(Value(pf::Date::now().dateByAddingTimeInterval(86400)), "SWU.LastUpdateCheckDate");
    KRXSWUChecker::scheduleOnSleepCheck();
    ASSERT_TRUE(checker().darkWakeTimer());
    EXPECT_EQ(checker().darkWakeTimer()->fireDate().timeIntervalSinceDate(pf::Date::now()), 7200);
    EXPECT_TRUE(logged("last update check date lies 86400.00s ahead: not taken."));
    EXPECT_FALSE(logged("sleep check skipped"));
}

// The check 2 hours after going to sleep and the check after a stored interval count the time the
// box runs (on while it sleeps), not the wall date: the network setting the date a day on or back
// neither fires them nor puts them off.
TEST_F(SWUCheckerTest, IntervalChecksRunOnThroughStepsOfTheWallDate) {
    struct Case {
        const char* name;
        int64_t sleepTimeout;
        double storedInterval;  // 0: none stored
        bool onSleep;
        double wait;
    };
    const Case cases[] = {{"the sleep check", 30, 0, true, 7200}, {"a stored interval", -1, 900, false, 900}};
    std::shared_ptr<pf::Clock> harnessClock = pf::Clock::current();
    auto clock = JumpingClock::continuingCurrent();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui().clearRecords();
        facade().setSleepTimeout(c.sleepTimeout);
        if (c.storedInterval > 0) dorvane()->setDoubleForKey(c.storedInterval, "KRXSWUNormalCheckInterval");
        facade().setAutomaticallyApplySoftwareUpdates(true);
        if (c.onSleep) KRXSWUChecker::scheduleOnSleepCheck();
        ASSERT_TRUE(checker().darkWakeTimer());
        EXPECT_TRUE(checker().darkWakeTimer()->countsBootTime());
        for (double jump : {86400.0, -172800.0}) {
            clock->jumpWallDate(jump);
            ui().runUntilIdle();
            EXPECT_FALSE(logged("Check timer [")) << jump;
        }
        clock->advance(c.wait - 1);
        ui().runUntilIdle();
        EXPECT_FALSE(logged("Check timer ["));
        clock->advance(1);
        ui().runUntilIdle();
        EXPECT_TRUE(logged("Check timer ["));

        KRXSWUChecker::resetForTesting();
        facade().setAutomaticallyApplySoftwareUpdates(false);
        dorvane()->setObjectForKey(Value(), "KRXSWUNormalCheckInterval");
        (void)checker();
    }
    pf::Clock::setCurrent(harnessClock);
}

TEST_F(SWUCheckerTest, TimerAsksTheVendorBagThenPushesTheAutoApplyScreen) {
    struct Case {
        const char* name;
        Value permission;
        bool bagAnswers;
        size_t screens;
        const char* line;
    };
    const Case cases[] = {
        {"a string", Value("1"), true, 0, "Vendor bag has invalid entry for auto-apply [1]."},
        {"allowed", Value(true), true, 1, "Vendor bag allowed auto-apply updates."},
        {"no bag answer", Value(true), false, 1, "Vendor bag reload complete/timed out - continuing."},
    };
    facade().setSleepTimeout(-1);
    dorvane()->setDoubleForKey(600, "KRXSWUNormalCheckInterval");  // the next timer 600 s on
    facade().setAutomaticallyApplySoftwareUpdates(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui().clearRecords();
        events.clear();
        vendorBagAllows(c.permission);
        ASSERT_TRUE(checker().darkWakeTimer());
        EXPECT_NEAR(checker().darkWakeTimer()->fireDate().timeIntervalSinceDate(pf::Date::now()), 600, 5);
        ui().advance(600);
        EXPECT_TRUE(logged("Reloading vendor bag to check for disabled auto updates."));
        if (c.bagAnswers) {
            pf::NotificationCenter::defaultCenter()->postNotificationNameObject(
                KRXStoreFrontProcessingDidCompleteNotification, nullptr);
        } else {
            // Whatever the bag's own load does, the decision comes within the fallback's 300 s.
            ui().advance(300);
        }
        ui().settle();
        EXPECT_TRUE(logged(c.line)) << c.line << "\n" << [&] {
            std::string all;
            for (const auto& line : ui().logLines()) all += line.message + "\n";
            return all;
        }();
        EXPECT_EQ(autoApplyScreens(), c.screens);
        EXPECT_EQ(events, c.screens ? std::vector<std::string>{"auto-check-fired"} : std::vector<std::string>{});
        // The next night's timer is armed in every case.
        EXPECT_TRUE(checker().darkWakeTimer());
        for (auto& screen : ui().stack().controllersOfClass(typeid(KRXSWUAutoApplyController)))
            ui().stack().removeController(screen);
        ui().settle();
    }
}

}  // namespace
