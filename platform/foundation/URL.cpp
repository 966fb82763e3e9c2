/*
 * Parses, resolves and renders absolute URLs, with query strings read from and written to Value
 * dictionaries. Text is screened for permitted characters, cut into components by Parts::split,
 * and then judged by fromParts, the one function that fills in a valid URL. Resolving a reference
 * builds a second Parts and sends it through the same gate, so a resolved URL meets the same rules
 * as a parsed one. Failure is reported as a URL whose valid flag is unset, not by an exception of
 * its own. Components stay percent-encoded in the object; the decoding accessors work on a copy at
 * each call.
 */
#include "platform/foundation/URL.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

namespace pf {

namespace {

// These tests compare ASCII ranges directly, so they do not depend on the locale and accept a
// negative char, which std::isalpha would not.
bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool isUnreserved(char c) { return isAlpha(c) || isDigit(c) || c == '-' || c == '.' || c == '_' || c == '~'; }
// A string_view search does not see the terminating NUL, so a NUL byte in the text matches nothing
// and is refused; strchr would find it.
bool isSubDelim(char c) { return std::string_view("!$&'()*+,;=").find(c) != std::string_view::npos; }
bool isGenDelim(char c) { return std::string_view(":/?#[]@").find(c) != std::string_view::npos; }
// A "%" passes here on its own; whether two hex digits follow it is for hasOnlyURLCharacters to
// check.
bool isPChar(char c) { return isUnreserved(c) || isSubDelim(c) || c == ':' || c == '@' || c == '%'; }

// The caller must have checked isHex first: any other character falls through to the last line and
// gives a meaningless number.
int hexValue(char c) {
    if (isDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
}

char lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

std::string lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = lower(c);
    return out;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

// Every character is one a URL may hold and every "%" starts a complete escape.
bool hasOnlyURLCharacters(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%') {
            // i + 2 is the index of the second hex digit, so it has to lie inside the text. For
            // "a%4" i is 1, 3 >= 3 holds, and the text is refused before anything is read past its
            // end.
            if (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2])) return false;
            i += 2;
            continue;
        }
        if (!isUnreserved(c) && !isSubDelim(c) && !isGenDelim(c)) return false;
    }
    return true;
}

bool allOf(std::string_view text, bool (*test)(char)) {
    for (char c : text)
        if (!test(c)) return false;
    return true;
}

// Checks each lead byte and that the continuation bytes it calls for are there. C0 and C1 are
// refused because they could only start an overlong form of an ASCII character, and bytes above F4
// because they would lie past U+10FFFF. For E2 82 AC the lead asks for two more bytes, and both
// have 10 as their top bits.
bool isValidUTF8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        size_t extra;
        if (c < 0x80)
            extra = 0;
        else if (c >= 0xC2 && c <= 0xDF)
            extra = 1;
        else if ((c >> 4) == 0xE)
            extra = 2;
        else if (c >= 0xF0 && c <= 0xF4)
            extra = 3;
        else
            return false;
        // i + extra is the index of the character's last byte; a sequence cut short by the end of
        // the text must be refused before the loop below reads it.
        if (i + extra >= s.size() && extra) return false;
        for (size_t k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += extra + 1;
    }
    return true;
}

// RFC 3986 section 5.2.4, in one pass: the input is a view that only moves forward (the two
// cases that rewrite it to "/" point it at a constant), so many "a/../" segments stay linear.
std::string removeDotSegments(std::string_view in) {
    // The constant has static storage because the view is pointed at it and outlives the branch
    // that does so.
    static constexpr std::string_view kSlash = "/";
    auto startsWith = [&](std::string_view prefix) { return in.substr(0, prefix.size()) == prefix; };
    std::string out;
    out.reserve(in.size());
    while (!in.empty()) {
        if (startsWith("../")) {
            in.remove_prefix(3);
        } else if (startsWith("./")) {
            in.remove_prefix(2);
        } else if (startsWith("/./")) {
            in.remove_prefix(2);
        } else if (in == "/.") {
            in = kSlash;
        } else if (startsWith("/../") || in == "/..") {
            in = in.size() == 3 ? kSlash : in.substr(3);
            // A ".." also takes back the last segment already written, with its leading slash. For
            // "/a/b/../c", out holds "/a/b" when "/../c" is reached; it is cut to "/a", the input
            // becomes "/c", and the result is "/a/c". With nothing left to take back, out just
            // stays empty, so ".." cannot climb above the root.
            size_t slash = out.rfind('/');
            out.erase(slash == std::string::npos ? 0 : slash);
        } else if (in == "." || in == "..") {
            in = {};
        } else {
            // Moves one segment with its leading slash but not the next one, so the following
            // round again starts at a "/" and can recognise a dot segment.
            size_t end = in.find('/', in[0] == '/' ? 1 : 0);
            if (end == std::string_view::npos) end = in.size();
            out += in.substr(0, end);
            in.remove_prefix(end);
        }
    }
    return out;
}

