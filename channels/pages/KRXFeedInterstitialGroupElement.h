#pragma once

#include "channels/pages/KRXFeedRootElement.h"

// The class of the page elements "interstitialGroup". For now it reads what its base reads.
class KRXFeedInterstitialGroupElement : public KRXFeedRootElement {
public:
    using KRXFeedRootElement::KRXFeedRootElement;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return pf::make<KRXFeedInterstitialGroupElement>(element, merchant, parent);
    }

protected:
    ~KRXFeedInterstitialGroupElement() override = default;
};
