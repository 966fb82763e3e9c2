/*
 * Builds cookies from Set-Cookie fields or from property dictionaries, decides which URLs they may
 * go to, and writes them back as a Cookie field or a dictionary. Response fields are first split
 * into single cookies, then each is parsed and its domain checked against the host that sent it
 * and against the public suffix list. A domain with a leading dot covers subdomains, while a bare
 * host name belongs to that host alone; parsing, matching and storing all rely on this mark.
 * Expiry is recorded here but not enforced: shouldBeSentToURL looks at host, path and scheme.
 */
#include "platform/foundation/HTTPCookie.h"

#include "platform/foundation/HTTPHeaderFields.h"
#include "platform/foundation/URL.h"

#include <libpsl.h>

#include <cmath>
#include <cstdlib>
#include <ctime>

namespace pf {

namespace {

std::string trimmed(std::string_view s) { return HTTPHeaderFields::trimmedValue(s); }

std::string lowered(std::string_view s) { return HTTPHeaderFields::lowercased(s); }

bool isIPAddress(std::string_view host) {
    if (host.find(':') != std::string_view::npos) return true;
    int dots = 0;
    for (char c : host) {
        if (c == '.')
            ++dots;
        else if (c < '0' || c > '9')
            return false;
    }
    return dots == 3;
}

// The cast matters where char is signed: bytes from 0x80 up would be negative and count as control
// characters, so UTF-8 text would be refused. A tab is refused too.
bool hasControlCharacters(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
    return false;
}

// Seconds of a Max-Age attribute: an optional "-" and digits, else none.
std::optional<double> parseMaxAge(std::string_view text) {
    if (text.empty()) return std::nullopt;
    size_t start = text[0] == '-' ? 1 : 0;
    // Refuses a lone "-" and keeps the number to 15 digits, which a double holds exactly.
    if (start == text.size() || text.size() - start > 15) return std::nullopt;
    for (size_t i = start; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
    return std::strtod(std::string(text).c_str(), nullptr);
}

// RFC 6265 section 5.1.1: cookie dates are read token by token, since servers write them in
// many more forms than HTTP dates ("Wed, 09-Jun-2021 10:18:14 GMT", two-digit years, ...).
std::optional<Date> parseCookieDate(std::string_view text) {
    // The colon (0x3A) is left out of these ranges, so "10:18:14" stays one token, while the
    // hyphen is in them and "09-Jun-2021" becomes three.
    auto isDelimiter = [](unsigned char c) {
        return c == 0x09 || (c >= 0x20 && c <= 0x2F) || (c >= 0x3B && c <= 0x40) || (c >= 0x5B && c <= 0x60) ||
               (c >= 0x7B && c <= 0x7E);
    };
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    // 1*max digits at `at`, not followed by a digit; the value, or -1.
    auto digits = [&](std::string_view token, size_t& at, size_t min, size_t max) {
        // `at` moves forward even when the result is -1, so a caller that tries the same token as
        // something else must set it back to 0.
        size_t start = at;
        int value = 0;
        while (at < token.size() && isDigit(token[at]) && at - start < max) value = value * 10 + (token[at++] - '0');
        if (at - start < min || (at < token.size() && isDigit(token[at]))) return -1;
        return value;
    };
    static const char* const kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                          "jul", "aug", "sep", "oct", "nov", "dec"};
    // -1 means not found yet. Each token goes to the first open field it fits, tried in the order
    // time, day, month, year. In "Wed, 09-Jun-2021 10:18:14 GMT", "Wed" fits nothing, "09" is the
    // day, "Jun" the month, "2021" the year, then comes the time, and "GMT" is ignored.
    int hour = -1, minute = -1, second = -1, day = -1, month = -1, year = -1;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isDelimiter(static_cast<unsigned char>(text[i]))) ++i;
        size_t start = i;
        while (i < text.size() && !isDelimiter(static_cast<unsigned char>(text[i]))) ++i;
        std::string_view token = text.substr(start, i - start);
        if (token.empty()) continue;
        size_t at = 0;
        if (hour < 0) {
            int h = digits(token, at, 1, 2);
            // ++at steps over the colon before the next number is read. A failed part makes the
            // following ones -1 as well, so checking the seconds checks all three.
            int m = (h >= 0 && at < token.size() && token[at] == ':') ? digits(token, ++at, 1, 2) : -1;
            int sec = (m >= 0 && at < token.size() && token[at] == ':') ? digits(token, ++at, 1, 2) : -1;
            if (sec >= 0) {
                hour = h, minute = m, second = sec;
                continue;
            }
            at = 0;
        }
        if (day < 0) {
            int d = digits(token, at, 1, 2);
            if (d >= 0) {
                day = d;
                continue;
            }
            at = 0;
        }
        // Three letters decide, so "June" is read like "Jun".
        if (month < 0 && token.size() >= 3) {
            std::string prefix = lowered(token.substr(0, 3));
            for (int k = 0; k < 12; ++k)
                if (prefix == kMonths[k]) month = k;
            if (month >= 0) continue;
        }
        if (year < 0) {
            // At least two digits are needed. The day is tried first, so in "06-Nov-94" the 06 is
            // the day and 94 is left for the year.
            int y = digits(token, at, 2, 4);
            if (y >= 0) year = y;
        }
    }
    // "94" becomes 1994 and "21" becomes 2021; three- and four-digit years stay as written.
    if (year >= 70 && year <= 99) year += 1900;
    if (year >= 0 && year <= 69) year += 2000;
    // Fields still at -1 fail here too. Minute and second need no check of their own for that,
    // since they are set together with the hour.
    if (hour < 0 || month < 0 || day < 1 || day > 31 || year < 1601 || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    struct tm fields {};
    fields.tm_year = year - 1900;
    fields.tm_mon = month;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    // timegm reads the fields as UTC and normalises them in place: 31 February turns into a day in
    // March, which changes tm_mday and gives the bad date away.
    time_t seconds = timegm(&fields);
    if (fields.tm_mday != day) return std::nullopt;  // 31 February and the like
    return Date::dateWithTimeIntervalSince1970(double(seconds));
}

// The expiry a max-age gives: zero and negative ages have already run out.
Date expiryForMaxAge(double seconds, Date now) {
    if (seconds <= 0) return Date::distantPast();
    return now.dateByAddingTimeInterval(seconds);
}

// "co.uk", "com": names under which anyone may register, so no cookie may cover them.
bool isPublicSuffix(std::string_view domain) {
    // Loaded on the first call and shared by later ones; C++ makes this initialisation run once
    // even when threads race. The list built into libpsl serves when no latest one can be loaded.
    static const psl_ctx_t* list = [] {
        const psl_ctx_t* latest = psl_latest(nullptr);  // kept for the life of the process
        return latest ? latest : psl_builtin();
    }();
    // Without a list no name counts as a public suffix, and acceptedDomain falls back on its
    // single-label check.
    if (!list || domain.empty()) return false;
    std::string name(domain[0] == '.' ? domain.substr(1) : domain);
    return psl_is_public_suffix(list, name.c_str()) != 0;
}

// RFC 6265 section 5.3 steps 5 and 6: the domain a cookie from `host` may be given. None when
// the cookie must be ignored; an empty result means a host-only cookie.
std::optional<std::string> acceptedDomain(std::string_view attribute, const std::string& host) {
    if (attribute.empty()) return std::string();
    std::string domain = lowered(attribute[0] == '.' ? attribute.substr(1) : attribute);
    if (domain.empty()) return std::string();
    // A host that is itself a public suffix may keep a cookie for itself only. From "shop.co.uk",
    // a Domain of "co.uk" is refused.
    if (isPublicSuffix(domain)) return domain == host ? std::optional<std::string>(std::string()) : std::nullopt;
    if (domain == host) return "." + domain;
    // Without a public suffix list, a domain of a single label ("com", "local") is refused so that
    // no site can set cookies for a whole top-level domain.
    if (domain.find('.') == std::string::npos) return std::nullopt;
    if (!HTTPCookie::domainMatches(host, domain)) return std::nullopt;
    return "." + domain;
}

}  // namespace

