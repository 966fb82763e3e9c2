/*
 * Shows a markup collection element in a grid, a media shelf or a paged view, with one controller
 * for each kind of view. An update copies the element's items or sections into the controller,
 * turns the lockup and grid configurations into lengths on the view, and reloads it last. The view
 * then calls back into the controller as its data source, and each item's control is requested
 * from the shared factory only at that point. The callbacks read what the update stored, so the
 * items and counts have to be in place before the reload. The grid and the paged view show the
 * first section only, while the shelf keeps them all.
 */
#include "channels/markupapps/KRXCollectionViewControllers.h"

#include "channels/markupapps/KRXAppControlConfigurationFactory.h"
#include "channels/markupapps/KRXAppControlConversion.h"
#include "channels/markupapps/KRXAppControlFactory.h"
#include "channels/markupapps/KRXAppLayoutNames.h"
#include "channels/markupapps/KRXGridConfiguration.h"
#include "channels/markupapps/KRXLockupConfiguration.h"
#include "channels/markupapps/LKCollectionElementUtils.h"
#include "platform/markupkit/LKElementClasses.h"
#include "platform/services/KRXNormalization.h"
#include "ui/core/window/GXScreen.h"
#include "ui/lists/GXMediaShelfView.h"

#include <algorithm>
#include <cmath>

namespace {

// The items of a collection's first section.
std::vector<pf::Ref<LKViewElement>> firstSectionItems(const LKCollectionElement* collection) {
    // A null collection and one without sections both give an empty list, so front() is never
    // reached on an empty vector.
    if (!collection) return {};
    auto sections = collection->sections();
    return sections.empty() ? std::vector<pf::Ref<LKViewElement>>() : sections.front()->items();
}

// The lengths of a collection's items and rows, from its lockup and grid configurations. With
// no lockup configuration every lockup length is 0, with no grid configuration the row width.
struct CollectionLayout {
    // Decides which height sizes an item: the picture's for a tile, the whole bounding box's for
    // any other lockup.
    bool tile = false;
    double imageHeight = 0;        // points
    double boundingBoxHeight = 0;  // points
    double boundingBoxWidth = 0;   // points
    double rowWidth = 0;           // points
    float marginProductWidth = 0;
    bool allowsWrapping = false;
};

// Either configuration may be missing, and the zeros left behind have an effect later. A bounding
// box width of 0 makes KRXCollectionHorizontalGap give no value, so the view's gap is not touched;
// a row width of 0 makes the computed space negative or zero, which ends as a gap of 0.
CollectionLayout layoutOf(const pf::Ref<LKViewElement>& element) {
    auto factory = KRXAppControlConfigurationFactory::sharedInstance();
    CollectionLayout layout;
    if (auto lockup = factory->lockupConfigurationForViewElement(element)) {
        layout.tile = lockup->layout() == KRXAppLockupLayoutTile;
        layout.imageHeight = lockup->imageHeight();
        layout.boundingBoxHeight = lockup->boundingBoxHeight();
        layout.boundingBoxWidth = lockup->boundingBoxWidth();
    }
    if (auto grid = factory->gridConfigurationForViewElement(element)) {
        layout.rowWidth = grid->rowWidth();
        layout.marginProductWidth = grid->marginProductWidth();
        layout.allowsWrapping = grid->allowsWrapping();
    }
    return layout;
}

// The grids take item heights and row gaps in this normalised form, whereas the shelf's bounds are
// set from the height in points.
float normalizedHeight(double points) { return float(KRXNormFromHeight(points, kKRXReferenceResolutionScreen)); }

// The label a collection control speaks: the element's own, else that of its header's control.
std::string collectionLabel(const pf::Ref<LKViewElement>& element) {
    const std::string own = element->accessibilityText();
    if (!own.empty()) return own;
    // The fallback builds a control for the header just to read its label. Without a header the
    // control is null and the label is empty.
    auto header = KRXCollectionItemControl(element->elementForProperty("header"));
    return header ? header->accessibilityLabel() : std::string();
}

// A columnCount of 0 counts as not given and is replaced by the default for the collection. A
// negative count passes through, so callers that need an unsigned value clamp it themselves.
int64_t columnsOf(const LKCollectionElement& collection) {
    const int64_t columns = collection.valueForProperty("columnCount").intValue();
    return columns != 0 ? columns : defaultColumnCount(collection);
}

}  // namespace

