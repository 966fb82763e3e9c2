/*
 * Answers which video service to use and which credentials go with a request, from one
 * process-wide state behind a mutex. The deployment is read when first needed and kept until
 * installDeployment() replaces or resets it; the string getters and serviceURL() go through
 * deployment(), so they follow a replacement at once. The mutex is not recursive, so no method
 * here calls another locking one, or the token source, while it holds the lock.
 */
#include "platform/videoservice/YTServiceConfiguration.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/PropertyList.h"
#include "platform/services/KRXLog.h"
#include "platform/videoservice/YTAuthenticator.h"

#include <mutex>
#include <optional>

namespace {

struct State {
    std::mutex mutex;
    // Unset means not read yet. A missing or malformed file is stored as an empty dictionary, so
    // it is not tried again on each call.
    std::optional<pf::Value> deployment;
    std::string trustAnchors;
    std::function<std::string()> tokenSource;
    std::string refusedURL;  // the last non-https URL logged, so the line is written once
};

State& state() {
    static State* shared = new State;  // kept to the end: requests may finish during exit
    return *shared;
}

std::string deployedString(const char* key) {
    return YTServiceConfiguration::deployment()[key].stringValue();
}

}  // namespace

pf::Value YTServiceConfiguration::deployment() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (!s.deployment) {
        std::string path = pf::Bundle::mainBundle()->pathForResourceOfType(kDeploymentFileName, "plist");
        pf::Value read = path.empty() ? pf::Value() : pf::propertyListWithContentsOfFile(path);
        s.deployment = read.isDictionary() ? read : pf::Value::dictionary();
    }
    return *s.deployment;
}

void YTServiceConfiguration::installDeployment(pf::Value deployment) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (deployment.isNull()) s.deployment.reset();
    else s.deployment = deployment.isDictionary() ? std::move(deployment) : pf::Value::dictionary();
    // Lets a refused URL in the new deployment be logged even when it equals the last one refused.
    s.refusedURL.clear();
}

pf::URL YTServiceConfiguration::serviceURL() {
    std::string text = deployedString("serviceURL");
    if (text.empty()) return {};
    pf::URL url = pf::URL::URLWithString(text);
    if (url && url.scheme() == "https") return url;
    State& s = state();
    bool logged;
    {
        // Comparing and storing under one lock lets a single thread log a given URL when several
        // meet it together.
        std::lock_guard lock(s.mutex);
        logged = s.refusedURL == text;
        s.refusedURL = text;
    }
    if (!logged) _KRXLog(3, "YOUTUBE", "service URL %@ refused: only https is used", text);
    return {};
}

std::string YTServiceConfiguration::clientID() { return deployedString("clientID"); }
std::string YTServiceConfiguration::scope() { return deployedString("scope"); }
std::string YTServiceConfiguration::deviceEndpoint() { return deployedString("deviceEndpoint"); }
std::string YTServiceConfiguration::tokenEndpoint() { return deployedString("tokenEndpoint"); }
std::string YTServiceConfiguration::clientSecret() { return deployedString("clientSecret"); }

std::string YTServiceConfiguration::extraTrustAnchorFile() {
    std::lock_guard lock(state().mutex);
    return state().trustAnchors;
}

void YTServiceConfiguration::setExtraTrustAnchorFile(std::string path) {
    std::lock_guard lock(state().mutex);
    state().trustAnchors = std::move(path);
}

std::string YTServiceConfiguration::accessToken() {
    // The source is copied under the lock and run after its release: a source that calls
    // clientID(), for example, would otherwise lock the same mutex twice.
    std::function<std::string()> source;
    {
        std::lock_guard lock(state().mutex);
        source = state().tokenSource;
    }
    // An installed source has the last word, even when it returns ""; the authenticator is asked
    // only when no source is set.
    return source ? source() : YTAuthenticator::sharedAuthenticator()->accessToken();
}

void YTServiceConfiguration::setAccessTokenSource(std::function<std::string()> source) {
    std::lock_guard lock(state().mutex);
    state().tokenSource = std::move(source);
}
