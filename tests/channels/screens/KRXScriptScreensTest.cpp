// The script runner and script view screens on the headless harness, with their scripts served
// over TLS on 127.0.0.1: the runner's status and progress as each file is fetched and run, its stop
// at a failing file, its layout and its refusal of malformed script lists; the script view's
// `controller` global and the `View` a script gives it.

#include "channels/screens/KRXScriptRunnerController.h"
#include "channels/script/KRXInstallScriptUI.h"
#include "platform/services/KRXJavaScriptValue.h"
#include "tests/channels/screens/KRXFeedControlFactoryTestSupport.h"
#include "tests/support/LoopbackCertificate.h"
#include "tests/support/LoopbackHTTPServer.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXProgressBarWidget.h"
#include "ui/controls/GXTextControl.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <set>

namespace {

// Scripts over TLS whose answers the test releases one at a time, so that each step of the
// runner can be seen; a path never released is never answered.
class GatedScripts {
public:
    // The certificate and key files are made first, because the trust setting and the server are
    // both given their paths.
    explicit GatedScripts(const vtest::TestRoot& root)
        : _certificate(root.pathFor("gated-ca.pem")), _key(root.pathFor("gated-key.pem")) {
        EXPECT_TRUE(vtest::makeLoopbackCertificate(_certificate, _key));
        KRXJSContext::setExtraTrustAnchorFile(_certificate);
        _server = std::make_unique<vtest::LoopbackHTTPServer>(
            [this](const vtest::HTTPRequestRecord& request) { return reply(request); }, _certificate, _key);
    }
    // Replies may still be waiting for a path that was never released. They are woken before the
    // server goes down, or their handlers would wait for ever. The trust anchor was set through a
    // static call and outlives this object unless it is set again.
    ~GatedScripts() {
        {
            // The flag changes under the lock, so a reply can't test it and then fall asleep past
            // the notification. The lock is dropped before notifying, so that woken replies can
            // take it.
            std::lock_guard guard(_lock);
            _closing = true;
        }
        _changed.notify_all();
        _server.reset();
        KRXJSContext::setExtraTrustAnchorFile("");
    }
    // The entry is looked up after the wait in reply, so a file may be served after its request
    // has come in but must be served before its release. A second call for a path replaces the
    // first.
    void serve(const std::string& path, int status, std::string body) {
        std::lock_guard guard(_lock);
        _files[path] = {status, std::move(body)};
    }
    // A release is remembered and never taken back. It may come before the request, which is then
    // answered without waiting, as are later ones for that path.
    void release(const std::string& path) {
        {
            std::lock_guard guard(_lock);
            _released.insert(path);
        }
        _changed.notify_all();
    }
    // Returns a copy made under the lock, because handlers may be adding to the list. It includes
    // requests that are still waiting for their answer.
    std::vector<std::string> requested() {
        std::lock_guard guard(_lock);
        return _requested;
    }
    std::string url(const std::string& path) const { return _server->url(path); }

private:
    // The target is recorded before the wait, so a test can see a request that is still held back.
    // Waiting gives up the lock, which lets release, serve and requested go on meanwhile.
    vtest::HTTPReply reply(const vtest::HTTPRequestRecord& request) {
        std::unique_lock guard(_lock);
        _requested.push_back(request.target);
        // Closing also ends the wait. The predicate is tested again after each wake-up, so
        // releasing /a.js leaves a reply for /b.js asleep.
        _changed.wait(guard, [&] { return _closing || _released.count(request.target); });
        vtest::HTTPReply answer;
        auto found = _files.find(request.target);
        // A path that was released but never served is answered with 404 and no body.
        answer.status = found == _files.end() ? 404 : found->second.first;
        if (found != _files.end()) answer.body = found->second.second;
        return answer;
    }

    std::string _certificate, _key;
    std::mutex _lock;
    std::condition_variable _changed;
    bool _closing = false;
    std::map<std::string, std::pair<int, std::string>> _files;
    std::set<std::string> _released;
    std::vector<std::string> _requested;
    // Declared last, so member destruction too would take the server down before the lock and the
    // maps its handler uses.
    std::unique_ptr<vtest::LoopbackHTTPServer> _server;
};

}  // namespace

