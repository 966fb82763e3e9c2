#pragma once

#include "channels/pages/KRXFeedHeaderElement.h"

// The class of the page elements "headerWithCountAndButtons". For now it reads what its base reads.
class KRXFeedHeaderWithCountAndButtonsElement : public KRXFeedHeaderElement {
public:
    using KRXFeedHeaderElement::KRXFeedHeaderElement;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return pf::make<KRXFeedHeaderWithCountAndButtonsElement>(element, merchant, parent);
    }

protected:
    ~KRXFeedHeaderWithCountAndButtonsElement() override = default;
};
