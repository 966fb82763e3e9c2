#pragma once

#include "channels/pages/KRXFeedShowcaseElement.h"

// The class of the page elements "superShowcase". For now it reads what its base reads.
class KRXFeedSuperShowcaseElement : public KRXFeedShowcaseElement {
public:
    using KRXFeedShowcaseElement::KRXFeedShowcaseElement;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return pf::make<KRXFeedSuperShowcaseElement>(element, merchant, parent);
    }

protected:
    ~KRXFeedSuperShowcaseElement() override = default;
};