class KRXScriptRunnerTest : public FeedScreenTest {
protected:
    // Screens leave the stack and their pending work runs out while the harness is still up. The
    // script server is a member, so it lives until the fixture itself is destroyed, after this.
    void TearDown() override {
        for (const auto& screen : ui().stack().controllers()) ui().stack().removeController(screen);
        ui().runUntilIdle();
        FeedScreenTest::TearDown();
    }
    // Turns file names into full URLs on the script server. With an empty list the loop never
    // calls scripts_(), so no certificate or server is made.
    pf::Ref<KRXScriptRunnerController> runner(const std::vector<std::string>& names) {
        pf::Value scripts = pf::Value::array();
        for (const std::string& name : names) scripts.append(pf::Value::dictionary({{"url", scripts_().url("/" + name)}}));
        auto screen = KRXScriptRunnerController::initWithDictionary(
            pf::Value::dictionary({{"type", "scriptRunner"}, {"scripts", scripts}}));
        screen->setMerchant(channel);
        return screen;
    }
    // Made on first use, so tests that fetch nothing don't pay for it; later calls in the same
    // test get the same server.
    GatedScripts& scripts_() {
        if (!gated) gated = std::make_unique<GatedScripts>(root());
        return *gated;
    }
    // Text and percentage travel as a pair, so one comparison checks both and a failure prints
    // both.
    static std::pair<std::string, float> status(const KRXScriptRunnerController& screen) {
        return {screen.statusText()->text(), screen.progressBar()->percentage()};
    }
    // Runs the main loop until the text appears, since the answers arrive from the server in their
    // own time. A timeout fails the test, but ASSERT returns just from this helper and the caller
    // goes on.
    void waitForStatus(const KRXScriptRunnerController& screen, const std::string& text) {
        ASSERT_TRUE(vtest::runMainUntil([&] { return screen.statusText()->text() == text; })) << status(screen).first;
    }

    pf::Ref<vtest::ScriptTestMerchant> channel = vtest::makeScriptMerchant("com.sample.runner");
    std::unique_ptr<GatedScripts> gated;
};

TEST_F(KRXScriptRunnerTest, ThreeScriptsShowEachFileAndHowFarTheListHasCome) {
    // The files are served but not released, so the runner stands still at every step until the
    // test lets it go on.
    for (const char* name : {"a.js", "b.js", "c.js"}) scripts_().serve(std::string("/") + name, 200, "var ran = true;");
    auto screen = runner({"a.js", "b.js", "c.js"});
    EXPECT_EQ(status(*screen), std::make_pair(std::string("Loading Scripts\u2026"), 0.0f));
    ui().pushController(screen);
    ui().settle();
    // The request for a.js is being held back, so the name is shown before the file has arrived
    // and nothing counts as done yet.
    EXPECT_EQ(status(*screen), std::make_pair(std::string("Evaluating a.js"), 0.0f));
    scripts_().release("/a.js");
    waitForStatus(*screen, "Evaluating b.js");
    // The bar counts finished files: 1 of 3 is 33.3 and, further down, 2 of 3 is 66.7. The
    // tolerance absorbs the rounding of the thirds.
    EXPECT_NEAR(status(*screen).second, 33.3f, 0.05f);
    scripts_().release("/b.js");
    waitForStatus(*screen, "Evaluating c.js");
    EXPECT_NEAR(status(*screen).second, 66.7f, 0.05f);
    scripts_().release("/c.js");
    waitForStatus(*screen, "Finished running scripts");
    EXPECT_EQ(status(*screen).second, 100.0f);
}

TEST_F(KRXScriptRunnerTest, AFailingScriptStopsTheListAndNamesTheFile) {
    scripts_().serve("/a.js", 200, "var ran = true;");
    scripts_().serve("/b.js", 500, "");
    scripts_().serve("/c.js", 200, "var ran = true;");
    // Released up front, so c.js would be answered at once if it were asked for. Its absence from
    // the requests then shows that the runner stopped.
    for (const char* name : {"/a.js", "/b.js", "/c.js"}) scripts_().release(name);
    auto screen = runner({"a.js", "b.js", "c.js"});
    ui().pushController(screen);
    waitForStatus(*screen, "Error evaluating b.js");
    // The bar goes to the end on failure as well, though just one of the three files ran, so the
    // text alone tells failure from success.
    EXPECT_EQ(status(*screen).second, 100.0f);
    // Lets queued work run first, so that a stray request for c.js has a chance to show up.
    ui().runUntilIdle();
    EXPECT_EQ(scripts_().requested(), (std::vector<std::string>{"/a.js", "/b.js"}));
}

TEST_F(KRXScriptRunnerTest, TheStatusLineIsCentredWithTheBarUnderIt) {
    auto screen = runner({});
    ui().pushController(screen);
    ui().settle();
    // An empty list is finished at once, with the same text and percentage as a completed one.
    EXPECT_EQ(status(*screen), std::make_pair(std::string("Finished running scripts"), 100.0f));
    EXPECT_EQ(screen->statusText()->frame(), pf::Rect(0, 310, 1280, 80));
    // The bar is centred: 490 + 300 / 2 = 640, half of 1280. The y axis points up, so its top edge
    // at 260 + 40 = 300 lies 10 under the status line, which starts at 310.
    EXPECT_EQ(screen->progressBar()->frame(), pf::Rect(490, 260, 300, 40));
}

