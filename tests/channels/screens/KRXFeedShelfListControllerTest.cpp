// The shelf-list, scrolling-text and option-dialog screens of channel pages on the headless
// harness, over the real makers: where the shelf list starts its list and what it tells when a
// page names a row it has not, what it refuses, the buttons of a scrolling text, and the page
// dictionaries of screens that only XML pages describe.

#include "channels/pages/KRXFeedScrollerElement.h"
#include "channels/pages/KRXShelfListView.h"
#include "channels/screens/KRXFeedDataSource.h"
#include "channels/screens/KRXFeedOptionDialogController.h"
#include "channels/screens/KRXFeedScrollingTextController.h"
#include "channels/screens/KRXFeedShelfListController.h"
#include "tests/channels/screens/KRXFeedControlFactoryTestSupport.h"
#include "ui/controls/GXButtonControl.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXScrollingTextControl.h"
#include "ui/lists/GXListView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMediaShelfView.h"

#include <gtest/gtest.h>

namespace {

std::string menuXML(const std::vector<int>& rowsPerSection, const std::string& initialSelection = "") {
    std::string xml = "<menu>" + initialSelection + "<sections>";
    int n = 0;
    for (int rows : rowsPerSection) {
        xml += "<menuSection><items>";
        for (int i = 0; i < rows; ++i) {
            const std::string id = "r" + std::to_string(n++);
            xml += "<oneLineMenuItem id=\"" + id + "\"><label>" + id + "</label></oneLineMenuItem>";
        }
        xml += "</items></menuSection>";
    }
    return xml + "</sections></menu>";
}

std::string shelfListXML(const std::string& menu) {
    return "<shelfList id=\"page\"><centerShelf><shelf id=\"s\"><sections><shelfSection><items>"
           "<moviePoster id=\"p1\"/><moviePoster id=\"p2\"/></items></shelfSection></sections></shelf></centerShelf>" +
           menu + "</shelfList>";
}

std::string textOf(const std::optional<pf::Ref<GXControl>>& row) {
    auto* item = row ? dynamic_cast<GXMenuItem*>(row->get()) : nullptr;
    return item ? item->text() : std::string();
}

std::string selection(int section, int row) {
    return "<initialSelection><indexPath><index>" + std::to_string(section) + "</index><index>" + std::to_string(row) +
           "</index></indexPath></initialSelection>";
}

pf::Value menuItem(int n) {
    const std::string id = "d" + std::to_string(n);
    return pf::Value::dictionary(
        {{"menu-item", pf::Value::dictionary({{"type", "one-line-menu-item"}, {"identifier", id}, {"label", id}})}});
}

pf::Value shelfListPage(int rows, pf::Value parameters, pf::Value centerShelf = pf::Value()) {
    pf::Value items = pf::Value::array();
    for (int i = 0; i < rows; ++i) items.append(menuItem(i));
    if (centerShelf.isNull())
        centerShelf = pf::Value::dictionary({{"type", "shelf"}, {"identifier", "centre"}, {"items", pf::Value::array()}});
    return pf::Value::dictionary({{"type", "shelfList"},
                                  {"page-type", pf::Value::dictionary({{"template-parameters", parameters}})},
                                  {"center-shelf", centerShelf},
                                  {"items", items}});
}

}  // namespace

class KRXFeedShelfListControllerTest : public FeedMakerTest {
protected:
    pf::Ref<KRXFeedShelfListController> fromXML(const std::string& xml) {
        return pf::dynamicCast<KRXFeedShelfListController>(KRXFeedControlFactory::controlForFeedElement(*element(xml)));
    }
    static std::optional<std::pair<int32_t, int32_t>> selected(const pf::Ref<pf::IndexPath>& path) {
        if (!path) return std::nullopt;
        return std::make_pair(path->section(), path->row());
    }
};

