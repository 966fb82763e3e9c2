// The list-with-preview screen at 1280 x 720 and 1920 x 1080, over page dictionaries whose rows,
// headers and previews the test's own makers build: the delayed loading of linked previews from
// a server on 127.0.0.1, the shared page-level preview, the sections, the initial selection and
// the refusal of updates of another kind.

#include "channels/pages/KRXFeedDocument.h"
#include "channels/pages/KRXFeedRootElement.h"
#include "platform/services/KRXJavaScriptValue.h"
#include "tests/channels/script/ScriptTestSupport.h"
#include "channels/screens/KRXFeedControlFactory.h"
#include "channels/screens/KRXListPreviewController.h"
#include "platform/foundation/PropertyList.h"
#include "platform/services/KRXImage.h"
#include "merchants/GXMerchant.h"
#include "tests/channels/screens/FeedScreenSizesTest.h"
#include "tests/channels/screens/KRXFeedControlFactoryTestSupport.h"
#include "tests/channels/screens/ListScreenTestSupport.h"
#include "tests/channels/screens/KRXStoreFeedControlsDoubles.h"
#include "tests/support/LoopbackHTTPServer.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuSavedState.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace {

using namespace listtest;

// Exposes the initial selection the screen computes for the list.
class ScreenWithSelection final : public KRXListPreviewController {
public:
    using KRXListPreviewController::KRXListPreviewController;
    // Builds the derived type, because the using-declaration below opens _initialSelection only on
    // a ScreenWithSelection; a reference to the plain controller could not call it.
    static pf::Ref<ScreenWithSelection> make(const pf::Value& page) { return made<ScreenWithSelection>(page); }
    using KRXListPreviewController::_initialSelection;
};

// Every case runs against a server of its own that serves linked previews and counts what it was
// asked. Tests tell a cancelled load from a sent one by that count, and a preview waiting for its
// half second by the screen's previousLoadPreviewURL.
class KRXListPreviewControllerTest : public FeedScreenSizesTest {
protected:
    std::vector<KRXFeedControlTypeRow> rows() const override { return testRows(); }
    // Clears the tallies that made() reports, so previews and headers built by an earlier case do
    // not count in the next.
    void startCase() override { resetMade(); }
    void SetUp() override {
        // The schema is linked before the base set-up and reset after the base tear-down, so it is
        // in place for the whole of the base fixture's work. Keep the two orders mirrored.
        linkChannelSchema(root().path() + "/Applications/Vimmera.app");
        FeedScreenSizesTest::SetUp();
    }
    void TearDown() override {
        FeedScreenSizesTest::TearDown();
        KRXBaseFeedDocumentFactory::resetSchemaForTesting();
    }

    // Assigns the merchant to the page before the controller reads it, then sets it on the
    // controller as well. The screen comes back unpushed: tests that need focus and timers push
    // it, while tests of the data source methods call it as it is.
    pf::Ref<KRXListPreviewController> screenFor(pf::Value page) {
        (void)merchant->assignToDictionary(page);
        auto screen = KRXListPreviewController::initWithDictionary(page);
        // The test's channel is not among the coordinator's.
        screen->setMerchant(merchant);
        return screen;
    }
    // The reply body for a linked row: the preview sits under a "preview" key, as it does in a
    // page, and is not the top-level dictionary itself.
    pf::Value servedPreview(const char* identifier) {
        return pf::Value::dictionary({{"preview", previewOf(identifier)}});
    }

