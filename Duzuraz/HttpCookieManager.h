#pragma once

#include "platform/base/Date.h"
#include "platform/base/Object.h"
#include "platform/foundation/HTTPCookie.h"

#include <optional>
#include <string>
#include <string_view>

namespace pf {
class Notification;
}

// The domain every cookie of the service belongs to.
inline constexpr const char* kDuzurazServiceDomain = "duzuraz.com";

// The facade's view of the process's shared cookie store, the one every URL load reads and
// writes: the service's cookies by name, cookies made from the control protocol's cookie strings,
// and the store's changes passed on to the facade (which then refreshes the library's activation
// tokens from the cookies). Holds no state of its own; any thread may use it.
class HttpCookieManager final : public pf::Object {
public:
    static pf::Ref<HttpCookieManager> sharedInstance();

    // The value of the cookie cookieForKey finds.
    std::optional<std::string> valueForKey(const std::string& name) const;
    // The first cookie of the store with that name, whatever its domain and path.
    pf::Ref<pf::HTTPCookie> cookieForKey(const std::string& name) const;
    void setCookie(const pf::Ref<pf::HTTPCookie>& cookie);
    // One cookie per call: the one cookieForKey finds.
    void deleteCookie(const std::string& name);
    // Every cookie of the service's domains; other sites' cookies stay.
    void deleteAllCookies();

    // A cookie (not stored) from "name=value; Domain=...; Path=...; Expires=...; Max-Age=...":
    // null without a name and "=", or for a domain that is not the service's. The cookie is always
    // secure and hidden from scripts, with the API host as its origin. Max-Age (from `now`) wins
    // over Expires; an expiry that does not read makes a session cookie.
    pf::Ref<pf::HTTPCookie> cookieWithString(std::string_view text, pf::Date now = pf::Date::now()) const;

    // Whether cookies of `domain` are the service's: its own domain and every host below it, and
    // the facade's API host (a test or developer server).
    static bool isServiceDomain(std::string_view domain);

    void cookieChanged(pf::Notification* notification);

    HttpCookieManager();

private:
    ~HttpCookieManager() override;
};
