#pragma once

#include "channels/pages/KRXFeedGenericCollectionElement.h"

// The class of the page elements "listByNavigation". For now it reads what its base reads.
class KRXFeedListByNavigationElement : public KRXFeedGenericCollectionElement {
public:
    using KRXFeedGenericCollectionElement::KRXFeedGenericCollectionElement;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return pf::make<KRXFeedListByNavigationElement>(element, merchant, parent);
    }

protected:
    ~KRXFeedListByNavigationElement() override = default;
};
