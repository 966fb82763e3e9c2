#pragma once

#include "channels/pages/KRXFeedElement.h"

// The class of the page elements "link". For now it reads what its base reads.
class KRXFeedLinkElement : public KRXFeedElement {
public:
    using KRXFeedElement::KRXFeedElement;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return pf::make<KRXFeedLinkElement>(element, merchant, parent);
    }

protected:
    ~KRXFeedLinkElement() override = default;
};
