#pragma once

#include "channels/pages/KRXFeedElement.h"

// The class of the page elements "textDetail". For now it reads what its base reads.
class KRXFeedTextDetailElement : public KRXFeedElement {
public:
    using KRXFeedElement::KRXFeedElement;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return pf::make<KRXFeedTextDetailElement>(element, merchant, parent);
    }

protected:
    ~KRXFeedTextDetailElement() override = default;
};
