#pragma once

#include "channels/pages/KRXFeedElement.h"

// The class of the page elements "initialSelection". For now it reads what its base reads.
class KRXFeedInitialSelectionElement : public KRXFeedElement {
public:
    using KRXFeedElement::KRXFeedElement;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return pf::make<KRXFeedInitialSelectionElement>(element, merchant, parent);
    }

protected:
    ~KRXFeedInitialSelectionElement() override = default;
};
