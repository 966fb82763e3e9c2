#pragma once

#include "channels/pages/KRXFeedElement.h"

// The class of the page elements "snipe". For now it reads what its base reads.
class KRXFeedSnipeElement : public KRXFeedElement {
public:
    using KRXFeedElement::KRXFeedElement;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return pf::make<KRXFeedSnipeElement>(element, merchant, parent);
    }

protected:
    ~KRXFeedSnipeElement() override = default;
};
