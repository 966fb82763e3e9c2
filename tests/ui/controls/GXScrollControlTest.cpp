/*
 * Checks how a scroll control moves its content to the focused row, and what it reports meanwhile.
 * The fixture shows a 400 x 300 scroll control over a column of 100-point rows; a test focuses a
 * row, advances or settles the clock, then reads the content's y, the fades, the visible areas and
 * the recorded notifications. Since y points up, content 1000 high rests at 300 - 1000 = -700 when
 * its top is in view and at 0 when its bottom is. Records are cleared before a counted move, so
 * earlier scrolls do not add to the count.
 */
#include "ui/controls/GXScrollControl.h"

#include "platform/graphics/PFBasicAnimation.h"
#include "platform/graphics/PFLayer.h"
#include "platform/graphics/TimingFunction.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controllers/GXViewController.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Ten focusable rows of 100 points, row 0 on top.
class Rows final : public GXControl {
public:
    // The height decides the number of rows, one for each full 100 points: 1000 gives ten and 100
    // gives one. Row i lies at height - 100 * (i + 1), so of ten rows row 0 is at 900 and row 9 at
    // 0.
    explicit Rows(double height = 1000) : _height(height) {
        setAcceptsFocus(true);
        int count = int(height / 100);
        for (int i = 0; i < count; ++i) {
            auto row = GXControl::control();
            row->setAcceptsFocus(true);
            row->setFrame({0, height - 100.0 * (i + 1), 400, 100});
            addSubview(row);
            rows.push_back(row);
        }
    }
    // The offered size is ignored: the content keeps its full height however small the scroll
    // control is, which leaves something to scroll.
    pf::Size sizeThatFits(pf::Size) const override { return {400, _height}; }
    std::vector<pf::Ref<GXControl>> rows;

private:
    double _height;
};

// A row that counts how often it hears of scrolling and visible-area changes.
class CountingControl final : public GXControl {
public:
    int initiated = 0, completed = 0, visibleChanges = 0;
    void scrollingInitiated() override { ++initiated; }
    void scrollingCompleted() override { ++completed; }
    void visibleScrollRectChanged() override {
        // The base method still runs after the count, so counting does not replace the normal
        // handling.
        ++visibleChanges;
        GXControl::visibleScrollRectChanged();
    }
};

class GXScrollControlScreen : public vtest::UIHarnessTest {
protected:
    // The constraint is set before the content is added, and settling at the end lets the first
    // placement finish before a test starts to measure.
    void show(double contentHeight = 1000, bool constrain = true) {
        scroll = GXScrollControl::scrollControl();
        scroll->setFrame({100, 100, 400, 300});
        scroll->setConstrainAllContentToEdges(constrain);
        content = pf::make<Rows>(contentHeight);
        scroll->setContent(content);
        auto view = GXControl::control();
        view->setAcceptsFocus(true);
        view->addSubview(scroll);
        auto screen = pf::make<GXViewController>();
        screen->setView(view);
        ui().pushController(screen);
        ui().settle();
    }
    void focusRow(size_t index) {
        content->setFocusedControl(content->rows[index].get());
    }
    size_t count(const char* name) { return ui().notificationCount(name); }

    pf::Ref<GXScrollControl> scroll;
    pf::Ref<Rows> content;
};

}  // namespace

TEST_F(GXScrollControlScreen, TheFocusedRowIsBroughtIntoViewWithinTheEdges) {
    show();
    EXPECT_EQ(content->frame(), pf::Rect(0, -700, 400, 1000));
    ASSERT_NE(scroll->bottomFade(), nullptr);
    EXPECT_EQ(scroll->bottomFade()->frame(), pf::Rect(0, 0, 400, 30));
    // At the top nothing is hidden above, so only the bottom edge has a fade. Once row 9 is
    // focused, content is hidden above and the top fade appears at 300 - 30 = 270.
    EXPECT_EQ(scroll->topFade(), nullptr);
    EXPECT_TRUE(scroll->clipsToBounds());

    ui().clearRecords();
    focusRow(9);
    ui().settle();
    EXPECT_EQ(content->frame().origin.y, 0);
    ASSERT_NE(scroll->topFade(), nullptr);
    EXPECT_EQ(scroll->topFade()->frame(), pf::Rect(0, 270, 400, 30));
    EXPECT_EQ(count(kGXScrollControlScrollInitiated), 1u);
    EXPECT_EQ(count(kGXScrollControlScrollCompleted), 1u);

    // After a finished scroll a third of the height above and below counts as visible.
    EXPECT_EQ(content->rows[6]->visibleScrollRect(), pf::Rect(0, 0, 400, 100));
    EXPECT_EQ(content->rows[4]->visibleScrollRect(), pf::Rect());
    EXPECT_EQ(content->rows[9]->parentScrollControl(), scroll.get());
    EXPECT_EQ(scroll->parentScrollControl(), scroll.get());
}

TEST_F(GXScrollControlScreen, UnconstrainedTheLastRowComesToTheMiddle) {
    show(1000, false);
    focusRow(9);
    ui().settle();
    // Row 9 has its middle at 50 in the content, so the content must rise to 100 to bring it to
    // 150, half of the height. With the constraint on, the content would stop at 0.
    EXPECT_EQ(content->frame().origin.y, 100);
    pf::Rect row = content->rows[9]->frame();
    EXPECT_EQ(content->frame().origin.y + row.origin.y + row.size.height / 2, 150);
}

