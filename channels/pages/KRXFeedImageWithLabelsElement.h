#pragma once

#include "channels/pages/KRXFeedElement.h"

// The class of the page elements "imageWithLabels". For now it reads what its base reads.
class KRXFeedImageWithLabelsElement : public KRXFeedElement {
public:
    using KRXFeedElement::KRXFeedElement;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return pf::make<KRXFeedImageWithLabelsElement>(element, merchant, parent);
    }

protected:
    ~KRXFeedImageWithLabelsElement() override = default;
};
