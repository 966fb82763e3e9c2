#include "platform/foundation/HTTPCookieStorage.h"

#include "platform/foundation/HTTPCookie.h"
#include "platform/foundation/HTTPURLResponse.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/URL.h"

#include <algorithm>

namespace pf {

namespace {

// The last two labels of a domain: close enough to a registrable domain for fair eviction.
std::string evictionGroup(const std::string& domain) {
    std::string d = (!domain.empty() && domain[0] == '.') ? domain.substr(1) : domain;
    size_t last = d.rfind('.');
    if (last == std::string::npos || last == 0) return d;
    size_t previous = d.rfind('.', last - 1);
    return previous == std::string::npos ? d : d.substr(previous + 1);
}

}  // namespace

Ref<HTTPCookieStorage> HTTPCookieStorage::sharedHTTPCookieStorage() {
    static Ref<HTTPCookieStorage>* shared = new Ref<HTTPCookieStorage>(make<HTTPCookieStorage>());
    return *shared;
}

HTTPCookieStorage::HTTPCookieStorage() = default;
HTTPCookieStorage::~HTTPCookieStorage() = default;

void HTTPCookieStorage::removeExpiredLocked() const {
    Date now = Date::now();
    _cookies.erase(std::remove_if(_cookies.begin(), _cookies.end(),
                                  [&](const Ref<HTTPCookie>& c) { return c->isExpiredAt(now); }),
                   _cookies.end());
}

std::vector<Ref<HTTPCookie>> HTTPCookieStorage::cookies() const {
    std::lock_guard lock(_mutex);
    removeExpiredLocked();
    return _cookies;
}

std::vector<Ref<HTTPCookie>> HTTPCookieStorage::cookiesForURL(const URL& url) const {
    std::vector<Ref<HTTPCookie>> matching;
    {
        std::lock_guard lock(_mutex);
        removeExpiredLocked();
        for (const Ref<HTTPCookie>& cookie : _cookies)
            if (cookie->shouldBeSentToURL(url)) matching.push_back(cookie);
    }
    std::stable_sort(matching.begin(), matching.end(), [](const Ref<HTTPCookie>& a, const Ref<HTTPCookie>& b) {
        if (a->path().size() != b->path().size()) return a->path().size() > b->path().size();
        return a->creationDate() < b->creationDate();
    });
    return matching;
}

std::optional<std::string> HTTPCookieStorage::cookieHeaderForURL(const URL& url) const {
    return HTTPCookie::requestHeaderFieldsWithCookies(cookiesForURL(url)).value("Cookie");
}

void HTTPCookieStorage::postCookiesChanged() const {
    NotificationCenter::defaultCenter()->postNotificationNameObject(kHTTPCookieStorageCookiesChangedNotification,
                                                                     this);
}

void HTTPCookieStorage::setCookie(const Ref<HTTPCookie>& cookie) {
    if (!cookie) return;
    {
        std::lock_guard lock(_mutex);
        Ref<HTTPCookie> stored = cookie;
        auto existing = std::find_if(_cookies.begin(), _cookies.end(),
                                     [&](const Ref<HTTPCookie>& c) { return c->isSameCookieAs(*cookie); });
        const bool replaces = existing != _cookies.end();
        if (replaces) {
            if (cookie->creationDate() != (*existing)->creationDate())
                stored = make<HTTPCookie>(cookie->name(), cookie->value(), cookie->domain(), cookie->path(),
                                          cookie->expiresDate(), cookie->isSecure(), cookie->isHTTPOnly(),
                                          (*existing)->creationDate());
            _cookies.erase(existing);
        }
        if (cookie->isExpiredAt(Date::now())) {
            if (!replaces) return;  // an expired cookie for nothing stored changes nothing
        } else {
            _cookies.push_back(stored);
            std::stable_sort(_cookies.begin(), _cookies.end(),
                             [](const Ref<HTTPCookie>& a, const Ref<HTTPCookie>& b) {
                                 return a->creationDate() < b->creationDate();
                             });
            enforceLimitsLocked(stored->domain());
        }
    }
    postCookiesChanged();
}

void HTTPCookieStorage::enforceLimitsLocked(const std::string& domain) {
    std::string group = evictionGroup(domain);
    size_t inGroup = std::count_if(_cookies.begin(), _cookies.end(),
                                   [&](const Ref<HTTPCookie>& c) { return evictionGroup(c->domain()) == group; });
    for (auto it = _cookies.begin(); inGroup > kMaximumCookiesPerDomain && it != _cookies.end();) {
        if (evictionGroup((*it)->domain()) == group) {
            it = _cookies.erase(it);
            --inGroup;
        } else {
            ++it;
        }
    }
    if (_cookies.size() > kMaximumCookies)
        _cookies.erase(_cookies.begin(), _cookies.begin() + long(_cookies.size() - kMaximumCookies));
}

void HTTPCookieStorage::setCookies(const std::vector<Ref<HTTPCookie>>& cookies) {
    for (const Ref<HTTPCookie>& cookie : cookies) setCookie(cookie);
}

void HTTPCookieStorage::setCookiesFromResponse(const HTTPURLResponse& response, const URL& url) {
    setCookies(HTTPCookie::cookiesWithResponseHeaderFieldsForURL(response.allHeaderFields(), url));
}

void HTTPCookieStorage::deleteCookie(const HTTPCookie& cookie) {
    {
        std::lock_guard lock(_mutex);
        auto removed = std::remove_if(_cookies.begin(), _cookies.end(),
                                      [&](const Ref<HTTPCookie>& c) { return c->isSameCookieAs(cookie); });
        if (removed == _cookies.end()) return;
        _cookies.erase(removed, _cookies.end());
    }
    postCookiesChanged();
}

void HTTPCookieStorage::removeAllCookies() {
    {
        std::lock_guard lock(_mutex);
        if (_cookies.empty()) return;
        _cookies.clear();
    }
    postCookiesChanged();
}

Value HTTPCookieStorage::persistentCookiesValue() const {
    Value array = Value::array();
    for (const Ref<HTTPCookie>& cookie : cookies())
        if (!cookie->isSessionOnly()) array.append(cookie->properties());
    return array;
}

void HTTPCookieStorage::addCookiesFromValue(const Value& array) {
    for (const Value& properties : array.arrayValue())
        if (properties.isDictionary()) setCookie(HTTPCookie::cookieWithProperties(properties));
}

}  // namespace pf