TEST_F(GXScrollControlScreen, OverlappingMovesMakeOneBurst) {
    show();
    ui().clearRecords();
    focusRow(5);
    // The default move lasts 0.3 seconds, so after 0.1 the first one is still running when the
    // second begins.
    ui().advance(0.1);
    EXPECT_TRUE(scroll->scrolling());
    focusRow(9);
    ui().settle();
    EXPECT_EQ(count(kGXScrollControlScrollInitiated), 1u);
    EXPECT_EQ(count(kGXScrollControlScrollCompleted), 1u);
    EXPECT_FALSE(scroll->scrolling());
}

TEST_F(GXScrollControlScreen, AnInterruptedScrollKeepsItsMargins) {
    show();
    focusRow(5);
    ui().settle();
    ui().clearRecords();
    focusRow(9);
    ui().advance(0.05);
    ASSERT_TRUE(scroll->scrolling());
    // Taking the animation away ends the move before its time. The completion is still posted, and
    // the content's frame already holds the target.
    content->removeAnimationForKey("position");
    ui().settle();
    EXPECT_EQ(count(kGXScrollControlScrollCompleted), 1u);
    // The margins grown by the move stay: row 3, far above, still counts as visible; a finished
    // move would have brought them back to a third of the height.
    EXPECT_EQ(content->frame().origin.y, 0);
    // With the content at 0, row 3 spans 600 to 700, well past the 400 where a third of the height
    // would end the visible band.
    EXPECT_EQ(content->rows[3]->visibleScrollRect(), pf::Rect(0, 0, 400, 100));
}

TEST_F(GXScrollControlScreen, ShortContentSitsAgainstTheTop) {
    show(100);
    // The single row is 100 high, and 300 - 100 = 200 puts it at the top. Nothing is hidden, so
    // there are neither fades nor clipping.
    EXPECT_EQ(content->frame(), pf::Rect(0, 200, 400, 100));
    EXPECT_EQ(scroll->bottomFade(), nullptr);
    EXPECT_EQ(scroll->topFade(), nullptr);
    EXPECT_FALSE(scroll->clipsToBounds());
}

TEST_F(GXScrollControlScreen, ModesInstallTheirMoveAnimation) {
    show();
    struct Case {
        int32_t mode;
        double duration;
        pf::Ref<pf::TimingFunction> timing;
    };
    for (const auto& c : {Case{0, 0.3, pf::TimingFunction::easeInEaseOut()},
                          Case{1, 0.3, pf::TimingFunction::linear()},
                          Case{3, 0.6, pf::TimingFunction::easeOut()}}) {
        SCOPED_TRACE(c.mode);
        scroll->setAnimationMode(c.mode);
        auto move = content->actions()["position"].objectValueAs<PFBasicAnimation>();
        ASSERT_NE(move, nullptr);
        EXPECT_EQ(move->duration(), c.duration);
        EXPECT_TRUE(move->timingFunction()->isEqual(*c.timing));
    }
    scroll->setAnimationMode(2);
    // In mode 2 the entry is a null value instead of an animation, so the content jumps to its new
    // place.
    EXPECT_TRUE(content->actions()["position"].isNull());

    // Percentages are held between 0 and 1.
    scroll->setEdgeFadePercentage(1.5f);
    EXPECT_EQ(scroll->edgeFadePercentage(), 1.0f);
    scroll->setEdgeFadePercentage(-0.2f);
    EXPECT_EQ(scroll->edgeFadePercentage(), 0.0f);
    EXPECT_EQ(scroll->bottomFade(), nullptr);  // no fade at 0, but the content still clips
    EXPECT_TRUE(scroll->clipsToBounds());
}

TEST_F(GXScrollControlScreen, NetworkRemoteTurboSwitchesToImmediateMoves) {
    show();
    auto hooks = pf::make<CountingControl>();
    // The counter sits inside a row, two levels below the scroll control, so it also shows that
    // the completion call reaches nested controls.
    content->rows[0]->addSubview(hooks);
    auto turbo = [&](int32_t value) {
        auto event = pf::make<GXEvent>(kGXRemoteTouchTurbo, value, 0.0, 3u,
                                       pf::Value::dictionary({{"TouchEvent_AutoScrolling", true}}));
        scroll->gxEventAction(*event);
    };
    turbo(1);
    EXPECT_EQ(scroll->animationMode(), 2);
    EXPECT_TRUE(scroll->autoScrolling());
    // The end of turbo brings back the mode in use before it and reports the scroll as completed
    // once.
    turbo(0);
    EXPECT_EQ(scroll->animationMode(), 0);
    EXPECT_EQ(hooks->completed, 1);
}

TEST(GXScrollControl, OutsideAnyScrollControlThereIsNone) {
    auto parent = GXControl::control();
    parent->setBounds({0, 0, 50, 60});
    auto child = GXControl::control();
    child->setBounds({0, 0, 5, 6});
    parent->addSubview(child);
    EXPECT_EQ(child->parentScrollControl(), nullptr);
    // Without a scroll control above it, the child gets its parent's bounds of 50 x 60 as visible
    // area, not its own 5 x 6.
    EXPECT_EQ(child->visibleScrollRect(), pf::Rect(0, 0, 50, 60));
}
