#include "ui/controls/GXPanelControl.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/graphics/AttributedString.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Thread.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controls/GXHeaderControl.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXPreviewBrowserControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controllers/GXViewController.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>
#include <vector>

namespace {

// A child of a fixed fitting size.
class Block final : public GXControl {
public:
    explicit Block(pf::Size size) : _size(size) {}
    pf::Size sizeThatFits(pf::Size) const override { return _size; }

private:
    // The destructor is private, so a Block cannot live on the stack or be deleted directly; it is
    // made through pf::make and held by a pf::Ref.
    ~Block() override = default;
    pf::Size _size;
};

// A child that loads on demand and answers only when the test says so, from any thread.
class LoadingChild final : public GXControl, public GXContainerViewCell {
public:
    void loadWithCompletionBlock(CompletionBlock completion) override {
        ++loads;
        // The handler is kept after use, so a test can answer twice, or answer after a cancel, and
        // see whether the panel ignores the extra report.
        _completion = std::move(completion);
    }
    // Only counts. The stored handler stays, which lets finish() play a child whose answer was
    // already on its way when the cancel came.
    void cancelContainerViewLoad() override { ++cancels; }
    void setReadyToDisplay() override { ++readies; }
    void setIgnoreLoadAndDisplayOnDemand() override {}
    void setIgnoreLoadAndDisplayOnDemandDisableAnimations(bool) override {}
    void finish() {
        // Does nothing before the first load, when no handler has been stored.
        if (_completion) _completion(this);
    }
    int loads = 0, cancels = 0, readies = 0;

private:
    ~LoadingChild() override = default;
    CompletionBlock _completion;
};

pf::Ref<GXControl> block(double w, double h) { return pf::make<Block>(pf::Size(w, h)); }

// Collects the children's frames in subview order. The background is a subview too, so it is left
// out here; otherwise every expected list would start with one extra frame.
std::vector<pf::Rect> frames(const GXPanelControl& panel) {
    std::vector<pf::Rect> out;
    for (const auto& child : panel.subviews())
        if (child.get() != panel.backgroundControl()) out.push_back(child->frame());
    return out;
}

using GXPanelScreen = vtest::UIHarnessTest;

}  // namespace

TEST_F(GXPanelScreen, MarginsAndSpacingsAreDesignUnitsRoundedUp) {
    useSize(1920, 1080);
    ui();
    auto panel = pf::make<GXPanelControl>();
    panel->setHorizontalMargin(10);
    panel->setVerticalMargin(7);
    // 1080 lines give 1.5 pixels per design unit. The margin of 10 becomes 15 a side, so 30 wide;
    // 7 becomes 10.5, rounded up to 11 before doubling, so 22 high. Rounding after doubling would
    // give 21.
    EXPECT_EQ(panel->sizeThatFits({500, 500}), pf::Size(30, 22));
    panel->setPanelMode(GXPanelModeVerticalFlow);
    EXPECT_EQ(panel->sizeThatFits({500, 500}), pf::Size(30, 22));
}

