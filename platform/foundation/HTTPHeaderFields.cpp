/*
 * Keeps header fields as an ordered list of name and value pairs, in which a name may occur more
 * than once. Lookups go through namesEqual(), so case does not matter, while the stored spelling
 * is kept. add() can create repeated fields, set() collapses them into one, and value() and
 * dictionary() join them for reading.
 */
#include "platform/foundation/HTTPHeaderFields.h"

#include <algorithm>

namespace pf {

bool HTTPHeaderFields::namesEqual(std::string_view a, std::string_view b) {
    // Folds only ASCII letters, so the result does not depend on the locale.
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

HTTPHeaderFields HTTPHeaderFields::fromDictionary(const Value& dictionary) {
    HTTPHeaderFields fields;
    for (const auto& [name, value] : dictionary.dictionaryValue())
        if (value.isString()) fields.set(name, value.stringValue());
    return fields;
}

std::optional<std::string> HTTPHeaderFields::value(std::string_view name) const {
    std::optional<std::string> joined;
    for (const Field& field : _fields) {
        if (!namesEqual(field.first, name)) continue;
        // Testing the optional, not the text, lets an empty first value count: "" and "b" give ",
        // b". The result is none only when no field matches.
        if (joined)
            *joined += ", " + field.second;
        else
            joined = field.second;
    }
    return joined;
}

// Keeps repeated fields apart, which Set-Cookie needs: its dates contain commas, so a joined value
// could not be split reliably.
std::vector<std::string> HTTPHeaderFields::values(std::string_view name) const {
    std::vector<std::string> found;
    for (const Field& field : _fields)
        if (namesEqual(field.first, name)) found.push_back(field.second);
    return found;
}

bool HTTPHeaderFields::contains(std::string_view name) const {
    return std::any_of(_fields.begin(), _fields.end(),
                       [&](const Field& field) { return namesEqual(field.first, name); });
}

void HTTPHeaderFields::set(std::string_view name, std::string_view value) {
    auto first = std::find_if(_fields.begin(), _fields.end(),
                              [&](const Field& field) { return namesEqual(field.first, name); });
    if (first == _fields.end()) {
        _fields.emplace_back(std::string(name), std::string(value));
        return;
    }
    // The first match keeps its position and spelling; later matches are erased.
    first->second = std::string(value);
    _fields.erase(std::remove_if(first + 1, _fields.end(),
                                 [&](const Field& field) { return namesEqual(field.first, name); }),
                  _fields.end());
}

void HTTPHeaderFields::add(std::string_view name, std::string_view value) {
    _fields.emplace_back(std::string(name), std::string(value));
}

void HTTPHeaderFields::remove(std::string_view name) {
    _fields.erase(std::remove_if(_fields.begin(), _fields.end(),
                                 [&](const Field& field) { return namesEqual(field.first, name); }),
                  _fields.end());
}

Value HTTPHeaderFields::dictionary() const {
    Value result = Value::dictionary();
    for (const Field& field : _fields) {
        bool seen = false;
        for (const auto& [key, ignored] : result.dictionaryValue())
            if (namesEqual(key, field.first)) seen = true;
        // The first spelling becomes the key and value() joins all matches: "X-A: 1" and "x-a: 2"
        // give {"X-A": "1, 2"}. The dereference holds because the field matches its own name.
        if (!seen) result.setObjectForKey(*value(field.first), field.first);
    }
    return result;
}

std::string HTTPHeaderFields::trimmedValue(std::string_view value) {
    size_t start = value.find_first_not_of(" \t");
    // Blank or empty input ends here, so both positions below are valid. For " ab " they are 1 and
    // 2, which gives 2 characters.
    if (start == std::string_view::npos) return {};
    size_t end = value.find_last_not_of(" \t");
    return std::string(value.substr(start, end - start + 1));
}

std::string HTTPHeaderFields::lowercased(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

}  // namespace pf
