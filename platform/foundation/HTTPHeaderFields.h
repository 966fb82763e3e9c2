#pragma once

#include "platform/base/Value.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pf {

// The header fields of an HTTP message in the order they were given. Names compare without
// regard to case; a name may appear more than once (as "Set-Cookie" does).
class HTTPHeaderFields {
public:
    using Field = std::pair<std::string, std::string>;

    HTTPHeaderFields() = default;
    // One field per string entry of the dictionary; other values are skipped.
    static HTTPHeaderFields fromDictionary(const Value& dictionary);

    // Every value of the name joined by ", ", or none.
    std::optional<std::string> value(std::string_view name) const;
    std::vector<std::string> values(std::string_view name) const;
    bool contains(std::string_view name) const;

    // Replaces every field of that name by one (where the first one stood).
    void set(std::string_view name, std::string_view value);
    // Adds a further field even when the name is present.
    void add(std::string_view name, std::string_view value);
    void remove(std::string_view name);

    const std::vector<Field>& fields() const { return _fields; }
    size_t count() const { return _fields.size(); }
    bool empty() const { return _fields.empty(); }

    // One entry per name, spelled as it first appeared, values joined by ", ".
    Value dictionary() const;

    static bool namesEqual(std::string_view a, std::string_view b);
    // Whether the text may be a field name: a non-empty token of HTTP.
    static bool isValidName(std::string_view name);
    // A field value without the spaces and tabs around it.
    static std::string trimmedValue(std::string_view value);
    // ASCII lower case, for the case-insensitive tokens of HTTP (names, attributes, MIME types).
    static std::string lowercased(std::string_view text);

private:
    std::vector<Field> _fields;
};

}  // namespace pf
