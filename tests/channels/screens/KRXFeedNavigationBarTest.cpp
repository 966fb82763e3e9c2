// The navigation-bar page on the headless harness: which tab it starts on, catalog tabs that load
// their own URLs, and tabs whose page the channel's script supplies through its event, answered,
// refused or left before the answer.

#include "channels/pages/KRXCatalogApplianceControllerInterface.h"
#include "channels/pages/KRXFeedViewWithNavigationBarElement.h"
#include "channels/screens/KRXFeedNavigationBarViewController.h"
#include "channels/screens/KRXNavigationItemController.h"
#include "channels/script/KRXJSDocumentLoaderInterface.h"
#include "platform/services/KRXJavaScriptValue.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "platform/store/QVURLRequestProperties.h"
#include "tests/channels/screens/KRXFeedControlFactoryTestSupport.h"
#include "ui/controllers/GXContentController.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXAlertController.h"
#include "ui/widgets/KRXNavigationBarController.h"

#include <gtest/gtest.h>

namespace {

// Preferences key that setAddingSites writes. The value under it is a whole dictionary, replaced
// on each write, so any other entry kept there would be lost.
constexpr const char* kAddSiteSettingsKey = "7A0D93E5-2B1F-4CE9-A714-90E6FD3B15C2";

// The catalog screen as the bar makes it: records what it is asked to load.
class CatalogTab final : public GXContentController, public KRXCatalogApplianceControllerInterface {
public:
    // A null request is recorded as an empty string and not skipped, so the list holds one entry
    // for each load asked for.
    void setStoreObjectFromMerchant(const pf::Ref<QVURLRequestProperties>& request, const pf::Ref<GXMerchant>&) override {
        loaded().push_back(request ? request->url().absoluteString() : std::string());
    }
    void setShouldStartWaitPromptTimerOnActivate(bool start) override { waitPrompt = start; }
    // Static because the tabs are made through the maker, out of the test's reach. The list
    // outlives the tabs, so SetUp has to clear it before a test counts loads.
    static std::vector<std::string>& loaded() {
        static std::vector<std::string> urls;
        return urls;
    }
    bool waitPrompt = false;
};

// A page load the script asked for, standing for the document loader: it records the function
// name it was made under and hands over the screen the test chose.
class PageLoad final : public pf::Object, public KRXJSDocumentLoaderInterface {
public:
    // Completes before it returns, with whatever page() holds at that moment. A null page counts
    // as a failed load, because the success flag is simply whether there is a screen.
    void loadDocumentViewByReusingJSContextCompletionHandler(bool reuse, Completion completion) override {
        reused().push_back(reuse);
        pf::Ref<GXController> screen = page();
        completion(screen, bool(screen));
    }
    // Answers with two nulls and records nothing, so a load made this way leaves reused() empty
    // and cannot pass for a view load.
    void loadDocumentByReusingJSContextCompletionHandler(bool, DocumentCompletion completion) override {
        completion(nullptr, nullptr);
    }
    // A static reference keeps the chosen screen alive after the test body ends. TearDown clears
    // it so that the controller does not stay on into the next test.
    static pf::Ref<GXController>& page() {
        static pf::Ref<GXController> screen;
        return screen;
    }
    static std::vector<std::string>& names() {
        static std::vector<std::string> made;
        return made;
    }
    static std::vector<bool>& reused() {
        static std::vector<bool> flags;
        return flags;
    }
};

// Has the signature the loader's setMaker takes, but uses only the function name. names() grows
// when a loader is made and reused() when it is told to load, so comparing both shows that the
// loader was made and then started.
pf::IRef<KRXJSDocumentLoaderInterface> makePageLoad(KRXJSContext&, JSContextRef, const std::string& functionName, size_t,
                                                    const JSValueRef[], JSValueRef*) {
    PageLoad::names().push_back(functionName);
    return pf::IRef<KRXJSDocumentLoaderInterface>(pf::make<PageLoad>());
}

}  // namespace

