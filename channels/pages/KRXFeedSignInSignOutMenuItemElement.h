#pragma once

#include "channels/pages/KRXFeedMenuItemElement.h"

// The class of the page elements "signInSignOutMenuItem". For now it reads what its base reads.
class KRXFeedSignInSignOutMenuItemElement : public KRXFeedMenuItemElement {
public:
    using KRXFeedMenuItemElement::KRXFeedMenuItemElement;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return pf::make<KRXFeedSignInSignOutMenuItemElement>(element, merchant, parent);
    }

protected:
    ~KRXFeedSignInSignOutMenuItemElement() override = default;
};
