/*
 * Lays out menu views with a list column, an optional title, description, header, preview, spinner
 * and error text, and checks the resulting frames and the movement of focus. The fixture puts a
 * right-hand menu with six rows on a full-size screen and lets it settle. A test then changes one
 * part and calls layoutIfNeeded() before it reads a frame. The y axis points up, so a frame's
 * origin is its lower edge and a title or header takes height off the list's top.
 */
#include "ui/lists/GXMediaMenuView.h"

#include "platform/services/KRXNormalization.h"
#include "tests/ui/lists/MenuTestSupport.h"
#include "ui/controls/GXScrollControl.h"
#include "ui/controls/GXTabControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/lists/GXListView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXSelectionLozengeLayer.h"

#include <cmath>

#include <gtest/gtest.h>

namespace {

// A control of a fixed fitting size (zero: it answers nothing of its own).
class Sized final : public GXControl {
public:
    // Accepting focus matters where the control serves as a preview: the group key test moves the
    // focus onto it.
    explicit Sized(pf::Size size) : _size(size) { setAcceptsFocus(true); }
    // Ignores the size offered, so a test can hand the menu a control that is larger than its
    // place.
    pf::Size sizeThatFits(pf::Size) const override { return _size; }

private:
    pf::Size _size;
};

class Rows final : public pf::Object, public GXListViewDataSource {
public:
    // Six rows whatever the section, so that an arrow key has somewhere to go from the first row.
    std::optional<int32_t> listNumberOfRowsInSection(GXListView&, int32_t) override { return 6; }
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView&, const pf::IndexPath& p) override {
        auto row = GXMenuItem::control();
        row->setText("Row " + std::to_string(p.row()));
        return pf::Ref<GXControl>(row);
    }
};

class GXMenuViewScreen : public vtest::MenuScreen {
protected:
    // Alignment 2 puts the column at the right, which leaves the left part of the screen for a
    // preview.
    pf::Ref<GXMediaMenuView> present(int32_t alignment = 2) {
        ui();
        auto menu = pf::make<GXMediaMenuView>(alignment);
        menu->setFrame({0, 0, 1280 * scale(), 720 * scale()});
        // The fixture keeps a reference of its own, so the data source lives as long as the test
        // does.
        rows = pf::make<Rows>();
        menu->list()->setDataSource(rows);
        auto screen = pf::make<GXViewController>();
        screen->setView(menu);
        ui().pushController(screen);
        ui().settle();
        return menu;
    }
    // Turns a normalised height back into screen units. Rounding to 1/1024 removes the float noise
    // of the conversion, so that whole numbers such as 15 can be compared exactly.
    static double space(float normalised) { return std::round(KRXNormToHeight(normalised) * 1024) / 1024; }

    pf::Ref<Rows> rows;
};

}  // namespace

TEST_F(GXMenuViewScreen, TheListColumnStandsByAlignmentUnderTheTitle) {
    auto menu = present();
    EXPECT_EQ(menu->listFrame(), pf::Rect(681, 48, 535, 647)) << "no title: the list starts 23 under the top";
    menu->setTitle("Movies");
    menu->layoutIfNeeded();
    // The lower edge stays at 48 and the top comes down: 48 + 647 = 695 without a title, 48 + 576
    // = 624 with one.
    EXPECT_EQ(menu->listFrame(), pf::Rect(681, 48, 535, 576));
    EXPECT_EQ(menu->accessibilityLabel(), "Movies");

    struct Case {
        int32_t alignment;
        double x;
    };
    // Alignment 1 centres the column: (1280 - 535) / 2 = 372.5, which stands at 372. These views
    // are on no screen, so their layout is called directly.
    for (const Case& c : {Case{0, 106}, Case{1, 372}}) {
        auto view = pf::make<GXMenuView>(c.alignment);
        view->setFrame({0, 0, 1280, 720});
        view->layoutSubcontrols();
        EXPECT_EQ(view->listFrame().origin.x, c.x) << c.alignment;
    }
    // The subviews stand as title, backing, scroller, cursor.
    ASSERT_GE(menu->subviews().size(), 4u);
    // The order of the subviews is also their drawing order. The cursor comes after the scroller,
    // so positions 2 and 3 are fixed here and a view inserted before them would fail the test.
    EXPECT_EQ(menu->subviews()[2].get(), menu->scroller());
    EXPECT_EQ(menu->subviews()[3].get(), static_cast<GXControl*>(menu->list()->cursor()));
}

