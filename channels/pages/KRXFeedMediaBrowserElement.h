#pragma once

#include "channels/pages/KRXFeedRootElement.h"

// The class of the page elements "mediaBrowser". For now it reads what its base reads.
class KRXFeedMediaBrowserElement : public KRXFeedRootElement {
public:
    using KRXFeedRootElement::KRXFeedRootElement;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return pf::make<KRXFeedMediaBrowserElement>(element, merchant, parent);
    }

protected:
    ~KRXFeedMediaBrowserElement() override = default;
};
