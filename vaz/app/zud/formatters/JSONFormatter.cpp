#include "vaz/app/zud/formatters/JSONFormatter.h"

#include <cmath>
#include <cstdio>

namespace duzuraz::zud {

std::string JSONFormatter::format(const Variant& value) const {
    std::string out;
    append(out, value);
    return out;
}

std::string JSONFormatter::formatDouble(double value) {
    if (!std::isfinite(value)) return "null";
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    return buffer;
}

void JSONFormatter::appendEscaped(std::string& out, const std::string& text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (byte) {
        case 0x08: out += "\\b"; break;
        case 0x09: out += "\\t"; break;
        case 0x0A: out += "\\n"; break;
        case 0x0C: out += "\\f"; break;
        case 0x0D: out += "\\r"; break;
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        default:
            if (byte < 0x20) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x", byte);
                out += escape;
            } else {
                out += c;
            }
        }
    }
}

void JSONFormatter::append(std::string& out, const Variant& value) const {
    switch (value.type()) {
    case Variant::Null:
        out += "null";
        break;
    case Variant::String:
        out += '"';
        appendEscaped(out, value.string());
        out += '"';
        break;
    case Variant::Array: {
        out += '[';
        bool first = true;
        for (const Variant& element : value.array()) {
            if (!first) out += ',';
            first = false;
            append(out, element);
        }
        out += ']';
        break;
    }
    case Variant::Map: {
        // A key holding "." is written like any other: keys come from outside too (notify
        // parameters), and they must never stop the program.
        out += '{';
        bool first = true;
        for (const auto& [key, element] : value.map()) {
            if (!first) out += ',';
            first = false;
            out += '"';
            appendEscaped(out, key);
            out += "\":";
            append(out, element);
        }
        out += '}';
        break;
    }
    case Variant::Integer:
        out += std::to_string(value.integer());
        break;
    case Variant::Double:
        out += formatDouble(value.doubleValue());
        break;
    case Variant::Boolean:
        out += value.boolean() ? "true" : "false";
        break;
    }
}

}  // namespace duzuraz::zud
