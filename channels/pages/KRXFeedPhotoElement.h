#pragma once

#include "channels/pages/KRXFeedElement.h"

// The class of the page elements "photo". For now it reads what its base reads.
class KRXFeedPhotoElement : public KRXFeedElement {
public:
    using KRXFeedElement::KRXFeedElement;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return pf::make<KRXFeedPhotoElement>(element, merchant, parent);
    }

protected:
    ~KRXFeedPhotoElement() override = default;
};
