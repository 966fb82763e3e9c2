#pragma once

#include "channels/pages/KRXFeedElement.h"

// The class of the page elements "headToHeadBanner". For now it reads what its base reads.
class KRXFeedHeadToHeadBannerElement : public KRXFeedElement {
public:
    using KRXFeedElement::KRXFeedElement;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return pf::make<KRXFeedHeadToHeadBannerElement>(element, merchant, parent);
    }

protected:
    ~KRXFeedHeadToHeadBannerElement() override = default;
};
