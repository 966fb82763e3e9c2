/*
 * Loads the store's URL bag, has it verified, and answers key look-ups and host trust from it.
 * Each context has one shared bag object. A look-up such as urlForKey goes through
 * valueForKeyError to loadSynchronously, which fetches only while no bag is held, so a look-up may
 * block on the network. A failure is not remembered; the next look-up tries again. _loadMutex
 * serialises loads, while _mutex briefly guards the bag and its trusted hosts, which are set and
 * cleared together.
 */
#include "platform/store/QVURLBag.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/URLLoader.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXMainThread.h"
#include "platform/store/QVErrors.h"
#include "platform/store/QVStoreConfiguration.h"
#include "platform/store/QVStoreLoader.h"
#include "platform/store/QVURLBagVerifier.h"

#include <map>

namespace {

std::mutex verifierMutex;
// Not owned: whoever installs a verifier must keep it alive until another, or null, is installed.
QVURLBagVerifier* installedVerifier = nullptr;

std::mutex contextsMutex;
std::map<std::string, pf::Ref<QVURLBag>>& contexts() {
    static auto* bags = new std::map<std::string, pf::Ref<QVURLBag>>;
    return *bags;
}

// Every host an https URL of the bag names, at any depth.
void collectHosts(const pf::Value& value, std::set<std::string>& hosts) {
    if (value.isString()) {
        pf::URL url = pf::URL::URLWithString(value.stringValue());
        // Plain http URLs and ordinary text add no host.
        if (url && url.isHTTPSURL() && !url.host().empty()) hosts.insert(url.host());
    } else if (value.isArray()) {
        for (const auto& item : value.arrayValue()) collectHosts(item, hosts);
    } else if (value.isDictionary()) {
        for (const auto& [key, item] : value.dictionaryValue()) collectHosts(item, hosts);
    }
}

pf::Ref<pf::Error> bagError(int64_t code, const char* description) {
    return pf::Error::withDescription(QVErrorDomain, code, description);
}

}  // namespace

QVURLBag::QVURLBag(std::string context) : _context(std::move(context)) {}

pf::Ref<QVURLBag> QVURLBag::URLBagForContext(const std::string& context) {
    std::lock_guard lock(contextsMutex);
    // A new context gets a null entry here, filled below under the same lock, so two threads
    // asking at once share one bag.
    auto& bag = contexts()[context];
    if (!bag) bag = pf::make<QVURLBag>(context);
    return bag;
}

void QVURLBag::setVerifier(QVURLBagVerifier* verifier) {
    std::lock_guard lock(verifierMutex);
    installedVerifier = verifier;
}

QVURLBagVerifier* QVURLBag::verifier() {
    std::lock_guard lock(verifierMutex);
    return installedVerifier;
}

void QVURLBag::resetAllForTesting() {
    std::lock_guard lock(contextsMutex);
    // The bags are emptied, not removed, since callers may hold references to them.
    for (auto& [name, bag] : contexts()) bag->invalidate();
}

bool QVURLBag::isValid() const {
    std::lock_guard lock(_mutex);
    return _bag.isDictionary();
}

pf::Value QVURLBag::dictionary() const {
    std::lock_guard lock(_mutex);
    return _bag;
}

void QVURLBag::invalidate() {
    std::lock_guard lock(_mutex);
    _bag = pf::Value();
    _trustedHosts.clear();
}

// The host itself must be in the set: a subdomain counts only if the bag names it too. Before a
// bag is loaded the set is empty and no URL is trusted.
bool QVURLBag::isTrustedStoreURL(const pf::URL& url) const {
    if (!url || !url.isHTTPSURL()) return false;
    std::lock_guard lock(_mutex);
    return _trustedHosts.count(url.host()) > 0;
}

bool QVURLBag::loadSynchronously(pf::Ref<pf::Error>* error) {
    // Callers that arrive during a fetch wait here, and after a successful one find the bag valid
    // instead of fetching again.
    std::lock_guard load(_loadMutex);
    if (isValid()) return true;
    return fetch(error);
}

