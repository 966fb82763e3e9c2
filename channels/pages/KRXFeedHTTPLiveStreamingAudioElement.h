#pragma once

#include "channels/pages/KRXFeedAudioAssetElement.h"

// The class of the page elements "httpLiveStreamingAudioAsset". For now it reads what its base
// reads.
class KRXFeedHTTPLiveStreamingAudioElement : public KRXFeedAudioAssetElement {
public:
    using KRXFeedAudioAssetElement::KRXFeedAudioAssetElement;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return pf::make<KRXFeedHTTPLiveStreamingAudioElement>(element, merchant, parent);
    }

protected:
    ~KRXFeedHTTPLiveStreamingAudioElement() override = default;
};
