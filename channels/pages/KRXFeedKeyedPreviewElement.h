#pragma once

#include "channels/pages/KRXFeedElement.h"

// The class of the page elements "keyedPreview". For now it reads what its base reads.
class KRXFeedKeyedPreviewElement : public KRXFeedElement {
public:
    using KRXFeedElement::KRXFeedElement;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return pf::make<KRXFeedKeyedPreviewElement>(element, merchant, parent);
    }

protected:
    ~KRXFeedKeyedPreviewElement() override = default;
};
