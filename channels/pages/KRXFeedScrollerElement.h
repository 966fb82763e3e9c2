#pragma once

#include "channels/pages/KRXFeedRootElement.h"

class KRXFeedHeaderElement;

// The page "scroller": a header above a column of items.
class KRXFeedScrollerElement : public KRXFeedRootElement {
public:
    using KRXFeedRootElement::KRXFeedRootElement;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent);

    bool fixedHeader() const { return _fixedHeader; }
    int64_t topSpacerHeight() const { return _topSpacerHeight; }
    int64_t bottomSpacerHeight() const { return _bottomSpacerHeight; }
    // Null when `header` is missing, empty or does not start with a header element.
    const pf::Ref<KRXFeedHeaderElement>& header() const { return _header; }
    const std::vector<pf::Ref<KRXFeedElement>>& scrollerItems() const { return _scrollerItems; }

protected:
    ~KRXFeedScrollerElement() override;
    void readXMLElement(const KRXXMLElement& element) override;
    void appendOwnFields(KRXFeedFields& fields) const override;
    void appendChildElements(std::vector<pf::Ref<KRXFeedElement>>& children) const override;

private:
    bool _fixedHeader = false;
    int64_t _topSpacerHeight = 44;
    int64_t _bottomSpacerHeight = 44;
    pf::Ref<KRXFeedHeaderElement> _header;
    std::vector<pf::Ref<KRXFeedElement>> _scrollerItems;
};
