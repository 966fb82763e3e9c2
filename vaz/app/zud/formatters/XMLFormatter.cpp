#include "vaz/app/zud/formatters/XMLFormatter.h"

#include "vaz/app/zud/formatters/JSONFormatter.h"

namespace duzuraz::zud {

std::string XMLFormatter::format(const Variant& value) const { return "<result>" + formatValue(value) + "</result>"; }

void XMLFormatter::appendEscaped(std::string& out, const std::string& text) {
    for (const char c : text) {
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        case '&': out += "&amp;"; break;
        case '\n': out += "&#xA;"; break;
        default: out += c;
        }
    }
}

std::string XMLFormatter::formatValue(const Variant& value) const {
    std::string out;
    switch (value.type()) {
    case Variant::Null:
        break;
    case Variant::String:
        appendEscaped(out, value.string());
        break;
    case Variant::Array:
        for (const Variant& element : value.array()) out += "<item>" + formatValue(element) + "</item>";
        break;
    case Variant::Map:
        for (const auto& [key, element] : value.map()) {
            std::string name;
            appendEscaped(name, key);
            out += "<" + name + ">" + formatValue(element) + "</" + name + ">";
        }
        break;
    case Variant::Integer:
        out += std::to_string(value.integer());
        break;
    case Variant::Double:
        out += JSONFormatter::formatDouble(value.doubleValue());
        break;
    case Variant::Boolean:
        out += value.boolean() ? "true" : "false";
        break;
    }
    return out;
}

}  // namespace duzuraz::zud
