#pragma once

#include "channels/pages/KRXFeedElement.h"

// The class of the page elements "rottenTomatoesRating". For now it reads what its base reads.
class KRXFeedRottenTomatoesRatingElement : public KRXFeedElement {
public:
    using KRXFeedElement::KRXFeedElement;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return pf::make<KRXFeedRottenTomatoesRatingElement>(element, merchant, parent);
    }

protected:
    ~KRXFeedRottenTomatoesRatingElement() override = default;
};
