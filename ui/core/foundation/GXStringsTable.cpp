/*
 * Turns the bytes of a string table into a dictionary. GXReadStringsTableAtPath loads the file and
 * hands XML or binary property lists to the property-list reader, everything else to
 * GXParseStringsTable. That function strips the byte-order mark, converts UTF-16 to UTF-8 and lets
 * a Parser walk the text once from front to back. Entries gather in a local table that is returned
 * only when the whole text has parsed; on failure the caller gets a null value and an error.
 */
#include "ui/core/foundation/GXStringsTable.h"

#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"

#include <cstdint>
#include <optional>

namespace {

// Writes one code point as one to four bytes, the first byte's top bits giving the length. U+00E9
// takes the second branch: 0xC0 | 3 and 0x80 | 0x29 give C3 A9. Surrogates are not checked here;
// both callers replace them first.
void appendUTF8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// UTF-16 with a byte-order mark to UTF-8; unpaired surrogates become U+FFFD.
std::optional<std::string> utf16ToUTF8(std::string_view bytes, bool bigEndian) {
    if (bytes.size() % 2) return std::nullopt;
    std::string out;
    auto unit = [&](size_t i) -> uint32_t {
        auto hi = uint8_t(bytes[i]), lo = uint8_t(bytes[i + 1]);
        return bigEndian ? (hi << 8 | lo) : (lo << 8 | hi);
    };
    for (size_t i = 0; i < bytes.size(); i += 2) {
        uint32_t cp = unit(i);
        // A surrogate pair spans two units: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
        // 0x1F600. A high surrogate in the last unit has no partner and falls to the branch below.
        if (cp >= 0xD800 && cp < 0xDC00 && i + 2 < bytes.size()) {
            uint32_t low = unit(i + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            } else {
                // The second unit is not skipped, so it is decoded on its own in the next round.
                cp = 0xFFFD;
            }
        } else if (cp >= 0xD800 && cp < 0xE000) {
            cp = 0xFFFD;
        }
        appendUTF8(out, cp);
    }
    return out;
}

// A slash counts as part of a token, so comments are recognised only between tokens: a//b is read
// as one string.
bool isUnquotedChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           c == '_' || c == '$' || c == '+' || c == '/' || c == ':' || c == '.' || c == '-';
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Good for one parse, as _pos only moves forward. The text is not copied and must outlive the
// parser.
class Parser {
public:
    explicit Parser(std::string_view text) : _text(text) {}

    // Adds entries as it goes, so after a false result the table may hold some of them and has to
    // be dropped. Text with nothing but space and comments succeeds with no entries.
    bool parse(pf::Value::Dictionary* table, std::string* problem) {
        if (!skipSpaceAndComments()) return fail(problem, "unterminated comment");
        // A table may also be written as one braced dictionary.
        bool braced = peek('{');
        if (braced) ++_pos;
        for (;;) {
            if (!skipSpaceAndComments()) return fail(problem, "unterminated comment");
            if (atEnd()) break;
            if (braced && peek('}')) {
                ++_pos;
                if (!skipSpaceAndComments() || !atEnd()) return fail(problem, "text after the closing brace");
                return true;
            }
            std::string key, value;
            if (!readString(&key, problem)) return false;
            if (!skipSpaceAndComments()) return fail(problem, "unterminated comment");
            if (peek(';')) {
                // "key"; is shorthand for "key" = "key";
                value = key;
            } else {
                if (!peek('=')) return fail(problem, "expected '='");
                ++_pos;
                // An unterminated comment moves _pos to the end, so readString then reports an
                // unexpected end of table.
                skipSpaceAndComments();
                if (!readString(&value, problem)) return false;
                if (!skipSpaceAndComments()) return fail(problem, "unterminated comment");
            }
            // Required after the last entry as well, even right before a closing brace.
            if (!peek(';')) return fail(problem, "expected ';'");
            ++_pos;
            (*table)[key] = pf::Value(std::move(value));
        }
        if (braced) return fail(problem, "missing closing brace");
        return true;
    }

private:
    bool atEnd() const { return _pos >= _text.size(); }
    bool peek(char c) const { return !atEnd() && _text[_pos] == c; }

    bool fail(std::string* problem, const char* what) {
        size_t line = 1;
        for (size_t i = 0; i < _pos && i < _text.size(); ++i) line += _text[i] == '\n';
        *problem = std::string(what) + " on line " + std::to_string(line);
        return false;
    }

    // False for a comment that never ends.
    bool skipSpaceAndComments() {
        while (!atEnd()) {
            char c = _text[_pos];
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
                ++_pos;
            } else if (c == '/' && _pos + 1 < _text.size() && _text[_pos + 1] == '/') {
                while (!atEnd() && _text[_pos] != '\n') ++_pos;
            } else if (c == '/' && _pos + 1 < _text.size() && _text[_pos + 1] == '*') {
                // The search starts after the opener's two characters, so its star cannot also
                // serve as the closing one.
                size_t end = _text.find("*/", _pos + 2);
                if (end == std::string_view::npos) {
                    _pos = _text.size();
                    return false;
                }
                _pos = end + 2;
            } else {
                break;
            }
        }
        return true;
    }

