// Touch-pad gestures turned into events, fed to the translator on the main thread with the
// manual clock standing in for the box's time.

#include "sharing/remotes/KRXRemoteControlMessageHandler.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "tests/ui/doubles/LogCapture.h"
#include "tests/ui/doubles/ManualClockScope.h"
#include "tests/ui/doubles/RecordingApplication.h"
#include "tests/ui/doubles/WindowScope.h"
#include "ui/controls/GXScrollControl.h"
#include "ui/core/controls/GXControl.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/window/GXWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// One step of a gesture script. Two clocks are involved: `time` on a touch is the timestamp the
// remote reports and moves nothing, while a 'w' step advances the box's clock. A script has to set
// both where a gesture depends on both.
struct Touch {
    char kind;  // 'd' down, 'm' move, 'u' up, 'w' wait on the box's clock, 'b' button
    float x = 0, y = 0;
    double time = 0;  // the remote's seconds, or the wait
    int fingers = 1;
};
// The finger count is given on the touch down only; moves and ups from these helpers report one
// finger.
Touch down(float x, float y, int fingers = 1) { return {'d', x, y, 0, fingers}; }
Touch move(float x, float y, double t) { return {'m', x, y, t}; }
Touch up(float x, float y, double t) { return {'u', x, y, t}; }
Touch wait(double seconds) { return {'w', 0, 0, seconds}; }
// The type travels in `x` and is cast back in feed(). A float holds whole numbers exactly up to
// 2^24, far above the types used here.
Touch button(uint32_t type) { return {'b', float(type)}; }

class KRXRemoteControlMessageHandlerTest : public testing::Test {
protected:
    // Plays a script in order. Touches and buttons go straight to the handler without running the
    // loop, so steps that are queued or timed stay pending until a 'w' step gives the loop its
    // turns.
    void feed(const std::vector<Touch>& script) {
        for (const Touch& touch : script) {
            if (touch.kind == 'w') {
                // In ticks of the step throttle, so each due timer fires at its turn.
                for (double left = touch.time; left > 1e-9; left -= kTick) {
                    // The last step is cut to what is left, so the clock moves by the requested
                    // time. The 1e-9 limit of the loop keeps a rounding remainder from adding
                    // another turn.
                    clock.advance(std::min(kTick, left));
                    pf::RunLoop::main()->runOnce(0);
                }
                continue;
            }
            if (touch.kind == 'b') {
                handler->handleDirectionalRemoteMessageValueEventDictionary(uint32_t(touch.x), 1, {});
                continue;
            }
            pf::Value::Array positions;
            // Further fingers are placed 100 points apart to the right of the first, at the same
            // height.
            for (int finger = 0; finger < touch.fingers; ++finger)
                positions.push_back(pf::Value(pf::Value::Array{pf::Value(double(touch.x + 100 * finger)), pf::Value(double(touch.y))}));
            pf::Value dictionary = pf::Value::dictionary({{kTouchEventTimeStampKey, pf::Value(touch.time)},
                                                          {kTouchEventTouchCountKey, pf::Value(int64_t(touch.fingers))},
                                                          {kTouchEventPositionArrayKey, pf::Value(std::move(positions))}});
            uint32_t type = touch.kind == 'd' ? kKRXDirectionalRemoteTouchDown
                            : touch.kind == 'm' ? kKRXDirectionalRemoteTouchMove
                                                : kKRXDirectionalRemoteTouchUp;
            handler->handleDirectionalRemoteMessageValueEventDictionary(type, 0, dictionary);
        }
    }
    // The events other than touch start, move and end, as "action/value".
    std::vector<std::string> gestures() const {
        std::vector<std::string> seen;
        for (const auto& event : application.events) {
            int32_t action = event->remoteAction();
            if (action >= kGXRemoteTouchStart && action <= kGXRemoteTouchEnd) continue;
            seen.push_back(std::to_string(action) + "/" + std::to_string(event->value()));
        }
        return seen;
    }

