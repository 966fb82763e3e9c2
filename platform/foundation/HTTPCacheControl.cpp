/*
 * Splits the Cache-Control fields into a map from directive name to argument, once, in the
 * constructor; later lookups read that map and expect lower-case names.
 */
#include "platform/foundation/HTTPCacheControl.h"

#include "platform/foundation/HTTPHeaderFields.h"

#include <cstdlib>

namespace pf {

namespace {

std::string trimmed(std::string_view s) { return HTTPHeaderFields::trimmedValue(s); }

}  // namespace

HTTPCacheControl::HTTPCacheControl(const HTTPHeaderFields& fields) {
    for (const std::string& field : fields.values("Cache-Control")) {
        size_t start = 0;
        // "<=" admits one last pass at the end of the text; `start` then becomes size + 1 and the
        // loop ends.
        while (start <= field.size()) {
            size_t comma = field.find(',', start);
            if (comma == std::string::npos) comma = field.size();
            std::string item = trimmed(std::string_view(field).substr(start, comma - start));
            start = comma + 1;
            if (item.empty()) continue;
            size_t equals = item.find('=');
            std::string name = trimmed(item.substr(0, equals));
            for (char& c : name)
                if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
            std::string argument = equals == std::string::npos ? std::string() : trimmed(item.substr(equals + 1));
            if (argument.size() >= 2 && argument.front() == '"' && argument.back() == '"')
                argument = argument.substr(1, argument.size() - 2);
            // emplace keeps the first of repeated directives: "max-age=1, max-age=5" gives 1.
            _directives.emplace(std::move(name), std::move(argument));
        }
    }
}

std::optional<double> HTTPCacheControl::seconds(std::string_view directive) const {
    auto it = _directives.find(directive);
    // Up to 12 digits fit a double exactly. A sign or fraction is refused below, so "-1" and "1.5"
    // give none.
    if (it == _directives.end() || it->second.empty() || it->second.size() > 12) return std::nullopt;
    for (char c : it->second)
        if (c < '0' || c > '9') return std::nullopt;
    return std::strtod(it->second.c_str(), nullptr);
}

}  // namespace pf
