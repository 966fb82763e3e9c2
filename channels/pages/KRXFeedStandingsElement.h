#pragma once

#include "channels/pages/KRXFeedHeaderElement.h"
#include "channels/pages/KRXFeedRootElement.h"

// The page "standings" of sports standings.
class KRXFeedStandingsElement : public KRXFeedRootElement {
    KRX_FEED_ELEMENT(KRXFeedStandingsElement, KRXFeedRootElement)

    const pf::Ref<KRXFeedHeaderElement>& header() const { return _header; }
    void setHeader(pf::Ref<KRXFeedHeaderElement> value) { _header = std::move(value); }
    const std::vector<pf::Ref<KRXFeedElement>>& standingsItems() const { return _standingsItems; }
    void setStandingsItems(std::vector<pf::Ref<KRXFeedElement>> value) {
        _standingsItems = std::move(value);
    }

protected:
    void appendOwnFields(KRXFeedFields& fields) const override;
    void appendChildElements(std::vector<pf::Ref<KRXFeedElement>>& children) const override;

private:
    pf::Ref<KRXFeedHeaderElement> _header;
    std::vector<pf::Ref<KRXFeedElement>> _standingsItems;
};
