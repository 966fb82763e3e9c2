/*
 * Exercises PFDeviceKRXAdditions through its effects: what it stores in two preference domains,
 * posts locally and system-wide, hands to the lockdown service, logs, and writes into the
 * configuration report. The device and the services around it are shared by the whole process and
 * are scripted or made to fail through static hooks, so whatever a test sets has to be put back.
 * System-wide posts arrive through the main loop, so a test waits for a marker post before it
 * counts them.
 */
#include "shell/services/PFDeviceKRXAdditions.h"

#include "platform/foundation/FileSystem.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SystemNotifications.h"
#include "platform/services/KRXDiskSpaceUtility.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "platform/services/LockdownService.h"
#include "platform/services/ObliterationService.h"
#include "platform/services/TimeZoneService.h"
#include "settings/setup/KRXTimeZoneUtilityInterface.h"
#include "system/softwareupdate/KRXSWULog.h"
#include "system/softwareupdate/KRXSWUpdateEngine.h"
#include "tests/shell/ShellTestSupport.h"
#include "tests/shell/services/ServicesTestSupport.h"
#include "tests/support/net/MainLoopWait.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <sys/utsname.h>

namespace {

// Fixed answers for the report's time zone line. The in-memory zone service in the report test
// names the same zone, so the line reads alike whichever of the two is asked for the name.
struct ZoneUtility final : KRXTimeZoneUtilityInterface {
    bool isTimeZoneSet() override { return true; }
    std::string timeZone() override { return "Europe/Berlin"; }
    bool userAllowedAutomaticTimeZoneSelection() override { return false; }
    void setAutomaticTimeZoneSelectionEnabled(bool) override {}
};

class PFDeviceKRXAdditionsTest : public testing::Test {
protected:
    void SetUp() override {
        shell = KRXPreferences::preferencesForDomain(kKRXDorvanePreferencesDomain);
        olvent = KRXPreferences::preferencesForDomain("com.zelto.olvent");
        systemWide = pf::SystemNotifications::create();
        ASSERT_TRUE(systemWide);
        // The count grows as the main loop delivers posts, so it is up to date only after
        // waitForSystemWidePosts.
        systemWide->addObserverForName("com.zelto.olvent.prefsChanged", [this](const std::string&) { ++prefsChanged; });
    }
    // Runs even after a failed ASSERT in the test, so the failure switches cannot leak into later
    // tests.
    void TearDown() override {
        pf::LockdownService::setUnreachableForTesting(false);
        pf::ObliterationService::setUnavailableForTesting(false);
    }

    // Connects anew and asks the service itself, so the answer does not come from the preferences.
    std::string lockdownName() { return pf::LockdownService::connect()->deviceName(); }
    // The system-wide posts of this test have arrived: a marker posted after them is heard.
    void waitForSystemWidePosts() {
        bool marker = false;
        systemWide->addObserverForName("test.marker", [&](const std::string&) { marker = true; });
        ASSERT_TRUE(pf::SystemNotifications::postNotificationName("test.marker"));
        ASSERT_TRUE(vtest::runMainLoopUntil([&] { return marker; }));
    }

