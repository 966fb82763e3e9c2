#pragma once

#include "channels/pages/KRXFeedShowcaseElement.h"

// The page element "superShowcase"; it reads what its base reads.
class KRXFeedSuperShowcaseElement : public KRXFeedShowcaseElement {
public:
    using KRXFeedShowcaseElement::KRXFeedShowcaseElement;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return buildElement<KRXFeedSuperShowcaseElement>(element, merchant, parent);
    }

protected:
    ~KRXFeedSuperShowcaseElement() override = default;
};
