/*
 * Sends raw codes to a single pattern matcher and checks the button press it makes of them, both
 * in the events posted and in the delegate's log. A press starts with the command code, lives on
 * through repeat codes and ends when no code has come for the release interval. Hold events,
 * one-shot patterns and the pairing filter each change part of that path.
 */
#include "sharing/remotes/KRXRCPatternMatcher.h"
#include "tests/sharing/remotes/RawInfraredTestSupport.h"
#include "tests/ui/doubles/RecordingApplication.h"
#include "ui/core/events/GXEventTypes.h"

#include <gtest/gtest.h>

namespace {

using rawir::raw;

// The low byte and bit 15 are clear in both codes, so the pairing test can OR in a remote's number
// and 0x8000.
constexpr uint32_t kCommand = 0x00017700, kRepeat = 0x00017800;

class RecordingDelegate final : public pf::Object, public KRXRCPatternMatcherDelegate {
public:
    void matcherButtonDown(KRXRCPatternMatcher&) override { log.push_back("down"); }
    void matcherButtonRelease(KRXRCPatternMatcher&) override { log.push_back("release"); }
    std::vector<std::string> log;
};

class KRXRCPatternMatcherTest : public testing::Test {
protected:
    void SetUp() override {
        // The Select button: pressed, held (context menu), no release event.
        matcher->setDownEvents({GXHIDEvent::eventWithPageUsageValue(1, 0x89, 1)});
        matcher->setUpEvents({GXHIDEvent::eventWithPageUsageValue(1, 0x89, 0)});
    }
    void wait(double seconds) { rawir::wait(clock, seconds); }
    // What reached the application since the last call, as "action/value".
    std::vector<std::string> posted() { return rawir::takePosted(application); }
    ManualClockScope clock;
    RecordingApplication application;
    pf::Ref<RecordingDelegate> delegate = pf::make<RecordingDelegate>();
    // The pattern's 0.150 s gives a release interval of 0.12 s, so a wait of 0.1 s keeps the
    // button down and 0.13 s releases it. The delegate is passed as a weak reference; the
    // fixture's own Ref, declared earlier, keeps it alive.
    pf::Ref<KRXRCPatternMatcher> matcher = pf::make<KRXRCPatternMatcher>(
        rawir::patternSet({kCommand}, {kRepeat}, 0.150), pf::IWeak<KRXRCPatternMatcherDelegate>(delegate));
    const std::string select = GXEvent::actionName(kGXRemotePlayPauseSelectButton);
    const std::string menu = GXEvent::actionName(kGXRemoteContextMenu);
};

TEST_F(KRXRCPatternMatcherTest, RepeatsKeepTheButtonPressedUntilTheReleaseInterval) {
    EXPECT_DOUBLE_EQ(matcher->_discontinuityTriggerInterval(), 0.12);
    EXPECT_TRUE(matcher->processEvent(*raw(kCommand)));
    EXPECT_EQ(posted(), (std::vector<std::string>{select + "/1"}));
    for (int i = 0; i < 5; ++i) {
        wait(0.1);
        EXPECT_TRUE(matcher->processEvent(*raw(kRepeat))) << i;
    }
    // Just short of the 0.12 s interval, counted from the last repeat; the next 0.01 s goes past
    // it.
    wait(0.115);
    EXPECT_TRUE(posted().empty());
    EXPECT_EQ(matcher->buttonState(), 2);
    wait(0.01);
    EXPECT_EQ(posted(), (std::vector<std::string>{select + "/0"}));
    EXPECT_EQ(matcher->buttonState(), 0);
    EXPECT_EQ(delegate->log, (std::vector<std::string>{"down", "release"}));
    // Released, a repeat code is not a press.
    EXPECT_FALSE(matcher->processEvent(*raw(kRepeat)));
}

// With hold events set, the matcher cannot tell at the first code whether the press is short or
// long, so down is kept back until the release. The hold comes between 0.9 and 1.1 s of repeats
// and replaces down altogether.
TEST_F(KRXRCPatternMatcherTest, WithHoldEventsAShortPressPostsDownAtReleaseAndALongOneHolds) {
    matcher->setHoldEvents({GXHIDEvent::eventWithPageUsageValue(1, 0x84, 1)});
    matcher->setUpEvents({});
    EXPECT_TRUE(matcher->processEvent(*raw(kCommand)));
    EXPECT_TRUE(posted().empty());
    wait(0.13);
    EXPECT_EQ(posted(), (std::vector<std::string>{select + "/1"}));

    EXPECT_TRUE(matcher->processEvent(*raw(kCommand)));
    for (int i = 0; i < 11; ++i) {
        wait(0.1);
        matcher->processEvent(*raw(kRepeat));
        if (i == 8) {
            EXPECT_TRUE(posted().empty());
        }
    }
    EXPECT_EQ(posted(), (std::vector<std::string>{menu + "/1"}));
    EXPECT_EQ(matcher->buttonState(), 3);
    wait(0.13);
    EXPECT_TRUE(posted().empty());  // no up events for this button
    EXPECT_EQ(matcher->buttonState(), 0);
}

TEST_F(KRXRCPatternMatcherTest, AGapLongerThanTheReleaseIntervalReleasesBeforeTheNextCode) {
    EXPECT_TRUE(matcher->processEvent(*raw(kCommand)));
    // The timer has not had its turn (the loop was busy), but the next code is late.
    clock.advance(0.2);
    EXPECT_TRUE(matcher->processEvent(*raw(kCommand)));
    EXPECT_EQ(posted(), (std::vector<std::string>{select + "/1", select + "/0", select + "/1"}));
}

TEST_F(KRXRCPatternMatcherTest, AOneShotButtonPostsDownAndUpAtOnce) {
    matcher->setPatternSet(rawir::patternSet({kCommand, kCommand + 1}, {}, 0));
    EXPECT_FALSE(matcher->processEvent(*raw(kCommand)));
    EXPECT_TRUE(matcher->processEvent(*raw(kCommand + 1)));
    EXPECT_EQ(posted(), (std::vector<std::string>{select + "/1", select + "/0"}));
    EXPECT_EQ(delegate->log, (std::vector<std::string>{"down", "release"}));
    // A broken run starts again from the beginning; the breaking code is not a new start.
    EXPECT_FALSE(matcher->processEvent(*raw(kCommand)));
    // Traced: 0x17700 opens the run, the second 0x17700 breaks it where 0x17701 was due, and the
    // 0x17701 that follows finds no run to complete.
    EXPECT_FALSE(matcher->processEvent(*raw(kCommand)));
    EXPECT_FALSE(matcher->processEvent(*raw(kCommand + 1)));
    EXPECT_TRUE(posted().empty());
}

TEST_F(KRXRCPatternMatcherTest, TheReleaseIntervalIsAtLeastFiftyMilliseconds) {
    // 0.050 s is the floor: a pattern interval of 0.030 s would otherwise give a shorter one.
    matcher->setPatternSet(rawir::patternSet({kCommand}, {kRepeat}, 0.030));
    EXPECT_DOUBLE_EQ(matcher->_discontinuityTriggerInterval(), 0.05);
}

TEST_F(KRXRCPatternMatcherTest, PairingFilterKeepsOtherRemotesOut) {
    // The first mask picks the remote's number, the second the bits compared with the pattern.
    // 0x1F805 & 0xFF is 0x05, the paired remote, and 0x1F805 & 0xFFFF7F00 is 0x17800, the repeat
    // code, so bit 15 does not matter.
    matcher->setPairingInfo(0x05, 0xFF, 0xFFFF7F00);
    struct Case {
        const char* name;
        uint32_t value;
        bool consumed;
        bool mismatch;
    };
    // The order matters: the second row presses the button, and the repeats after it arrive while
    // it is still held.
    const Case cases[] = {
        {"another remote's command", kCommand | 0x06, false, false},
        {"this remote's command", kCommand | 0x05, true, false},
        {"another remote's repeat", kRepeat | 0x06, false, true},
        {"this remote's repeat, bit 15 set", kRepeat | 0x8005, true, false},
    };
    for (const auto& c : cases) {
        // Starts as true, so the rows that expect false also prove that the matcher writes the
        // flag.
        bool mismatch = true;
        EXPECT_EQ(matcher->processEvent(*raw(c.value), &mismatch), c.consumed) << c.name;
        EXPECT_EQ(mismatch, c.mismatch) << c.name;
    }
    EXPECT_EQ(posted(), (std::vector<std::string>{select + "/1"}));
}

}  // namespace
