/*
 * Drives page screens on a headless controller stack and checks when a page refreshes, reloads, is
 * hidden or ends its context menu. A test typically builds a root with page(), wraps it with
 * screenFor() and puts it on the stack with show(), then moves time with advance() or covers and
 * uncovers the screen. Makers installed through setMaker() supply recording tasks, catalog screens
 * and menus. Page scripts are queued on their context, so drainContext() comes before a test reads
 * what they left in their globals.
 */
#include "channels/pages/KRXCatalogApplianceControllerInterface.h"
#include "channels/pages/KRXFeedDocument.h"
#include "channels/pages/KRXFeedRootElement.h"
#include "channels/screens/KRXFeedController.h"
#include "channels/screens/KRXPeriodicItemUpdateTaskInterface.h"
#include "channels/script/KRXJSContext.h"
#include "channels/script/KRXJSDocumentLoaderInterface.h"
#include "channels/script/KRXJSPopUpMenuControlInterface.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXBackgroundTask.h"
#include "platform/services/KRXBackgroundTaskManager.h"
#include "platform/services/KRXJavaScriptValue.h"
#include "platform/services/NetworkUtilities.h"
#include "platform/store/QVURLRequestProperties.h"
#include "merchants/KRXMerchantCoordinator.h"
#include "tests/channels/screens/KRXFeedControlFactoryTestSupport.h"
#include "tests/channels/script/ScriptTestSupport.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controllers/GXContentController.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"

#include <gtest/gtest.h>

namespace {

// A page screen that records what reaches its hooks.
class RecordingFeedController final : public KRXFeedController {
public:
    using KRXFeedController::KRXFeedController;
    std::vector<std::string> hooks;
    // The answer of both can-hooks. With false the screen refuses an offered page, and the handle
    // hooks must then stay silent.
    bool takesUpdates = true;

protected:
    bool _canHandleUpdateWithPropertyListLoadType(const pf::Value&, int loadType) override {
        hooks.push_back("can plist " + std::to_string(loadType));
        return takesUpdates;
    }
    void _handleUpdateWithPropertyListLoadType(const pf::Value&, int loadType) override {
        hooks.push_back("handle plist " + std::to_string(loadType));
    }
    bool _canHandleUpdateWithFeedElementLoadType(KRXFeedRootElement&, int loadType) override {
        hooks.push_back("can element " + std::to_string(loadType));
        return takesUpdates;
    }
    void _handleUpdateWithFeedElementLoadType(KRXFeedRootElement&, int loadType) override {
        hooks.push_back("handle element " + std::to_string(loadType));
    }
    ~RecordingFeedController() override = default;
};

// The periodic update task as the catalog road will make it, recording how it was set up.
class RecordingUpdateTask final : public KRXBackgroundTask, public KRXPeriodicItemUpdateTaskInterface {
public:
    using KRXBackgroundTask::KRXBackgroundTask;
    void setMerchant(const pf::Ref<GXMerchant>& m) override { merchant = m; }
    void setUrl(const pf::URL& u) override { url = u; }
    // A weak reference, so the task does not keep the screen it updates alive.
    void setUpdatableItem(const pf::IWeak<KRXUpdatable>& item) override { updatable = item; }
    // The task is its own background task, so the screen's updateTask() gives back this very
    // object and a test can cast it to read the recorded fields.
    pf::Ref<KRXBackgroundTask> backgroundTask() override { return pf::Ref<KRXBackgroundTask>(this); }
    pf::Ref<GXMerchant> merchant;
    pf::URL url;
    pf::IWeak<KRXUpdatable> updatable;

private:
    ~RecordingUpdateTask() override = default;
};

pf::IRef<KRXPeriodicItemUpdateTaskInterface> makeRecordingUpdateTask(int type, double interval, double delay) {
    return pf::make<RecordingUpdateTask>(type, interval, delay, false);
}

// The catalog screen that a dictionary page's reload swaps in.
class RecordingCatalogScreen final : public GXController, public KRXCatalogApplianceControllerInterface {
public:
    void setStoreObjectFromMerchant(const pf::Ref<QVURLRequestProperties>& request,
                                    const pf::Ref<GXMerchant>& m) override {
        url = request->url().absoluteString();
        merchant = m;
    }
    std::string url;
    pf::Ref<GXMerchant> merchant;

private:
    ~RecordingCatalogScreen() override = default;
};

pf::Ref<GXController> makeRecordingCatalogScreen() { return pf::make<RecordingCatalogScreen>(); }

class FakeMenu final : public pf::Object, public KRXJSPopUpMenuControlInterface {
public:
    bool isVisible() const override { return true; }
    // Counts first, then calls the handler, through which whoever set it learns that the menu is
    // gone. The context menu test relies on this to see the session end.
    void dismiss() override {
        ++dismissals;
        if (handler) handler();
    }
    void setDismissHandler(std::function<void()> h) override { handler = std::move(h); }
    void destroyJSObject() override {}
    int dismissals = 0;
    std::function<void()> handler;
};

// Holds the last menu made, or null before the first. Being a function static it outlives a test,
// so TearDown clears it.
pf::Ref<FakeMenu>& lastMenu() {
    static pf::Ref<FakeMenu> menu;
    return menu;
}

pf::IRef<KRXJSPopUpMenuControlInterface> makeMenu(KRXJSContext&, std::function<void(JSContextRef, JSObjectRef)>) {
    lastMenu() = pf::make<FakeMenu>();
    return lastMenu();
}

class FeedControllerTest : public FeedScreenTest {
protected:
    void SetUp() override {
        FeedScreenTest::SetUp();
        pf::NetworkUtilities::setAvailabilityForTesting(true, true);
        channel = vtest::makeScriptMerchant("com.sample.channel");
    }
    void TearDown() override {
        // Screens leave the stack before their contexts are destroyed, because leaving can still
        // reach the page script, for instance to end a context menu session. The idle runs between
        // the steps let main-thread work finish while its objects still exist.
        for (const auto& screen : ui().stack().controllers()) ui().stack().removeController(screen);
        ui().runUntilIdle();
        for (auto& context : contexts) context->destroy();
        ui().runUntilIdle();
        KRXPeriodicItemUpdateTaskInterface::setMaker(nullptr);
        KRXCatalogApplianceControllerInterface::setMaker(nullptr);
        KRXJSPopUpMenuControlInterface::setMaker(nullptr);
        lastMenu() = nullptr;
        pf::NetworkUtilities::setAvailabilityForTesting(std::nullopt, std::nullopt);
        FeedScreenTest::TearDown();
    }

