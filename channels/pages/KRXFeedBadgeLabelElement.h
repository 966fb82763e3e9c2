#pragma once

#include "channels/pages/KRXFeedElement.h"

// The class of the page elements "badgeLabel". For now it reads what its base reads.
class KRXFeedBadgeLabelElement : public KRXFeedElement {
public:
    using KRXFeedElement::KRXFeedElement;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return pf::make<KRXFeedBadgeLabelElement>(element, merchant, parent);
    }

protected:
    ~KRXFeedBadgeLabelElement() override = default;
};
