#pragma once

#include "channels/pages/KRXFeedElement.h"

// The class of the page elements "commentsBadge". For now it reads what its base reads.
class KRXFeedCommentsBadgeElement : public KRXFeedElement {
public:
    using KRXFeedElement::KRXFeedElement;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return pf::make<KRXFeedCommentsBadgeElement>(element, merchant, parent);
    }

protected:
    ~KRXFeedCommentsBadgeElement() override = default;
};
