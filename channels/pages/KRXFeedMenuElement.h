#pragma once

#include "channels/pages/KRXFeedElement.h"

// The class of the page elements "menu", "optionsMenu". For now it reads what its base reads.
class KRXFeedMenuElement : public KRXFeedElement {
public:
    using KRXFeedElement::KRXFeedElement;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return pf::make<KRXFeedMenuElement>(element, merchant, parent);
    }

protected:
    ~KRXFeedMenuElement() override = default;
};
