#include "Duzuraz/HttpCookieManager.h"

#include "Duzuraz/Duzuraz.h"
#include "platform/base/Strings.h"
#include "platform/base/Value.h"
#include "platform/foundation/HTTPCookieStorage.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/URL.h"

#include <vector>

namespace {

// The facade's API host, perhaps with a port; the production host before the facade has one.
std::string apiHostname() {
    const std::optional<std::string> configured = Duzuraz::sharedInstance()->apiServerHostname();
    return configured && !configured->empty() ? *configured : std::string(kDefaultApiServerHostname);
}

std::string hostOf(const std::string& hostname) {
    return pf::lowercase(pf::URL::URLWithString("https://" + hostname).host());
}

// The expiry texts the control protocol writes, read with English names in UTC whatever the
// process's locale: "Wed Oct 21 07:28:00 +0000 2026", "Wed, 21 Oct 2026 07:28:00 +0000",
// "Wednesday, 21-Oct-26 07:28:00 GMT" and "Wed Oct 21 07:28:00 2026".
std::optional<pf::Date> expiryDate(std::string_view text) {
    if (std::optional<pf::Date> date = pf::Date::fromRFC1123(text)) return date;
    // The first form is the HTTP date's fields in another order.
    std::vector<std::string> words;
    for (std::string& word : pf::split(text, " "))
        if (!word.empty()) words.push_back(std::move(word));
    if (words.size() != 6) return std::nullopt;
    return pf::Date::fromRFC1123(pf::join({words[0] + ",", words[2], words[1], words[5], words[3], words[4]}, " "));
}

}  // namespace

pf::Ref<HttpCookieManager> HttpCookieManager::sharedInstance() {
    // Made once and kept for the life of the process, so the store's changes always reach the facade.
    static pf::Ref<HttpCookieManager>* shared = new pf::Ref<HttpCookieManager>(pf::make<HttpCookieManager>());
    return *shared;
}

HttpCookieManager::HttpCookieManager() {
    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        this, &HttpCookieManager::cookieChanged, pf::kHTTPCookieStorageCookiesChangedNotification,
        pf::HTTPCookieStorage::sharedHTTPCookieStorage().get());
}

HttpCookieManager::~HttpCookieManager() { pf::NotificationCenter::defaultCenter()->removeObserver(this); }

void HttpCookieManager::cookieChanged(pf::Notification* notification) {
    Duzuraz::sharedInstance()->cookieChanged(notification);
}

pf::Ref<pf::HTTPCookie> HttpCookieManager::cookieForKey(const std::string& name) const {
    for (const pf::Ref<pf::HTTPCookie>& cookie : pf::HTTPCookieStorage::sharedHTTPCookieStorage()->cookies())
        if (cookie->name() == name) return cookie;
    return nullptr;
}

std::optional<std::string> HttpCookieManager::valueForKey(const std::string& name) const {
    if (pf::Ref<pf::HTTPCookie> cookie = cookieForKey(name)) return cookie->value();
    return std::nullopt;
}

void HttpCookieManager::setCookie(const pf::Ref<pf::HTTPCookie>& cookie) {
    if (cookie) pf::HTTPCookieStorage::sharedHTTPCookieStorage()->setCookie(cookie);
}

void HttpCookieManager::deleteCookie(const std::string& name) {
    if (pf::Ref<pf::HTTPCookie> cookie = cookieForKey(name))
        pf::HTTPCookieStorage::sharedHTTPCookieStorage()->deleteCookie(*cookie);
}

void HttpCookieManager::deleteAllCookies() {
    pf::Ref<pf::HTTPCookieStorage> store = pf::HTTPCookieStorage::sharedHTTPCookieStorage();
    for (const pf::Ref<pf::HTTPCookie>& cookie : store->cookies())
        if (isServiceDomain(cookie->domain())) store->deleteCookie(*cookie);
}

bool HttpCookieManager::isServiceDomain(std::string_view domain) {
    std::string name = pf::lowercase(pf::trim(domain));
    if (!name.empty() && name[0] == '.') name.erase(0, 1);
    if (name.empty()) return false;
    return pf::HTTPCookie::domainMatches(name, kDuzurazServiceDomain) || name == hostOf(apiHostname());
}

pf::Ref<pf::HTTPCookie> HttpCookieManager::cookieWithString(std::string_view text, pf::Date now) const {
    const std::vector<std::string> segments = pf::split(text, ";");
    // Only the first "=" separates: identity values may carry "=" of their own.
    const std::string_view first = segments[0];
    const size_t equals = first.find('=');
    if (equals == std::string_view::npos) return nullptr;
    pf::Value properties = pf::Value::dictionary({{pf::PFHTTPCookieName, pf::trim(first.substr(0, equals))},
                                                  {pf::PFHTTPCookieValue, pf::trim(first.substr(equals + 1))}});
    std::optional<std::string> domain, path, expires, maxAge;
    for (size_t i = 1; i < segments.size(); ++i) {
        const std::string_view segment = segments[i];
        const size_t at = segment.find('=');
        const std::string name = pf::lowercase(pf::trim(segment.substr(0, at)));
        std::optional<std::string> value;
        if (at != std::string_view::npos) value = pf::trim(segment.substr(at + 1));
        if (name == "domain")
            domain = value;
        else if (name == "path")
            path = value;
        else if (name == "expires")
            expires = value;
        else if (name == "max-age")
            maxAge = value;
    }
    if (domain && !domain->empty()) {
        if (!isServiceDomain(*domain)) return nullptr;
        // As a Set-Cookie field's Domain does, it covers the hosts below it.
        properties.setObjectForKey(std::string(".") + ((*domain)[0] == '.' ? domain->substr(1) : *domain),
                                   pf::PFHTTPCookieDomain);
    }
    if (path) properties.setObjectForKey(*path, pf::PFHTTPCookiePath);
    properties.setObjectForKey("https://" + apiHostname() + "/", pf::PFHTTPCookieOriginURL);
    if (std::optional<pf::Date> date = expires ? expiryDate(*expires) : std::nullopt)
        properties.setObjectForKey(*date, pf::PFHTTPCookieExpires);
    // The platform counts a Max-Age of whole seconds from `now`, over the Expires, and ignores another.
    if (maxAge) properties.setObjectForKey(*maxAge, pf::PFHTTPCookieMaximumAge);
    properties.setObjectForKey(true, pf::PFHTTPCookieSecure);
    properties.setObjectForKey(true, pf::PFHTTPCookieHTTPOnly);
    return pf::HTTPCookie::cookieWithProperties(properties, now);
}
