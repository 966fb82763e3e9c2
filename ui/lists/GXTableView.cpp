/*
 * Builds a grid of controls from a data source and places it with sizes from a delegate. Setting a
 * source only marks the table; a later layout or query runs reload(), which fetches the items,
 * wraps them in GXTableRow objects and asks for layout. The table then stacks its rows from the
 * top down, and each row centres its own items. When there is a header it sits at index 0 of
 * _rows, so data row numbers are counted from the entry after it.
 */
#include "ui/lists/GXTableView.h"

#include "ui/core/accessibility/GXAXJoinLabels.h"
#include "platform/services/KRXImage.h"
#include "ui/controls/GXAsyncImageControl.h"

#include <cmath>
#include <numeric>

namespace {

pf::Rect rounded(const pf::Rect& r) {
    return {std::round(r.origin.x), std::round(r.origin.y), std::round(r.size.width), std::round(r.size.height)};
}

}  // namespace

GXTableView::GXTableView() = default;
GXTableView::~GXTableView() = default;

void GXTableView::setDataSource(pf::IWeak<GXTableViewDataSource> dataSource) {
    _dataSource = std::move(dataSource);
    _reloadNeeded = true;
}

void GXTableView::reload() {
    // Building the rows fills the width cache, so the cache is cleared afterwards and the next
    // size query asks the delegate afresh.
    _createRows();
    _widthValuesCached = false;
    _widthValuesCache.clear();
    _reloadNeeded = false;
    setNeedsLayout();
}

void GXTableView::_reloadIfNeeded() {
    if (_reloadNeeded) reload();
}

const std::vector<double>& GXTableView::_widthValues() {
    if (_widthValuesCached) return _widthValuesCache;
    _widthValuesCache.clear();
    auto source = dataSource();
    auto delegate = this->delegate();
    if (source && delegate) {
        int32_t columns = source->numberOfColumnsInTableView(*this);
        for (int32_t i = 0; i < columns; ++i) _widthValuesCache.push_back(delegate->tableViewWidthForColumn(*this, i));
    }
    _widthValuesCached = true;
    return _widthValuesCache;
}

void GXTableView::_createRows() {
    // The source is called many times below and could release the table; this reference keeps it
    // alive until the rows are in place.
    pf::Ref<GXTableView> protectedThis(this);
    std::vector<pf::Ref<GXTableRow>> rows;
    _showingHeader = false;
    if (auto source = dataSource()) {
        int32_t rowCount = source->numberOfRowsInTableView(*this);
        int32_t columns = source->numberOfColumnsInTableView(*this);
        int32_t headerColumns = source->numberOfHeaderColumnsInTableView(*this);
        std::vector<pf::Ref<GXControl>> headerItems;
        std::vector<double> headerWidths;
        for (int32_t i = 0; i < headerColumns; ++i) {
            auto header = source->tableViewHeaderForColumn(*this, i);
            headerItems.push_back(header.value_or(nullptr));
            if (header) headerWidths.push_back(source->tableViewWidthForHeaderColumn(*this, i));
        }
        if (!headerItems.empty()) {
            rows.push_back(GXTableRow::tableRowWithItemsWidthValues(headerItems, headerWidths));
            _showingHeader = true;
        }
        // The widths are asked again for the new rows.
        _widthValuesCached = false;
        for (int32_t r = 0; r < rowCount; ++r) {
            std::vector<pf::Ref<GXControl>> items;
            for (int32_t c = 0; c < columns; ++c) items.push_back(source->tableViewItemForRowInColumn(*this, r, c));
            rows.push_back(GXTableRow::tableRowWithItemsWidthValues(std::move(items), _widthValues()));
        }
    }
    // The old rows leave only once the new set is complete, so rows() still gives the old ones
    // while the source is being asked.
    for (auto& row : _rows) row->removeFromSuperview();
    _rows = std::move(rows);
    for (auto& row : _rows) addSubview(row);
}

double GXTableView::headerYOrigin() {
    _reloadIfNeeded();
    auto delegate = this->delegate();
    if (!_showingHeader || !delegate) return 0;
    pf::Rect b = bounds();
    // With bounds from 0 to 200 and a header 30 high this gives 170.
    return b.origin.y + b.size.height - delegate->headerHeightForTableView(*this);
}

