#include "channels/pages/GXAdornedMediaShelfView.h"
#include "channels/pages/KRXActionCollectionView.h"
#include "channels/pages/KRXRelatedPlaybackVideoView.h"
#include "channels/pages/KRXShelfListView.h"

#include "platform/base/IndexPath.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/ui/controls/ArtworkTestSupport.h"
#include "ui/controllers/GXViewController.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controls/KRXImageHeaderView.h"
#include "ui/controls/KRXImageHeaderViewButton.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/lists/GXCursorControl.h"
#include "ui/lists/GXListView.h"
#include "ui/lists/GXMediaShelfView.h"
#include "ui/lists/GXSelectionLozengeLayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using vtest::solidImage;

class FixedControl : public GXControl {
public:
    // Focus is accepted so that the control can stand in for a part the user can move to, such as
    // a list row.
    explicit FixedControl(pf::Size size) : size(size) { setAcceptsFocus(true); }
    pf::Size sizeThatFits(pf::Size) const override { return size; }
    pf::Size size;
};

// Deriving from the image header type is the point here: the shelf list view places such a header
// differently from a plain control of the same size.
class FixedImageHeader final : public KRXImageHeaderView {
public:
    explicit FixedImageHeader(pf::Size size) : size(size) {}
    pf::Size sizeThatFits(pf::Size) const override { return size; }
    pf::Size size;
};

// A list of `count` rows, each taller and wider than a page gives the list.
class Rows final : public pf::Object, public GXListViewDataSource {
public:
    explicit Rows(int32_t count) : count(count) {}
    std::optional<int32_t> numberOfSectionsInList(GXListView&) override { return 1; }
    std::optional<int32_t> listNumberOfRowsInSection(GXListView&, int32_t) override { return count; }
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView&, const pf::IndexPath&) override {
        // A new control is made on each call, so rows never share one.
        return pf::Ref<GXControl>(pf::make<FixedControl>(pf::Size{900, 100}));
    }
    int32_t count;
};

// A child that is not found yields the number of children, which is larger than any real index, so
// it compares as if it were on top.
size_t indexOf(const GXControl& parent, const GXControl* child) {
    const auto& children = parent.subviews();
    return size_t(std::find_if(children.begin(), children.end(), [&](const auto& c) { return c.get() == child; }) -
                  children.begin());
}

class KRXShelfListViewTest : public vtest::UIHarnessTest {
protected:
    // The data source is also kept in the fixture, so it outlives this call however the list holds
    // on to it. A second call replaces it. Reloading comes after the source is set, because the
    // number of items is read from it.
    pf::Ref<GXListView> list(int32_t count) {
        rows = pf::make<Rows>(count);
        auto l = pf::make<GXListView>();
        l->setDataSource(rows);
        l->reload();
        return l;
    }
    pf::Ref<Rows> rows;
};

}  // namespace

TEST_F(KRXShelfListViewTest, LaysOutHeaderListAndShelf) {
    (void)ui();
    struct Case { int32_t items; pf::Rect list; pf::Rect shelf; };
    // One more item makes the list 50 higher, from 110 to 160, although each row control asks for
    // 100. The shelf gives up those 50: it starts at 232 instead of 182, and its top edge stays at
    // 182 + 406 = 232 + 356 = 588.
    for (const Case& test : {Case{2, {347, 64, 587, 110}, {0, 182, 1280, 406}}, Case{3, {347, 64, 587, 160}, {0, 232, 1280, 356}}}) {
        SCOPED_TRACE(test.items);
        auto view = pf::make<KRXShelfListView>();
        view->setHeaderControl(pf::make<FixedControl>(pf::Size{600, 50}));
        view->setCenterShelf(pf::make<GXMediaShelfView>());
        view->setBottomList(list(test.items));
        ASSERT_EQ(view->bottomList()->numberOfItems(), test.items);
        view->setFrame({0, 0, 1280, 720});
        view->layoutSubcontrols();
        EXPECT_EQ(view->bottomList()->frame(), test.list);
        // A plain header is centred, (1280 - 600) / 2 = 340, with its top edge 64 below the top of
        // the view.
        EXPECT_EQ(view->headerControl()->frame(), (pf::Rect{340, 606, 600, 50}));
        EXPECT_EQ(view->centerShelf()->frame(), test.shelf);
    }
    auto imageHeader = pf::make<KRXShelfListView>();
    imageHeader->setHeaderControl(pf::make<FixedImageHeader>(pf::Size{1280, 300}));
    imageHeader->setFrame({0, 0, 1280, 720});
    imageHeader->layoutSubcontrols();
    // An image header sits flush with the top instead: 720 - 300 = 420.
    EXPECT_EQ(imageHeader->headerControl()->frame(), (pf::Rect{0, 420, 1280, 300}));
}

