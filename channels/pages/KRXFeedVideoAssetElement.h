#pragma once

#include "channels/pages/KRXFeedMediaAssetElement.h"

// The class of the page elements "httpFileVideoAsset". For now it reads what its base reads.
class KRXFeedVideoAssetElement : public KRXFeedMediaAssetElement {
public:
    using KRXFeedMediaAssetElement::KRXFeedMediaAssetElement;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return pf::make<KRXFeedVideoAssetElement>(element, merchant, parent);
    }

protected:
    ~KRXFeedVideoAssetElement() override = default;
};
