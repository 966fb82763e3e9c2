#include "platform/markupkit/LKViewElement.h"

#include "platform/markupkit/LKAppDocument.h"
#include "platform/markupkit/LKElementClasses.h"

#include "platform/base/Format.h"
#include "platform/base/Strings.h"

#include <charconv>
#include <cmath>

namespace lk {

std::optional<bool> parseBoolean(std::string_view text) {
    if (text == "true") return true;
    if (text == "false") return false;
    return std::nullopt;
}

std::optional<double> parseNumber(std::string_view text) {
    // from_chars reads the C locale's form whatever the process locale is; the whole text must be
    // the number, and only finite numbers count.
    if (text.empty() || text.front() == '+') return std::nullopt;
    double value = 0;
    auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (status != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<int64_t> parseInteger(std::string_view text) {
    if (text.empty()) return std::nullopt;
    int64_t value = 0;
    auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (status != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<uint32_t> parseColor(std::string_view text) {
    if ((text.size() != 7 && text.size() != 9) || text.front() != '#') return std::nullopt;
    uint32_t value = 0;
    for (char c : text.substr(1)) {
        int digit = (c >= '0' && c <= '9') ? c - '0'
                    : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                    : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                             : -1;
        if (digit < 0) return std::nullopt;
        value = (value << 4) | uint32_t(digit);
    }
    if (text.size() == 7) value = (value << 8) | 0xFF;
    return value;
}

int64_t parseAlignment(std::string_view text) {
    if (text == "left") return 1;
    if (text == "center") return 2;
    if (text == "right") return 3;
    return 0;
}

}  // namespace lk

bool LKViewElementClass::isKindOf(const LKViewElementClass& other) const {
    for (const LKViewElementClass* cls = this; cls; cls = cls->superclass) {
        if (cls == &other) return true;
    }
    return false;
}

const LKPropertySpec* LKViewElementClass::propertyNamed(const std::string& name) const {
    for (const LKViewElementClass* cls = this; cls; cls = cls->superclass) {
        for (const LKPropertySpec& spec : cls->properties) {
            if (name == spec.name) return &spec;
        }
    }
    return nullptr;
}

const LKViewElementClass& LKViewElement::elementClass() {
    static const LKViewElementClass cls{
        "LKViewElement",
        nullptr,
        {
            {"elementID", "id", LKPropertyKind::String, ""},
            {"isDisabled", "disabled", LKPropertyKind::Boolean, false},
            {"accessibilityText", "accessibilityText", LKPropertyKind::String, ""},
            {"autoHighlightIdentifier", "autoHighlightIdentifier", LKPropertyKind::String, ""},
        },
        [] { return pf::make<LKViewElement>(); },
    };
    return cls;
}

void LKViewElement::setContents(Contents contents) {
    _elementName = std::move(contents.name);
    _elementType = contents.type;
    _attributes = std::move(contents.attributes);
    _text = std::move(contents.text);
    _spanRanges = std::move(contents.spanRanges);
    _documentURL = std::move(contents.documentURL);
}

void LKViewElement::setNode(const pf::Ref<LKAppDocument>& document, void* node) {
    _document = document;
    _node = node;
}

void LKViewElement::dispatchEventOfTypeCanBubbleIsCancelableExtraInfoCompletionBlock(
    int64_t type, bool canBubble, bool isCancelable, const pf::Value& extraInfo,
    std::function<void(bool handled, bool defaultPrevented)> completion) {
    auto document = _document.strongRef();
    if (!document) {
        if (completion) completion(false, false);
        return;
    }
    document->dispatchEventToNode(_node, LKAppDocument::eventNameForType(type), canBubble, isCancelable, extraInfo,
                                  std::move(completion));
}

void LKViewElement::setChildren(std::vector<pf::Ref<LKViewElement>> children) { _children = std::move(children); }

std::optional<std::string> LKViewElement::attributeValueForName(const std::string& name) const {
    for (const auto& [key, value] : _attributes) {
        if (key == name) return value;
    }
    return std::nullopt;
}

pf::Value LKViewElement::readScalar(const LKPropertySpec& spec) const {
    std::optional<std::string> text = attributeValueForName(spec.source);
    if (!text) return spec.defaultValue;
    switch (spec.kind) {
    case LKPropertyKind::Boolean:
        if (auto value = lk::parseBoolean(*text)) return *value;
        break;
    case LKPropertyKind::Number:
        if (auto value = lk::parseNumber(*text)) return *value;
        break;
    case LKPropertyKind::Integer:
        if (auto value = lk::parseInteger(*text)) return *value;
        break;
    case LKPropertyKind::String:
        return *text;
    case LKPropertyKind::Color:
        if (auto value = lk::parseColor(*text)) return int64_t(*value);
        break;
    case LKPropertyKind::URL: {
        pf::URL url = _documentURL ? pf::URL::URLWithStringRelativeToURL(*text, _documentURL)
                                   : pf::URL::URLWithString(*text);
        if (url) return url.absoluteString();
        break;
    }
    case LKPropertyKind::Alignment:
        return lk::parseAlignment(*text);
    default:
        PF_NOTREACHED();
    }
    return spec.defaultValue;
}

pf::Value LKViewElement::valueForProperty(const std::string& name) const {
    const LKPropertySpec* spec = viewElementClass().propertyNamed(name);
    if (!spec) return {};
    switch (spec->kind) {
    case LKPropertyKind::Element:
        for (const auto& child : _children) {
            if (child->elementName() == spec->source) return pf::Value(child);
        }
        return {};
    case LKPropertyKind::Elements:
    case LKPropertyKind::Collections: {
        pf::Value::Array items;
        for (const auto& child : elementsForProperty(name)) items.push_back(pf::Value(child));
        return pf::Value(std::move(items));
    }
    default:
        return readScalar(*spec);
    }
}

std::vector<pf::Ref<LKViewElement>> LKViewElement::elementsForProperty(const std::string& name) const {
    std::vector<pf::Ref<LKViewElement>> found;
    const LKPropertySpec* spec = viewElementClass().propertyNamed(name);
    if (!spec) return found;
    for (const auto& child : _children) {
        bool matches = false;
        switch (spec->kind) {
        case LKPropertyKind::Collections:
            matches = child->isKindOfClass(LKCollectionElement::elementClass());
            break;
        case LKPropertyKind::Elements:
        case LKPropertyKind::Element:
            // An empty source stands for every child.
            matches = !*spec->source || child->elementName() == spec->source;
            break;
        default:
            break;
        }
        if (matches) found.push_back(child);
    }
    return found;
}

std::string LKViewElement::stringForProperty(const std::string& name) const {
    return valueForProperty(name).stringValue();
}

double LKViewElement::numberForProperty(const std::string& name) const {
    return valueForProperty(name).doubleValue();
}

bool LKViewElement::boolForProperty(const std::string& name) const { return valueForProperty(name).boolValue(); }

pf::URL LKViewElement::urlForProperty(const std::string& name) const {
    pf::Value value = valueForProperty(name);
    if (!value.isString()) return {};
    return pf::URL::URLWithString(value.stringValue());
}

pf::Ref<LKViewElement> LKViewElement::elementForProperty(const std::string& name) const {
    return valueForProperty(name).objectValueAs<LKViewElement>();
}

pf::Value LKViewElement::objectForKeyedSubscript(const std::string& key) const {
    std::lock_guard lock(_storageLock);
    auto it = _storage.find(key);
    return it == _storage.end() ? pf::Value() : it->second;
}

void LKViewElement::setObjectForKeyedSubscript(const pf::Value& value, const std::string& key) {
    std::lock_guard lock(_storageLock);
    if (value.isNull()) {
        _storage.erase(key);
    } else {
        _storage[key] = value;
    }
}

std::string LKViewElement::description() const {
    return pf::format("<%s %s (%lld)>", viewElementClass().name, _elementName.c_str(), (long long)_elementType);
}
