#pragma once

#include "platform/base/Date.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pf {

class HTTPHeaderFields;
class URL;

// Keys of a cookie's property dictionary (what cookieWithProperties takes and properties gives).
inline constexpr const char* PFHTTPCookieName = "Name";
inline constexpr const char* PFHTTPCookieValue = "Value";
inline constexpr const char* PFHTTPCookieDomain = "Domain";  // a leading "." marks a domain cookie
inline constexpr const char* PFHTTPCookiePath = "Path";
inline constexpr const char* PFHTTPCookieOriginURL = "OriginURL";
inline constexpr const char* PFHTTPCookieExpires = "Expires";  // a date, or an HTTP date string
inline constexpr const char* PFHTTPCookieMaximumAge = "Max-Age";  // seconds from now
inline constexpr const char* PFHTTPCookieDiscard = "Discard";  // true: a session cookie
inline constexpr const char* PFHTTPCookieSecure = "Secure";
inline constexpr const char* PFHTTPCookieHTTPOnly = "HttpOnly";
inline constexpr const char* PFHTTPCookieCreated = "Created";

// One HTTP cookie (RFC 6265): immutable once made. The domain of a host-only cookie is its
// host; a domain cookie's domain starts with "." and also covers every host below it.
class HTTPCookie final : public Object {
public:
    // The longest name plus value accepted, as browsers limit them.
    static constexpr size_t kMaximumNameAndValueLength = 4096;

    // Null when a name, a value or a domain (or an origin URL giving one) is missing, or the
    // values do not fit together.
    [[nodiscard]] static Ref<HTTPCookie> cookieWithProperties(const Value& properties, Date now = Date::now());
    // The cookie of one Set-Cookie field value received from `url`, or null when the field is
    // malformed or names a domain the URL may not set cookies for.
    [[nodiscard]] static Ref<HTTPCookie> cookieWithSetCookieString(std::string_view field, const URL& url,
                                                     Date now = Date::now());
    // The cookies of every Set-Cookie field of a response from `url`.
    static std::vector<Ref<HTTPCookie>> cookiesWithResponseHeaderFieldsForURL(
        const HTTPHeaderFields& fields, const URL& url, Date now = Date::now());
    // {"Cookie": "a=1; b=2"}, or empty fields without cookies.
    static HTTPHeaderFields requestHeaderFieldsWithCookies(const std::vector<Ref<HTTPCookie>>& cookies);

    HTTPCookie(std::string name, std::string value, std::string domain, std::string path,
               std::optional<Date> expiresDate, bool secure, bool httpOnly, Date creationDate);

    const std::string& name() const { return _name; }
    const std::string& value() const { return _value; }
    const std::string& domain() const { return _domain; }
    const std::string& path() const { return _path; }
    // None for a session cookie.
    const std::optional<Date>& expiresDate() const { return _expiresDate; }
    bool isSessionOnly() const { return !_expiresDate; }
    bool isSecure() const { return _secure; }
    bool isHTTPOnly() const { return _httpOnly; }
    bool isHostOnly() const { return _domain.empty() || _domain[0] != '.'; }
    Date creationDate() const { return _creationDate; }

    bool isExpiredAt(Date now) const { return _expiresDate && *_expiresDate <= now; }
    // Domain, path and secure rules for sending this cookie to `url` (expiry is not looked at).
    bool shouldBeSentToURL(const URL& url) const;
    // Same name, domain and path: the later one replaces the earlier one in a storage.
    bool isSameCookieAs(const HTTPCookie& other) const;

    Value properties() const;
    std::string description() const override;

    // RFC 6265 section 5.1.3 and 5.1.4.
    static bool domainMatches(std::string_view host, std::string_view domain);
    static bool pathMatches(std::string_view requestPath, std::string_view cookiePath);
    static std::string defaultPath(const URL& url);

private:
    ~HTTPCookie() override;

    std::string _name;
    std::string _value;
    std::string _domain;
    std::string _path;
    std::optional<Date> _expiresDate;
    bool _secure;
    bool _httpOnly;
    Date _creationDate;
};

}  // namespace pf
