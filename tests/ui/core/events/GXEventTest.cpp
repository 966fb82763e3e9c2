/*
 * Checks how events are made from remote usages or plain action numbers, and what they report
 * about names, repeat delays, equality, time stamps, editing and direction. Most tests walk a
 * table of cases, build an event per row through a factory, and print the failing case. The time
 * stamp test replaces the process clock for its duration, so stamps can be compared without real
 * time passing.
 */
#include "ui/core/events/GXEvent.h"

#include "platform/foundation/Clock.h"
#include "ui/core/events/GXEventClock.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/events/GXHIDEvent.h"

#include <gtest/gtest.h>

TEST(GXHIDEvent, TranslatesUsagesIntoActionsFromTheRemote) {
    struct Case { uint16_t page, usage; int32_t action; };
    // Page and usage are looked up as a pair: 0x86 means the menu on page 0x01 but nothing on page
    // 0x02. An unmapped pair still yields an event, with action 0 and its value and originator
    // intact.
    const Case cases[] = {
        {0x0C, 0xB2, 0},  // record: not an action here
        {0x01, 0x86, kGXRemoteMenuButton},
        {0x01, 0x85, kGXRemoteMenuButton},
        {0x01, 0x84, kGXRemoteContextMenu},
        {0x01, 0x8A, kGXRemoteRightButton},
        {0x0C, 0x40, kGXRemoteTopMenuButton},
        {0x0C, 0xCD, kGXRemotePlayPauseButton},
        {0x0C, 0xEA, kGXRemoteDownButton},
        {0x02, 0x86, 0},  // right usage, wrong page
    };
    for (const auto& c : cases) {
        auto event = GXHIDEvent::eventWithPageUsageValue(c.page, c.usage, kGXEventValueButtonDown);
        EXPECT_EQ(event->remoteAction(), c.action) << std::hex << c.page << "/" << c.usage;
        EXPECT_EQ(event->originator(), kGXEventOriginatorRemote);
        EXPECT_EQ(event->value(), kGXEventValueButtonDown);
    }
}