TEST_F(GXMenuViewScreen, AnEmptyDescriptionSitsOnTheTitle) {
    auto menu = present();
    menu->setTitle("Movies");
    // An empty description still makes a control, but one that takes no height, so its lower edge
    // falls on the title's.
    menu->setMenuDescription("");
    menu->layoutIfNeeded();
    double edge = menu->titleControl()->frame().origin.y;
    EXPECT_EQ(menu->menuDescriptionControl()->frame().origin.y, edge);
    // The scroller starts 23 + 25 (the lozenge's glow) up and ends 25 under the list top.
    pf::Rect l = menu->listFrame();
    // With an edge of 685, for example, this gives 23 + 626 - 25 = 623 + 1 = 624. The part inside
    // is rounded up to a whole unit before the glow comes off.
    EXPECT_EQ(l.origin.y + l.size.height, 23 + std::ceil(edge - 23 - 36) - 25);
    // An absent description differs from an empty one: it removes the control.
    menu->setMenuDescription(std::nullopt);
    EXPECT_FALSE(menu->menuDescriptionControl());
}

TEST_F(GXMenuViewScreen, HeadersTakeTheirSpacesAndShortenTheList) {
    auto menu = present();
    menu->setListHeader(pf::make<Sized>(pf::Size(535, 40)));
    menu->layoutIfNeeded();
    // The header has the column's x and width. Its lower edge is at 643 and the list ends at 48 +
    // 570 = 618, which leaves 25 between them.
    EXPECT_EQ(menu->listHeader()->frame(), pf::Rect(681, 643, 535, 40));
    EXPECT_EQ(menu->listFrame(), pf::Rect(681, 48, 535, 570));

    auto tabbed = pf::make<GXMediaMenuView>(2);
    // A tab control as header brings its own spaces, taken over when the header is set.
    tabbed->setListHeader(pf::make<GXTabControl>());
    EXPECT_EQ(space(tabbed->headerSpaceAbove()), 15);
    EXPECT_EQ(space(tabbed->headerSpaceBelow()), 25);
    auto chosen = pf::make<GXMediaMenuView>(2);
    // The space above is chosen before the header arrives. The tab control must then leave it
    // alone and may fill in only the one below.
    chosen->setHeaderSpaceAbove(float(KRXNormFromHeight(10, 0)));
    chosen->setListHeader(pf::make<GXTabControl>());
    EXPECT_EQ(space(chosen->headerSpaceAbove()), 10) << "a caller's space stays";
    EXPECT_EQ(space(chosen->headerSpaceBelow()), 25);
}

TEST_F(GXMenuViewScreen, TabHeaderSpacesAt1080Lines) {
    // Set before the views are made; the spaces are those of 720 lines times 1.5 with halves going
    // up: 22.5 gives 23 and 37.5 gives 38.
    useLines(1080);
    ui();
    auto tabbed = pf::make<GXMediaMenuView>(2);
    tabbed->setListHeader(pf::make<GXTabControl>());
    EXPECT_EQ(space(tabbed->headerSpaceAbove()), 23);
    EXPECT_EQ(space(tabbed->headerSpaceBelow()), 38);
}

