#pragma once

#include "channels/pages/KRXFeedElement.h"

// The class of the page elements "floatingButtons". For now it reads what its base reads.
class KRXFeedVideoFloatingButtonsElement : public KRXFeedElement {
public:
    using KRXFeedElement::KRXFeedElement;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return pf::make<KRXFeedVideoFloatingButtonsElement>(element, merchant, parent);
    }

protected:
    ~KRXFeedVideoFloatingButtonsElement() override = default;
};