// Fixture that puts CatalogTab and PageLoad in place of the real screens and loader, builds a
// two-tab page with its own script context, and lets a test play the channel's script through
// answer() and read its variables through global(). Script work and interface work run separately,
// so the helpers drain the one and settle the other before a test looks at the result.
class KRXFeedNavigationBarTest : public FeedScreenTest {
protected:
    void SetUp() override {
        FeedScreenTest::SetUp();
        ui();
        CatalogTab::loaded().clear();
        PageLoad::names().clear();
        PageLoad::reused().clear();
        PageLoad::page() = nullptr;
        // Makers are set through static functions and so hold beyond this fixture. They must be in
        // place before show() builds the bar, and TearDown sets both back to null.
        KRXCatalogApplianceControllerInterface::setMaker([]() -> pf::Ref<GXController> { return pf::make<CatalogTab>(); });
        KRXJSDocumentLoaderInterface::setMaker(&makePageLoad);
        setAddingSites(false);
    }
    // The order matters: screens go first and the loop runs until idle, then the context is
    // drained, and only then destroyed. Leaving a tab can call the script's cancel handler, which
    // needs a living context.
    void TearDown() override {
        for (const auto& screen : ui().stack().controllers()) ui().stack().removeController(screen);
        ui().runUntilIdle();
        // Null when a test built no page or has already destroyed its context, as the refusal test
        // does. The check keeps it from being destroyed twice.
        if (context) {
            drainContext(context);
            context->destroy();
        }
        KRXCatalogApplianceControllerInterface::setMaker(nullptr);
        KRXJSDocumentLoaderInterface::setMaker(nullptr);
        PageLoad::page() = nullptr;
        setAddingSites(false);
        FeedScreenTest::TearDown();
    }
    void setAddingSites(bool on) {
        sharedDorvanePreferences()->setObjectForKey(pf::Value::dictionary({{"EnableAddSite", on}}), kAddSiteSettingsKey);
    }

    // A bar page of two tabs, built as a loaded page is: its document holds a page script context.
    pf::Ref<KRXFeedViewWithNavigationBarElement> barPage(const std::optional<std::string>& onNavigate) {
        // The markup starts on index 1, the second tab, so a test can tell a start taken from the
        // page from a fall back to the first tab.
        std::string xml = "<viewWithNavigationBar id=\"bar\"";
        // The handler is pasted into the attribute as it is, so it must hold no double quote,
        // ampersand or less-than sign. Leaving the attribute out is what makes the tabs plain
        // catalog screens.
        if (onNavigate) xml += " onNavigate=\"" + *onNavigate + "\"";
        xml += "><navigation currentIndex=\"1\">"
               "<navigationItem id=\"tab-a\"><title>First</title><url>https://127.0.0.1:9/a.xml</url></navigationItem>"
               "<navigationItem id=\"tab-b\"><title>Second</title><url>https://127.0.0.1:9/b.xml</url></navigationItem>"
               "</navigation></viewWithNavigationBar>";
        xmlDocument = KRXXMLDocument::initWithDataError(xml, nullptr);
        EXPECT_TRUE(xmlDocument) << xml;
        auto page = pf::dynamicCast<KRXFeedViewWithNavigationBarElement>(
            KRXFeedElementFactory::elementWithXMLElementMerchantParent(*xmlDocument->rootElement(), channel, nullptr));
        EXPECT_TRUE(page);
        // The document and the context are members that each call overwrites. A test that builds a
        // second page has to remove the first screen and destroy its context beforehand.
        document = pf::make<KRXFeedDocument>();
        document->setRootElement(page);
        context = KRXJSContext::contextWithConfigurationMerchant(KRXJSContext::kKRXJSContextConfigurationPage, channel);
        document->setJavaScriptContext(context);
        page->setOwner(document);
        // Script side of the tests. keep() logs the tab's id, counts cancels over all events in
        // one counter, and stores the event both in events, by order of arrival, and in pending,
        // which holds the latest. An older event can therefore still be answered after a newer one
        // has come.
        context->evaluateScriptSourceURL(
            "var seen = [], cancels = 0, events = [], pending = null;"
            "function keep(e) { seen.push(e.navigationItemId); e.onCancel = function() { cancels++; };"
            " events.push(e); pending = e; }",
            "test");
        drainContext(context);
        return page;
    }
    // Returns the expression's value as JSON text, so an array reads as ["tab-b"], a number as 0,
    // and a string keeps its quotes. A script that throws gives the word exception. The lambda may
    // capture text by reference because the evaluation is synchronous.
    std::string global(const std::string& expression) {
        std::string text;
        EXPECT_TRUE(context->evaluateSynchronously([&](JSContextRef js) {
            JSValueRef exception = nullptr;
            JSValueRef value = KRXJSEvaluateScript(js, "JSON.stringify(" + expression + ")", "test", &exception);
            text = value ? KRXYXStringFromJSValue(js, value).value_or("") : "exception";
        }));
        return text;
    }
    // The script's queue is drained before the interface is settled, so a screen change that the
    // answer caused is complete when this returns.
    void answer(const std::string& script) {
        context->evaluateScriptSourceURL(script, "test");
        drainContext(context);
        ui().settle();
    }
    // Settles twice on purpose. The first pass brings the page up, which lets the selected tab
    // send its event; the drain runs the handler; the second pass applies whatever the handler
    // changed on screen.
    pf::Ref<KRXFeedNavigationBarViewController> show(const pf::Ref<KRXFeedViewWithNavigationBarElement>& page) {
        auto screen = KRXFeedNavigationBarViewController::initWithFeedElement(page);
        EXPECT_TRUE(screen);
        ui().pushController(screen);
        ui().settle();
        drainContext(context);
        ui().settle();
        return screen;
    }
    // What the bar's own stack shows now.
    static GXController* shownTab(KRXFeedNavigationBarViewController& screen) {
        GXControllerStack* tabs = screen.navigationBarController()->controllerStack();
        return tabs ? tabs->peekController() : nullptr;
    }

