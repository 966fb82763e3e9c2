#pragma once

#include "channels/pages/KRXFeedElement.h"

// A base of media element classes; it has no element name of its own and reads what its base
// reads.
class KRXFeedImageAssetElementType : public KRXFeedElement {
public:
    using KRXFeedElement::KRXFeedElement;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return pf::make<KRXFeedImageAssetElementType>(element, merchant, parent);
    }

protected:
    ~KRXFeedImageAssetElementType() override = default;
};