// Lower-casing the domain here lets shouldBeSentToURL and isSameCookieAs compare it directly.
// Nothing else is checked, so names, values and paths must be validated before construction, as
// the factory methods do.
HTTPCookie::HTTPCookie(std::string name, std::string value, std::string domain, std::string path,
                       std::optional<Date> expiresDate, bool secure, bool httpOnly, Date creationDate)
    : _name(std::move(name)),
      _value(std::move(value)),
      _domain(lowered(domain)),
      _path(std::move(path)),
      _expiresDate(expiresDate),
      _secure(secure),
      _httpOnly(httpOnly),
      _creationDate(creationDate) {}

HTTPCookie::~HTTPCookie() = default;

bool HTTPCookie::domainMatches(std::string_view host, std::string_view domain) {
    std::string h = lowered(host);
    std::string d = lowered(domain);
    if (!d.empty() && d[0] == '.') d.erase(0, 1);
    if (h == d) return true;
    // An address can match only by the equality above. The length test also keeps the unsigned
    // subtractions below from wrapping around.
    if (isIPAddress(h) || d.empty() || h.size() <= d.size()) return false;
    return h.compare(h.size() - d.size(), d.size(), d) == 0 && h[h.size() - d.size() - 1] == '.';
}

// A plain prefix is not enough; it must end at a slash. The cookie path "/docs" covers "/docs" and
// "/docs/a" but not "/docsearch", while "/docs/" covers "/docs/a" because it already ends at one.
bool HTTPCookie::pathMatches(std::string_view requestPath, std::string_view cookiePath) {
    if (requestPath == cookiePath) return true;
    if (requestPath.substr(0, cookiePath.size()) != cookiePath) return false;
    return (!cookiePath.empty() && cookiePath.back() == '/') ||
           (requestPath.size() > cookiePath.size() && requestPath[cookiePath.size()] == '/');
}

