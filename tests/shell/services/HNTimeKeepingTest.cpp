#include "shell/app/HNTimeKeeping.h"

#include "platform/base/Date.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/network/InMemoryNetworkConfigurationStore.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "platform/services/TimeService.h"
#include "platform/services/TimeZoneService.h"
#include "settings/store/KRXSettingsFacade.h"
#include "shell/services/HNPostBootScreensInterface.h"
#include "system/softwareupdate/KRXSWUNeighbours.h"
#include "tests/shell/ShellTestSupport.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controllers/GXApplicationStackManager.h"
#include "ui/controllers/GXController.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/foundation/FileManagerGXAdditions.h"
#include "ui/core/foundation/GXBackgroundTaskManager.h"
#include "ui/core/foundation/GXTolvarNotificationTranslator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

// 1 March 2026, seconds since the reference date.
constexpr double kMarch2026 = 794016000;

// Keeps the calls as words in the order they arrive, so a test can compare the whole sequence at
// once. A missing, extra or swapped call makes the comparison fail.
struct RecordingChecker final : KRXSWUCheckerInterface {
    void schedulePostponedRecheck() override { calls.push_back("postponed"); }
    void scheduleInitialCheck() override { calls.push_back("initial"); }
    void scheduleNormalPeriodicCheck() override { calls.push_back("periodic"); }
    void emitConfiguration() override { calls.push_back("configuration"); }
    std::vector<std::string> calls;
};

// Plays the part of the shell's screens. The network time controller is the one that matters here:
// it is kept in made, so that a test can look for that same object on the stack.
struct WaitingScreens final : HNPostBootScreensInterface {
    void autoshowConferenceRoomDisplayIfNeeded() override {}
    bool privacyNoticeNeedsToBeShown() override { return false; }
    pf::Ref<GXController> makePrivacyNoticeController() override { return nullptr; }
    pf::Ref<GXController> makeNewFeaturesController() override { return nullptr; }
    pf::Ref<GXController> makeNetworkTimeController() override {
        // With hasScreen off, made is overwritten with null too, so a controller from an earlier
        // call can't be mistaken for a new one.
        made = hasScreen ? pf::make<GXController>() : nullptr;
        return made;
    }
    bool hasScreen = true;
    pf::Ref<GXController> made;
};

// One full round of update scheduling. "postponed" is not in it, so a postponed recheck would
// break the tests that compare with this list.
const std::vector<std::string> kThreeUpdateCalls{"initial", "periodic", "configuration"};

// The time keeping with the machine's services in memory: the zone, the network, the update
// checker; the clock is the test's.
class TimeKeepingFixture {
protected:
    // The services are registered before the time keeping is made, so it finds the doubles from
    // its first moment. The three flags are cleared because the settings facade is a shared
    // instance and may hold values from an earlier test.
    void install() {
        pf::TimeZoneService::setShared(&zones);
        pf::NetworkConfigurationStore::setShared(&network);
        KRXSWUCheckerInterface::setShared(&checker);
        HNPostBootScreensInterface::setShared(&screens);
        auto facade = KRXSettingsFacade::sharedInstance();
        facade->setShowedNetworkTimeDialog(false);
        facade->setUserDismissedNetworkTimeDialog(false);
        facade->setReceivedNTPClockSetNotification(false);
        timeKeeping = pf::make<HNTimeKeeping>();
        // The action captures the fixture by pointer, so the time keeping must be released while
        // the fixture is still alive; uninstall() sees to that.
        timeKeeping->setPostBootAction([this] { ++postBootActions; });
    }
    // Drops the time keeping first, while its services are still registered. The shared pointers
    // lead to members of this fixture and must be cleared before those members are destroyed.
    void uninstall() {
        timeKeeping = nullptr;
        pf::TimeZoneService::setShared(nullptr);
        pf::NetworkConfigurationStore::setShared(nullptr);
        KRXSWUCheckerInterface::setShared(nullptr);
        HNPostBootScreensInterface::setShared(nullptr);
    }

    std::string path() const { return HNTimeKeeping::timestampFilePath(); }
    // A missing file gives NAN, which equals no number, so a date comparison fails instead of
    // passing by chance.
    double fileDate() const {
        auto attributes = pf::attributesOfItem(path());
        return attributes ? attributes->modificationDate.timeIntervalSinceReferenceDate() : NAN;
    }
    // Takes the place of the machine's own announcement. The tests read the results straight after
    // this call, without running a loop, so the handling has to be finished when the post returns.
    void postTimeChange() {
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXSignificantTimeChangedNotification, nullptr);
    }

    pf::InMemoryTimeZoneService zones{"Europe/Berlin"};
    pf::InMemoryNetworkConfigurationStore network;
    RecordingChecker checker;
    WaitingScreens screens;
    pf::Ref<HNTimeKeeping> timeKeeping;
    int postBootActions = 0;
    vtest::LogRecorder log;
};