pf::Size GXTableView::sizeThatFits(pf::Size proposed) const {
    // The query is const but may have to build the rows and fill the width cache first.
    auto* self = const_cast<GXTableView*>(this);
    self->_reloadIfNeeded();
    auto delegate = this->delegate();
    if (_rows.empty() || !delegate) return proposed;
    const auto& widths = self->_widthValues();
    double width = std::accumulate(widths.begin(), widths.end(), 0.0);
    double height = _showingHeader ? delegate->headerHeightForTableView(*self) : 0;
    // Column widths of 100 and 50, a header of 20 and three data rows of 30 give 150 by 110. The
    // header is taken off the count because the delegate numbers data rows from 0.
    size_t dataRows = _rows.size() - (_showingHeader ? 1 : 0);
    for (size_t i = 0; i < dataRows; ++i) height += delegate->tableViewHeightForRow(*self, int32_t(i));
    return {width, height};
}

void GXTableView::layoutSubcontrols() {
    _reloadIfNeeded();
    auto delegate = this->delegate();
    if (!delegate) return;
    pf::Size size = bounds().size;
    // y is the lower edge of the row placed last, starting at the top. In a height of 200, a
    // header of 30 lies at 170 and a first data row of 40 at 130.
    double y = size.height;
    size_t first = 0;
    if (_showingHeader && !_rows.empty()) {
        double hh = delegate->headerHeightForTableView(*this);
        double width = _rows[0]->sizeThatFits(size).width;
        _rows[0]->setFrame(rounded({0, size.height - hh, width, hh}));
        y = _rows[0]->frame().origin.y;
        first = 1;
    }
    for (size_t i = first; i < _rows.size(); ++i) {
        double height = delegate->tableViewHeightForRow(*this, int32_t(i - first));
        double width = _rows[i]->sizeThatFits(size).width;
        _rows[i]->setFrame(rounded({0, y - height, width, height}));
        // Taking the edge back from the frame makes the next row start from the rounded position,
        // not from the fractional one.
        y = _rows[i]->frame().origin.y;
    }
}

std::string GXTableView::accessibilityLabel() const {
    auto* self = const_cast<GXTableView*>(this);
    auto source = dataSource();
    if (!source) return {};
    int32_t headerColumns = source->numberOfHeaderColumnsInTableView(*self);
    // Without a header in column 0 the table has no label of its own.
    if (headerColumns < 1 || !source->tableViewHeaderForColumn(*self, 0)) return {};
    self->_reloadIfNeeded();
    std::vector<std::string> labels;
    size_t first = _showingHeader ? 1 : 0;
    // The larger count covers a header wider than the data and the reverse; the index checks below
    // pass over the cells that the shorter rows lack.
    size_t columns = size_t(std::max(headerColumns, source->numberOfColumnsInTableView(*self)));
    // Labels run down each column, not along the rows: headers A and B over the rows 1, 2 and 3, 4
    // are joined as A, 1, 3, B, 2, 4. Empty cells and, in data rows, asynchronous images are left
    // out.
    for (size_t c = 0; c < columns; ++c) {
        if (_showingHeader && c < _rows[0]->items().size() && _rows[0]->items()[c])
            labels.push_back(_rows[0]->items()[c]->accessibilityLabel());
        for (size_t r = first; r < _rows.size(); ++r) {
            const auto& items = _rows[r]->items();
            if (c >= items.size() || !items[c] || dynamic_cast<GXAsyncImageControl*>(items[c].get())) continue;
            labels.push_back(items[c]->accessibilityLabel());
        }
    }
    return GXAXJoinLabels(labels);
}

GXTableRow::GXTableRow(std::vector<pf::Ref<GXControl>> items, std::vector<double> widthValues)
    : _items(std::move(items)), _widthValues(std::move(widthValues)) {}

GXTableRow::~GXTableRow() = default;

pf::Ref<GXTableRow> GXTableRow::tableRowWithItemsWidthValues(std::vector<pf::Ref<GXControl>> items,
                                                             std::vector<double> widthValues) {
    return pf::make<GXTableRow>(std::move(items), std::move(widthValues));
}

pf::Size GXTableRow::sizeThatFits(pf::Size proposed) const {
    return {std::accumulate(_widthValues.begin(), _widthValues.end(), 0.0), proposed.height};
}

void GXTableRow::layoutSubcontrols() {
    double h = bounds().size.height, x = 0;
    for (size_t i = 0; i < _items.size(); ++i) {
        // An item beyond the given widths gets a column of width 0 and is centred on its left
        // edge.
        double w = i < _widthValues.size() ? _widthValues[i] : 0;
        if (const auto& item = _items[i]) {
            // The item keeps its present size, apart from rounding, so it must be sized before
            // this layout. An item 40 wide in a first column of 100 goes to x = 30.
            pf::Size size = item->bounds().size;
            item->setFrame(rounded({x + (w - size.width) / 2, (h - size.height) / 2, size.width, size.height}));
            // Layout can run repeatedly; an item that is already a child is not added again.
            if (item->superview() != this) addSubview(item);
        }
        x += w;
    }
}