    // Declared first, so the test root exists before the device is asked for and goes only after
    // the other members.
    vtest::TestRoot root;
    PFDeviceKRXAdditions& device = PFDeviceKRXAdditions::currentDevice();
    pf::Ref<KRXPreferences> shell, olvent;
    pf::Ref<pf::SystemNotifications> systemWide;
    int prefsChanged = 0;
    vtest::LogRecorder log;
};

TEST_F(PFDeviceKRXAdditionsTest, ANewNameIsStoredAnnouncedAndGivenToTheLockdownService) {
    // The old name must differ from the new one, because an unchanged name is not announced.
    shell->setObjectForKey("Living Room", "UserDeviceName");
    vtest::PostedNotifications posted({"UserDeviceName"});
    device.setHWDeviceName("Den");
    waitForSystemWidePosts();
    EXPECT_EQ(shell->stringForKey("UserDeviceName"), "Den");
    // The name is kept twice under different keys: "UserDeviceName" in the shell's domain and
    // "name" in this one.
    EXPECT_EQ(olvent->stringForKey("name"), "Den");
    EXPECT_EQ(prefsChanged, 1);
    ASSERT_EQ(posted.posted().size(), 1u);
    // The user info is the bare name, not a dictionary around it.
    EXPECT_EQ(posted.posted()[0].userInfo, pf::Value("Den"));
    EXPECT_EQ(lockdownName(), "Den");
    EXPECT_EQ(device.hwDeviceName(), "Den");

    // The same name again: nothing is stored or announced, but the lock-down name is set.
    ASSERT_EQ(pf::LockdownService::connect()->setDeviceName("Other"), 0);
    // The lockdown service was just renamed to "Other" behind the device. Setting the unchanged
    // "Den" has to correct that while both announcement counts stay at 1.
    device.setHWDeviceName("Den");
    waitForSystemWidePosts();
    EXPECT_EQ(prefsChanged, 1);
    EXPECT_EQ(posted.posted().size(), 1u);
    EXPECT_EQ(lockdownName(), "Den");

    // An empty name is refused everywhere.
    device.setHWDeviceName("");
    // The wait matters for the unchanged count as well: without it a late post would slip past the
    // check.
    waitForSystemWidePosts();
    EXPECT_EQ(shell->stringForKey("UserDeviceName"), "Den");
    EXPECT_EQ(olvent->stringForKey("name"), "Den");
    EXPECT_EQ(prefsChanged, 1);
    EXPECT_EQ(posted.posted().size(), 1u);
    EXPECT_EQ(lockdownName(), "Den");
    EXPECT_EQ(pf::LockdownService::connect()->setDeviceName(""), pf::LockdownService::kInvalidValue);
}

TEST_F(PFDeviceKRXAdditionsTest, WithoutAStoredNameTheDefaultNameIsStored) {
    std::string fallback = GXLocalizedString("WQUDefaultDeviceName");
    // An empty default could not be stored, since empty names are refused, so the lookup itself is
    // checked first.
    ASSERT_FALSE(fallback.empty());
    // The getter writes when nothing is stored: this one call saves the default and passes it to
    // the lockdown service. The two checks below depend on it having run.
    EXPECT_EQ(device.hwDeviceName(), fallback);
    EXPECT_EQ(shell->stringForKey("UserDeviceName"), fallback);
    EXPECT_EQ(lockdownName(), fallback);
}

TEST_F(PFDeviceKRXAdditionsTest, AnUnreachableLockdownServiceIsLoggedAndThePreferencesStay) {
    pf::LockdownService::setUnreachableForTesting(true);
    device.setHWDeviceName("Kitchen");
    EXPECT_TRUE(log.contains("SETTING: Failed to connect to lockdownd."));
    EXPECT_EQ(shell->stringForKey("UserDeviceName"), "Kitchen");
}

TEST_F(PFDeviceKRXAdditionsTest, TheMachineIsUnamesMachine) {
    struct utsname names {};
    ASSERT_EQ(uname(&names), 0);
    EXPECT_EQ(device.hwMachine(), std::string(names.machine));
}

TEST_F(PFDeviceKRXAdditionsTest, TheReportHasNoSerialNumber) {
    pf::InMemoryTimeZoneService zones("Europe/Berlin");
    // Both shared pointers refer to locals of this test and are cleared at its end. The loop uses
    // only EXPECT, which carries on after a failure; an ASSERT there could return early and leave
    // the pointers dangling.
    pf::TimeZoneService::setShared(&zones);
    ZoneUtility utility;
    KRXTimeZoneUtilityInterface::setShared(&utility);
    shell->setIntegerForKey(3, "SWU.SlowUpdateRebootCount");
    struct Case {
        uint64_t size, free;
        const char* line;
    };
    // The used share is (size - free) / size: (1000 - 250) / 1000 gives 75%. A size of 0 must give
    // 0% and not divide by zero.
    for (const Case& c : {Case{1000, 250, "*** data partition size/free:1000/250 (75% used) ***\n"},
                          Case{0, 0, "*** data partition size/free:0/0 (0% used) ***\n"}}) {
        KRXDiskSpaceUtility::setScriptedCapacityForTesting(c.size);
        KRXDiskSpaceUtility::setScriptedFreeSpaceForTesting(c.free);
        std::string report = device.configurationInfo();
        EXPECT_TRUE(report.starts_with("*** Current Date:")) << report;
        EXPECT_NE(report.find("*** Time Zone:Europe/Berlin (set:1) ***\n"), std::string::npos) << report;
        EXPECT_NE(report.find(c.line), std::string::npos) << report;
        EXPECT_NE(report.find("*** OS   partition size/free:"), std::string::npos) << report;
        EXPECT_EQ(report.find("Serial"), std::string::npos) << report;
        // The count stored above comes back as the last line, so together with the first check
        // this pins both ends of the report.
        EXPECT_TRUE(report.ends_with("*** Slow Update Reboot Count:3 ***\n")) << report;
    }
    KRXDiskSpaceUtility::setScriptedCapacityForTesting(std::nullopt);
    KRXDiskSpaceUtility::setScriptedFreeSpaceForTesting(std::nullopt);
    KRXTimeZoneUtilityInterface::setShared(nullptr);
    pf::TimeZoneService::setShared(nullptr);
}

// The update engine heads every check in the update log with the report of the device that
// start-up installs.
TEST_F(PFDeviceKRXAdditionsTest, AnUpdateCheckHeadsTheUpdateLogWithTheDevicesReport) {
    // Remembered because installing the start-up service replaces the shared device; it is put
    // back at the end.
    PFDeviceInterface* before = PFDeviceInterface::shared();
    PFDeviceKRXAdditions::installStartupService();
    shell->setIntegerForKey(4, "SWU.SlowUpdateRebootCount");
    // Emptied first, so that a report left by an earlier check cannot satisfy the searches below.
    KRXSWUUpdateLogResetForTesting();
    bool finished = false;
    auto observer = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        KRXSWUCheckFinished, nullptr, nullptr, [&](pf::Notification*) { finished = true; });
    auto engine = pf::make<KRXSWUpdateEngine>();
    // The new engine reaches idle only as the main loop runs, and the manual check is fired from
    // that state.
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return engine->currentState() == std::string("idle"); }));
    engine->processEvent("manual-check-fired");
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return finished; }));
    pf::NotificationCenter::defaultCenter()->removeObserver(observer.get());
    engine = nullptr;

    std::ifstream file(KRXSWUUpdateLogPath());
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_NE(text.str().find("*** Current Date:"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("*** Slow Update Reboot Count:4 ***"), std::string::npos) << text.str();
    PFDeviceInterface::setShared(before);
    KRXSWUUpdateLogResetForTesting();
}

