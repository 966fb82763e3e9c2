/*
 * Builds channels with a chosen bag, serves scripts from loopback servers and runs JavaScript in
 * contexts that last no longer than the test. ScriptServers answers from one map of paths, which
 * serve() fills, over both https and http. Asynchronous work is started, the main loop is run
 * until a flag is set, and only then is the result read; scriptJSON and value evaluate
 * synchronously instead and need no loop.
 */
#include "tests/channels/script/ScriptTestSupport.h"

#include "channels/script/KRXInstallScriptDOM.h"

#include "channels/script/KRXJSXMLHttpRequest.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "ui/controllers/GXController.h"
#include "platform/services/KRXJavaScriptValue.h"
#include "merchants/GXMerchantInfo.h"
#include "merchants/KRXVendorBag.h"
#include "tests/support/LoopbackCertificate.h"
#include "tests/support/net/MainLoopWait.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <cstdlib>

namespace vtest {

pf::Ref<ScriptTestMerchant> makeScriptMerchant(const std::string& identifier, const pf::Value& extras) {
    pf::Value bag = extras.isDictionary() ? extras : pf::Value::dictionary();
    // Set after the extras, so the identifier wins over a "merchant" entry among them. Extras that
    // are not a dictionary are dropped for an empty one.
    bag.setObjectForKey(identifier, "merchant");
    return pf::make<ScriptTestMerchant>(GXMerchantInfo::infoWithVendorBag(pf::make<KRXVendorBag>(std::move(bag), false)));
}

ScriptServers::ScriptServers(TestRoot& root) {
    const std::string key = root.pathFor("script-key.pem");
    const std::string certificate = root.pathFor("script-ca.pem");
    EXPECT_TRUE(vtest::makeLoopbackCertificate(certificate, key));
    // The handler captures this, so the object must stay in place while the servers run. They are
    // declared after the lock and the map, so they are destroyed before what the handler uses.
    auto handler = [this](const HTTPRequestRecord& request) { return reply(request); };
    _https = std::make_unique<LoopbackHTTPServer>(handler, certificate, key);
    _http = std::make_unique<LoopbackHTTPServer>(handler);
    KRXJSContext::setExtraTrustAnchorFile(certificate);
}

// The trust anchor is a static setting of KRXJSContext, so it is cleared here and does not carry
// over into the next test.
ScriptServers::~ScriptServers() { KRXJSContext::setExtraTrustAnchorFile(""); }

// Serving a path again replaces its earlier answer. For a status from 300 to 399 the body is the
// redirect's target.
void ScriptServers::serve(const std::string& path, int status, std::string body) {
    std::lock_guard guard(_lock);
    _files[path] = {status, std::move(body)};
}

HTTPReply ScriptServers::reply(const HTTPRequestRecord& request) {
    // With no query, find gives npos and substr keeps the whole target: "/a.js?x=1" and "/a.js"
    // both look up "/a.js".
    std::string path = request.target.substr(0, request.target.find('?'));
    std::lock_guard guard(_lock);
    HTTPReply reply;
    auto found = _files.find(path);
    if (found == _files.end()) {
        reply.status = 404;
        return reply;
    }
    reply.status = found->second.first;
    if (reply.status >= 300 && reply.status < 400) {
        reply.headers = {{"Location", found->second.second}};
    } else {
        reply.headers = {{"Content-Type", "text/javascript"}};
        reply.body = found->second.second;
    }
    return reply;
}

ScriptContextTest::ScriptContextTest() {
    KRXInstallScriptNetworking();
    KRXInstallScriptDOM();
}

ScriptContextTest::~ScriptContextTest() {
    for (const auto& context : contexts) {
        bool destroyed = false;
        context->destroy([&] { destroyed = true; });
        // The loop must run until the callback has fired, because the callback writes to a local
        // of this iteration.
        EXPECT_TRUE(runMainUntil([&] { return destroyed; }));
    }
}

pf::Ref<KRXJSContext> ScriptContextTest::make(int configuration, pf::Ref<KRXMerchant> owner) {
    auto context = KRXJSContext::contextWithConfigurationMerchant(configuration, owner ? owner : merchant);
    EXPECT_TRUE(context);
    // A context that could not be made fails the test but stays out of the list, so the destructor
    // never calls destroy on null.
    if (context) contexts.push_back(context);
    return context;
}

// The completion is delivered on the main queue, the one this loop drains, so plain bools are
// enough. False means an unsuccessful script or one that never completed; the latter also fails
// the test.
bool ScriptContextTest::run(const pf::Ref<KRXJSContext>& context, const std::string& script) {
    bool done = false;
    bool succeeded = false;
    context->evaluateScriptSourceURLCompletionQueueCompletionHandler(script, "", pf::DispatchQueue::main(),
                                                                     [&](bool success) {
                                                                         succeeded = success;
                                                                         done = true;
                                                                     });
    EXPECT_TRUE(runMainUntil([&] { return done; }));
    return succeeded;
}

std::string scriptJSON(const pf::Ref<KRXJSContext>& context, const std::string& expression) {
    // The placeholder stays if the block never ran, which tells that apart from a script that gave
    // no value.
    auto text = std::make_shared<std::string>("(not run)");
    EXPECT_TRUE(context->evaluateSynchronously([text, expression](JSContextRef js) {
        JSValueRef exception = nullptr;
        // The parentheses make an object literal such as {a: 1} parse as an expression, not a
        // block. JSON.stringify gives no string for undefined, hence the separate case; the string
        // 'undefined' would come back with quotes.
        JSValueRef value = KRXJSEvaluateScript(js, "(function(){ var v = (" + expression + ");"
                                                   " return v === undefined ? 'undefined' : JSON.stringify(v); })()",
                                               "", &exception);
        *text = exception ? "exception: " + KRXYXStringFromException(js, exception)
                          : KRXYXStringFromJSValue(js, value).value_or("(none)");
    }));
    return *text;
}

pf::Value ScriptContextTest::value(const pf::Ref<KRXJSContext>& context, const std::string& expression) {
    auto result = std::make_shared<pf::Value>();
    EXPECT_TRUE(context->evaluateSynchronously([result, expression](JSContextRef js) {
        JSValueRef value = KRXJSEvaluateScript(js, expression, "", nullptr);
        if (value) *result = KRXYXObjectFromJSValue(js, value, nullptr);
    }));
    return *result;
}

void offMainThread(const std::function<void()>& block) {
    std::atomic<bool> done{false};
    std::thread thread([&] {
        block();
        done = true;
    });
    // The main loop turns while the block works, so a block that waits for main-thread work can
    // finish. The join must follow, since destroying a joinable std::thread ends the process.
    EXPECT_TRUE(runMainUntil([&] { return done.load(); }));
    thread.join();
}

bool runMainUntil(const std::function<bool()>& condition) {
    return runMainLoopUntil(condition, 10);
}

}  // namespace vtest
