#pragma once

#include "channels/pages/KRXFeedElement.h"

// The class of the page elements "pagedGrid". For now it reads what its base reads.
class KRXFeedPagedGridElement : public KRXFeedElement {
public:
    using KRXFeedElement::KRXFeedElement;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return pf::make<KRXFeedPagedGridElement>(element, merchant, parent);
    }

protected:
    ~KRXFeedPagedGridElement() override = default;
};
