#pragma once

// Recording doubles of the shell for app context tests, and an https server for their scripts.

#include "platform/foundation/Thread.h"
#include "platform/markupkit/LKAppContext.h"
#include "platform/markupkit/LKAppDataStorage.h"
#include "platform/markupkit/LKAppDocument.h"
#include "platform/markupkit/LKScriptContext.h"
#include "platform/services/KRXJavaScriptValue.h"
#include "tests/platform/services/JavaScriptTestSupport.h"
#include "tests/support/LoopbackCertificate.h"
#include "tests/support/LoopbackHTTPServer.h"
#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vtest {

class TestApplication : public pf::Object, public LKApplication {
public:
    pf::URL url;
    pf::Value launchParams;
    bool ignoreValidation = false;
    pf::Ref<LKAppDataStorage> storage;

    pf::URL appJSURL() const override { return url; }
    pf::Value appLaunchParams() const override { return launchParams; }
    pf::Ref<LKAppDataStorage> localStorage() const override { return storage; }
    bool shouldIgnoreJSValidation() const override { return ignoreValidation; }
};

// Records every call the kit makes of the shell, and on which thread.
class RecordingShell : public pf::Object,
                       public LKAppContextDelegate,
                       public LKAppNavigationController,
                       public LKAppDeviceConfig {
public:
    std::string prelude;
    bool refuseDocuments = false;
    std::vector<pf::Ref<LKAppDocument>> pushed;
    pf::Ref<pf::Error> failure;
    bool started = false;
    bool stopped = false;
    bool offMainCall = false;

    std::vector<std::string> calls() {
        std::lock_guard lock(_lock);
        return _calls;
    }
    void record(const std::string& call) {
        if (!pf::Thread::isMainThread() && call.rfind("fail", 0) != 0) offMainCall = true;
        std::lock_guard lock(_lock);
        _calls.push_back(call);
    }

    pf::IRef<LKAppDeviceConfig> deviceConfigForContext(LKAppContext*) override {
        return pf::IRef<LKAppDeviceConfig>(pf::Ref<RecordingShell>(this));
    }
    pf::IRef<LKAppNavigationController> navigationControllerForContext(LKAppContext*) override {
        return pf::IRef<LKAppNavigationController>(pf::Ref<RecordingShell>(this));
    }
    void appContextDidStartWithOptions(LKAppContext*, const pf::Value&) override {
        record("didStart");
        started = true;
    }
    void appContextDidFailWithError(LKAppContext*, const pf::Ref<pf::Error>& error) override {
        record("fail " + std::to_string(error->code()));
        failure = error;
    }
    void appContextDidStopWithOptions(LKAppContext*, const pf::Value&) override {
        record("didStop");
        stopped = true;
    }
    void appContextEvaluateAppJavaScriptInContext(LKAppContext*, const pf::Ref<LKScriptContext>& script) override {
        record("evaluateAppJavaScript");
        pf::Weak<RecordingShell> weakSelf(this);
        script->setGlobalFunction("record", [weakSelf](JSContextRef js, JSObjectRef, size_t count,
                                                       const JSValueRef arguments[], JSValueRef*) -> JSValueRef {
            auto self = weakSelf.strongRef();
            if (self && count) {
                std::lock_guard lock(self->_lock);
                self->_recorded.push_back(KRXYXStringFromJSValue(js, arguments[0]).value_or("?"));
            }
            return JSValueMakeUndefined(js);
        });
        if (!prelude.empty()) script->evaluateScript(prelude);
    }
    std::vector<std::string> recorded() {
        std::lock_guard lock(_lock);
        return _recorded;
    }
    bool appContextValidateDOMDocumentInContextError(LKAppContext*, const pf::Ref<LKAppDocument>&,
                                                     const pf::Ref<LKScriptContext>&, pf::Ref<pf::Error>* error) override {
        record("validate");
        if (refuseDocuments && error) *error = pf::Error::withDescription("Test", 1, "refused by the shell");
        return !refuseDocuments;
    }

    void pushDocumentOptions(const pf::Ref<LKAppDocument>& document, const pf::Value&) override {
        record("push " + document->identifier());
        pushed.push_back(document);
    }
    void insertDocumentBeforeDocumentOptions(const pf::Ref<LKAppDocument>& d, const pf::Ref<LKAppDocument>& b,
                                             const pf::Value&) override {
        record("insert " + d->identifier() + " " + b->identifier());
    }
    void replaceDocumentWithDocumentOptions(const pf::Ref<LKAppDocument>& d, const pf::Ref<LKAppDocument>& w,
                                            const pf::Value&) override {
        record("replace " + d->identifier() + " " + w->identifier());
    }
    void popDocument() override { record("pop"); }
    void popToDocument(const pf::Ref<LKAppDocument>& d) override { record("popTo " + d->identifier()); }
    void popToRootDocument() override { record("popToRoot"); }
    void removeDocument(const pf::Ref<LKAppDocument>& d) override { record("remove " + d->identifier()); }
    void clear() override { record("clear"); }
    std::vector<pf::Ref<LKAppDocument>> documents() const override { return pushed; }

    std::string systemLanguage() const override { return "de"; }

private:
    std::mutex _lock;
    std::vector<std::string> _calls;
    std::vector<std::string> _recorded;
};

