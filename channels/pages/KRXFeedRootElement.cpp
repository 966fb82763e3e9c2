#include "channels/pages/KRXFeedRootElement.h"

#include "channels/pages/KRXFeedDocument.h"
#include "channels/pages/KRXFeedReading.h"
#include "channels/pages/KRXFeedStylesElement.h"
#include "platform/services/KRXXMLNode.h"

KRXFeedRootElement::KRXFeedRootElement(const KRXXMLElement& element,
                                       const pf::Ref<KRXFeedMerchant>& merchant,
                                       KRXFeedElement* parent)
    : KRXFeedElement(element, merchant, parent),
      _isVolatile(KRXFeedBoolValue(element.attributeValueForName("volatile"))),
      _onVolatileReload(element.attributeValueForName("onVolatileReload")),
      _refreshInterval(KRXFeedFloatValue(element.attributeValueForName("refreshInterval"), -1)),
      _onRefresh(element.attributeValueForName("onRefresh")) {
    if (auto styles = element.childElementByName("styles"))
        _styles = pf::dynamicCast<KRXFeedStylesElement>(elementForChild(*styles));
}

KRXFeedRootElement::~KRXFeedRootElement() = default;

pf::Ref<KRXFeedElement> KRXFeedRootElement::elementWithXMLElementMerchantParent(
    const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
    KRXFeedElement* parent) {
    return pf::make<KRXFeedRootElement>(element, merchant, parent);
}

pf::Ref<KRXFeedDocument> KRXFeedRootElement::owner() const { return _owner.strongRef(); }

void KRXFeedRootElement::setOwner(const pf::Ref<KRXFeedDocument>& owner) { _owner = owner; }

pf::Ref<KRXFeedDocument> KRXFeedRootElement::ownerDocument() const {
    if (auto owner = _owner.strongRef()) return owner;
    return KRXFeedElement::ownerDocument();
}