// Booleans become 1 and 0. Whole doubles below 1e15 in size are printed as integers, a range in
// which the conversion to int64_t is exact, so 2.0 gives "2". Other values get 17 significant
// digits, enough to read the same double back: 0.1 gives "0.10000000000000001".
std::string numberText(const Value& value) {
    if (value.isBool()) return value.boolValue() ? "1" : "0";
    if (value.isInteger()) return std::to_string(value.intValue());
    double d = value.doubleValue();
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15)
        return std::to_string(static_cast<int64_t>(d));
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.17g", d);
    return buffer;
}

}  // namespace

// A reference split into its five components (RFC 3986 appendix B), before validation.
struct URL::Parts {
    // The has… flags tell an empty component from an absent one: "x:/p?" has an empty query,
    // "x:/p" has none. Resolving and rebuilding the string both depend on the difference.
    bool hasScheme = false;
    std::string scheme;
    bool hasAuthority = false;
    std::string authority;
    std::string path;
    bool hasQuery = false;
    std::string query;
    bool hasFragment = false;
    std::string fragment;

    static Parts split(std::string_view text) {
        Parts p;
        size_t i = 0;
        size_t colon = text.find(':');
        size_t firstDelimiter = text.find_first_of("/?#");
        // A colon ends a scheme only when it comes before any "/", "?" or "#"; otherwise a
        // relative reference such as "a/b:c" would be taken for one with the scheme "a/b".
        if (colon != std::string_view::npos && colon > 0 &&
            (firstDelimiter == std::string_view::npos || colon < firstDelimiter)) {
            p.hasScheme = true;
            p.scheme = std::string(text.substr(0, colon));
            i = colon + 1;
        }
        if (text.substr(i, 2) == "//") {
            size_t end = text.find_first_of("/?#", i + 2);
            if (end == std::string_view::npos) end = text.size();
            p.hasAuthority = true;
            p.authority = std::string(text.substr(i + 2, end - i - 2));
            i = end;
        }
        size_t pathEnd = text.find_first_of("?#", i);
        if (pathEnd == std::string_view::npos) pathEnd = text.size();
        p.path = std::string(text.substr(i, pathEnd - i));
        i = pathEnd;
        if (i < text.size() && text[i] == '?') {
            // Only "#" ends the query, so a further "?" belongs to it: "?a?b#c" has the query
            // "a?b".
            size_t end = text.find('#', i);
            if (end == std::string_view::npos) end = text.size();
            p.hasQuery = true;
            p.query = std::string(text.substr(i + 1, end - i - 1));
            i = end;
        }
        if (i < text.size() && text[i] == '#') {
            p.hasFragment = true;
            p.fragment = std::string(text.substr(i + 1));
        }
        return p;
    }
};

