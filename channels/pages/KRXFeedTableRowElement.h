#pragma once

#include "channels/pages/KRXFeedElement.h"

// The class of the page elements "row". For now it reads what its base reads.
class KRXFeedTableRowElement : public KRXFeedElement {
public:
    using KRXFeedElement::KRXFeedElement;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return pf::make<KRXFeedTableRowElement>(element, merchant, parent);
    }

protected:
    ~KRXFeedTableRowElement() override = default;
};
