#pragma once

#include "channels/pages/KRXFeedRootElement.h"

// The class of the page elements "search". For now it reads what its base reads.
class KRXFeedSearchElement : public KRXFeedRootElement {
public:
    using KRXFeedRootElement::KRXFeedRootElement;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return pf::make<KRXFeedSearchElement>(element, merchant, parent);
    }

protected:
    ~KRXFeedSearchElement() override = default;
};
