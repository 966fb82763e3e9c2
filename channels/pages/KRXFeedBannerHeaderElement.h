#pragma once

#include "channels/pages/KRXFeedElement.h"

// The class of the page elements "bannerHeader". For now it reads what its base reads.
class KRXFeedBannerHeaderElement : public KRXFeedElement {
public:
    using KRXFeedElement::KRXFeedElement;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return pf::make<KRXFeedBannerHeaderElement>(element, merchant, parent);
    }

protected:
    ~KRXFeedBannerHeaderElement() override = default;
};
