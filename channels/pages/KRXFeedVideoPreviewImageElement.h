#pragma once

#include "channels/pages/KRXFeedImageAssetElementType.h"

// The class of the page elements "videoPreviewImage". For now it reads what its base reads.
class KRXFeedVideoPreviewImageElement : public KRXFeedImageAssetElementType {
public:
    using KRXFeedImageAssetElementType::KRXFeedImageAssetElementType;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return pf::make<KRXFeedVideoPreviewImageElement>(element, merchant, parent);
    }

protected:
    ~KRXFeedVideoPreviewImageElement() override = default;
};
