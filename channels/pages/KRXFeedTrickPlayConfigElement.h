#pragma once

#include "channels/pages/KRXFeedRootElement.h"

// The class of the page elements "trickPlayConfig". For now it reads what its base reads.
class KRXFeedTrickPlayConfigElement : public KRXFeedRootElement {
public:
    using KRXFeedRootElement::KRXFeedRootElement;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return pf::make<KRXFeedTrickPlayConfigElement>(element, merchant, parent);
    }

protected:
    ~KRXFeedTrickPlayConfigElement() override = default;
};
