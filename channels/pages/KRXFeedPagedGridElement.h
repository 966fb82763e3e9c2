#pragma once

#include "channels/pages/KRXFeedElement.h"

// Grids shown a page at a time: its own "grid" children.
class KRXFeedPagedGridElement : public KRXFeedElement {
    KRX_FEED_ELEMENT(KRXFeedPagedGridElement, KRXFeedElement)

    const std::vector<pf::Ref<KRXFeedElement>>& grids() const { return _grids; }
    void setGrids(std::vector<pf::Ref<KRXFeedElement>> value) { _grids = std::move(value); }

protected:
    void appendOwnFields(KRXFeedFields& fields) const override;
    void appendChildElements(std::vector<pf::Ref<KRXFeedElement>>& children) const override;

private:
    std::vector<pf::Ref<KRXFeedElement>> _grids;
};
