#pragma once

#include "channels/pages/KRXFeedMenuItemElement.h"

// The class of the page elements "searchTermMenuItem". For now it reads what its base reads.
class KRXFeedSearchTermMenuItemElement : public KRXFeedMenuItemElement {
public:
    using KRXFeedMenuItemElement::KRXFeedMenuItemElement;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return pf::make<KRXFeedSearchTermMenuItemElement>(element, merchant, parent);
    }

protected:
    ~KRXFeedSearchTermMenuItemElement() override = default;
};
