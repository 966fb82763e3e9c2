#pragma once

#include "channels/pages/KRXFeedElement.h"

// The class of the page elements "scrollerPreview". For now it reads what its base reads.
class KRXFeedSubScrollerElement : public KRXFeedElement {
public:
    using KRXFeedElement::KRXFeedElement;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return pf::make<KRXFeedSubScrollerElement>(element, merchant, parent);
    }

protected:
    ~KRXFeedSubScrollerElement() override = default;
};
