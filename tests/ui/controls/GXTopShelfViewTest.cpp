/*
 * Checks the top shelf at screen heights of 720 and 1080 lines. The fixture sets the screen size,
 * links the built resources into the app's folder, and only then starts the UI and shows an empty
 * view, to which the tests add their shelves. The shelf is driven by a number: 0 shows the product
 * image, 1 a custom logo, 2 the media shelf and 3 the error. State 2 takes the focus, and going
 * from it to the error posts a notification.
 */
#include "ui/controls/GXTopShelfView.h"

#include "platform/graphics/PFLayer.h"
#include "platform/graphics/TimingFunction.h"
#include "platform/graphics/TransitionAnimation.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXMainMenuShelfErrorControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controllers/GXViewController.h"
#include "ui/lists/GXMediaShelfView.h"
#include "VimmeraBuildPaths.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class GXTopShelfScreen : public vtest::UIHarnessTest, public testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        const int lines = GetParam();
        useSize(lines == 1080 ? 1920 : 1280, lines);
        std::string bundle = root().path() + "/Applications/Vimmera.app";
        // The parent folder must exist before the link can be made. Both calls throw on failure,
        // so a broken setup stops the test here.
        std::filesystem::create_directories(bundle);
        std::filesystem::create_directory_symlink(std::string(VIMMERA_BUILT_RESOURCES) + "/NewUI", bundle + "/NewUI");
        (void)ui();
        view = GXControl::control();
        view->setFrame({0, 0, lines == 1080 ? 1920.0 : 1280.0, double(lines)});
        auto screen = pf::make<GXViewController>();
        screen->setView(view);
        ui().pushController(screen);
    }
    bool at1080() const { return GetParam() == 1080; }
    pf::Ref<GXControl> view;
};

// Plain pointers in subview order that own nothing. Tests compare the whole list, so an extra
// child fails a check as surely as a missing one.
std::vector<GXControl*> children(const GXControl& control) {
    std::vector<GXControl*> list;
    for (auto& child : control.subviews()) list.push_back(child.get());
    return list;
}

}  // namespace

TEST_P(GXTopShelfScreen, StatesShowOneChildAndOnlyTheShelfTakesFocus) {
    auto shelf = pf::make<GXTopShelfView>();
    view->addSubview(shelf);
    EXPECT_EQ(shelf->state(), 0);
    EXPECT_EQ(children(*shelf), (std::vector<GXControl*>{shelf->productImage()}));
    EXPECT_FALSE(shelf->acceptsFocus());
    // The first change, made while the view was built, did not animate.
    EXPECT_EQ(shelf->layer()->animationForKey("sublayers"), nullptr);
    EXPECT_FALSE(shelf->shelf()->acceptsFocus());
    EXPECT_TRUE(shelf->shelf()->antialiasCoverflowPosters());
    EXPECT_TRUE(shelf->shelf()->ignoresLoadAndDisplayOnDemand());

    // Drops what was recorded so far, so the counts below start from 0.
    ui().clearRecords();
    shelf->setState(3);  // from a view that did not take the focus: nothing posted
    EXPECT_EQ(ui().notificationCount(GXTopShelfNoLongerFocusableNotification), 0u);
    EXPECT_EQ(children(*shelf), (std::vector<GXControl*>{shelf->error()}));
    // The cast is null both for no animation and for one of another type, and the assertion stops
    // the test before the pointer is used.
    auto* crossfade = dynamic_cast<pf::TransitionAnimation*>(shelf->layer()->animationForKey("sublayers"));
    ASSERT_NE(crossfade, nullptr);
    EXPECT_EQ(crossfade->type(), kPFTransitionFade);
    EXPECT_DOUBLE_EQ(crossfade->duration(), 0.25);
    EXPECT_TRUE(crossfade->timingFunction()->isEqual(*pf::TimingFunction::linear()));

    shelf->setState(2);
    EXPECT_TRUE(shelf->acceptsFocus());
    EXPECT_EQ(children(*shelf), (std::vector<GXControl*>{shelf->shelf()}));
    EXPECT_EQ(shelf->accessibilityScreenContent(), "");
    // Going from 2 to 3 gives up the focusable state, so the count goes from 0 to 1.
    shelf->setState(3);
    EXPECT_EQ(ui().notificationCount(GXTopShelfNoLongerFocusableNotification), 1u);
    shelf->setState(3);  // the same state again: nothing at all
    EXPECT_EQ(ui().notificationCount(GXTopShelfNoLongerFocusableNotification), 1u);

    shelf->error()->setText("Nothing here");
    shelf->error()->setSubtext("Try again later");
    EXPECT_EQ(shelf->accessibilityScreenContent(), "Nothing here, Try again later");
    EXPECT_FALSE(shelf->accessibilityElementIsHidden());

    shelf->setState(1);  // no custom logo: an empty view
    EXPECT_TRUE(shelf->subviews().empty());
    shelf->setState(7);  // kept as a number, nothing else changes
    EXPECT_EQ(shelf->state(), 7);
    EXPECT_TRUE(shelf->subviews().empty());
    auto logo = GXControl::control();
    logo->setAccessibilityLabel("Logo");
    shelf->setCustomLogoControl(logo);
    // State 7 in between makes this a real change, since setting the current state again does
    // nothing.
    shelf->setState(1);
    EXPECT_EQ(children(*shelf), (std::vector<GXControl*>{logo.get()}));
    EXPECT_EQ(shelf->accessibilityScreenContent(), "Logo");
}

