#include "ui/widgets/KRXNavigationBar.h"

#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controllers/GXViewController.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXPanelControl.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// An item's control of a fixed width.
class Label final : public GXControl {
public:
    pf::Size sizeThatFits(pf::Size) const override { return {100, 30}; }

private:
    ~Label() override = default;
};

pf::Value names(size_t count, const std::string& prefix = "item") {
    pf::Value items = pf::Value::array();
    for (size_t i = 0; i < count; ++i) items.append(prefix + std::to_string(i));
    return items;
}

class KRXNavigationBarScreen : public vtest::UIHarnessTest {
protected:
    // A bar of `count` items across the top of a screen, above a focusable area.
    pf::Ref<KRXNavigationBar> showBar(size_t count) {
        ui();
        bar = pf::make<KRXNavigationBar>();
        bar->registerControlCreationBlock([](const pf::Value&) { return pf::Ref<GXControl>(pf::make<Label>()); });
        bar->setItems(names(count));
        pf::Size size = bar->sizeThatFits({0, 0});
        bar->setFrame({0, 720 - size.height, size.width, size.height});
        content = GXControl::control();
        content->setAcceptsFocus(true);
        content->setFrame({0, 0, 1280, 600});
        auto view = GXControl::control();
        view->setAcceptsFocus(true);
        view->addSubview(content);
        view->addSubview(bar);
        view->setDefaultFocus(bar.get());
        auto screen = pf::make<GXViewController>();
        screen->setView(view);
        ui().pushController(screen);
        ui().settle();
        return bar;
    }
    bool send(int32_t action, int32_t value) {
        auto event = GXEvent::eventWithActionValue(action, value);
        return bar->gxEventAction(*event);
    }
    double rowX() const { return bar->panel()->frame().origin.x; }

    pf::Ref<KRXNavigationBar> bar;
    pf::Ref<GXControl> content;
};

}  // namespace

TEST_F(KRXNavigationBarScreen, TheBarMeasuresTheScreenWidthAndItsRowHeight) {
    ui();
    EXPECT_EQ(pf::make<KRXNavigationBar>()->sizeThatFits({0, 0}), pf::Size(1280, 83));
}

TEST_F(KRXNavigationBarScreen, TheBarMeasuresAt1080Lines) {
    useSize(1920, 1080);
    ui();
    EXPECT_EQ(pf::make<KRXNavigationBar>()->sizeThatFits({0, 0}), pf::Size(1920, 125));
}

TEST_F(KRXNavigationBarScreen, ANarrowRowStaysCentredAndTheGlowFollowsTheFocus) {
    showBar(5);
    for (int32_t index : {0, 2, 4}) {
        bar->setSelectedIndex(index);
        bar->layoutSubcontrols();
        EXPECT_EQ(rowX(), 254) << index;
    }
    bar->setSelectedIndex(2);
    bar->layoutSubcontrols();
    // Under item 2 (x 386 in the row), its frame snapped to whole pixels.
    EXPECT_NEAR(bar->glow()->center().x, 640, 0.5);
    EXPECT_DOUBLE_EQ(bar->glow()->alpha(), 1);
    const auto& labels = bar->panel()->subviews();
    EXPECT_DOUBLE_EQ(labels[2]->alpha(), 1.0);
    EXPECT_DOUBLE_EQ(labels[1]->alpha(), 0.45);
}

TEST_F(KRXNavigationBarScreen, AWideRowScrollsToCentreTheFocusAndStopsAtItsEnds) {
    showBar(20);
    struct Case {
        int32_t focus;
        double rowX;
    };
    for (const Case& c : {Case{0, 86}, Case{10, -1090}, Case{19, -2098}}) {
        bar->setSelectedIndex(c.focus);
        bar->layoutSubcontrols();
        EXPECT_EQ(rowX(), c.rowX) << c.focus;
    }
    EXPECT_EQ(bar->panel()->frame().maxX(), 1194);
}

