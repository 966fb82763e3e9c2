#pragma once

#include "channels/pages/KRXFeedElement.h"

// The class of the page elements "imagePreview". For now it reads what its base reads.
class KRXFeedImagePreviewElement : public KRXFeedElement {
public:
    using KRXFeedElement::KRXFeedElement;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return pf::make<KRXFeedImagePreviewElement>(element, merchant, parent);
    }

protected:
    ~KRXFeedImagePreviewElement() override = default;
};
