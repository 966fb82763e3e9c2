#pragma once

#include "channels/pages/KRXFeedElement.h"

// The class of the page elements "oneLineMenuItem", "twoLineMenuItem", "twoLineEnhancedMenuItem",
// "posterMenuItem". For now it reads what its base reads.
class KRXFeedMenuItemElement : public KRXFeedElement {
public:
    using KRXFeedElement::KRXFeedElement;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return pf::make<KRXFeedMenuItemElement>(element, merchant, parent);
    }

protected:
    ~KRXFeedMenuItemElement() override = default;
};
