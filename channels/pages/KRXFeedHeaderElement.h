#pragma once

#include "channels/pages/KRXFeedElement.h"

// The class of the page elements "simpleHeader", "tumblerWithSubtitle", "tabWithTitle",
// "imageHeader", "dynamicImageHeader". For now it reads what its base reads.
class KRXFeedHeaderElement : public KRXFeedElement {
public:
    using KRXFeedElement::KRXFeedElement;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return pf::make<KRXFeedHeaderElement>(element, merchant, parent);
    }

protected:
    ~KRXFeedHeaderElement() override = default;
};
