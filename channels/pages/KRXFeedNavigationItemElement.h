#pragma once

#include "channels/pages/KRXFeedElement.h"

// The class of the page elements "navigationItem". For now it reads what its base reads.
class KRXFeedNavigationItemElement : public KRXFeedElement {
public:
    using KRXFeedElement::KRXFeedElement;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return pf::make<KRXFeedNavigationItemElement>(element, merchant, parent);
    }

protected:
    ~KRXFeedNavigationItemElement() override = default;
};
