// What a running script does to its documents: the updates the shell sees, and the events the
// shell sends back.
#include "platform/markupkit/LKAppContext.h"
#include "platform/markupkit/LKAppDocument.h"
#include "platform/markupkit/LKElementClasses.h"
#include "platform/markupkit/LKPlayerStateChangeInfo.h"
#include "platform/markupkit/LKScriptContext.h"
#include "platform/services/KRXJavaScriptValue.h"
#include "tests/platform/markupkit/MarkupKitTestSupport.h"
#include "tests/platform/services/JavaScriptTestSupport.h"
#include "tests/support/LoopbackHTTPServer.h"
#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>

// The doubles of the app context tests, shared through this header of the folder.
#include "tests/platform/markupkit/AppContextDoubles.h"

namespace {

using krxjstest::runMainUntil;

const char* kDocument =
    "<document><stackTemplate id=\"s\"><collectionList><shelf rowHeight=\"rh3\"><section><lockup>"
    "<img src=\"p.png\"/><title>A<span>B</span></title>"
    "</lockup></section></shelf></collectionList></stackTemplate></document>";

class RecordingDocumentDelegate : public pf::Object, public LKAppDocumentDelegate {
public:
    int updates = 0;
    void documentDidUpdate(LKAppDocument*) override { ++updates; }
};

struct Flags {
    std::atomic<bool> done{false};
    std::atomic<bool> handled{false};
    std::atomic<bool> prevented{false};
};

class LKDocumentUpdateTest : public testing::Test {
protected:
    void SetUp() override {
        vtest::registerShellElements();
        std::string script = std::string("var doc; kit.onStart = function () { doc = kit.parse(") +
                             vtest::jsString(kDocument) + "); kit.navigation.push(doc); };";
        context = app.start(script);
        ASSERT_TRUE(runMainUntil([&] { return app.shell->started; }));
        ASSERT_EQ(app.shell->pushed.size(), 1u);
        document = app.shell->pushed[0];
        document->setDelegate(pf::IWeak<LKAppDocumentDelegate>(delegate));
    }
    void TearDown() override {
        if (context->isRunning()) app.stop(context);
    }

    // Runs script text in the application's context as one evaluation and waits for its update.
    void run(const std::string& script) {
        std::atomic<bool> ran{false};
        ASSERT_TRUE(context->evaluateInContext(
            [script](JSContextRef js) {
                JSValueRef exception = nullptr;
                KRXJSEvaluateScript(js, script, "", &exception);
                EXPECT_FALSE(exception) << KRXYXStringFromException(js, exception);
            },
            [&](bool) { ran = true; }));
        ASSERT_TRUE(runMainUntil([&] { return ran.load(); }));
    }

    pf::Ref<LKViewElement> element(const std::string& name) {
        std::vector<pf::Ref<LKViewElement>> all{document->templateElement()};
        for (size_t i = 0; i < all.size(); ++i) {
            if (all[i]->elementName() == name) return all[i];
            for (const auto& child : all[i]->children()) all.push_back(child);
        }
        return nullptr;
    }

    std::shared_ptr<Flags> dispatch(const pf::Ref<LKViewElement>& target, int64_t type, bool bubble, bool cancelable,
                                    const pf::Value& detail = {}) {
        auto flags = std::make_shared<Flags>();
        target->dispatchEventOfTypeCanBubbleIsCancelableExtraInfoCompletionBlock(
            type, bubble, cancelable, detail, [flags](bool handled, bool prevented) {
                flags->handled = handled;
                flags->prevented = prevented;
                flags->done = true;
            });
        EXPECT_TRUE(runMainUntil([&] { return flags->done.load(); }));
        return flags;
    }

