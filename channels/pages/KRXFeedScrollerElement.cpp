#include "channels/pages/KRXFeedScrollerElement.h"

#include "channels/pages/KRXFeedHeaderElement.h"
#include "channels/pages/KRXFeedReading.h"
#include "platform/services/KRXXMLNode.h"

namespace {
constexpr int64_t kDefaultSpacerHeight = 44;
}

KRXFeedScrollerElement::KRXFeedScrollerElement(const KRXXMLElement& element,
                                               const pf::Ref<KRXFeedMerchant>& merchant,
                                               KRXFeedElement* parent)
    : KRXFeedRootElement(element, merchant, parent),
      _fixedHeader(KRXFeedBoolValue(element.attributeValueForName("fixedHeader"))),
      _topSpacerHeight(KRXFeedIntegerValue(element.attributeValueForName("topSpacerHeight"),
                                           kDefaultSpacerHeight)),
      _bottomSpacerHeight(KRXFeedIntegerValue(element.attributeValueForName("bottomSpacerHeight"),
                                              kDefaultSpacerHeight)),
      _header(pf::dynamicCast<KRXFeedHeaderElement>(elementForFirstChildOf(element, "header"))),
      _scrollerItems(elementsForChildrenOf(element, "items")) {}

KRXFeedScrollerElement::~KRXFeedScrollerElement() = default;

pf::Ref<KRXFeedElement> KRXFeedScrollerElement::elementWithXMLElementMerchantParent(
    const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
    KRXFeedElement* parent) {
    return pf::make<KRXFeedScrollerElement>(element, merchant, parent);
}
