#include "channels/pages/KRXFeedFieldText.h"

#include "channels/pages/KRXFeedElement.h"
#include "platform/graphics/PFColor.h"
#include "platform/services/KRXXMLNode.h"

#include <sstream>

namespace {

template <typename T>
std::string shortest(T value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

std::string joined(const std::vector<std::string>& parts, const char* separator) {
    std::string text;
    for (size_t index = 0; index < parts.size(); ++index)
        text += (index ? separator : "") + parts[index];
    return text;
}

}  // namespace

std::string KRXFeedFieldText(const std::optional<std::string>& value) {
    return value ? "\"" + *value + "\"" : "(null)";
}
std::string KRXFeedFieldText(const std::string& value) { return "\"" + value + "\""; }
std::string KRXFeedFieldText(bool value) { return value ? "YES" : "NO"; }
std::string KRXFeedFieldText(int32_t value) { return std::to_string(value); }
std::string KRXFeedFieldText(int64_t value) { return std::to_string(value); }
std::string KRXFeedFieldText(uint64_t value) { return std::to_string(value); }
std::string KRXFeedFieldText(double value) { return shortest(value); }
std::string KRXFeedFieldText(float value) { return shortest(value); }
std::string KRXFeedFieldText(const std::optional<float>& value) {
    return value ? shortest(*value) : "(null)";
}
std::string KRXFeedFieldText(const std::optional<uint64_t>& value) {
    return value ? std::to_string(*value) : "(null)";
}
std::string KRXFeedFieldText(const std::optional<pf::Date>& value) {
    return value ? value->iso8601String() : "(null)";
}
std::string KRXFeedFieldText(const std::vector<std::string>& value) {
    std::vector<std::string> quoted;
    for (const auto& entry : value) quoted.push_back("\"" + entry + "\"");
    return "[" + joined(quoted, ", ") + "]";
}
std::string KRXFeedFieldText(const std::optional<std::vector<uint64_t>>& value) {
    if (!value) return "(null)";
    std::vector<std::string> steps;
    for (uint64_t step : *value) steps.push_back(std::to_string(step));
    return joined(steps, ".");
}
std::string KRXFeedFieldText(const pf::Value& value) {
    if (!value.isDictionary()) return value.isNull() ? "(null)" : "?";
    std::vector<std::string> keys;
    for (const auto& [key, entry] : value.dictionaryValue()) keys.push_back(key);
    return "{" + joined(keys, ", ") + "}";
}
std::string KRXFeedFieldText(const pf::Ref<PFColor>& value) {
    if (!value) return "(null)";
    return "rgba(" + shortest(value->red()) + ", " + shortest(value->green()) + ", " +
           shortest(value->blue()) + ", " + shortest(value->alpha()) + ")";
}
std::string KRXFeedFieldText(const pf::Ref<KRXXMLElement>& value) {
    return value ? "<" + value->name() + ">" : "(null)";
}
std::string KRXFeedElementFieldText(const KRXFeedElement* element) {
    return element ? "<" + element->type() + ">" : "(null)";
}
std::string KRXFeedListFieldText(size_t count) {
    return "[" + std::to_string(count) + " elements]";
}
std::string KRXFeedFieldText(const pf::Ref<KRXXMLDocument>& value) {
    return value ? "<document>" : "(null)";
}