    // Waits are written in the handler's own throttle interval, so the scripts still fit if that
    // constant changes.
    static constexpr double kTick = KRXRemoteControlMessageHandler::kThrottleInterval;
    ManualClockScope clock;
    RecordingApplication application;
    pf::Ref<KRXRemoteControlMessageHandler> handler = pf::make<KRXRemoteControlMessageHandler>();
};

TEST_F(KRXRemoteControlMessageHandlerTest, GesturesBecomeStepsSwipesAndScrolls) {
    // Expected events read "action/value". For a direction, value 1 is the first step, 2 a
    // repeated one and 0 the release. In the first row, y going from 100 to 175 is 75 points and
    // gives 38/1; from 175 to 315 is another 140 and gives 38/2.
    struct Case {
        const char* name;
        std::vector<Touch> script;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {"a slow 75-point drag steps down once, 140 more repeat it",
         {down(100, 100), move(100, 175, 1), wait(kTick), move(100, 315, 2), wait(kTick)},
         {"38/1", "38/2"}},
        {"turning back upward lets go of down before the first up",
         {down(100, 100), move(100, 175, 1), wait(kTick), move(100, 100, 2), wait(2 * kTick)},
         {"38/1", "38/0", "37/1"}},
        {"five quiet minutes forget the direction: no release",
         {down(100, 100), move(100, 175, 1), wait(300.05), move(100, 100, 2), wait(kTick)},
         {"38/1", "47/0", "37/1"}},
        {"a quick 40-point flick right is a swipe", {down(100, 100), move(140, 100, 0.1), wait(0.2), up(140, 100, 0.2)},
         {"40/1"}},
        {"and to the left", {down(100, 100), move(60, 100, 0.1), up(60, 100, 0.2)}, {"39/1"}},
        {"two fingers make a multi-swipe", {down(100, 100, 2), move(140, 100, 0.1), up(140, 100, 0.2)}, {"44/1"}},
        {"two fingers upward", {down(100, 200, 2), move(100, 160, 0.1), up(100, 160, 0.2)}, {"45/1"}},
        {"released after the window only invalidates",
         {down(100, 100), move(140, 100, 0.1), wait(0.45), up(140, 100, 0.5)}, {"47/0"}},
        {"29 points are no swipe", {down(100, 100), move(129, 100, 0.1), up(129, 100, 0.2)}, {}},
        {"past the bottom of the band the list scrolls, then goes turbo",
         {down(100, 100), move(100, 175, 1), wait(kTick), move(100, 360, 2), wait(0.76), move(100, 1100, 3),
          up(100, 1100, 3.1), wait(kTick)},
         {"38/1", "38/2", "47/0", "38/2", "48/1", "48/0", "38/0"}},
        {"buttons", {button(0), button(1), button(2), button(3), button(4), button(5), button(6), button(7), button(17)},
         {"3/1", "4/1", "6/1", "7/1", "5/1", "1/1", "22/1", "10/1", "2/1"}},
        {"a ping and unknown types post nothing", {button(kKRXDirectionalRemotePing), button(8), button(99)}, {}},
    };
    for (const Case& c : cases) {
        application.events.clear();
        // The events are cleared before the old handler is invalidated, so a gesture posted by
        // invalidate() would count against this case. Some scripts end with a direction still
        // held, and the new handler must not inherit it.
        handler->invalidate();
        handler = pf::make<KRXRemoteControlMessageHandler>();
        feed(c.script);
        EXPECT_EQ(gestures(), c.events) << c.name;
    }
}

