#pragma once

#include "channels/pages/KRXFeedImageAssetElementType.h"

// The page element "photoAsset"; it reads what its base reads.
class KRXFeedPhotoAssetElement : public KRXFeedImageAssetElementType {
public:
    using KRXFeedImageAssetElementType::KRXFeedImageAssetElementType;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return buildElement<KRXFeedPhotoAssetElement>(element, merchant, parent);
    }

protected:
    ~KRXFeedPhotoAssetElement() override = default;
};
