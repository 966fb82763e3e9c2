/*
 * Checks that a parent's own search order settles a tie between two controls equally near the
 * focus. The test runs twice, with the children offered in subview order and reversed, and a Down
 * press must land on whichever twin comes first.
 */
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controllers/GXViewController.h"
#include "ui/core/controls/GXControl.h"
#include "ui/core/events/GXEventTypes.h"

#include <algorithm>

namespace {

// A parent that offers its children to the focus search last first.
class ReversedOrder final : public GXControl {
public:
    // The list is copied before it is reversed, so the subviews themselves keep their order and
    // only the search sees the change.
    std::vector<pf::Ref<GXControl>> controlSearchOrderInProximityToControl(
        const GXControl*) const override {
        auto order = subviews();
        if (reversed) std::reverse(order.begin(), order.end());
        return order;
    }
    bool reversed = false;
};

class GXControlSearchOrder : public vtest::UIHarnessTest, public testing::WithParamInterface<bool> {};

}  // namespace

TEST_P(GXControlSearchOrder, OfTwoEquallyNearControlsTheSearchTakesTheFirstInTheParentsOrder) {
    ui();
    auto view = pf::make<ReversedOrder>();
    view->reversed = GetParam();
    view->setAcceptsFocus(true);
    auto make = [&](const char* name, pf::Rect frame) {
        auto control = GXControl::control();
        control->setName(name);
        control->setAcceptsFocus(true);
        control->setFrame(frame);
        view->addSubview(control);
        return control;
    };
    auto top = make("top", {100, 400, 200, 100});
    make("first", {100, 100, 200, 100});
    make("second", {100, 100, 200, 100});
    // Starts both runs from the same control whatever the search order. The twins share one frame,
    // so distance cannot choose between them.
    view->setDefaultFocus(top.get());
    auto screen = pf::make<GXViewController>();
    screen->setView(view);
    ui().pushController(screen);
    ui().settle();
    ASSERT_EQ(ui().focusedControl(), top.get());
    ui().press(kGXRemoteDownButton);
    ui().settle();
    ASSERT_NE(ui().focusedControl(), nullptr);
    EXPECT_EQ(ui().focusedControl()->name(), GetParam() ? "second" : "first");
}

INSTANTIATE_TEST_SUITE_P(Orders, GXControlSearchOrder, testing::Bool());
