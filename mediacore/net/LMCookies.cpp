/*
 * Moves cookies between HTTP messages, the platform's shared cookie store and an older list kept
 * in the preferences. Headers, responses and lookups go straight to the shared store. The old list
 * passes through LMLegacyCookie: LMCookieCreateFromDictionary checks each entry, and
 * LMCookieMigrateLegacy drops expired and session cookies and stores the rest as property
 * dictionaries. Expiry times count from 2001 inside LMLegacyCookie and are shifted from and to
 * 1970 where platform dates come in or go out.
 */
#include "mediacore/net/LMCookies.h"

#include "mediacore/net/LMNetUtilities.h"
#include "mediacore/runtime/LMPreferences.h"
#include "mediacore/runtime/LMString.h"
#include "platform/base/Format.h"
#include "platform/base/Strings.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/foundation/HTTPCookie.h"
#include "platform/foundation/HTTPCookieStorage.h"
#include "platform/foundation/HTTPHeaderFields.h"
#include "platform/foundation/HTTPURLResponse.h"
#include "platform/foundation/URL.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <atomic>
#include <map>

namespace {

pf::Ref<pf::HTTPCookieStorage> storage() { return pf::HTTPCookieStorage::sharedHTTPCookieStorage(); }

std::string lowered(std::string_view text) { return pf::HTTPHeaderFields::lowercased(text); }

bool isIPv4(const std::string& host) {
    in_addr address;
    return inet_pton(AF_INET, host.c_str(), &address) == 1;
}

}  // namespace

pf::Value LMCookieCopyHeaderForURL(const pf::URL& url) {
    if (!url) return {};
    std::optional<std::string> header = storage()->cookieHeaderForURL(url);
    return header ? pf::Value(*header) : pf::Value();
}

void LMCookieStoreFromResponse(const pf::Value& headerFields, const std::string& url) {
    pf::URL parsed = pf::URL::URLWithString(url);
    if (!parsed || !headerFields.isDictionary()) return;
    storage()->setCookies(pf::HTTPCookie::cookiesWithResponseHeaderFieldsForURL(
        pf::HTTPHeaderFields::fromDictionary(headerFields), parsed));
}

void LMCookieStoreFromURLResponse(const pf::HTTPURLResponse& response, const pf::URL& url) {
    if (url) storage()->setCookiesFromResponse(response, url);
}

// The result is emptied first, so a bad URL or an unknown name yields an empty text rather than
// what the caller held. The name is compared with its case, and the first match wins.
void LMCookieCopyValue(LMString* value, const std::string& name, const std::string& url) {
    if (!value) return;
    *value = LMString("");
    pf::URL parsed = pf::URL::URLWithString(url);
    if (!parsed) return;
    for (const pf::Ref<pf::HTTPCookie>& cookie : storage()->cookiesForURL(parsed)) {
        if (cookie->name() == name) {
            *value = LMString(cookie->value().data(), cookie->value().size());
            return;
        }
    }
}

void LMCookieStoreWithProperties(const pf::Value& properties) {
    if (pf::Ref<pf::HTTPCookie> cookie = pf::HTTPCookie::cookieWithProperties(properties)) storage()->setCookie(cookie);
}

bool LMCookieDomainMatches(const std::string& host, const std::string& domain) {
    std::string h = lowered(host), d = lowered(domain);
    if (h == d) return true;
    // Only a domain with a leading dot can cover another host: "example.com" matches itself alone.
    // An IPv4 host must be equal, since its numbers have no parent domain.
    if (d.empty() || d[0] != '.' || isIPv4(host)) return false;
    const std::string& longer = h.size() >= d.size() ? h : d;
    const std::string& shorter = h.size() >= d.size() ? d : h;
    return longer.compare(longer.size() - shorter.size(), shorter.size(), shorter) == 0;
}

