#pragma once

#include "Duzuraz/KRXCarrowFacadeCalls.h"
#include "platform/foundation/URL.h"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace duzuraztest {

// The facade behind the channel's glue as a test sets it: every call is recorded by name (with
// its switch or arguments), the start's parameters are kept, and requests are answered only
// once `started` is set, as the facade answers them, with its query on the URL.
class RecordingCarrowFacade final : public KRXCarrowFacadeCalls {
public:
    void start(const std::string& deviceIdentifier, const std::string&, pf::IRef<KRXReadWriteFeedResource> storage,
               const pf::Value& params) override {
        std::lock_guard guard(lock);
        startParams = params;
        startStorage = static_cast<bool>(storage);
        recorded.push_back("start");
    }
    void trustCAFile(const std::string& path, bool forApiHost) override {
        record(std::string("trustCAFile ") + (forApiHost ? "api" : "zado"));
    }
    void setLogToConsole(bool on) override { record(switched("setLogToConsole", on)); }
    void debugHttp(bool on) override { record(switched("debugHttp", on)); }
    void debugDzhlsProtocol(bool on) override { record(switched("debugDzhlsProtocol", on)); }
    void mediaTrickplay(bool on) override { record(switched("mediaTrickplay", on)); }
    std::optional<pf::URLRequest> urlRequest(const std::string& url, const pf::Value& params,
                                             const std::optional<std::string>& method) override {
        record("urlRequest " + method.value_or("-"));
        if (!started) return std::nullopt;
        pf::URLRequest request(pf::URL::URLWithString(url + (url.find('?') == std::string::npos ? "?" : "&") + "esn=TEST"),
                               pf::URLRequestCachePolicy::ReloadIgnoringLocalCacheData, 33.0);
        if (method) request.setHTTPMethod(*method);
        return request;
    }
    std::optional<std::string> apiServerHostname() override {
        std::lock_guard guard(lock);
        return apiHost;
    }
    void registerDzhlsProtocol(bool on) override { record(switched("registerDzhlsProtocol", on)); }
    void stopToTerminate(bool wait) override { record(switched("stopToTerminate", wait)); }
    void loginRequired() override { record("loginRequired"); }
    void login(const std::string& user, const std::string& password) override { record("login " + user + " " + password); }
    void logout() override { record("logout"); }

    std::vector<std::string> calls() {
        std::lock_guard guard(lock);
        return recorded;
    }
    int count(const std::string& call) {
        int n = 0;
        for (const std::string& made : calls()) n += made == call;
        return n;
    }
    void clear() {
        std::lock_guard guard(lock);
        recorded.clear();
    }
    pf::Value params() {
        std::lock_guard guard(lock);
        return startParams;
    }

    bool started = false;
    std::optional<std::string> apiHost;
    bool startStorage = false;

private:
    static std::string switched(const char* name, bool on) { return std::string(name) + (on ? " on" : " off"); }
    void record(std::string call) {
        std::lock_guard guard(lock);
        recorded.push_back(std::move(call));
    }
    std::mutex lock;
    std::vector<std::string> recorded;
    pf::Value startParams;
};

}  // namespace duzuraztest
