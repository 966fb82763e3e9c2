#include "channels/markupapps/KRXCollectionViewControllers.h"
#include "channels/markupapps/KRXListTemplateController.h"
#include "platform/markupkit/LKElementClasses.h"
#include "tests/channels/markupapps/KRXAppTemplateTestSupport.h"
#include "tests/channels/markupapps/KRXAppTestSupport.h"
#include "ui/controls/GXPanelControl.h"
#include "ui/controls/GXScrollControl.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/lists/GXCursorControl.h"
#include "ui/lists/GXListView.h"
#include "ui/lists/GXMenuItem.h"

#include <gtest/gtest.h>

namespace {

using vtest::findElement;
using vtest::markupDocument;

class KRXAppListTemplateTest : public vtest::KRXAppTemplateTest {
protected:
    pf::Ref<KRXListTemplateController> listTemplate(const std::string& list, const std::string& attributes = "") {
        return controllerFor<KRXListTemplateController>("<listTemplate" + attributes + ">" + list + "</listTemplate>",
                                                        "listTemplate");
    }
    static pf::Ref<GXControl> sized(double width, double height) {
        auto control = pf::make<GXControl>();
        control->setBounds(pf::Rect(0, 0, width, height));
        return control;
    }
};

// Three rows; the first shows a grid under its header, the second a lockup, the third the
// list's own related content.
const char* kList =
    "<list><relatedContent><lockup id=\"fallback\" accessibilityText=\"fallback\"><title>F</title></lockup></relatedContent><section>"
    "<listItemLockup id=\"r0\" itemHeight=\"ih3\"><title>Grid</title><relatedContent><grid>"
    "<header><title>Related</title></header>"
    "<lockup id=\"g0\"><title>A</title></lockup><lockup id=\"g1\"><title>B</title></lockup></grid></relatedContent>"
    "</listItemLockup>"
    "<listItemLockup id=\"r1\"><title>Lockup</title><relatedContent><lockup id=\"own\" accessibilityText=\"own\"><title>O</title></lockup>"
    "</relatedContent></listItemLockup>"
    "<listItemLockup id=\"r2\"><title>Plain</title></listItemLockup>"
    "</section></list>";

TEST_F(KRXAppListTemplateTest, LayoutReservesRoomForHeadersAndSidesOfTheList) {
    struct Case {
        const char* name;
        bool imageHeader, listHeader, left, scrollingContent;
        double listX, listWidth, listHeight, contentX, contentWidth, contentHeight;
    } cases[] = {
        // Right-standing list: 1920 - 80 - 793 = 1047; content from 74 to 1920 - 74 - 102 - 793 - 80 + 74 = 945.
        {"image header, list header, right", true, true, false, true, 1047, 793, 617, 74, 871, 617},
        {"plain content beside it", true, true, false, false, 1047, 793, 617, 74, 871, 730},
        // Left-aligned: content from 80 + 630 + 50, ending 74 from the right edge.
        {"left, no headers", false, false, true, true, 80, 630, 991, 760, 1086, 991},
        {"left, list header only", false, true, true, false, 80, 630, 863, 760, 1086, 976},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = pf::make<KRXListTemplateView>();
        view->setFrame(pf::Rect(0, 0, 1920, 1080));
        if (c.imageHeader) view->setImageHeaderView(sized(1920, 400));
        if (c.listHeader) view->setListHeaderView(sized(300, 40));
        view->setListAlignment(c.left ? 1 : 0);
        view->setListView(pf::make<GXListView>());
        pf::Ref<GXControl> content = c.scrollingContent ? pf::Ref<GXControl>(GXScrollControl::scrollControl()) : sized(10, 10);
        view->setContentView(content);
        view->layoutSubcontrols();
        const pf::Rect list = view->scrollView()->frame();
        EXPECT_NEAR(list.origin.x, c.listX, 1e-6);
        EXPECT_NEAR(list.size.width, c.listWidth, 1e-6);
        EXPECT_NEAR(list.origin.y, 35, 1e-6);
        EXPECT_NEAR(list.size.height, c.listHeight, 1e-6);
        EXPECT_NEAR(content->frame().origin.x, c.contentX, 1e-6);
        EXPECT_NEAR(content->frame().size.width, c.contentWidth, 1e-6);
        EXPECT_NEAR(content->frame().origin.y, 35, 1e-6);
        EXPECT_NEAR(content->frame().size.height, c.contentHeight, 1e-6);
        if (c.imageHeader) {
            EXPECT_NEAR(view->imageHeaderView()->frame().origin.y, 1080 - 400, 1e-6);
            EXPECT_EQ(view->subviews().front().get(), view->imageHeaderView());
        }
        if (c.listHeader) {
            EXPECT_NEAR(view->listHeaderView()->frame().origin.y, 1080 - (c.imageHeader ? 300 : 54) - 74, 1e-6);
        }
    }
}

TEST_F(KRXAppListTemplateTest, TheFirstRowsGridStandsUnderItsHeaderInAScrollControl) {
    auto screen = listTemplate(kList);
    ASSERT_TRUE(screen);
    auto* view = screen->listTemplateView().get();
    ASSERT_TRUE(pf::dynamicCast<KRXListViewController>(screen->listControl()));
    ASSERT_EQ(view->listView(), pf::dynamicCast<KRXListViewController>(screen->listControl())->listView().get());
    ASSERT_TRUE(screen->selectedIndexPath());
    EXPECT_EQ(screen->selectedIndexPath()->row(), 0);
    auto* scroll = dynamic_cast<GXScrollControl*>(view->contentView());
    ASSERT_TRUE(scroll);
    EXPECT_TRUE(scroll->acceptsFocus());
    auto* panel = dynamic_cast<GXPanelControl*>(scroll->content());
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->panelMode(), GXPanelModeVerticalFlow);
    EXPECT_FLOAT_EQ(panel->verticalSpacing(), 24);
    ASSERT_EQ(panel->subviews().size(), 2u);
    auto grid = pf::dynamicCast<KRXGridViewController>(screen->contentControl());
    ASSERT_TRUE(grid);
    EXPECT_EQ(panel->subviews()[1].get(), grid->view().get());
    panel->layoutSubcontrols();
    // The header stands above the grid (frames grow upwards).
    EXPECT_GT(panel->subviews()[0]->frame().origin.y, panel->subviews()[1]->frame().origin.y);
}

