#pragma once

#include "platform/base/Value.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pf {

// An absolute URL, held as a value: copies are independent and cheap enough to pass around.
// A default-constructed URL is the null URL, which is also what every factory answers for text
// that is not a well-formed absolute URL; test it with `if (url)` or isNull().
//
// Components are kept as they were written (percent escapes intact), except that the host is
// lower-cased. Accessors named percentEncoded…() give the raw text; the others decode it.
class URL {
public:
    URL() = default;

    // Null unless `text` is an absolute URL ("scheme:…") made only of characters a URL may hold.
    [[nodiscard]] static URL URLWithString(std::string_view text);
    // `text` taken as a reference relative to `base` (RFC 3986 section 5); null when either is
    // unusable.
    [[nodiscard]] static URL URLWithStringRelativeToURL(std::string_view text, const URL& base);
    // "file://" and the absolute form of `path`, percent-encoded where needed.
    [[nodiscard]] static URL fileURLWithPath(std::string_view path);
    // `text`, then "?" and the dictionary's query string when it has one.
    [[nodiscard]] static URL URLWithStringQueryParameters(std::string_view text, const Value& parameters);

    bool isNull() const { return !_valid; }
    explicit operator bool() const { return _valid; }

    const std::string& absoluteString() const { return _string; }
    const std::string& scheme() const { return _scheme; }
    // The host without the brackets of an IPv6 literal; empty when there is none.
    std::string host() const;
    // -1 when the URL names no port.
    int port() const { return _port; }
    std::string user() const;
    std::string password() const;
    // Decoded; a trailing "/" is dropped except for the root path.
    std::string path() const;
    const std::string& percentEncodedPath() const { return _path; }
    bool hasQuery() const { return _hasQuery; }
    const std::string& query() const { return _query; }  // raw, "" when none
    bool hasFragment() const { return _hasFragment; }
    const std::string& fragment() const { return _fragment; }  // raw, "" when none
    std::string lastPathComponent() const;
    std::string pathExtension() const;  // without the dot

    bool isFileURL() const;
    bool isHTTPURL() const;
    bool isHTTPSURL() const;
    bool isHTTPFamilyURL() const { return isHTTPURL() || isHTTPSURL(); }
    // Same scheme (in any case), host and port: what may share credentials and cookies.
    bool isSameOriginAs(const URL& other) const;
    // Whether a password or token may travel to it: only encrypted, or to a stand-in on this machine.
    bool mayCarrySecrets() const { return isHTTPSURL() || (isHTTPURL() && host() == "127.0.0.1"); }

    // Resolves a reference against this URL (RFC 3986 section 5.2).
    [[nodiscard]] URL resolve(std::string_view reference) const;
    // This URL without its fragment: what caches and cookie rules key on.
    URL URLWithoutFragment() const;

    // The query split at "&" into name and value at the first "="; empty parts are skipped, a
    // later name replaces an earlier one, nothing is decoded. Empty without a query.
    Value queryParameters() const;
    // The same, with names and values percent-decoded as UTF-8 (left raw when not decodable).
    Value decodedQueryParameters() const;
    // The raw value of the last part "name=value" with that name.
    std::optional<std::string> valueForParam(std::string_view name) const;

    // "key=value&…" of the dictionary's string and number values, each percent-encoded; in
    // `keyOrder` when one is given, else in the dictionary's own order. Empty when no pair.
    static std::string queryStringFromDictionary(const Value& dictionary,
                                                 const std::vector<std::string>* keyOrder = nullptr);

    // Escapes every byte other than the unreserved characters and those in `alsoAllowed`.
    static std::string percentEncode(std::string_view text, std::string_view alsoAllowed = {});
    // Null when an escape is malformed or the bytes are not UTF-8.
    [[nodiscard]] static std::optional<std::string> percentDecode(std::string_view text);

    bool operator==(const URL& other) const { return _string == other._string; }
    bool operator!=(const URL& other) const { return !(*this == other); }
    size_t hash() const { return std::hash<std::string>()(_string); }
    // What %@ prints: the URL with any password replaced, so that logging a URL never logs it.
    std::string description() const;

private:
    struct Parts;
    static URL fromParts(const Parts& parts);

    std::string _string;
    std::string _scheme;
    std::string _userInfo;
    std::string _host;  // as in the authority (IPv6 literals keep their brackets), lower-cased
    std::string _path;
    std::string _query;
    std::string _fragment;
    int _port = -1;
    bool _valid = false;
    bool _hasAuthority = false;
    bool _hasUserInfo = false;
    bool _hasQuery = false;
    bool _hasFragment = false;
};

}  // namespace pf