    vtest::AppHarness app;
    pf::Ref<LKAppContext> context;
    pf::Ref<LKAppDocument> document;
    pf::Ref<RecordingDocumentDelegate> delegate = pf::make<RecordingDocumentDelegate>();
};

TEST_F(LKDocumentUpdateTest, ATextChangeUpdatesTheTextAndMarksItsAncestors) {
    auto title = element("title");
    auto lockup = element("lockup");
    auto image = element("img");
    auto stack = document->templateElement();
    lockup->setObjectForKeyedSubscript(pf::Value("control"), "shell");

    run("var t = doc.getElementsByTagName('title')[0]; t.textContent = 'C'; t.setAttribute('maxLines', '1');");
    EXPECT_EQ(delegate->updates, 1);
    EXPECT_FALSE(document->isUpdated());
    EXPECT_EQ(element("title"), title);
    EXPECT_EQ(element("lockup"), lockup);
    EXPECT_EQ(document->templateElement(), stack);
    EXPECT_EQ(pf::dynamicCast<LKTextElement>(title)->string(), "C");
    EXPECT_TRUE(pf::dynamicCast<LKTextElement>(title)->text().empty());
    EXPECT_EQ(pf::dynamicCast<LKTextElement>(title)->maxLines(), 1);
    EXPECT_EQ(title->updateType(), 1);
    for (const char* name : {"lockup", "section", "shelf", "collectionList", "stackTemplate"}) {
        EXPECT_EQ(element(name)->updateType(), 2) << name;
    }
    EXPECT_EQ(image->updateType(), 0);
    EXPECT_EQ(lockup->objectForKeyedSubscript("shell"), pf::Value("control"));

    // A later evaluation that changes nothing sends no update.
    run("var nothing = doc.getElementById('s');");
    EXPECT_EQ(delegate->updates, 1);
}

TEST_F(LKDocumentUpdateTest, AppendedElementsAreNewAndAReplacedTemplateMarksTheDocument) {
    auto firstLockup = element("lockup");
    run("var l = doc.createElement('lockup'); l.setAttribute('id', 'second');"
        "doc.getElementsByTagName('section')[0].appendChild(l);");
    EXPECT_EQ(delegate->updates, 1);
    auto section = pf::dynamicCast<LKSectionElement>(element("section"));
    ASSERT_EQ(section->items().size(), 2u);
    EXPECT_EQ(section->items()[0], firstLockup);
    EXPECT_EQ(section->items()[1]->elementID(), "second");
    EXPECT_EQ(section->items()[1]->updateType(), 3);
    EXPECT_EQ(section->items()[1]->parent(), section);
    EXPECT_EQ(firstLockup->updateType(), 0);
    EXPECT_EQ(section->updateType(), 2);

    run("var root = doc.documentElement; var old = root.children[0];"
        "var t = doc.createElement('listTemplate'); t.setAttribute('id', 'new');"
        "root.removeChild(old); root.appendChild(t);");
    EXPECT_EQ(delegate->updates, 2);
    EXPECT_TRUE(document->isUpdated());
    EXPECT_EQ(document->identifier(), "new");
    EXPECT_EQ(document->templateElement()->elementType(), 64);
    EXPECT_EQ(document->templateElement()->updateType(), 3);
}

TEST_F(LKDocumentUpdateTest, EventsReachListenersAndBubble) {
    run("var lockup = doc.getElementsByTagName('lockup')[0];"
        "var shelf = doc.getElementsByTagName('shelf')[0];"
        "lockup.addEventListener('select', function (e) { record('lockup ' + e.type + ' ' + e.target.tagName);"
        "  e.preventDefault(); });"
        "lockup.addEventListener('highlight', function (e) { e.preventDefault(); });"
        "lockup.addEventListener('hold', function (e) { record('lockup hold'); e.stopPropagation(); });"
        "shelf.addEventListener('select', function (e) { record('shelf select'); });"
        "shelf.addEventListener('hold', function (e) { record('shelf hold'); });"
        "shelf.addEventListener('play', function (e) { record('shelf play'); });"
        "lockup.addEventListener('statechange', function (e) { record(JSON.stringify(e.detail)); });");
    auto lockup = element("lockup");

    struct Case {
        const char* what;
        pf::Ref<LKViewElement> target;
        int64_t type;
        bool bubble;
        bool cancelable;
        bool handled;
        bool prevented;
        std::vector<std::string> heard;
    };
    const Case cases[] = {
        {"select bubbles", lockup, 2, true, true, true, true, {"lockup select lockup", "shelf select"}},
        {"select without bubbling", lockup, 2, false, true, true, true, {"lockup select lockup"}},
        {"highlight is not cancelable", lockup, 4, true, false, true, false, {}},
        {"hold stops propagation", lockup, 3, true, true, true, false, {"lockup hold"}},
        {"play bubbles up to the shelf", lockup, 1, true, true, true, false, {"shelf play"}},
        {"no listeners", element("img"), 2, false, true, false, false, {}},
        {"unknown type", lockup, 99, true, true, false, false, {}},
    };
    for (const Case& c : cases) {
        size_t before = app.shell->recorded().size();
        auto flags = dispatch(c.target, c.type, c.bubble, c.cancelable);
        EXPECT_EQ(flags->handled.load(), c.handled) << c.what;
        EXPECT_EQ(flags->prevented.load(), c.prevented) << c.what;
        auto recorded = app.shell->recorded();
        EXPECT_EQ(std::vector<std::string>(recorded.begin() + before, recorded.end()), c.heard) << c.what;
    }

    auto info = pf::make<LKPlayerStateChangeInfo>(3);
    info->setDuration(120);
    info->setElapsedTime(3.5);
    dispatch(lockup, 19, false, false, info->jsonValue());
    EXPECT_EQ(app.shell->recorded().back(), "{\"duration\":120,\"elapsedTime\":3.5,\"state\":\"playing\"}");

    app.stop(context);
    auto flags = dispatch(lockup, 2, true, true);
    EXPECT_FALSE(flags->handled.load());
    EXPECT_FALSE(flags->prevented.load());
}

TEST_F(LKDocumentUpdateTest, TheDocumentsLifeReachesItsListenersInOrder) {
    run("['load', 'appear', 'update', 'disappear', 'unload'].forEach(function (name) {"
        "  doc.addEventListener(name, function (e) { record(e.type); }); });");
    document->onLoad();
    document->onAppear();
    document->onUpdate();
    document->onDisappear();
    document->onUnload();
    ASSERT_TRUE(runMainUntil([&] { return app.shell->recorded().size() == 5; }));
    EXPECT_EQ(app.shell->recorded(), (std::vector<std::string>{"load", "appear", "update", "disappear", "unload"}));
}

TEST_F(LKDocumentUpdateTest, TreeChangesThatWouldBreakTheTreeRaise) {
    struct Case {
        const char* what;
        const char* script;
        const char* reason;
    };
    const Case cases[] = {
        {"inside itself", "var s = doc.getElementsByTagName('shelf')[0]; s.children[0].appendChild(s);",
         "An element cannot go inside itself"},
        {"under the document", "doc.appendChild(doc.createElement('listTemplate'));", "Only elements take children"},
        {"too deep",
         "var top = doc.createElement('section'), e = top;"
         "for (var i = 0; i < 300; i++) { var c = doc.createElement('section'); e.appendChild(c); e = c; }",
         "Elements nest too deep"},
        {"not a child", "doc.documentElement.removeChild(doc.getElementsByTagName('img')[0]);",
         "Not a child of this node"},
        {"bad name", "doc.createElement('1 x');", "Not an element name"},
        {"other document",
         "var other = kit.parse('<document><listTemplate/></document>');"
         "doc.getElementsByTagName('section')[0].appendChild(other.createElement('lockup'));",
         "The node is not an element of this document"},
    };
    for (const Case& c : cases) {
        run(std::string("try { ") + c.script + " record('no error'); } catch (e) { record(e.message); }");
        EXPECT_EQ(app.shell->recorded().back(), c.reason) << c.what;
    }
    // Nothing of it reached the document.
    EXPECT_EQ(delegate->updates, 0);
    EXPECT_EQ(pf::dynamicCast<LKSectionElement>(element("section"))->items().size(), 1u);
}

TEST_F(LKDocumentUpdateTest, TheScriptCanMarkADocumentFailed) {
    run("doc.setError('no catalog');");
    ASSERT_TRUE(document->error());
    EXPECT_EQ(document->error()->domain(), LKAppDocumentErrorDomain);
    EXPECT_EQ(document->error()->code(), 1);
    EXPECT_EQ(document->error()->localizedDescription(), "no catalog");
}

}  // namespace
