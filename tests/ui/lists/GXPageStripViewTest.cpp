/*
 * Checks a strip that shows one page in the middle with a neighbour on either side and slides when
 * Left or Right is pressed. Pages serves as both data source and delegate: the strip pulls pages
 * and details from it and reports selections back to it. The tests read the strip's five slots
 * from left to right by page name, so a slide, a reload or a leftover page shows up as a changed
 * list. Slides run on harness time, which the tests advance by slightly more than one slide's
 * length.
 */
#include "ui/lists/GXPageStripView.h"

#include "platform/graphics/PFBasicAnimation.h"
#include "platform/graphics/PFLayer.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controllers/GXViewController.h"
#include "ui/controls/GXDotArrayControl.h"
#include "ui/controls/GXHeaderControl.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Pages 200 x 100, named by their index; a detail control for the middle page when asked.
class Pages final : public pf::Object, public GXPageStripViewDataSource, public GXPageStripViewDelegate {
public:
    explicit Pages(int32_t count) : count(count) {}
    int32_t numberOfPagesInPageStripView(GXPageStripView&) override { return count; }
    // Makes a new control on every call. The name carries the current prefix, so pages made before
    // and after a reload can be told apart even at the same index.
    pf::Ref<GXControl> pageStripViewPageAtIndex(GXPageStripView&, int32_t index) override {
        auto page = GXControl::control();
        page->setName(prefix + std::to_string(index));
        page->setAcceptsFocus(true);
        page->setFrame({0, 0, 200, 100});
        return page;
    }
    // Without details the answer is nullopt, meaning the source offers none, rather than a null
    // control.
    std::optional<pf::Ref<GXControl>> pageStripViewDetailedPageAtIndex(GXPageStripView&, int32_t) override {
        if (!details) return std::nullopt;
        auto detail = GXControl::control();
        detail->setFrame({0, 0, 100, 40});
        return detail;
    }
    std::optional<bool> pageStripViewDidSelectPageAtIndex(GXPageStripView&, int32_t index) override {
        selected.push_back(index);
        return true;
    }
    std::optional<double> yDetailedPagePositionOffsetForPageStripView(GXPageStripView&) override {
        return details ? std::optional<double>(10) : std::nullopt;
    }

    int32_t count;
    bool details = false;
    std::string prefix = "page ";
    std::vector<int32_t> selected;
};

class GXPageStripScreen : public vtest::UIHarnessTest {
protected:
    // The index is set before the data source, so the first load already starts at that page. An
    // index of -1 is allowed and leaves the middle slot empty.
    void show(pf::Ref<Pages> data, int32_t selected = 0) {
        ui();
        pages = data;
        strip = GXPageStripView::pageStripView();
        strip->setSelectedIndex(selected);
        strip->setDelegate(pages);
        strip->setDataSource(pages);
        strip->setFrame({0, 0, 1280, 720});
        auto view = GXControl::control();
        view->setAcceptsFocus(true);
        view->addSubview(strip);
        screen = pf::make<GXViewController>();
        screen->setView(view);
        ui().pushController(screen);
        ui().runUntilIdle();
    }
    static std::string name(GXControl* control) { return control ? control->name() : "-"; }
    std::vector<std::string> slots() {
        return {name(strip->prevPrevControl()), name(strip->prevControl()), name(strip->selectedControl()),
                name(strip->nextControl()), name(strip->nextNextControl())};
    }
    // The midpoint of the frame in the parent's coordinates, comparable with the strip's slot
    // positions.
    static pf::Point centre(GXControl* control) {
        pf::Rect f = control->frame();
        return {f.origin.x + f.size.width / 2, f.origin.y + f.size.height / 2};
    }

    pf::Ref<Pages> pages;
    pf::Ref<GXPageStripView> strip;
    pf::Ref<GXViewController> screen;
};

}  // namespace

