#include "vaz/vurozu-core/src/XML/SimpleXmlEncoder.h"

#include <cstdint>

namespace duzuraz::xml {

namespace {

constexpr uint32_t kReplacement = 0xFFFD;

void appendReference(std::string& out, uint32_t codePoint) {
    out += "&#";
    out += std::to_string(codePoint);
    out += ';';
}

// XML 1.0 characters: a reference to anything else (a control character, a surrogate, U+FFFE,
// U+FFFF, or past U+10FFFF) would make the whole document ill-formed.
bool isXmlCharacter(uint32_t codePoint) {
    if (codePoint < 0x20) return codePoint == '\t' || codePoint == '\n' || codePoint == '\r';
    if (codePoint >= 0xD800 && codePoint <= 0xDFFF) return false;
    if (codePoint == 0xFFFE || codePoint == 0xFFFF) return false;
    return codePoint <= 0x10FFFF;
}

}  // namespace

std::string SimpleXmlEncoder::encode(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    const size_t size = text.size();
    size_t i = 0;
    while (i < size) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            switch (lead) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default:
                // Control characters other than tab, line feed and carriage return cannot appear
                // in an XML 1.0 document at all, not even as references.
                if (lead >= 0x20 || lead == '\t' || lead == '\n' || lead == '\r') out += static_cast<char>(lead);
            }
            ++i;
            continue;
        }

        size_t length = 0;
        uint32_t codePoint = 0;
        if (lead >= 0xF0) {
            length = 4;
            codePoint = lead & 0x07;
        } else if (lead >= 0xE0) {
            length = 3;
            codePoint = lead & 0x0F;
        } else if (lead >= 0xC0) {
            length = 2;
            codePoint = lead & 0x1F;
        }
        if (length == 0) {  // a continuation byte with no lead before it
            ++i;
            continue;
        }
        // A sequence cut short by the end of the text ends the encoding there.
        if (size - i < length) break;
        for (size_t k = 1; k < length; ++k)
            codePoint = (codePoint << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        appendReference(out, isXmlCharacter(codePoint) ? codePoint : kReplacement);
        i += length;
    }
    return out;
}

}  // namespace duzuraz::xml
