#pragma once

#include "channels/pages/KRXFeedItemDetailElement.h"

// The class of the page elements "itemDetailWithImageHeader". For now it reads what its base reads.
class KRXFeedItemDetailWithImageHeaderElement : public KRXFeedItemDetailElement {
public:
    using KRXFeedItemDetailElement::KRXFeedItemDetailElement;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return pf::make<KRXFeedItemDetailWithImageHeaderElement>(element, merchant, parent);
    }

protected:
    ~KRXFeedItemDetailWithImageHeaderElement() override = default;
};
