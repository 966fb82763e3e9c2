#pragma once

#include "accounts/GXAccountType.h"
#include "channels/script/KRXFeedMerchant.h"
#include "channels/script/KRXJSContext.h"
#include "channels/script/KRXJSStorage.h"
#include "platform/base/Value.h"
#include "tests/support/LoopbackHTTPServer.h"
#include "tests/support/TestRoot.h"
#include "tests/ui/doubles/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vtest {

// A channel whose bag is what the test gives, with an account type and background state of the
// test's choosing.
class ScriptTestMerchant final : public KRXFeedMerchant {
public:
    explicit ScriptTestMerchant(pf::Ref<GXMerchantInfo> info) : KRXFeedMerchant(std::move(info)) {}
    GXAccountType* accountType() const override { return type.get(); }
    bool isBackgrounded() const override { return backgrounded; }

    pf::Ref<GXAccountType> type;
    bool backgrounded = false;

private:
    ~ScriptTestMerchant() override = default;
};

// The bag {"merchant": identifier} with `extras` put in.
pf::Ref<ScriptTestMerchant> makeScriptMerchant(const std::string& identifier, const pf::Value& extras = pf::Value::dictionary());

// Scripts served over https with a certificate made for the test (trusted by script fetches),
// and over plain http, by path.
class ScriptServers {
public:
    explicit ScriptServers(TestRoot& root);
    ~ScriptServers();

    void serve(const std::string& path, int status, std::string body);
    std::string https(const std::string& path) const { return _https->url(path); }
    std::string http(const std::string& path) const { return _http->url(path); }
    size_t httpRequests() const { return _http->requests().size(); }
    size_t httpsRequests() const { return _https->requestCount(); }
    int httpPort() const { return _http->port(); }

private:
    HTTPReply reply(const HTTPRequestRecord& request);

    std::mutex _lock;
    std::map<std::string, std::pair<int, std::string>> _files;
    std::unique_ptr<LoopbackHTTPServer> _https;
    std::unique_ptr<LoopbackHTTPServer> _http;
};

// Runs the main loop until the condition holds; false after ten seconds.
bool runMainUntil(const std::function<bool()>& condition);
// JSON.stringify of the expression's value in the context ("undefined" for undefined).
std::string scriptJSON(const pf::Ref<KRXJSContext>& context, const std::string& expression);
// Runs the block on a thread of its own while the main loop runs, as page building must.
void offMainThread(const std::function<void()>& block);

// A box root, the "JavaScript" log lines, and contexts that are destroyed after the test.
class ScriptContextTest : public testing::Test {
protected:
    ScriptContextTest();
    ~ScriptContextTest() override;

    pf::Ref<KRXJSContext> make(int configuration, pf::Ref<KRXMerchant> merchant = nullptr);
    // Evaluates the text and runs the main loop until it is done; whether it ran without exception.
    bool run(const pf::Ref<KRXJSContext>& context, const std::string& script);
    // JSON.stringify of the expression's value ("undefined" for undefined), read synchronously.
    std::string json(const pf::Ref<KRXJSContext>& context, const std::string& expression) {
        return scriptJSON(context, expression);
    }
    // The expression's value converted.
    pf::Value value(const pf::Ref<KRXJSContext>& context, const std::string& expression);
    std::vector<std::string> lines() const { return log.linesOf(kKRXJSLogComponent); }
    bool logged(int level, const std::string& line) const { return log.contains(level, kKRXJSLogComponent, line); }

    TestRoot root;
    LogCapture log{kKRXJSLogComponent};
    pf::Ref<ScriptTestMerchant> merchant = makeScriptMerchant("m");
    std::vector<pf::Ref<KRXJSContext>> contexts;
};


}  // namespace vtest
