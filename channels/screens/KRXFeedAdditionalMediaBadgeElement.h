#pragma once

#include "channels/pages/KRXFeedImageElement.h"

// The class of the page elements "urlBadge". For now it reads what its base reads.
class KRXFeedAdditionalMediaBadgeElement : public KRXFeedImageElement {
public:
    using KRXFeedImageElement::KRXFeedImageElement;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return pf::make<KRXFeedAdditionalMediaBadgeElement>(element, merchant, parent);
    }

protected:
    ~KRXFeedAdditionalMediaBadgeElement() override = default;
};