// Validates each component and assembles the URL. The early returns leave _valid false and _string
// empty, though some authority fields may already be set, so the result must be tested before its
// components are used.
URL URL::fromParts(const Parts& p) {
    URL url;
    if (!p.hasScheme || p.scheme.empty() || !isAlpha(p.scheme[0])) return url;
    for (char c : p.scheme)
        if (!isAlpha(c) && !isDigit(c) && c != '+' && c != '-' && c != '.') return url;

    if (p.hasAuthority) {
        std::string_view authority = p.authority;
        size_t at = authority.find('@');
        if (at != std::string_view::npos) {
            // A second "@" is refused, so there is just one way to tell the user info from the
            // host.
            if (authority.find('@', at + 1) != std::string_view::npos) return url;
            std::string_view userInfo = authority.substr(0, at);
            for (char c : userInfo)
                if (!isUnreserved(c) && !isSubDelim(c) && c != ':' && c != '%') return url;
            url._hasUserInfo = true;
            url._userInfo = std::string(userInfo);
            authority.remove_prefix(at + 1);
        }
        std::string_view host = authority;
        std::string_view port;
        // An address in brackets holds colons itself, so it has to be recognised before a colon is
        // looked for as the start of the port.
        if (!authority.empty() && authority[0] == '[') {
            size_t close = authority.find(']');
            // close < 2 catches the empty literal "[]", where the closing bracket is at index 1.
            if (close == std::string_view::npos || close < 2) return url;
            std::string_view literal = authority.substr(1, close - 1);
            for (char c : literal)
                if (!isHex(c) && c != ':' && c != '.') return url;
            host = authority.substr(0, close + 1);
            std::string_view rest = authority.substr(close + 1);
            if (!rest.empty()) {
                if (rest[0] != ':') return url;
                port = rest.substr(1);
            }
        } else {
            // The last colon starts the port. In "a:b:1" the host would then be "a:b", which the
            // loop below refuses because a colon is not allowed there.
            size_t portColon = authority.rfind(':');
            if (portColon != std::string_view::npos) {
                host = authority.substr(0, portColon);
                port = authority.substr(portColon + 1);
            }
            for (char c : host)
                if (!isUnreserved(c) && !isSubDelim(c) && c != '%') return url;
        }
        if (!allOf(port, isDigit) || port.size() > 5) return url;
        if (!port.empty()) {
            int value = std::stoi(std::string(port));
            if (value > 65535) return url;
            url._port = value;
        }
        url._hasAuthority = true;
        url._host = lowered(host);
    } else if (p.path.rfind("//", 0) == 0) {
        // Without an authority, a path starting with "//" would be read back as an authority once
        // the string is put together. Resolving can produce one: "/.//y" reduces to "//y".
        return url;
    }

    for (char c : p.path)
        if (!isPChar(c) && c != '/') return url;
    for (char c : p.query)
        if (!isPChar(c) && c != '/' && c != '?') return url;
    for (char c : p.fragment)
        if (!isPChar(c) && c != '/' && c != '?') return url;
    // The loops above let any "%" through, so the escapes are checked for completeness here.
    if (!hasOnlyURLCharacters(p.path) || !hasOnlyURLCharacters(p.query) ||
        !hasOnlyURLCharacters(p.fragment) || !hasOnlyURLCharacters(url._userInfo) ||
        !hasOnlyURLCharacters(url._host))
        return url;

    url._scheme = p.scheme;
    url._path = p.path;
    url._hasQuery = p.hasQuery;
    url._query = p.query;
    url._hasFragment = p.hasFragment;
    url._fragment = p.fragment;

    std::string s = url._scheme + ":";
    if (url._hasAuthority) {
        s += "//";
        if (url._hasUserInfo) s += url._userInfo + "@";
        s += url._host;
        if (url._port >= 0) s += ":" + std::to_string(url._port);
    }
    s += url._path;
    if (url._hasQuery) s += "?" + url._query;
    if (url._hasFragment) s += "#" + url._fragment;
    url._string = std::move(s);
    url._valid = true;
    return url;
}

URL URL::URLWithString(std::string_view text) {
    // A coarse screen over the whole text, which lets delimiters through anywhere. A misplaced
    // one, such as a second "#", is caught by fromParts.
    if (text.empty() || !hasOnlyURLCharacters(text)) return URL();
    return fromParts(Parts::split(text));
}

URL URL::URLWithStringRelativeToURL(std::string_view text, const URL& base) {
    if (!base) return URL();
    return base.resolve(text);
}

