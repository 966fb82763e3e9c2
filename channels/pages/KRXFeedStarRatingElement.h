#pragma once

#include "channels/pages/KRXFeedElement.h"

// The class of the page elements "starRating". For now it reads what its base reads.
class KRXFeedStarRatingElement : public KRXFeedElement {
public:
    using KRXFeedElement::KRXFeedElement;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return pf::make<KRXFeedStarRatingElement>(element, merchant, parent);
    }

protected:
    ~KRXFeedStarRatingElement() override = default;
};
