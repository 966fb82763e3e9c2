#pragma once

#include "channels/pages/KRXFeedRootElement.h"

// The class of the page elements "itemDetail". For now it reads what its base reads.
class KRXFeedItemDetailElement : public KRXFeedRootElement {
public:
    using KRXFeedRootElement::KRXFeedRootElement;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return pf::make<KRXFeedItemDetailElement>(element, merchant, parent);
    }

protected:
    ~KRXFeedItemDetailElement() override = default;
};
