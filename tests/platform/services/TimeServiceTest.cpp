/*
 * Checks the time service's stored source time, its set-up completions and its clock-change
 * broadcast, then the network time state and the time zone reset behind it. Completions and
 * notifications arrive through the main loop, so the tests pump it until the expected value
 * appears. Several tests touch process-wide state, namely the shared services and the TZ variable,
 * and put the replaced parts back before they end.
 */
#include "platform/services/TimeService.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SystemNotifications.h"
#include "platform/services/TimeZoneService.h"
#include "tests/support/TestRoot.h"
#include "tests/support/net/MainLoopWait.h"
#include "tests/support/net/SystemBusMock.h"

#include <gtest/gtest.h>

#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cstdlib>
#include <optional>

namespace {

TEST(TimeService, KeepsTheSourceTimeAndCompletesItsSetUpAtOnce) {
    vtest::TestRoot root;
    auto& service = pf::TimeService::shared();
    service.setSourceTime("VimmeraTimestampFile", 794016000, 600000);
    auto kept = service.lastSourceTime();
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->source, "VimmeraTimestampFile");
    EXPECT_DOUBLE_EQ(kept->secondsSinceReferenceDate, 794016000);
    EXPECT_DOUBLE_EQ(kept->uncertainty, 600000);

    // An empty string means success, so the optionals are needed to tell a successful completion
    // from one that has not run yet.
    std::optional<std::string> time, zone;
    service.setUpTime(60, [&](const std::string& error) { time = error; });
    service.setUpTimeZone([&](const std::string& error) { zone = error; });
    EXPECT_FALSE(time);  // completions come from the main loop, never from inside the call
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return time && zone; }));
    EXPECT_EQ(*time, "");
    EXPECT_EQ(*zone, "");
}

TEST(TimeService, ASetClockIsToldToEveryProgramOfTheBox) {
    vtest::TestRoot root;
    auto observer = pf::SystemNotifications::create();
    ASSERT_TRUE(observer);
    int heard = 0;
    observer->addObserverForName("SignificantTimeChangeNotification", [&](const std::string&) { ++heard; });
    // No completion is passed here, so setUpTime has to accept a null one.
    pf::TimeService::shared().setUpTime(60, nullptr);
    pf::TimeService::shared().clockWasSet();
    EXPECT_TRUE(vtest::runMainLoopUntil([&] { return heard == 1; }));
}

TEST(TimeService, SynchronisedIsTheMachinesNetworkTimeState) {
    pf::InMemoryTimeZoneService zones;
    pf::TimeZoneService::setShared(&zones);
    EXPECT_FALSE(pf::TimeService::shared().isSynchronized());
    zones.setNTPSynchronized(true);
    EXPECT_TRUE(pf::TimeService::shared().isSynchronized());
    // The shared pointer refers to a local object, so it has to be cleared before zones goes out
    // of scope.
    pf::TimeZoneService::setShared(nullptr);
}

TEST(TimeService, TheTimeAndDateServiceTellsWhetherTheClockIsSynchronised) {
    vtest::TestRoot root;
    vtest::SystemBusMock mock;
    VTEST_START_SYSTEM_BUS_MOCK(mock, root.pathFor("dbus"), "timedated", "org.freedesktop.timedate1",
                                "{\"NTPSynchronized\": true}");
    pf::SystemTimeZoneService service;
    ASSERT_TRUE(service.isConnected());
    EXPECT_TRUE(service.isNTPSynchronized());
}

TEST(TimeService, ResettingTheZoneRereadsTheMachines) {
    const char* before = std::getenv("TZ");
    // The text is copied because the setenv call below may invalidate the pointer that getenv
    // returned.
    std::string kept = before ? before : "";
    setenv("TZ", "Asia/Tokyo", 1);
    pf::InMemoryTimeZoneService zones;
    zones.resetSystemTimeZone();
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
    icu::UnicodeString id;
    std::string name;
    zone->getID(id).toUTF8String(name);
    EXPECT_EQ(name, "Asia/Tokyo");
    EXPECT_EQ(zones.calls(), std::vector<std::string>{"reset"});
    if (before) setenv("TZ", kept.c_str(), 1);
    else unsetenv("TZ");
    // The reset has to come after TZ is restored. Otherwise the default zone of the process would
    // stay Asia/Tokyo for later tests.
    zones.resetSystemTimeZone();
}

}  // namespace