// Slots lie half a strip width apart, 1280 / 2 = 640, starting at -640. The neighbours are
// therefore centred on the left and right edges and half visible, while a 200 wide page in an
// outermost slot, such as 1820 to 2020, is wholly out of sight. Page 2 exists here, yet nextNext
// stays empty while the strip is at rest.
TEST_F(GXPageStripScreen, ThePageInTheMiddleHasItsNeighbourBesideItAndLeftStopsAtTheFirst) {
    show(pf::make<Pages>(3));
    EXPECT_EQ(slots(), (std::vector<std::string>{"-", "-", "page 0", "page 1", "-"}));
    std::vector<double> xs;
    for (pf::Point p : {strip->_prevPrevPos(), strip->_prevPos(), strip->_selectedPos(), strip->_nextPos(),
                        strip->_nextNextPos()}) {
        xs.push_back(p.x);
        EXPECT_EQ(p.y, 360);
    }
    EXPECT_EQ(xs, (std::vector<double>{-640, 0, 640, 1280, 1920}));
    EXPECT_EQ(centre(strip->selectedControl()), (pf::Point{640, 360}));
    EXPECT_EQ(centre(strip->nextControl()), (pf::Point{1280, 360}));
    EXPECT_EQ(strip->headerControl()->frame(), pf::Rect(0, 639, 1280, 48));
    EXPECT_EQ(strip->dotControl()->frame(), pf::Rect(0, 44, 1280, 8));
    EXPECT_EQ(name(ui().focusedControl()), "page 0");

    // There is no page before the first, so the press must start no slide and leave both selection
    // and focus alone.
    ui().press(kGXRemoteLeftButton);
    EXPECT_FALSE(strip->isAnimating());
    EXPECT_EQ(strip->selectedIndex(), 0);
    EXPECT_EQ(name(ui().focusedControl()), "page 0");
    ui().press(kGXRemoteSelectButton);
    EXPECT_EQ(pages->selected, (std::vector<int32_t>{0}));
}

TEST_F(GXPageStripScreen, AnEventDuringASlideIsHeldAndReplayedWhenItEnds) {
    show(pf::make<Pages>(5), 1);
    ui().press(kGXRemoteRightButton);
    EXPECT_TRUE(strip->isAnimating());
    EXPECT_EQ(strip->selectedIndex(), 2);
    // The slots already follow the new index while the pages are still moving: page 0 is on its
    // way out in the outermost slot and page 3 is coming in.
    EXPECT_EQ(slots(), (std::vector<std::string>{"page 0", "page 1", "page 2", "page 3", "-"}));
    // The key names the direction in which the pages move, which is opposite to the button
    // pressed.
    auto* slide = dynamic_cast<PFBasicAnimation*>(strip->selectedControl()->layer()->animationForKey("slideLeft"));
    ASSERT_NE(slide, nullptr);
    EXPECT_DOUBLE_EQ(slide->duration(), 0.35);
    ui().press(kGXRemoteLeftButton);  // held, not lost
    EXPECT_EQ(strip->selectedIndex(), 2);
    // 0.4 seconds outlast the 0.35 of the slide, and the held event is replayed within the same
    // step. The slide it starts needs a step of its own before the strip is at rest.
    ui().advance(0.4);
    // The first slide ended (its leaving page is gone) and the held Left slid back.
    EXPECT_EQ(strip->selectedIndex(), 1);
    ui().advance(0.4);
    EXPECT_FALSE(strip->isAnimating());
    EXPECT_EQ(slots(), (std::vector<std::string>{"-", "page 0", "page 1", "page 2", "-"}));
    EXPECT_EQ(name(ui().focusedControl()), "page 1");
}

TEST_F(GXPageStripScreen, ReloadsStartOverAndTheDetailSitsOnTheMiddlePagesLowerEdge) {
    auto data = pf::make<Pages>(3);
    show(data, -1);
    EXPECT_EQ(slots(), (std::vector<std::string>{"-", "-", "-", "page 0", "-"}));
    data->prefix = "new ";
    data->details = true;
    // Changed before reload(), which rebuilds the slots around the new index.
    strip->setSelectedIndex(1);
    strip->reload();
    strip->layoutIfNeeded();
    EXPECT_EQ(slots(), (std::vector<std::string>{"-", "new 0", "new 1", "new 2", "-"}));
    // No page with the old prefix may remain among the subviews; rfind with position 0 matches
    // only at the start of the name.
    for (auto& child : strip->subviews()) EXPECT_EQ(child->name().rfind("page ", 0), std::string::npos);
    ASSERT_NE(strip->descControl(), nullptr);
    // The middle page spans y 310 to 410; its lower edge moved up by 10.
    EXPECT_EQ(centre(strip->descControl()), (pf::Point{640, 320}));
    // Last among the subviews, so the detail is drawn over the page whose edge it overlaps.
    EXPECT_EQ(strip->subviews().back().get(), strip->descControl());
}
