#include "Duzuraz/ConfigParser.h"

#include "platform/base/Format.h"

#include <expat.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace {

std::string trimmed(const std::string& text) {
    constexpr const char* kBlanks = " \t\r\n";
    const size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

}  // namespace

ConfigParser::ConfigParser(DuzurazConfigClassRegistry::Factory customDuzurazConfigClass)
    : _customDuzurazConfigClass(std::move(customDuzurazConfigClass)) {
    _parser = XML_ParserCreate(nullptr);
    XML_SetUserData(_parser, this);
    XML_SetElementHandler(_parser, &ConfigParser::startElement, &ConfigParser::endElement);
    XML_SetCharacterDataHandler(_parser, &ConfigParser::charData);
}

ConfigParser::~ConfigParser() {
    if (_parser) XML_ParserFree(_parser);
}

bool ConfigParser::parse(std::string_view document) {
    _builtinConfig = pf::make<BuiltinConfig>();
    _builtinConfigParsableItems = _builtinConfig->parsableItems();
    if (_customDuzurazConfigClass) _customDuzurazConfig = _customDuzurazConfigClass();
    if (_customDuzurazConfig) _customDuzurazConfigParsableItems = _customDuzurazConfig->parsableItems();
    // A document larger than expat's length type is not a configuration.
    if (!_parser || document.size() > static_cast<size_t>(INT32_MAX)) return false;
    return XML_Parse(_parser, document.data(), static_cast<int>(document.size()), 1) == XML_STATUS_OK;
}

std::string ConfigParser::dumpTags() const {
    std::string lines = "tags!\n";
    for (size_t depth = 0; depth < _open.size(); ++depth) lines += pf::format("%d: %@\n", depth, _open[depth].name);
    return lines;
}

void ConfigParser::startElement(void* userData, const char* name, const char**) {
    if (!name) return;
    static_cast<ConfigParser*>(userData)->_open.push_back({name, std::string()});
}

void ConfigParser::endElement(void* userData, const char*) {
    auto* self = static_cast<ConfigParser*>(userData);
    if (self->_open.empty()) return;
    const OpenElement element = std::move(self->_open.back());
    self->_open.pop_back();
    const std::string text = trimmed(element.text);
    if (text.empty()) return;
    self->assign(self->_builtinConfigParsableItems, element.name, text);
    self->assign(self->_customDuzurazConfigParsableItems, element.name, text);
}

void ConfigParser::charData(void* userData, const char* text, int length) {
    auto* self = static_cast<ConfigParser*>(userData);
    if (self->_open.empty() || !text || length <= 0) return;
    // Text after a closed child is the parent's again: it goes to the innermost open element.
    self->_open.back().text.append(text, static_cast<size_t>(length));
}

pf::Value ConfigParser::textToObject(const std::string& text, ParsableExecutable::ArgumentClass argumentClass) {
    switch (argumentClass) {
    case ParsableExecutable::ArgumentClass::String:
    case ParsableExecutable::ArgumentClass::URL: return text;
    case ParsableExecutable::ArgumentClass::Number:
        // Out-of-range texts saturate rather than overflow.
        if (text.find('.') != std::string::npos) {
            const double number = std::strtod(text.c_str(), nullptr);
            if (std::isnan(number)) return 0.0f;
            return static_cast<float>(std::clamp(number, double(-FLT_MAX), double(FLT_MAX)));
        }
        return static_cast<int64_t>(std::clamp(std::strtol(text.c_str(), nullptr, 10), long(INT_MIN), long(INT_MAX)));
    case ParsableExecutable::ArgumentClass::None: break;
    }
    return pf::Value();
}

void ConfigParser::assign(const std::map<std::string, pf::Ref<ParsableExecutable>>& items, const std::string& tag,
                          const std::string& text) {
    auto found = items.find(tag);
    if (found == items.end()) return;
    const pf::Ref<ParsableExecutable>& item = found->second;
    pf::Value value = textToObject(text, item->argumentClass());
    if (value.isNull() || item->ivarName().empty() || !item->target()) return;
    // A URL tag given twice keeps both texts, one after the other.
    if (item->argumentClass() == ParsableExecutable::ArgumentClass::URL) {
        if (const pf::Value current = item->target()->valueForKey(item->ivarName()); current.isString())
            value = current.stringValue() + text;
    }
    (void)item->target()->setValueForKey(value, item->ivarName());
}
