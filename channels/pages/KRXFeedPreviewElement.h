#pragma once

#include "channels/pages/KRXFeedRootElement.h"

// The class of the page elements "preview". For now it reads what its base reads.
class KRXFeedPreviewElement : public KRXFeedRootElement {
public:
    using KRXFeedRootElement::KRXFeedRootElement;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return pf::make<KRXFeedPreviewElement>(element, merchant, parent);
    }

protected:
    ~KRXFeedPreviewElement() override = default;
};
