#pragma once

#include "channels/pages/KRXFeedElement.h"

// The class of the page elements "baseballLineScorePreview". For now it reads what its base reads.
class KRXFeedBaseballLineScorePreviewElement : public KRXFeedElement {
public:
    using KRXFeedElement::KRXFeedElement;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return pf::make<KRXFeedBaseballLineScorePreviewElement>(element, merchant, parent);
    }

protected:
    ~KRXFeedBaseballLineScorePreviewElement() override = default;
};
