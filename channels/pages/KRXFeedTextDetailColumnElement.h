#pragma once

#include "channels/pages/KRXFeedElement.h"

// The class of the page elements "column". For now it reads what its base reads.
class KRXFeedTextDetailColumnElement : public KRXFeedElement {
public:
    using KRXFeedElement::KRXFeedElement;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return pf::make<KRXFeedTextDetailColumnElement>(element, merchant, parent);
    }

protected:
    ~KRXFeedTextDetailColumnElement() override = default;
};