// Spreads the width left over by the items across the spaces between them. A row of 1000 points
// with 5 items of 180 leaves 100 for 4 spaces, so 25 points each, which is then normalised. Items
// too wide for the row give 0 rather than a negative gap. An unknown item width gives no value,
// which callers take as leaving the view's gap alone.
std::optional<double> KRXCollectionHorizontalGap(double rowWidth, double itemWidth, int64_t columns) {
    if (itemWidth <= 0) return std::nullopt;
    if (columns <= 1) return 0.0;
    const double gap = (rowWidth - itemWidth * double(columns)) / double(columns - 1);
    return gap > 0 ? KRXNormFromWidth(gap, kKRXReferenceResolutionScreen) : 0.0;
}

// Gives null for a null item or when there is no shared factory, so callers can pass on the result
// of a failed lookup unchecked. No existing control is handed to the factory for reuse.
pf::Ref<GXControl> KRXCollectionItemControl(const pf::Ref<LKViewElement>& item) {
    KRXAppControlFactory* factory = KRXAppControlFactory::sharedInstance();
    if (!item || !factory) return nullptr;
    return toAppView(factory->controlForElementUsingControlForceRefresh(item, nullptr, false));
}

// Grid.

KRXGridViewController::KRXGridViewController() : _gridView(pf::make<GXGridView>()) {
    // The controller owns the view through a strong reference, so the view gets only weak ones
    // back; strong references both ways would keep the pair alive for good.
    _gridView->setDataSource(pf::IWeak<GXGridViewDataSource>(this));
    _gridView->setDelegate(pf::IWeak<GXGridViewDelegate>(this));
}

KRXGridViewController::~KRXGridViewController() = default;

pf::Ref<GXControl> KRXGridViewController::view() { return _gridView; }

void KRXGridViewController::updateWithViewElement(const pf::Ref<LKViewElement>& element) {
    auto collection = pf::dynamicCast<LKCollectionElement>(element);
    // An element of another class leaves the earlier items and settings in place, without a
    // reload.
    if (!collection) return;
    _items = firstSectionItems(collection.get());
    _columnCount = columnsOf(*collection);
    const CollectionLayout layout = layoutOf(element);
    _gridView->setNavigationBehavior(layout.allowsWrapping ? 1 : 0);
    _gridView->setVerticalMargins(layout.marginProductWidth);
    if (layout.tile) {
        // Tiles carry their titles below the picture, in the gap between the rows.
        const double d = layout.boundingBoxHeight - layout.imageHeight;
        // With a bounding box of 400 points and a picture of 300, the item height comes from 300
        // and the row gap from the other 100. A lockup that isn't a tile takes all 400 as its
        // height and has no gap.
        _gridView->setItemHeight(normalizedHeight(layout.imageHeight));
        _gridView->setVerticalGap(normalizedHeight(d));
        // Rescales the title height from the screen's drawing height to a height of 720 and rounds
        // down: 60 points on bounds 1080 high become 40.
        _gridView->setBottomMargin(float(std::floor(d * 720 / GXScreen::drawingBounds().size.height)));
    } else {
        _gridView->setItemHeight(normalizedHeight(layout.boundingBoxHeight));
        _gridView->setVerticalGap(0);
    }
    if (auto gap = KRXCollectionHorizontalGap(layout.rowWidth, layout.boundingBoxWidth, _columnCount))
        _gridView->setHorizontalGap(float(*gap));
    _gridView->setAccessibilityLabel(collectionLabel(element));
    _gridView->reload();
}

