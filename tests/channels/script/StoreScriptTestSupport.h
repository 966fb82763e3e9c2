/*
 * Runs scripts in a store channel's context against the fake store and hands their results back to
 * the test. The constructor sets up logging, the script objects and the store's certificate; SetUp
 * then loads the URL bag before it makes the default context. Contexts made through make() are
 * listed and destroyed with the fixture. The helpers wait by spinning the main loop, so they
 * belong on the main thread.
 */
#pragma once

#include "channels/script/KRXInstallScriptStore.h"
#include "channels/script/KRXJSContext.h"
#include "channels/script/KRXJSXMLHttpRequest.h"
#include "platform/services/KRXJavaScriptValue.h"
#include "tests/channels/script/ScriptTestSupport.h"
#include "tests/support/fakestore/FakeStoreTest.h"

#include <atomic>
#include <functional>
#include <string>

namespace vtest {

// The store channel's script context against the stand-in store, whose https host is one the
// signed bag names, with the bag loaded.
class StoreScriptTest : public FakeStoreTest {
protected:
    StoreScriptTest() {
        KRXLogSetLevel(6);
        KRXLogEnableComponent(kKRXJSLogComponent, [](const std::string&) {});
        KRXInstallScriptNetworking();
        KRXInstallScriptStore();
        // The store's certificate has to be an anchor before scripts fetch over https; the
        // destructor clears this static setting again.
        KRXJSContext::setExtraTrustAnchorFile(store.caPath());
    }
    ~StoreScriptTest() override {
        KRXJSContext::setExtraTrustAnchorFile("");
        // The default context is in this list too, since SetUp gets it from make(), so it needs no
        // destroy of its own.
        for (auto& context : contexts) {
            bool destroyed = false;
            context->destroy([&] { destroyed = true; });
            (void)spinMainUntil([&] { return destroyed; });
        }
    }
    void SetUp() override {
        FakeStoreTest::SetUp();
        // The bag is loaded first, so a script in the context can count on it from its first line.
        ASSERT_TRUE(QVURLBag::URLBagForContext()->loadSynchronously());
        context = make(storeMerchant);
        ASSERT_TRUE(context);
    }

    pf::Ref<KRXJSContext> make(const pf::Ref<KRXMerchant>& merchant, int configuration = 0) {
        pf::Ref<KRXJSContext> made = KRXJSContext::contextWithConfigurationMerchant(configuration, merchant);
        if (made) contexts.push_back(made);
        return made;
    }
    bool run(const std::string& script) { return runIn(context, script); }
    bool runIn(const pf::Ref<KRXJSContext>& in, const std::string& script) {
        // No completion queue is named in this call, so the flags are atomic in case the handler
        // runs off the main thread.
        std::atomic<bool> done{false};
        std::atomic<bool> succeeded{false};
        in->evaluateScriptSourceURLCompletionHandler(script, "test.js", [&](bool success) {
            succeeded = success;
            done = true;
        });
        // False covers both a script that failed and one that did not finish in time.
        return spinMainUntil([&] { return done.load(); }) && succeeded;
    }
    std::string json(const std::string& expression) { return scriptJSON(context, expression); }
    // The message the expression throws, "" when it throws none.
    std::string thrown(const std::string& expression) {
        std::string text = json("(function() { try { " + expression + "; return ''; } catch (e) { return e.message; } })()");
        // Text that is not a quoted string, such as "exception: ..." for an expression that does
        // not parse, is returned as it is.
        if (text.size() < 2 || text.front() != '"') return text;
        std::string message;
        for (size_t i = 1; i + 1 < text.size(); ++i) {
            // Drops the backslash and keeps the character after it, so \" becomes ". The bound
            // keeps the closing quote from being taken as an escaped character.
            if (text[i] == '\\' && i + 2 < text.size()) ++i;
            message += text[i];
        }
        return message;
    }
    // Waits until the expression is true in the store context.
    bool waitFor(const std::string& expression) {
        // The expression is evaluated again on each turn, so it should have no side effects. It
        // must give the boolean true: a truthy 1 reads as "1" and never matches.
        return spinMainUntil([&] { return json(expression) == "true"; });
    }
    // Runs the block inside the context and waits for it.
    void inside(const std::function<void(JSContextRef)>& block) {
        std::atomic<bool> ran{false};
        context->evaluate([&](JSContextRef js) {
            block(js);
            ran = true;
        });
        // The wait also keeps the block and the flag alive, as both are captured by reference.
        ASSERT_TRUE(spinMainUntil([&] { return ran.load(); }));
    }

    pf::Ref<ScriptTestMerchant> storeMerchant =
        makeScriptMerchant("store", pf::Value::dictionary({{"lumora-client-enabled", true}}));
    pf::Ref<KRXJSContext> context;
    std::vector<pf::Ref<KRXJSContext>> contexts;
};

}  // namespace vtest