    // A page root with the attributes, in a document with a page script context of its own.
    pf::Ref<KRXFeedRootElement> page(const std::string& attributes, std::optional<std::string> url = std::nullopt) {
        auto xml = KRXXMLDocument::initWithDataError("<scroller id=\"page\" " + attributes + "/>", nullptr);
        auto root = pf::dynamicCast<KRXFeedRootElement>(
            KRXFeedRootElement::elementWithXMLElementMerchantParent(*xml->rootElement(), channel, nullptr));
        // A page without an address cannot be fetched again, so its refresh and reload depend on
        // its scripts. The tests choose between the two ways with this argument.
        if (url) root->setOriginalURL(pf::URL::URLWithString(*url));
        auto document = pf::make<KRXFeedDocument>();
        document->setRootElement(root);
        // Pages built in one test share this context, so globals set by one page's script are
        // visible to the next. Setting context to null makes the next page start a new one;
        // contexts keeps the old ones for TearDown to destroy.
        if (!context) {
            context = KRXJSContext::contextWithConfigurationMerchant(KRXJSContext::kKRXJSContextConfigurationPage, channel);
            contexts.push_back(context);
        }
        document->setJavaScriptContext(context);
        // The root has to know its document, because screenFor() reads it back through
        // ownerDocument().
        root->setOwner(document);
        documents.push_back(document);
        return root;
    }
    pf::Ref<RecordingFeedController> screenFor(const pf::Ref<KRXFeedRootElement>& root) {
        auto screen = pf::make<RecordingFeedController>(root);
        screen->setFeedDocument(root->ownerDocument());
        return screen;
    }
    void show(const pf::Ref<GXController>& screen) {
        ui().pushController(screen);
        ui().runUntilIdle();
    }
    // Runs the script in the page context and waits for it and for the main-thread work it leaves.
    void script(const std::string& text) {
        ASSERT_TRUE(context->evaluateSynchronously([text](JSContextRef js) {
            JSValueRef exception = nullptr;
            KRXJSEvaluateScript(js, text, "test", &exception);
        }));
        ui().runUntilIdle();
    }
    // Waits until what is queued on the page context ran, then for its main-thread blocks.
    void drainContext() { script(""); }
    // The result is JSON text: a number reads as 1, but a string comes with its quotes, as in
    // "\"undefined\"".
    std::string global(const std::string& expression) { return vtest::scriptJSON(context, expression); }
    static bool registered(KRXBackgroundTask* task) {
        // A null task counts as not registered, so the refresh test can make the same check after
        // popping a screen that never had one.
        return task && KRXBackgroundTaskManager::sharedInstance()->isRegistered(task);
    }
    bool logged(const std::string& line) const {
        for (const auto& written : feedLines())
            if (written == line) return true;
        return false;
    }

