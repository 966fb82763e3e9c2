#pragma once

#include "channels/pages/KRXFeedElement.h"

// The class of the page elements "progressBar". For now it reads what its base reads.
class KRXFeedProgressBarElement : public KRXFeedElement {
public:
    using KRXFeedElement::KRXFeedElement;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return pf::make<KRXFeedProgressBarElement>(element, merchant, parent);
    }

protected:
    ~KRXFeedProgressBarElement() override = default;
};
