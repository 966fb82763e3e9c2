#pragma once

#include "channels/pages/KRXFeedElement.h"

// The class of the page elements "longDescriptionPreview". For now it reads what its base reads.
class KRXFeedLongDescriptionPreviewElement : public KRXFeedElement {
public:
    using KRXFeedElement::KRXFeedElement;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return pf::make<KRXFeedLongDescriptionPreviewElement>(element, merchant, parent);
    }

protected:
    ~KRXFeedLongDescriptionPreviewElement() override = default;
};
