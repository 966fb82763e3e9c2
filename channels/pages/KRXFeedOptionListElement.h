#pragma once

#include "channels/pages/KRXFeedRootElement.h"

// The class of the page elements "optionList". For now it reads what its base reads.
class KRXFeedOptionListElement : public KRXFeedRootElement {
public:
    using KRXFeedRootElement::KRXFeedRootElement;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return pf::make<KRXFeedOptionListElement>(element, merchant, parent);
    }

protected:
    ~KRXFeedOptionListElement() override = default;
};
