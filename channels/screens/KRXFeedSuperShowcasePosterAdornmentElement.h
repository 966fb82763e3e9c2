#pragma once

#include "channels/pages/KRXFeedElement.h"

// The class of the page elements "superShowcaseAdornment". For now it reads what its base reads.
class KRXFeedSuperShowcasePosterAdornmentElement : public KRXFeedElement {
public:
    using KRXFeedElement::KRXFeedElement;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return pf::make<KRXFeedSuperShowcasePosterAdornmentElement>(element, merchant, parent);
    }

protected:
    ~KRXFeedSuperShowcasePosterAdornmentElement() override = default;
};
