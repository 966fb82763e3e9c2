/*
 * Runs the time zone service and the logind power watch against a mocked system bus, and the
 * in-memory zone service without one. Each test subscribes to notifications through observe, which
 * turns every notification into a line of text, so one vector records both what was announced and
 * in which order. Results come back through the main loop, and the tests pump it before they
 * compare.
 */
#include "platform/services/TimeZoneService.h"

#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/network/SystemFiles.h"
#include "platform/services/KRXPowerManager.h"
#include "platform/services/LogindPowerWatch.h"
#include "tests/support/TestRoot.h"
#include "tests/support/net/MainLoopWait.h"
#include "tests/support/net/SystemBusMock.h"

#include <gtest/gtest.h>

namespace {

// Subscribes to one notification and appends describe's text to lines whenever it is posted. The
// block holds lines by reference, so the vector has to be alive for as long as notifications can
// still be posted.
std::vector<std::string> observe(const char* name, std::vector<pf::Ref<pf::Object>>& tokens, std::vector<std::string>& lines,
                                 std::function<std::string(pf::Notification*)> describe) {
    tokens.push_back(pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        name, nullptr, nullptr, [&lines, describe](pf::Notification* note) { lines.push_back(describe(note)); }));
    return lines;
}

// Owns the observer tokens and unsubscribes them when the test leaves its scope, including an
// early return from a failed ASSERT, so that no later post runs a block of a finished test.
struct Observers {
    std::vector<pf::Ref<pf::Object>> tokens;
    ~Observers() {
        for (auto& token : tokens) pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
    }
};

TEST(TimeZoneService, SettingAZoneCallsTheTimeServiceWithoutPromptingThenAnnouncesIt) {
    // Without a tz database no zone name can be recognised, and setting Europe/Berlin would fail
    // for reasons outside the code under test.
    if (pf::TimeZoneService::knownTimeZones().empty()) GTEST_SKIP() << "no tz database on this machine";
    vtest::TestRoot root;
    vtest::SystemBusMock mock;
    VTEST_START_SYSTEM_BUS_MOCK(mock, root.pathFor("dbus"), "timedated", "org.freedesktop.timedate1",
                                "{\"Timezone\": \"Etc/UTC\"}");
    pf::SystemTimeZoneService service;
    ASSERT_TRUE(service.isConnected());
    EXPECT_EQ(service.currentTimeZone(), "Etc/UTC");

    Observers observers;
    std::vector<std::string> lines;
    observe(pf::kTimeZoneChangedNotification, observers.tokens, lines,
            [](pf::Notification* note) { return note->userInfo().objectForKey("timeZone").stringValue(); });
    std::optional<std::string> result;
    service.setTimeZone("Europe/Berlin", [&](const std::string& error) { result = error; });
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return result.has_value(); }));
    EXPECT_EQ(*result, "");
    // The trailing False is the interactive argument of SetTimezone, which tells the service not
    // to ask the user for authorisation.
    EXPECT_NE(mock.calls().find("SetTimezone \"Europe/Berlin\" False"), std::string::npos) << mock.calls();
    EXPECT_EQ(lines, std::vector<std::string>{"Europe/Berlin"});
    EXPECT_EQ(service.currentTimeZone(), "Europe/Berlin");

    // A name outside the database never reaches the service.
    result.reset();
    service.setTimeZone("../../etc/passwd", [&](const std::string& error) { result = error; });
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return result.has_value(); }));
    // A refused name still completes, with a non-empty error, so a caller that waits for the
    // completion does not hang.
    EXPECT_NE(*result, "");
    EXPECT_EQ(mock.calls().find("passwd"), std::string::npos);
}

TEST(TimeZoneService, TheInProgramZoneLogsTheRequestAndAnnouncesIt) {
    if (pf::TimeZoneService::knownTimeZones().empty()) GTEST_SKIP() << "no tz database on this machine";
    pf::InMemoryTimeZoneService service;
    Observers observers;
    std::vector<std::string> lines;
    observe(pf::kTimeZoneChangedNotification, observers.tokens, lines,
            [](pf::Notification* note) { return note->userInfo().objectForKey("timeZone").stringValue(); });
    std::optional<std::string> result;
    service.setTimeZone("Europe/Berlin", [&](const std::string& error) { result = error; });
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return result.has_value(); }));
    // The in-memory service keeps its requests as text, so the test can compare the call log as a
    // whole.
    EXPECT_EQ(service.calls(), std::vector<std::string>{"set Europe/Berlin"});
    EXPECT_EQ(lines, std::vector<std::string>{"Europe/Berlin"});
}

TEST(KRXPowerManagerLogind, ASuspendIsAnnouncedBeforeTheDelayLockGoesAndTheResumeAfter) {
    // The power manager's state is static, so it is cleared at both ends to keep a sleep state
    // from crossing between tests.
    KRXPowerManager::resetForTesting();
    vtest::TestRoot root;
    vtest::SystemBusMock mock;
    VTEST_START_SYSTEM_BUS_MOCK(mock, root.pathFor("dbus"), "logind", "org.freedesktop.login1");
    pf::LogindPowerWatch watch;
    ASSERT_TRUE(watch.isConnected());
    ASSERT_TRUE(watch.holdsDelayLock());
    EXPECT_NE(mock.calls().find("Inhibit \"sleep\""), std::string::npos) << mock.calls();

    Observers observers;
    std::vector<std::string> lines;
    // The lock is queried inside the notification handler, because what matters is whether it is
    // held at the moment of the announcement. A check after the loop would see the lock taken
    // again.
    observe(kKRXPowerManagerDeviceWillSleepNotification, observers.tokens, lines, [&](pf::Notification*) {
        return std::string("will sleep, lock held ") + (watch.holdsDelayLock() ? "yes" : "no");
    });
    observe(kKRXPowerManagerDeviceWillWakeNotification, observers.tokens, lines,
            [](pf::Notification*) { return std::string("will wake"); });

    // PrepareForSleep carries true before the suspend and false after the resume. Waiting for a
    // new line after each signal keeps the two from overlapping.
    for (const char* sleeping : {"<true>", "<false>"}) {
        size_t before = lines.size();
        mock.gdbusCall("/org/freedesktop/login1", "org.freedesktop.DBus.Mock.EmitSignal",
                       {"org.freedesktop.login1.Manager", "PrepareForSleep", "b", std::string("[") + sleeping + "]"});
        ASSERT_TRUE(vtest::runMainLoopUntil([&] { return lines.size() > before; })) << sleeping;
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"will sleep, lock held yes", "will wake"}));
    EXPECT_TRUE(watch.holdsDelayLock()) << "taken again after the resume";
    EXPECT_FALSE(KRXPowerManager::isDeviceAsleep());

    // The idle inhibitor is separate from the sleep delay lock and is requested by an explicit
    // take.
    EXPECT_TRUE(watch.take());
    EXPECT_NE(mock.calls().find("Inhibit \"idle\""), std::string::npos) << mock.calls();
    watch.release();
    KRXPowerManager::resetForTesting();
}

}  // namespace
