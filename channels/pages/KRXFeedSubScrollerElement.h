#pragma once

#include "channels/pages/KRXFeedElement.h"
#include "channels/pages/KRXFeedHeaderElement.h"

// A scroller used as a preview, "scrollerPreview".
class KRXFeedSubScrollerElement : public KRXFeedElement {
    KRX_FEED_ELEMENT(KRXFeedSubScrollerElement, KRXFeedElement)

    const pf::Ref<KRXFeedHeaderElement>& header() const { return _header; }
    void setHeader(pf::Ref<KRXFeedHeaderElement> value) { _header = std::move(value); }
    const std::vector<pf::Ref<KRXFeedElement>>& scrollerItems() const { return _scrollerItems; }
    void setScrollerItems(std::vector<pf::Ref<KRXFeedElement>> value) {
        _scrollerItems = std::move(value);
    }

protected:
    void appendOwnFields(KRXFeedFields& fields) const override;
    void appendChildElements(std::vector<pf::Ref<KRXFeedElement>>& children) const override;

private:
    pf::Ref<KRXFeedHeaderElement> _header;
    std::vector<pf::Ref<KRXFeedElement>> _scrollerItems;
};
