/*
 * Checks the table view's geometry and accessibility text against a small fixed data source. The y
 * axis grows upwards, so the header has the largest y and the rows step down from it. Standings
 * answers both the data source and the delegate calls from fields that a test sets before it calls
 * table(). That helper attaches the data, sets the frame and runs the layout, after which the
 * tests read frames and items from the rows.
 */
#include "ui/lists/GXTableView.h"

#include "tests/support/ui/UIHarnessTest.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Two columns of 100 and 60 points, a 30-high header and rows of 20; every item a labelled
// control 20 wide and 10 high.
class Standings final : public pf::Object, public GXTableViewDataSource, public GXTableViewDelegate {
public:
    int32_t numberOfRowsInTableView(GXTableView&) override { return rows; }
    int32_t numberOfColumnsInTableView(GXTableView&) override { return 2; }
    // Either both columns have a header or the header row is gone altogether.
    int32_t numberOfHeaderColumnsInTableView(GXTableView&) override { return headers ? 2 : 0; }
    pf::Ref<GXControl> tableViewItemForRowInColumn(GXTableView&, int32_t row, int32_t column) override {
        if (missing.count({row, column})) return nullptr;
        // The label is the column letter and then the row number: row 2 of column 1 is "b2".
        return item(std::string(1, char('a' + column)) + std::to_string(row));
    }
    std::optional<pf::Ref<GXControl>> tableViewHeaderForColumn(GXTableView&, int32_t column) override {
        return item("H" + std::to_string(column));
    }
    float tableViewWidthForHeaderColumn(GXTableView&, int32_t column) override { return column == 0 ? 100 : 60; }
    float tableViewWidthForColumn(GXTableView&, int32_t column) override { return column == 0 ? 100 : 60; }
    float tableViewHeightForRow(GXTableView&, int32_t) override { return 20; }
    float headerHeightForTableView(GXTableView&) override { return 30; }

    static pf::Ref<GXControl> item(const std::string& label) {
        auto control = GXControl::control();
        control->setBounds({0, 0, 20, 10});
        control->setAccessibilityLabel(label);
        return control;
    }

    int32_t rows = 3;
    bool headers = true;
    // Pairs are row first, then column; a listed cell answers null.
    std::set<std::pair<int32_t, int32_t>> missing;
};

class GXTableViewTest : public vtest::UIHarnessTest {
protected:
    // The default frame fits the content exactly: 100 + 60 wide and 30 + 3 * 20 = 90 high.
    pf::Ref<GXTableView> table(pf::Ref<Standings> data, pf::Rect frame = {0, 0, 160, 90}) {
        ui();
        // The fixture holds a reference for the length of the test; a second call replaces it.
        source = data;
        auto view = pf::make<GXTableView>();
        view->setDataSource(source);
        view->setDelegate(source);
        view->setFrame(frame);
        view->layoutSubcontrols();
        // The table's layout places the rows and each row's own layout places its items, so the
        // rows come second.
        for (auto& row : view->rows()) row->layoutSubcontrols();
        return view;
    }
    pf::Ref<Standings> source;
};

}  // namespace

TEST_F(GXTableViewTest, TheHeaderStandsOnTopAndRowsStackBelowIt) {
    auto view = table(pf::make<Standings>());
    EXPECT_EQ(view->sizeThatFits({500, 500}), pf::Size(160, 90));
    // The header counts as row 0, so three data rows make four.
    ASSERT_EQ(view->rows().size(), 4u);
    EXPECT_TRUE(view->showingHeader());
    EXPECT_EQ(view->rows()[0]->frame(), pf::Rect(0, 60, 160, 30));
    EXPECT_EQ(view->headerYOrigin(), 60);
    for (size_t i = 1; i < 4; ++i) EXPECT_EQ(view->rows()[i]->frame(), pf::Rect(0, 60 - 20.0 * i, 160, 20)) << i;
    // A 20-wide item in the 100-wide column of a 20-high row: centred at x 40, y 5.
    EXPECT_EQ(view->rows()[1]->items()[0]->frame(), pf::Rect(40, 5, 20, 10));
    // Column 1 starts at x 100, and (60 - 20) / 2 = 20 centres the item at 120.
    EXPECT_EQ(view->rows()[1]->items()[1]->frame(), pf::Rect(120, 5, 20, 10));
    // The text runs column by column, each header before its cells, not row by row.
    EXPECT_EQ(view->accessibilityLabel(), "H0, a0, a1, a2, H1, b0, b1, b2");
}

TEST_F(GXTableViewTest, WithoutHeadersOrItemsTheRowsAndColumnsKeepTheirPlaces) {
    auto data = pf::make<Standings>();
    data->headers = false;
    data->missing = {{0, 0}};
    // The rows need only 60 of the 100 points. The spare 40 stay below them, which puts the first
    // row at 100 - 20 = 80.
    auto view = table(data, {0, 0, 160, 100});
    ASSERT_EQ(view->rows().size(), 3u);
    EXPECT_FALSE(view->showingHeader());
    EXPECT_EQ(view->headerYOrigin(), 0);
    EXPECT_EQ(view->rows()[0]->frame(), pf::Rect(0, 80, 160, 20));  // at the top of the bounds
    // The missing item leaves its column's width in place.
    EXPECT_EQ(view->rows()[0]->items()[0], nullptr);
    EXPECT_EQ(view->rows()[0]->items()[1]->frame(), pf::Rect(120, 5, 20, 10));
    // The null item keeps its slot in items() but adds no subview.
    EXPECT_EQ(view->rows()[0]->subviews().size(), 1u);
    EXPECT_EQ(view->accessibilityLabel(), "");  // nothing without a header column

    auto empty = pf::make<Standings>();
    empty->headers = false;
    empty->rows = 0;
    // With neither rows nor header there is nothing to measure, and the offered size comes back
    // unchanged.
    EXPECT_EQ(table(empty)->sizeThatFits({77, 33}), pf::Size(77, 33));
}
