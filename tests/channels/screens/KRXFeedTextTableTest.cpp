/*
 * Drives a uniform text table controller mostly by calling its data source and delegate methods
 * directly, and once through a real table on a screen. A data set holds rows as arrays of
 * differing length; the controller takes its column count from the longest row at the moment the
 * set is handed over. Until the last test connects it, the fixture's table is just the argument
 * those calls require.
 */
#include "channels/screens/KRXFeedTextTable.h"
#include "tests/channels/screens/KRXFeedControlFactoryTestSupport.h"
#include "ui/controllers/GXContentController.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/foundation/ObjectGXAdditions.h"
#include "ui/lists/GXTableView.h"

#include <gtest/gtest.h>

namespace {

class FeedTextTable : public FeedScreenTest {
protected:
    static pf::Value row(std::initializer_list<const char*> texts) {
        pf::Value value = pf::Value::array();
        for (const char* text : texts) value.append(text);
        return value;
    }
    // The rows hold 3, 5 and 4 texts, so the longest is neither first nor last, and the two header
    // labels fall short of the five columns.
    pf::Ref<KRXFeedTextTableDataSet> scores() {
        auto set = pf::make<KRXFeedTextTableDataSet>();
        set->addRow(row({"1", "0", "2"}));
        set->addRow(row({"0", "0", "1", "3", "1"}));
        set->addRow(row({"2", "2", "0", "0"}));
        set->setHeaderLabels(std::vector<std::string>{"1st", "2nd"});
        return set;
    }
    // A control that is not a text control reads as its class name in angle brackets, which tells
    // a plain filler control from a text control with an empty string.
    static std::string textOf(const pf::Ref<GXControl>& control) {
        auto* text = dynamic_cast<GXTextControl*>(control.get());
        return text ? text->text() : "<" + GXClassName(*control) + ">";
    }

    pf::Ref<GXTableView> table = pf::make<GXTableView>();
    pf::Ref<KRXFeedUniformTextTableViewController> controller = pf::make<KRXFeedUniformTextTableViewController>();
};

TEST_F(FeedTextTable, CellsAndHeadersFillTheLongestRowAndShortOnesStayEmpty) {
    controller->setDataSet(scores());
    controller->setCellWidth(40);
    controller->setHeaderWidth(60);
    EXPECT_EQ(controller->numberOfRowsInTableView(*table), 3);
    EXPECT_EQ(controller->numberOfColumnsInTableView(*table), 5);
    EXPECT_EQ(controller->numberOfHeaderColumnsInTableView(*table), 2);

    std::vector<std::string> firstRow, headers;
    // Row 0 has three texts, so columns 3 and 4 give text controls with empty strings. Headers
    // past the two labels are plain controls instead.
    for (int32_t column = 0; column < 5; ++column) {
        firstRow.push_back(textOf(controller->tableViewItemForRowInColumn(*table, 0, column)));
        headers.push_back(textOf(*controller->tableViewHeaderForColumn(*table, column)));
    }
    EXPECT_EQ(firstRow, (std::vector<std::string>{"1", "0", "2", "", ""}));
    EXPECT_EQ(headers, (std::vector<std::string>{"1st", "2nd", "<GXControl>", "<GXControl>", "<GXControl>"}));
    pf::Ref<GXControl> cell = controller->tableViewItemForRowInColumn(*table, 1, 3);
    EXPECT_EQ(cell->frame().origin, (pf::Point{0, 0}));
    EXPECT_EQ(cell->frame().size.width, 40);
    EXPECT_GT(cell->frame().size.height, 0) << "as tall as its text";
    EXPECT_EQ((*controller->tableViewHeaderForColumn(*table, 0))->frame().size.width, 60);
}

TEST_F(FeedTextTable, TheColumnCountFollowsANewDataSetButNotRowsAddedToTheSameOne) {
    auto set = scores();
    controller->setDataSet(set);
    EXPECT_EQ(controller->numberOfColumnsInTableView(*table), 5);
    set->addRow(row({"1", "1", "1", "1", "1", "1", "1"}));
    EXPECT_EQ(controller->numberOfColumnsInTableView(*table), 5);
    // Handing over the same object does not recount, so the seven-text row stays uncounted. A
    // caller that grows a set has to pass a different set object to get new columns.
    controller->setDataSet(set);
    EXPECT_EQ(controller->numberOfColumnsInTableView(*table), 5) << "the same set again changes nothing";

    auto wider = pf::make<KRXFeedTextTableDataSet>();
    wider->addRow(row({"a", "b", "c", "d", "e", "f"}));
    controller->setDataSet(wider);
    EXPECT_EQ(controller->numberOfColumnsInTableView(*table), 6);
    EXPECT_EQ(controller->numberOfHeaderColumnsInTableView(*table), 0);
}

TEST_F(FeedTextTable, OnlyArraysBecomeRows) {
    auto set = scores();
    pf::Value dictionary = pf::Value::dictionary();
    dictionary.setObjectForKey("1", "inning");
    // The dictionary is refused with one log line and the null value is dropped without one, which
    // is why a single line is expected for two refusals.
    set->addRow(dictionary);
    set->addRow(pf::Value());
    EXPECT_EQ(set->rows().size(), 3u);
    EXPECT_EQ(feedLines(), std::vector<std::string>{"3 Expected array but got dictionary"});
}

TEST_F(FeedTextTable, ATableShowsTheTextsOfItsDataSet) {
    controller->setDataSet(scores());
    controller->setCellWidth(40);
    controller->setCellHeight(30);
    controller->setHeaderWidth(40);
    controller->setHeaderHeight(30);
    table->setDataSource(pf::IWeak<GXTableViewDataSource>(controller));
    table->setDelegate(pf::IWeak<GXTableViewDelegate>(controller));
    // The size matches the content: 200 is five columns of 40, and 120 is a header of 30 above
    // three rows of 30.
    table->setFrame({100, 100, 200, 120});
    ui().pushController(GXController::controllerWithContentControl(table));
    ui().settle();
    const auto texts = ui().topScreen().visibleTexts();
    // "3" occurs just once in the data, in the second row's fourth column, so finding it shows
    // that the longer row is drawn past the first row's length.
    for (const char* text : {"1st", "2nd", "3"}) EXPECT_NE(std::find(texts.begin(), texts.end(), text), texts.end()) << text;
}

}  // namespace
