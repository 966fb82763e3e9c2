#pragma once

#include "channels/pages/KRXFeedElement.h"

// The class of the page elements "overlay", "superShowcaseOverlay". For now it reads what its base
// reads.
class KRXFeedOverlayElement : public KRXFeedElement {
public:
    using KRXFeedElement::KRXFeedElement;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return pf::make<KRXFeedOverlayElement>(element, merchant, parent);
    }

protected:
    ~KRXFeedOverlayElement() override = default;
};
