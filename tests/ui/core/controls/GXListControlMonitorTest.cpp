/*
 * Checks when a list monitor tells rows to load or cancel, and how the block and invocation
 * helpers treat their callbacks and targets. The monitor tests drive a fake list through showing,
 * settling and scrolling, then read back the indices it was told to load and the cancel count of
 * its rows. The remaining tests call the delegates and the selection handler by hand, without
 * running a real animation.
 */
#include "ui/lists/GXListControlMonitor.h"

#include "platform/graphics/PFBasicAnimation.h"
#include "tests/ui/doubles/FakeListControl.h"
#include "ui/core/controls/GXBlockSelectionHandler.h"
#include "ui/core/controls/GXControl.h"
#include "ui/core/controls/GXInvocationAnimationDelegate.h"
#include "ui/core/controls/KRXBlockAnimationDelegate.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

class GXListControlMonitorTest : public testing::Test {
protected:
    void SetUp() override {
        list = pf::make<FakeListControl>();
        monitor = pf::make<GXListControlMonitor>();
        // The monitor gets a weak reference, so the fixture's own `list` member is what keeps the
        // fake alive during a test.
        monitor->setListControl(pf::IWeak<GXListControlInterface>(list.get()));
    }
    // Both ends are included: indices(47, 56) has 56 - 47 + 1 = 10 entries. `to` must not lie
    // below `from`, since the unsigned subtraction would wrap to a huge size.
    static std::vector<size_t> indices(size_t from, size_t to) {
        std::vector<size_t> out(to - from + 1);
        std::iota(out.begin(), out.end(), from);
        return out;
    }
    pf::Ref<FakeListControl> list;
    pf::Ref<GXListControlMonitor> monitor;
};

}  // namespace

TEST_F(GXListControlMonitorTest, LoadsTenRowsAroundTheSelectionOfALongList) {
    list->show(40, 20);
    list->settle(52);
    // The ten rows start five before the selection: 52 - 5 = 47, up to 52 + 4 = 56.
    EXPECT_EQ(list->loadedIndices(), indices(47, 56));
    list->settle(53);  // one row more on the right; nothing already loading is told again
    EXPECT_EQ(list->loadedIndices(), (indices(47, 57)));
    list->settle(3);   // 0 to 9 does not meet 40 to 59
    EXPECT_TRUE(monitor->loadingRange().isEmpty());
    // One cancel per row is the total over all three settles, so a row must not be told again once
    // it has been cancelled.
    for (auto& row : list->rows) EXPECT_EQ(row->cancels, 1);
}

TEST_F(GXListControlMonitorTest, ShortListsLoadOnceUntilTheDataChanges) {
    list->show(0, 6);
    list->settle(2);
    list->settle(2);
    EXPECT_EQ(list->loadedIndices(), indices(0, 5));
    // A changed count makes the next settle load the six visible rows again. The record
    // accumulates, hence 6 + 6 = 12 entries.
    list->count = 50;
    list->settle(2);
    EXPECT_EQ(list->loadedIndices().size(), 12u);
}

TEST_F(GXListControlMonitorTest, ScrollingCancelsOnceAndOnlyWhileLoading) {
    list->show(0, 6);
    list->settle(0);
    list->startScrolling();
    // The second scroll finds nothing loading, so the cancel counts must stay at one.
    list->startScrolling();
    for (auto& row : list->rows) EXPECT_EQ(row->cancels, 1);
    monitor->setListControl(nullptr);
    list->settle(0);
    EXPECT_EQ(list->loadedIndices(), indices(0, 5));  // no longer watched
}

TEST(KRXBlockAnimationDelegate, NeedsAnEndHandlerAndCallsItOnce) {
    EXPECT_EQ(KRXBlockAnimationDelegate::initWithBeginHandlerEndHandler([](pf::Animation&) {}, nullptr),
              nullptr);
    int ends = 0;
    // The weights tell the failures apart: 1 is one finished call, 2 would be a repeated call, and
    // 100 or more a wrong flag.
    auto delegate = KRXBlockAnimationDelegate::initWithEndHandler(
        [&](pf::Animation&, bool finished) { ends += finished ? 1 : 100; });
    ASSERT_TRUE(delegate);
    auto animation = PFBasicAnimation::animationWithKeyPath("opacity");
    delegate->animationDidStopFinished(*animation, true);
    delegate->animationDidStopFinished(*animation, true);
    EXPECT_EQ(ends, 1);
}

TEST(GXBlockSelectionHandler, AnswersWithItsBlocksAndNoWithout) {
    auto handler = pf::make<GXBlockSelectionHandler>();
    auto control = GXControl::control();
    EXPECT_FALSE(handler->handleSelectionForControl(*control));
    // Comparing addresses shows that the block receives the very control handed to the handler,
    // and that its answer is passed back.
    handler->setPlayBlock([&](GXControl& c) { return &c == control.get(); });
    EXPECT_TRUE(handler->handlePlayForControl(*control));
}

namespace {
// Kept outside Screen because the object is already destroyed when the calls are compared.
std::vector<std::string> screenCalls;
class Screen final : public pf::Object {
public:
    void didStart(pf::Animation&) { screenCalls.push_back("start"); }
    void didStop(pf::Animation&, bool finished) {
        screenCalls.push_back(finished ? "stop finished" : "stop early");
    }
};
}  // namespace

TEST(GXInvocationAnimationDelegate, KeepsTheEndTargetUntilTheAnimationStops) {
    auto screen = pf::make<Screen>();
    pf::Weak<Screen> weak(screen.get());
    auto delegate = GXInvocationAnimationDelegate::delegateWithTargetStartSelectorEndSelector<Screen>(
        screen.get(), &Screen::didStart, &Screen::didStop);
    // After this the delegate's reference is the one keeping the target alive. It must drop it on
    // stop, although the delegate itself still exists.
    screen = nullptr;
    ASSERT_FALSE(weak.isNull());
    auto animation = PFBasicAnimation::animationWithKeyPath("opacity");
    delegate->animationDidStart(*animation);
    delegate->animationDidStopFinished(*animation, false);
    EXPECT_TRUE(weak.isNull());
    EXPECT_EQ(screenCalls, (std::vector<std::string>{"start", "stop early"}));
    EXPECT_EQ(GXInvocationAnimationDelegate::delegateWithTargetStartSelectorEndSelector<Screen>(
                  nullptr, &Screen::didStart, nullptr),
              nullptr);
}
