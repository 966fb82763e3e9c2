/*
 * Checks where a photo browser puts its header, scrolling grid and cursor, what each style
 * changes, and how focus reaches a photo far down the grid. The fixture's show builds a browser,
 * feeds its grid from a source of plain focusable controls and pushes it as the screen, after
 * which the tests read frames and child order. Tests that loop over styles pop the controller
 * before they show the next one. The fixture owns the data source, because the grid is handed only
 * a weak reference to it.
 */
#include "photos/KRXPhotoBrowserView.h"

#include "photos/GXPhotoBrowserBannerButton.h"
#include "photos/GXPhotoBrowserHeaderControl.h"
#include "platform/services/KRXNormalization.h"
#include "tests/photos/PhotoViewScreen.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controllers/GXViewController.h"
#include "ui/controls/GXContextMenuControl.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controls/GXPanelControl.h"
#include "ui/controls/GXScrollControl.h"
#include "ui/core/window/GXScreen.h"
#include "ui/lists/GXCursorControl.h"
#include "ui/lists/GXGridView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Square focusable thumbnails, seven to a row.
class Thumbnails final : public pf::Object, public GXGridViewDataSource {
public:
    explicit Thumbnails(int32_t count) : count(count) {}
    std::optional<int32_t> numberOfItemsInGrid(GXGridView&) override { return count; }
    std::optional<int32_t> numberOfColumnsInGrid(GXGridView&) override { return 7; }
    // Makes a new control on every call, so identity cannot be compared between calls; the name
    // carries the index instead. Accepting focus is what lets a photo be focused in the grid.
    std::optional<pf::Ref<GXControl>> gridItemAtIndex(GXGridView&, int32_t index) override {
        auto control = GXControl::control();
        control->setAcceptsFocus(true);
        control->setName("photo " + std::to_string(index));
        return control;
    }
    int32_t count;
};

class PhotoBrowserViewTest : public vtest::UIHarnessTest {
protected:
    pf::Ref<KRXPhotoBrowserView> show(int32_t style, int32_t photos = 30) {
        ui();
        view = KRXPhotoBrowserView::photoBrowserViewWithStyle(style);
        view->headerView()->setTitle("Holidays");
        source = pf::make<Thumbnails>(photos);
        // Item sizes are given as normalized values, converted from 146 design units at the 720
        // reference, so the same call serves both screen sizes.
        view->gridView()->setItemHeight(float(KRXNormFromHeight(146, kKRXReferenceResolution720)));
        view->gridView()->setColumnWidth(float(KRXNormFromWidth(146, kKRXReferenceResolution720)));
        view->gridView()->setDataSource(pf::IWeak<GXGridViewDataSource>(source));
        // Pushed last, when title, item sizes and data source are in place, so the first layout
        // already has its content.
        pushPhotoViewScreen(ui(), view);
        return view;
    }
    static bool contains(const std::vector<pf::Ref<GXControl>>& controls, const GXControl* control) {
        for (const auto& c : controls)
            if (c.get() == control) return true;
        return false;
    }

    pf::Ref<KRXPhotoBrowserView> view;
    // Keeps the data source alive for the grid. A second call to show replaces it together with
    // the view.
    pf::Ref<Thumbnails> source;
};

class PhotoBrowserViewSizes : public PhotoBrowserViewTest, public testing::WithParamInterface<int> {
protected:
    // Multiplying before dividing keeps the integer arithmetic exact: 720 * 16 / 9 = 1280 and 1080
    // * 16 / 9 = 1920, whereas 16 / 9 on its own would be 1. This runs before the test body, so
    // the size is set before show calls ui().
    void SetUp() override { useSize(GetParam() * 16 / 9, GetParam()); }
};

}  // namespace

