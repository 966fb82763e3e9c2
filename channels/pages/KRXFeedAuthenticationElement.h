#pragma once

#include "channels/pages/KRXFeedRootElement.h"

// The class of the page elements "authentication". For now it reads what its base reads.
class KRXFeedAuthenticationElement : public KRXFeedRootElement {
public:
    using KRXFeedRootElement::KRXFeedRootElement;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return pf::make<KRXFeedAuthenticationElement>(element, merchant, parent);
    }

protected:
    ~KRXFeedAuthenticationElement() override = default;
};
