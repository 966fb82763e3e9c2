#include "mediacore/net/LMCredentials.h"

#include "mediacore/net/LMProxies.h"
#include "platform/foundation/HTTPAuthentication.h"
#include "platform/foundation/HTTPHeaderFields.h"
#include "platform/foundation/HTTPMessage.h"
#include "platform/foundation/URL.h"
#include "platform/prefs/Keychain.h"
#include "platform/prefs/URLCredentialStorage.h"

#include <map>
#include <new>
#include <mutex>
#include <set>

namespace {

// A realm the challenge did not name.
constexpr const char* kNoRealm = "\x01";

struct Manager {
    std::mutex mutex;
    pf::Ref<pf::URLCredentialStorage> storage;
    std::set<std::string> hosts;
    std::map<std::string, std::string> realms;  // origin and directory -> realm
    std::map<std::string, pf::Ref<pf::HTTPAuthentication>> authentications;  // by space key
};

std::mutex managerMutex;
Manager* manager = nullptr;

Manager* current() {
    std::lock_guard lock(managerMutex);
    return manager;
}

bool isLoopback(const std::string& host) { return host == "127.0.0.1" || host == "::1" || host == "[::1]"; }

// Drops the last path segment of an origin-and-path text, keeping its "/".
std::string parentOf(const std::string& text) {
    size_t pathStart = text.find('/', text.find("://") + 3);
    if (pathStart == std::string::npos) return text;
    size_t last = text.rfind('/');
    return text.substr(0, last + 1);
}

std::string realmLocked(Manager* m, const pf::URL& url) {
    if (!m->hosts.count(url.host())) return {};
    std::string key = LMURLCopyOrigin(url);
    size_t pathStart = key.find('/', key.find("://") + 3);
    for (;;) {
        auto it = m->realms.find(key);
        if (it != m->realms.end()) return it->second;
        if (pathStart == std::string::npos || key.size() <= pathStart) return {};
        while (key.size() > pathStart && key.back() == '/') key.pop_back();
        if (key.size() <= pathStart) return {};
        key = parentOf(key);
    }
}

void rememberLocked(Manager* m, const std::string& realm, const std::string& origin, const std::string& host) {
    m->realms[origin] = realm;
    m->hosts.insert(host);
}

std::optional<pf::URLCredential> findCredential(Manager* m, const pf::URLProtectionSpace& space, const pf::URL& url) {
    std::string user = url ? url.user() : std::string();
    return user.empty() ? m->storage->defaultCredential(space) : m->storage->credential(space, user);
}

void storeCredential(Manager* m, const pf::URLCredential& credential, const pf::URLProtectionSpace& space, bool byUser) {
    if (byUser) m->storage->setCredential(credential, space);
    else m->storage->setDefaultCredential(credential, space);
}

// Keeps the user name but drops a password that was just refused.
void forgetPassword(Manager* m, const pf::URLProtectionSpace& space, const pf::URL& url) {
    std::optional<pf::URLCredential> credential = findCredential(m, space, url);
    if (!credential || !credential->password) return;
    pf::URLCredential userOnly{credential->user, std::nullopt, pf::URLCredential::Persistence::Permanent};
    storeCredential(m, userOnly, space, url && !url.user().empty());
}

void storeURLCredential(Manager* m, const pf::URLProtectionSpace& space, const pf::URL& url) {
    if (url.user().empty() || url.password().empty()) return;
    m->storage->setDefaultCredential({url.user(), url.password(), pf::URLCredential::Persistence::Permanent}, space);
}

}  // namespace

OSStatus LMCredentialManagerCreate() {
    std::lock_guard lock(managerMutex);
    if (manager) return kLMNoErr;
    manager = new (std::nothrow) Manager();
    if (!manager) return kLMMemFullErr;
    manager->storage = pf::make<pf::URLCredentialStorage>(pf::Keychain::sharedInstance());
    return kLMNoErr;
}

void LMCredentialManagerDispose() {
    std::lock_guard lock(managerMutex);
    delete manager;
    manager = nullptr;
}

pf::URLCredentialStorage* LMCredentialStorage() {
    Manager* m = current();
    return m ? m->storage.get() : nullptr;
}

pf::URLProtectionSpace LMCredentialServerSpace(const pf::URL& url, const std::string& realm) {
    pf::URLProtectionSpace space;
    space.host = url.host();
    space.port = url.port() > 0 ? url.port() : 0;
    space.type = url.isHTTPSURL() ? pf::URLProtectionSpace::ServerHTTPS : pf::URLProtectionSpace::ServerHTTP;
    space.realm = realm;
    return space;
}

pf::URLProtectionSpace LMCredentialProxySpace(const pf::URL& proxy) {
    pf::URLProtectionSpace space;
    space.host = proxy.host();
    space.port = proxy.port() > 0 ? proxy.port() : 80;
    std::string scheme = pf::HTTPHeaderFields::lowercased(proxy.scheme());
    space.type = scheme == "https" ? pf::URLProtectionSpace::ProxyHTTPS
                 : (scheme == "socks4" || scheme == "socks5") ? pf::URLProtectionSpace::ProxySOCKS
                                                               : pf::URLProtectionSpace::ProxyHTTP;
    return space;
}

