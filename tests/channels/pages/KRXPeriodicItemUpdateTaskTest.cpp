/*
 * Drives the periodic reload of a feed page against a fake store server, and checks the requests
 * that the store channel builds. Pages are written below the server's folder, a task fetches one
 * by its URL, and the result reaches a recording screen through a weak reference. Delivery happens
 * on the main run loop, so a test has to spin that loop before it reads what the screen recorded.
 * The last two tests leave the task out and ask the fixture's channel for requests directly,
 * comparing the headers for a store URL with those for another host.
 */
#include "channels/pages/KRXPeriodicItemUpdateTask.h"

#include "channels/pages/KRXBaseFeedDocumentFactory.h"
#include "channels/pages/KRXFeedRootElement.h"
#include "channels/screens/KRXUpdatable.h"
#include "channels/script/KRXInstallScriptDOM.h"
#include "channels/script/KRXLumoraFeedMerchant.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/URLRequest.h"
#include "platform/store/QVAccount.h"
#include "platform/store/QVAccountStore.h"
#include "platform/store/QVURLBag.h"
#include "platform/store/QVURLRequestProperties.h"
#include "merchants/GXMerchantInfo.h"
#include "merchants/KRXVendorBag.h"
#include "tests/support/fakestore/FakeStoreTest.h"
#include "VimmeraBuildPaths.h"

#include <filesystem>
#include <fstream>

namespace {

// Keeps a property list as a value but notes just the type name of a feed element, so no test
// holds on to an element after the call that delivered it. It is a pf::Object because tests own it
// by Ref while the task sees it through a weak reference.
class ScreenDouble final : public pf::Object, public KRXUpdatable {
public:
    void updateWithPropertyList(const pf::Value& propertyList) override { propertyLists.push_back(propertyList); }
    void updateWithFeedElement(KRXFeedRootElement& element) override { roots.push_back(element.type()); }
    std::vector<pf::Value> propertyLists;
    std::vector<std::string> roots;
};

class KRXPeriodicItemUpdateTaskTest : public FakeStoreTest {
protected:
    // The bundle path is set before the schema is reset, so whatever is loaded afterwards finds
    // the source resources as its main bundle. The broken page test searches the captured log,
    // which is why the level and the FEED_PARSER component are turned on here.
    KRXPeriodicItemUpdateTaskTest() {
        pf::Bundle::setMainBundlePath(VIMMERA_SOURCE_RESOURCES);
        KRXBaseFeedDocumentFactory::resetSchemaForTesting();
        KRXInstallScriptDOM();
        KRXLogSetLevel(6);
        KRXLogEnableComponent("FEED_PARSER", [](const std::string&) {});
    }
    // The schema, the log level and the URL bags outlive the fixture object, so they are put back
    // for whichever test runs next.
    ~KRXPeriodicItemUpdateTaskTest() override {
        KRXBaseFeedDocumentFactory::resetSchemaForTesting();
        KRXLogSetLevel(kKRXLogDefaultLevel);
        QVURLBag::resetAllForTesting();
    }
    // A file written here as "root.xml" is requested as "/p/root.xml". The stream is a temporary,
    // so the text is flushed and closed by the end of its statement, before a task can ask for the
    // page.
    void servePage(const std::string& name, const std::string& text) {
        const std::string folder = store.folder() + "/www/p";
        std::filesystem::create_directories(folder);
        std::ofstream(folder + "/" + name) << text;
    }
    // Tests start each run themselves through perform(); none of them waits for the interval or
    // the delay of 30 given here.
    pf::Ref<KRXPeriodicItemUpdateTask> taskFor(const std::string& url, ScreenDouble& screen) {
        auto task = KRXPeriodicItemUpdateTask::initWithTypeIntervalDelay(0, 30, 30);
        task->setUrl(pf::URL::URLWithString(url));
        task->setMerchant(channel);
        // The task gets a weak reference, so the caller must keep its own Ref to the screen for as
        // long as it expects updates.
        task->setUpdatableItem(pf::IWeak<KRXUpdatable>(&screen));
        return task;
    }
    // One run to its end, the update delivered (or not) on the main queue.
    static bool runOnce(KRXPeriodicItemUpdateTask& task) {
        EXPECT_TRUE(task.perform());
        const bool done = spinMainUntil([&] { return !task.isLoading(); });
        // Loading can be over while the update still sits in the main queue, hence one more turn
        // of the loop. Tests that expect no update need this time too, or a wrong one would arrive
        // after their checks.
        pf::RunLoop::main()->runOnce(0.05);
        return done;
    }
    // Searching backwards from position 0 can match at the start of a line only, so a prefix in
    // the middle of a line does not count. The mutex is held for the whole scan because lines may
    // be added while a test reads them.
    bool loggedStartingWith(const std::string& prefix) {
        std::lock_guard lock(logMutex);
        for (const auto& line : logLines)
            if (line.rfind(prefix, 0) == 0) return true;
        return false;
    }