    // Must stay declared before the server, whose initializer takes the certificate and key from
    // it; members are initialised in the order of their declaration.
    LoopbackTrust trust{root().path()};
    vtest::LoopbackHTTPServer server{[this](const vtest::HTTPRequestRecord& request) {
        // Counted before the target is looked at, so a held request and one answered with 404
        // count as well.
        ++requests;
        vtest::HTTPReply reply;
        // Stays empty for a target that matches none of the names below, and that is what leads to
        // the 404.
        std::optional<pf::Bytes> body;
        if (request.target == "/preview-a.plist") body = pf::dataWithPropertyList(servedPreview("a linked"), pf::PropertyListFormat::XML);
        if (request.target == "/preview-b.plist") body = pf::dataWithPropertyList(servedPreview("b linked"), pf::PropertyListFormat::XML);
        // This request gets no reply, which lets a test move the focus while a load has been sent
        // but has not come back.
        if (request.target == "/preview-held.plist") {
            reply.hang = true;
            return reply;
        }
        if (request.target == "/not-a-preview.xml")
        {
            // Well-formed XML with a listWithPreview where a preview is expected, so the load
            // itself succeeds and it is the check of the root element's kind that refuses it.
            const std::string xml = "<?xml version=\"1.0\"?><krx><body><listWithPreview id=\"x\"/></body></krx>";
            body = pf::Bytes(xml.begin(), xml.end());
        }
        if (!body) {
            reply.status = 404;
            return reply;
        }
        // The property lists are written in XML form, so one content type serves them and the XML
        // page alike.
        reply.headers = {{"Content-Type", "text/xml"}};
        reply.body.assign(body->begin(), body->end());
        return reply;
    }, trust.certificate, trust.key};
    std::atomic<int> requests{0};
};

// Runs each test of the suite twice, once for each screen height.
INSTANTIATE_TEST_SUITE_P(Sizes, KRXListPreviewControllerTest, testing::Values(720, 1080), FeedScreenSizesTest::sizeName);

// Walks one screen through the delay: the first row's load, a move to a second linked row, a move
// to a row without a link, a full rest, and a deactivation. The request count carries through from
// step to step, so a step inserted in between shifts the later expectations.
TEST_P(KRXListPreviewControllerTest, ALinkedPreviewLoadsOnlyOnceTheFocusHasRestedHalfASecond) {
    auto screen = screenFor(page({row("a", link(server.url("/preview-a.plist"))), row("b", link(server.url("/preview-b.plist"))),
                                  row("c")}));
    ui().pushController(screen);
    ui().settle();
    GXListView& list = *screen->mediaMenuView()->list();

    // The list focuses its first row once the screen is up; its linked preview comes once.
    ui().advance(0.5);
    // The half second only starts the load. The reply still has to travel through the loopback
    // server, so the pane is polled until it shows the preview.
    ASSERT_TRUE(waitFor(ui(), [&] { return identifierOf(screen->mediaMenuView()->preview()) == "a linked"; }))
        << requests.load() << " " << testing::PrintToString(feedLines());
    EXPECT_EQ(requests.load(), 1);
    // The URL is kept just while the delay runs; once the load has been started it is cleared.
    EXPECT_FALSE(screen->previousLoadPreviewURL());

    // The focus moves on before the half second is over: nothing more is asked for.
    focus(*screen, list, 0, 1);
    // Moving to a linked row empties the pane at once, so the preview of row a does not stand
    // beside row b during the wait.
    EXPECT_EQ(screen->mediaMenuView()->preview(), nullptr);
    ui().advance(0.4);
    // At 0.4 s the load is still pending, which proves there is something for the next move to
    // cancel.
    EXPECT_EQ(screen->previousLoadPreviewURL(), server.url("/preview-b.plist"));
    // A row without a preview of its own cancels it too: the other row's preview would come
    // in beside it.
    focus(*screen, list, 0, 2);
    EXPECT_FALSE(screen->previousLoadPreviewURL());
    // Row b's delay had 0.1 s left. A full second goes well past it, so a timer that survived the
    // move would show up as a second request.
    ui().advance(1);
    ui().runUntilIdle();
    EXPECT_EQ(requests.load(), 1);
    EXPECT_EQ(screen->mediaMenuView()->preview(), nullptr);

    // Resting on it: 0.4 s loads nothing, 0.5 s loads it once.
    focus(*screen, list, 0, 1);
    // The delay starts afresh with each focus. Had the 0.4 s spent on this row earlier been
    // carried over, 0.4 + 0.4 would already have passed the half second here.
    ui().advance(0.4);
    ui().runUntilIdle();
    EXPECT_EQ(requests.load(), 1);
    ui().advance(0.1);
    ASSERT_TRUE(waitFor(ui(), [&] { return identifierOf(screen->mediaMenuView()->preview()) == "b linked"; }));
    // Two in all: one for row a at the start and one for row b now.
    EXPECT_EQ(requests.load(), 2);

    // A screen covered before the half second is over loads nothing.
    focus(*screen, list, 0, 0);
    // Deactivation is called directly in place of pushing another controller over the screen; it
    // has to drop the pending URL along with its timer.
    screen->controlWasDeactivated();
    EXPECT_FALSE(screen->previousLoadPreviewURL());
    ui().advance(1);
    ui().runUntilIdle();
    EXPECT_EQ(requests.load(), 2);
}