TEST_F(GXMenuViewScreen, ThePreviewKeepsInsideItsBox) {
    auto menu = present();
    menu->setPreview(pf::make<Sized>(pf::Size(400, 300)));
    menu->layoutIfNeeded();
    // Centred in a box of 666 x 720: (666 - 400) / 2 = 133 and (720 - 300) / 2 = 210.
    EXPECT_EQ(menu->preview()->frame(), pf::Rect(133, 210, 400, 300));
    // A preview that answers no size of its own gets the whole box, and so does one that would not
    // fit: 700 is more than 666.
    menu->setPreview(pf::make<Sized>(pf::Size(0, 0)));
    menu->layoutIfNeeded();
    EXPECT_EQ(menu->preview()->frame(), pf::Rect(0, 0, 666, 720));
    menu->setPreview(pf::make<Sized>(pf::Size(700, 300)));
    menu->layoutIfNeeded();
    EXPECT_EQ(menu->preview()->frame(), pf::Rect(0, 0, 666, 720)) << "wider than the box";

    // A centred column has no preview area, so both setters leave nothing behind, and the label
    // reads back empty.
    auto centred = pf::make<GXMediaMenuView>(1);
    centred->setPreview(pf::make<Sized>(pf::Size(400, 300)));
    centred->setPreviewLabel("Label");
    EXPECT_FALSE(centred->preview());
    EXPECT_EQ(centred->previewLabel(), "");
}

TEST_F(GXMenuViewScreen, AnErrorReplacesTheSpinnerCentredOnTheList) {
    auto menu = present();
    // The header shortens the list, so its centre differs from the screen's and the check below
    // can tell the two apart.
    menu->setListHeader(pf::make<Sized>(pf::Size(535, 40)));
    menu->setShowListSpinner(true);
    ASSERT_TRUE(menu->listSpinner());
    menu->setListErrorAttributes("Nothing here", pf::Value());
    EXPECT_FALSE(menu->listSpinner());
    // The flag goes down with the spinner, so the two do not disagree while the error stands.
    EXPECT_FALSE(menu->showListSpinner());
    menu->layoutIfNeeded();
    pf::Rect e = menu->listError()->frame();
    pf::Rect l = menu->listFrame();
    // A tolerance of 1 allows for rounding the text's frame to whole units.
    EXPECT_NEAR(e.origin.x + e.size.width / 2, l.origin.x + l.size.width / 2, 1);
    EXPECT_NEAR(e.origin.y + e.size.height / 2, l.origin.y + l.size.height / 2, 1);
    menu->setListErrorAttributes(std::nullopt, pf::Value());
    EXPECT_FALSE(menu->listError());
}

TEST_F(GXMenuViewScreen, GroupKeysToggleTheFocusOnKeyDownAndArrowsMoveRows) {
    auto menu = present();
    // The group keys need a second place for the focus; without a preview there would be nothing
    // to go to.
    menu->setPreview(pf::make<Sized>(pf::Size(400, 300)));
    ui().settle();
    ASSERT_TRUE(menu->_listIsFocused());
    // Cleared just before the key press, so the sounds of building the screen do not mix with the
    // single one expected.
    ui().clearRecords();
    ui().press(kGXRemoteDownButton);
    ui().settle();
    EXPECT_EQ(menu->list()->selection(), 1);
    EXPECT_EQ(ui().soundsPlayed(), std::vector<int32_t>{15});

    // The action value tells the halves of a key press apart: 0 is the release, 1 the press. Were
    // both acted on, one press would ask for two moves.
    ui().postEvent(GXEvent::eventWithActionValue(kGXNextGroupKey, 0));
    ui().settle();
    EXPECT_TRUE(menu->_listIsFocused()) << "a key-up is left to the base";
    ui().postEvent(GXEvent::eventWithActionValue(kGXNextGroupKey, 1));
    ui().settle();
    EXPECT_EQ(menu->focusedControl(), menu->preview());
    ui().postEvent(GXEvent::eventWithActionValue(kGXPreviousGroupKey, 1));
    ui().settle();
    EXPECT_TRUE(menu->_listIsFocused());
}
