#pragma once

#include "channels/pages/KRXFeedElement.h"

// The class of the page elements "photoBatch". For now it reads what its base reads.
class KRXFeedPhotoBatchElement : public KRXFeedElement {
public:
    using KRXFeedElement::KRXFeedElement;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return pf::make<KRXFeedPhotoBatchElement>(element, merchant, parent);
    }

protected:
    ~KRXFeedPhotoBatchElement() override = default;
};