// On a page with a shared preview, leaving a linked row for a row without a preview of its own
// ends the linked row's load, whether it waits for its half second or has been sent.
TEST_P(KRXListPreviewControllerTest, MovingToASharedPreviewEndsTheLinkedRowsLoad) {
    // Row 0 has no preview of its own, row 1 links to one that is served, and row 2 links to one
    // that is held back. The focus calls below go by these positions.
    pf::Value shape = page({row("b"), row("a", link(server.url("/preview-a.plist"))), row("h", link(server.url("/preview-held.plist")))});
    shape.setObjectForKey(previewOf("page"), "preview");
    auto screen = screenFor(shape);
    ui().pushController(screen);
    ui().settle();
    GXListView& list = *screen->mediaMenuView()->list();
    // The list's first focus falls on row 0, which has nothing of its own, so the page's preview
    // fills the pane before the test moves anything.
    ASSERT_EQ(identifierOf(screen->mediaMenuView()->preview()), "page");

    focus(*screen, list, 0, 1);
    // An assertion, since the cancellation tested next would mean nothing if no load were pending.
    ASSERT_EQ(screen->previousLoadPreviewURL(), server.url("/preview-a.plist"));
    focus(*screen, list, 0, 0);
    EXPECT_FALSE(screen->previousLoadPreviewURL());
    ui().advance(1);
    ui().runUntilIdle();
    // Nothing has been sent so far in this test, so the cancelled wait left no trace on the
    // server.
    EXPECT_EQ(requests.load(), 0);
    EXPECT_EQ(identifierOf(screen->mediaMenuView()->preview()), "page");
    // The shared control is kept on the screen itself, apart from what the pane shows.
    EXPECT_EQ(identifierOf(screen->sharedPreviewControl()), "page");

    // Sent, and still on its way when the focus moves.
    focus(*screen, list, 0, 2);
    ui().advance(0.5);
    // Waits for the server to see the request, not for a preview: this target is held, so a reply
    // would not come.
    ASSERT_TRUE(waitFor(ui(), [&] { return requests.load() == 1; }));
    // The document stands for the load under way. It has to exist here for its disappearance after
    // the next move to prove that the load was dropped.
    ASSERT_TRUE(screen->documentForPreviewChange());
    focus(*screen, list, 0, 0);
    EXPECT_FALSE(screen->documentForPreviewChange());
    EXPECT_EQ(identifierOf(screen->mediaMenuView()->preview()), "page");
}

TEST_P(KRXListPreviewControllerTest, RowsWithoutPreviewsShareThePagePreviewAndAShownRowIsNotRebuiltUntilAnUpdate) {
    pf::Value shape = page({row("a"), row("b"), row("c", previewOf("c own"))});
    shape.setObjectForKey(previewOf("page"), "preview");
    auto screen = screenFor(shape);
    ui().pushController(screen);
    ui().settle();
    GXListView& list = *screen->mediaMenuView()->list();

    // One focus move: the row, the preview expected in the pane, and the number of previews made
    // since the reset, counted across all steps so far and not for the step alone.
    struct Step {
        int32_t row;
        const char* shown;
        int previewsMade;
    };
    // The list focused its first row when the screen came up.
    EXPECT_EQ(identifierOf(screen->mediaMenuView()->preview()), "page");
    // The shared preview was already made for the first focus, so the counts start after it and
    // rows 0 and 1 are expected to add nothing.
    resetMade();
    // Only the first arrival at row 2 makes a preview, taking the count from 0 to 1. Focusing it
    // again reuses the shown control, and going back to rows 0 and 1 reuses the shared one, so the
    // count stays at 1.
    const std::vector<Step> steps = {{0, "page", 0}, {1, "page", 0}, {2, "c own", 1},
                                     {2, "c own", 1}, {0, "page", 1}, {1, "page", 1}};
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << "row " << step.row);
        focus(*screen, list, 0, step.row);
        EXPECT_EQ(identifierOf(screen->mediaMenuView()->preview()), step.shown);
        EXPECT_EQ(made().previews, step.previewsMade);
    }
    // Holds a reference, so the old control stays alive through the update and its address cannot
    // be taken by the new one, which would spoil the comparison at the end.
    pf::Ref<GXControl> shared(screen->sharedPreviewControl());
    ASSERT_TRUE(shared);

    // A page update makes the next preview afresh, even for the same row.
    screen->updateWithPropertyList(shape);
    focus(*screen, list, 0, 1);
    // One from the steps and one for the shared preview built anew after the update.
    EXPECT_EQ(made().previews, 2);
    EXPECT_NE(screen->sharedPreviewControl(), shared);
}

