#pragma once

#include "channels/pages/KRXFeedElement.h"

// The class of the page elements "moviePoster", "squarePoster", "fourByThreePoster",
// "sixteenByNinePoster", "goldenPoster", "showcasePoster", "parvel-user-poster",
// "superShowcasePoster". For now it reads what its base reads.
class KRXFeedPosterElement : public KRXFeedElement {
public:
    using KRXFeedElement::KRXFeedElement;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return pf::make<KRXFeedPosterElement>(element, merchant, parent);
    }

protected:
    ~KRXFeedPosterElement() override = default;
};