    pf::Ref<vtest::ScriptTestMerchant> channel;
    pf::Ref<KRXJSContext> context;
    std::vector<pf::Ref<KRXJSContext>> contexts;
    std::vector<pf::Ref<KRXFeedDocument>> documents;
};

// Refresh

TEST_F(FeedControllerTest, TheRefreshIntervalDecidesTheTaskOfThePage) {
    KRXPeriodicItemUpdateTaskInterface::setMaker(makeRecordingUpdateTask);
    struct Case {
        std::string attributes;
        std::optional<std::string> url;
        bool task;
        double interval;
        std::string line;
    };
    // The cases run from no interval and a negative one, which give no task, to 0.3, which is
    // raised to the minimum of 1 second. At 5 seconds either a script handler or an address is
    // enough for a task; with neither, the page logs why it will not refresh.
    const std::vector<Case> cases = {
        {"", std::nullopt, false, 0, ""},
        {"refreshInterval=\"-1\" onRefresh=\"refreshed()\"", std::nullopt, false, 0, ""},
        {"refreshInterval=\"0.3\" onRefresh=\"refreshed()\"", std::nullopt, true, 1.0,
         "3 Refresh interval (0.300000) is less than the minimum interval (1.000000) so the minimum will be used "
         "instead."},
        {"refreshInterval=\"5\" onRefresh=\"refreshed()\"", std::nullopt, true, 5.0, ""},
        {"refreshInterval=\"5\"", "http://127.0.0.1:9/page.xml", true, 5.0, ""},
        {"refreshInterval=\"5\"", std::nullopt, false, 0,
         "3 Error: refresh interval set but there is no JavaScript refresh handler and the URL is unknown (probably "
         "because krx.loadXML was used). The page will not refresh."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        ui().clearRecords();
        auto screen = screenFor(page(c.attributes, c.url));
        EXPECT_FALSE(screen->updateTask()) << "an element page sets up its refresh when first shown";
        show(screen);
        KRXBackgroundTask* task = screen->updateTask();
        ASSERT_EQ(task != nullptr, c.task);
        if (task) {
            EXPECT_TRUE(registered(task));
            EXPECT_EQ(task->interval(), c.interval);
            EXPECT_EQ(task->delay(), c.interval) << "the first run is one interval after the first showing";
        }
        if (!c.line.empty()) {
            EXPECT_TRUE(logged(c.line)) << c.line;
        }
        // The cast succeeds for the page with an address alone, whose task comes from the
        // installed maker. For a script refresh or a null task it gives null and the block is
        // skipped.
        if (auto* update = dynamic_cast<RecordingUpdateTask*>(task)) {
            EXPECT_EQ(update->url.absoluteString(), "http://127.0.0.1:9/page.xml");
            EXPECT_EQ(update->merchant, channel);
            // The screen is cast to its KRXUpdatable base before comparing, since the base part of
            // an object may have another address than the whole.
            EXPECT_EQ(update->updatable.strongRef().get(), static_cast<KRXUpdatable*>(screen.get()));
        }
        ui().stack().popController();
        ui().runUntilIdle();
        EXPECT_FALSE(registered(task)) << "a screen that is not shown refreshes nothing";
    }
}

TEST_F(FeedControllerTest, AnUpdateKeepsTheTaskOfTheSameIntervalAndReplacesOrCancelsAnother) {
    auto screen = screenFor(page("refreshInterval=\"2\" onRefresh=\"refreshed()\""));
    show(screen);
    // Holds a reference of its own, so that the old task can still be compared and looked up after
    // the screen has replaced it.
    pf::Ref<KRXBackgroundTask> first(screen->updateTask());
    ASSERT_TRUE(first);

    // The same interval is enough to keep the task, even though the new page has no onRefresh of
    // its own.
    screen->updateWithFeedElement(*page("refreshInterval=\"2\""));
    EXPECT_EQ(screen->updateTask(), first.get());
    EXPECT_TRUE(registered(first.get()));
    EXPECT_EQ(screen->hooks, (std::vector<std::string>{"can element 2", "handle element 2"}));

    // This page has neither a handler nor an address, yet the screen gets a task of 5 seconds,
    // where the same attributes on a first page gave none.
    screen->updateWithFeedElement(*page("refreshInterval=\"5\""));
    ASSERT_TRUE(screen->updateTask());
    EXPECT_NE(screen->updateTask(), first.get());
    EXPECT_EQ(screen->updateTask()->interval(), 5);
    EXPECT_FALSE(registered(first.get()));

    pf::Ref<KRXBackgroundTask> second(screen->updateTask());
    // The page offered next has no interval. If it were accepted the 5 second task would not fit
    // it, so the unchanged task shows that the refusal came before any refresh work.
    screen->takesUpdates = false;
    screen->hooks.clear();
    screen->updateWithFeedElement(*page(""));
    // A refused page is neither handled nor kept: the screen's page and its refresh stay.
    EXPECT_EQ(screen->updateTask(), second.get());
    EXPECT_TRUE(registered(second.get()));
    EXPECT_EQ(screen->hooks, std::vector<std::string>{"can element 2"}) << "a refused page is not handled";
}

TEST_F(FeedControllerTest, TheRefreshRunsThePageScriptEveryInterval) {
    // The typeof test lets the first run start from 0, when the global does not exist yet; later
    // runs add 1 to it.
    auto screen = screenFor(page("refreshInterval=\"2\" onRefresh=\"runs = (typeof runs == 'number' ? runs : 0) + 1;\""));
    show(screen);
    // The first run is due 2 seconds after showing, so 2.1 passes it once. Two more seconds reach
    // 4.1, just past the second run at 4.
    ui().advance(2.1);
    drainContext();
    EXPECT_EQ(global("runs"), "1");
    ui().advance(2);
    drainContext();
    EXPECT_EQ(global("runs"), "2");
}

TEST_F(FeedControllerTest, ADictionaryPageSetsUpItsRefreshAtOnceAndStartsItAfreshWhenShown) {
    KRXPeriodicItemUpdateTaskInterface::setMaker(makeRecordingUpdateTask);
    pf::Value parameters = pf::Value::dictionary();
    // The interval of a dictionary page sits two levels down, under "page-type" and then
    // "template-parameters". With 30 there, the task made in the constructor first waits 30
    // seconds, while the one made on showing has a delay of 0.
    parameters.setObjectForKey(30, "refresh-interval");
    pf::Value pageType = pf::Value::dictionary();
    pageType.setObjectForKey(parameters, "template-parameters");
    pf::Value dictionary = pf::Value::dictionary();
    dictionary.setObjectForKey(pageType, "page-type");
    dictionary.setObjectForKey("http://127.0.0.1:9/page.plist", "music.store.request.url");
    dictionary.setObjectForKey("store-page", "identifier");

    auto screen = pf::make<RecordingFeedController>(dictionary);
    EXPECT_EQ(screen->identifier(), "store-page");
    EXPECT_EQ(screen->currentURL()->absoluteString(), "http://127.0.0.1:9/page.plist");
    pf::Ref<KRXBackgroundTask> initial(screen->updateTask());
    ASSERT_TRUE(initial);
    EXPECT_EQ(initial->delay(), 30);
    EXPECT_TRUE(registered(initial.get()));

    show(screen);
    ASSERT_TRUE(screen->updateTask());
    EXPECT_NE(screen->updateTask(), initial.get());
    EXPECT_EQ(screen->updateTask()->delay(), 0);
    EXPECT_FALSE(registered(initial.get()));

    // Covered, then shown again: the task rests meanwhile and runs at once on return.
    pf::Ref<KRXBackgroundTask> shown(screen->updateTask());
    show(GXController::controllerWithContentControl(pf::make<GXControl>()));
    EXPECT_FALSE(registered(shown.get()));
    // Covering the screen takes the task out of the manager but the screen keeps the object, so a
    // non-null updateTask() does not mean that a refresh is running.
    EXPECT_EQ(screen->updateTask(), shown.get());
    ui().stack().popController();
    ui().runUntilIdle();
    ASSERT_TRUE(screen->updateTask());
    EXPECT_TRUE(registered(screen->updateTask()));
    EXPECT_EQ(screen->updateTask()->delay(), 0);

    screen->hooks.clear();
    screen->updateWithPropertyList(dictionary);
    EXPECT_EQ(screen->hooks, (std::vector<std::string>{"can plist 2", "handle plist 2"}));
}

TEST_F(FeedControllerTest, AnUpdateThatIsNoPageRootChangesNothing) {
    auto root = page("refreshInterval=\"2\" onRefresh=\"refreshed()\"");
    auto screen = screenFor(root);
    show(screen);
    KRXBackgroundTask* task = screen->updateTask();
    auto child = bareElement("<label/>");
    // Calls the inner step directly with an element of the base class. The kind is checked before
    // the can-hook is asked, which is why hooks stays empty and the page and its task are
    // untouched.
    screen->_updateWithFeedElementLoadType(*child, kKRXFeedLoadTypeUpdate);
    EXPECT_TRUE(logged("3 Expected type of KRXFeedRootElement in update but got KRXFeedElement"));
    EXPECT_EQ(screen->feedElement(), root);
    EXPECT_EQ(screen->updateTask(), task);
    EXPECT_TRUE(screen->hooks.empty());
}

// Reload

TEST_F(FeedControllerTest, AVolatilePageIsShownAgainWhenItsScriptCancelsTheReload) {
    // Coming back to a volatile page starts its reload, and the script finds the reload as a
    // global named event. Cancelling it means the present page is good enough, so the screen is
    // shown and no longer due.
    auto screen = screenFor(page("volatile=\"true\" onVolatileReload=\"event.cancel(); cancelled = true;\""));
    show(screen);
    show(GXController::controllerWithContentControl(pf::make<GXControl>()));
    ui().stack().popController();
    ui().runUntilIdle();
    drainContext();
    EXPECT_EQ(global("cancelled"), "true");
    EXPECT_EQ(global("typeof event"), "\"undefined\"") << "the event lives only while the script runs";
    EXPECT_FALSE(screen->isHidden());
    EXPECT_FALSE(screen->isDirty());
}

TEST_F(FeedControllerTest, AVolatilePageLeftAloneByItsScriptComesBackAfterTenSeconds) {
    for (bool replaced : {false, true}) {
        SCOPED_TRACE(replaced ? "replaced" : "left alone");
        // Gives each round a context of its own; otherwise the second round would find ran already
        // true from the first and prove nothing.
        context = nullptr;
        auto screen = screenFor(page("volatile=\"true\" onVolatileReload=\"ran = true;\""));
        show(screen);
        show(GXController::controllerWithContentControl(pf::make<GXControl>()));
        ui().stack().popController();
        ui().runUntilIdle();
        drainContext();
        EXPECT_EQ(global("ran"), "true");
        EXPECT_TRUE(screen->isHidden());
        // Once the page is replaced the pending wait must no longer act on the screen: the hidden
        // flag stays as it was past ten seconds, and nothing is logged.
        if (replaced) screen->updateWithFeedElement(*page(""));
        // Stops just short of the ten seconds; the 0.2 added below brings the total to 10.1 and
        // passes them.
        ui().advance(9.9);
        EXPECT_TRUE(screen->isHidden());
        ui().advance(0.2);
        EXPECT_EQ(screen->isHidden(), replaced);
        EXPECT_EQ(logged("3 onVolatileReload neither cancelled nor replaced the page; showing it again"), !replaced);
        // The line logged in the first round would otherwise still be found in the second, which
        // expects none.
        ui().clearRecords();
        ui().stack().popController();
        ui().runUntilIdle();
    }
}

TEST_F(FeedControllerTest, WithoutInternetAReloadWaitsAndThePageStaysDirty) {
    // The page is not volatile, so returning to it does not reload it by itself. The later reload
    // can come from nothing but the dirty mark kept while there was no internet.
    auto screen = screenFor(page("onVolatileReload=\"ran = true;\""));
    show(screen);
    pf::NetworkUtilities::setAvailabilityForTesting(true, false);
    screen->_markAsDirtyAndReloadIfActive();
    EXPECT_TRUE(screen->isDirty());
    EXPECT_FALSE(screen->isHidden());
    drainContext();
    EXPECT_EQ(global("typeof ran"), "\"undefined\"");

    pf::NetworkUtilities::setAvailabilityForTesting(true, true);
    show(GXController::controllerWithContentControl(pf::make<GXControl>()));
    ui().stack().popController();
    ui().runUntilIdle();
    drainContext();
    EXPECT_EQ(global("ran"), "true") << "the next showing with internet reloads";
    EXPECT_FALSE(screen->isDirty());
}

// The document loader as the reload reaches it: which function asked for which document. It
// loads nothing.
std::vector<std::string> loaderCalls;
// Notes the script function's name and the name of the document passed to it, such as
// "loadAndSwapXML page". It returns null, so the reload gets no loader and the page is not
// replaced.
pf::IRef<KRXJSDocumentLoaderInterface> makeRecordingLoader(KRXJSContext&, JSContextRef js, const std::string& functionName,
                                                           size_t count, const JSValueRef arguments[], JSValueRef*) {
    const pf::Value document = count > 0 ? KRXYXObjectFromJSValue(js, arguments[0], nullptr) : pf::Value();
    loaderCalls.push_back(functionName + " " + document["name"].stringValue());
    return nullptr;
}

TEST_F(FeedControllerTest, APageAScriptMadeIsShownAgainThroughTheSwappingLoader) {
    // Other tests of this program install the real loader; this one only asks who was called.
    const KRXJSDocumentLoaderInterface::Maker installed = KRXJSDocumentLoaderInterface::maker();
    KRXJSDocumentLoaderInterface::setMaker(makeRecordingLoader);
    loaderCalls.clear();
    auto screen = screenFor(page(""));
    // Puts a document with a known name into the page context, so that the recorded call can show
    // which document the reload passed on.
    script("Object.defineProperty(this, 'document', {value: {name: 'page'}, configurable: true});");
    show(screen);
    screen->_markAsDirtyAndReloadIfActive();
    EXPECT_TRUE(screen->isHidden());
    drainContext();
    // Waits until drainContext() has run the queued reload, since the loader is looked up from
    // there. The earlier maker is put back here because TearDown does not touch this one.
    KRXJSDocumentLoaderInterface::setMaker(installed);
    // The page's own document went to the swapping loader.
    EXPECT_EQ(loaderCalls, std::vector<std::string>{"loadAndSwapXML page"});
}

// Whatever the way a reload would replace the page, a page nothing replaces does not stay hidden.
TEST_F(FeedControllerTest, AReloadThatNothingReplacesLeavesThePageShown) {
    struct Case {
        const char* what;
        // A function and not a finished screen, because building one has effects: the second case
        // installs its catalog maker on the way. It is therefore called inside the loop, after the
        // records are cleared.
        std::function<pf::Ref<RecordingFeedController>()> screen;
        bool hiddenAWhile;
        const char* line;
    };
    auto dictionaryPage = [](const char* url) {
        pf::Value dictionary = pf::Value::dictionary();
        if (url) dictionary.setObjectForKey(url, "music.store.request.url");
        return pf::make<RecordingFeedController>(dictionary);
    };
    // The first two cases find out at once that nothing can replace the page, so it is never left
    // hidden. In the third the attempt goes through the page script, where no document is defined,
    // so the page is hidden until the wait runs out.
    const Case cases[] = {
        {"no script, no address, no page script", [&] { return dictionaryPage(nullptr); }, false, nullptr},
        {"a catalog screen that cannot be made",
         [&] {
             KRXCatalogApplianceControllerInterface::setMaker([]() -> pf::Ref<GXController> { return nullptr; });
             return dictionaryPage("http://127.0.0.1:9/store.plist");
         },
         false, nullptr},
        {"a page script without its document", [&] { return screenFor(page("")); }, true,
         "3 The page's document did not replace it; showing it again"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui().clearRecords();
        auto screen = c.screen();
        show(screen);
        screen->_markAsDirtyAndReloadIfActive();
        ui().runUntilIdle();
        if (c.hiddenAWhile) {
            drainContext();
            EXPECT_TRUE(screen->isHidden());
            ui().advance(KRXFeedController::kVolatileReloadShowAgainDelay + 0.1);
        }
        EXPECT_FALSE(screen->isHidden());
        EXPECT_EQ(ui().stack().controllers().back(), screen);
        if (c.line) {
            EXPECT_TRUE(logged(c.line)) << testing::PrintToString(feedLines());
        }
        ui().stack().popController();
        ui().runUntilIdle();
        // Removes the maker the second case installed, so that it does not decide the next case.
        KRXCatalogApplianceControllerInterface::setMaker(nullptr);
    }
}

TEST_F(FeedControllerTest, ADictionaryPageReloadsBySwappingInTheCatalogScreenOfItsURL) {
    pf::Value dictionary = pf::Value::dictionary();
    // Both addresses are present on purpose: the reload must take the one of the loaded metadata,
    // store.plist, and not the requested other.plist.
    dictionary.setObjectForKey("http://127.0.0.1:9/store.plist", "music.store.control.loaded.metadata");
    dictionary.setObjectForKey("http://127.0.0.1:9/other.plist", "music.store.request.url");
    auto screen = pf::make<RecordingFeedController>(dictionary);
    screen->setDepthLimited(true);
    show(screen);

    // No catalog screen to swap in: the page stays as it is, still due for a reload.
    screen->_markAsDirtyAndReloadIfActive();
    ui().runUntilIdle();
    EXPECT_FALSE(screen->isHidden());
    EXPECT_TRUE(screen->isDirty());

    KRXCatalogApplianceControllerInterface::setMaker(makeRecordingCatalogScreen);
    // The failed attempt left the page dirty and on the stack, so the same call now succeeds with
    // a maker in place.
    screen->_markAsDirtyAndReloadIfActive();
    ui().runUntilIdle();
    // One controller on the stack means that the catalog screen took the page's place; pushing it
    // on top would give two. It also takes over the depth limit set on the page.
    ASSERT_EQ(ui().stack().controllers().size(), 1u);
    auto catalog = pf::dynamicCast<RecordingCatalogScreen>(ui().stack().controllers().back());
    ASSERT_TRUE(catalog);
    EXPECT_EQ(catalog->url, "http://127.0.0.1:9/store.plist");
    EXPECT_TRUE(catalog->depthLimited());
}

TEST_F(FeedControllerTest, AStorePurchaseReloadsTheShownStorePageAndMarksTheOthers) {
    // The store merchant is reached through this singleton, so it must be set before the pages are
    // built and is cleared at the end.
    auto coordinator = pf::make<KRXMerchantCoordinator>();
    KRXMerchantCoordinator::setSingleton(coordinator);
    ASSERT_TRUE(GXMerchant::lmrs());
    KRXCatalogApplianceControllerInterface::setMaker(makeRecordingCatalogScreen);
    auto storePage = [](const char* url) {
        pf::Value dictionary = pf::Value::dictionary();
        // This entry makes the page belong to the store merchant, which is what lets it react to a
        // purchase; the channel page at the end does not.
        dictionary.setObjectForKey("lmrs", "GXMerchantID");
        dictionary.setObjectForKey(url, "music.store.request.url");
        return pf::make<RecordingFeedController>(dictionary);
    };
    auto covered = storePage("http://127.0.0.1:9/covered.plist");
    EXPECT_EQ(covered->merchant(), GXMerchant::lmrs());
    show(covered);
    auto shown = storePage("http://127.0.0.1:9/shown.plist");
    show(shown);
    // Both store pages hear the notification. The one on top is swapped for its catalog screen at
    // once, while the covered one is marked dirty and waits.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kKRXMusicStorePurchaseAcquired, nullptr);
    ui().runUntilIdle();
    auto top = pf::dynamicCast<RecordingCatalogScreen>(ui().stack().controllers().back());
    ASSERT_TRUE(top);
    EXPECT_EQ(top->url, "http://127.0.0.1:9/shown.plist");
    EXPECT_EQ(top->merchant, GXMerchant::lmrs());
    EXPECT_TRUE(covered->isDirty());

    // Removes the catalog screen that replaced the shown page. That uncovers the other page, whose
    // dirty mark now starts its own reload.
    ui().stack().popController();
    ui().runUntilIdle();
    top = pf::dynamicCast<RecordingCatalogScreen>(ui().stack().controllers().back());
    ASSERT_TRUE(top);
    EXPECT_EQ(top->url, "http://127.0.0.1:9/covered.plist") << "the covered page reloads when it is back";
    EXPECT_FALSE(covered->isDirty());

    // A channel's page does not listen for the store.
    auto channelPage = screenFor(page("onVolatileReload=\"reloaded = true;\""));
    show(channelPage);
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kKRXMusicStorePurchaseAcquired, nullptr);
    drainContext();
    EXPECT_EQ(global("typeof reloaded"), "\"undefined\"");
    KRXMerchantCoordinator::setSingleton(nullptr);
}

// Context menu

TEST_F(FeedControllerTest, TheContextMenuButtonOpensThePageScriptsSessionAndLeavingEndsIt) {
    KRXJSPopUpMenuControlInterface::setMaker(makeMenu);
    auto screen = screenFor(page(""));
    show(screen);
    // Pressing and releasing are separate events, with 1 and 0 as their values. The press opens
    // the session and has makeMenu create the menu.
    screen->gxEventAction(*GXEvent::eventWithActionValue(kGXRemoteContextMenu, 1));
    EXPECT_TRUE(context->_isContextMenuSessionValid());
    screen->gxEventAction(*GXEvent::eventWithActionValue(kGXRemoteContextMenuRelease, 0));
    EXPECT_TRUE(context->_isContextMenuSessionValid()) << "the release after a hold keeps the shown menu";
    ASSERT_TRUE(lastMenu());
    EXPECT_EQ(lastMenu()->dismissals, 0);

    show(GXController::controllerWithContentControl(pf::make<GXControl>()));
    EXPECT_EQ(lastMenu()->dismissals, 1) << "leaving the screen dismisses it";
    EXPECT_FALSE(context->_isContextMenuSessionValid());

    ui().stack().popController();
    ui().runUntilIdle();
    screen->gxEventAction(*GXEvent::eventWithActionValue(kGXRemoteContextMenu, 1));
    ASSERT_TRUE(context->_isContextMenuSessionValid());
    // This press made a new FakeMenu with its own count, so 1 is the dismissal caused by the
    // update and not the earlier one from leaving the screen.
    screen->updateWithFeedElement(*page(""));
    EXPECT_EQ(lastMenu()->dismissals, 1) << "a new menu";
    EXPECT_FALSE(context->_isContextMenuSessionValid()) << "an update ends the session";
}

TEST_F(FeedControllerTest, NewWindowBoundsReloadTheShownPage) {
    // The script cancels the reload, so the page must end up visible again; the global proves that
    // the reload was really tried and not skipped.
    auto screen = screenFor(page("onVolatileReload=\"resized = true; event.cancel();\""));
    show(screen);
    EXPECT_TRUE(screen->isNetworkDependent());
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject("kGXWindowMaxBoundsChanged", nullptr);
    drainContext();
    EXPECT_EQ(global("resized"), "true");
    EXPECT_FALSE(screen->isHidden());
}

}  // namespace
