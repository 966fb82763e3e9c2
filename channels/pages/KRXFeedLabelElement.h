#pragma once

#include "channels/pages/KRXFeedElement.h"

// The class of the page elements "label". For now it reads what its base reads.
class KRXFeedLabelElement : public KRXFeedElement {
public:
    using KRXFeedElement::KRXFeedElement;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return pf::make<KRXFeedLabelElement>(element, merchant, parent);
    }

protected:
    ~KRXFeedLabelElement() override = default;
};
