#include "channels/pages/KRXFeedElement.h"

#include "channels/pages/KRXFeedDocument.h"
#include "channels/pages/KRXFeedElementFactory.h"
#include "channels/script/KRXFeedMerchant.h"
#include "platform/graphics/PFColor.h"
#include "platform/services/KRXXMLNode.h"

KRXFeedElement::KRXFeedElement(const KRXXMLElement& element,
                               const pf::Ref<KRXFeedMerchant>& merchant, KRXFeedElement* parent)
    : _identifier(element.attributeValueForName("id")),
      _merchant(merchant),
      _type(element.name()),
      _parent(parent),
      _accessibilityLabel(element.attributeValueForName("accessibilityLabel")) {
    for (const char* event : {"onSelect", "onPlay", "onHoldSelect"}) {
        auto script = element.attributeValueForName(event);
        if (!script) continue;
        if (_eventHandlerScripts.isNull()) _eventHandlerScripts = pf::Value::dictionary();
        _eventHandlerScripts.setObjectForKey(pf::Value(std::move(*script)), event);
    }
}

KRXFeedElement::~KRXFeedElement() = default;

void KRXFeedElement::readXMLElement(const KRXXMLElement&) {}

void KRXFeedElement::appendFields(KRXFeedFields& fields) const { appendOwnFields(fields); }

void KRXFeedElement::appendOwnFields(KRXFeedFields&) const {}

std::vector<pf::Ref<KRXFeedElement>> KRXFeedElement::childElements() const {
    std::vector<pf::Ref<KRXFeedElement>> children;
    appendChildElements(children);
    return children;
}

void KRXFeedElement::appendChildElements(std::vector<pf::Ref<KRXFeedElement>>&) const {}

pf::Ref<KRXFeedElement> KRXFeedElement::elementWithXMLElementMerchantParent(
    const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
    KRXFeedElement* parent) {
    return buildElement<KRXFeedElement>(element, merchant, parent);
}

pf::Ref<KRXFeedMerchant> KRXFeedElement::merchant() const {
    if (_merchant) return _merchant;
    auto parent = _parent.strongRef();
    return parent ? parent->merchant() : nullptr;
}

pf::Ref<KRXFeedDocument> KRXFeedElement::ownerDocument() const {
    auto parent = _parent.strongRef();
    return parent ? parent->ownerDocument() : nullptr;
}

pf::Value KRXFeedElement::_stylesForKeyPath(const std::optional<std::string>& keyPath) const {
    auto parent = _parent.strongRef();
    if (!parent) return {};
    return parent->_stylesForKeyPath(keyPath ? _type + "." + *keyPath : _type);
}

std::string KRXFeedElement::description() const {
    return "<" + _type + " id=" + _identifier.value_or("(null)") + ">";
}

pf::Ref<KRXFeedElement> KRXFeedElement::elementForChild(const KRXXMLElement& child) {
    // Children take no merchant of their own: they answer this element's.
    return KRXFeedElementFactory::elementWithXMLElementMerchantParent(child, _merchant, this);
}

pf::Ref<KRXFeedElement> KRXFeedElement::elementForFirstChildOf(const KRXXMLElement& element,
                                                               const std::string& wrapper) {
    auto holder = element.childElementByName(wrapper);
    if (!holder) return nullptr;
    auto children = holder->childElements();
    return children.empty() ? nullptr : elementForChild(*children.front());
}

std::vector<pf::Ref<KRXFeedElement>> KRXFeedElement::elementsForChildrenOf(
    const KRXXMLElement& element, const std::string& wrapper) {
    std::vector<pf::Ref<KRXFeedElement>> elements;
    auto holder = element.childElementByName(wrapper);
    if (!holder) return elements;
    for (const auto& child : holder->childElements())
        if (auto built = elementForChild(*child)) elements.push_back(std::move(built));
    return elements;
}

std::optional<std::string> KRXFeedElement::textOfChild(const KRXXMLElement& element,
                                                       const std::string& name) {
    auto child = element.childElementByName(name);
    if (!child) return std::nullopt;
    return child->textContent();
}

pf::Ref<KRXFeedElement> KRXFeedElement::elementForChildNamed(const KRXXMLElement& element,
                                                             const std::string& name) {
    auto child = element.childElementByName(name);
    return child ? elementForChild(*child) : nullptr;
}

std::optional<std::vector<pf::Ref<KRXFeedElement>>> KRXFeedElement::optionalElementsForChildrenOf(
    const KRXXMLElement& element, const std::string& wrapper) {
    if (!element.childElementByName(wrapper)) return std::nullopt;
    return elementsForChildrenOf(element, wrapper);
}

std::vector<pf::Ref<KRXFeedElement>> KRXFeedElement::elementsForChildrenNamed(
    const KRXXMLElement& element, const std::string& name) {
    std::vector<pf::Ref<KRXFeedElement>> elements;
    for (const auto& child : element.childElementsByName(name))
        if (auto built = elementForChild(*child)) elements.push_back(std::move(built));
    return elements;
}

pf::Value KRXFeedElement::styleKeyValuesForType() const {
    const pf::Value styles = _stylesForKeyPath(std::nullopt);
    if (!styles.isDictionary() || !styles.containsKey(_type)) return {};
    return styles.objectForKey(_type);
}

pf::Ref<PFColor> KRXFeedStyleColor(const pf::Value& styleKeyValues, const char* key) {
    if (!styleKeyValues.isDictionary()) return nullptr;
    return styleKeyValues.objectForKey(key).objectValueAs<PFColor>();
}
