#include "ui/core/foundation/URLGXAdditions.h"

#include "platform/base/Strings.h"

#include <cstdio>
#include <map>

namespace {

struct URLParts {
    std::string_view beforeQuery;
    std::optional<std::string_view> query;
    std::optional<std::string_view> fragment;
};

URLParts split(std::string_view url) {
    URLParts parts;
    size_t hash = url.find('#');
    if (hash != std::string_view::npos) {
        parts.fragment = url.substr(hash + 1);
        url = url.substr(0, hash);
    }
    size_t question = url.find('?');
    if (question != std::string_view::npos) {
        parts.query = url.substr(question + 1);
        url = url.substr(0, question);
    }
    parts.beforeQuery = url;
    return parts;
}

std::vector<std::string_view> splitAt(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    size_t start = 0;
    for (;;) {
        size_t at = text.find(separator, start);
        pieces.push_back(text.substr(start, at == std::string_view::npos ? at : at - start));
        if (at == std::string_view::npos) return pieces;
        start = at + 1;
    }
}

// (name, value) of each non-empty part, in order.
std::vector<std::pair<std::string, std::string>> queryPairs(std::string_view query) {
    std::vector<std::pair<std::string, std::string>> pairs;
    for (std::string_view part : splitAt(query, '&')) {
        if (part.empty()) continue;
        auto pieces = splitAt(part, '=');
        pairs.emplace_back(std::string(pieces[0]), pieces.size() > 1 ? std::string(pieces[1]) : "");
    }
    return pairs;
}

std::string valueText(const pf::Value& value) {
    if (value.isString()) return value.stringValue();
    if (value.isBool()) return value.boolValue() ? "1" : "0";
    if (value.isInteger()) return std::to_string(value.intValue());
    if (value.isReal()) {
        char text[64];
        std::snprintf(text, sizeof text, "%.17g", value.doubleValue());
        return text;
    }
    return value.description();
}

}  // namespace

pf::Value queryParameters(const pf::URL& url) {
    pf::Value::Dictionary parameters;
    if (auto query = split(url.absoluteString()).query) {
        for (auto& [name, value] : queryPairs(*query)) parameters[name] = pf::Value(value);
    }
    return pf::Value(std::move(parameters));
}

pf::Value decodedQueryParameters(const pf::URL& url) {
    pf::Value::Dictionary parameters;
    if (auto query = split(url.absoluteString()).query) {
        for (auto& [name, value] : queryPairs(*query)) {
            std::string decodedName = GXURLDecode(name).value_or(name);
            parameters[decodedName] = pf::Value(GXURLDecode(value).value_or(value));
        }
    }
    return pf::Value(std::move(parameters));
}

std::optional<std::string> valueForParam(const pf::URL& url, std::string_view name) {
    auto query = split(url.absoluteString()).query;
    if (name.empty() || !query) return std::nullopt;
    std::optional<std::string> found;
    for (std::string_view part : splitAt(*query, '&')) {
        auto pieces = splitAt(part, '=');
        if (pieces.size() == 2 && pieces[0] == name) found = std::string(pieces[1]);
    }
    return found;
}

pf::URL URLWithQueryParameterValue(const pf::URL& url, std::string_view name, std::string_view value) {
    if (!url) return url;
    URLParts parts = split(url.absoluteString());
    std::map<std::string, std::string> parameters;
    if (parts.query) {
        for (auto& [existingName, existingValue] : queryPairs(*parts.query))
            parameters[existingName] = existingValue;
    }
    parameters[GXURLEncode(name)] = GXURLEncode(value);

    std::string out(parts.beforeQuery);
    char separator = '?';
    for (const auto& [key, text] : parameters) {
        out += separator;
        separator = '&';
        out += key;
        if (!text.empty()) out += "=" + text;
    }
    if (parts.fragment) out += "#" + std::string(*parts.fragment);
    return pf::URL::URLWithString(out);
}

std::string queryParametersFromDictionary(const pf::Value& parameters) {
    std::string out;
    for (const auto& [key, value] : parameters.dictionaryValue()) {
        if (!out.empty()) out += "&";
        out += GXURLEncode(key) + "=" + GXURLEncode(valueText(value));
    }
    return out;
}

std::optional<std::string> URLQueryStringWithKeyOrder(const pf::Value& parameters,
                                                      const std::vector<std::string>* keyOrder) {
    if (parameters.count() == 0) return std::nullopt;
    std::vector<std::string> keys = keyOrder ? *keyOrder : parameters.allKeys();
    std::string out;
    for (const auto& key : keys) {
        const pf::Value& value = parameters[key];
        if (!value.isString() && !value.isNumber()) continue;
        if (!out.empty()) out += "&";
        out += GXURLEncode(key) + "=" + GXURLEncode(valueText(value));
    }
    return out;
}

std::optional<std::string> URLQueryString(const pf::Value& parameters) {
    return URLQueryStringWithKeyOrder(parameters, nullptr);
}

pf::URL URLWithStringQueryParameters(std::string_view string, const pf::Value& parameters) {
    auto query = URLQueryString(parameters);
    if (!query) return pf::URL::URLWithString(string);
    return pf::URL::URLWithString(std::string(string) + "?" + *query);
}

std::string GXURLEncode(std::string_view text) { return pf::percentEncode(text, pf::kURLUnreservedAllowed); }

std::optional<std::string> GXURLDecode(std::string_view text) { return pf::percentDecode(text); }
