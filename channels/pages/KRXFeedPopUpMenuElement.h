#pragma once

#include "channels/pages/KRXFeedRootElement.h"

// The class of the page elements "popUpMenu". For now it reads what its base reads.
class KRXFeedPopUpMenuElement : public KRXFeedRootElement {
public:
    using KRXFeedRootElement::KRXFeedRootElement;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return pf::make<KRXFeedPopUpMenuElement>(element, merchant, parent);
    }

protected:
    ~KRXFeedPopUpMenuElement() override = default;
};
