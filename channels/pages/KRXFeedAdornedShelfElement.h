#pragma once

#include "channels/pages/KRXFeedShelfElement.h"

// The class of the page elements "adornedShelf". For now it reads what its base reads.
class KRXFeedAdornedShelfElement : public KRXFeedShelfElement {
public:
    using KRXFeedShelfElement::KRXFeedShelfElement;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return pf::make<KRXFeedAdornedShelfElement>(element, merchant, parent);
    }

protected:
    ~KRXFeedAdornedShelfElement() override = default;
};
