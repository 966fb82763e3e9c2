#pragma once

#include "channels/pages/KRXFeedElement.h"

// The class of the page elements "showcase". For now it reads what its base reads.
class KRXFeedShowcaseElement : public KRXFeedElement {
public:
    using KRXFeedElement::KRXFeedElement;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return pf::make<KRXFeedShowcaseElement>(element, merchant, parent);
    }

protected:
    ~KRXFeedShowcaseElement() override = default;
};
