/*
 * Checks how infrared button patterns are stored, compared, searched and learned from a held
 * button. The first tests take pattern sets through their dictionary form and their equality rule,
 * the next run the searches on short event lists, and the last feed events to a capture. Capture
 * depends on time, so its fixture moves a manual clock and records the notifications posted; no
 * test there waits in real time. A capture must be started before it is given events, and then
 * passes through capturing and waiting for release to complete, or fails.
 */
#include "sharing/remotes/KRXRCButtonPatternSet.h"
#include "sharing/remotes/KRXRCCapture.h"
#include "sharing/remotes/KRXRCPatternMatcher.h"
#include "tests/sharing/remotes/RawInfraredTestSupport.h"

#include <gtest/gtest.h>

namespace {

using rawir::pattern;
using rawir::values;

// Stored forms

TEST(KRXRCButtonPatternSet, StoredPatternsDecodeOnlyWhatTheirEntriesReach) {
    struct Case {
        const char* name;
        pf::Value stored;
        std::vector<uint32_t> command;
        bool valid;
    };
    // Needs more than 32 bits, so a signature cut to a 32-bit integer on the way would show up as
    // 0.
    auto sig = uint64_t(0x700000000);
    // Events sit under "[n]" and signatures under "[_n]", and n runs below the number of entries
    // in the dictionary. One entry reaches only index 0, so a lone "[1]" is not seen; with "[_1]"
    // beside it there are two entries and the 9 is found. An index whose event and signature are
    // both zero adds nothing, while a signature alone gives event 0. Validity asks only for a
    // dictionary that is not empty, even if no event comes out of it.
    const Case cases[] = {
        {"two events", pf::Value::dictionary({{"[0]", 5}, {"[_0]", sig}, {"[1]", 6}, {"[_1]", sig}}), {5, 6}, true},
        {"only event is zero", pf::Value::dictionary({{"[0]", 0}, {"[_0]", 0}}), {}, true},
        {"event under [1] with one entry", pf::Value::dictionary({{"[1]", 9}}), {}, true},
        {"event under [1] with two entries", pf::Value::dictionary({{"[1]", 9}, {"[_1]", 3}}), {9}, true},
        {"signature alone", pf::Value::dictionary({{"[_0]", sig}}), {0}, true},
        {"empty dictionary", pf::Value::dictionary(), {}, false},
        {"wrong type", pf::Value("[0]"), {}, false},
        {"wrong value type", pf::Value::dictionary({{"[0]", "5"}, {"[_0]", pf::Value::array()}}), {}, true},
    };
    for (const auto& c : cases) {
        auto set = KRXRCButtonPatternSet::initWithDictionary(pf::Value::dictionary({{"CommandPattern", c.stored}}));
        // A bad inner value still gives a set, merely one without a pattern; null is the answer
        // when the outer value is no dictionary, as checked at the end.
        ASSERT_TRUE(set) << c.name;
        EXPECT_EQ(set->isValid(), c.valid) << c.name;
        EXPECT_EQ(values(set->commandPattern()), c.command) << c.name;
        EXPECT_FALSE(set->repeatPattern()) << c.name;
    }
    EXPECT_FALSE(KRXRCButtonPatternSet::initWithDictionary(pf::Value()));
    EXPECT_FALSE(KRXRCButtonPatternSet::initWithDictionary(pf::Value::array()));
}

TEST(KRXRCButtonPatternSet, StoredFormKeepsValuesSignaturesAndInterval) {
    auto set = pf::make<KRXRCButtonPatternSet>();
    set->setCommandPattern(KRXRCPattern{rawir::raw(0x11, 0x800000000)});
    set->setRepeatPattern(KRXRCPattern{rawir::raw(0x22, 0x800000000), rawir::raw(0x33, 0x800000000)});
    set->setMaxRepeatInterval(1.5e8);
    auto stored = set->encodeToDictionary();
    // The signature must survive as a 64-bit number: 0x800000000 has its single bit above the
    // lower 32.
    EXPECT_EQ(stored["CommandPattern"], pf::Value::dictionary({{"[0]", 0x11}, {"[_0]", 0x800000000ull}}));
    EXPECT_EQ(stored["RepeatPattern"]["[1]"].intValue(), 0x33);
    EXPECT_EQ(stored["RepeatPattern"]["[_1]"].intValue(), 0x800000000);
    EXPECT_DOUBLE_EQ(stored["Interval"].doubleValue(), 1.5e8);
    auto back = KRXRCButtonPatternSet::initWithDictionary(stored);
    EXPECT_TRUE(back->isEqual(*set));
    EXPECT_EQ(back->commandPattern()->front()->extendedSignature(), 0x800000000u);
    // An empty set still writes all three keys, with empty dictionaries and a zero interval, so a
    // reader need not handle absent ones.
    EXPECT_EQ(pf::make<KRXRCButtonPatternSet>()->encodeToDictionary(),
              pf::Value::dictionary({{"CommandPattern", pf::Value::dictionary()},
                                     {"RepeatPattern", pf::Value::dictionary()},
                                     {"Interval", 0.0}}));
    // The interval is kept in nanoseconds and printed in seconds: 1.5e8 becomes 0.150000.
    EXPECT_NE(set->description().find("Repeat Interval:\n0.150000"), std::string::npos) << set->description();
}

TEST(KRXRCButtonPatternSet, EqualityNeedsTheCommandTheKindAndAnIntervalWithinHalf) {
    struct Case {
        const char* name;
        pf::Ref<KRXRCButtonPatternSet> a, b;
        bool equal;
    };
    // Builds a set with a repeat part, whose interval therefore matters in a comparison.
    auto held = [](double interval) { return rawir::patternSet({1}, {2, 3}, interval); };
    auto none = pf::make<KRXRCButtonPatternSet>();
    // The tolerance is half the left set's interval: from 100 it reaches down to 50 and up to at
    // least 149, while 49 and 151 fall outside. Sets without a repeat part ignore the interval
    // altogether. A set with no command equals nothing, not even itself, so two blank sets never
    // pass for the same button.
    const Case cases[] = {
        {"100 and 149", held(100), held(149), true},
        {"100 and 151", held(100), held(151), false},
        {"100 and 50", held(100), held(50), true},
        {"100 and 49", held(100), held(49), false},
        {"other repeat", held(100), rawir::patternSet({1}, {2, 4}, 100), false},
        {"other command", held(100), rawir::patternSet({7}, {2, 3}, 100), false},
        {"one-shot and held", rawir::patternSet({1}, {}, 0), held(100), false},
        {"two one-shots, any interval", rawir::patternSet({1}, {}, 0), rawir::patternSet({1}, {}, 900), true},
        {"nil command", none, none, false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.a->isEqual(*c.b), c.equal) << c.name;
}

// Searches

TEST(KRXRCPatternMatcher, PatternSearches) {
    struct Case {
        const char* name;
        std::vector<uint32_t> events;
        size_t start;
        std::optional<std::vector<uint32_t>> repeat;
    };
    // In the longer case 1 returns at index 2, but there 1 2 is followed by 1 3, so neither one
    // nor two events repeat and the answer is the four that do. From index 0 of the first list
    // nothing is found, since the 1 never comes back.
    const Case cases[] = {
        {"repeat after a command", {1, 2, 3, 2, 3, 2, 3}, 1, std::vector<uint32_t>{2, 3}},
        {"command is not repeated", {1, 2, 3, 2, 3, 2, 3}, 0, std::nullopt},
        {"one event repeated", {4, 4, 4}, 0, std::vector<uint32_t>{4}},
        {"a longer first try", {1, 2, 1, 3, 1, 2, 1, 3}, 0, std::vector<uint32_t>{1, 2, 1, 3}},
        {"too short", {5}, 0, std::nullopt},
        {"start past the end", {5, 5}, 4, std::nullopt},
    };
    for (const auto& c : cases) {
        // Events are compared by value, so separate objects made from equal numbers count as a
        // repeat.
        KRXRCPattern events;
        for (auto v : c.events) events.push_back(rawir::raw(v));
        auto found = KRXRCPatternMatcher::findRepeatPattern(events, c.start);
        EXPECT_EQ(found.has_value(), c.repeat.has_value()) << c.name;
        if (found && c.repeat) {
            EXPECT_EQ(values(found), *c.repeat) << c.name;
        }
    }
    auto events = pattern({1, 2, 3, 2, 3});
    EXPECT_EQ(values(KRXRCPatternMatcher::findFirstPattern(events, 1, 1)), (std::vector<uint32_t>{2, 3}));
    EXPECT_FALSE(KRXRCPatternMatcher::findFirstPattern(events, 1, 4));
    // Index 3 holds 2 and 3. The next check starts at the last event, where 3 fits but the pattern
    // runs past the end and must fail. An empty pattern matches even at index 5, just behind the
    // list.
    EXPECT_TRUE(KRXRCPatternMatcher::matchPattern(events, pattern({2, 3}), 3));
    EXPECT_FALSE(KRXRCPatternMatcher::matchPattern(events, pattern({3, 2}), 4));
    EXPECT_TRUE(KRXRCPatternMatcher::matchPattern(events, {}, 5));
    // A bound of 99 reaches far beyond the five events and must be tolerated. The 3 first stands
    // at index 2, so a search bounded by 0 and 2 misses it, and an empty range finds nothing
    // although the 1 is right there.
    EXPECT_TRUE(KRXRCPatternMatcher::findEventInSet(events, *rawir::raw(3), 1, 99));
    EXPECT_FALSE(KRXRCPatternMatcher::findEventInSet(events, *rawir::raw(3), 0, 2));
    EXPECT_FALSE(KRXRCPatternMatcher::findEventInSet(events, *rawir::raw(1), 0, 0));
    // Signatures and times do not take part in matching one event.
    EXPECT_TRUE(KRXRCPatternMatcher::matchEvent(*rawir::raw(7, 1), *rawir::raw(7, 2)));
}

// Capture

class KRXRCCaptureTest : public testing::Test {
protected:
    void wait(double seconds) { rawir::wait(clock, seconds); }
    // Declared ahead of the capture, so the manual clock is in force before the capture is made
    // and until after it is destroyed. The recorder likewise is listening from before the first
    // event.
    ManualClockScope clock;
    rawir::NotificationRecorder notes{{GXTPRDownAndHoldCaptureBegin, GXTPRDownAndHoldCaptureSuccessful,
                                       GXTPRUpCaptureBegin, GXTPRCaptureComplete, GXTPRCaptureError}};
    pf::Ref<KRXRCCapture> capture = pf::make<KRXRCCapture>();
};

TEST_F(KRXRCCaptureTest, AHeldBurstGivesCommandRepeatAndIntervalAndCompletesOnRelease) {
    capture->startCapture();
    EXPECT_EQ(capture->captureState(), KRXRCCapture::WaitingForFirstEvent);
    // P, then Q R every 40 ms, one gap of 60 ms, held for 1.5 s.
    const uint32_t P = 0x10, Q = 0x20, R = 0x30;
    // The first event starts the burst, and the time counted in held runs from here.
    capture->addEvent(rawir::raw(P));
    double held = 0;
    for (int i = 0; held < 1.5; ++i) {
        // The fourth gap is the long one; it decides the interval checked below.
        double gap = i == 3 ? 0.06 : 0.04;
        wait(gap);
        held += gap;
        capture->addEvent(rawir::raw(i % 2 ? R : Q));
        // Halfway through the 1.2 seconds a capture needs. The events at 0.58 and 0.62 s both fall
        // in this window, giving about 0.483 and 0.517.
        if (std::abs(held - 0.6) < 0.021) {
            EXPECT_NEAR(capture->captureProgress(), 0.5, 0.02);
        }
        // The two limits leave a small margin round 1.2 s against rounding in the sum; the nearest
        // events come at 1.18 and 1.22 s, so both sides are tested.
        if (held < 1.19) {
            EXPECT_EQ(capture->captureState(), KRXRCCapture::Capturing) << held;
        }
        if (held > 1.21) {
            EXPECT_EQ(capture->captureState(), KRXRCCapture::WaitingForRelease) << held;
        }
    }
    EXPECT_EQ(notes.seen, (std::vector<std::string>{GXTPRDownAndHoldCaptureBegin, GXTPRDownAndHoldCaptureSuccessful,
                                                    GXTPRUpCaptureBegin}));
    auto set = capture->workingPatternSet();
    EXPECT_EQ(values(set->commandPattern()), (std::vector<uint32_t>{P}));
    EXPECT_EQ(values(set->repeatPattern()), (std::vector<uint32_t>{Q, R}));
    // One and a half times the longest gap: 1.5 * 60 ms = 90 ms, or 9e7 ns, with 1 ms allowed. The
    // usual 40 ms gap would give 60 ms and fail.
    EXPECT_NEAR(set->maxRepeatInterval(), 1.5 * 0.06e9, 1e6);

    // Release is recognised by silence: 0.29 s is not yet enough, 0.31 s is.
    wait(0.29);
    EXPECT_EQ(capture->captureState(), KRXRCCapture::WaitingForRelease);
    wait(0.02);
    EXPECT_EQ(capture->captureState(), KRXRCCapture::Complete);
    EXPECT_EQ(notes.seen.back(), GXTPRCaptureComplete);
    EXPECT_EQ(capture->captureProgress(), 1);
}

TEST_F(KRXRCCaptureTest, ShortOrPatternlessBurstsFail) {
    struct Case {
        const char* name;
        std::vector<uint32_t> burst;  // one event every 100 ms, then silence
    };
    // The last burst has 13 events and thus 12 gaps of 0.1 s, so it lasts the full 1.2 s and fails
    // for want of a repeat, not for being short.
    const Case cases[] = {
        {"single event", {1}},
        {"two events", {1, 2}},
        {"five events", {1, 2, 2, 2, 2}},
        {"no repeating part", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
    };
    for (const auto& c : cases) {
        // One capture object serves all the cases, so this also checks that a failed capture can
        // be started again; the old notes must go, or they would be compared too.
        notes.seen.clear();
        capture->startCapture();
        for (size_t i = 0; i < c.burst.size(); ++i) {
            if (i) wait(0.1);
            capture->addEvent(rawir::raw(c.burst[i]));
        }
        // Failure after a lone event waits for the silence to run out; at 0.29 s the capture is
        // still hoping for a second one.
        if (c.burst.size() == 1) {
            wait(0.29);
            EXPECT_EQ(capture->captureState(), KRXRCCapture::Capturing) << c.name;
        }
        // Longer than both the 0.3 s of silence and the 1.2 s of holding, so whichever limit
        // applies has passed.
        wait(1.3);
        EXPECT_EQ(capture->captureState(), KRXRCCapture::Failed) << c.name;
        EXPECT_EQ(notes.seen, (std::vector<std::string>{GXTPRDownAndHoldCaptureBegin, GXTPRCaptureError})) << c.name;
        // Progress ends at 1 after a failure as well, so it cannot be used to tell success from
        // failure.
        EXPECT_EQ(capture->captureProgress(), 1) << c.name;
    }
    // The single event is still kept as what the burst gave.
    capture->startCapture();
    capture->addEvent(rawir::raw(9));
    wait(0.31);
    EXPECT_EQ(capture->captureState(), KRXRCCapture::Failed);
    EXPECT_EQ(values(capture->workingPatternSet()->commandPattern()), (std::vector<uint32_t>{9}));
}

TEST_F(KRXRCCaptureTest, ProgressRunsOnlyWhileCapturing) {
    // Zero before the start and also after it until an event arrives: time is measured from the
    // first event, not from startCapture.
    EXPECT_EQ(capture->captureProgress(), 0);
    capture->startCapture();
    EXPECT_EQ(capture->captureProgress(), 0);
    capture->addEvent(rawir::raw(1));
    // Three steps of 0.2 s make 0.6 of 1.2 s, hence 0.5. The steps stay under 0.3 s, as a longer
    // pause would count as a release.
    for (int i = 0; i < 3; ++i) {
        wait(0.2);
        capture->addEvent(rawir::raw(2));
    }
    EXPECT_NEAR(capture->captureProgress(), 0.5, 0.01);
}

}  // namespace
