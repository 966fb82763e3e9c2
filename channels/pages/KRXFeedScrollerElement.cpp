#include "channels/pages/KRXFeedScrollerElement.h"

#include "channels/pages/KRXFeedHeaderElement.h"
#include "channels/pages/KRXFeedReading.h"
#include "channels/pages/KRXFeedFieldText.h"
#include "platform/services/KRXXMLNode.h"

namespace {
constexpr int64_t kDefaultSpacerHeight = 44;
}

void KRXFeedScrollerElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedRootElement::readXMLElement(element);
    _fixedHeader = KRXFeedBoolValue(element.attributeValueForName("fixedHeader"));
    _topSpacerHeight =
        KRXFeedIntegerValue(element.attributeValueForName("topSpacerHeight"), kDefaultSpacerHeight);
    _bottomSpacerHeight = KRXFeedIntegerValue(element.attributeValueForName("bottomSpacerHeight"),
                                              kDefaultSpacerHeight);
    _header = pf::dynamicCast<KRXFeedHeaderElement>(elementForFirstChildOf(element, "header"));
    _scrollerItems = elementsForChildrenOf(element, "items");
}

KRXFeedScrollerElement::~KRXFeedScrollerElement() = default;

pf::Ref<KRXFeedElement> KRXFeedScrollerElement::elementWithXMLElementMerchantParent(
    const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
    KRXFeedElement* parent) {
    return buildElement<KRXFeedScrollerElement>(element, merchant, parent);
}

void KRXFeedScrollerElement::appendOwnFields(KRXFeedFields& fields) const {
    KRXFeedRootElement::appendOwnFields(fields);
    fields.emplace_back("fixedHeader", KRXFeedFieldText(_fixedHeader));
    fields.emplace_back("topSpacerHeight", KRXFeedFieldText(_topSpacerHeight));
    fields.emplace_back("bottomSpacerHeight", KRXFeedFieldText(_bottomSpacerHeight));
}

void KRXFeedScrollerElement::appendChildElements(std::vector<pf::Ref<KRXFeedElement>>& children) const {
    KRXFeedRootElement::appendChildElements(children);
    KRXFeedAppendChildren(children, _header);
    KRXFeedAppendChildren(children, _scrollerItems);
}
