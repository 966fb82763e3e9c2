#include "mediacore/net/LMCookies.h"

#include "mediacore/runtime/LMString.h"
#include "platform/foundation/HTTPCookie.h"
#include "platform/foundation/HTTPCookieStorage.h"
#include "platform/foundation/HTTPHeaderFields.h"
#include "platform/foundation/HTTPURLResponse.h"
#include "platform/foundation/URL.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>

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
    if (d.empty() || d[0] != '.' || isIPv4(host)) return false;
    const std::string& longer = h.size() >= d.size() ? h : d;
    const std::string& shorter = h.size() >= d.size() ? d : h;
    return longer.compare(longer.size() - shorter.size(), shorter.size(), shorter) == 0;
}

std::vector<std::string> LMCookieSplitHeaderValue(const std::string& value) {
    static const char* const days[] = {"monday", "tuesday", "wednesday", "thursday", "friday", "saturday", "sunday",
                                       "mon",    "tue",     "wed",       "thu",      "fri",    "sat",      "sun"};
    // True when the item ends in "expires=<day name>", so its comma belongs to the date.
    auto endsInExpiryDay = [](const std::string& item) {
        std::string lower = lowered(item);
        size_t at = lower.rfind("expires");
        if (at == std::string::npos) return false;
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
