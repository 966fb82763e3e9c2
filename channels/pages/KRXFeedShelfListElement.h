#pragma once

#include "channels/pages/KRXFeedRootElement.h"

// The class of the page elements "shelfList". For now it reads what its base reads.
class KRXFeedShelfListElement : public KRXFeedRootElement {
public:
    using KRXFeedRootElement::KRXFeedRootElement;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return pf::make<KRXFeedShelfListElement>(element, merchant, parent);
    }

protected:
    ~KRXFeedShelfListElement() override = default;
};
