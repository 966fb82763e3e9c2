#include "vaz/vurozu-core/src/Base/SimpleJsonArraySerializer.h"

#include <cstdio>

namespace duzuraz::DURAdiroz {

namespace {

// Names and values reach the log upload; one stray quote must not break the whole document.
void appendEscaped(std::string& out, const std::string& text) {
    for (unsigned char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x", c);
                out += escape;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
}

}  // namespace

bool SimpleJsonArraySerializer::isInteger(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

std::string SimpleJsonArraySerializer::toJsonString(const std::vector<std::vector<SimpleObj>>& records) {
    if (records.empty()) return "";
    std::string out = "[";
    for (size_t r = 0; r < records.size(); ++r) {
        if (r) out += ',';
        out += '{';
        const auto& record = records[r];
        for (size_t p = 0; p < record.size(); ++p) {
            if (p) out += ',';
            out += '"';
            appendEscaped(out, record[p].name);
            out += "\":";
            const std::string& value = record[p].value;
            if (record[p].nested || isInteger(value)) {
                out += value;
            } else {
                out += '"';
                appendEscaped(out, value);
                out += '"';
            }
        }
        out += '}';
    }
    out += ']';
    return out;
}

}  // namespace duzuraz::DURAdiroz
