#pragma once

#include "channels/pages/KRXFeedRootElement.h"

// The class of the page elements "viewWithNavigationBar". For now it reads what its base reads.
class KRXFeedViewWithNavigationBarElement : public KRXFeedRootElement {
public:
    using KRXFeedRootElement::KRXFeedRootElement;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return pf::make<KRXFeedViewWithNavigationBarElement>(element, merchant, parent);
    }

protected:
    ~KRXFeedViewWithNavigationBarElement() override = default;
};