    pf::Ref<KRXLumoraFeedMerchant> channel = pf::make<KRXLumoraFeedMerchant>(
        GXMerchantInfo::infoWithVendorBag(pf::make<KRXVendorBag>(pf::Value::dictionary({{"merchant", "store-channel"}}), false)));
};

TEST_F(KRXPeriodicItemUpdateTaskTest, ARunReloadsThePageAndHandsItToTheScreen) {
    servePage("root.xml", "<krx><body><videoPlayer id=\"v\"/></body></krx>");
    auto screen = pf::make<ScreenDouble>();
    auto task = taskFor(store.url("/p/root.xml"), *screen);
    ASSERT_TRUE(task->perform());
    EXPECT_TRUE(task->isLoading());
    EXPECT_TRUE(task->perform()) << "a run during a load does nothing and still succeeds";
    ASSERT_TRUE(spinMainUntil([&] { return !screen->roots.empty(); }));
    // The wait above ends with the first root. This extra turn gives a second update, caused by
    // the repeated perform(), the chance to show up before the list is compared.
    pf::RunLoop::main()->runOnce(0.05);
    EXPECT_EQ(screen->roots, std::vector<std::string>{"videoPlayer"}) << "one load, one update";

    // A property list is handed over as it is.
    auto plist = taskFor(store.url("/echo"), *screen);
    ASSERT_TRUE(runOnce(*plist));
    ASSERT_EQ(screen->propertyLists.size(), 1u);
    EXPECT_TRUE(screen->propertyLists[0].isDictionary());
}

TEST_F(KRXPeriodicItemUpdateTaskTest, ABrokenPageOrAGoneScreenChangesNothing) {
    // The XML is well-formed, yet the empty body fails validation. The run still ends normally;
    // the failure shows in the log and in the screen hearing nothing.
    servePage("broken.xml", "<krx><body/></krx>");
    auto screen = pf::make<ScreenDouble>();
    // The query is a marker to look for in the log. The expected line has the colon directly after
    // "broken.xml", so a logged "?session=secret" would break the prefix match, and the word may
    // not turn up in any other line either.
    auto task = taskFor(store.url("/p/broken.xml?session=secret"), *screen);
    ASSERT_TRUE(runOnce(*task));
    EXPECT_TRUE(screen->roots.empty());
    EXPECT_TRUE(screen->propertyLists.empty());
    EXPECT_TRUE(loggedStartingWith("Validation Error in " + store.url("/p/broken.xml") + ": ")) << allLogText();
    EXPECT_EQ(allLogText().find("secret"), std::string::npos);

    servePage("root.xml", "<krx><body><videoPlayer id=\"v\"/></body></krx>");
    auto gone = pf::make<ScreenDouble>();
    auto orphan = taskFor(store.url("/p/root.xml"), *gone);
    ASSERT_TRUE(orphan->perform());
    // Drops the last strong reference while the load is under way. The load must still finish, and
    // the task's weak reference must read as empty afterwards instead of having kept the screen
    // alive.
    gone = nullptr;
    ASSERT_TRUE(spinMainUntil([&] { return !orphan->isLoading(); }));
    pf::RunLoop::main()->runOnce(0.05);
    EXPECT_FALSE(orphan->updatableItem());
}

TEST_F(KRXPeriodicItemUpdateTaskTest, TheStoreChannelsRequestsCarryTheStoreIdentityOnlyToTheStore) {
    ASSERT_TRUE(QVURLBag::URLBagForContext()->loadSynchronously());
    QVAccountStore::defaultStore()->setActiveAccount(pf::make<QVAccount>("alice", 4242));
    // The page asks for X-Dsid "1" while account 4242 is active, so the request carries 4242;
    // X-Own has no rival and passes unchanged. Giving no method yields GET, and giving no timeout
    // yields 60 seconds.
    pf::URLRequest toStore = channel->generateRequestForURLHeadersMethodBodyTimeout(
        store.url("/echo"), pf::Value::dictionary({{"X-Dsid", "1"}, {"X-Own", "2"}}), std::nullopt);
    EXPECT_EQ(toStore.httpMethod(), "GET");
    EXPECT_DOUBLE_EQ(toStore.timeoutInterval(), 60.0);
    EXPECT_EQ(toStore.allHTTPHeaderFields().value("X-Dsid"), "4242") << "the account wins over a page's value";
    EXPECT_EQ(toStore.allHTTPHeaderFields().value("X-Own"), "2");

    // The account is still active here, so the missing X-Dsid is due to the host alone.
    pf::URLRequest elsewhere = channel->generateRequestForURLHeadersMethodBodyTimeout("https://elsewhere.example/x",
                                                                                      pf::Value(), "POST");
    EXPECT_EQ(elsewhere.httpMethod(), "POST");
    EXPECT_FALSE(elsewhere.allHTTPHeaderFields().contains("X-Dsid"));

    // With nobody signed in there is no account value to put in its place, so the page's own "1"
    // goes through to the store.
    QVAccountStore::defaultStore()->setActiveAccount(nullptr);
    pf::URLRequest signedOut = channel->generateRequestForURLHeadersMethodBodyTimeout(
        store.url("/echo"), pf::Value::dictionary({{"X-Dsid", "1"}}), std::nullopt);
    EXPECT_EQ(signedOut.allHTTPHeaderFields().value("X-Dsid"), "1");

    auto properties = pf::make<QVMutableURLRequestProperties>(pf::URL::URLWithString(store.url("/echo")));
    channel->decorateRequestProperties(*properties);
    EXPECT_EQ(properties->httpHeaders().value(QVHTTPHeaderXZeltoClientIdentifier), "KRX");
}

// Pings are built without waiting, on the main thread: the store channel's carry the store's
// identity to the store, and only there, as its other requests do.
TEST_F(KRXPeriodicItemUpdateTaskTest, TheStoreChannelsRequestsBuiltWithoutWaitingAreItsOwn) {
    ASSERT_TRUE(QVURLBag::URLBagForContext()->loadSynchronously());
    QVAccountStore::defaultStore()->setActiveAccount(pf::make<QVAccount>("alice", 4242));
    for (const std::string& url : {store.url("/echo?ping=1"), std::string("https://elsewhere.example/x")}) {
        SCOPED_TRACE(url);
        // The completion writes into this local by reference, so the loop body must not end before
        // the callback has run; the spin below sees to that.
        std::optional<pf::URLRequest> built;
        channel->generateRequestForURLHeadersMethodBodyCompletion(url, pf::Value(), std::string("GET"), std::nullopt,
                                                                  [&](pf::URLRequest r) { built = r; });
        ASSERT_TRUE(spinMainUntil([&] { return built.has_value(); }));
        const pf::URLRequest waited = channel->generateRequestForURLHeadersMethodBodyTimeout(url, pf::Value(), "GET");
        // Equal values alone would also hold if both requests lacked the header, so the next check
        // pins down its presence: there for the store's URL, absent for the other host.
        EXPECT_EQ(built->allHTTPHeaderFields().value("X-Dsid"), waited.allHTTPHeaderFields().value("X-Dsid"));
        EXPECT_EQ(built->allHTTPHeaderFields().contains("X-Dsid"), url.rfind(store.url("/"), 0) == 0);
    }
    // The default store is shared beyond this test, so the account is taken out again.
    QVAccountStore::defaultStore()->setActiveAccount(nullptr);
}

}  // namespace