// Traced for the first case: x starts at the margin of 10, then 10 + 20 + 5 = 35, then 35 + 30 + 5
// = 70, and a height of 10 is centred at (50 - 10) / 2 = 20. In the vertical flow the first child
// sits at 50 - 4 - 10 = 36 and the next at 36 - 5 - 15 = 16. The fills ignore fitting sizes: (100
// - 2 x 5) / 3 = 30 wide each.
TEST_F(GXPanelScreen, FlowsAndFillsPlaceTheirChildren) {
    ui();
    struct Case {
        int32_t mode;
        std::vector<pf::Size> children;
        std::vector<pf::Rect> expected;
    };
    const Case cases[] = {
        // Left to right at fitting widths; a child of no height takes the full height.
        {GXPanelModeHorizontalFlow, {{20, 10}, {30, 0}, {10, 40}},
         {{10, 20, 20, 10}, {35, 0, 30, 50}, {70, 5, 10, 40}}},
        // Top down at fitting heights; a child of no width takes the full width.
        {GXPanelModeVerticalFlow, {{20, 10}, {0, 15}},
         {{40, 36, 20, 10}, {0, 16, 100, 15}}},
        {GXPanelModeHorizontalFill, {{1, 1}, {1, 1}, {1, 1}},
         {{0, 0, 30, 50}, {35, 0, 30, 50}, {70, 0, 30, 50}}},
        {GXPanelModeVerticalFill, {{1, 1}, {1, 1}},
         {{0, 27, 100, 22}, {0, 0, 100, 22}}},
    };
    for (const auto& c : cases) {
        auto panel = pf::make<GXPanelControl>();
        panel->setPanelMode(c.mode);
        panel->setHorizontalSpacing(5);
        panel->setVerticalSpacing(5);
        if (c.mode == GXPanelModeHorizontalFlow) panel->setHorizontalMargin(10);
        if (c.mode == GXPanelModeVerticalFlow) panel->setVerticalMargin(4);
        for (auto size : c.children) panel->addSubview(block(size.width, size.height));
        // The vertical fill gets 49 so that two children and one gap divide evenly: (49 - 5) / 2 =
        // 22. The first child is the upper one, at 22 + 5 = 27.
        panel->setFrame({0, 0, 100, c.mode == GXPanelModeVerticalFill ? 49.0 : 50.0});
        panel->layoutSubcontrols();
        EXPECT_EQ(frames(*panel), c.expected) << "mode " << c.mode;
    }
}

TEST_F(GXPanelScreen, FittingSizeFollowsTheFlowAndABackgroundFillsTheOffer) {
    ui();
    auto panel = pf::make<GXPanelControl>();
    panel->setHorizontalMargin(3);
    panel->setVerticalMargin(2);
    panel->setHorizontalSpacing(4);
    panel->addSubview(block(20.5, 10));
    panel->addSubview(block(30, 12));
    // 3 + 20.5 + 4 + 30 + 3 = 60.5, rounded up to 61; the height is the tallest child plus both
    // margins, 12 + 4 = 16. No mode was set, so this is also the panel's default flow.
    EXPECT_EQ(panel->sizeThatFits({0, 0}), pf::Size(61, 16));
    panel->setBackgroundControl(block(1, 1));
    // With a background each side is the larger of the offer and the content: 100 over 61, but 16
    // over the offered 10. A zero offer therefore falls back to the content size.
    EXPECT_EQ(panel->sizeThatFits({100, 10}), pf::Size(100, 16));
    EXPECT_EQ(panel->sizeThatFits({0, 0}), pf::Size(61, 16));
    panel->setFrame({0, 0, 120, 40});
    panel->layoutSubcontrols();
    EXPECT_EQ(panel->backgroundControl()->frame(), pf::Rect(0, 0, 120, 40));
    EXPECT_EQ(panel->subviews().front().get(), panel->backgroundControl());
    // The background is not one of the children the flow places.
    EXPECT_EQ(frames(*panel).front(), pf::Rect(3, 15, 20.5, 10));
    double pre = 0, post = 0;
    // Index 1 is the second placed child, as the background takes no index. The point is the
    // child's centre: its left edge 27.5 plus half its width of 30, at mid-height of 40. The two
    // outputs are the halves on either side of that centre.
    EXPECT_EQ(panel->positionForControlAtIndexPreSizePostSize(1, &pre, &post),
              pf::Point(3 + 20.5 + 4 + 15, 20));
    EXPECT_EQ(pre, 15);
    EXPECT_EQ(post, 15);
}