// Covers what needs no interface. The test root holds the timestamp file, and the clock stands
// still until a test moves it.
class HNTimeKeepingTest : public testing::Test, protected TimeKeepingFixture {
protected:
    void SetUp() override {
        // The clock goes in before install(), so the time keeping is created at a known, plausible
        // date.
        useClockAt(kMarch2026);
        install();
    }
    void TearDown() override {
        uninstall();
        pf::Clock::setCurrent(nullptr);
    }
    // Installs a whole new clock, which lets a test jump backwards as well; small steps forward
    // use advance() on the one held here.
    void useClockAt(double seconds) { clock = pf::ManualClock::install(pf::Date(seconds)); }

    vtest::TestRoot root;
    std::shared_ptr<pf::ManualClock> clock;
};

TEST_F(HNTimeKeepingTest, TheFirstChangeWritesTheFileAndLaterDatesMoveIt) {
    ASSERT_FALSE(pf::fileExists(path()));
    EXPECT_EQ(path(), cachePath() + "/KRXLastKnownGoodTimestamp");
    timeKeeping->_updateLastKnownTimestamp();
    EXPECT_EQ(pf::readTextFile(path()).value_or(""), "VimmeraLastKnownTimestamp");
    EXPECT_DOUBLE_EQ(fileDate(), kMarch2026);
    EXPECT_TRUE(log.contains("Timestamp file " + path() + " updated"));

    clock->advance(3600);
    timeKeeping->_updateLastKnownTimestamp();
    EXPECT_DOUBLE_EQ(fileDate(), kMarch2026 + 3600);
}

TEST_F(HNTimeKeepingTest, AnEarlierDateIsBelievedOnlyFromNetworkTime) {
    timeKeeping->_updateLastKnownTimestamp();
    // One day back: the clock reads 793929600 while the file still says 794016000, so the file has
    // to keep the later date.
    useClockAt(kMarch2026 - 86400);
    timeKeeping->_updateLastKnownTimestamp();
    EXPECT_DOUBLE_EQ(fileDate(), kMarch2026);
    auto line = log.lineContaining("Not updating timestamp file as new date: ");
    EXPECT_EQ(line.level, 3);
    EXPECT_NE(line.message.find(" is earlier than current date: "), std::string::npos);

    // Clock and file are as before and just the synchronized flag differs, so the move back to the
    // earlier date can come from nothing else.
    zones.setNTPSynchronized(true);
    timeKeeping->_updateLastKnownTimestamp();
    EXPECT_DOUBLE_EQ(fileDate(), kMarch2026 - 86400);
}

TEST_F(HNTimeKeepingTest, AtStartTheTimeServiceGetsTheFilesDate) {
    // A marker source. If it is still the last one after the call, the time keeping gave the
    // service nothing.
    pf::TimeService::shared().setSourceTime("before", 1, 1);
    timeKeeping->_setTimeFromLastKnownTimestamp();
    EXPECT_EQ(pf::TimeService::shared().lastSourceTime()->source, "before");  // no file: nothing

    timeKeeping->_updateLastKnownTimestamp();
    // Moving the clock 500 s on tells the two dates apart: the service must get 794016000 from the
    // file, not 794016500 from the clock.
    useClockAt(kMarch2026 + 500);
    timeKeeping->_setTimeFromLastKnownTimestamp();
    auto given = pf::TimeService::shared().lastSourceTime();
    ASSERT_TRUE(given);
    EXPECT_EQ(given->source, "VimmeraTimestampFile");
    EXPECT_DOUBLE_EQ(given->secondsSinceReferenceDate, kMarch2026);
    EXPECT_DOUBLE_EQ(given->uncertainty, 600000.0);
}

TEST_F(HNTimeKeepingTest, ACorrectClockAtStartSchedulesTheChecksTwiceAndStartsTheScreens) {
    timeKeeping->_checkNetworkTime();
    std::vector<std::string> twice = kThreeUpdateCalls;
    // Copies from the constant and not from twice itself, since a vector may not be given a range
    // of its own elements to insert. The expected list is then six calls long: the round of three,
    // two times over.
    twice.insert(twice.end(), kThreeUpdateCalls.begin(), kThreeUpdateCalls.end());
    EXPECT_EQ(checker.calls, twice);
    EXPECT_EQ(postBootActions, 1);
    EXPECT_TRUE(timeKeeping->timeIsSet());
    EXPECT_TRUE(KRXSettingsFacade::sharedInstance()->receivedNTPClockSetNotification());
    // The zone is reset once, although the update checks are scheduled in two rounds.
    EXPECT_EQ(zones.calls(), std::vector<std::string>{"reset"});
    EXPECT_TRUE(pf::fileExists(path()));
    EXPECT_TRUE(log.contains("HX: "));  // the wireless power was looked at
}