    pf::Ref<vtest::ScriptTestMerchant> channel = vtest::makeScriptMerchant("com.sample.bar");
    pf::Ref<KRXXMLDocument> xmlDocument;
    pf::Ref<KRXFeedDocument> document;
    // Null until barPage runs. A test that destroys it itself must set it back to null, or
    // TearDown would destroy it again.
    pf::Ref<KRXJSContext> context;
};

TEST_F(KRXFeedNavigationBarTest, WithoutAScriptEachTabIsACatalogScreenOfItsURL) {
    auto page = barPage(std::nullopt);
    // Overrides the markup's index 1 before the screen is built. With two tabs only 0 and 1 exist,
    // so 5 is out of range.
    page->setCurrentIndex(5);
    auto screen = show(page);
    KRXNavigationBarController* bar = screen->navigationBarController();
    ASSERT_TRUE(bar);
    ASSERT_EQ(bar->viewControllers().size(), 2u);
    EXPECT_EQ(bar->viewControllers()[0]->title(), "First");
    EXPECT_EQ(bar->viewControllers()[1]->title(), "Second");
    EXPECT_TRUE(dynamic_cast<CatalogTab*>(bar->viewControllers()[0].get()));
    // Both URLs are loaded although one tab is selected, in the order of the markup.
    EXPECT_EQ(CatalogTab::loaded(), (std::vector<std::string>{"https://127.0.0.1:9/a.xml", "https://127.0.0.1:9/b.xml"}));
    // An index the bar does not hold selects the first tab.
    EXPECT_EQ(bar->selectedViewController(), bar->viewControllers()[0].get());

    // The tabs are made once: coming back to the page keeps them.
    const GXController* first = bar->viewControllers()[0].get();
    ui().pushController(pf::make<GXContentController>());
    ui().settle();
    ui().stack().popController();
    ui().settle();
    EXPECT_EQ(screen->navigationBarController(), bar);
    EXPECT_EQ(bar->viewControllers()[0].get(), first);
}