TEST_F(KRXAppListTemplateTest, ContentFollowsTheHighlightedRowAndIsRebuiltOnlyForANewRow) {
    auto screen = listTemplate(kList);
    ASSERT_TRUE(screen);
    auto list = screen->listTemplateView()->listView();
    ASSERT_TRUE(list);
    const int forcedGrids = factory.forced["grid"];
    auto content = screen->contentControl();
    // The same row again: the factory is not told to rebuild.
    screen->_updateContentViewWithListView(*list);
    EXPECT_EQ(factory.forced["grid"], forcedGrids);
    EXPECT_EQ(screen->contentControl(), content);

    struct Case {
        int32_t row;
        const char* contentID;
    } cases[] = {{1, "own"}, {2, "fallback"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        list->selectRowAtIndexPath(*pf::IndexPath::make(0, c.row));
        ASSERT_TRUE(screen->_handleDefaultActionForAppEventWithControl(kKRXAppEventHighlight, *list));
        auto* shown = screen->listTemplateView()->contentView();
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->accessibilityLabel(), c.contentID);
    }
    // Other events and other controls are left to the walk up the tree.
    EXPECT_FALSE(screen->_handleDefaultActionForAppEventWithControl(kKRXAppEventSelect, *list));
    EXPECT_FALSE(screen->_handleDefaultActionForAppEventWithControl(kKRXAppEventHighlight, *pf::make<GXControl>()));
}

TEST_F(KRXAppListTemplateTest, SlotsGoBackToTheFactoryWithTheCallersRefreshFlag) {
    document = markupDocument(std::string("<listTemplate>") + kList + "</listTemplate>");
    auto element = findElement(document, "listTemplate");
    auto screen = control(element);
    ASSERT_TRUE(pf::dynamicCast<KRXListTemplateController>(screen));
    auto list = pf::dynamicCast<KRXListTemplateController>(screen)->listControl();
    const int forced = factory.forced["list"];
    element->setUpdateType(1);
    EXPECT_EQ(control(element, screen), screen);
    EXPECT_EQ(factory.forced["list"], forced);
    EXPECT_EQ(pf::dynamicCast<KRXListTemplateController>(screen)->listControl(), list);
    EXPECT_EQ(control(element, screen, true), screen);
    EXPECT_EQ(factory.forced["list"], forced + 1);
    EXPECT_EQ(pf::dynamicCast<KRXListTemplateController>(screen)->listControl(), list);
}