TEST_F(HNTimeKeepingTest, WithoutNetworkNothingHappensUntilTheClockIsSet) {
    useClockAt(0);  // a clock that was never set reads 2001
    timeKeeping->_checkNetworkTime();
    EXPECT_TRUE(checker.calls.empty());
    EXPECT_EQ(postBootActions, 0);
    EXPECT_FALSE(KRXSettingsFacade::sharedInstance()->showedNetworkTimeDialog());
    EXPECT_EQ(screens.made, nullptr);

    // The clock is set: the machine tells every program, and the shell hears it translated.
    EXPECT_NE(GXTolvarNotificationTranslator::notificationTokenForTolvarNotification("SignificantTimeChangeNotification"),
              0);
    // From 0 the clock lands exactly on 794016000, which is the date the file must carry after the
    // notification.
    clock->advance(kMarch2026);
    postTimeChange();
    EXPECT_EQ(checker.calls, kThreeUpdateCalls);
    EXPECT_TRUE(KRXSettingsFacade::sharedInstance()->receivedNTPClockSetNotification());
    EXPECT_EQ(zones.calls(), std::vector<std::string>{"reset"});
    EXPECT_EQ(postBootActions, 0);  // no waiting screen was shown
    EXPECT_DOUBLE_EQ(fileDate(), kMarch2026);

    // A second change moves the file to 794016060 but must not repeat the update checks or the
    // zone reset; both lists stay as they were.
    clock->advance(60);
    postTimeChange();
    EXPECT_EQ(checker.calls, kThreeUpdateCalls);
    EXPECT_EQ(zones.calls(), std::vector<std::string>{"reset"});
    EXPECT_DOUBLE_EQ(fileDate(), kMarch2026 + 60);
}

TEST_F(HNTimeKeepingTest, AFailedTimeZoneUpdateResetsTheZone) {
    timeKeeping->timeZoneAutoUpdateFailed();
    EXPECT_EQ(zones.calls(), std::vector<std::string>{"reset"});
}

TEST_F(HNTimeKeepingTest, SettingUpTheTimeCompletesAtOnce) {
    timeKeeping->setUpTime(60);
    timeKeeping->setUpTimeZone();
    // Gives work queued on the main loop a turn; the limit of 0 seconds keeps the call from
    // waiting for more.
    pf::RunLoop::main()->runInMode(pf::kRunLoopDefaultMode, 0, false);
    EXPECT_FALSE(log.contains("Failed to setup time"));
}

// The waiting screen needs the application's stack.
class HNTimeKeepingScreenTest : public vtest::UIHarnessTest, protected TimeKeepingFixture {
protected:
    // The harness must be up before install(). No clock is set here, so the wrong clock of the
    // tests below is the one in force after ui().
    void SetUp() override {
        ui();
        install();
    }
    void TearDown() override {
        uninstall();
        vtest::UIHarnessTest::TearDown();
    }
    // Runs the interface until idle first, so that a queued push has taken place. The check of
    // made comes before the comparison, so a screen that was not created can't match a null answer
    // from the stack.
    bool waitingScreenOnStack() {
        ui().runUntilIdle();
        auto stack = GXApplicationStackManager::sharedInstance()->stack();
        return screens.made && stack->peekController() == screens.made.get();
    }
};

TEST_F(HNTimeKeepingScreenTest, AWrongClockWithAWiredLinkShowsTheWaitingScreen) {
    pf::NetworkInterfaceState wired;
    wired.interfaceName = "eth0";
    wired.linkUp = true;
    network.setInterfaceState(pf::kNetworkInterfaceWired, wired);
    timeKeeping->_checkNetworkTime();
    EXPECT_TRUE(waitingScreenOnStack());
    EXPECT_TRUE(KRXSettingsFacade::sharedInstance()->showedNetworkTimeDialog());
    EXPECT_TRUE(checker.calls.empty());

    // The clock is then set while the waiting screen is up: the screens after start-up follow.
    postTimeChange();
    EXPECT_EQ(checker.calls, kThreeUpdateCalls);
    EXPECT_EQ(postBootActions, 1);
}

TEST_F(HNTimeKeepingScreenTest, AWrongClockAfterWiFiSetUpShowsTheWaitingScreen) {
    auto preferences = KRXPreferences::preferencesForDomain(kKRXDorvanePreferencesDomain);
    preferences->setBoolForKey(true, "WiFiSetupSucceeded");
    timeKeeping->_checkNetworkTime();
    // Emptied straight after the check, because the preferences are looked up by domain and the
    // value could otherwise reach a later test.
    preferences->setObjectForKey(pf::Value(), "WiFiSetupSucceeded");
    EXPECT_TRUE(waitingScreenOnStack());
    EXPECT_TRUE(KRXSettingsFacade::sharedInstance()->showedNetworkTimeDialog());
}

TEST_F(HNTimeKeepingScreenTest, WithoutAWaitingScreenNothingIsPushedAndTheFlagStaysOff) {
    screens.hasScreen = false;
    // Hides the fixture's member of the same name, so the last expectation reads this recorder.
    vtest::LogRecorder log;  // after the harness, which keeps a log of its own
    auto preferences = KRXPreferences::preferencesForDomain(kKRXDorvanePreferencesDomain);
    preferences->setBoolForKey(true, "WiFiSetupSucceeded");
    timeKeeping->_checkNetworkTime();
    preferences->setObjectForKey(pf::Value(), "WiFiSetupSucceeded");
    EXPECT_FALSE(KRXSettingsFacade::sharedInstance()->showedNetworkTimeDialog());
    EXPECT_TRUE(log.contains("network time: no waiting screen to show"));
}

}  // namespace
