#pragma once

#include "channels/pages/KRXFeedRootElement.h"

// The class of the page elements "relatedPlayback". For now it reads what its base reads.
class KRXFeedRelatedPlaybackElement : public KRXFeedRootElement {
public:
    using KRXFeedRootElement::KRXFeedRootElement;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return pf::make<KRXFeedRelatedPlaybackElement>(element, merchant, parent);
    }

protected:
    ~KRXFeedRelatedPlaybackElement() override = default;
};
