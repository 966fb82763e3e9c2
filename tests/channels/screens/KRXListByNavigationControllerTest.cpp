// The list-by-navigation screen at 1280 x 720 and 1920 x 1080: switching lists by its tab bar or
// its tumbler loads the chosen list's page from a server on 127.0.0.1 in place; what a move
// cancels, what a failed load leaves, the header's texts, and a page script's "onCancel".

#include "channels/pages/KRXFeedDocument.h"
#include "channels/screens/KRXListByNavigationController.h"
#include "channels/screens/KRXTabWithTitleListHeaderControl.h"
#include "channels/screens/KRXTumblerWithTextListHeaderControl.h"
#include "platform/foundation/PropertyList.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/PFColor.h"
#include "platform/services/KRXJavaScriptValue.h"
#include "ui/controllers/GXControllerStack.h"
#include "tests/channels/screens/FeedScreenSizesTest.h"
#include "tests/channels/screens/ListScreenTestSupport.h"
#include "tests/support/LoopbackHTTPServer.h"
#include "ui/controls/GXTabControlItem.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/lists/GXMediaMenuView.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>

namespace {

using namespace listtest;

// Fixture for pages held in memory and pages fetched over HTTP. A test serves the pages it wants
// loaded, shows a first page with show(), then drives the screen through its header or its own
// methods. Loads finish only while the run loop turns, so state read right after an action shows
// the load still under way, and waitFor() lets it end.
class KRXListByNavigationControllerTest : public FeedScreenSizesTest {
protected:
    // Extends the shared test rows with the two header types that the pages here name, and with
    // the menu item that the XML page of the script test holds.
    std::vector<KRXFeedControlTypeRow> rows() const override {
        std::vector<KRXFeedControlTypeRow> table = testRows();
        table.push_back(realRow("tab-with-title"));
        table.push_back(realRow("tumbler-with-subtitle"));
        table.push_back({{"oneLineMenuItem", nullptr}, &elementRowMaker, nullptr, nullptr, nullptr, 52, nullptr, nullptr, nullptr});
        return table;
    }
    // The schema is linked before the base SetUp runs, so it is in place for whatever that starts.
    // TearDown mirrors this and resets the schema last, after the base TearDown, so that no later
    // test inherits it.
    void SetUp() override {
        linkChannelSchema(root().path() + "/Applications/Vimmera.app");
        FeedScreenSizesTest::SetUp();
    }
    // The order matters: screens leave the stack first, the loop runs until idle so that their
    // pending work ends, and only then are the script contexts destroyed. The second idle run lets
    // work queued by that destruction finish while the UI still exists.
    void TearDown() override {
        for (const auto& screen : ui().stack().controllers()) ui().stack().removeController(screen);
        ui().runUntilIdle();
        for (auto& context : contexts) context->destroy();
        ui().runUntilIdle();
        FeedScreenSizesTest::TearDown();
        KRXBaseFeedDocumentFactory::resetSchemaForTesting();
    }

    void serve(const std::string& path, const pf::Value& page) { pages.servePlist(path, page); }
    std::vector<std::string> asked() { return pages.asked(); }
    // Puts the merchant into the page before the controller is built from it, and sets it on the
    // controller before the push. The loop has settled on return, so callers can look at the
    // header and rows at once. The page itself is handed over as a dictionary and not requested
    // from the server.
    pf::Ref<KRXListByNavigationController> show(pf::Value page) {
        (void)merchant->assignToDictionary(page);
        auto screen = KRXListByNavigationController::initWithDictionary(page);
        screen->setMerchant(merchant);
        ui().pushController(screen);
        ui().settle();
        return screen;
    }
    // Asks the screen for its rows as the list would, so the result does not depend on which rows
    // are drawn. Only section 0 is read, and a row without an id appears as "?" instead of
    // shortening the result.
    std::vector<std::string> rowNames(KRXListByNavigationController& screen) {
        std::vector<std::string> names;
        GXListView& list = *screen.mediaMenuView()->list();
        for (int32_t row = 0; row < screen.listNumberOfRowsInSection(list, 0); ++row)
            names.push_back(screen.listItemIDForIndexPath(list, *pf::IndexPath::make(0, row)).value_or("?"));
        return names;
    }
    // Hands a remote's button-down straight to the header, so the outcome does not depend on what
    // has focus. The result tells whether the header took the event.
    bool press(GXControl& header, int32_t action) {
        auto event = GXEvent::eventWithActionValueAtTimeOriginatorEventDictionary(
            action, kGXEventValueButtonDown, ui().now(), kGXEventOriginatorRemote, pf::Value());
        return header.gxEventAction(*event);
    }
    // Needs a screen with a tab header, since the pointer is followed unchecked; tests assert the
    // header first.
    std::vector<std::string> tabLabels(KRXListByNavigationController& screen) {
        std::vector<std::string> labels;
        for (const auto& item : screen.tabListHeader()->tab()->tabItems()) labels.push_back(item->label());
        return labels;
    }

