#pragma once

#include "channels/pages/KRXFeedImageAssetElementType.h"

// The page element "videoPreviewImage"; it reads what its base reads.
class KRXFeedVideoPreviewImageElement : public KRXFeedImageAssetElementType {
public:
    using KRXFeedImageAssetElementType::KRXFeedImageAssetElementType;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return buildElement<KRXFeedVideoPreviewImageElement>(element, merchant, parent);
    }

protected:
    ~KRXFeedVideoPreviewImageElement() override = default;
};
