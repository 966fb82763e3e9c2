#pragma once

#include "channels/pages/KRXFeedRootElement.h"

// The class of the page elements "topShelf". For now it reads what its base reads.
class KRXFeedTopShelfElement : public KRXFeedRootElement {
public:
    using KRXFeedRootElement::KRXFeedRootElement;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return pf::make<KRXFeedTopShelfElement>(element, merchant, parent);
    }

protected:
    ~KRXFeedTopShelfElement() override = default;
};
