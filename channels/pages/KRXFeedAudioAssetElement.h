#pragma once

#include "channels/pages/KRXFeedMediaAssetElement.h"

// The class of the page elements "httpFileAudioAsset". For now it reads what its base reads.
class KRXFeedAudioAssetElement : public KRXFeedMediaAssetElement {
public:
    using KRXFeedMediaAssetElement::KRXFeedMediaAssetElement;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return pf::make<KRXFeedAudioAssetElement>(element, merchant, parent);
    }

protected:
    ~KRXFeedAudioAssetElement() override = default;
};
