#pragma once

#include "channels/pages/KRXFeedElement.h"

// The class of the page elements "interstitial". For now it reads what its base reads.
class KRXFeedInterstitialElement : public KRXFeedElement {
public:
    using KRXFeedElement::KRXFeedElement;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return pf::make<KRXFeedInterstitialElement>(element, merchant, parent);
    }

protected:
    ~KRXFeedInterstitialElement() override = default;
};
