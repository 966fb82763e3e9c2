#include "platform/services/StringKRXAdditions.h"

#include "platform/base/Strings.h"

#include <cstdio>
#include <string_view>
#include <utility>

std::string krx_filenameSafeString(const std::string& text) {
    if (text == ".") return "%2E";
    if (text == "..") return "%2E%2E";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (c == '%' || c == '/' || byte < 0x20 || byte == 0x7F) {
            char buffer[4];
            std::snprintf(buffer, sizeof buffer, "%%%02X", byte);
            out += buffer;
        } else {
            out += c;
        }
    }
    return out;
}

std::string krx_stringByReplacingCharactersInSet(const std::string& text, KRXCharacterSet set,
                                                 const std::string& replacement) {
    (void)set;  // the one set there is
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte == 0x7F) {
            out += replacement;
            continue;
        }
        // U+0080-U+009F are the two bytes C2 80-C2 9F; C2 only ever leads a character, so this
        // never cuts into another one.
        if (byte == 0xC2 && i + 1 < text.size()) {
            auto next = static_cast<unsigned char>(text[i + 1]);
            if (next >= 0x80 && next <= 0x9F) {
                out += replacement;
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

namespace {

// The code point a numeric reference body ("#233", "#xE9") names; 0 when it names none that may
// be decoded.
uint32_t numericReference(std::string_view body) {
    if (body.size() < 2 || body[0] != '#') return 0;
    bool hex = body[1] == 'x' || body[1] == 'X';
    std::string_view digits = body.substr(hex ? 2 : 1);
    if (digits.empty() || digits.size() > 8) return 0;
    uint32_t value = 0;
    for (char c : digits) {
        uint32_t digit;
        if (c >= '0' && c <= '9') digit = uint32_t(c - '0');
        else if (hex && c >= 'a' && c <= 'f') digit = uint32_t(c - 'a' + 10);
        else if (hex && c >= 'A' && c <= 'F') digit = uint32_t(c - 'A' + 10);
        else return 0;
        value = value * (hex ? 16 : 10) + digit;
        if (value > 0x10FFFF) return 0;
    }
    if (value >= 0xD800 && value <= 0xDFFF) return 0;
    return value;
}

}  // namespace

std::string krx_stringByDecodingFriendlyHTMLCodes(const std::string& text) {
    static const std::pair<std::string_view, std::string_view> kNamed[] = {
        {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"},
        {"nbsp", "\xC2\xA0"},
    };
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '&') {
            out += text[i++];
            continue;
        }
        size_t semicolon = text.find(';', i + 1);
        // The longest reference is "&#x10FFFF;"; farther semicolons end something else.
        if (semicolon == std::string::npos || semicolon - i > 12) {
            out += text[i++];
            continue;
        }
        std::string_view body(text.data() + i + 1, semicolon - i - 1);
        bool decoded = false;
        for (const auto& [name, replacement] : kNamed) {
            if (body == name) {
                out += replacement;
                decoded = true;
                break;
            }
        }
        if (!decoded) {
            if (uint32_t codePoint = numericReference(body)) {
                pf::appendUTF8(out, codePoint);
                decoded = true;
            }
        }
        if (decoded) {
            i = semicolon + 1;
        } else {
            out += text[i++];
        }
    }
    return out;
}
