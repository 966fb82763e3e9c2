#pragma once

#include "channels/markupapps/KRXSubviewController.h"
#include "platform/base/Object.h"
#include "ui/controls/GXPagedView.h"
#include "ui/lists/GXGridView.h"
#include "ui/lists/GXListControlInterface.h"
#include "ui/lists/GXMediaShelfViewDataSource.h"
#include "ui/lists/GXMediaShelfViewDelegate.h"

#include <cstdint>
#include <optional>
#include <vector>

class GXMediaShelfView;
class LKSectionElement;
class LKViewElement;

// The collection elements of a markup document shown by the framework's collection controls.
// Each controller feeds its control and asks the control factory for an item's control only
// when the control asks for that item, every time afresh: nothing is cached here, so the
// controls of rows off screen cost nothing. Main thread.

// The horizontal gap (a normalised width) that spreads `columns` items of `itemWidth` points
// over a row of `rowWidth` points; none when the items have no width. With one column no gap
// lies between items, and items wider than the row get none either.
std::optional<double> KRXCollectionHorizontalGap(double rowWidth, double itemWidth, int64_t columns);

// A grid element in a grid view.
class KRXGridViewController final : public pf::Object,
                                    public KRXSubviewController,
                                    public GXGridViewDataSource,
                                    public GXGridViewDelegate {
public:
    KRXGridViewController();

    void updateWithViewElement(const pf::Ref<LKViewElement>& element);
    pf::Ref<GXControl> view() override;
    const pf::Ref<GXGridView>& gridView() const { return _gridView; }
    const std::vector<pf::Ref<LKViewElement>>& items() const { return _items; }
    int64_t columnCount() const { return _columnCount; }

    std::optional<int32_t> numberOfItemsInGrid(GXGridView&) override { return int32_t(_items.size()); }
    std::optional<int32_t> numberOfColumnsInGrid(GXGridView&) override { return int32_t(_columnCount); }
    std::optional<pf::Ref<GXControl>> gridItemAtIndex(GXGridView&, int32_t index) override;
    std::optional<std::string> gridItemIDAtIndex(GXGridView&, int32_t index) override;
    std::optional<int32_t> gridIndexForItemID(GXGridView&, const std::string& itemID) override;

private:
    ~KRXGridViewController() override;

    pf::Ref<GXGridView> _gridView;
    std::vector<pf::Ref<LKViewElement>> _items;
    int64_t _columnCount = 0;
};

// A shelf element in a media shelf; shelves show no section headers or titles.
class KRXShelfViewController final : public pf::Object,
                                     public KRXSubviewController,
                                     public GXMediaShelfViewDataSource,
                                     public GXMediaShelfViewDelegate {
public:
    KRXShelfViewController();

    void updateWithViewElement(const pf::Ref<LKViewElement>& element);
    pf::Ref<GXControl> view() override;
    const pf::Ref<GXMediaShelfView>& shelfView() const { return _shelfView; }

    std::optional<int32_t> numberOfSectionsInMediaShelf(GXMediaShelfView&) override;
    std::optional<int32_t> mediaShelfNumberOfColumnsInSection(GXMediaShelfView&, int32_t section) override;
    std::optional<pf::Ref<GXControl>> mediaShelfItemAtIndexPath(GXMediaShelfView&, const pf::IndexPath& path) override;
    std::optional<pf::Ref<GXControl>> mediaShelfSectionHeaderForSection(GXMediaShelfView&, int32_t) override;
    std::optional<pf::Ref<GXControl>> mediaShelfTitleForSectionAtIndex(GXMediaShelfView&, int32_t) override;
    std::optional<std::string> mediaShelfItemIDForIndexPath(GXMediaShelfView&, const pf::IndexPath& path) override;
    std::optional<pf::Ref<pf::IndexPath>> mediaShelfIndexPathForItemID(GXMediaShelfView&, const std::string& itemID) override;

private:
    ~KRXShelfViewController() override;
    pf::Ref<LKViewElement> itemAt(int32_t section, int32_t row) const;

    pf::Ref<GXMediaShelfView> _shelfView;
    std::vector<pf::Ref<LKSectionElement>> _sections;
};

// A paged grid element: a paged view whose pages are grids of rowCount x columnCount items,
// made when the paged view asks for a page. A page turn keeps the selected row, landing on the
// first column when moving right and on the last when moving left.
class KRXPagedGridViewController final : public pf::Object,
                                         public KRXSubviewController,
                                         public GXPagedViewDataSource,
                                         public GXPagedViewDelegate,
                                         public GXGridViewDataSource {
public:
    KRXPagedGridViewController();

    void updateWithViewElement(const pf::Ref<LKViewElement>& element);
    pf::Ref<GXControl> view() override;
    const pf::Ref<GXPagedView>& pagedView() const { return _pagedView; }
    uint32_t columnCount() const { return _columnCount; }
    uint32_t rowCount() const { return _rowCount; }

    uint32_t pageCountForPagedView(GXPagedView&) override;
    pf::Ref<GXControl> pagedViewItemForPage(GXPagedView&, uint32_t page) override;
    void pagedViewWillSwitchToPageAtIndexFromPageAtIndex(GXPagedView& view, uint32_t page, uint32_t from) override;
    void pagedViewDidSwitchToPageAtIndexFromPageAtIndex(GXPagedView& view, uint32_t page, uint32_t from) override;

    // Of a page grid, whose object is the number of its first item.
    std::optional<int32_t> numberOfItemsInGrid(GXGridView& grid) override;
    std::optional<int32_t> numberOfColumnsInGrid(GXGridView&) override { return int32_t(_columnCount); }
    std::optional<pf::Ref<GXControl>> gridItemAtIndex(GXGridView& grid, int32_t index) override;

private:
    ~KRXPagedGridViewController() override;
    uint32_t pageSize() const { return _rowCount * _columnCount; }

    pf::Ref<GXPagedView> _pagedView;
    std::vector<pf::Ref<LKViewElement>> _items;
    uint32_t _columnCount = 0;
    uint32_t _rowCount = 0;
    double _rowWidth = 0;  // points
    float _marginProductWidth = 0;
    float _gapHeight = 0;   // normalised
    float _itemHeight = 0;  // normalised
    double _itemWidth = 0;  // points
    uint32_t _selectedRow = GXNotFound;
};

// The index path of the item with that ID: sections in order, the first match within a
// section, a later section's match replacing an earlier one; none when nothing matches.
pf::Ref<pf::IndexPath> KRXIndexPathForItemIDInSections(const std::vector<pf::Ref<LKSectionElement>>& sections,
                                                       const std::string& itemID);

// The control the factory makes for an item of a collection, as the control to show.
pf::Ref<GXControl> KRXCollectionItemControl(const pf::Ref<LKViewElement>& item);
