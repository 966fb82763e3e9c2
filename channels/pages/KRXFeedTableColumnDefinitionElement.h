#pragma once

#include "channels/pages/KRXFeedElement.h"

// The class of the page elements "columnDefinition". For now it reads what its base reads.
class KRXFeedTableColumnDefinitionElement : public KRXFeedElement {
public:
    using KRXFeedElement::KRXFeedElement;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return pf::make<KRXFeedTableColumnDefinitionElement>(element, merchant, parent);
    }

protected:
    ~KRXFeedTableColumnDefinitionElement() override = default;
};
