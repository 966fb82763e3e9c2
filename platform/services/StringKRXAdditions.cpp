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

namespace {

// The code point of the UTF-8 sequence at `i` and its length; length 0 for a byte that does not
// start a well-formed sequence.
std::pair<uint32_t, size_t> decodeUTF8At(const std::string& text, size_t i) {
    auto byte = [&](size_t at) { return static_cast<unsigned char>(text[at]); };
    unsigned char lead = byte(i);
    if (lead < 0x80) return {lead, 1};
    size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 && lead < 0xE0 ? 2 : 0;
    if (length == 0 || i + length > text.size()) return {0, 0};
    uint32_t codePoint = lead & (0xFF >> (length + 1));
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return {0, 0};
        codePoint = (codePoint << 6) | (byte(i + k) & 0x3F);
    }
    static constexpr uint32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (codePoint < kShortest[length] || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return {0, 0};
    return {codePoint, length};
}

bool isInSet(uint32_t codePoint, KRXCharacterSet set) {
    switch (set) {
    case KRXCharacterSet::Control: return codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F);
    case KRXCharacterSet::Whitespace: return pf::isInCharacterSet(codePoint, pf::CharacterSet::Whitespace);
    }
    return false;
}

}  // namespace

std::string krx_stringByReplacingCharactersInSet(const std::string& text, KRXCharacterSet set,
                                                 const std::string& replacement) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        auto [codePoint, length] = decodeUTF8At(text, i);
        if (length == 0) {
            out += text[i++];
            continue;
        }
        if (isInSet(codePoint, set)) out += replacement;
        else out.append(text, i, length);
        i += length;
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
