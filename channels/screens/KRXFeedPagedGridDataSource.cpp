#include "channels/screens/KRXFeedPagedGridDataSource.h"

#include "channels/pages/KRXFeedPagedGridElement.h"
#include "channels/screens/KRXFeedControlFactory.h"
#include "channels/script/KRXFeedMerchant.h"
#include "channels/script/KRXInstallableResourceManager.h"
#include "merchants/GXMerchant.h"
#include "platform/services/KRXLog.h"
#include "ui/lists/GXGridView.h"

#include <algorithm>

KRXFeedPagedGridDataSource::KRXFeedPagedGridDataSource(pf::Ref<KRXFeedElement> element)
    : _feedElement(std::move(element)) {
    if (_feedElement) _merchant = _feedElement->merchant();
    _grids.resize(elementGrids().size());
}

KRXFeedPagedGridDataSource::KRXFeedPagedGridDataSource(pf::Value pages, pf::Ref<GXMerchant> merchant)
    : _pages(std::move(pages)), _merchant(std::move(merchant)) {
    _grids.resize(_pages.count());
}

std::vector<pf::Ref<KRXFeedElement>> KRXFeedPagedGridDataSource::elementGrids() const {
    auto* paged = dynamic_cast<KRXFeedPagedGridElement*>(_feedElement.get());
    return paged ? paged->grids() : std::vector<pf::Ref<KRXFeedElement>>{};
}

uint32_t KRXFeedPagedGridDataSource::pageCountForPagedView(GXPagedView&) { return uint32_t(_grids.size()); }

pf::Ref<GXControl> KRXFeedPagedGridDataSource::pagedViewItemForPage(GXPagedView&, uint32_t page) {
    if (page >= _grids.size()) return nullptr;
    if (_grids[page]) return _grids[page];
    pf::Ref<GXControl> control;
    pf::Ref<KRXFeedElement> element;
    if (_feedElement) {
        const std::vector<pf::Ref<KRXFeedElement>> grids = elementGrids();
        if (page < grids.size()) element = grids[page];
        if (element) control = KRXFeedControlFactory::controlForFeedElement(*element);
    } else {
        control = KRXFeedControlFactory::controlForDictionaryMerchant(_pages[page], _merchant);
    }
    pf::Ref<GXGridView> grid = pf::dynamicCast<GXGridView>(control);
    if (!grid) {
        if (element)
            _KRXLog(4, kKRXFeedParserLog, "paged grid has a non-grid page: %@", element->type());
        else
            _KRXLog(4, kKRXFeedParserLog, "paged grid has a non-grid page: %@", _pages[page]);
        return nullptr;
    }
    grid->setInhibitsScrollFocusForChildren(true);
    grid->setNavigationBehavior(0);
    _grids[page] = grid;
    return grid;
}

void KRXFeedPagedGridDataSource::pagedViewWillSwitchToPageAtIndexFromPageAtIndex(GXPagedView&, uint32_t,
                                                                                 uint32_t from) {
    if (from < _grids.size() && _grids[from]) _oldGridSelection = _grids[from]->selection();
}

void KRXFeedPagedGridDataSource::pagedViewDidSwitchToPageAtIndexFromPageAtIndex(GXPagedView&, uint32_t page,
                                                                                uint32_t from) {
    if (page >= _grids.size() || !_grids[page]) return;
    GXGridView& grid = *_grids[page];
    // A grid of no columns still has rows of one.
    const int32_t columns = std::max(1, grid.numberOfColumns());
    const int32_t old = std::max(0, _oldGridSelection);
    const int32_t rowStart = old - old % columns;
    int32_t selection = page > from ? rowStart : rowStart + columns - 1;
    const int32_t count = grid.dataCount();
    if (selection >= count) selection = count > 0 ? ((count - 1) / columns) * columns : 0;
    grid.setSelection(selection);
    grid.updatePersistentSavedSelection();
}