// The folder of the request path without its closing slash: "/a/b" gives "/a", and both "/a" and
// "/" give "/".
std::string HTTPCookie::defaultPath(const URL& url) {
    const std::string& path = url.percentEncodedPath();
    if (path.empty() || path[0] != '/') return "/";
    size_t last = path.rfind('/');
    if (last == 0) return "/";
    return path.substr(0, last);
}

// Null means the whole cookie is dropped. That happens for a bad name, size, domain or origin,
// whereas an unknown attribute or an unreadable date or age is skipped and the cookie kept.
Ref<HTTPCookie> HTTPCookie::cookieWithSetCookieString(std::string_view field, const URL& url, Date now) {
    if (!url.isHTTPFamilyURL() || url.host().empty() || hasControlCharacters(field)) return nullptr;
    size_t semicolon = field.find(';');
    std::string_view pair = field.substr(0, semicolon);
    // The first "=" separates name and value, so "a=b=c" has the value "b=c". An empty value is
    // accepted, an empty name is not.
    size_t equals = pair.find('=');
    if (equals == std::string_view::npos) return nullptr;
    std::string name = trimmed(pair.substr(0, equals));
    std::string value = trimmed(pair.substr(equals + 1));
    if (name.empty() || name.size() + value.size() > kMaximumNameAndValueLength) return nullptr;

    // The two expiries are kept apart because Max-Age outranks Expires whichever comes first in
    // the field.
    std::optional<Date> expires;
    std::optional<Date> maxAgeExpiry;
    std::string domainAttribute;
    std::string path;
    bool secure = false;
    bool httpOnly = false;
    // `semicolon` is the position just before the attribute being read, and becomes npos after the
    // last one. Repeated attributes overwrite earlier ones, so the last usable value counts.
    while (semicolon != std::string_view::npos) {
        size_t next = field.find(';', semicolon + 1);
        std::string_view attribute = field.substr(semicolon + 1, next == std::string_view::npos
                                                                     ? std::string_view::npos
                                                                     : next - semicolon - 1);
        semicolon = next;
        size_t eq = attribute.find('=');
        std::string key = lowered(trimmed(attribute.substr(0, eq)));
        std::string argument = eq == std::string_view::npos ? std::string() : trimmed(attribute.substr(eq + 1));
        if (key == "expires") {
            if (std::optional<Date> date = parseCookieDate(argument)) expires = date;
        } else if (key == "max-age") {
            if (std::optional<double> seconds = parseMaxAge(argument))
                maxAgeExpiry = expiryForMaxAge(*seconds, now);
        } else if (key == "domain") {
            domainAttribute = argument;
        } else if (key == "path") {
            path = argument;
        } else if (key == "secure") {
            secure = true;
        } else if (key == "httponly") {
            httpOnly = true;
        }
    }

    std::string host = lowered(url.host());
    // No value rejects the cookie, while an empty string makes it host-only and is replaced by the
    // bare host name.
    std::optional<std::string> domain = acceptedDomain(domainAttribute, host);
    if (!domain) return nullptr;
    if (domain->empty()) domain = host;
    if (path.empty() || path[0] != '/') path = defaultPath(url);
    // A cookie marked secure may only come from a secure origin.
    if (secure && !url.isHTTPSURL()) return nullptr;
    // With neither attribute the expiry stays empty, which properties() records as a cookie to
    // discard.
    std::optional<Date> expiry = maxAgeExpiry ? maxAgeExpiry : expires;
    return make<HTTPCookie>(std::move(name), std::move(value), std::move(*domain), std::move(path), expiry,
                            secure, httpOnly, now);
}