// r is the reference as split, t the target put together from it and this URL. The more the
// reference states, the less is inherited: a scheme replaces everything, an authority all but the
// scheme, a path all but scheme and authority. An empty reference is usable and gives this URL
// without its fragment.
URL URL::resolve(std::string_view reference) const {
    if (!_valid || !hasOnlyURLCharacters(reference)) return URL();
    Parts r = Parts::split(reference);
    Parts t;
    if (r.hasScheme) {
        t = r;
        t.path = removeDotSegments(r.path);
    } else {
        if (r.hasAuthority) {
            t.hasAuthority = true;
            t.authority = r.authority;
            t.path = removeDotSegments(r.path);
            t.hasQuery = r.hasQuery;
            t.query = r.query;
        } else {
            if (r.path.empty()) {
                // With no path in the reference the base path is kept as it stands, and the base
                // query too unless the reference brings its own, even an empty one.
                t.path = _path;
                t.hasQuery = r.hasQuery ? true : _hasQuery;
                t.query = r.hasQuery ? r.query : _query;
            } else {
                if (r.path[0] == '/') {
                    t.path = removeDotSegments(r.path);
                } else {
                    std::string merged;
                    if (_hasAuthority && _path.empty()) {
                        merged = "/" + r.path;
                    } else {
                        // The reference replaces what follows the last slash of the base path.
                        // With base "/a/b" and reference "../c", the merged path is "/a/../c",
                        // which reduces to "/c".
                        size_t slash = _path.rfind('/');
                        merged = (slash == std::string::npos ? std::string() : _path.substr(0, slash + 1)) + r.path;
                    }
                    t.path = removeDotSegments(merged);
                }
                t.hasQuery = r.hasQuery;
                t.query = r.query;
            }
            t.hasAuthority = _hasAuthority;
            if (_hasAuthority) {
                // The authority is written out again from its parsed fields so that fromParts can
                // read it like any other; _host still has its brackets, which keeps an IPv6
                // literal apart from the port.
                t.authority = _hasUserInfo ? _userInfo + "@" : std::string();
                t.authority += _host;
                if (_port >= 0) t.authority += ":" + std::to_string(_port);
            }
        }
        t.hasScheme = true;
        t.scheme = _scheme;
    }
    // The fragment comes from the reference in every case; the base's own is never inherited.
    t.hasFragment = r.hasFragment;
    t.fragment = r.fragment;
    return fromParts(t);
}

URL URL::fileURLWithPath(std::string_view path) {
    if (path.empty()) return URL();
    std::error_code error;
    std::string absolute = std::filesystem::absolute(std::filesystem::path(path), error).string();
    if (error) return URL();
    // "?", "#" and "%" are left out of the allowed set, so in a file name they are escaped and
    // cannot start a query, a fragment or an escape.
    return URLWithString("file://" + percentEncode(absolute, "/!$&'()*+,;=:@"));
}

URL URL::URLWithStringQueryParameters(std::string_view text, const Value& parameters) {
    std::string query = queryStringFromDictionary(parameters);
    if (query.empty()) return URLWithString(text);
    return URLWithString(std::string(text) + "?" + query);
}

std::string URL::host() const {
    if (_host.size() >= 2 && _host.front() == '[') return _host.substr(1, _host.size() - 2);
    // When the escapes do not decode to acceptable UTF-8 the raw text is returned, so callers get
    // something usable and no error; user(), password() and path() do the same.
    return percentDecode(_host).value_or(_host);
}

std::string URL::user() const {
    if (!_hasUserInfo) return {};
    // Splits at the colon before decoding, so an escaped colon (%3A) stays part of the name.
    // Without a colon, find gives npos and the whole text is the name.
    std::string raw = _userInfo.substr(0, _userInfo.find(':'));
    return percentDecode(raw).value_or(raw);
}

std::string URL::description() const {
    size_t colon = _userInfo.find(':');
    if (!_hasUserInfo || colon == std::string::npos) return _string;
    // The user info is the text between "//" and the first "@" of the authority.
    size_t start = _string.find("//");
    if (start == std::string::npos) return _string;
    start += 2;
    std::string masked = _string;
    masked.replace(start + colon + 1, _userInfo.size() - colon - 1, "*****");
    return masked;
}

std::string URL::password() const {
    size_t colon = _userInfo.find(':');
    if (!_hasUserInfo || colon == std::string::npos) return {};
    std::string raw = _userInfo.substr(colon + 1);
    return percentDecode(raw).value_or(raw);
}

std::string URL::path() const {
    std::string decoded = percentDecode(_path).value_or(_path);
    // Drops one slash at most, and only after decoding, so an escaped slash at the end goes as
    // well.
    if (decoded.size() > 1 && decoded.back() == '/') decoded.pop_back();
    return decoded;
}

