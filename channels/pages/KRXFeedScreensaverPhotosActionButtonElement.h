#pragma once

#include "channels/pages/KRXFeedActionButtonElement.h"

// The class of the page elements "screensaverPhotosActionButton". For now it reads what its base
// reads.
class KRXFeedScreensaverPhotosActionButtonElement : public KRXFeedActionButtonElement {
public:
    using KRXFeedActionButtonElement::KRXFeedActionButtonElement;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return pf::make<KRXFeedScreensaverPhotosActionButtonElement>(element, merchant, parent);
    }

protected:
    ~KRXFeedScreensaverPhotosActionButtonElement() override = default;
};
