#pragma once

#include "channels/pages/KRXFeedRootElement.h"

// The class of the page elements "searchResults". For now it reads what its base reads.
class KRXFeedSearchResultsElement : public KRXFeedRootElement {
public:
    using KRXFeedRootElement::KRXFeedRootElement;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return pf::make<KRXFeedSearchResultsElement>(element, merchant, parent);
    }

protected:
    ~KRXFeedSearchResultsElement() override = default;
};
