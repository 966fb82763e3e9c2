#pragma once

#include "channels/pages/KRXFeedElement.h"

// The "styles" of a page root: named colours.
class KRXFeedStylesElement : public KRXFeedElement {
public:
    using KRXFeedElement::KRXFeedElement;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent);

    // Style name to PFColor; null when the page named no usable colour.
    const pf::Value& styleKeyValues() const { return _styleKeyValues; }

protected:
    ~KRXFeedStylesElement() override = default;
    void readXMLElement(const KRXXMLElement& element) override;
    void appendOwnFields(KRXFeedFields& fields) const override;
    void appendChildElements(std::vector<pf::Ref<KRXFeedElement>>& children) const override;

private:
    pf::Value _styleKeyValues;
};
