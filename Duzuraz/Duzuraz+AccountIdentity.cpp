// The service identity: the two identity cookies kept in step between the library's activation
// tokens, the shared cookie store and the facade's fields, and the device's own tokens. Identity
// values are secrets: the log says whether they are there and whether they agree, never what
// they are.
#include "Duzuraz/Duzuraz.h"

#include "Duzuraz/DuzurazAccountBridge.h"
#include "Duzuraz/DuzurazIdentity.h"
#include "Duzuraz/DuzurazRegistration.h"
#include "Duzuraz/HttpCookieManager.h"
#include "Duzuraz/URLDecode.h"
#include "platform/base/Strings.h"
#include "platform/foundation/HTTPCookieStorage.h"
#include "platform/services/KRXLog.h"

#include <mutex>

namespace {

constexpr const char* kIdentityCookieNames[] = {kDuzurazIdKey, kDuzurazIdTestKey, kSecureDuzurazIdKey,
                                                kSecureDuzurazIdTestKey};
constexpr const char* kIdentityItems[] = {kDuzurazUserIdKey, kDuzurazIdKeyKey,   kSecureDuzurazIdKeyKey,
                                          kUIBootUrlKey,     kGenericFeedUrlKey, kDuzurazUserPreferredLanguages};

// The value of a cookie string: what follows the first "=" before the first ";", trimmed as the
// cookie store trims it (values may carry "=" of their own). None without a name and "=".
std::optional<std::string> cookieStringValue(const pf::Value& element) {
    if (!element.isString()) return std::nullopt;
    const std::string text = element.stringValue();
    const std::string first = text.substr(0, text.find(';'));
    const size_t equals = first.find('=');
    if (equals == std::string::npos || pf::trim(first.substr(0, equals)).empty()) return std::nullopt;
    return pf::trim(first.substr(equals + 1));
}

const char* presence(const std::optional<std::string>& value) { return value ? "set" : "none"; }

}  // namespace

bool Duzuraz::setDuzurazTokensFromZadoCookies(const pf::Value& cookies) {
    const size_t count = cookies.isArray() ? cookies.count() : 0;
    _KRXLog(4, kKRXSystemLog, "setDuzurazTokensFromZadoCookies: Cookies count %d", static_cast<int>(count));
    if (count < 2) return false;
    const pf::Value c0 = cookies[size_t(0)], c1 = cookies[size_t(1)];
    const std::optional<std::string> value0 = cookieStringValue(c0), value1 = cookieStringValue(c1);
    // A list that does not read leaves the identity as it was, so the flows end in their failure.
    if (!value0 || !value1) {
        _KRXLog(2, kKRXSystemLog, "setDuzurazTokensFromZadoCookies: a cookie does not read");
        return false;
    }
    const bool test = c0.stringValue().find(kDuzurazIdTestKey) != std::string::npos;
    setDuzurazIdValue(value0);
    setSecureDuzurazIdValue(value1);
    setDuzurazIdKey(std::string(test ? kDuzurazIdTestKey : kDuzurazIdKey));
    setSecureDuzurazIdKey(std::string(test ? kSecureDuzurazIdTestKey : kSecureDuzurazIdKey));
    // Also moves the API host between its production and test defaults.
    setTestEnv(test);
    pf::Ref<HttpCookieManager> store = HttpCookieManager::sharedInstance();
    store->setCookie(store->cookieWithString(c0.stringValue()));
    store->setCookie(store->cookieWithString(c1.stringValue()));
    return true;
}