    // Expects *out to be empty, since the quoted form appends to it, and space and comments before
    // the string to be skipped already.
    bool readString(std::string* out, std::string* problem) {
        if (atEnd()) return fail(problem, "unexpected end of table");
        if (_text[_pos] == '"') return readQuoted(out, problem);
        size_t start = _pos;
        while (!atEnd() && isUnquotedChar(_text[_pos])) ++_pos;
        if (_pos == start) return fail(problem, "expected a string");
        *out = std::string(_text.substr(start, _pos - start));
        return true;
    }

    bool readQuoted(std::string* out, std::string* problem) {
        ++_pos;  // opening quote
        while (!atEnd()) {
            char c = _text[_pos++];
            if (c == '"') return true;
            if (c != '\\') {
                *out += c;
                continue;
            }
            if (atEnd()) break;
            char e = _text[_pos++];
            switch (e) {
            case 'n': *out += '\n'; break;
            case 't': *out += '\t'; break;
            case 'r': *out += '\r'; break;
            case 'a': *out += '\a'; break;
            case 'b': *out += '\b'; break;
            case 'f': *out += '\f'; break;
            case 'v': *out += '\v'; break;
            case 'U':
            case 'u': {
                uint32_t cp = 0;
                int digits = 0;
                // Takes up to four hex digits and stops at the first other character: \U00e9 gives
                // U+00E9, and \U41 followed by a space gives A.
                while (digits < 4 && !atEnd() && hexDigit(_text[_pos]) >= 0) {
                    cp = cp * 16 + uint32_t(hexDigit(_text[_pos++]));
                    ++digits;
                }
                if (digits == 0) return fail(problem, "bad \\U escape");
                // The six characters needed are a backslash, U or u, and four digits. They are
                // consumed only if they form a low surrogate; otherwise the lone high one becomes
                // U+FFFD and what follows is read by itself.
                if (cp >= 0xD800 && cp < 0xDC00 && _pos + 6 <= _text.size() &&
                    _text[_pos] == '\\' && (_text[_pos + 1] == 'U' || _text[_pos + 1] == 'u')) {
                    uint32_t low = 0;
                    bool ok = true;
                    for (int i = 0; i < 4; ++i) {
                        int d = hexDigit(_text[_pos + 2 + i]);
                        if (d < 0) ok = false;
                        low = low * 16 + uint32_t(d < 0 ? 0 : d);
                    }
                    if (ok && low >= 0xDC00 && low < 0xE000) {
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                        _pos += 6;
                    }
                }
                if (cp >= 0xD800 && cp < 0xE000) cp = 0xFFFD;
                appendUTF8(*out, cp);
                break;
            }
            default:
                // Up to three octal digits make one byte: \101 is 64 + 0 + 1 = 65, an A.
                if (e >= '0' && e <= '7') {
                    uint32_t value = uint32_t(e - '0');
                    for (int i = 0; i < 2 && !atEnd() && _text[_pos] >= '0' && _text[_pos] <= '7'; ++i)
                        value = value * 8 + uint32_t(_text[_pos++] - '0');
                    *out += char(value & 0xFF);
                } else {
                    *out += e;  // \" \\ and any other character stand for themselves
                }
            }
        }
        return fail(problem, "unterminated string");
    }

    std::string_view _text;
    size_t _pos = 0;
};

pf::Ref<pf::Error> syntaxError(const std::string& problem) {
    return pf::Error::withDescription(GXStringsTableErrorDomain, 1,
                                      "The string table is malformed: " + problem + ".");
}

}  // namespace

pf::Value GXParseStringsTable(std::string_view bytes, pf::Ref<pf::Error>* error) {
    // Owns the converted text, which the parser only views, so it has to live until parsing ends.
    std::string decoded;
    std::string_view text = bytes;
    // Text without any of the three marks goes to the parser unchanged and is taken as UTF-8.
    if (bytes.size() >= 2 && uint8_t(bytes[0]) == 0xFF && uint8_t(bytes[1]) == 0xFE) {
        auto utf8 = utf16ToUTF8(bytes.substr(2), false);
        if (!utf8) return pf::setError(error, syntaxError("odd UTF-16 length")), pf::Value();
        decoded = std::move(*utf8);
        text = decoded;
    } else if (bytes.size() >= 2 && uint8_t(bytes[0]) == 0xFE && uint8_t(bytes[1]) == 0xFF) {
        auto utf8 = utf16ToUTF8(bytes.substr(2), true);
        if (!utf8) return pf::setError(error, syntaxError("odd UTF-16 length")), pf::Value();
        decoded = std::move(*utf8);
        text = decoded;
    } else if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        text = bytes.substr(3);
    }

    pf::Value::Dictionary table;
    std::string problem;
    if (!Parser(text).parse(&table, &problem)) {
        pf::setError(error, syntaxError(problem));
        return pf::Value();
    }
    return pf::Value(std::move(table));
}

pf::Value GXReadStringsTableAtPath(const std::string& path, pf::Ref<pf::Error>* error) {
    auto bytes = pf::readFile(path, error);
    if (!bytes) return pf::Value();
    std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    // Tables compiled into XML or binary property lists are read as such.
    if (text.substr(0, 6) == "bplist" || text.substr(0, 5) == "<?xml") {
        pf::Value table = pf::propertyListWithData(text, error);
        if (table.isDictionary()) return table;
        // A null result is taken as a failure the reader has already reported; any other type,
        // such as an array at the top, gets its error here.
        if (!table.isNull()) pf::setError(error, syntaxError("the property list is not a dictionary"));
        return pf::Value();
    }
    return GXParseStringsTable(text, error);
}