// An https server on 127.0.0.1 with a certificate made for the test, trusted by the kit's loads.
class ScriptServer {
public:
    explicit ScriptServer(const vtest::TestRoot& root) {
        const std::string key = root.pathFor("key.pem");
        _certificate = root.pathFor("cert.pem");
        EXPECT_TRUE(vtest::makeLoopbackCertificate(_certificate, key));
        _server = std::make_unique<vtest::LoopbackHTTPServer>(
            [this](const vtest::HTTPRequestRecord& request) {
                std::lock_guard lock(_lock);
                auto it = _files.find(request.target);
                vtest::HTTPReply reply;
                if (it == _files.end()) {
                    reply.status = 404;
                    reply.body = "missing";
                } else {
                    reply.headers = {{"Content-Type", "text/javascript"}};
                    reply.body = it->second;
                }
                return reply;
            },
            _certificate, key);
        LKAppContext::setExtraTrustAnchorFile(_certificate);
    }
    ~ScriptServer() { LKAppContext::setExtraTrustAnchorFile(""); }

    void serve(const std::string& path, const std::string& body) {
        std::lock_guard lock(_lock);
        _files[path] = body;
    }
    std::string url(const std::string& path) const { return _server->url(path); }
    size_t requestCount() const { return _server->requestCount(); }
    const std::string& certificate() const { return _certificate; }

private:
    std::string _certificate;
    std::mutex _lock;
    std::map<std::string, std::string> _files;
    std::unique_ptr<vtest::LoopbackHTTPServer> _server;
};

inline std::string jsString(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + "'";
}


// One application on the test server with its recording shell.
struct AppHarness {
    TestRoot root;
    ScriptServer server{root};
    pf::Ref<TestApplication> application = pf::make<TestApplication>();
    pf::Ref<RecordingShell> shell = pf::make<RecordingShell>();

    pf::Ref<LKAppContext> start(const std::string& script, const std::string& path = "/a/app.js") {
        server.serve(path, script);
        application->url = pf::URL::URLWithString(server.url(path));
        auto context = LKAppContext::initWithApplicationModeDelegate(pf::IRef<LKApplication>(application), 0,
                                                                     pf::IWeak<LKAppContextDelegate>(shell));
        EXPECT_TRUE(context);
        if (context) context->start();
        return context;
    }
    void stop(const pf::Ref<LKAppContext>& context) {
        context->stop();
        EXPECT_TRUE(krxjstest::runMainUntil([&] { return shell->stopped; }));
    }
};

}  // namespace vtest