// Follows one scripted tab through its whole life: the event is sent, a catalog screen waits, the
// script answers with success, and the loaded page takes over.
TEST_F(KRXFeedNavigationBarTest, AScriptedTabAsksTheScriptAndShowsItsPageInItsPlace) {
    auto screen = show(barPage("keep(event)"));
    KRXNavigationBarController* bar = screen->navigationBarController();
    ASSERT_EQ(bar->viewControllers().size(), 2u);
    EXPECT_TRUE(CatalogTab::loaded().empty());
    auto* tab = dynamic_cast<KRXNavigationItemController*>(bar->selectedViewController());
    ASSERT_TRUE(tab);
    EXPECT_EQ(tab, bar->viewControllers()[1].get());
    // Only the selected tab asks the script. If the bar asked for each tab as it was made, tab-a
    // would be listed too.
    EXPECT_EQ(global("seen"), "[\"tab-b\"]");
    // The waiting screen is a catalog screen that starts its wait prompt.
    auto* waiting = dynamic_cast<CatalogTab*>(tab->view());
    ASSERT_TRUE(waiting);
    EXPECT_TRUE(waiting->waitPrompt);
    // The event exists only for the handler's expression and is not left behind as a global. The
    // test reaches it later through pending.
    EXPECT_EQ(global("typeof event"), "\"undefined\"");

    auto child = pf::make<GXContentController>();
    // Has to be set before the answer, because the loader reads page() while the answer is being
    // handled.
    PageLoad::page() = child;
    answer("pending.success({})");
    EXPECT_EQ(PageLoad::names(), std::vector<std::string>{"onNavigate success callback"});
    EXPECT_EQ(PageLoad::reused(), std::vector<bool>{false});
    EXPECT_EQ(tab->childController(), child);
    // The bar's stack now shows the loaded page itself, while the tab controller stays among the
    // bar's tabs and holds the page as its child.
    EXPECT_EQ(shownTab(*screen), child.get());
    // Answered: leaving the tab now cancels nothing.
    bar->setSelectedViewController(bar->viewControllers()[0]);
    ui().settle();
    drainContext(context);
    EXPECT_EQ(global("cancels"), "0");
}

TEST_F(KRXFeedNavigationBarTest, ARefusalShowsTheScriptsTextOnlyToThoseWhoAddSites) {
    // With adding sites off, the alert must show the channel's localized general message and not
    // the script's text.
    struct Case {
        const char* name;
        bool addingSites;
        bool scriptText;
    };
    for (const Case& c : {Case{"adding sites off", false, false}, Case{"adding sites on", true, true}}) {
        SCOPED_TRACE(c.name);
        setAddingSites(c.addingSites);
        auto screen = show(barPage("keep(event)"));
        answer("pending.failure('The channel is resting')");
        auto* alert = dynamic_cast<GXAlertController*>(shownTab(*screen));
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->type(), 3);
        EXPECT_EQ(alert->primaryText(), c.scriptText ? std::string("The channel is resting")
                                                     : channel->localizedStringForKey("LumoraMusicStoreCannotProcessRequest"));
        // Each round ends with its own clean-up, in the order TearDown uses, since barPage
        // overwrites the context in the next round. Setting it to null tells TearDown that nothing
        // is left to destroy.
        ui().stack().removeController(screen);
        ui().settle();
        drainContext(context);
        context->destroy();
        context = nullptr;
    }
}

TEST_F(KRXFeedNavigationBarTest, LeavingATabBeforeTheAnswerCancelsOnceAndALateAnswerOnlyPresents) {
    auto screen = show(barPage("keep(event)"));
    KRXNavigationBarController* bar = screen->navigationBarController();
    // Holds a reference to the tab so that it can still be called directly after the bar has moved
    // away from it.
    pf::Ref<GXController> left = bar->viewControllers()[1];
    // One selection has two effects: the second tab cancels its unanswered event, and the first
    // tab sends an event of its own. That gives one cancel and two ids in seen.
    bar->setSelectedViewController(bar->viewControllers()[0]);
    ui().settle();
    drainContext(context);
    EXPECT_EQ(global("cancels"), "1");
    EXPECT_EQ(global("seen"), "[\"tab-b\",\"tab-a\"]");
    // Calls the cancel path a second time by hand. The count must stay at 1, so a tab's handler
    // runs at most once for its event.
    dynamic_cast<KRXNavigationItemController&>(*left)._callJavaScriptOnCancelHandler();
    drainContext(context);
    EXPECT_EQ(global("cancels"), "1");

    // The first tab, now shown, is still waiting; the left tab's late answer changes nothing of it.
    GXController* shown = shownTab(*screen);
    ASSERT_EQ(shown, bar->viewControllers()[0].get());
    // events[0] is the event of tab-b, the tab that was left. pending would be wrong here, because
    // it now holds the event of tab-a, the tab being shown.
    answer("events[0].failure('late')");
    EXPECT_EQ(shownTab(*screen), shown);
    EXPECT_EQ(global("cancels"), "1");
}