TEST_F(KRXAppListTemplateTest, ListAnswers) {
    auto screen = listTemplate(
        "<list><section><listItemLockup id=\"same\" itemHeight=\"ih3\"><title>A</title></listItemLockup>"
        "<listItemLockup id=\"b\" itemHeight=\"ih1\"><title>B</title></listItemLockup></section>"
        "<section></section>"
        "<section><listItemLockup id=\"c\"><title>C</title></listItemLockup>"
        "<listItemLockup id=\"same\"><title>A2</title></listItemLockup></section></list>");
    ASSERT_TRUE(screen);
    auto list = pf::dynamicCast<KRXListViewController>(screen->listControl());
    ASSERT_TRUE(list);
    GXListView& view = *list->listView();
    EXPECT_EQ(list->numberOfSectionsInList(view), 3);
    EXPECT_EQ(list->listNumberOfRowsInSection(view, 1), 0);
    EXPECT_EQ(list->listNumberOfRowsInSection(view, 2), 2);
    EXPECT_NEAR(*list->listHeightForItemAtIndexPath(view, *pf::IndexPath::make(0, 0)), 147, 1e-3);
    EXPECT_NEAR(*list->listHeightForItemAtIndexPath(view, *pf::IndexPath::make(0, 1)), 78, 1e-3);
    EXPECT_EQ(list->listItemIDForIndexPath(view, *pf::IndexPath::make(2, 0)), "c");
    auto found = list->listIndexPathForItemID(view, "same");
    ASSERT_TRUE(found && *found);
    EXPECT_EQ((*found)->section(), 2);
    EXPECT_EQ((*found)->row(), 1);
    auto none = list->listIndexPathForItemID(view, "nobody");
    ASSERT_TRUE(none.has_value());
    EXPECT_FALSE(*none);
    auto header = list->listSectionHeaderForSection(view, 0);
    ASSERT_TRUE(header.has_value());
    EXPECT_FALSE(*header);
    auto row = list->listMenuItemForRowAtIndexPath(view, *pf::IndexPath::make(0, 1));
    ASSERT_TRUE(row && pf::dynamicCast<GXMenuItem>(*row));
    // A list without a related content anywhere shows none.
    EXPECT_FALSE(screen->listTemplateView()->contentView());
}

TEST_F(KRXAppListTemplateTest, DisabledTemplatesTakeNoFocusAndAlignmentFollowsTheList) {
    struct Case {
        std::string attributes, listAttributes;
        bool acceptsFocus;
        uint32_t alignment;
    } cases[] = {{"", "", true, 0}, {" disabled=\"true\"", "", false, 0}, {"", " leftAligned=\"true\"", true, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attributes + c.listAttributes);
        auto screen = listTemplate("<list" + c.listAttributes + "><section><listItemLockup><title>A</title></listItemLockup>"
                                   "</section></list>", c.attributes);
        ASSERT_TRUE(screen);
        EXPECT_EQ(screen->view()->acceptsFocus(), c.acceptsFocus);
        EXPECT_EQ(screen->listTemplateView()->listAlignment(), c.alignment);
        bool loaded = false;
        screen->loadWithCompletion([&] { loaded = true; });
        EXPECT_TRUE(loaded);
    }
}

TEST_F(KRXAppListTemplateTest, FocusInTheContentDimsTheOtherRowsAndWakesTheCursor) {
    auto screen = listTemplate(kList);
    ASSERT_TRUE(screen);
    auto* view = screen->listTemplateView().get();
    show(screen->view());
    auto* list = view->listView();
    ASSERT_EQ(view->focusedControl(), view->scrollView());
    EXPECT_FALSE(list->isDimmed());
    EXPECT_TRUE(view->cursor()->cursorInactive());

    ui().press(view->listAlignment() == 1 ? kGXRemoteRightButton : kGXRemoteLeftButton);
    ui().settle();
    ASSERT_EQ(view->focusedControl(), view->contentView());
    EXPECT_TRUE(list->isDimmed());
    EXPECT_FALSE(view->cursor()->cursorInactive());
    for (int32_t row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        auto* item = dynamic_cast<GXMenuItem*>(list->visibleRowAtIndexPath(*pf::IndexPath::make(0, row)));
        ASSERT_TRUE(item);
        EXPECT_EQ(item->isDimmed(), row != 0);
    }
}

}  // namespace

namespace {

// A disabled template and list take no focus, so no row is highlighted by the user; the script
// still hears
// which item stands first once the list has laid out.
class KRXAppDisabledListTest : public vtest::KRXAppTest {
protected:
    void SetUp() override {
        KRXAppTest::SetUp();
        KRXInstallMarkupControlFactory();
    }
};

TEST_F(KRXAppDisabledListTest, TheScriptHearsTheHighlightOfTheFirstItemOfTheFirstFilledSection) {
    const char* script =
        "function log(x) { kit.localStorage.setItem('log', (kit.localStorage.getItem('log') || '') + x + ';'); }"
        "kit.onStart = function () {"
        "  var doc = kit.parse('<document><listTemplate disabled=\"true\"><list disabled=\"true\"><section></section><section>"
        "<listItemLockup id=\"first\"><title>A</title></listItemLockup>"
        "<listItemLockup id=\"second\"><title>B</title></listItemLockup></section></list></listTemplate></document>');"
        "  var items = doc.getElementsByTagName('listItemLockup');"
        "  for (var i = 0; i < items.length; ++i)"
        "    items[i].addEventListener('highlight', function (e) { log(e.target.getAttribute('id')); });"
        "  kit.navigation.push(doc);"
        "};";
    auto app = channelApp(script);
    ui().pushController(app);
    auto log = [&] { return app->appInfo()->localStorage()->getItem("log").value_or(""); };
    ASSERT_TRUE(spinUntil([&] { return !log().empty(); })) << ui().dump();
    EXPECT_EQ(log().substr(0, 6), "first;");
    EXPECT_EQ(log().find("second"), std::string::npos);
}

}  // namespace