    // Built together with the fixture, before SetUp, so root() must already be usable at that
    // point.
    ServedPages pages{root().path()};
    // A test that creates a script context must add it here, because TearDown destroys just the
    // contexts in this list.
    std::vector<pf::Ref<KRXJSContext>> contexts;
    // Holds documents until the fixture itself is destroyed, which is after TearDown has removed
    // the screens and destroyed the contexts.
    std::vector<pf::Ref<KRXFeedDocument>> documents;
};

// The parameter is the screen height, so each test runs once for 720 and once for 1080 with the
// same expectations.
INSTANTIATE_TEST_SUITE_P(Sizes, KRXListByNavigationControllerTest, testing::Values(720, 1080),
                         FeedScreenSizesTest::sizeName);

// Pressing right moves from list 0 to list 1 and fetches /b.plist into the same screen.
TEST_P(KRXListByNavigationControllerTest, TheTabBarSwitchesListsInPlaceAndKeepsItsTabsWhileTheirNumberStays) {
    const std::vector<std::pair<std::string, std::string>> lists = {{"Recent", pages.url("/a.plist")},
                                                                    {"Popular", pages.url("/b.plist")}};
    // The loaded page names its two lists differently from the page on show. Without that
    // difference, the later label check could not tell kept tabs from rebuilt ones.
    serve("/b.plist", navigationPage("tab-with-title", "Shows", {{"Newest", lists[0].second}, {"Loved", lists[1].second}},
                                     {row("b1"), row("b2"), row("b3")}, 1));
    auto screen = show(navigationPage("tab-with-title", "Shows", lists, {row("a1"), row("a2")}));
    ASSERT_TRUE(screen->tabListHeader());
    EXPECT_EQ(tabLabels(*screen), (std::vector<std::string>{"Recent", "Popular"}));
    EXPECT_EQ(screen->tabListHeader()->title()->text(), "Shows");
    EXPECT_EQ(screen->tabListHeader()->subtitle()->text(), "Pick one");

    // The load starts inside the event call: the next two checks run before the loop turns again
    // and already find the screen loading and its list hidden.
    EXPECT_TRUE(press(*screen->tabListHeader(), kGXRemoteRightButton));
    EXPECT_TRUE(screen->isLoadingList());
    EXPECT_TRUE(screen->mediaMenuView()->list()->isHidden());
    ASSERT_TRUE(waitFor(ui(), [&] { return !screen->isLoadingList(); }));
    EXPECT_EQ(rowNames(*screen), (std::vector<std::string>{"b1", "b2", "b3"}));
    EXPECT_FALSE(screen->mediaMenuView()->list()->isHidden());
    // Exactly one request: neither the first page nor /a.plist was fetched.
    EXPECT_EQ(asked(), std::vector<std::string>{"/b.plist"});
    // The same number of lists: the tabs keep their labels.
    EXPECT_EQ(tabLabels(*screen), (std::vector<std::string>{"Recent", "Popular"}));

    // Drops earlier log lines, so the comparison below sees only what the refused move writes.
    ui().clearRecords();
    // With two lists the valid indexes are 0 and 1, so 2 is the first one out of range. It is
    // logged and starts no load.
    screen->_didNavigateToIndex(2);
    EXPECT_EQ(feedLines(), std::vector<std::string>{"3 Cannot navigate to item at index 2 because there are only 2 entries."});
    EXPECT_FALSE(screen->isLoadingList());
}

// Each case shows a fresh screen whose second list points at that case's page, then moves to index
// 1. Both failures must bring back rows a1 and a2; a page that loads well but has no rows must
// replace them with nothing.
TEST_P(KRXListByNavigationControllerTest, AFailedLoadShowsThePreviousListAgainAndAnEmptyListEmptiesThePreview) {
    // This page arrives intact but has another template, so its failure comes from the type of
    // page and not from the transfer. /missing.plist is deliberately left unserved.
    serve("/other.plist", page({row("x")}));
    serve("/empty.plist", navigationPage("tab-with-title", "Shows", {{"A", "u"}, {"B", "v"}}, {}));
    struct Case {
        const char* name;
        std::string path;
        std::vector<std::string> rows;
        // The start of the expected log line. Empty marks the case that succeeds, where the
        // preview is checked instead.
        std::string line;
    };
    const std::vector<Case> cases = {
        {"missing page", "/missing.plist", {"a1", "a2"},
         "3 Response was nil or not a dictionary or not the appropriate feed element type."},
        {"another template", "/other.plist", {"a1", "a2"}, "3 list-by-navigation periodic update encountered error"},
        {"no rows", "/empty.plist", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = show(navigationPage("tab-with-title", "Shows", {{"A", pages.url("/a.plist")}, {"B", pages.url(c.path)}},
                                          {row("a1", previewOf("p1")), row("a2")}));
        // A preview must be there beforehand, or finding none after the empty page would prove
        // nothing.
        ASSERT_TRUE(screen->mediaMenuView()->preview());
        ui().clearRecords();
        screen->_didNavigateToIndex(1);
        ASSERT_TRUE(waitFor(ui(), [&] { return !screen->isLoadingList(); }));
        EXPECT_EQ(rowNames(*screen), c.rows);
        GXListView& list = *screen->mediaMenuView()->list();
        // These hold after success and failure alike: whatever hid the list and showed the spinner
        // for the load must be undone on both paths.
        EXPECT_FALSE(list.isHidden());
        EXPECT_TRUE(list.acceptsFocus());
        EXPECT_FALSE(screen->mediaMenuView()->showListSpinner());
        if (!c.line.empty()) {
            bool found = false;
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test; text after the prefix, such as error details, is ignored.
            for (const std::string& line : feedLines()) found |= line.rfind(c.line, 0) == 0;
            EXPECT_TRUE(found) << testing::PrintToString(feedLines());
        } else {
            EXPECT_EQ(screen->mediaMenuView()->preview(), nullptr);
        }
        ui().stack().removeController(screen);
        ui().settle();
    }
}

// Three presses go from index 0 over 1 and 2 to 3, and only the list at 3 may be requested.
TEST_P(KRXListByNavigationControllerTest, TumblingAcrossItemsLoadsOnlyTheListItSettlesOn) {
    std::vector<std::pair<std::string, std::string>> lists;
    for (const char* name : {"a", "b", "c", "d"}) lists.push_back({name, pages.url(std::string("/") + name + ".plist")});
    serve("/d.plist", navigationPage("tumbler-with-subtitle", std::nullopt, lists, {row("d1")}, 3));
    auto screen = show(navigationPage("tumbler-with-subtitle", std::nullopt, lists, {row("a1")}));
    ASSERT_TRUE(screen->tumblerListHeader());
    for (int step = 0; step < 3; ++step) {
        EXPECT_TRUE(press(*screen->tumblerListHeader(), kGXRemoteRightButton));
        // The presses are 0.2 seconds apart, too short a rest for the tumbler to count as settled.
        // After all three, 0.6 seconds have passed and the server has still seen no request.
        ui().advance(0.2);
    }
    EXPECT_TRUE(asked().empty());
    ui().advance(1);
    // Waits for the row itself and not for loading to end, as a screen that has not begun to load
    // is also not loading.
    ASSERT_TRUE(waitFor(ui(), [&] { return rowNames(*screen) == std::vector<std::string>{"d1"}; }));
    EXPECT_EQ(screen->currentTumblerItemIndex(), 3u);
    EXPECT_EQ(asked(), std::vector<std::string>{"/d.plist"});
}

// The larger style goes to whichever part leads. With a title, "Days" stands on top at 38 and the
// items are grey at 24; without one, the prompt "Pick one" takes the grey 24 and the items get 38.
TEST_P(KRXListByNavigationControllerTest, TheTumblerHeaderTextAndItemsTradeTheirStylesWithTheTitle) {
    struct Case {
        const char* name;
        std::optional<std::string> title;
        std::string headerText;
        double headerSize, itemSize;
    };
    const std::vector<Case> cases = {{"with title: text on top", "Days", "Days", 38, 24},
                                     {"without title", std::nullopt, "Pick one", 24, 38}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = show(navigationPage("tumbler-with-subtitle", c.title, {{"Monday", "u"}, {"Tuesday", "v"}}, {row("r")}));
        KRXTumblerWithTextListHeaderControl* header = screen->tumblerListHeader();
        ASSERT_TRUE(header);
        EXPECT_EQ(header->customTextOnTop(), c.title.has_value());
        EXPECT_EQ(header->customText()->text(), c.headerText);
        // Asks the controller directly for item 1, so the style of an item that is not current can
        // be checked too.
        auto item = pf::dynamicCast<GXTextControl>(screen->tumblerControlItemAtIndex(*header->tumbler(), 1));
        ASSERT_TRUE(item);
        EXPECT_EQ(item->text(), "Tuesday");
        const pf::Value& text = header->customText()->attributedString()->attributesAtIndex(0);
        const pf::Value& itemText = item->attributedString()->attributesAtIndex(0);
        EXPECT_DOUBLE_EQ(text[GXFontPointSizeKey].doubleValue(), c.headerSize);
        EXPECT_DOUBLE_EQ(itemText[GXFontPointSizeKey].doubleValue(), c.itemSize);
        // Picks the part expected at size 24: the items if there is a title, otherwise the header
        // text.
        const pf::Value& grey = c.title ? itemText : text;
        EXPECT_EQ(grey[GXFontNameKey].stringValue(), GXFontNameForStyle(1));
        EXPECT_EQ(grey[PFForegroundColorKey], pf::Value(pf::Ref<pf::Object>(GXColorGray68())));
        EXPECT_GT(header->tumblerMaxWidth(), 0);
        // The tumbler stands on the page's current list.
        EXPECT_EQ(header->tumbler()->currentItemIndex(), 0u);
        auto* current = dynamic_cast<GXTextControl*>(header->tumbler()->currentItem());
        ASSERT_TRUE(current);
        EXPECT_EQ(current->text(), "Monday");
        ui().stack().removeController(screen);
        ui().settle();
    }
}

// The page's script handles navigation here. Settling on an item runs onNavigate, and tumbling
// away again calls the onCancel that the script left on that event. Wednesday is never moved away
// from, so only Tuesday is cancelled.
TEST_P(KRXListByNavigationControllerTest, ANavigationScriptIsToldOnCancelForEachNavigationTheUserMovedOnFrom) {
    // The handler keeps its event in e, so that onCancel, which runs later, reads the id of its
    // own navigation.
    const std::string xml =
        "<listByNavigation id=\"days\" onNavigate=\"var e = event; navigated.push(e.navigationItemId); "
        "e.onCancel = function() { cancelled.push(e.navigationItemId); };\">"
        "<header><tumblerWithSubtitle><title>Days</title></tumblerWithSubtitle></header>"
        "<navigation currentIndex=\"0\">"
        "<navigationItem id=\"mon\"><title>Mon</title><url>u</url></navigationItem>"
        "<navigationItem id=\"tue\"><title>Tue</title><url>v</url></navigationItem>"
        "<navigationItem id=\"wed\"><title>Wed</title><url>w</url></navigationItem>"
        "</navigation>"
        "<menu><sections><menuSection><items><oneLineMenuItem id=\"r1\"><label>x</label></oneLineMenuItem>"
        "</items></menuSection></sections></menu></listByNavigation>";
    auto parsed = KRXXMLDocument::initWithDataError(xml, nullptr);
    ASSERT_TRUE(parsed);
    auto root = pf::dynamicCast<KRXFeedRootElement>(
        KRXFeedElementFactory::elementWithXMLElementMerchantParent(*parsed->rootElement(), merchant, nullptr));
    ASSERT_TRUE(root);
    auto document = pf::make<KRXFeedDocument>();
    document->setRootElement(root);
    auto context = KRXJSContext::contextWithConfigurationMerchant(KRXJSContext::kKRXJSContextConfigurationPage, merchant);
    // Registered at once, so that TearDown destroys the context even if a later assertion ends the
    // test early.
    contexts.push_back(context);
    document->setJavaScriptContext(context);
    root->setOwner(document);
    documents.push_back(document);
    // Both arrays must exist before the screen is shown, since the handler pushes into them and an
    // undeclared name would throw.
    ASSERT_TRUE(context->evaluateSynchronously([](JSContextRef js) {
        KRXJSEvaluateScript(js, "var navigated = []; var cancelled = [];", "test", nullptr);
    }));

    auto screen = KRXListByNavigationController::initWithFeedElement(root);
    ui().pushController(screen);
    ui().settle();
    ASSERT_TRUE(screen->tumblerListHeader());
    // The user settles on Tuesday, then moves on before its list came, and settles on Wednesday.
    screen->setCurrentTumblerItemIndex(1);
    screen->tumblerControlDidTumble(*screen->tumblerListHeader()->tumbler());
    screen->setCurrentTumblerItemIndex(2);
    // Lets the context finish its queued script work before the arrays are read.
    drainContext(context);
    EXPECT_EQ(vtest::scriptJSON(context, "navigated"), "[\"tue\",\"wed\"]");
    EXPECT_EQ(vtest::scriptJSON(context, "cancelled"), "[\"tue\"]");
    // The screen starts no load of its own when the page has an onNavigate script; the items' URLs
    // are only placeholders.
    EXPECT_FALSE(screen->isLoadingList());
    EXPECT_TRUE(jsLines().empty()) << testing::PrintToString(jsLines());
}

}  // namespace