TEST_P(GXTopShelfScreen, LayoutScalesWithTheScreen) {
    auto shelf = pf::make<GXTopShelfView>();
    double w = at1080() ? 1920 : 1280, h = at1080() ? 450 : 300;
    shelf->setFrame({0, 0, w, h});
    view->addSubview(shelf);
    shelf->layoutIfNeeded();
    // The 1080 frames are 1.5 times the 720 ones: -42 becomes -63 and 268 becomes 402.
    if (at1080()) {
        EXPECT_EQ(shelf->shelf()->frame(), (pf::Rect{0, -63, 1920, 402}));
        EXPECT_EQ(shelf->productImage()->frame(), (pf::Rect{0, 60, 1920, 450}));
    } else {
        EXPECT_EQ(shelf->shelf()->frame(), (pf::Rect{0, -42, 1280, 268}));
        EXPECT_EQ(shelf->productImage()->frame(), (pf::Rect{0, 40, 1280, 300}));
    }
    shelf->setState(GXTopShelfView::kStateError);
    shelf->layoutIfNeeded();
    EXPECT_EQ(shelf->error()->frame(), shelf->bounds());
    // A panel given after the last layout is laid out when its state comes.
    auto panel = GXControl::control();
    shelf->setCustomLogoControl(panel);
    shelf->setState(GXTopShelfView::kStateCustomLogo);
    shelf->layoutIfNeeded();
    EXPECT_EQ(panel->frame(), shelf->bounds());

    // A view whose state changed, and was laid out, off screen places its control once shown.
    auto later = pf::make<GXTopShelfView>();
    later->setFrame({0, 0, w, h});
    later->setState(GXTopShelfView::kStateError);
    later->layoutIfNeeded();
    view->addSubview(later);
    later->layoutIfNeeded();
    EXPECT_EQ(later->error()->frame(), later->bounds());
    // The two texts are placed by the error control's own layout, which has to run before their
    // frames are read.
    shelf->error()->layoutIfNeeded();
    pf::Rect text = shelf->error()->textControl()->frame(), subtext = shelf->error()->subtextControl()->frame();
    if (at1080()) {
        // Again 1.5 times the 720 values, to the nearest pixel: 735 gives 1102.5 and 97 gives
        // 145.5, found here as 1103 and 146.
        EXPECT_EQ(text, (pf::Rect{408, 270, 1103, 75}));
        EXPECT_EQ(subtext, (pf::Rect{408, 146, 1103, 120}));
    } else {
        EXPECT_EQ(text, (pf::Rect{272, 180, 735, 50}));
        EXPECT_EQ(subtext, (pf::Rect{272, 97, 735, 80}));
    }
}

// Each test runs once per value. The code asks only whether the height is 1080, so another value
// would get a width of 1280 and the 720 expectations.
INSTANTIATE_TEST_SUITE_P(Lines, GXTopShelfScreen, testing::Values(720, 1080));