namespace {

// Header fields that went through a dictionary carry several Set-Cookie values joined by ", ".
// A comma starts a new cookie only when what follows reads "name=" before any ";"; the comma
// of an Expires date ("Wed, 09 Jun 2021 ...") does not.
std::vector<std::string> splitFoldedSetCookie(const std::string& field) {
    // Example: "a=1; expires=Wed, 09 Jun 2021 10:18:14 GMT, b=2". After the first comma the text
    // before "=" is "09 Jun 2021 10:18:14 GMT, b", which holds spaces, so nothing is split. After
    // the second it is "b", and a new cookie starts.
    std::vector<std::string> cookies;
    size_t start = 0;
    size_t comma = field.find(',');
    while (comma != std::string::npos) {
        std::string_view rest = std::string_view(field).substr(comma + 1);
        size_t equals = rest.find('=');
        size_t semicolon = rest.find(';');
        std::string name = trimmed(rest.substr(0, equals));
        // When there is no semicolon its position is npos, the largest value, so the comparison
        // still holds.
        bool startsCookie = equals != std::string_view::npos && equals < semicolon && !name.empty() &&
                            name.find_first_of(" \t,") == std::string::npos;
        if (startsCookie) {
            cookies.push_back(field.substr(start, comma - start));
            start = comma + 1;
        }
        comma = field.find(',', comma + 1);
    }
    cookies.push_back(field.substr(start));
    return cookies;
}

}  // namespace

std::vector<Ref<HTTPCookie>> HTTPCookie::cookiesWithResponseHeaderFieldsForURL(const HTTPHeaderFields& fields,
                                                                               const URL& url, Date now) {
    std::vector<Ref<HTTPCookie>> cookies;
    // A rejected cookie is left out without affecting the others, and the order of the fields is
    // kept.
    for (const std::string& field : fields.values("Set-Cookie"))
        for (const std::string& one : splitFoldedSetCookie(field))
            if (Ref<HTTPCookie> cookie = cookieWithSetCookieString(one, url, now)) cookies.push_back(cookie);
    return cookies;
}

// Reads the dictionary that properties() writes, and also accepts looser input: an origin URL in
// place of the domain and path, and dates, ages and flags given as strings.
Ref<HTTPCookie> HTTPCookie::cookieWithProperties(const Value& properties, Date now) {
    const Value& nameValue = properties[PFHTTPCookieName];
    const Value& valueValue = properties[PFHTTPCookieValue];
    if (!nameValue.isString() || !valueValue.isString()) return nullptr;
    std::string name = nameValue.stringValue();
    std::string value = valueValue.stringValue();
    if (name.empty() || name.size() + value.size() > kMaximumNameAndValueLength) return nullptr;
    // A ";" or a "=" in the name would shift the boundaries in the Cookie field later. The value
    // may contain "=", since the first one ends the name.
    if (hasControlCharacters(name) || hasControlCharacters(value) || name.find_first_of(";=") != std::string::npos ||
        value.find(';') != std::string::npos)
        return nullptr;

    URL origin = URL::URLWithString(properties[PFHTTPCookieOriginURL].stringValue());
    std::string domain = lowered(properties[PFHTTPCookieDomain].stringValue());
    // The origin's host fills in for a missing domain without a leading dot, which makes the
    // cookie host-only.
    if (domain.empty() || domain == ".") domain = origin ? lowered(origin.host()) : std::string();
    if (domain.empty() || hasControlCharacters(domain)) return nullptr;
    // Only the dotted form is refused, because it would cover every site under the suffix; the
    // bare name stays with that one host.
    if (domain[0] == '.' && isPublicSuffix(domain)) return nullptr;

    std::string path = properties[PFHTTPCookiePath].stringValue();
    if (path.empty() || path[0] != '/') path = origin ? defaultPath(origin) : std::string("/");

    // The order of the steps sets the rank: Expires is read first, a readable Max-Age replaces it,
    // and the discard flag finally clears either.
    std::optional<Date> expiry;
    const Value& expires = properties[PFHTTPCookieExpires];
    if (expires.isDate())
        expiry = expires.dateValue();
    else if (expires.isString() && !expires.stringValue().empty())
        expiry = parseCookieDate(expires.stringValue());
    const Value& maxAge = properties[PFHTTPCookieMaximumAge];
    if (maxAge.isNumber())
        expiry = expiryForMaxAge(maxAge.doubleValue(), now);
    else if (std::optional<double> seconds = parseMaxAge(maxAge.stringValue()))
        expiry = expiryForMaxAge(*seconds, now);
    // A string counts as true only when it reads "true" in any case, so "FALSE" and "1" are both
    // false; other values go through boolValue.
    auto flag = [&](const char* key) {
        const Value& v = properties[key];
        return v.isString() ? lowered(v.stringValue()) == "true" : v.boolValue();
    };
    if (flag(PFHTTPCookieDiscard)) expiry.reset();
    Date created = properties[PFHTTPCookieCreated].dateValue(now);
    return make<HTTPCookie>(std::move(name), std::move(value), std::move(domain), std::move(path), expiry,
                            flag(PFHTTPCookieSecure), flag(PFHTTPCookieHTTPOnly), created);
}

