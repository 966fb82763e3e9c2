#pragma once

#include "channels/pages/KRXFeedElement.h"

// The class of the page elements "standingsItem". For now it reads what its base reads.
class KRXFeedStandingsItemElement : public KRXFeedElement {
public:
    using KRXFeedElement::KRXFeedElement;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return pf::make<KRXFeedStandingsItemElement>(element, merchant, parent);
    }

protected:
    ~KRXFeedStandingsItemElement() override = default;
};
