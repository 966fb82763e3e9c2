#pragma once

#include "channels/pages/KRXFeedElement.h"

// The class of the page elements "rating". For now it reads what its base reads.
class KRXFeedRatingElement : public KRXFeedElement {
public:
    using KRXFeedElement::KRXFeedElement;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return pf::make<KRXFeedRatingElement>(element, merchant, parent);
    }

protected:
    ~KRXFeedRatingElement() override = default;
};
