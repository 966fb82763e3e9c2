#pragma once

#include "channels/pages/KRXFeedElement.h"

// The class of the page elements "shelf". For now it reads what its base reads.
class KRXFeedShelfElement : public KRXFeedElement {
public:
    using KRXFeedElement::KRXFeedElement;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return pf::make<KRXFeedShelfElement>(element, merchant, parent);
    }

protected:
    ~KRXFeedShelfElement() override = default;
};
