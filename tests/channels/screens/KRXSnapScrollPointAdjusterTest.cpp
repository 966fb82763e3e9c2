/*
 * Puts a scroller with tall content and a focused row on screen and asks the adjuster which
 * position it would scroll to, given a proposed one. The adjuster either hands the proposal back
 * or moves the content's top to the top of the scroller. Pages are pushed and settled first,
 * because the answer depends on which control has focus. The last test covers the static maker
 * that hands out adjusters.
 */
#include "channels/screens/KRXSnapScrollPointAdjuster.h"

#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controllers/GXContentController.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXScrollControl.h"
#include "ui/core/controls/GXControl.h"

#include <gtest/gtest.h>

namespace {

// Content that wants to be 1000 high, whatever the scroller offers.
class TallContent final : public GXControl {
public:
    pf::Size sizeThatFits(pf::Size) const override { return {600, 1000}; }
};

// On screen: a scroller 400 high over content 1000 high (anchor y 0.5), with a focused row whose
// lower edge sits `depth` below the content's top, and optionally a focusable control above it.
struct Page {
    pf::Ref<GXControl> view = pf::make<GXControl>();
    pf::Ref<GXScrollControl> scroller = pf::make<GXScrollControl>();
    pf::Ref<GXControl> content = pf::make<TallContent>();
    pf::Ref<GXControl> row = pf::make<GXControl>();

    // The y axis points up, so a row at 1000 - depth has its lower edge depth below the content's
    // top: a depth of 200 puts it at 800 to 880. The optional header at 920 to 980 lies above
    // that.
    Page(vtest::UIHarness& ui, double depth, int above) {
        view->setAcceptsFocus(true);
        scroller->setFrame({0, 0, 600, 400});
        scroller->setAcceptsFocus(true);
        content->setAcceptsFocus(true);
        row->setAcceptsFocus(true);
        row->setFrame({0, 1000 - depth, 600, 80});
        content->addSubview(row);
        if (above) {
            auto header = pf::make<GXControl>();
            header->setAcceptsFocus(true);
            header->setIgnoreDirectionalInfoForFocus(above == 2);
            header->setFrame({0, 920, 600, 60});
            content->addSubview(header);
        }
        // Focus has to land on the row when the page is pushed, although the content and the
        // header accept it too.
        content->setDefaultFocus(row.get());
        scroller->setContent(content);
        view->addSubview(scroller);
        ui.stack().pushController(GXController::controllerWithContentControl(view));
        ui.settle();
        // The scroller laid the content out; the test's geometry holds again.
        content->setFrame({0, 0, 600, 1000});
        row->setFrame({0, 1000 - depth, 600, 80});
    }
};

class KRXSnapScrollPointAdjusterTest : public vtest::UIHarnessTest {};

TEST_F(KRXSnapScrollPointAdjusterTest, SnapsTheContentTopOnlyNearTheTopWithNothingAboveToFocus) {
    auto adjuster = pf::make<KRXSnapScrollPointAdjuster>();
    const pf::Point proposed{123, 456};
    // The y is that of the content's middle, as the anchor is 0.5: 500 - 600 = -100. The content
    // then spans -600 to 400, its top level with the scroller's. The x is kept from the proposal.
    const pf::Point snapped{123, 0.5 * 1000 + (400 - 1000)};
    struct Case {
        const char* name;
        double depth;
        int above;  // 0 none, 1 a plain focusable control, 2 a header taking focus regardless of direction
        pf::Point expected;
    } cases[] = {
        {"near the top, nothing above", 200, 0, snapped},
        {"more than a screenful down", 500, 0, proposed},
        {"near the top, a row above", 200, 1, proposed},
        {"near the top, only a direction-blind header above", 200, 2, snapped},
    };
    for (const Case& c : cases) {
        Page page(ui(), c.depth, c.above);
        // The cases mean nothing unless the row has focus, so this is settled before the adjuster
        // is asked.
        ASSERT_EQ(page.content->focusedControl(), page.row.get()) << c.name;
        EXPECT_EQ(adjuster->scrollControlAdjustedScrollPosition(*page.scroller, proposed), c.expected) << c.name;
    }
}

TEST_F(KRXSnapScrollPointAdjusterTest, LeavesAPageWithoutFocusOrContentAlone) {
    auto adjuster = pf::make<KRXSnapScrollPointAdjuster>();
    // A scroller without content has no top to snap to, so the proposal comes back unchanged.
    auto empty = pf::make<GXScrollControl>();
    empty->setFrame({0, 0, 600, 400});
    EXPECT_EQ(adjuster->scrollControlAdjustedScrollPosition(*empty, {1, 2}), (pf::Point{1, 2}));

    Page page(ui(), 200, 0);
    // At this depth the page would snap, as in the first case above; taking the row away is what
    // makes the difference.
    page.row->removeFromSuperview();
    ui().settle();
    EXPECT_EQ(adjuster->scrollControlAdjustedScrollPosition(*page.scroller, {1, 2}), (pf::Point{1, 2}));
}

TEST(KRXSnapScrollPointAdjuster, TheInstalledMakerGivesEachScrollerItsOwnAdjuster) {
    KRXSnapScrollPointAdjuster::installMaker();
    auto maker = KRXSnapScrollPointAdjusterInterface::maker();
    ASSERT_TRUE(maker);
    auto first = maker();
    auto second = maker();
    // The maker is static, so it is cleared before the assertions: a failing ASSERT would
    // otherwise leave it set for later tests.
    KRXSnapScrollPointAdjusterInterface::setMaker(nullptr);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.get(), second.get());
}

}  // namespace