TEST_F(KRXFeedShelfListControllerTest, AnElementPageStartsOnlyOnARowOfItsFirstSection) {
    struct Case {
        const char* name;
        std::string selection;
        std::optional<std::pair<int32_t, int32_t>> expected;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"row of the first section", selection(0, 2), std::make_pair(0, 2), {}},
        {"none named", "", std::nullopt, {}},
        {"second section, row exists", selection(1, 0), std::nullopt,
         {"3 Cannot select row:0 section:1 because this is out of bounds of the list"}},
        {"beyond the first section's rows", selection(0, 3), std::nullopt,
         {"3 Cannot select row:3 section:0 because this is out of bounds of the list"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui().clearRecords();
        auto screen = fromXML(shelfListXML(menuXML({3, 2}, c.selection)));
        ASSERT_TRUE(screen);
        ui().clearRecords();
        EXPECT_EQ(selected(screen->initialSelection()), c.expected);
        EXPECT_EQ(feedLines(), c.lines);
        GXListView* list = screen->shelfListView()->bottomList();
        ASSERT_TRUE(list);
        EXPECT_EQ(screen->shelfListView()->defaultFocus() == list, c.expected.has_value());
        if (c.expected) {
            ui().pushController(screen);
            ui().settle();
            ASSERT_TRUE(list->selectedIndexPath());
            EXPECT_EQ(list->selectedIndexPath()->row(), c.expected->second);
            ui().stack().removeController(screen);
            ui().settle();
        }
    }
}

TEST_F(KRXFeedShelfListControllerTest, AnElementPageShowsItsRowsAndAShelfThatKeepsItsPosters) {
    auto screen = fromXML(shelfListXML(menuXML({3, 2})));
    ASSERT_TRUE(screen);
    ui().pushController(screen);
    ui().settle();
    KRXShelfListView* view = screen->shelfListView();
    ASSERT_EQ(screen->view(), view);
    GXListView& list = *view->bottomList();
    EXPECT_EQ(screen->numberOfSectionsInList(list), 2);
    EXPECT_EQ(screen->listNumberOfRowsInSection(list, 0), 3);
    EXPECT_EQ(screen->listNumberOfRowsInSection(list, 1), 2);
    auto row = screen->listMenuItemForRowAtIndexPath(list, *pf::IndexPath::make(1, 1));
    EXPECT_EQ(textOf(row), "r4");
    ASSERT_TRUE(view->centerShelf());
    auto* source = dynamic_cast<KRXFeedDataSource*>(view->centerShelf()->dataSource().get());
    ASSERT_TRUE(source);
    EXPECT_TRUE(source->cacheControls());
}

TEST_F(KRXFeedShelfListControllerTest, ADictionaryPageTriesTheListIndexThenTheInitialSelection) {
    struct Case {
        const char* name;
        pf::Value parameters;
        std::optional<std::pair<int32_t, int32_t>> expected;
        std::vector<std::string> lines;
    };
    auto rowAt = [](int row, std::optional<int> section = std::nullopt) {
        pf::Value value = pf::Value::dictionary({{"row", row}});
        if (section) value.setObjectForKey(*section, "section");
        return value;
    };
    const std::vector<Case> cases = {
        {"index inside", pf::Value::dictionary({{"initially-selected-list-index", 4}}), std::make_pair(0, 4), {}},
        {"index beyond, then the row",
         pf::Value::dictionary({{"initially-selected-list-index", 7}, {"initial-selection", rowAt(2)}}),
         std::make_pair(0, 2),
         {"3 Cannot select index 7 because there are only 5 rows"}},
        {"row in another section", pf::Value::dictionary({{"initial-selection", rowAt(1, 1)}}), std::nullopt,
         {"3 Cannot select row:1 section:1 because this is out of bound sof the list"}},
        {"row beyond", pf::Value::dictionary({{"initial-selection", rowAt(5)}}), std::nullopt,
         {"3 Cannot select row:5 section:0 because this is out of bound sof the list"}},
        {"neither", pf::Value::dictionary(), std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = KRXFeedShelfListController::initWithDictionary(shelfListPage(5, c.parameters));
        ASSERT_TRUE(screen);
        ui().clearRecords();
        EXPECT_EQ(selected(screen->initialSelection()), c.expected);
        EXPECT_EQ(feedLines(), c.lines);
    }
}

TEST_F(KRXFeedShelfListControllerTest, ADictionaryPageReadsItsRowsFromSectionsOrItems) {
    auto screen = KRXFeedShelfListController::initWithDictionary(shelfListPage(5, pf::Value::dictionary()));
    ASSERT_TRUE(screen);
    GXListView& list = *screen->shelfListView()->bottomList();
    EXPECT_EQ(screen->listNumberOfRowsInSection(list, 0), 5);
    auto row = screen->listMenuItemForRowAtIndexPath(list, *pf::IndexPath::make(0, 3));
    EXPECT_EQ(textOf(row), "d3");

    pf::Value sectioned = shelfListPage(0, pf::Value::dictionary());
    pf::Value second = pf::Value::array();
    second.append(menuItem(8));
    second.append(menuItem(9));
    pf::Value sections = pf::Value::array();
    sections.append(pf::Value::dictionary({{"items", pf::Value::array()}}));
    sections.append(pf::Value::dictionary({{"items", second}}));
    sectioned.setObjectForKey(sections, "sections");
    auto byParts = KRXFeedShelfListController::initWithDictionary(sectioned);
    ASSERT_TRUE(byParts);
    GXListView& partsList = *byParts->shelfListView()->bottomList();
    EXPECT_EQ(byParts->numberOfSectionsInList(partsList), 2);
    EXPECT_EQ(byParts->listNumberOfRowsInSection(partsList, 1), 2);
    auto last = byParts->listMenuItemForRowAtIndexPath(partsList, *pf::IndexPath::make(1, 1));
    EXPECT_EQ(textOf(last), "d9");
}

TEST_F(KRXFeedShelfListControllerTest, ACentreShelfOfAnotherKindGivesNoScreen) {
    const pf::Value notAShelf = pf::Value::dictionary({{"type", "one-line-menu-item"}, {"label", "menu"}});
    ui().clearRecords();
    EXPECT_FALSE(KRXFeedControlFactory::controlForDictionaryMerchant(shelfListPage(2, pf::Value::dictionary(), notAShelf),
                                                                     merchant));
    const std::vector<std::string> lines = feedLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().rfind("3 Invalid type for center shelf data:", 0), 0u) << lines.back();
}

TEST_F(KRXFeedShelfListControllerTest, AnUpdateTakesOnlyAShelfListPageAndKeepsTheShelf) {
    auto screen = fromXML(shelfListXML(menuXML({2})));
    ASSERT_TRUE(screen);
    GXMediaShelfView* shelf = screen->shelfListView()->centerShelf();
    ASSERT_TRUE(shelf);

    ui().clearRecords();
    auto scroller = pf::dynamicCast<KRXFeedRootElement>(element("<scroller id=\"other\"/>"));
    ASSERT_TRUE(scroller);
    screen->updateWithFeedElement(*scroller);
    EXPECT_EQ(feedLines(), std::vector<std::string>{"3 Expected shelfList in update but got KRXFeedScrollerElement"});
    EXPECT_EQ(screen->feedElement().get() == scroller.get(), false);

    auto next = pf::dynamicCast<KRXFeedRootElement>(element(shelfListXML(menuXML({4}))));
    screen->updateWithFeedElement(*next);
    EXPECT_EQ(screen->shelfListView()->centerShelf(), shelf);
    EXPECT_EQ(screen->listNumberOfRowsInSection(*screen->shelfListView()->bottomList(), 0), 4);
}

class KRXFeedScrollingTextControllerTest : public FeedMakerTest {};

TEST_F(KRXFeedScrollingTextControllerTest, FourButtonsShowThreeEachWithItsOwnAction) {
    std::string xml = "<scrollingText id=\"t\" initialSelection=\"1\"><title>Terms</title><text>Long text</text><buttons>";
    for (int i = 1; i <= 4; ++i) {
        const std::string n = std::to_string(i);
        xml += "<actionButton id=\"b" + n + "\" accessibilityLabel=\"label " + n + "\" onSelect=\"select(" + n +
               ")\"><title>Button " + n + "</title></actionButton>";
    }
    xml += "</buttons></scrollingText>";
    auto screen = pf::dynamicCast<KRXFeedScrollingTextController>(KRXFeedControlFactory::controlForFeedElement(*element(xml)));
    ASSERT_TRUE(screen);
    auto* control = dynamic_cast<GXScrollingTextControl*>(screen->view());
    ASSERT_TRUE(control);
    ASSERT_EQ(control->buttons().size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(control->buttons()[i]->accessibilityLabel(), "label " + std::to_string(i + 1));
        EXPECT_TRUE(control->buttons()[i]->selectionHandler());
    }
}

TEST_F(KRXFeedScrollingTextControllerTest, ADictionaryMakesNoScrollingText) {
    EXPECT_FALSE(KRXFeedScrollingTextController::initWithDictionary(pf::Value::dictionary({{"type", "scrolling-text"}})));
}

class KRXFeedOptionDialogControllerTest : public FeedMakerTest {};

TEST_F(KRXFeedOptionDialogControllerTest, TheListStandsAtTheSideUnderAHeaderThatMayWidenIt) {
    pf::Value items = pf::Value::array();
    items.append(menuItem(0));
    items.append(menuItem(1));
    const pf::Value page = pf::Value::dictionary({{"type", "optionDialog"}, {"items", items}});
    for (pf::Ref<GXControl> made : {KRXFeedControlFactory::controlForDictionaryMerchant(page, merchant),
                                    KRXFeedControlFactory::controlForFeedElement(*element(
                                        "<optionDialog id=\"o\">" + menuXML({2}) + "</optionDialog>"))}) {
        auto screen = pf::dynamicCast<KRXFeedOptionDialogController>(made);
        ASSERT_TRUE(screen);
        GXMediaMenuView* view = screen->mediaMenuView();
        ASSERT_TRUE(view);
        EXPECT_EQ(view->listAlignment(), 1);
        EXPECT_TRUE(view->headerCanExpandListWidth());
        EXPECT_EQ(screen->listNumberOfRowsInSection(*view->list(), 0), 2);
        EXPECT_EQ(view->list()->listDataSource().get(), static_cast<GXListViewDataSource*>(screen.get()));
    }
}