TEST_F(KRXShelfListViewTest, StackingAndTheCursorAroundTheList) {
    auto view = pf::make<KRXShelfListView>();
    view->setFrame({0, 0, 1280, 720});
    auto screen = pf::make<GXViewController>();
    screen->setView(view);
    ui().pushController(screen);
    ui().settle();
    view->setCenterShelf(pf::make<GXMediaShelfView>());
    view->setBottomList(list(2));
    GXListView* bottom = view->bottomList();
    // The list brings two cursors of its own, and the view has to place them at different depths,
    // so both must exist before the order is compared.
    ASSERT_TRUE(bottom->cursor() && bottom->backingCursor());
    EXPECT_EQ(view->subviews().back().get(), bottom->cursor()) << "the lozenge is on top";
    EXPECT_LT(indexOf(*view, bottom->backingCursor()), indexOf(*view, bottom));
    EXPECT_LT(indexOf(*view, view->centerShelf()), indexOf(*view, bottom));
    // From back to front the list is followed by the view's own cursor, and the list's cursor lies
    // above that.
    EXPECT_LT(indexOf(*view, bottom), indexOf(*view, view->cursor()));

    std::vector<GXControl*> before;
    for (const auto& c : view->subviews()) before.push_back(c.get());
    // The getter returns a plain pointer, so it is wrapped in a new reference, which also keeps
    // the shelf alive during the call.
    view->setCenterShelf(pf::Ref<GXMediaShelfView>(view->centerShelf()));
    view->setBottomList(pf::Ref<GXListView>(bottom));
    std::vector<GXControl*> after;
    for (const auto& c : view->subviews()) after.push_back(c.get());
    EXPECT_EQ(after, before) << "setting the same part keeps the stacking order";

    view->setFocusedControl(bottom);
    // While the list has focus its own cursor marks the place, so the view's cursor goes inactive.
    // Focus on the shelf brings it back.
    EXPECT_TRUE(view->cursor()->cursorInactive());
    view->setFocusedControl(view->centerShelf());
    EXPECT_FALSE(view->cursor()->cursorInactive());
}

TEST(KRXActionCollectionView, CentresTheContentBetweenShelfBandAndHeader) {
    struct Case { bool header; pf::Rect content; };
    // The content keeps its height of 200 but is stretched from width 0 to the full 1280. The
    // header lowers its middle from 421 to 387, while the shelf stays where it is.
    for (const Case& test : {Case{false, {0, 321, 1280, 200}}, Case{true, {0, 287, 1280, 200}}}) {
        SCOPED_TRACE(test.header);
        auto view = pf::make<KRXActionCollectionView>();
        if (test.header) view->setHeaderControl(pf::make<FixedControl>(pf::Size{600, 50}));
        view->setContent(pf::make<FixedControl>(pf::Size{0, 200}));
        view->setBottomShelf(pf::make<GXMediaShelfView>());
        view->setFrame({0, 0, 1280, 720});
        view->layoutSubcontrols();
        EXPECT_EQ(view->content()->frame(), test.content);
        // The shelf is centred by its width: (1280 - 830) / 2 = 225.
        EXPECT_EQ(view->bottomShelf()->frame(), (pf::Rect{225, 58, 830, 100}));
        if (test.header) {
            EXPECT_EQ(view->headerControl()->frame().origin, (pf::Point{340, 634}));
        }
        EXPECT_LT(indexOf(*view, view->content()), indexOf(*view, view->bottomShelf()));
        EXPECT_LT(indexOf(*view, view->bottomShelf()), indexOf(*view, view->cursor()));
    }
}

class GXAdornedMediaShelfViewTest : public vtest::UIHarnessTest {
protected:
    // The screen size is chosen here, before a test first calls ui() or builds a view.
    void SetUp() override { useSize(1920, 1080); }
    static pf::Ref<GXTextControl> text(const std::string& s) {
        auto control = GXTextControl::textControl();
        control->setTextWithAttributes(s, GXTextAttributesForFontStyle(30, 0, nullptr, 0, 1));
        return control;
    }
    static pf::Ref<GXImageControl> picture(int width, int height) {
        auto control = GXImageControl::imageControl();
        control->setImageAsContents(solidImage(width, height));
        return control;
    }
};

