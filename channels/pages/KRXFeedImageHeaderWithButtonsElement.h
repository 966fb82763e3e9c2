#pragma once

#include "channels/pages/KRXFeedHeaderElement.h"

// The class of the page elements "imageHeaderWithButtons". For now it reads what its base reads.
class KRXFeedImageHeaderWithButtonsElement : public KRXFeedHeaderElement {
public:
    using KRXFeedHeaderElement::KRXFeedHeaderElement;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return pf::make<KRXFeedImageHeaderWithButtonsElement>(element, merchant, parent);
    }

protected:
    ~KRXFeedImageHeaderWithButtonsElement() override = default;
};
