#pragma once

#include "channels/pages/KRXFeedElement.h"

// The class of the page elements "video". For now it reads what its base reads.
class KRXFeedVideoElement : public KRXFeedElement {
public:
    using KRXFeedElement::KRXFeedElement;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return pf::make<KRXFeedVideoElement>(element, merchant, parent);
    }

protected:
    ~KRXFeedVideoElement() override = default;
};
