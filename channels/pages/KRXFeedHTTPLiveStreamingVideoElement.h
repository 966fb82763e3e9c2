#pragma once

#include "channels/pages/KRXFeedVideoAssetElement.h"

// The class of the page elements "httpLiveStreamingVideoAsset". For now it reads what its base
// reads.
class KRXFeedHTTPLiveStreamingVideoElement : public KRXFeedVideoAssetElement {
public:
    using KRXFeedVideoAssetElement::KRXFeedVideoAssetElement;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return pf::make<KRXFeedHTTPLiveStreamingVideoElement>(element, merchant, parent);
    }

protected:
    ~KRXFeedHTTPLiveStreamingVideoElement() override = default;
};