TEST_F(GXAdornedMediaShelfViewTest, LaysOutTheAdornmentsAboveTheShelf) {
    (void)ui();
    auto view = pf::make<GXAdornedMediaShelfView>();
    view->setTitle(text("Shelf title"));
    auto button = pf::make<KRXImageHeaderViewButton>();
    button->setTitle("Go");
    view->setActionButton(button);
    view->setLogoImage(picture(100, 50));
    view->setMediaShelf(pf::make<GXMediaShelfView>());
    view->setFrame({0, 0, 1920, 600});
    view->layoutSubcontrols();
    pf::Rect title = view->title()->frame();
    EXPECT_EQ(title.origin.x, 95);
    // The title and the logo share a top edge: 516 + 50 is also 566, which is 34 below the top of
    // the 600 high view.
    EXPECT_EQ(title.origin.y + title.size.height, 566);
    EXPECT_EQ(view->actionButton()->frame().size.width, 318);
    // The logo keeps its picture's size and ends 50 short of the right edge: 1770 + 100 = 1870.
    EXPECT_EQ(view->logoImage()->frame(), (pf::Rect{1770, 516, 100, 50}));
    EXPECT_EQ(view->mediaShelf()->frame().origin.y, 10);
    EXPECT_EQ(view->defaultFocus(), view->mediaShelf());

    view->setTitleImage(picture(400, 120));
    view->layoutSubcontrols();
    pf::Rect image = view->titleImage()->frame();
    // A title image has a top edge of its own, 535, lower than that of the title text.
    EXPECT_EQ(image.origin.y + image.size.height, 535);

    auto background = picture(2500, 300);
    view->setBackgroundImage(background);
    view->layoutSubcontrols();
    // The background is added last yet must be the first child, or it would cover the other parts.
    EXPECT_EQ(view->subviews().front(), background) << "the background goes to the back";
    // The picture is 2500 wide, but its frame stops at the view's 1920 while the height of 300 is
    // kept.
    EXPECT_EQ(background->frame(), (pf::Rect{0, 0, 1920, 300}));
}

TEST_F(GXAdornedMediaShelfViewTest, WithoutAShelfALoadCompletesAtOnce) {
    (void)ui();
    auto view = pf::make<GXAdornedMediaShelfView>();
    std::vector<GXControl*> completed;
    view->loadWithCompletionBlock([&](GXControl* cell) { completed.push_back(cell); });
    // The block has to run before the load call returns, with the view itself as the argument,
    // since there is no shelf to wait for.
    EXPECT_EQ(completed, (std::vector<GXControl*>{view.get()}));
    // With no shelf to pass them on to, these calls must simply return; nothing else is expected
    // of them.
    view->cancelContainerViewLoad();
    view->setReadyToDisplay();
    view->setIgnoreLoadAndDisplayOnDemand();
    view->setIgnoreLoadAndDisplayOnDemandDisableAnimations(true);
    view->setSubtitle(text("Sub"));
    EXPECT_EQ(view->accessibilityControls().count(), 1);
}

class KRXRelatedPlaybackVideoViewTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override { useSize(1920, 1080); }
};

// A 4:3 picture, a status line 30 high and a summary 100 high, in a tile offered 300 wide.
TEST_F(KRXRelatedPlaybackVideoViewTest, StacksStatusImageTitleAndSummary) {
    (void)ui();
    auto tile = pf::make<KRXRelatedPlaybackVideoView>();
    auto image = GXImageControl::imageControl();
    image->setImageAsContents(solidImage(400, 300));
    // The observer is limited to this tile and removed straight after the image is set, so the
    // count of one belongs to that setter alone.
    auto observed = 0;
    auto token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        kGXControlFocusCursorFrameChangedNotification, tile.get(), nullptr, [&](pf::Notification*) { ++observed; });
    tile->setImageView(image);
    pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
    EXPECT_EQ(observed, 1);
    tile->setStatusTextView(pf::make<FixedControl>(pf::Size{532, 30}));
    tile->setTitleView(pf::make<FixedControl>(pf::Size{400, 40}));
    tile->setSummaryView(pf::make<FixedControl>(pf::Size{532, 100}));
    // The tile answers 532 although 300 was offered. At that width a 4:3 picture is 399 high, and
    // the parts with their gaps add up from the bottom: 100 + 42 + 40 + 27 + 399 + 18 + 30 = 656.
    EXPECT_EQ(tile->sizeThatFits({300, 0}), (pf::Size{532, 656}));
    tile->setFrame({0, 0, 532, 656});
    tile->layoutSubcontrols();
    EXPECT_EQ(tile->statusTextView()->frame().origin, (pf::Point{0, 626}));
    EXPECT_EQ(tile->imageView()->frame(), (pf::Rect{0, 209, 532, 399}));
    EXPECT_EQ(tile->titleView()->frame(), (pf::Rect{0, 142, 400, 40}));
    pf::Rect summary = tile->summaryView()->frame();
    // The summary is the lowest part, so its top edge at 100 equals its fitted height.
    EXPECT_EQ(summary.origin.y + summary.size.height, 100);
    // Comparing the position with its own floor checks that the divider lies on a whole unit,
    // without fixing where it is.
    EXPECT_EQ(tile->dividerView()->frame().origin.y, std::floor(tile->dividerView()->frame().origin.y));
    EXPECT_FALSE(tile->accessibilityOutputsRange());
}