// Joins the cookies in the given order as "a=1; b=2" and does no filtering, so the caller must
// already have chosen those that suit the URL and have not expired. An empty list gives no Cookie
// field at all.
HTTPHeaderFields HTTPCookie::requestHeaderFieldsWithCookies(const std::vector<Ref<HTTPCookie>>& cookies) {
    HTTPHeaderFields fields;
    std::string header;
    for (const Ref<HTTPCookie>& cookie : cookies) {
        if (!header.empty()) header += "; ";
        header += cookie->name() + "=" + cookie->value();
    }
    if (!header.empty()) fields.set("Cookie", header);
    return fields;
}

bool HTTPCookie::shouldBeSentToURL(const URL& url) const {
    std::string host = lowered(url.host());
    if (host.empty()) return false;
    // A host-only cookie needs the exact host; the others also go to subdomains.
    if (isHostOnly() ? host != _domain : !domainMatches(host, _domain)) return false;
    std::string requestPath = url.percentEncodedPath().empty() ? "/" : url.percentEncodedPath();
    if (!pathMatches(requestPath, _path)) return false;
    return !_secure || url.isHTTPSURL();
}

// Value, expiry and flags play no part, so a cookie with a new value still counts as the same one.
// "example.com" and ".example.com" differ, as one is host-only.
bool HTTPCookie::isSameCookieAs(const HTTPCookie& other) const {
    return _name == other._name && _domain == other._domain && _path == other._path;
}

Value HTTPCookie::properties() const {
    Value p = Value::dictionary({{PFHTTPCookieName, _name},
                                 {PFHTTPCookieValue, _value},
                                 {PFHTTPCookieDomain, _domain},
                                 {PFHTTPCookiePath, _path},
                                 {PFHTTPCookieCreated, _creationDate}});
    // Either an expiry or the discard flag is written, so cookieWithProperties can restore a
    // session cookie as one. The secure and HTTP-only flags appear only when set.
    if (_expiresDate)
        p.setObjectForKey(*_expiresDate, PFHTTPCookieExpires);
    else
        p.setObjectForKey(true, PFHTTPCookieDiscard);
    if (_secure) p.setObjectForKey(true, PFHTTPCookieSecure);
    if (_httpOnly) p.setObjectForKey(true, PFHTTPCookieHTTPOnly);
    return p;
}

std::string HTTPCookie::description() const {
    // The value is often a session token, and descriptions end up in log files: it is left out.
    std::string text = "<HTTPCookie " + _name + "=(" + std::to_string(_value.size()) +
                       " bytes); domain=" + _domain + "; path=" + _path + ";";
    if (_expiresDate) text += " expires=" + _expiresDate->rfc1123String() + ";";
    if (_secure) text += " secure;";
    return text + ">";
}

}  // namespace pf
