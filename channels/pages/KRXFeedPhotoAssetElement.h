#pragma once

#include "channels/pages/KRXFeedImageAssetElementType.h"

// The class of the page elements "photoAsset". For now it reads what its base reads.
class KRXFeedPhotoAssetElement : public KRXFeedImageAssetElementType {
public:
    using KRXFeedImageAssetElementType::KRXFeedImageAssetElementType;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return pf::make<KRXFeedPhotoAssetElement>(element, merchant, parent);
    }

protected:
    ~KRXFeedPhotoAssetElement() override = default;
};