TEST_P(PhotoBrowserViewSizes, HeaderSitsOnTopOfTheScrollingGrid) {
    const double scale = GetParam() / 720.0;
    // The faces style is left out because its header lives inside the scrolling content; it has a
    // test of its own.
    for (int32_t style : {0, 1, 2, 3}) {
        SCOPED_TRACE("style " + std::to_string(style));
        show(style);
        const double headerHeight = view->headerView()->frame().size.height;
        // The header is 100 high at 720 lines and 150 at 1080. Both sides are floored because the
        // laid out height may carry a fraction.
        EXPECT_EQ(std::floor(100 * scale), std::floor(headerHeight));
        EXPECT_EQ(view->headerView()->parent(), view.get());
        // With y growing upward, the header touches the top edge when its origin is the screen
        // height less its own height.
        EXPECT_DOUBLE_EQ(GetParam() - headerHeight, view->headerView()->frame().origin.y);
        const pf::Rect scroll = view->scrollControl()->frame();
        EXPECT_DOUBLE_EQ(std::floor(96 * scale), scroll.origin.x);
        EXPECT_DOUBLE_EQ(std::floor(36 * scale), scroll.origin.y);
        EXPECT_DOUBLE_EQ(std::floor(1088 * scale), scroll.size.width);
        EXPECT_DOUBLE_EQ(std::floor(GetParam() - headerHeight - 36 * scale), scroll.size.height);
        // Header, scroll control, cursor, in that order.
        const auto& children = view->subviews();
        ASSERT_EQ(3u, children.size());
        EXPECT_EQ(view->headerView(), children[0].get());
        EXPECT_EQ(view->scrollControl(), children[1].get());
        EXPECT_EQ(view->cursorControl(), children[2].get());
        EXPECT_EQ(view->gridView()->parent(), view->scrollControl()->content());
        EXPECT_EQ(view->focusedControl(), view->scrollControl());
        // Takes this browser off the stack so the next style is not shown on top of it.
        ui().stack().popController();
        ui().settle();
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, PhotoBrowserViewSizes, testing::Values(720, 1080));

TEST_F(PhotoBrowserViewTest, StylesSetTitleCountGapsAndTheSlideshowButton) {
    struct Case {
        int32_t style;
        bool slideshow, count;
        std::string title;
        double horizontalGap, verticalGap;
    };
    // The show method sets the title to Holidays for every style, yet styles 3 and 4 report a
    // title of their own and hide the count.
    for (const Case& c : {Case{0, false, true, "Holidays", 14, 13}, Case{1, true, true, "Holidays", 14, 13},
                          Case{2, true, true, "Holidays", 14, 13}, Case{3, false, false, "PhotoEvents", 38, 1},
                          Case{4, false, false, "PhotoFaces", 10, 26}}) {
        SCOPED_TRACE("style " + std::to_string(c.style));
        show(c.style);
        EXPECT_EQ(c.style, view->style());
        // The button pointer is null in styles without a slideshow, so code that uses it must
        // check first.
        EXPECT_EQ(c.slideshow, view->slideshowButton() != nullptr);
        EXPECT_EQ(c.count, view->headerView()->displaysCount());
        EXPECT_EQ(c.title, view->headerView()->title());
        EXPECT_NEAR(KRXNormFromWidth(c.horizontalGap, kKRXReferenceResolution720), view->gridView()->horizontalGap(), 1e-6);
        EXPECT_NEAR(KRXNormFromHeight(c.verticalGap, kKRXReferenceResolution720), view->gridView()->verticalGap(), 1e-6);
        ui().stack().popController();
        ui().settle();
    }
}

TEST_F(PhotoBrowserViewTest, FacesHeaderScrollsWithTheGridAboveASpacer) {
    show(KRXPhotoBrowserViewStyleFaces);
    // The scroll control covers the whole view here, since no header stands above it as a separate
    // child.
    EXPECT_EQ(view->bounds(), view->scrollControl()->frame());
    const auto& children = view->subviews();
    ASSERT_EQ(2u, children.size());
    EXPECT_EQ(view->scrollControl(), children[0].get());
    EXPECT_EQ(view->cursorControl(), children[1].get());
    GXControl* content = view->scrollControl()->content();
    ASSERT_NE(nullptr, content);
    const auto& inside = content->subviews();
    // The size check is fatal on purpose: the lines below index three children.
    ASSERT_EQ(3u, inside.size());
    EXPECT_EQ(view->headerView(), inside[0].get());
    EXPECT_EQ(view->gridView(), inside[1].get());
    auto* spacer = dynamic_cast<GXSpacerControl*>(inside[2].get());
    ASSERT_NE(nullptr, spacer);
    EXPECT_FLOAT_EQ(72, spacer->pixels());
    // Margins along the grid's side edges, as fractions of its width.
    EXPECT_FLOAT_EQ(0.0703125f, view->gridView()->leftMargin());
    EXPECT_FLOAT_EQ(0.0703125f, view->gridView()->rightMargin());
    EXPECT_FLOAT_EQ(0, view->scrollControl()->edgeFadePercentage());
    // The header is above the grid in the content (y grows upward).
    EXPECT_GT(view->headerView()->frame().origin.y, view->gridView()->frame().origin.y);
}

TEST_F(PhotoBrowserViewTest, FocusingAnIndexFocusesThatPhotoAndScrollsToIt) {
    // With seven to a row, photo 150 is in row 21 counted from zero (21 * 7 = 147). That is far
    // below the few rows that fit at the start, so the grid has to scroll before the photo can be
    // seen.
    show(KRXPhotoBrowserViewStyleAlbum, 200);
    view->focusControlAtIndex(150);
    ui().settle();
    // The grid returns a control only if one exists for that index, so a non-null result already
    // shows that the grid brought the photo in.
    GXControl* focused = view->gridView()->visibleControlAtIndex(150);
    ASSERT_NE(nullptr, focused);
    EXPECT_EQ(150, view->gridView()->selectedIndex());
    // Both frames are taken in screen pixels, since the photo's own frame is relative to the
    // moving content. One pixel of slack allows for rounding at the edges.
    const pf::Rect onScreen = ui().pixelFrame(*focused);
    const pf::Rect scroll = ui().pixelFrame(*view->scrollControl());
    EXPECT_GE(onScreen.origin.y, scroll.origin.y - 1);
    EXPECT_LE(onScreen.origin.y + onScreen.size.height, scroll.origin.y + scroll.size.height + 1);
}
