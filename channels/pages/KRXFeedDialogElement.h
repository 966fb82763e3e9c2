#pragma once

#include "channels/pages/KRXFeedRootElement.h"

// The class of the page elements "dialog". For now it reads what its base reads.
class KRXFeedDialogElement : public KRXFeedRootElement {
public:
    using KRXFeedRootElement::KRXFeedRootElement;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return pf::make<KRXFeedDialogElement>(element, merchant, parent);
    }

protected:
    ~KRXFeedDialogElement() override = default;
};
