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

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// XML 1.0 characters beyond ASCII: no surrogates, no U+FFFE and U+FFFF, nothing past U+10FFFF.
bool isXmlCharacter(uint32_t codePoint) {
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
        uint32_t minimum = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            codePoint = lead & 0x1F;
            minimum = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            codePoint = lead & 0x0F;
            minimum = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            codePoint = lead & 0x07;
            minimum = 0x10000;
        }
        if (length == 0) {  // a stray continuation byte or a lead that no valid sequence starts with
            appendReference(out, kReplacement);
            ++i;
            continue;
        }
        size_t consumed = 1;
        bool valid = true;
        while (consumed < length) {
            if (i + consumed >= size || !isContinuation(static_cast<unsigned char>(text[i + consumed]))) {
                valid = false;
                break;
            }
            codePoint = (codePoint << 6) | (static_cast<unsigned char>(text[i + consumed]) & 0x3F);
            ++consumed;
        }
        if (valid && (codePoint < minimum || !isXmlCharacter(codePoint))) valid = false;
        appendReference(out, valid ? codePoint : kReplacement);
        i += consumed;
    }
    return out;
}

}  // namespace duzuraz::xml