bool Duzuraz::setDeviceTokensFromZadoCookies(const pf::Value& cookies) {
    const size_t count = cookies.isArray() ? cookies.count() : 0;
    _KRXLog(4, kKRXSystemLog, "setDeviceTokensFromZadoCookies: cookies count %d", static_cast<int>(count));
    std::shared_ptr<DuzurazAccountBridge> bridge = DuzurazAccountBridge::shared();
    std::optional<std::string> account;
    if (count >= 2) {
        account = bridge->currentDeviceAccount();
        if (!setDuzurazTokensFromZadoCookies(cookies)) account.reset();
    }
    if (!account) {
        _KRXLog(4, kKRXSystemLog, "setDeviceTokensFromZadoCookies: purging identity");
        purgeIdentity();
        return false;
    }
    bridge->setItem(*account, kDuzurazIdKeyKey, pf::Value(duzurazIdKey().value_or("")));
    bridge->setItem(*account, kSecureDuzurazIdKeyKey, pf::Value(secureDuzurazIdKey().value_or("")));
    if (std::optional<std::string> url = uiBootUrl()) bridge->setItem(*account, kUIBootUrlKey, pf::Value(*url));
    if (std::optional<std::string> url = genericFeedUrl())
        bridge->setItem(*account, kGenericFeedUrlKey, pf::Value(*url));
    const std::optional<std::string> id = duzurazIdValue(), secure = secureDuzurazIdValue();
    bridge->setActivationTokens(
        pf::Value::dictionary({{kDuzurazIdKey, id.value_or("")}, {kSecureDuzurazIdKey, secure.value_or("")}}));
    // Only logged: a test-environment list is stored under the test names.
    pf::Ref<HttpCookieManager> store = HttpCookieManager::sharedInstance();
    const std::optional<std::string> storedId = store->valueForKey(kDuzurazIdKey);
    const std::optional<std::string> storedSecure = store->valueForKey(kSecureDuzurazIdKey);
    if (storedId != id)
        _KRXLog(4, kKRXSystemLog, "MISMATCH cookie %@ facade %@", presence(storedId), presence(id));
    if (storedSecure != secure)
        _KRXLog(4, kKRXSystemLog, "MISMATCH SECURE cookie %@ facade %@", presence(storedSecure), presence(secure));
    return true;
}

void Duzuraz::setActivationTokensFromHttpCookies() {
    const std::optional<std::string> idKey = duzurazIdKey(), secureKey = secureDuzurazIdKey();
    if (!idKey || !secureKey) return;
    pf::Ref<HttpCookieManager> store = HttpCookieManager::sharedInstance();
    const std::optional<std::string> id = store->valueForKey(*idKey), secure = store->valueForKey(*secureKey);
    if (!id || !secure) return;
    // Always taken: the callers count the tokens as fresh once this returns.
    DuzurazAccountBridge::shared()->setActivationTokens(
        pf::Value::dictionary({{kDuzurazIdKey, *id}, {kSecureDuzurazIdKey, *secure}}));
    setDuzurazIdValue(id);
    setSecureDuzurazIdValue(secure);
}

void Duzuraz::purgeIdentity() {
    _KRXLog(4, kKRXSystemLog, "Purging Identity");
    std::shared_ptr<DuzurazAccountBridge> bridge = DuzurazAccountBridge::shared();
    if (std::optional<std::string> account = bridge->currentDeviceAccount())
        for (const char* item : kIdentityItems) bridge->removeItem(*account, item);
    setUserId(std::nullopt);
    setDuzurazIdKey(std::nullopt);
    setDuzurazIdValue(std::nullopt);
    setSecureDuzurazIdKey(std::nullopt);
    setSecureDuzurazIdValue(std::nullopt);
    setUserAccountPreferredLanguages(std::nullopt);
    resetFeedUrls();
    // Every identity cookie of the service, whatever its path: a copy left behind would be sent on
    // and sign the next request in as the purged user.
    pf::Ref<pf::HTTPCookieStorage> store = pf::HTTPCookieStorage::sharedHTTPCookieStorage();
    for (const pf::Ref<pf::HTTPCookie>& cookie : store->cookies()) {
        if (!HttpCookieManager::isServiceDomain(cookie->domain())) continue;
        for (const char* name : kIdentityCookieNames)
            if (cookie->name() == name) {
                store->deleteCookie(*cookie);
                break;
            }
    }
}