TEST_F(GXPanelScreen, SpacingForAPreferredWidthSpreadsTheChildren) {
    ui();
    auto panel = pf::make<GXPanelControl>();
    panel->addSubview(block(100, 10));
    panel->setHorizontalSpacingForPreferredWidthMinimumSpacing(500, 8);
    EXPECT_EQ(panel->horizontalSpacing(), 0);  // one child: nothing to spread
    panel->addSubview(block(100, 10));
    panel->addSubview(block(100, 10));
    panel->setHorizontalSpacingForPreferredWidthMinimumSpacing(500, 8);
    // (500 - 3 x 100) / 2 gaps = 100. For 310 the same sum gives 5, which the minimum of 8
    // overrides.
    EXPECT_EQ(panel->horizontalSpacing(), 100);
    panel->setHorizontalSpacingForPreferredWidthMinimumSpacing(310, 8);
    EXPECT_EQ(panel->horizontalSpacing(), 8);
}

TEST_F(GXPanelScreen, ALoadCompletesOnceAfterItsLastChildAndNeverAfterACancel) {
    ui();
    auto panel = pf::make<GXPanelControl>();
    int completions = 0;
    panel->loadWithCompletionBlock([&](GXControl* cell) {
        EXPECT_EQ(cell, panel.get());
        ++completions;
    });
    // Checked without running the loop: a panel with no loading children calls its handler before
    // the load call returns.
    EXPECT_EQ(completions, 1);  // nothing to load

    auto first = pf::make<LoadingChild>(), second = pf::make<LoadingChild>();
    panel->addSubview(first);
    // A plain control is no container cell, so the load must not wait for it.
    panel->addSubview(block(5, 5));
    panel->addSubview(second);
    completions = 0;
    bool onMain = false;
    panel->loadWithCompletionBlock([&](GXControl*) {
        onMain = pf::Thread::isMainThread();
        ++completions;
    });
    first->finish();
    ui().runUntilIdle();
    EXPECT_EQ(completions, 0);
    // The last child answers from a worker thread; the completion still comes on the main one.
    std::thread([&] { second->finish(); }).join();
    ui().runUntilIdle();
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(onMain);
    // A repeated answer from a child of a finished load must not complete it again.
    second->finish();
    ui().runUntilIdle();
    EXPECT_EQ(completions, 1);

    panel->loadWithCompletionBlock(nullptr);  // keeps the stored completion
    first->finish();
    // One child has answered and one is outstanding. The cancel must reach the children, and the
    // late answer that follows must not complete the load.
    panel->cancelContainerViewLoad();
    second->finish();
    ui().runUntilIdle();
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(first->cancels, 1);
    panel->setReadyToDisplay();
    EXPECT_EQ(second->readies, 1);
}

TEST_F(GXPanelScreen, PanelsWaitingOnSilentChildrenLeaveTheTaskPoolFree) {
    ui();
    std::vector<pf::Ref<GXPanelControl>> panels;
    for (int i = 0; i < 100; ++i) {
        auto panel = pf::make<GXPanelControl>();
        panel->addSubview(pf::make<LoadingChild>());
        panel->loadWithCompletionBlock([](GXControl*) {});
        // Holding the panels keeps all 100 loads pending while the pool is probed.
        panels.push_back(panel);
    }
    std::promise<void> ran;
    // If each waiting panel blocked a pool thread, 100 of them could starve the pool and this
    // block would not get its turn.
    pf::DispatchQueue::global()->async([&] { ran.set_value(); });
    // A guard against hanging the suite, not a measurement.
    EXPECT_EQ(ran.get_future().wait_for(std::chrono::seconds(20)), std::future_status::ready);
}

