#pragma once

#include "channels/pages/KRXFeedElement.h"

// The class of the page elements "paradePreview", "crossFadePreview", "mediaPreview". For now it
// reads what its base reads.
class KRXFeedImageArrayPreviewElement : public KRXFeedElement {
public:
    using KRXFeedElement::KRXFeedElement;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return pf::make<KRXFeedImageArrayPreviewElement>(element, merchant, parent);
    }

protected:
    ~KRXFeedImageArrayPreviewElement() override = default;
};
