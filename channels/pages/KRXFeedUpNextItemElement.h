#pragma once

#include "channels/pages/KRXFeedRootElement.h"

// The class of the page elements "upNextItem". For now it reads what its base reads.
class KRXFeedUpNextItemElement : public KRXFeedRootElement {
public:
    using KRXFeedRootElement::KRXFeedRootElement;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return pf::make<KRXFeedUpNextItemElement>(element, merchant, parent);
    }

protected:
    ~KRXFeedUpNextItemElement() override = default;
};