// Cuts a joined header at its commas, then glues back those that belong to expiry dates. "a=1;
// expires=Wed, DATE, b=2" is first cut in three; the first part ends in a day name and takes the
// second, leaving two items. An empty value still gives one item.
std::vector<std::string> LMCookieSplitHeaderValue(const std::string& value) {
    static const char* const days[] = {"monday", "tuesday", "wednesday", "thursday", "friday", "saturday", "sunday",
                                       "mon",    "tue",     "wed",       "thu",      "fri",    "sat",      "sun"};
    // True when the item ends in "expires=<day name>", so its comma belongs to the date.
    auto endsInExpiryDay = [](const std::string& item) {
        std::string lower = lowered(item);
        size_t at = lower.rfind("expires");
        if (at == std::string::npos) return false;
        // The word must start an attribute, so "myexpires=Mon" does not count.
        if (at > 0 && !std::isspace(uint8_t(lower[at - 1])) && lower[at - 1] != ';') return false;
        size_t p = at + 7;
        while (p < lower.size() && lower[p] == ' ') ++p;
        if (p >= lower.size() || lower[p] != '=') return false;
        ++p;
        while (p < lower.size() && lower[p] == ' ') ++p;
        size_t wordEnd = p;
        while (wordEnd < lower.size() && wordEnd - p < 10 && std::isalpha(uint8_t(lower[wordEnd]))) ++wordEnd;
        // Only a date cut at its comma: the day name ends the item.
        if (lower.find_first_not_of(" \t", wordEnd) != std::string::npos) return false;
        std::string word = lower.substr(p, wordEnd - p);
        return std::find(std::begin(days), std::end(days), word) != std::end(days);
    };
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t comma = value.find(',', start);
        parts.push_back(value.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    std::vector<std::string> items;
    for (size_t i = 0; i < parts.size(); ++i) {
        std::string item = parts[i];
        while (i + 1 < parts.size() && endsInExpiryDay(item)) item += "," + parts[++i];
        items.push_back(pf::HTTPHeaderFields::trimmedValue(item));
    }
    return items;
}

namespace {

// 31 years of 365 days plus 8 leap days are 11323 days, times 86400 seconds.
constexpr double kSecondsFrom1970To2001 = 978307200.0;

double nowSince2001() { return pf::Date::now().timeIntervalSince1970() - kSecondsFrom1970To2001; }

// Labels take letters, digits and inner hyphens: ".my-shop.example" passes, "-shop.example" and
// "my_shop.example" do not.
bool validLabels(const std::string& domain) {
    std::string_view rest(domain);
    if (!rest.empty() && rest[0] == '.') rest.remove_prefix(1);
    for (const std::string& label : pf::split(rest, ".")) {
        if (label.empty()) continue;
        if (label.front() == '-' || label.back() == '-') return false;
        for (char c : label)
            if (!std::isalnum(uint8_t(c)) && c != '-') return false;
    }
    return true;
}

size_t dots(const std::string& text) { return size_t(std::count(text.begin(), text.end(), '.')); }

}  // namespace

// Fills the cookie step by step, so after false it may be half filled and must not be used. With
// an OriginURL the domain and path are checked against it or derived from it; without one, both
// must be in the dictionary.
bool LMCookieCreateFromDictionary(const pf::Value& d, LMLegacyCookie* cookie) {
    if (!cookie || !d.isDictionary()) return false;
    *cookie = LMLegacyCookie();
    const pf::Value& name = d["Name"];
    const pf::Value& value = d["Value"];
    if (!name.isString() || !value.isString()) return false;
    // The limit covers name and value together, in UTF-16 units: 96 and 4000 pass, 97 and 4000 do
    // not.
    if (pf::utf16Length(name.stringValue()) + pf::utf16Length(value.stringValue()) > 4096) return false;
    cookie->name = name.stringValue();
    cookie->value = value.stringValue();

    std::string originHost, defaultPath;
    if (d.containsKey("OriginURL")) {
        pf::URL origin = pf::URL::URLWithString(d["OriginURL"].stringValue());
        std::string scheme = lowered(origin ? origin.scheme() : std::string());
        if (!origin || (scheme != "http" && scheme != "https") || origin.host().empty()) return false;
        originHost = lowered(origin.host());
        // The path as sent, unescaped: its trailing "/" names the folder the cookie belongs to.
        std::string path = pf::URL::percentDecode(origin.percentEncodedPath()).value_or(origin.percentEncodedPath());
        // "/shop/cart" and "/shop/" both give "/shop"; "/cart" has its only slash at 0 and gives
        // "/".
        size_t slash = path.rfind('/');
        defaultPath = path.empty() || path == "/" || slash == std::string::npos || slash == 0 ? "/" : path.substr(0, slash);
    }

    std::string domain = d["Domain"].stringValue();
    if (d["Domain"].isString() && !domain.empty() && domain != ".") {
        if (!validLabels(domain)) return false;
        if (!originHost.empty()) {
            // The added dot lets the domain cover subdomains and counts in the next test:
            // "example.com" becomes ".example.com" with two dots and passes, "com" becomes ".com"
            // with one and is refused.
            if (domain[0] != '.') domain = "." + domain;
            if (dots(domain) < 2) return false;
            if (!LMCookieDomainMatches(originHost, domain)) return false;
            // The host may have at most two dots more: under ".example.com" (2),
            // "a.b.c.example.com" (4) passes and "a.b.c.d.example.com" (5) is refused.
            if (!isIPv4(originHost) && dots(originHost) > dots(domain) + 2) return false;
        }
        cookie->domain = domain;
    } else if (!originHost.empty()) {
        cookie->domain = originHost;
    } else {
        return false;
    }

    if (d.containsKey("Path")) {
        std::string path = d["Path"].stringValue();
        if (path.empty()) path = "/";
        // One path must begin with the other: from "/shop", both "/" and "/shop/cart" pass, while
        // "/news" needs an item in LocationHeader that begins with it. Without an origin the
        // default path is empty and the test is skipped.
        if (!defaultPath.empty() && path.rfind(defaultPath, 0) != 0 && defaultPath.rfind(path, 0) != 0) {
            bool named = false;
            for (const std::string& item : LMCookieSplitHeaderValue(d["LocationHeader"].stringValue()))
                if (item.rfind(path, 0) == 0) named = true;
            if (!named) return false;
        }
        cookie->path = path;
    } else if (!defaultPath.empty()) {
        cookie->path = defaultPath;
    } else {
        return false;
    }

    cookie->secure = d["Secure"].boolValue(false);
    const pf::Value& expires = d["Expires"];
    // No expiry makes a session cookie, which the migration leaves behind.
    if (expires.isNull() || (expires.isString() && expires.stringValue().empty())) {
        cookie->discard = true;
    } else if (expires.isDate()) {
        cookie->hasExpiry = true;
        cookie->expiry = expires.dateValue().timeIntervalSince1970() - kSecondsFrom1970To2001;
    } else if (expires.isString()) {
        // An unreadable date refuses the cookie instead of turning it into a session cookie.
        if (LMDateParse(expires.stringValue().c_str(), &cookie->expiry) != 0) return false;
        cookie->hasExpiry = true;
    } else {
        return false;
    }
    return true;
}

// Prints a fixed word in place of the value, so the secret part of the cookie stays out of
// wherever this text is shown. gmtime_r gives UTC, as the GMT label says.
std::string LMLegacyCookieDescription(const LMLegacyCookie& c) {
    std::string expiry;
    if (c.hasExpiry) {
        time_t seconds = time_t(c.expiry + kSecondsFrom1970To2001);
        tm fields;
        gmtime_r(&seconds, &fields);
        expiry = pf::format(" expires=%04lu-%02lu-%02lu %02lu:%02lu:%02lu GMT;", (unsigned long)(fields.tm_year + 1900),
                            (unsigned long)(fields.tm_mon + 1), (unsigned long)fields.tm_mday,
                            (unsigned long)fields.tm_hour, (unsigned long)fields.tm_min, (unsigned long)fields.tm_sec);
    }
    return pf::format("<HTTPCookie: %s=%s; domain=%s; path=%s;%s%s>", c.name.c_str(), "(redacted)", c.domain.c_str(),
                      c.path.c_str(), expiry.c_str(), c.secure ? " secure;" : "");
}

// Unset parts are left out instead of being written empty, so a reader sees them as absent. An
// expiry of 0 becomes 978307200 seconds since 1970.
pf::Value LMLegacyCookieProperties(const LMLegacyCookie& c) {
    pf::Value properties = pf::Value::dictionary({{"Name", c.name}, {"Value", c.value}});
    if (!c.domain.empty()) properties.setObjectForKey(c.domain, "Domain");
    if (!c.path.empty()) properties.setObjectForKey(c.path, "Path");
    if (c.secure) properties.setObjectForKey(true, "Secure");
    if (c.hasExpiry) properties.setObjectForKey(pf::Date::dateWithTimeIntervalSince1970(c.expiry + kSecondsFrom1970To2001), "Expires");
    if (c.discard) properties.setObjectForKey(true, "Discard");
    return properties;
}

namespace {
std::atomic<bool> legacyCookiesMigrated{false};
}

void LMCookieResetLegacyMigrationForTesting() { legacyCookiesMigrated.store(false); }

void LMCookieMigrateLegacy() {
    // The exchange lets only the first call through, even when threads race; a run that finds no
    // list counts as well.
    if (legacyCookiesMigrated.exchange(true)) return;
    std::string application = LMPrefGetApplicationID();
    auto store = pf::PreferenceStore::sharedInstance();
    pf::Value list = store->copyAppValue("cookies", application);
    if (list.isNull()) return;
    // Keyed as the old store keyed them, so a later cookie replaces an earlier one.
    std::map<std::string, LMLegacyCookie> cookies;
    double now = nowSince2001();
    for (const pf::Value& item : list.arrayValue()) {
        LMLegacyCookie cookie;
        if (!LMCookieCreateFromDictionary(item, &cookie)) continue;
        std::string key = cookie.name + " " + cookie.domain + cookie.path;
        // An expired entry also removes an earlier one with its key, as the later entry stands for
        // the cookie's last state. A live "id" followed by an expired "id" for the same domain and
        // path leaves nothing.
        if (cookie.hasExpiry && cookie.expiry < now) {
            cookies.erase(key);
            continue;
        }
        cookies[key] = cookie;
    }
    // A session cookie of the old store ended with the session that made it.
    for (const auto& [key, cookie] : cookies)
        if (!cookie.discard) LMCookieStoreWithProperties(LMLegacyCookieProperties(cookie));
    // Cleared only after the cookies are handed to the store: with the order reversed, a stop
    // between the two steps could lose them.
    store->setAppValue("cookies", pf::Value(), application);
    (void)store->appSynchronize(application);  // a failed write leaves the list to migrate again next start
}

void LMCookieInstallLegacyMigration() { LMPrefSetLegacyCookieMigration(LMCookieMigrateLegacy); }