void QVURLBag::loadWithCompletion(std::function<void(bool, pf::Ref<pf::Error>)> completion) {
    pf::Ref<QVURLBag> protectedThis(this);
    pf::DispatchQueue::global()->async([protectedThis, completion = std::move(completion)] {
        pf::Ref<pf::Error> error;
        bool loaded = protectedThis->loadSynchronously(&error);
        if (completion) KRXPerformBlockOnMainThread([completion, loaded, error] { completion(loaded, error); });
    });
}

pf::Value QVURLBag::valueForKeyError(const std::string& key, pf::Ref<pf::Error>* error) {
    if (!loadSynchronously(error)) return {};
    pf::Value value = dictionary()[key];
    if (value.isNull()) pf::setError(error, bagError(QVErrorCodeUnknownEntity, "The store URL bag has no such key."));
    return value;
}

pf::URL QVURLBag::urlForKey(const std::string& key, pf::Ref<pf::Error>* error) {
    pf::Value value = valueForKeyError(key, error);
    // valueForKeyError has already set the error for a missing bag or key; the one below is for a
    // value that is no URL.
    if (value.isNull()) return {};
    pf::URL url = value.isString() ? pf::URL::URLWithString(value.stringValue()) : pf::URL();
    if (!url) pf::setError(error, bagError(QVErrorCodeInvalidResponse, "The store URL bag's value is no URL."));
    return url;
}

// Runs with _loadMutex held by loadSynchronously. Each failure returns before _bag is touched.
bool QVURLBag::fetch(pf::Ref<pf::Error>* error) {
    pf::URL bagURL = QVStoreConfiguration::bagURL();
    if (!bagURL) {
        pf::setError(error, QVStoreNotAvailableError());
        return false;
    }
    if (!bagURL.isHTTPSURL()) {
        pf::setError(error, bagError(QVErrorCodeAccessDenied, "The store URL bag is only loaded over https."));
        return false;
    }
    pf::URLRequest request(bagURL);
    request.setHTTPShouldHandleCookies(false);
    request.setCachePolicy(pf::URLRequestCachePolicy::ReloadIgnoringLocalCacheData);
    std::string anchors = QVStoreConfiguration::extraTrustAnchorFile();
    if (!anchors.empty()) request.setExtraTrustAnchorFile(anchors);
    auto loader = pf::make<pf::URLLoader>(nullptr, nullptr);
    pf::Ref<pf::HTTPURLResponse> response;
    pf::Ref<pf::Error> loadError;
    auto data = loader->sendSynchronousRequest(request, &response, &loadError);
    if (!data) {
        pf::setError(error, loadError ? loadError : bagError(QVErrorCodeConnectionError, "The store did not answer."));
        return false;
    }
    if (!response || response->statusCode() / 100 != 2) {
        pf::setError(error, bagError(QVErrorCodeInvalidResponse, "The store refused the URL bag request."));
        return false;
    }

    pf::Value signedBag = pf::propertyListWithData(*data);
    pf::Value bag;
    {
        // Held through the call, so setVerifier cannot swap the verifier while it is in use. The
        // verifier must not call setVerifier() or verifier(), which take the same lock.
        std::lock_guard lock(verifierMutex);
        if (installedVerifier && signedBag.isDictionary()) bag = installedVerifier->urlBagFromStoreBag(signedBag);
    }
    // With no verifier installed, or an answer that is no dictionary, the bag is still null and
    // the load fails here.
    if (!bag.isDictionary()) {
        _KRXLog(3, kKRXSystemLog, "The store URL bag of context %@ could not be verified", _context);
        pf::setError(error, bagError(JWErrorCodeSecurityError, "The store URL bag could not be verified."));
        return false;
    }
    // Taken from the verifier's result, not from signedBag, so a host in unverified data gains no
    // trust.
    std::set<std::string> hosts;
    collectHosts(bag, hosts);
    {
        // One lock for both, so no reader finds the new bag beside old hosts.
        std::lock_guard lock(_mutex);
        _bag = bag;
        _trustedHosts = std::move(hosts);
    }
    KRXPostNotificationOnMainThread(QVURLBagDidLoadNotification, pf::Ref<pf::Object>(this));
    return true;
}