TEST(GXEvent, NamesActionsAndValuesAndUnknownOnes) {
    struct Case { int32_t action; const char* name; };
    // The numbering has gaps at 23 and 54, and 0, 59 and -1 lie just outside or below it. These
    // must give "<unknown>" and not a neighbour's name.
    const Case cases[] = {
        {1, "kGXRemoteMenuButton"}, {5, "kGXRemotePlayPauseSelectButton"},
        {22, "kGXRemoteContextMenu"}, {23, "<unknown>"}, {24, "kGXRemoteNowPlaying"},
        {49, "kGXKeyEvent"}, {54, "<unknown>"}, {58, "kGXExecuteKey"},
        {0, "<unknown>"}, {59, "<unknown>"}, {-1, "<unknown>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GXEvent::eventWithActionValue(c.action, 1)->_actionDescription(), c.name)
            << c.action;
    EXPECT_EQ(GXEvent::eventWithActionValue(3, 4)->_valueDescription(), "kGXEventValueKeyHeld");
    EXPECT_EQ(GXEvent::eventWithActionValue(3, 5)->_valueDescription(), "<unknown>");
}

TEST(GXEvent, RepeatDelayShortensWithTheRepeatCount) {
    struct Case { pf::Value dictionary; double delay; };
    // A missing dictionary and a count of 0 both give the initial delay of 0.5. The delay then
    // shrinks with the count and is 0.1 at a count of 10.
    const Case cases[] = {
        {{}, 0.5},
        {pf::Value::dictionary({{kGXEventValueRepeatCountKey, 0}}), 0.5},
        {pf::Value::dictionary({{kGXEventValueRepeatCountKey, 1}}), 0.2},
        {pf::Value::dictionary({{kGXEventValueRepeatCountKey, 2}}), 0.15},
        {pf::Value::dictionary({{kGXEventValueRepeatCountKey, 10}}), 0.1},
    };
    for (const auto& c : cases) {
        auto event = GXEvent::eventWithActionValueAtTimeOriginatorEventDictionary(
            kGXRemoteRightButton, kGXEventValueRepeat, 0, 1, c.dictionary);
        EXPECT_DOUBLE_EQ(event->nextRepeatDelay(), c.delay) << c.dictionary.description();
    }
    // The argument is not the dictionary's count: repeatDelay(1) is 0.5, while an event whose
    // dictionary says 1 waits 0.2.
    EXPECT_DOUBLE_EQ(GXEvent::repeatDelay(0), 0.5);
    EXPECT_DOUBLE_EQ(GXEvent::repeatDelay(1), 0.5);
}

TEST(GXEvent, EqualityIgnoresTimeOriginatorAndDictionaryButHIDEventsCompareTheirSignature) {
    // The two events share action 3 and value 1 and differ in time, originator and dictionary.
    auto a = GXEvent::eventWithActionValueAtTimeOriginatorEventDictionary(3, 1, 1.0, 1, {});
    auto b = GXEvent::eventWithActionValueAtTimeOriginatorEventDictionary(
        3, 1, 9.0, 3, pf::Value::dictionary({{"x", 1}}));
    EXPECT_TRUE(a->isEqual(*b));
    EXPECT_FALSE(a->isEqual(*GXEvent::eventWithActionValue(3, 0)));

    // The signatures differ in bit 32 alone, so a comparison cut down to 32 bits would wrongly
    // find them equal.
    auto h1 = GXHIDEvent::eventWithPageUsageValueExtendedSignature(0x01, 0x8C, 1, 0x1'0000'0001);
    auto h2 = GXHIDEvent::eventWithPageUsageValueExtendedSignature(0x01, 0x8C, 1, 0x0'0000'0001);
    EXPECT_FALSE(h1->isEqual(*h2));
    EXPECT_TRUE(h1->isEqual(*GXHIDEvent::eventWithPageUsageValueExtendedSignature(0x01, 0x8C, 1,
                                                                                  0x1'0000'0001)));
}

TEST(GXEvent, PlainEventsAreStampedWithTheEventClockAndHaveNoOriginator) {
    auto clock = pf::ManualClock::install();
    clock->advance(2.5);
    // The manual clock stands still between this reading and the event's creation, so the two
    // times can be expected to match.
    double now = GXCurrentTimeInSeconds();
    auto event = GXEvent::eventWithActionValue(kGXRemoteUpButton, kGXEventValueButtonDown);
    EXPECT_DOUBLE_EQ(event->timeStamp(), now);
    EXPECT_EQ(event->originator(), 0u);
    EXPECT_TRUE(event->eventDictionary().isNull());
    // Relabelling makes a new event that keeps the original time stamp instead of taking a fresh
    // one.
    auto relabelled = GXEvent::eventWithEventOriginator(*event, kGXEventOriginatorNetworkRemote);
    EXPECT_EQ(relabelled->originator(), kGXEventOriginatorNetworkRemote);
    EXPECT_DOUBLE_EQ(relabelled->timeStamp(), now);
    // Host time counts nanoseconds: 2.5 seconds corresponds to 2,500,000,000. The tolerance allows
    // for rounding to a whole number.
    EXPECT_NEAR(double(GXHostTimeFromSeconds(now)) / 1e9, now, 1e-6);
    pf::Clock::setCurrent(nullptr);
}

TEST(GXEvent, EditingCheckCallsOnlyTheBlocksItsRulesName) {
    struct Case { int32_t action, value; bool beginAnswer; bool result; int begins, ends; };
    // The context menu asks the begin block first and falls back to the end block when that
    // answers false, giving one call of each. Menu and select go straight to the end block. Arrow
    // events call neither and return false. `beginAnswer` has no effect in rows that expect no
    // begin call.
    const Case cases[] = {
        {kGXRemoteUpButton, 0, false, false, 0, 0},
        {kGXRemoteMenuButton, 0, false, true, 0, 1},
        {kGXRemoteContextMenu, 1, true, true, 1, 0},
        {kGXRemoteContextMenu, 1, false, true, 1, 1},
        {kGXRemotePlayPauseSelectButton, 1, false, true, 0, 1},
        {kGXRemoteDownButton, 1, false, false, 0, 0},
    };
    for (const auto& c : cases) {
        int begins = 0, ends = 0;
        bool result = GXEvent::eventWithActionValue(c.action, c.value)
                          ->checkEditingEventWithBeginBlockEndBlock(
                              [&] { ++begins; return c.beginAnswer; },
                              [&] { ++ends; return true; });
        EXPECT_EQ(result, c.result) << c.action << "/" << c.value;
        EXPECT_EQ(begins, c.begins) << c.action;
        EXPECT_EQ(ends, c.ends) << c.action;
    }
}

TEST(GXEvent, DirectionalEventsAreTheArrowsAndTouchMovements) {
    // The range runs past the last named action, 58. Action 5, the select button, sits between the
    // arrows 3, 4, 6 and 7 and must not count as a direction.
    for (int32_t action = 0; action < 60; ++action) {
        bool expected = action == 3 || action == 4 || action == 6 || action == 7 ||
                        (action >= 35 && action <= 38);
        EXPECT_EQ(GXEvent::eventWithActionValue(action, 1)->isDirectionalEvent(), expected)
            << action;
    }
}