TEST_P(KRXListPreviewControllerTest, APageWithoutSectionsIsOneSectionAndAsksBeyondTheSectionsGiveNothing) {
    // Starts from an ordinary page and swaps its items for sections. The middle section has
    // neither header nor rows, so an empty section must still keep its place and its index.
    pf::Value sectioned = page({});
    sectioned.removeObjectForKey("items");
    sectioned.setObjectForKey(pf::Value::array({section("Recent", {row("a"), row("b")}), section(nullptr, {}),
                                                section("Older", {row("c")})}),
                              "sections");
    // The loop below reads rows and headers by section index, so each needs one entry for every
    // section counted.
    struct Case {
        const char* name;
        pf::Value page;
        int32_t sections;
        std::vector<int32_t> rows;
        std::vector<std::string> headers;
    };
    const std::vector<Case> cases = {
        {"items only", page({row("a"), row("b"), row("c")}), 1, {3}, {""}},
        {"sections", sectioned, 3, {2, 0, 1}, {"Recent", "", "Older"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = screenFor(c.page);
        GXListView& list = *screen->mediaMenuView()->list();
        // Asserted, because a larger count would still be checked only up to c.sections and the
        // later checks rely on c.sections being one past the end.
        ASSERT_EQ(screen->numberOfSectionsInList(list), c.sections);
        for (int32_t s = 0; s < c.sections; ++s) {
            EXPECT_EQ(screen->listNumberOfRowsInSection(list, s), c.rows[size_t(s)]);
            EXPECT_EQ(identifierOf(screen->listSectionHeaderForSection(list, s)->get()), c.headers[size_t(s)]);
        }
        EXPECT_EQ(screen->listNumberOfRowsInSection(list, c.sections), 0);
        // The star unwraps the answer, and what is tested is the reference inside it. An index out
        // of range thus gives an answer that holds no control; it does not leave the question
        // unanswered.
        EXPECT_FALSE(*screen->listSectionHeaderForSection(list, c.sections));
        EXPECT_FALSE(*screen->listSectionHeaderForSection(list, -1));
        // The section is out of range here while the row, 0, is a plausible one, so the section
        // has to be checked before its rows are reached.
        EXPECT_FALSE(*screen->listMenuItemForRowAtIndexPath(list, *pf::IndexPath::make(c.sections, 0)));
        EXPECT_EQ(identifierOf(screen->listMenuItemForRowAtIndexPath(list, *pf::IndexPath::make(0, 0))->get()), "a");
        EXPECT_TRUE((*screen->listIndexPathForItemID(list, "a"))->isEqual(*pf::IndexPath::make(0, 0)));
        // An identifier that no row carries gives an empty reference, not a path to some default
        // row.
        EXPECT_FALSE(*screen->listIndexPathForItemID(list, "nobody"));
    }
    // A header is made once per section and page.
    auto screen = screenFor(sectioned);
    GXListView& list = *screen->mediaMenuView()->list();
    // Reset after the screen exists, so the count covers just the two questions below: both ask
    // for section 0, and the second must get the header made for the first.
    resetMade();
    (void)screen->listSectionHeaderForSection(list, 0);
    (void)screen->listSectionHeaderForSection(list, 0);
    EXPECT_EQ(made().headers, 1);
}

// The order tried is the list index, then the initial selection, then a saved selection or the
// first row. An index that cannot be used is logged and passes the choice on, but an initial
// selection outside the list ends it with no answer.
TEST_P(KRXListPreviewControllerTest, TheInitialSelectionFallsBackInOrderAndASavedNewerSelectionWins) {
    // The reference point for the relevance dates. A saved selection is made moments later, so a
    // minute before and a minute after fall clearly on either side of it.
    const pf::Date now = pf::Date::now();
    struct Case {
        const char* name;
        pf::Value parameters;
        bool savedSelection;
        // No value means the screen asks for no selection of its own, which is also the answer
        // when a saved one is to stand.
        std::optional<std::pair<int32_t, int32_t>> answer;
        std::vector<std::string> lines;
    };
    // Gives the row but no section, which is read as section 0: initial(1) comes back as section
    // 0, row 1, and the refused row 7 is logged with section 0.
    auto initial = [](int row, std::optional<pf::Date> relevance = std::nullopt) {
        pf::Value value = pf::Value::dictionary({{"row", row}});
        if (relevance) value.setObjectForKey(*relevance, "relevance-date");
        return value;
    };
    // All pages here have three rows, so 2 is the last usable index and 3 is the first refused. In
    // the first case 3 is logged and row 1 of the initial selection is used instead.
    const std::vector<Case> cases = {
        {"index equal to the rows tries the initial selection",
         pf::Value::dictionary({{"initially-selected-list-index", 3}, {"initial-selection", initial(1)}}), false,
         std::pair{0, 1}, {"3 Cannot select index 3 because there are only 3 rows"}},
        {"index in range", pf::Value::dictionary({{"initially-selected-list-index", 2}}), false, std::pair{0, 2}, {}},
        {"index not a number", pf::Value::dictionary({{"initially-selected-list-index", "two"}}), false, std::pair{0, 0},
         {"3 Expected initially-selected-list-index to be a number but got a string"}},
        {"selection out of the list", pf::Value::dictionary({{"initial-selection", initial(7)}}), false, std::nullopt,
         {"3 Cannot select row:7 section:0 because this is out of bound sof the list"}},
        {"nothing asked: the first row", pf::Value::dictionary(), false, std::pair{0, 0}, {}},
        {"nothing asked and a saved row: the saved row stays", pf::Value::dictionary(), true, std::nullopt, {}},
        {"saved newer than the relevance", pf::Value::dictionary({{"initial-selection", initial(1, now.dateByAddingTimeInterval(-60))}}), true,
         std::nullopt, {}},
        {"saved older than the relevance", pf::Value::dictionary({{"initial-selection", initial(1, now.dateByAddingTimeInterval(60))}}), true,
         std::pair{0, 1}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pf::Value shape = page({row("a"), row("b"), row("c")});
        // The page type is taken out, given the parameters and put back, which keeps the other
        // entries the page maker wrote in it.
        pf::Value pageType = shape["page-type"];
        pageType.setObjectForKey(c.parameters, "template-parameters");
        shape.setObjectForKey(pageType, "page-type");
        (void)merchant->assignToDictionary(shape);
        auto screen = ScreenWithSelection::make(shape);
        GXListView& list = *screen->mediaMenuView()->list();
        // The saved state is stored under the list's identifier, so this must be the same key that
        // the calls below use.
        list.setIdentifier("saved.list");
        // Saved selections are kept outside the screen and outlast it, so a case must first clear
        // what the one before it left.
        GXMenuSavedState::clearSavedSelectionForOwnerKey("saved.list");
        // Row 2 is saved because no case with a saved selection expects it from the page; an
        // answer of row 1 can then only have come from the initial selection.
        if (c.savedSelection) GXMenuSavedState::saveSelectionAtIndexPath("c", pf::IndexPath::make(0, 2), "saved.list");
        // Drops lines logged while the screen was built, so the comparison at the end sees the
        // selection's own lines.
        ui().clearRecords();
        std::optional<pf::Ref<pf::IndexPath>> answer = screen->_initialSelection();
        ASSERT_EQ(answer.has_value(), c.answer.has_value());
        if (c.answer) {
            EXPECT_EQ((*answer)->section(), c.answer->first);
            EXPECT_EQ((*answer)->row(), c.answer->second);
            // A row chosen by the page replaces what was saved.
            EXPECT_TRUE(GXMenuSavedState::selectionInfoForOwnerKey("saved.list").isNull());
        } else if (c.savedSelection) {
            // When the page gives way, the saved selection must still be there for the list to
            // restore.
            EXPECT_FALSE(GXMenuSavedState::selectionInfoForOwnerKey("saved.list").isNull());
        }
        EXPECT_EQ(feedLines(), c.lines);
    }
}

TEST_P(KRXListPreviewControllerTest, AnUpdateOfAnotherKindIsRefusedAndChangesNothing) {
    pf::Value shape = page({row("a"), row("b")});
    auto screen = screenFor(shape);
    ui().pushController(screen);
    ui().settle();
    // Taken before the refused updates, to compare with the screen's data afterwards.
    const pf::Value kept = screen->data();

    pf::Value other = page({row("x")}, "list-by-navigation");
    // The dialog's text is what the log line is expected to end with, so it has to match the
    // expectation below.
    other.setObjectForKey("Not now", "dialog");
    ui().clearRecords();
    screen->updateWithPropertyList(other);
    EXPECT_EQ(feedLines(), std::vector<std::string>{"3 generic-collection periodic update encountered error Not now"});
    EXPECT_EQ(screen->data(), kept);
    // Two rows are the original page's; the refused page would have given one.
    EXPECT_EQ(screen->listNumberOfRowsInSection(*screen->mediaMenuView()->list(), 0), 2);

    // A page element of another kind is refused with its class named.
    ui().clearRecords();
    auto document = KRXXMLDocument::initWithDataError("<dialog id=\"d\"><title>t</title></dialog>", nullptr);
    ASSERT_TRUE(document);
    pf::Ref<KRXFeedElement> element =
        KRXFeedElementFactory::elementWithXMLElementMerchantParent(*document->rootElement(), merchant, nullptr);
    ASSERT_TRUE(element);
    static_cast<KRXFeedController&>(*screen)._updateWithFeedElementLoadType(*element, kKRXFeedLoadTypeUpdate);
    ASSERT_EQ(feedLines().size(), 1u);
    // A match at position 0 checks the start of the line only, so the class name that follows is
    // not pinned down.
    EXPECT_EQ(feedLines()[0].rfind("3 Expected listWithPreview in update but got ", 0), 0u) << feedLines()[0];
    // The screen was made from a dictionary and so had no element; a refused element must not be
    // taken up as one.
    EXPECT_FALSE(screen->feedElement());
}

TEST_P(KRXListPreviewControllerTest, ALinkedPreviewWhoseRootIsAnotherKindIsLoggedAndLeavesThePaneEmpty) {
    auto screen = screenFor(page({row("a", link(server.url("/not-a-preview.xml")))}));
    ui().pushController(screen);
    ui().settle();
    focus(*screen, *screen->mediaMenuView()->list(), 0, 0);
    ui().advance(0.5);
    // Polls for the log line because the pane is empty both before and after the refusal and could
    // not show that the reply had arrived.
    ASSERT_TRUE(waitFor(ui(), [&] { return !feedLines().empty(); }));
    EXPECT_EQ(feedLines(), std::vector<std::string>{"3 Root response element was not a preview element. listWithPreview"});
    EXPECT_EQ(screen->mediaMenuView()->preview(), nullptr);
}

}  // namespace

namespace {

using namespace listtest;

// XML list pages with a focus script, in a document with a page script context of its own.
class KRXListPreviewControllerScriptTest : public FeedScreenTest {
protected:
    void SetUp() override {
        FeedScreenTest::SetUp();
        ui();
        // The scoped registry knows a single type, the menu item used in the XML below. The list
        // controller is made directly and needs no entry of its own.
        registry = std::make_unique<KRXFeedControlFactory::ScopedRegistryForTesting>(std::vector<KRXFeedControlTypeRow>{
            {{"oneLineMenuItem", nullptr}, &elementRowMaker, nullptr, nullptr, nullptr, 52, nullptr, nullptr, nullptr}});
    }
    // Script contexts are destroyed first and the queue is run dry while the registry and the
    // screen fixture still stand, so work left over from a script does not run after they are
    // gone.
    void TearDown() override {
        for (auto& context : contexts) context->destroy();
        ui().runUntilIdle();
        registry.reset();
        FeedScreenTest::TearDown();
    }
    pf::Ref<KRXListPreviewController> screenWithScript(const std::string& script) {
        std::string escaped;
        // The script is placed inside a double-quoted XML attribute, where a bare quote would end
        // the value and a bare opening angle bracket is not allowed.
        for (char c : script) escaped += c == '"' ? std::string("&quot;") : c == '<' ? std::string("&lt;") : std::string(1, c);
        const std::string xml = "<listWithPreview id=\"l\"><menu onItemFocused=\"" + escaped +
                                "\"><sections><menuSection><items><oneLineMenuItem id=\"a\"/><oneLineMenuItem id=\"b\"/>"
                                "</items></menuSection></sections></menu></listWithPreview>";
        parsed.push_back(KRXXMLDocument::initWithDataError(xml, nullptr));
        EXPECT_TRUE(parsed.back()) << xml;
        auto root = pf::dynamicCast<KRXFeedRootElement>(
            KRXFeedElementFactory::elementWithXMLElementMerchantParent(*parsed.back()->rootElement(), merchant, nullptr));
        // The document joins the root element to the script context. The links are set before the
        // controller is made from the root, so the focus script can find its context through the
        // root's owner.
        auto document = pf::make<KRXFeedDocument>();
        document->setRootElement(root);
        context = KRXJSContext::contextWithConfigurationMerchant(KRXJSContext::kKRXJSContextConfigurationPage, merchant);
        contexts.push_back(context);
        document->setJavaScriptContext(context);
        root->setOwner(document);
        // Keeps the document alive after this function returns; the fixture's vectors hold every
        // document, parsed tree and context until the test ends.
        documents.push_back(document);
        // Sets up what the scripts act on: focused collects the index paths they receive, and
        // spliced turns true only if evil is called.
        EXPECT_TRUE(context->evaluateSynchronously([](JSContextRef js) {
            KRXJSEvaluateScript(js, "var focused = []; var spliced = false; function evil() { spliced = true; }", "test",
                                nullptr);
        }));
        return KRXListPreviewController::initWithFeedElement(root);
    }

    std::unique_ptr<KRXFeedControlFactory::ScopedRegistryForTesting> registry;
    pf::Ref<KRXJSContext> context;
    std::vector<pf::Ref<KRXJSContext>> contexts;
    std::vector<pf::Ref<KRXXMLDocument>> parsed;
    std::vector<pf::Ref<KRXFeedDocument>> documents;
};

TEST_F(KRXListPreviewControllerScriptTest, TheFocusScriptGetsTheIndexPathAsAnArrayAndIsNeverSplicedIntoSource) {
    struct Case {
        const char* name;
        std::string script;
        std::string focused;
        std::string line;
    };
    // The last script would end a wrapping function and call evil if its text were pasted between
    // the wrapper's braces. Compiled as a function body by itself it opens with a stray closing
    // brace, so it fails to compile and runs nothing.
    const std::vector<Case> cases = {
        {"records", "focused.push(indexPath);", "[[0,1]]", ""},
        {"does not compile", "focused.push(", "[]", "Exception while compiling onItemFocused script. "},
        {"throws", "throw new Error('no');", "[]", "Exception while executing onItemFocused script. "},
        {"would close a spliced function", "}); evil(); (function() {", "[]",
         "Exception while compiling onItemFocused script. "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = screenWithScript(c.script);
        ui().clearRecords();
        focus(*screen, *screen->mediaMenuView()->list(), 0, 1);
        // Lets the script queued by the focus finish before its globals are read.
        drainContext(context);
        EXPECT_EQ(vtest::scriptJSON(context, "focused"), c.focused);
        EXPECT_EQ(vtest::scriptJSON(context, "spliced"), "false");
        const std::vector<std::string> lines = jsLines();
        if (c.line.empty()) {
            EXPECT_TRUE(lines.empty()) << testing::PrintToString(lines);
        } else {
            ASSERT_EQ(lines.size(), 1u) << testing::PrintToString(lines);
            // Only the beginning is compared, since the exception's own text follows it.
            EXPECT_EQ(lines[0].rfind(c.line, 0), 0u) << lines[0];
        }
    }
}

}  // namespace
