#pragma once

#include "channels/pages/KRXFeedElement.h"

// The "styles" of a page root: named colours.
class KRXFeedStylesElement : public KRXFeedElement {
public:
    KRXFeedStylesElement(const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
                         KRXFeedElement* parent);
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent);

    // Style name to PFColor; null when the page named no usable colour.
    const pf::Value& styleKeyValues() const { return _styleKeyValues; }

protected:
    ~KRXFeedStylesElement() override = default;

private:
    pf::Value _styleKeyValues;
};
