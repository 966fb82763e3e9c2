#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace pf {

class HTTPHeaderFields;

// The directives of the Cache-Control fields of a message ("no-store", "max-age=60"), names
// lower-cased, quoted arguments unquoted.
class HTTPCacheControl {
public:
    explicit HTTPCacheControl(const HTTPHeaderFields& fields);

    bool has(std::string_view directive) const { return _directives.count(std::string(directive)) != 0; }
    // The directive's argument as whole seconds; none when it is missing or not a number.
    std::optional<double> seconds(std::string_view directive) const;

private:
    std::map<std::string, std::string, std::less<>> _directives;
};

}  // namespace pf