TEST_F(KRXRemoteControlMessageHandlerTest, EveryEventIsANetworkRemotesAndSaysWhetherItAutoScrolls) {
    feed({down(100, 100, 2), move(100, 175, 1), wait(kTick), move(100, 360, 2), wait(0.76), up(100, 360, 3)});
    ASSERT_FALSE(application.events.empty());
    bool sawScrolling = false;
    for (const auto& event : application.events) {
        EXPECT_EQ(event->originator(), kGXEventOriginatorNetworkRemote);
        // Checking for a bool catches a missing mark as well as a wrong type. The long wait past
        // the bottom of the band is there to make at least one event carry true.
        const pf::Value& marked = event->eventDictionary()["TouchEvent_AutoScrolling"];
        EXPECT_TRUE(marked.isBool()) << event->remoteAction();
        sawScrolling = sawScrolling || marked.boolValue();
    }
    EXPECT_TRUE(sawScrolling);
    EXPECT_EQ(application.events.front()->remoteAction(), kGXRemoteTouchStart);
    EXPECT_EQ(application.events.front()->eventDictionary()[kTouchEventTouchCountKey].intValue(), 2);
    // Each event is announced as a user action too.
    EXPECT_EQ(std::count(application.log.begin(), application.log.end(), "announce 32"), 1);
}

TEST_F(KRXRemoteControlMessageHandlerTest, AMultiSwipeCarriesItsFingers) {
    // Three fingers are reported by the touch down alone; the move and the up say one. The count
    // on the swipe must therefore be remembered from the start of the touch.
    feed({down(100, 100, 3), move(140, 100, 0.1), up(140, 100, 0.2)});
    ASSERT_EQ(gestures(), std::vector<std::string>{"44/1"});
    for (const auto& event : application.events) {
        if (event->remoteAction() != kGXRemoteTouchMultiSwipeRight) continue;
        EXPECT_EQ(event->eventDictionary()[kTouchEventTouchCountKey].intValue(), 3);
    }
}

TEST_F(KRXRemoteControlMessageHandlerTest, StepsLeaveNoFasterThanTheThrottleAndATouchDropsTheQueued) {
    // 420 points at once are four steps right.
    feed({down(100, 100), move(520, 100, 1)});
    EXPECT_EQ(gestures(), std::vector<std::string>{"36/1"});
    feed({wait(kTick)});
    EXPECT_EQ(gestures(), (std::vector<std::string>{"36/1", "36/2"}));
    feed({wait(kTick)});
    EXPECT_EQ(gestures(), (std::vector<std::string>{"36/1", "36/2", "36/2"}));
    // Four ticks would be ample for the queued step, so its absence means it was dropped and not
    // just late.
    feed({down(100, 100), wait(4 * kTick)});
    EXPECT_EQ(gestures(), (std::vector<std::string>{"36/1", "36/2", "36/2"})) << "the fourth was dropped";
}

TEST_F(KRXRemoteControlMessageHandlerTest, AFlickEasesOutInGrowingStepsAndEndsWithARelease) {
    struct Case {
        float speed;
        size_t easeOutSteps;
    };
    // The number of ease-out steps depends on the speed. At 1500 points per second each 100-point
    // stroke takes about 0.067 s and one step follows; at 1800 it takes about 0.056 s and six
    // follow.
    for (const Case& c : {Case{1500, 1}, Case{1800, 6}}) {
        application.events.clear();
        handler->invalidate();
        handler = pf::make<KRXRemoteControlMessageHandler>();
        // Down once slowly, then two fast 100-point strokes: 200 points at the flick's speed.
        feed({down(100, 50), move(100, 125, 1), wait(kTick), move(100, 225, 1 + 100 / c.speed), wait(kTick),
              move(100, 325, 1 + 200 / c.speed), wait(0.5)});
        // Forgets the steps made while the finger was down, so only what follows the lift is
        // compared: the ease-out steps with value 3, then the release.
        application.events.clear();
        feed({up(100, 325, 1.5), wait(2)});
        std::vector<std::string> expected(c.easeOutSteps, "38/3");
        expected.push_back("38/0");
        EXPECT_EQ(gestures(), expected) << c.speed;
        std::vector<double> times;
        for (const auto& event : application.events)
            if (event->remoteAction() == kGXRemoteTouchDown) times.push_back(event->timeStamp());
        // Compares each gap with the one before it; the 1e-9 allows equal gaps despite rounding.
        // The release is action 38 too, so its gap is included. With one step there are just two
        // times and nothing to compare.
        for (size_t i = 2; i < times.size(); ++i) EXPECT_GT(times[i] - times[i - 1], times[i - 1] - times[i - 2] - 1e-9);
    }
}