bool LMCredentialApply(const pf::URLCredential& credential, pf::HTTPMessage* request,
                       pf::HTTPAuthentication* authentication) {
    if (!request || !authentication) return false;
    if (authentication->requiresUserNameAndPassword() && !credential.password) return false;
    pf::URL url = pf::URL::URLWithString(request->requestURL());
    if (authentication->scheme() == pf::HTTPAuthentication::Scheme::Basic && !authentication->isForProxy() &&
        !(url.isHTTPSURL() || isLoopback(url.host())))
        return false;
    return authentication->applyCredentials(*request, credential.user, credential.password.value_or(""));
}

std::string LMCredentialCopyRealmForURL(const pf::URL& url) {
    Manager* m = current();
    if (!m || !url) return {};
    std::lock_guard lock(m->mutex);
    return realmLocked(m, url);
}

void LMCredentialRememberRealm(const std::string& realm, const pf::URL& url) {
    Manager* m = current();
    if (!m || !url) return;
    std::string origin = LMURLCopyOrigin(url);
    size_t pathStart = origin.find('/', origin.find("://") + 3);
    if (pathStart != std::string::npos && origin.size() > pathStart && origin.back() != '/') origin = parentOf(origin);
    std::lock_guard lock(m->mutex);
    rememberLocked(m, realm, origin, url.host());
}

void LMCredentialApplyStored(pf::HTTPMessage* request, const pf::Value& proxyURL) {
    Manager* m = current();
    if (!m || !request) return;
    pf::URL url = pf::URL::URLWithString(request->requestURL());
    std::lock_guard lock(m->mutex);
    std::string realm = url ? realmLocked(m, url) : std::string();
    if (!realm.empty()) {
        pf::URLProtectionSpace space = LMCredentialServerSpace(url, realm);
        auto recorded = m->authentications.find(space.key());
        if (recorded != m->authentications.end())
            if (std::optional<pf::URLCredential> credential = findCredential(m, space, url))
                (void)LMCredentialApply(*credential, request, recorded->second.get());  // nothing usable: sent without
    }
    if (proxyURL.isString()) {
        pf::URL proxy = pf::URL::URLWithString(proxyURL.stringValue());
        pf::URLProtectionSpace space = LMCredentialProxySpace(proxy);
        auto recorded = m->authentications.find(space.key());
        if (recorded != m->authentications.end())
            if (std::optional<pf::URLCredential> credential = m->storage->defaultCredential(space))
                (void)LMCredentialApply(*credential, request, recorded->second.get());
    }
}

bool LMCredentialRecordChallenge(const pf::HTTPMessage* response, const pf::URL& url, const pf::Value& proxyURL) {
    Manager* m = current();
    if (!m || !response) return false;
    int code = response->responseStatusCode();
    std::lock_guard lock(m->mutex);
    if (code == 407) {
        if (!proxyURL.isString()) return false;
        pf::URL proxy = pf::URL::URLWithString(proxyURL.stringValue());
        pf::URLProtectionSpace space = LMCredentialProxySpace(proxy);
        auto recorded = m->authentications.find(space.key());
        if (recorded != m->authentications.end() && !recorded->second->isValid()) forgetPassword(m, space, pf::URL());
        pf::Ref<pf::HTTPAuthentication> authentication = pf::HTTPAuthentication::createFromResponse(*response);
        if (!authentication || !authentication->isValid()) return false;
        m->authentications[space.key()] = authentication;
        return true;
    }
    if (code != 401 || !url) return false;
    std::string known = realmLocked(m, url);
    pf::Ref<pf::HTTPAuthentication> authentication = pf::HTTPAuthentication::createFromResponse(*response);
    if (!authentication) return false;
    bool namedRealm = !authentication->realm().empty();
    std::string realm = namedRealm ? authentication->realm() : std::string(kNoRealm);
    pf::URLProtectionSpace space = LMCredentialServerSpace(url, known.empty() ? realm : known);
    auto recorded = m->authentications.find(space.key());
    bool hadRecord = recorded != m->authentications.end();
    if (!known.empty() && pf::HTTPHeaderFields::lowercased(known) == pf::HTTPHeaderFields::lowercased(realm)) {
        if (hadRecord && recorded->second->isValid()) {
            storeURLCredential(m, space, url);
            return true;
        }
        forgetPassword(m, space, url);
        if (!authentication->isValid()) return false;
    } else if (!authentication->isValid()) {
        forgetPassword(m, space, url);
        return false;
    }
    std::string origin;
    if (!namedRealm) {
        origin = url.scheme() + "://" + url.host() + (url.port() > 0 ? ":" + std::to_string(url.port()) : std::string()) + "/";
    } else {
        origin = LMURLCopyOrigin(url);
        size_t pathStart = origin.find('/', origin.find("://") + 3);
        if (pathStart != std::string::npos && origin.size() > pathStart && origin.back() != '/') origin = parentOf(origin);
    }
    rememberLocked(m, realm, origin, url.host());
    pf::URLProtectionSpace recordedSpace = LMCredentialServerSpace(url, realm);
    if (!m->authentications.count(recordedSpace.key())) storeURLCredential(m, recordedSpace, url);
    m->authentications[recordedSpace.key()] = authentication;
    return true;
}

bool LMCredentialShouldRetry(const pf::HTTPMessage*, const pf::HTTPMessage*, const pf::Value&, int, bool, bool) {
    return false;
}
