#pragma once

#include "channels/pages/KRXFeedRootElement.h"

// The class of the page elements "standings". For now it reads what its base reads.
class KRXFeedStandingsElement : public KRXFeedRootElement {
public:
    using KRXFeedRootElement::KRXFeedRootElement;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return pf::make<KRXFeedStandingsElement>(element, merchant, parent);
    }

protected:
    ~KRXFeedStandingsElement() override = default;
};
