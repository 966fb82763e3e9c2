#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "ui/controls/GXPagedView.h"

#include <vector>

class GXGridView;
class GXMerchant;
class KRXFeedElement;

// Serves a paged view whose pages are whole grids, from a paged-grid element or a list of page
// dictionaries; each grid is made when its page is first shown, and the selected row goes along
// from page to page. Main thread.
class KRXFeedPagedGridDataSource final : public pf::Object, public GXPagedViewDataSource, public GXPagedViewDelegate {
public:
    explicit KRXFeedPagedGridDataSource(pf::Ref<KRXFeedElement> element);
    KRXFeedPagedGridDataSource(pf::Value pages, pf::Ref<GXMerchant> merchant);

    const pf::Value& pages() const { return _pages; }
    const pf::Ref<GXMerchant>& merchant() const { return _merchant; }
    const pf::Ref<KRXFeedElement>& feedElement() const { return _feedElement; }

    uint32_t pageCountForPagedView(GXPagedView& view) override;
    // Null for a page outside the view and for a page that is no grid (tried again next time).
    pf::Ref<GXControl> pagedViewItemForPage(GXPagedView& view, uint32_t page) override;
    void pagedViewWillSwitchToPageAtIndexFromPageAtIndex(GXPagedView& view, uint32_t page, uint32_t from) override;
    // Going right starts the row at its first column, going left at its last.
    void pagedViewDidSwitchToPageAtIndexFromPageAtIndex(GXPagedView& view, uint32_t page, uint32_t from) override;

private:
    ~KRXFeedPagedGridDataSource() override = default;
    std::vector<pf::Ref<KRXFeedElement>> elementGrids() const;

    pf::Ref<KRXFeedElement> _feedElement;
    pf::Value _pages;
    pf::Ref<GXMerchant> _merchant;
    // One slot per page; empty until the page's grid is made.
    std::vector<pf::Ref<GXGridView>> _grids;
    int32_t _oldGridSelection = 0;
};
