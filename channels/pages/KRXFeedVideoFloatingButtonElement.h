#pragma once

#include "channels/pages/KRXFeedElement.h"

// The class of the page elements "floatingButton". For now it reads what its base reads.
class KRXFeedVideoFloatingButtonElement : public KRXFeedElement {
public:
    using KRXFeedElement::KRXFeedElement;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return pf::make<KRXFeedVideoFloatingButtonElement>(element, merchant, parent);
    }

protected:
    ~KRXFeedVideoFloatingButtonElement() override = default;
};
