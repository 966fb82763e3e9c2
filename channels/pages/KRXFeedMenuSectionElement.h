#pragma once

#include "channels/pages/KRXFeedElement.h"

// The class of the page elements "menuSection". For now it reads what its base reads.
class KRXFeedMenuSectionElement : public KRXFeedElement {
public:
    using KRXFeedElement::KRXFeedElement;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return pf::make<KRXFeedMenuSectionElement>(element, merchant, parent);
    }

protected:
    ~KRXFeedMenuSectionElement() override = default;
};