TEST_F(GXPanelScreen, TheScreenReaderNamesAPanelByItsHeadersAndItsTextAndPicture) {
    auto header = [](const std::string& title, const std::string& subtitle) {
        auto h = pf::make<GXHeaderControl>();
        h->setTitle(title);
        h->setSubtitle(subtitle);
        // Returned as the base type so that headers, texts, pictures and plain blocks fit in one
        // child list.
        return pf::Ref<GXControl>(h);
    };
    auto text = [](const std::string& words) {
        auto t = GXTextControl::textControl();
        t->setText(words);
        return pf::Ref<GXControl>(t);
    };
    auto picture = [] {
        auto image = pf::make<GXImageControl>();
        image->setAccessibilityLabel("Poster");
        return pf::Ref<GXControl>(image);
    };
    // Puts a silent block before the inner control, so the label has to come from the last child
    // of a plain wrapper.
    auto wrapping = [&](pf::Ref<GXControl> inner) {
        auto plain = GXControl::control();
        plain->addSubview(block(1, 1));
        plain->addSubview(inner);
        return plain;
    };
    // Headers win: once there is one, texts beside it are not spoken. Without headers, texts and
    // pictures are joined in child order. An empty subtitle leaves no stray comma, and children
    // without words add nothing.
    struct Row {
        const char* name;
        std::vector<pf::Ref<GXControl>> children;
        std::string label;
    } rows[] = {
        {"a header among other children", {block(10, 10), header("Movies", "New this week"), block(10, 10)}, "Movies, New this week"},
        {"two headers in order", {header("One", ""), block(10, 10), header("Two", "")}, "One, Two"},
        {"a header beside a text and a picture", {header("Title", ""), text("Words")}, "Title"},
        {"a text and a picture", {text("Words"), picture()}, "Words, Poster"},
        {"a plain control ending in a text", {wrapping(text("Inside"))}, "Inside"},
        {"nothing to speak", {block(10, 10), block(10, 10)}, ""},
    };
    for (const Row& row : rows) {
        auto panel = pf::make<GXPanelControl>();
        for (const auto& child : row.children) panel->addSubview(child);
        EXPECT_EQ(panel->accessibilityLabel(), row.label) << row.name;
    }
}

TEST_F(GXPanelScreen, ThePreviewBrowserTurnsLeftAndRightIntoNotifications) {
    ui();
    auto browser = GXPreviewBrowserControl::previewBrowser();
    EXPECT_EQ(browser->title()->string(), "Browser");
    EXPECT_EQ(browser->buttonStyle(), GXButtonStyleAction);
    browser->setFrame({100, 100, 200, 200});
    auto view = GXControl::control();
    view->setAcceptsFocus(true);
    view->addSubview(browser);
    auto screen = pf::make<GXViewController>();
    screen->setView(view);
    ui().pushController(screen);
    ui().settle();
    struct Case {
        int32_t action;
        const char* posted;
    };
    const Case cases[] = {{kGXRemoteLeftButton, GXPreviewBrowserPreviousButtonSelected},
                          {kGXRemoteTouchLeft, GXPreviewBrowserPreviousButtonSelected},
                          {kGXRemoteRightButton, GXPreviewBrowserNextButtonSelected},
                          {kGXRemoteTouchRight, GXPreviewBrowserNextButtonSelected}};
    for (const auto& c : cases) {
        // Records are cleared for each key, so a count of one belongs to this event alone and not
        // to an earlier key posting the same name.
        ui().clearRecords();
        auto event = GXEvent::eventWithActionValue(c.action, 1);
        EXPECT_TRUE(browser->gxEventAction(*event)) << c.action;
        EXPECT_EQ(ui().notificationCount(c.posted), 1u) << c.action;
    }
    ui().clearRecords();
    auto up = GXEvent::eventWithActionValue(kGXRemoteUpButton, 1);
    // Up is declined, leaving it for others to handle, and must post nothing. Select is accepted.
    EXPECT_FALSE(browser->gxEventAction(*up));
    EXPECT_EQ(ui().notificationCount(GXPreviewBrowserPreviousButtonSelected), 0u);
    auto select = GXEvent::eventWithActionValue(kGXRemoteSelectButton, 1);
    EXPECT_TRUE(browser->gxEventAction(*select));
}
