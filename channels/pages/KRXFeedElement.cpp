#include "channels/pages/KRXFeedElement.h"

#include "channels/pages/KRXFeedDocument.h"
#include "channels/pages/KRXFeedElementFactory.h"
#include "channels/script/KRXFeedMerchant.h"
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

pf::Ref<KRXFeedElement> KRXFeedElement::elementWithXMLElementMerchantParent(
    const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
    KRXFeedElement* parent) {
    return pf::make<KRXFeedElement>(element, merchant, parent);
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
