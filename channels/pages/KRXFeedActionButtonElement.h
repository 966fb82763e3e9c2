#pragma once

#include "channels/pages/KRXFeedElement.h"

// The class of the page elements "actionButton", "dashedActionButton". For now it reads what its
// base reads.
class KRXFeedActionButtonElement : public KRXFeedElement {
public:
    using KRXFeedElement::KRXFeedElement;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return pf::make<KRXFeedActionButtonElement>(element, merchant, parent);
    }

protected:
    ~KRXFeedActionButtonElement() override = default;
};