TEST_F(PFDeviceKRXAdditionsTest, AnEraseClearsTheFlagAndAsksTheFacility) {
    // Set beforehand, so that the false read at the end shows it was really cleared.
    shell->setBoolForKey(true, "ObliterateOnLaunch");
    // No list counts as an empty one, hence "0 paths" in the log.
    EXPECT_TRUE(device.performObliteratePreservingPaths(std::nullopt));
    EXPECT_TRUE(log.contains("RESTORE: Clearing obliterate flag, starting operation (preserving 0 paths)."));
    EXPECT_TRUE(log.contains("RESTORE: Checking obliterate flag: 0"));
    EXPECT_FALSE(shell->boolForKeyDefaultValue("ObliterateOnLaunch", false));
    // The request file under the test's box path is the evidence that the facility was asked.
    EXPECT_TRUE(pf::fileExists(pf::boxPath(pf::ObliterationService::kRequestPath)));
}

TEST_F(PFDeviceKRXAdditionsTest, AFailedOrRefusedEraseIsReportedAsAFailure) {
    pf::ObliterationService::setUnavailableForTesting(true);
    EXPECT_FALSE(device.performObliteratePreservingPaths(std::vector<std::string>{"/var/mobile/keep"}));
    // 0xffffffff is how -1 reads when printed as an unsigned 32-bit number.
    EXPECT_TRUE(log.contains("KRXHW: mobile_obliterate returned error:0xffffffff"));
    pf::ObliterationService::setUnavailableForTesting(false);

    // The same message is expected again, so the first one has to go or it would satisfy the
    // second check.
    log.clear();
    // The service is available again, so this failure comes from the path, which climbs out of
    // /var through ".." and ends at /etc/passwd. A refused erase must leave no request file
    // behind.
    EXPECT_FALSE(device.performObliteratePreservingPaths(std::vector<std::string>{"/var/../../etc/passwd"}));
    EXPECT_TRUE(log.contains("KRXHW: mobile_obliterate returned error:0xffffffff"));
    EXPECT_FALSE(pf::fileExists(pf::boxPath(pf::ObliterationService::kRequestPath)));
}

}  // namespace
