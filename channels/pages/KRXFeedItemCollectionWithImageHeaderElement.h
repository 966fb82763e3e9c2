#pragma once

#include "channels/pages/KRXFeedGenericCollectionElement.h"

// The class of the page elements "itemCollectionWithImageHeader". For now it reads what its base
// reads.
class KRXFeedItemCollectionWithImageHeaderElement : public KRXFeedGenericCollectionElement {
public:
    using KRXFeedGenericCollectionElement::KRXFeedGenericCollectionElement;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return pf::make<KRXFeedItemCollectionWithImageHeaderElement>(element, merchant, parent);
    }

protected:
    ~KRXFeedItemCollectionWithImageHeaderElement() override = default;
};
