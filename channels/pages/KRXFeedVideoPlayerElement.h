#pragma once

#include "channels/pages/KRXFeedRootElement.h"

// The class of the page elements "videoPlayer". For now it reads what its base reads.
class KRXFeedVideoPlayerElement : public KRXFeedRootElement {
public:
    using KRXFeedRootElement::KRXFeedRootElement;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return pf::make<KRXFeedVideoPlayerElement>(element, merchant, parent);
    }

protected:
    ~KRXFeedVideoPlayerElement() override = default;
};