std::optional<pf::Ref<GXControl>> KRXGridViewController::gridItemAtIndex(GXGridView&, int32_t index) {
    // Out of range, the answer is an optional that holds a null control, not an empty optional as
    // for the item ID below.
    if (index < 0 || size_t(index) >= _items.size()) return pf::Ref<GXControl>();
    return KRXCollectionItemControl(_items[size_t(index)]);
}

std::optional<std::string> KRXGridViewController::gridItemIDAtIndex(GXGridView&, int32_t index) {
    if (index < 0 || size_t(index) >= _items.size()) return std::nullopt;
    return _items[size_t(index)]->elementID();
}

// Searches from the front, so the first of several items with the same ID is found. An unknown ID
// gives GXNotFound inside the optional.
std::optional<int32_t> KRXGridViewController::gridIndexForItemID(GXGridView&, const std::string& itemID) {
    for (size_t i = 0; i < _items.size(); ++i)
        if (_items[i]->elementID() == itemID) return int32_t(i);
    return GXNotFound;
}

// Shelf.

KRXShelfViewController::KRXShelfViewController() : _shelfView(pf::make<GXMediaShelfView>()) {
    _shelfView->setDataSource(pf::IWeak<GXMediaShelfViewDataSource>(this));
    _shelfView->setDelegate(pf::IWeak<GXMediaShelfViewDelegate>(this));
}

KRXShelfViewController::~KRXShelfViewController() = default;

pf::Ref<GXControl> KRXShelfViewController::view() { return _shelfView; }

void KRXShelfViewController::updateWithViewElement(const pf::Ref<LKViewElement>& element) {
    auto collection = pf::dynamicCast<LKCollectionElement>(element);
    if (!collection) return;
    _sections = collection->sections();
    const int64_t columns = columnsOf(*collection);
    const CollectionLayout layout = layoutOf(element);
    _shelfView->setColumnCount(int32_t(columns));
    _shelfView->setCoverflowMargin(layout.marginProductWidth);
    _shelfView->setCentered(element->boolForProperty("isCentered"));
    // Only the height is given here; the width stays 0.
    _shelfView->setBounds(pf::Rect(0, 0, 0, layout.boundingBoxHeight));
    if (auto gap = KRXCollectionHorizontalGap(layout.rowWidth, layout.boundingBoxWidth, columns))
        _shelfView->setHorizontalGap(*gap);
    _shelfView->setAccessibilityLabel(collectionLabel(element));
    _shelfView->reloadData();
}

// Turns a section and row into an item, or null when either is out of range. The control and item
// ID callbacks both go through it, so they agree on which paths exist.
pf::Ref<LKViewElement> KRXShelfViewController::itemAt(int32_t section, int32_t row) const {
    if (section < 0 || size_t(section) >= _sections.size() || row < 0) return nullptr;
    auto items = _sections[size_t(section)]->items();
    return size_t(row) < items.size() ? items[size_t(row)] : nullptr;
}

std::optional<int32_t> KRXShelfViewController::numberOfSectionsInMediaShelf(GXMediaShelfView&) {
    return int32_t(_sections.size());
}

// Each section is a single run of items, so its number of columns is its item count, not the
// columnCount set on the shelf in the update. The row of an index path is then the position in
// that run.
std::optional<int32_t> KRXShelfViewController::mediaShelfNumberOfColumnsInSection(GXMediaShelfView&, int32_t section) {
    if (section < 0 || size_t(section) >= _sections.size()) return 0;
    return int32_t(_sections[size_t(section)]->items().size());
}

std::optional<pf::Ref<GXControl>> KRXShelfViewController::mediaShelfItemAtIndexPath(GXMediaShelfView&,
                                                                                   const pf::IndexPath& path) {
    return KRXCollectionItemControl(itemAt(path.section(), path.row()));
}