TEST_F(KRXScriptRunnerTest, AMalformedScriptListMakesNoContext) {
    struct Case {
        const char* name;
        pf::Value entry;
        const char* line;
    };
    const std::vector<Case> cases = {
        {"entry not a dictionary", pf::Value(3), "3 Expected item in scripts array to be dictionary but got "},
        {"url not a string", pf::Value::dictionary({{"url", 4}}), "3 Expected url to be a string but got "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Earlier records are dropped, so the count of one line below belongs to this case alone.
        ui().clearRecords();
        pf::Value scripts = pf::Value::array();
        scripts.append(c.entry);
        auto screen = KRXScriptRunnerController::initWithDictionary(pf::Value::dictionary({{"scripts", scripts}}));
        screen->setMerchant(channel);
        ui().pushController(screen);
        ui().settle();
        EXPECT_FALSE(screen->context());
        // The text stays as it was before the screen was shown: a malformed list is reported in
        // the log and not on the screen.
        EXPECT_EQ(status(*screen).first, "Loading Scripts\u2026");
        const std::vector<std::string> lines = feedLines();
        ASSERT_EQ(lines.size(), 1u);
        // Compares the start of the line and leaves open how the offending value is printed after
        // it.
        EXPECT_EQ(lines[0].rfind(c.line, 0), 0u) << lines[0];
        ui().stack().removeController(screen);
        ui().settle();
    }
}

class KRXScriptViewTest : public FeedScreenTest {
protected:
    void SetUp() override {
        FeedScreenTest::SetUp();
        KRXInstallScriptUI();
    }
    // The screen goes first, because it was given the page's document; the page is destroyed once
    // the screen's pending work has run, and the harness comes down last.
    void TearDown() override {
        for (const auto& screen : ui().stack().controllers()) ui().stack().removeController(screen);
        ui().runUntilIdle();
        page.destroy();
        FeedScreenTest::TearDown();
    }
    // A script view over a page whose context the test drives; its page names no scripts.
    pf::Ref<KRXScriptViewController> shown() {
        auto element = pf::dynamicCast<KRXFeedRootElement>(page.element("<scriptView id=\"v\"/>"));
        auto screen = KRXScriptViewController::initWithFeedElement(element);
        // The document is set before the push, so the screen already has it when it is shown.
        screen->setFeedDocument(page.document);
        ui().pushController(screen);
        ui().settle();
        drainContext(page.context);
        return screen;
    }
    // Returns an empty string when the script ran through, or the text of the exception it threw,
    // so callers can check either outcome with one string.
    std::string run(const std::string& script) {
        // The lambda shares ownership of the result and has its own copy of the script, so neither
        // depends on this function's frame.
        auto outcome = std::make_shared<std::string>();
        EXPECT_TRUE(page.context->evaluateSynchronously([outcome, script](JSContextRef js) {
            JSValueRef exception = nullptr;
            KRXJSEvaluateScript(js, script, "test", &exception);
            *outcome = exception ? KRXYXStringFromException(js, exception) : "";
        }));
        // What the script leaves for after its evaluation is handed on by the context's thread,
        // which may be after the evaluation above has returned; one more evaluation settles it.
        drainContext(page.context);
        return *outcome;
    }
    FeedScriptedPage page;
};

TEST_F(KRXScriptViewTest, AViewGivenToTheControllerShowsAfterTheScriptReturns) {
    auto screen = shown();
    // The screen has a view of its own before any script has run; its address is kept to show that
    // the script's view took its place.
    GXControl* blank = screen->view();
    ASSERT_TRUE(blank);
    EXPECT_EQ(run("var v = new krx.View(); controller.view = v;"), "");
    ASSERT_TRUE(screen->view());
    EXPECT_NE(screen->view(), blank);
    // The second statement still finds controller after the delete; otherwise the script would
    // throw and the string would not be empty. Assigning null takes the view away.
    EXPECT_EQ(run("delete controller; controller.view = null;"), "");
    EXPECT_FALSE(screen->view());
    // A value that is no View throws inside the script, and the screen's view stays as it was,
    // which is null here.
    EXPECT_NE(run("controller.view = 3;").find("Object is not a View."), std::string::npos);
    EXPECT_FALSE(screen->view());
}
