#pragma once

#include "channels/pages/KRXFeedElement.h"

// The class of the page elements "table", "teamsTable", "inningsTable", "summaryTable". For now it
// reads what its base reads.
class KRXFeedTableElement : public KRXFeedElement {
public:
    using KRXFeedElement::KRXFeedElement;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return pf::make<KRXFeedTableElement>(element, merchant, parent);
    }

protected:
    ~KRXFeedTableElement() override = default;
};