// Every section gets a null header control; the element's own header serves here only as a source
// for the spoken label.
std::optional<pf::Ref<GXControl>> KRXShelfViewController::mediaShelfSectionHeaderForSection(GXMediaShelfView&, int32_t) {
    return pf::Ref<GXControl>();
}

std::optional<pf::Ref<GXControl>> KRXShelfViewController::mediaShelfTitleForSectionAtIndex(GXMediaShelfView&, int32_t) {
    return pf::Ref<GXControl>();
}

std::optional<std::string> KRXShelfViewController::mediaShelfItemIDForIndexPath(GXMediaShelfView&,
                                                                               const pf::IndexPath& path) {
    auto item = itemAt(path.section(), path.row());
    if (!item) return std::nullopt;
    return item->elementID();
}

std::optional<pf::Ref<pf::IndexPath>> KRXShelfViewController::mediaShelfIndexPathForItemID(GXMediaShelfView&,
                                                                                          const std::string& itemID) {
    return KRXIndexPathForItemIDInSections(_sections, itemID);
}

// Gives null when no section holds the ID.
pf::Ref<pf::IndexPath> KRXIndexPathForItemIDInSections(const std::vector<pf::Ref<LKSectionElement>>& sections,
                                                       const std::string& itemID) {
    pf::Ref<pf::IndexPath> found;
    for (size_t section = 0; section < sections.size(); ++section) {
        auto items = sections[section]->items();
        for (size_t row = 0; row < items.size(); ++row) {
            if (items[row]->elementID() != itemID) continue;
            // A later section's match wins over an earlier one.
            found = pf::IndexPath::make(int32_t(section), int32_t(row));
            // Within one section the first match counts. With the ID at rows 1 and 3 of section 0
            // and at row 2 of section 1, the result is section 1, row 2.
            break;
        }
    }
    return found;
}

// Paged grid.

KRXPagedGridViewController::KRXPagedGridViewController() : _pagedView(pf::make<GXPagedView>()) {
    _pagedView->setDataSource(pf::IWeak<GXPagedViewDataSource>(this));
    _pagedView->setDelegate(pf::IWeak<GXPagedViewDelegate>(this));
}

KRXPagedGridViewController::~KRXPagedGridViewController() = default;

pf::Ref<GXControl> KRXPagedGridViewController::view() { return _pagedView; }

void KRXPagedGridViewController::updateWithViewElement(const pf::Ref<LKViewElement>& element) {
    auto collection = pf::dynamicCast<LKCollectionElement>(element);
    if (!collection) return;
    _items = firstSectionItems(collection.get());
    // The count is stored unsigned, so a negative value is raised to 0 first; otherwise -1 would
    // turn into a huge number of columns.
    _columnCount = uint32_t(std::max<int64_t>(0, columnsOf(*collection)));
    const int64_t rows = collection->valueForProperty("rowCount").intValue();
    _rowCount = uint32_t(std::max<int64_t>(0, rows != 0 ? rows : defaultRowCount(*collection)));
    // A row remembered from the earlier items must not be applied to the new ones.
    _selectedRow = GXNotFound;
    const CollectionLayout layout = layoutOf(element);
    // These lengths are kept because the page grids are built later, when the paged view asks for
    // them.
    _itemWidth = layout.boundingBoxWidth;
    _marginProductWidth = layout.marginProductWidth;
    _rowWidth = layout.rowWidth;
    if (layout.tile) {
        _itemHeight = normalizedHeight(layout.imageHeight);
        _gapHeight = normalizedHeight(layout.boundingBoxHeight - layout.imageHeight);
    } else {
        _itemHeight = normalizedHeight(layout.boundingBoxHeight);
        _gapHeight = 0;
    }
    // A collection that fits on one page leaves the preferred height as it was.
    if (_items.size() > size_t(pageSize()))
        _pagedView->setPreferredContentHeight(KRXNormFromHeight(layout.boundingBoxHeight * _rowCount,
                                                                kKRXReferenceResolutionScreen));
    _pagedView->setAccessibilityLabel(collectionLabel(element));
    _pagedView->reloadData();
}

