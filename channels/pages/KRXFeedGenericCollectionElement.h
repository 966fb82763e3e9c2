#pragma once

#include "channels/pages/KRXFeedRootElement.h"

// The class of the page elements "listWithPreview", "listScrollerSplit", "optionDialog". For now
// it reads what its base reads.
class KRXFeedGenericCollectionElement : public KRXFeedRootElement {
public:
    using KRXFeedRootElement::KRXFeedRootElement;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return pf::make<KRXFeedGenericCollectionElement>(element, merchant, parent);
    }

protected:
    ~KRXFeedGenericCollectionElement() override = default;
};