TEST_F(KRXNavigationBarScreen, AHeldMoveCommitsOnlyOnceTheFocusRests) {
    showBar(8);
    ASSERT_TRUE(bar->isFocused());
    ui().clearRecords();
    // Held: a press and two repeats move three times, one sound; the selection waits.
    EXPECT_TRUE(send(kGXRemoteRightButton, 1));
    ui().advance(0.2);
    EXPECT_TRUE(send(kGXRemoteRightButton, 2));
    ui().advance(0.2);
    EXPECT_TRUE(send(kGXRemoteRightButton, 2));
    EXPECT_EQ(bar->_focusedIndexValue(), 3);
    EXPECT_EQ(bar->selectedIndex(), 0);
    EXPECT_EQ(ui().soundsPlayed(), (std::vector<int32_t>{15}));
    ui().advance(0.55);
    EXPECT_EQ(bar->selectedIndex(), 0);
    ui().advance(0.1);
    EXPECT_EQ(bar->selectedIndex(), 3);
    EXPECT_EQ(bar->selectedItem(), pf::Value("item3"));

    // A release soon after the last move commits 0.3 s after it; a later release at once.
    EXPECT_TRUE(send(kGXRemoteRightButton, 1));
    ui().advance(0.1);
    EXPECT_TRUE(send(kGXRemoteRightButton, 0));
    ui().advance(0.15);
    EXPECT_EQ(bar->selectedIndex(), 3);
    ui().advance(0.1);
    EXPECT_EQ(bar->selectedIndex(), 4);
    EXPECT_TRUE(send(kGXRemoteRightButton, 1));
    ui().advance(0.35);
    EXPECT_TRUE(send(kGXRemoteRightButton, 0));
    EXPECT_EQ(bar->selectedIndex(), 5);
}

TEST_F(KRXNavigationBarScreen, TheEndsPassTheEventOnAndLosingFocusCommits) {
    showBar(3);
    EXPECT_FALSE(send(kGXRemoteLeftButton, 1));
    EXPECT_TRUE(send(kGXRemoteRightButton, 1));
    EXPECT_TRUE(send(kGXRemoteRightButton, 1));
    EXPECT_FALSE(send(kGXRemoteRightButton, 1));
    EXPECT_EQ(bar->selectedIndex(), 0);
    ui().press(kGXRemoteDownButton);
    ui().settle();
    ASSERT_FALSE(bar->isFocused());
    EXPECT_EQ(bar->selectedIndex(), 2);
    EXPECT_TRUE(bar->glow()->isHidden());
}

TEST_F(KRXNavigationBarScreen, NewItemsKeepTheSelectionWhereTheyCan) {
    ui();
    auto bar = pf::make<KRXNavigationBar>();
    EXPECT_EQ(bar->selectedIndex(), kKRXNavigationBarNotFound);
    EXPECT_TRUE(bar->selectedItem().isNull());
    bar->setFrame({0, 0, 1280, 83});
    bar->layoutSubcontrols();
    EXPECT_DOUBLE_EQ(bar->glow()->alpha(), 0);

    bar->setItems(names(4));
    EXPECT_EQ(bar->selectedIndex(), 0);
    bar->setSelectedIndex(2);
    struct Case {
        pf::Value items;
        int32_t selected;
    };
    pf::Value moved = pf::Value::array({"new", "item0", "item1", "item2"});
    const Case cases[] = {
        {moved, 3},                     // item2 is still there, one place on
        {names(5, "other"), 3},         // gone, but index 3 is still valid
        {names(2, "short"), 0},         // gone, and index 3 is past the end
        {pf::Value::array(), kKRXNavigationBarNotFound},
    };
    for (const auto& c : cases) {
        bar->setItems(c.items);
        EXPECT_EQ(bar->selectedIndex(), c.selected);
    }
    // Replacing the items rebuilds the row from scratch.
    bar->setItems(names(3));
    bar->layoutSubcontrols();
    bar->setItems(names(6, "again"));
    bar->layoutSubcontrols();
    EXPECT_EQ(bar->panel()->subviews().size(), 6u);
}
