#pragma once

#include "channels/pages/KRXFeedElement.h"

// The class of the page elements "labeledList". For now it reads what its base reads.
class KRXFeedLabeledListElement : public KRXFeedElement {
public:
    using KRXFeedElement::KRXFeedElement;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return pf::make<KRXFeedLabeledListElement>(element, merchant, parent);
    }

protected:
    ~KRXFeedLabeledListElement() override = default;
};
