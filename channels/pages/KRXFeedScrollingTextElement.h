#pragma once

#include "channels/pages/KRXFeedRootElement.h"

// The class of the page elements "scrollingText". For now it reads what its base reads.
class KRXFeedScrollingTextElement : public KRXFeedRootElement {
public:
    using KRXFeedRootElement::KRXFeedRootElement;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return pf::make<KRXFeedScrollingTextElement>(element, merchant, parent);
    }

protected:
    ~KRXFeedScrollingTextElement() override = default;
};