uint32_t KRXPagedGridViewController::pageCountForPagedView(GXPagedView&) {
    // Zero columns or rows mean no pages, and the check also keeps the division below from
    // dividing by zero.
    if (pageSize() == 0) return 0;
    // A partly filled last page counts as a page: 17 items at 8 to a page give 2.125, rounded up
    // to 3.
    return uint32_t(std::ceil(double(_items.size()) / double(pageSize())));
}

pf::Ref<GXControl> KRXPagedGridViewController::pagedViewItemForPage(GXPagedView& view, uint32_t page) {
    if (page >= pageCountForPagedView(view)) return nullptr;
    auto grid = pf::make<GXGridView>();
    grid->setInhibitsScrollFocusForChildren(true);
    grid->setVerticalMargins(_marginProductWidth);
    grid->setVerticalGap(_gapHeight);
    grid->setItemHeight(_itemHeight);
    grid->setDataSource(pf::IWeak<GXGridViewDataSource>(this));
    // All page grids share this controller as data source, so each carries the index of its first
    // item to tell them apart. Page 2 with 4 columns and 2 rows starts at item 16. Widening the
    // page first keeps the product in 64 bits.
    grid->setObject(pf::Value(int64_t(page) * _columnCount * _rowCount));
    if (auto gap = KRXCollectionHorizontalGap(_rowWidth, _itemWidth, _columnCount)) grid->setHorizontalGap(float(*gap));
    return grid;
}

// Remembers the selected row while the old page is still the current content; the callback after
// the switch uses it to stay on that row. With 4 columns, index 7 is in row 1.
void KRXPagedGridViewController::pagedViewWillSwitchToPageAtIndexFromPageAtIndex(GXPagedView& view, uint32_t,
                                                                                 uint32_t) {
    auto* grid = dynamic_cast<GXGridView*>(view.currentContent());
    if (!grid || _columnCount == 0) return;
    const int32_t selected = grid->selectedIndex();
    _selectedRow = selected == GXNotFound || selected < 0 ? GXNotFound : uint32_t(selected) / _columnCount;
}

void KRXPagedGridViewController::pagedViewDidSwitchToPageAtIndexFromPageAtIndex(GXPagedView& view, uint32_t page,
                                                                                uint32_t from) {
    if (_selectedRow == GXNotFound) return;
    auto* grid = dynamic_cast<GXGridView*>(view.currentContent());
    const uint32_t savedRow = _selectedRow;
    // Cleared before the early return below, so a row is used for one switch at most.
    _selectedRow = GXNotFound;
    if (!grid || _columnCount == 0) return;
    const uint32_t count = uint32_t(std::max(0, grid->dataCount()));
    const uint32_t fullRows = count / _columnCount;
    // Moving to a later page enters at the first column, moving to an earlier one at the last, so
    // the selection carries on from the edge it left.
    const uint32_t column = page > from ? 0 : _columnCount - 1;
    grid->setSelection(int32_t(std::min(column + std::min(savedRow, fullRows) * _columnCount, count)));
}

// The last page may be short: with 17 items and a page size of 8, the grid that starts at 16 holds
// one item.
std::optional<int32_t> KRXPagedGridViewController::numberOfItemsInGrid(GXGridView& grid) {
    const int64_t first = grid.object().intValue();
    if (first < 0 || size_t(first) >= _items.size()) return 0;
    return int32_t(std::min<size_t>(pageSize(), _items.size() - size_t(first)));
}

std::optional<pf::Ref<GXControl>> KRXPagedGridViewController::gridItemAtIndex(GXGridView& grid, int32_t index) {
    // The grid's index counts from its own page, so the page's first item is added: index 3 on a
    // page starting at 8 is item 11.
    const int64_t at = grid.object().intValue() + index;
    if (index < 0 || at < 0 || size_t(at) >= _items.size()) return pf::Ref<GXControl>();
    return KRXCollectionItemControl(_items[size_t(at)]);
}