TEST_F(KRXRemoteControlMessageHandlerTest, ASelectRightAfterATouchStoppedAScrollingEaseOutIsDropped) {
    // The same flick as the 1500 case above, but with no wait after the lift, so the ease-out is
    // still pending when the next touch comes.
    feed({down(100, 50), move(100, 125, 1), wait(kTick), move(100, 225, 1 + 100 / 1500.0), wait(kTick),
          move(100, 325, 1 + 200 / 1500.0), wait(0.5), up(100, 325, 1.5)});
    // Tells the handler that a list is scrolling. It has to come before the touch, since the
    // select is dropped when the touch stops an ease-out that scrolls.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kGXScrollControlScrollInitiated, nullptr);
    application.events.clear();
    feed({down(100, 100), up(100, 100, 0.1), button(kKRXDirectionalRemoteSelect), wait(kTick)});
    EXPECT_EQ(gestures(), std::vector<std::string>{"38/0"}) << "the touch ended the ease-out; select is dropped";
    // With the scroll reported as finished, the same button press goes through as 5/1.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kGXScrollControlScrollCompleted, nullptr);
    application.events.clear();
    feed({button(kKRXDirectionalRemoteSelect)});
    EXPECT_EQ(gestures(), std::vector<std::string>{"5/1"});
}

TEST_F(KRXRemoteControlMessageHandlerTest, MovesBeforeAnyTouchDownAreMeasuredInTheDefaultStep) {
    LogCapture log({kKRXSystemLog});
    const std::string error =
        "REMOTE ERROR: SelectionChange variable is not initialized, this typically happens when Remote hasn't send the "
        "TouchStart and started sending other move messages";
    // No touch down comes first, so the handler has no step distance of its own yet. The move to x
    // 200 still steps right, and the 150 points after it are enough for a repeat. Two moves log
    // the error once.
    feed({move(200, 0, 1), wait(kTick), move(350, 0, 2)});
    EXPECT_EQ(gestures(), (std::vector<std::string>{"36/1", "36/2"}));
    auto lines = log.linesOf(kKRXSystemLog);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), error), 1);
    EXPECT_TRUE(log.contains(3, kKRXSystemLog, error));
}

// A control that asks network remotes for twice the travel per step.
class SensitiveControl final : public GXControl {
public:
    // A sensitivity of 1 turns the usual repeat distance of 140 points into 280.
    float touchSensitivity() const override { return 1; }
};

TEST_F(KRXRemoteControlMessageHandlerTest, ASensitiveFocusedControlDoublesTheRepeatDistance) {
    WindowScope windows;
    auto window = GXWindow::window();
    window->orderFront();
    auto sensitive = pf::make<SensitiveControl>();
    sensitive->setAcceptsFocus(true);
    window->setContent(sensitive);
    // Brings focus up to date after the content is set. The check below stops the test if the
    // control did not get it, because the distances would then be the ordinary ones.
    GXWindow::_updateRenderedWindows();
    ASSERT_EQ(GXWindow::focusedLeafControl(), sensitive.get());
    // Sideways, where no auto-scroll starts: 75 points step, 100 more do not, 280 do.
    feed({down(100, 100), move(175, 100, 1), wait(kTick), move(275, 100, 2), wait(kTick), move(455, 100, 3),
          wait(kTick)});
    // The distance is counted from the last step, not from the last move. The step was at x 175,
    // so 275 is 100 points on and too little, while 455 is 280 points on and repeats.
    EXPECT_EQ(gestures(), (std::vector<std::string>{"36/1", "36/2"}));
}

}  // namespace
