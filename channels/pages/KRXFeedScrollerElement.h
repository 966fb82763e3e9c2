#pragma once

#include "channels/pages/KRXFeedRootElement.h"

class KRXFeedHeaderElement;

// The page "scroller": a header above a column of items.
class KRXFeedScrollerElement : public KRXFeedRootElement {
public:
    KRXFeedScrollerElement(const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
                           KRXFeedElement* parent);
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

private:
    bool _fixedHeader;
    int64_t _topSpacerHeight;
    int64_t _bottomSpacerHeight;
    pf::Ref<KRXFeedHeaderElement> _header;
    std::vector<pf::Ref<KRXFeedElement>> _scrollerItems;
};
