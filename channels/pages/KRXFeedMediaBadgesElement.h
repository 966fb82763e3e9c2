#pragma once

#include "channels/pages/KRXFeedElement.h"

// The class of the page elements "mediaBadges". For now it reads what its base reads.
class KRXFeedMediaBadgesElement : public KRXFeedElement {
public:
    using KRXFeedElement::KRXFeedElement;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return pf::make<KRXFeedMediaBadgesElement>(element, merchant, parent);
    }

protected:
    ~KRXFeedMediaBadgesElement() override = default;
};