std::string URL::lastPathComponent() const {
    std::string p = path();
    // The root has to be returned before the split, which would otherwise leave an empty string.
    if (p == "/") return p;
    size_t slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

std::string URL::pathExtension() const {
    std::string last = lastPathComponent();
    size_t dot = last.rfind('.');
    // A dot in first place marks a hidden file, not an extension: ".profile" has none, while
    // "a.tar.gz" gives "gz".
    if (dot == std::string::npos || dot == 0) return {};
    return last.substr(dot + 1);
}

// The scheme is stored in the case it was written in, so these tests have to ignore case.
bool URL::isFileURL() const { return _valid && equalsIgnoringCase(_scheme, "file"); }
bool URL::isHTTPURL() const { return _valid && equalsIgnoringCase(_scheme, "http"); }
bool URL::isHTTPSURL() const { return _valid && equalsIgnoringCase(_scheme, "https"); }

bool URL::isSameOriginAs(const URL& other) const {
    return equalsIgnoringCase(_scheme, other._scheme) && host() == other.host() && _port == other._port;
}

URL URL::URLWithoutFragment() const {
    if (!_hasFragment) return *this;
    // The string ends in "#" and the fragment, so cutting the fragment's length plus one leaves
    // the rest: "x:b#cc" has 6 characters, 3 are cut, and "x:b" remains.
    return URLWithString(std::string_view(_string).substr(0, _string.size() - _fragment.size() - 1));
}

namespace {

// Splits first and decodes each piece afterwards, so an escaped "&" or "=" inside a value does not
// act as a separator. "a=1&b&a=2" gives b an empty string and a the later "2".
template <typename Decode> Value splitQuery(const std::string& query, Decode decode) {
    Value result = Value::dictionary();
    size_t start = 0;
    // start may equal the size, which covers an empty last part; the loop ends because the last
    // round sets start to size + 1.
    while (start <= query.size()) {
        size_t end = query.find('&', start);
        if (end == std::string::npos) end = query.size();
        std::string_view part(query.data() + start, end - start);
        if (!part.empty()) {
            size_t equals = part.find('=');
            std::string_view name = part.substr(0, equals);
            std::string_view value;
            if (equals != std::string_view::npos) {
                value = part.substr(equals + 1);
                // The value stops at a second "=": "a=1=2" gives "1".
                value = value.substr(0, value.find('='));
            }
            result.setObjectForKey(decode(value), decode(name));
        }
        start = end + 1;
    }
    return result;
}

}  // namespace

Value URL::queryParameters() const {
    return splitQuery(_query, [](std::string_view s) { return std::string(s); });
}

Value URL::decodedQueryParameters() const {
    return splitQuery(_query, [](std::string_view s) { return percentDecode(s).value_or(std::string(s)); });
}

// Compares the name with the raw text, so an escaped name matches only in its escaped form. Parts
// with no "=" or with more than one are passed over, and the search runs to the end so that the
// last match wins.
std::optional<std::string> URL::valueForParam(std::string_view name) const {
    if (name.empty() || !_hasQuery) return std::nullopt;
    std::optional<std::string> found;
    size_t start = 0;
    while (start <= _query.size()) {
        size_t end = _query.find('&', start);
        if (end == std::string::npos) end = _query.size();
        std::string_view part(_query.data() + start, end - start);
        size_t equals = part.find('=');
        if (equals != std::string_view::npos && part.find('=', equals + 1) == std::string_view::npos &&
            part.substr(0, equals) == name)
            found = std::string(part.substr(equals + 1));
        start = end + 1;
    }
    return found;
}

std::string URL::queryStringFromDictionary(const Value& dictionary,
                                           const std::vector<std::string>* keyOrder) {
    // A given keyOrder decides which keys are written as well as their order; a key missing from
    // it is left out.
    std::vector<std::string> keys = keyOrder ? *keyOrder : dictionary.allKeys();
    std::string query;
    for (const std::string& key : keys) {
        const Value& item = dictionary[key];
        std::string text;
        if (item.isString())
            text = item.stringValue();
        else if (item.isNumber())
            text = numberText(item);
        else
            continue;
        if (!query.empty()) query += '&';
        // Both sides are escaped, so "&" and "=" in the data cannot be taken for separators; a
        // space becomes "%20", not "+".
        query += percentEncode(key) + "=" + percentEncode(text);
    }
    return query;
}

// Works byte by byte, so a UTF-8 character gives one escape for each of its bytes: C3 A9 becomes
// "%C3%A9". A "%" is itself escaped unless allowed, so text that is already encoded would be
// encoded twice.
std::string URL::percentEncode(std::string_view text, std::string_view alsoAllowed) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (isUnreserved(c) || alsoAllowed.find(c) != std::string_view::npos) {
            out += c;
        } else {
            // The cast keeps bytes from 0x80 up from being negative, which would make the table
            // index below negative.
            unsigned char b = static_cast<unsigned char>(c);
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 0xF];
        }
    }
    return out;
}

std::optional<std::string> URL::percentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2])) return std::nullopt;
        out += char(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
        i += 2;
    }
    // Checked only once all is decoded, since a character may be spread over several escapes:
    // "%C3%A9" is accepted, "%C3" alone is not.
    if (!isValidUTF8(out)) return std::nullopt;
    return out;
}

}  // namespace pf
