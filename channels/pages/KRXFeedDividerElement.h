#pragma once

#include "channels/pages/KRXFeedHeaderElement.h"

// The class of the page elements "horizontalDivider", "collectionDivider",
// "smallCollectionDivider", "textDivider". For now it reads what its base reads.
class KRXFeedDividerElement : public KRXFeedHeaderElement {
public:
    using KRXFeedHeaderElement::KRXFeedHeaderElement;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return pf::make<KRXFeedDividerElement>(element, merchant, parent);
    }

protected:
    ~KRXFeedDividerElement() override = default;
};
