#pragma once

#include "channels/pages/KRXFeedMenuItemElement.h"

// The class of the page elements "comboMenuItem". For now it reads what its base reads.
class KRXFeedComboMenuItemLayerElement : public KRXFeedMenuItemElement {
public:
    using KRXFeedMenuItemElement::KRXFeedMenuItemElement;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return pf::make<KRXFeedComboMenuItemLayerElement>(element, merchant, parent);
    }

protected:
    ~KRXFeedComboMenuItemLayerElement() override = default;
};
