#pragma once

#include "channels/pages/KRXFeedElement.h"

// The class of the page elements "shelfSection". For now it reads what its base reads.
class KRXFeedShelfSectionElement : public KRXFeedElement {
public:
    using KRXFeedElement::KRXFeedElement;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return pf::make<KRXFeedShelfSectionElement>(element, merchant, parent);
    }

protected:
    ~KRXFeedShelfSectionElement() override = default;
};
