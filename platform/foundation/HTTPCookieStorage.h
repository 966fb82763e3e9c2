#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "platform/foundation/HTTPCookie.h"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace pf {

class HTTPURLResponse;
class URL;

// Posted by a storage, as the sender, after each call that added, replaced or removed cookies,
// on the thread that made the change (the storage is unlocked by then, so observers may read it).
inline constexpr const char* kHTTPCookieStorageCookiesChangedNotification =
    "PFHTTPCookieStorageCookiesChangedNotification";

// The cookies the box keeps for HTTP loads: RFC 6265 storage and retrieval (domain and path
// matching, host-only and secure cookies, expiry). Safe to use from any thread.
class HTTPCookieStorage final : public Object {
public:
    // Beyond these, the oldest cookies make room (per registrable domain, then in all).
    static constexpr size_t kMaximumCookiesPerDomain = 50;
    static constexpr size_t kMaximumCookies = 3000;

    static Ref<HTTPCookieStorage> sharedHTTPCookieStorage();

    HTTPCookieStorage();

    // Every unexpired cookie, oldest first.
    std::vector<Ref<HTTPCookie>> cookies() const;
    // The cookies to send to `url`: longer paths first, then older ones first.
    std::vector<Ref<HTTPCookie>> cookiesForURL(const URL& url) const;
    // The value of the "Cookie" field for `url`, none without cookies.
    std::optional<std::string> cookieHeaderForURL(const URL& url) const;

    // Replaces the cookie with the same name, domain and path (keeping its creation date); an
    // expired cookie only removes that one.
    void setCookie(const Ref<HTTPCookie>& cookie);
    void setCookies(const std::vector<Ref<HTTPCookie>>& cookies);
    // Stores the cookies of every Set-Cookie field of a response received from `url`.
    void setCookiesFromResponse(const HTTPURLResponse& response, const URL& url);
    void deleteCookie(const HTTPCookie& cookie);
    void removeAllCookies();

    // The persistent (not session) cookies as an array of property dictionaries, and back.
    // Entries that do not make a valid cookie, or have expired, are skipped.
    Value persistentCookiesValue() const;
    void addCookiesFromValue(const Value& array);

private:
    ~HTTPCookieStorage() override;
    void removeExpiredLocked() const;
    void enforceLimitsLocked(const std::string& domain);
    void postCookiesChanged() const;

    mutable std::mutex _mutex;
    mutable std::vector<Ref<HTTPCookie>> _cookies;  // in order of creation
};

}  // namespace pf