bool Duzuraz::vizoIdentityMatchesCookies() {
    pf::Ref<HttpCookieManager> store = HttpCookieManager::sharedInstance();
    std::optional<std::string> id = store->valueForKey(kDuzurazIdKey);
    std::optional<std::string> secure = store->valueForKey(kSecureDuzurazIdKey);
    if (!id) {
        id = store->valueForKey(kDuzurazIdTestKey);
        secure = store->valueForKey(kSecureDuzurazIdTestKey);
    }
    const std::optional<std::string> facadeId = duzurazIdValue(), facadeSecure = secureDuzurazIdValue();
    _KRXLog(4, kKRXSystemLog, "vizoIdentityMatchesCookies DuzurazId facade %@ cookie %@", presence(facadeId),
            presence(id));
    _KRXLog(4, kKRXSystemLog, "vizoIdentityMatchesCookies SecureDuzurazId facade %@ cookie %@",
            presence(facadeSecure), presence(secure));
    const bool matches = facadeId == id && facadeSecure == secure;
    _KRXLog(4, kKRXSystemLog, "vizoIdentityMatchesCookies %d", matches ? 1 : 0);
    return matches;
}

bool Duzuraz::hasDoubleBoundCookies() {
    pf::Ref<HttpCookieManager> store = HttpCookieManager::sharedInstance();
    std::optional<std::string> value = store->valueForKey(kDuzurazIdKey);
    if (!value) value = store->valueForKey(kDuzurazIdTestKey);
    if (!value) return false;
    const std::optional<std::string> decoded = urlDecodeByReplacingPercentEscapesUsingEncoding(*value);
    if (!decoded) return false;
    for (const std::string& piece : pf::split(*decoded, "&")) {
        const std::vector<std::string> parts = pf::split(piece, "=");
        // The first "bt" pair decides.
        if (parts.size() == 2 && parts[0] == "bt") return parts[1] == "dbl";
    }
    return false;
}

void Duzuraz::indicateGettingDeviceTokens() {
    std::lock_guard guard(_gettingDeviceTokensLock);
    _gettingDeviceTokens = true;
}

bool Duzuraz::gettingDeviceTokens() {
    std::lock_guard guard(_gettingDeviceTokensLock);
    return _gettingDeviceTokens;
}

void Duzuraz::addDeviceTokensCallback(const DuzurazVazObjectCallback& callback) {
    indicateGettingDeviceTokens();
    DuzurazAccountBridge::shared()->addEventListener(callback, "bind");
}

void Duzuraz::removeDeviceTokensCallback(const DuzurazVazObjectCallback& callback) {
    {
        std::lock_guard guard(_gettingDeviceTokensLock);
        _gettingDeviceTokens = false;
    }
    DuzurazAccountBridge::shared()->removeEventListener(callback, "bind");
}

void Duzuraz::getDeviceTokens() {
    addDeviceTokensCallback(DuzurazVazObjectCallback(pf::Ref<Duzuraz>(this), &Duzuraz::getDeviceTokensCallback));
    DuzurazAccountBridge::shared()->getDeviceTokens();
}

void Duzuraz::getDeviceTokensCallback(const pf::Value& event) {
    removeDeviceTokensCallback(DuzurazVazObjectCallback(pf::Ref<Duzuraz>(this), &Duzuraz::getDeviceTokensCallback));
    if (!event.isNull()) setDeviceTokensFromZadoCookies(event["cookies"]);
}

void Duzuraz::retrieveDeviceTokens() {
    _KRXLog(4, kKRXSystemLog, "Retrieving device tokens");
    {
        std::lock_guard guard(_gettingDeviceTokensLock);
        if (_gettingDeviceTokens) return;
        _gettingDeviceTokens = true;
    }
    std::shared_ptr<DuzurazAccountBridge> bridge = DuzurazAccountBridge::shared();
    if (bridge->currentDeviceAccount()) {
        _KRXLog(4, kKRXSystemLog, "retrieveDeviceTokens: has account %d", bridge->registered() ? 1 : 0);
        runDetached(&Duzuraz::getDeviceTokens);
        return;
    }
    _KRXLog(4, kKRXSystemLog, "retrieveDeviceTokens: validating account %d", bridge->registered() ? 1 : 0);
    validateDevice(
        DuzurazVazObjectCallback(pf::Ref<Duzuraz>(this), &Duzuraz::getDeviceTokensValidateDeviceAccountCallback));
}

void Duzuraz::getDeviceTokensValidateDeviceAccountCallback(const pf::Value& result) {
    if (result["result"].isString() && result["result"].stringValue() == "COMPLETE") {
        runDetached(&Duzuraz::getDeviceTokens);
        return;
    }
    std::lock_guard guard(_gettingDeviceTokensLock);
    _gettingDeviceTokens = false;
}
