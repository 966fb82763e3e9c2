#pragma once

#include "channels/pages/KRXFeedElement.h"

// The class of the page elements "grid". For now it reads what its base reads.
class KRXFeedGridElement : public KRXFeedElement {
public:
    using KRXFeedElement::KRXFeedElement;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return pf::make<KRXFeedGridElement>(element, merchant, parent);
    }

protected:
    ~KRXFeedGridElement() override = default;
};
