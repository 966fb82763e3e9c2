#pragma once

#include "channels/pages/KRXFeedMenuItemElement.h"

// The class of the page elements "imageTextImageMenuItem". For now it reads what its base reads.
class KRXFeedImageTextImageMenuItemElement : public KRXFeedMenuItemElement {
public:
    using KRXFeedMenuItemElement::KRXFeedMenuItemElement;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return pf::make<KRXFeedImageTextImageMenuItemElement>(element, merchant, parent);
    }

protected:
    ~KRXFeedImageTextImageMenuItemElement() override = default;
};
