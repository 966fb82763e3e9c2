#pragma once

#include "channels/pages/KRXFeedHeaderElement.h"

// The class of the page elements "metadataHeader". For now it reads what its base reads.
class KRXFeedMetadataTitleHeaderElement : public KRXFeedHeaderElement {
public:
    using KRXFeedHeaderElement::KRXFeedHeaderElement;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return pf::make<KRXFeedMetadataTitleHeaderElement>(element, merchant, parent);
    }

protected:
    ~KRXFeedMetadataTitleHeaderElement() override = default;
};
