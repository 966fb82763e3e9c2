/*
 * Shows a data source's items as rows of cells laid from the top down, keeping as children just
 * the rows the scroll view shows plus those around the focused item. The item at `_range.location
 * + i` is child `i`, and `_range` starts at the first item of a row; layout, focus, editing and
 * loading rely on this pairing. A layout runs a pending reload, walks from the old range to the
 * visible rectangle, reuses the overlapping children, sets frames and starts a chain that loads
 * cells one at a time and displays them row by row. Edit mode moves the selected item by swapping
 * neighbouring children, queueing events while a swap animates.
 */
#include "ui/lists/GXGridView.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/GeometryValue.h"
#include "platform/graphics/KeyframeAnimation.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "platform/graphics/PFColor.h"
#include "platform/graphics/PFLayer.h"
#include "platform/graphics/TimingFunction.h"
#include "platform/graphics/Transaction.h"
#include "platform/services/KRXNormalization.h"
#include "ui/controls/GXContainerViewDataCache.h"
#include "ui/core/accessibility/GXSayline.h"
#include "ui/controls/GXScrollControl.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/window/GXWindow.h"
#include "ui/lists/GXContainerCellDisplay.h"
#include "ui/lists/GXCursorControl.h"
#include "ui/lists/GXMenuSavedState.h"
#include "ui/widgets/KRXAnimations.h"

#include <algorithm>
#include <cmath>

namespace {

// The 720-line design pixels of a vertical margin, in pixels of the current interface.
float marginPixels(float designPixels) {
    // Example: a margin of 36 on an interface 1080 pixels high becomes 36 * 1080 / 720 = 54.
    return float(designPixels * GXWindow::interfaceFrame().size.height / 720.0);
}

}  // namespace

GXGridView::GXGridView() { setUp(); }

// Runs `setUp` first, so the values read from the layout replace its defaults. The side margins go
// through their setters, which clamp them, while the gaps and item height are stored as given
// after normalising.
GXGridView::GXGridView(const pf::Value& layout) : GXControl(layout) {
    setUp();
    _horizontalGap = float(KRXNormFromWidth(layout["horizontalGap"].doubleValue(),
                                            kKRXReferenceResolution720));
    _verticalGap = float(KRXNormFromHeight(layout["verticalGap"].doubleValue(),
                                           kKRXReferenceResolution720));
    _itemHeight = float(KRXNormFromHeight(layout["itemHeight"].doubleValue(),
                                          kKRXReferenceResolution720));
    setLeftMargin(float(layout["leftMargin"].doubleValue()));
    setRightMargin(float(layout["rightMargin"].doubleValue()));
}

// Shared by both constructors. An empty data cache exists from the start, so the item and column
// counts read as whatever a new cache holds until the first reload fills it.
void GXGridView::setUp() {
    _dataCache = pf::make<GXContainerViewDataCache>();
    _mode = 1;
    _horizontalGap = float(KRXNormFromWidth(1.0, kKRXReferenceResolution720));
    _verticalGap = float(KRXNormFromHeight(1.0, kKRXReferenceResolution720));
    setAcceptsFocus(true);
    // Registered with the grid itself as the object, so `_focusChanged` hears of this grid's
    // notices and not those of other controls.
    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        this, &GXGridView::_focusChanged, kGXControlFocusChangedNotification, this);
}

// Drops the observer registration and the pending timer, both of which outlive a single call. The
// run-loop and load blocks need no such step: they hold the grid weakly.
GXGridView::~GXGridView() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    if (_forceDisplayTimer) _forceDisplayTimer->invalidate();
}

// MARK: Properties

void GXGridView::setDataSource(pf::IWeak<GXGridViewDataSource> dataSource) {
    // The reload is just marked here. It happens when a layout, a size request, an initial focus
    // or an activation next calls `_reloadIfNeeded`; until then the cached counts are those of the
    // previous source.
    _dataSource = std::move(dataSource);
    _completedIndexes.clear();
    _needsReload = true;
}

// Negative and unchanged gaps are ignored. Column positions are worked out from the gap on demand,
// so a new layout is enough and no cached height has to be dropped.
void GXGridView::setHorizontalGap(float gap) {
    if (gap < 0 || gap == _horizontalGap) return;
    _horizontalGap = gap;
    setNeedsLayout();
}

// Nothing cached is reset here: `_heightToRange` compares the gap in pixels with the one it last
// used and measures again when they differ, and `_totalHeight` adds the gaps afresh on each call.
void GXGridView::setVerticalGap(float gap) {
    if (gap < 0 || gap == _verticalGap) return;
    _verticalGap = gap;
    // The grid's own height changes with the gaps, so its parent has to lay it out again.
    if (GXControl* parent = superview()) parent->setNeedsLayout();
}

// A fraction of the row width, held to 0 to 0.5. With both sides at 0.5 no width is left, and
// `_positionOfColumn` then gives cells a width of 0 rather than a negative one.
void GXGridView::setLeftMargin(float margin) {
    _leftMargin = std::clamp(margin, 0.0f, 0.5f);
    setNeedsLayout();
}

void GXGridView::setRightMargin(float margin) {
    _rightMargin = std::clamp(margin, 0.0f, 0.5f);
    setNeedsLayout();
}

// Sets the margins at the left and right edges, the ones that run vertically, and not those at the
// top and bottom.
void GXGridView::setVerticalMargins(float margin) {
    setLeftMargin(margin);
    setRightMargin(margin);
}

// Keeps the design value beside the pixel value, because the pixels depend on the interface height
// and `windowMaxBoundsChanged` has to derive them again.
void GXGridView::setTopMargin(float margin) {
    _topMarginFactor = margin;
    _topMargin = marginPixels(margin);
    setNeedsLayout();
}

void GXGridView::setBottomMargin(float margin) {
    _bottomMarginFactor = margin;
    _bottomMargin = marginPixels(margin);
    setNeedsLayout();
}

// Both counts come from the cache filled at the last reload, so they stay consistent through a
// layout even if the data source changes its answer meanwhile.
int32_t GXGridView::numberOfItems() const { return _dataCache->numberOfItems; }
int32_t GXGridView::numberOfColumns() const { return _dataCache->numberOfColumns; }

// Rounds up so that a short last row counts: 10 items in 4 columns give (10 + 3) / 4 = 3 rows.
// Without a data source or a column the answer is 0, which also avoids dividing by zero.
int32_t GXGridView::rowCount() const {
    int32_t columns = numberOfColumns();
    if (!_dataSource.strongRef() || columns < 1) return 0;
    return (numberOfItems() + columns - 1) / columns;
}

// Hands out the child list by reference together with the range it matches. Read both at once: a
// layout, reload or focus change may replace the children and move the range.
const std::vector<pf::Ref<GXControl>>& GXGridView::visibleControlsWithRange(
    GXIndexRange* range) const {
    if (range) *range = _range;
    return subviews();
}

// Null for an index outside the loaded range. The second check covers a child list that is shorter
// than the range says.
GXControl* GXGridView::visibleControlAtIndex(int32_t index) const {
    if (index < 0 || !_range.contains(size_t(index))) return nullptr;
    size_t position = size_t(index) - _range.location;
    return position < subviews().size() ? subviews()[position].get() : nullptr;
}

// The reverse of `visibleControlAtIndex`: searches the direct children by identity, so a control
// nested inside a cell gives `GXNotFound`.
int32_t GXGridView::indexInCellsOfObject(const GXControl* control) const {
    if (!control) return GXNotFound;
    const auto& children = subviews();
    for (size_t i = 0; i < children.size(); ++i)
        if (children[i].get() == control) return int32_t(_range.location + i);
    return GXNotFound;
}

// The three blocks hold a strong reference, so the returned array keeps the grid alive and reads
// its current children at the time of each call, not a snapshot.
pf::KeyValueArray<GXControl> GXGridView::accessibilityControls() const {
    pf::Ref<GXGridView> self(const_cast<GXGridView*>(this));
    return pf::KeyValueArray<GXControl>(
        [self] { return self->countOfCells(); },
        [self](int32_t index) { return self->objectInCellsAtIndex(index); },
        [self](const GXControl* control) { return self->indexInCellsOfObject(control); });
}

// MARK: Forwarding to the data source and delegate

void GXGridView::populateDataCache(GXContainerViewDataCache& cache) {
    // A missing source or an unanswered question counts as 0, and both counts at 0 make an empty
    // grid. The result goes into the cache passed in, which lets `reload` fill a new one.
    auto source = dataSource();
    cache.numberOfItems = source ? source->numberOfItemsInGrid(*this).value_or(0) : 0;
    cache.numberOfColumns = source ? source->numberOfColumnsInGrid(*this).value_or(0) : 0;
}

// Asks the data source anew on each call, even for an item that is already a child. Code that
// wants the control on screen goes through `_controlAtIndex` or `visibleControlAtIndex` first.
pf::Ref<GXControl> GXGridView::itemAtIndex(int32_t index) {
    auto source = dataSource();
    return source ? source->gridItemAtIndex(*this, index).value_or(nullptr) : nullptr;
}

std::optional<std::string> GXGridView::itemIDAtIndex(int32_t index) {
    auto source = dataSource();
    return source ? source->gridItemIDAtIndex(*this, index) : std::nullopt;
}

int32_t GXGridView::indexForItemID(const std::string& itemID) {
    auto source = dataSource();
    return source ? source->gridIndexForItemID(*this, itemID).value_or(GXNotFound) : GXNotFound;
}

// Reached when no fixed `_itemHeight` is set. A delegate's 0 is treated like no answer and falls
// back to 215 scaled to the screen, so rows do not collapse to nothing.
float GXGridView::heightForItemAtIndex(int32_t index) {
    auto delegate = this->delegate();
    float height = delegate ? delegate->gridHeightForItemAtIndex(*this, index).value_or(0) : 0;
    return height != 0 ? height : GXScaleHeightToScreen(215);
}

void GXGridView::willDisplayItemAtIndex(int32_t index) {
    if (auto delegate = this->delegate()) delegate->gridWillDisplayItemAtIndex(*this, index);
}

// The delegate may redirect focus by returning another index; with no delegate or no answer the
// index comes back unchanged.
int32_t GXGridView::willFocusItemAtIndex(int32_t index) {
    auto delegate = this->delegate();
    return delegate ? delegate->gridWillFocusItemAtIndex(*this, index).value_or(index) : index;
}

void GXGridView::didFocusItemAtIndex(int32_t index) {
    if (auto delegate = this->delegate()) delegate->gridDidFocusItemAtIndex(*this, index);
}

void GXGridView::willUnFocusItemAtIndex(int32_t index) {
    if (auto delegate = this->delegate()) delegate->gridWillUnFocusItemAtIndex(*this, index);
}

void GXGridView::didUnFocusItemAtIndex(int32_t index) {
    if (auto delegate = this->delegate()) delegate->gridDidUnFocusItemAtIndex(*this, index);
}

// Moving is opt-in: without a source, or without its answer, the item cannot move and `_setMode`
// refuses edit mode.
bool GXGridView::canMoveItemAtIndex(int32_t index) {
    auto source = dataSource();
    return source && source->gridCanMoveItemAtIndex(*this, index).value_or(false);
}

// The source decides where a proposed move ends, and may be asked about an index outside the data,
// such as -1 for left from item 0. `GXNotFound` means no move.
int32_t GXGridView::targetIndexForMove(int32_t from, int32_t proposed) {
    auto source = dataSource();
    return source ? source->gridTargetIndexForMove(*this, from, proposed).value_or(GXNotFound)
                  : GXNotFound;
}

bool GXGridView::didSelectItemAtIndex(int32_t index) {
    auto delegate = this->delegate();
    return delegate && delegate->gridDidSelectItemAtIndex(*this, index);
}

bool GXGridView::didPlayItemAtIndex(int32_t index) {
    auto delegate = this->delegate();
    return delegate && delegate->gridDidPlayItemAtIndex(*this, index);
}

// MARK: Heights

float GXGridView::gapPixels() const { return float(KRXNormToHeight(_verticalGap)); }

// A fixed item height wins over the delegate's. Taking off 0.001 before rounding up turns
// 40.0000006 into 40, while a real fraction such as 40.2 still becomes 41.
float GXGridView::_heightOfControlAtIndex(int32_t index) {
    double height = _itemHeight > 0 ? KRXNormToHeight(_itemHeight) : heightForItemAtIndex(index);
    // A normalised length kept in single precision comes back a hair above its whole number of
    // pixels (40 -> 40.0000006); rounding that up would add a pixel to every row.
    return float(std::ceil(height - 1e-3));
}

float GXGridView::heightOfControlAtIndex(int32_t index) { return _heightOfControlAtIndex(index); }

// A row is as tall as its tallest item. Callers pass the items of one row; an empty range gives 0.
float GXGridView::_rowHeightForControlsInRange(GXIndexRange range) {
    float height = 0;
    for (size_t i = range.location; i < range.location + range.length; ++i)
        height = std::max(height, _heightOfControlAtIndex(int32_t(i)));
    return height;
}

// `first` has to be the first item of a row, since the loop steps a whole row at a time from
// there. With gaps, the last row has one after it too, so the result is the distance from one
// row's top to another's. Example: items 0 to 8 in 4 columns, rows of 100 and a gap of 10, give
// 220.
double GXGridView::heightOfRows(int32_t first, int32_t end, bool withGaps) {
    int32_t columns = std::max(1, numberOfColumns());
    double gap = withGaps ? gapPixels() : 0;
    double height = 0;
    for (int32_t start = first; start < end; start += columns) {
        int32_t length = std::min(columns, end - start);
        height += _rowHeightForControlsInRange({size_t(start), size_t(length)}) + gap;
    }
    return height;
}

// The rows' summed height is cached because measuring asks for the height of each item; 0 marks it
// as not measured, as after a reload or a window change. Gaps lie between rows, so 3 rows of 100
// with a gap of 10 and margins of 20 and 30 come to 300 + 20 + 50 = 370.
double GXGridView::_totalHeight() {
    int32_t rows = rowCount();
    if (_controlHeight == 0 && rows > 0) _controlHeight = heightOfRows(0, numberOfItems(), false);
    double gaps = rows >= 2 ? (rows - 1) * double(gapPixels()) : 0;
    return (rows > 0 ? _controlHeight : 0) + gaps + _topMargin + _bottomMargin;
}

// Gives the height of the whole rows that fit in `maximum`, stopping before the first that would
// pass it. Gaps and margins are not counted: rows of 100 with a maximum of 250 give 200.
float GXGridView::heightToMaximum(float maximum) {
    int32_t columns = numberOfColumns(), count = numberOfItems();
    if (columns < 1) return 0;
    double sum = 0;
    for (int32_t start = 0; start < count; start += columns) {
        int32_t length = std::min(columns, count - start);
        double row = _rowHeightForControlsInRange({size_t(start), size_t(length)});
        if (sum + row > maximum) break;
        sum += row;
    }
    return float(sum);
}

// Distance from the grid's top to the top of the first loaded row. Layout reads it here and not
// from the field, because a gap whose pixel size has changed shifts the rows above the range.
// `_lastGapHeight` set to 0 elsewhere makes a non-zero gap look changed and so forces a new
// measurement.
double GXGridView::_heightToRange() {
    float gap = gapPixels();
    if (gap != _lastGapHeight) {
        _heightToRangeValue = _topMargin + heightOfRows(0, int32_t(_range.location), true);
        _lastGapHeight = gap;
        setNeedsLayout();
    }
    return _heightToRangeValue;
}

// MARK: Geometry

void GXGridView::_positionOfColumn(int32_t column, double rowWidth, double* x,
                                   double* cellWidth) const {
    // Example with a row of 1000, 4 columns, a gap of 20 and margins of 0.05: left and right are
    // 50, the cell width is (1000 - 60 - 100) / 4 = 210, and column 2 starts at 50 + 2 * 230 =
    // 510. Positions are rounded from the unfloored width, so the fractions dropped from cell
    // widths do not add up along the row.
    int32_t columns = std::max(1, numberOfColumns());
    double gap = KRXNormToWidth(_horizontalGap);
    double left = std::round(_leftMargin * rowWidth);
    double right = std::round(_rightMargin * rowWidth);
    double width = std::max(0.0, (rowWidth - (columns - 1) * gap - (left + right)) / columns);
    if (cellWidth) *cellWidth = std::floor(width);
    if (x) *x = left + std::round(column * (width + gap));
}

// Uses the grid's current width, so the result changes with its bounds.
// `_frameForControlAtIndexInRow` passes a row width instead.
float GXGridView::positionOfColumn(int32_t column) const {
    double x = 0;
    _positionOfColumn(column, bounds().size.width, &x, nullptr);
    return float(x);
}

// Centres the item vertically within its row, floored to a whole pixel: an item of 80 in a row of
// 101 sits 10 above the row's bottom edge.
pf::Rect GXGridView::_frameForControlAtIndexInRow(int32_t index, const pf::Rect& rowFrame) {
    int32_t columns = std::max(1, numberOfColumns());
    double x = 0, width = 0;
    _positionOfColumn(index % columns, rowFrame.size.width, &x, &width);
    double height = _heightOfControlAtIndex(index);
    return {rowFrame.origin.x + x,
            rowFrame.origin.y + std::floor((rowFrame.size.height - height) / 2), width, height};
}

// Works for items that are not loaded, by measuring from the top of the loaded range to the item's
// row. With 4 columns, a range starting at item 8 that lies 220 down, rows of 100 and a gap of 10,
// item 5 (row start 4) is at 220 - 110 = 110 and item 13 (row start 12) at 220 + 110 = 330. The
// cost grows with the distance from the range.
pf::Rect GXGridView::_frameForControlAtIndex(int32_t index) {
    int32_t columns = std::max(1, numberOfColumns());
    int32_t start = index - index % columns;
    int32_t location = int32_t(_range.location);
    double top = start < location ? _heightToRangeValue - heightOfRows(start, location, true)
                                  : _heightToRangeValue + heightOfRows(location, start, true);
    int32_t length = std::min(columns, numberOfItems() - start);
    double rowHeight = _rowHeightForControlsInRange({size_t(start), size_t(length)});
    pf::Rect bounds = this->bounds();
    // The y axis points up, so a distance measured down from the top is taken from the bounds
    // height, and the row's own height too, to reach its lower edge.
    pf::Rect row{0, bounds.size.height - top - rowHeight, bounds.size.width, rowHeight};
    return _frameForControlAtIndexInRow(index, row);
}

// Bounds that do not match the total height mean the geometry is out of date, so a layout runs
// first. This may replace children and move the range, so don't hold on to either across this
// call.
pf::Rect GXGridView::controlFrameAtIndex(int32_t index) {
    if (numberOfItems() == 0 || bounds().size.width == 0) return {};
    if (bounds().size.height != _totalHeight()) _layoutSubcontrols();
    return _frameForControlAtIndex(index);
}

// For an item that is not loaded this uses a control from the data source that is not added to the
// grid. The control gets its frame first, so that its cursor frame can be taken at the place the
// item has in the grid.
pf::Rect GXGridView::controlFocusFrameAtIndex(int32_t index) {
    if (numberOfItems() == 0) return {};
    pf::Ref<GXControl> control = _controlAtIndex(index);
    if (!control) return {};
    control->setFrame(controlFrameAtIndex(index));
    return control->focusCursorFrame();
}

// Tests the frame of each item in the data, loaded or not, and each frame is measured from the
// loaded range. On a large grid this is costly.
std::set<int32_t> GXGridView::indexesOfItemsInRect(const pf::Rect& rect) {
    std::set<int32_t> indexes;
    for (int32_t i = 0; i < numberOfItems(); ++i)
        if (_frameForControlAtIndex(i).intersects(rect)) indexes.insert(i);
    return indexes;
}

pf::Size GXGridView::sizeThatFits(pf::Size proposed) const {
    // Sizing needs the counts of a pending reload; the reload changes no geometry the caller
    // holds, so asking for a size may run it.
    auto* self = const_cast<GXGridView*>(this);
    self->_reloadIfNeeded();
    int32_t columns = numberOfColumns();
    // `ceil(x - 0.5)` rounds to the nearest pixel with halves going down: 300.5 gives 300 and
    // 300.6 gives 301. The result is at least the proposed size in both directions.
    double width = columns > 0 ? std::ceil(columns * KRXNormToWidth(_columnWidth) - 0.5) +
                                     (columns - 1) * KRXNormToWidth(_horizontalGap)
                               : 0;
    return {std::max(proposed.width, width), std::max(proposed.height, self->_totalHeight())};
}

// MARK: The loaded range

GXGridView::Walk GXGridView::forwardWalk(double height, int32_t start) {
    int32_t columns = std::max(1, numberOfColumns()), count = numberOfItems();
    double gap = gapPixels();
    Walk walk;
    for (int32_t row = start; row < count; row += columns) {
        int32_t length = std::min(columns, count - row);
        double rowHeight = _rowHeightForControlsInRange({size_t(row), size_t(length)});
        if (walk.height + rowHeight >= height) break;
        walk.height += rowHeight + gap;
        walk.items += length;
    }
    return walk;
}

// Goes up from the row that begins at `start` until the rows passed cover `height` or the first
// item is reached. Unlike the forward walk it includes the row that crosses the height: 250 with
// rows of 100 and a gap of 10 takes three rows and 330 pixels. Nothing is walked from item 0 or
// for a height of 0 or less.
GXGridView::Walk GXGridView::backwardWalk(double height, int32_t start) {
    Walk walk;
    if (start < 1 || height <= 0) return walk;
    int32_t columns = std::max(1, numberOfColumns());
    double gap = gapPixels();
    for (int32_t end = start;;) {
        int32_t first = std::max(0, end - columns);
        walk.height += gap + _rowHeightForControlsInRange({size_t(first), size_t(end - first)});
        walk.items += end - first;
        if (first == 0 || walk.height >= height) break;
        end = first;
    }
    return walk;
}

// Returns one control per index, in order, even where the source has none; a skipped entry would
// shift the later children against their item indexes. A length of 0 or less gives an empty list.
std::vector<pf::Ref<GXControl>> GXGridView::_createControlsInRange(int32_t location,
                                                                   int32_t length) {
    std::vector<pf::Ref<GXControl>> controls;
    controls.reserve(size_t(std::max(0, length)));
    for (int32_t i = location; i < location + length; ++i) {
        pf::Ref<GXControl> control = itemAtIndex(i);
        if (!control) {
            // A visible stand-in, so that a data source's gap shows on screen.
            control = GXControl::control();
            control->setBackgroundColor(pf::Ref<PFColor>(GXColorTranslucentOrange()));
        }
        controls.push_back(std::move(control));
    }
    return controls;
}

// Builds the child list for a range without installing it or changing `_range`. Example: with
// items 8 to 15 loaded and 4 to 11 wanted, it creates 4 to 7, reuses the first four children for 8
// to 11 and creates nothing after them. Reused controls keep their state and focus can return to
// them.
std::optional<std::vector<pf::Ref<GXControl>>> GXGridView::_controlsInRange(int32_t location,
                                                                           int32_t length) {
    const auto& children = subviews();
    GXIndexRange wanted{size_t(location), size_t(length)};
    if (wanted == _range) return children;
    GXIndexRange overlap = wanted.intersection(_range);
    // Children that do not match the range (someone removed one behind the grid's back) cannot
    // be reused by position; the whole range is made afresh instead.
    if (overlap.isEmpty() || children.size() != _range.length)
        return _createControlsInRange(location, length);
    int32_t i = int32_t(overlap.location), k = int32_t(overlap.length);
    int32_t loaded = int32_t(_range.location);
    auto controls = _createControlsInRange(location, i - location);
    controls.insert(controls.end(), children.begin() + (i - loaded),
                    children.begin() + (i - loaded + k));
    auto after = _createControlsInRange(i + k, location + length - (i + k));
    controls.insert(controls.end(), after.begin(), after.end());
    return controls;
}

// A loaded child is preferred. An index inside the range whose child is gone gives null, not a
// second control for the same item; outside the range a new control is made and left to the
// caller.
pf::Ref<GXControl> GXGridView::_controlAtIndex(int32_t index) {
    if (GXControl* child = visibleControlAtIndex(index)) return pf::Ref<GXControl>(child);
    if (index >= 0 && _range.contains(size_t(index))) return nullptr;
    return itemAtIndex(index);
}

// Moves the loaded range and returns its controls, which the caller must still install with
// `replaceChildren`; until then `_range` and the children do not match. A `heightToRange` of 0 or
// less means the caller does not know the distance, and it is measured from the first row.
std::vector<pf::Ref<GXControl>> GXGridView::_setControlRange(int32_t location, int32_t length,
                                                             double heightToRange, bool* same) {
    *same = GXIndexRange{size_t(location), size_t(length)} == _range;
    if (*same) return subviews();
    int32_t columns = std::max(1, numberOfColumns());
    // Pulls the start back to the beginning of its row and lengthens the range to match. Asking
    // for item 6 alone in 4 columns loads items 4 to 6, so the wanted control is then at position
    // 2, not 0.
    int32_t offset = location % columns;
    location -= offset;
    length += offset;
    // Has to come before `_range` is assigned, as the reuse of children is worked out from the old
    // range.
    auto controls = _controlsInRange(location, length).value_or(
        std::vector<pf::Ref<GXControl>>{});
    _range = {size_t(location), size_t(length)};
    _heightToRangeValue = heightToRange > 0
                              ? heightToRange
                              : _topMargin + heightOfRows(0, location, true);
    _heightToRangeValue = std::max<double>(_heightToRangeValue, _topMargin);
    return controls;
}

// The grid's way of exchanging its whole child list. The flag it raises is read by `initialFocus`.
void GXGridView::replaceChildren(const std::vector<pf::Ref<GXControl>>& controls) {
    // Replacing the children drops the focused one for a moment, and the framework asks for an
    // initial focus then; that must not load controls of its own into the middle of the change.
    _replacingChildren = true;
    setControls(controls);
    _replacingChildren = false;
}

// Children go first and the range after, leaving an empty grid whose next layout creates its
// controls anew.
void GXGridView::_emptyRange() {
    if (!subviews().empty()) replaceChildren({});
    _range = {};
}

void GXGridView::layoutSubcontrols() {
    GXControl::layoutSubcontrols();
    _layoutSubcontrols();
}

void GXGridView::_layoutSubcontrols() {
    _reloadIfNeeded();
    // The visible part in the grid's own coordinates, with y pointing up.
    pf::Rect visible = visibleScrollRect();
    if (visible.size.height <= 0) {
        // Off screen for a moment (not yet framed in its scroller): the focused item comes back
        // with the next range, rather than the first item of it.
        if (int32_t focused = selectedIndex(); focused != GXNotFound) _focusIndexToRestore = focused;
        _emptyRange();
        return;
    }
    int32_t columns = std::max(1, numberOfColumns()), count = numberOfItems();
    double width = bounds().size.width, height = bounds().size.height;
    // Example for the steps below, with rows of 100 and a gap of 10: the grid is 1000 high, the
    // range starts 220 down and the view covers y 500 to 800. Then `rangeTop` is 780 and
    // `visibleTop` 800, so one row is walked back, `top` becomes 110 and `below` 110 - 20 = 90.
    double toRange = _heightToRange();
    double rangeTop = std::max(0.0, height - toRange);
    double visibleTop = std::min(visible.origin.y + visible.size.height, height);

    int32_t location = int32_t(_range.location);
    double top = 0, below = 0;  // the new first row's distance from the top; visible top's below it
    if (visibleTop > rangeTop) {
        Walk walk = backwardWalk(visibleTop - rangeTop, location);
        location -= walk.items;
        top = toRange - walk.height;
        below = walk.height - (visibleTop - rangeTop);
    } else {
        Walk walk = forwardWalk(rangeTop - visibleTop, location);
        location += walk.items;
        top = toRange + walk.height;
        below = (rangeTop - visibleTop) - walk.height;
    }

    // Keeps the row above the focused one loaded, so that a move up has a control to land on, and
    // keeps the focused control itself from being dropped while it is scrolled out of view. Moving
    // the start up lengthens `below` and shortens `top` by the same amount.
    int32_t focused = selectedIndex();
    if (focused == GXNotFound && _focusIndexToRestore < count) focused = _focusIndexToRestore;
    if (focused != GXNotFound) {
        int32_t above = std::max(0, focused - focused % columns - columns);
        if (above < location) {
            double extra = heightOfRows(above, location, true);
            below += extra;
            top -= extra;
            location = above;
        }
    }

    // Continuing the example, 90 + 300 = 390 has to be covered. Three rows pass with 330 pixels,
    // which falls short, so the row that crosses the lower edge is added for a total of four. If
    // the walked height already covers the need, the view ends in a gap and no row is added.
    Walk fill = forwardWalk(below + visible.size.height, location);
    int32_t length = fill.items;
    if (fill.height < below + visible.size.height) length += columns;
    length = std::min(length, count - location);
    // A focused item past the end stretches the range through the row after it. For item 9 in 4
    // columns that is 8 + 8 = 16, so items up to 15 are loaded if the data has them.
    if (focused != GXNotFound && focused >= location + length)
        length = std::min(focused - focused % columns + 2 * columns - location, count - location);
    length = std::max(0, length);

    bool same = false;
    auto controls = _setControlRange(location, length, top, &same);

    // Read again after `_setControlRange`, which may have raised the distance to the top margin
    // and moved the start of the range to a row boundary.
    double rowTop = height - _heightToRangeValue;
    double gap = gapPixels();
    location = int32_t(_range.location);
    // Reused children get new frames too, since a changed grid height shifts them even when their
    // distance from the top stays the same.
    for (int32_t row = location; row < location + int32_t(_range.length); row += columns) {
        int32_t rowLength = std::min(columns, location + int32_t(_range.length) - row);
        double rowHeight = _rowHeightForControlsInRange({size_t(row), size_t(rowLength)});
        pf::Rect rowFrame{0, rowTop - rowHeight, width, rowHeight};
        for (int32_t i = row; i < row + rowLength; ++i) {
            size_t position = size_t(i - location);
            if (position < controls.size())
                controls[position]->setFrame(_frameForControlAtIndexInRow(i, rowFrame));
        }
        rowTop = rowFrame.origin.y - gap;
    }
    // Frames are set before this, so new controls join the grid already in place. With an
    // unchanged range the children are left alone and keep their focus.
    if (!same) replaceChildren(controls);
    // Returns focus to the item noted when the grid had no visible area. The index is cleared
    // before focus moves, so it is tried once and a nested layout does not try it again.
    if (_focusIndexToRestore != GXNotFound) {
        GXControl* restored = visibleControlAtIndex(_focusIndexToRestore);
        _focusIndexToRestore = GXNotFound;
        if (restored && restored->acceptsFocus()) setFocusedControl(restored);
    }
    // Starts the loading chain at the first loaded cell on each layout; the checks in
    // `_okToLoadWithIndex` turn away a repeat for the cell already in progress.
    _loadControlWithIndex(location, true);
}

// MARK: Progressive loading

bool GXGridView::_okToLoadWithIndex(int32_t index) {
    // The cell of a load in progress is not asked again; its force-display timer keeps running,
    // or a stalled cell asked twice (a layout, the next step of the chain) would never show.
    if (index == _loadIndex) return false;
    // Loading waits while the scroll control scrolls by itself, and `scrollingCompleted` takes it
    // up again. The timer is stopped as well, so a row is not forced on screen while the chain
    // rests.
    GXScrollControl* scroll = parentScrollControl();
    if (active() && index < numberOfItems() && !(scroll && scroll->autoScrolling())) return true;
    stopForceDisplayTimer();
    return false;
}

void GXGridView::stopForceDisplayTimer() {
    if (!_forceDisplayTimer) return;
    _forceDisplayTimer->invalidate();
    _forceDisplayTimer = nullptr;
}

// Takes the next step on a later run-loop turn, so cells that complete at once do not nest one
// call inside another along the whole range. The weak reference lets the grid go away in between.
void GXGridView::_loadLater(int32_t index, bool start) {
    pf::Weak<GXGridView> weak(this);
    pf::RunLoop::main()->perform([weak, index, start] {
        if (auto grid = weak.strongRef()) grid->_loadControlWithIndex(index, start);
    });
}

// One step of the loading chain. `start` marks the first cell of a row's load and arms the
// force-display timer; later cells of the row pass false and share that timer.
void GXGridView::_loadControlWithIndex(int32_t index, bool start) {
    if (!_okToLoadWithIndex(index)) return;
    // A grid that loads on demand stays idle here until `loadWithCompletionBlock` has been called.
    if (_followsLoadAndDisplayOnDemand && !_toldToLoad) return;
    // Past the loaded range there is no child to load; walking on to the last item would cost
    // a run-loop turn per item of the data on every layout. The next layout starts again.
    if (size_t(index) >= _range.location + _range.length) return;
    auto* cell = dynamic_cast<GXContainerViewCell*>(visibleControlAtIndex(index));
    // Children that are not container cells have nothing to load and are passed over. `start` is
    // handed on, so the timer is still armed by the first real cell.
    if (!cell) {
        _loadLater(index + 1, start);
        return;
    }
    // Gives the row one second: if a cell has not completed by then, the row is shown with what it
    // has.
    if (start) {
        stopForceDisplayTimer();
        pf::Weak<GXGridView> weak(this);
        _forceDisplayTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
            1.0, false, [weak](pf::Timer*) {
                if (auto grid = weak.strongRef()) grid->_forceDisplayTimerFired();
            });
    }
    // Set before the load begins, because a cell may complete inside the call, and the block
    // compares this index to drop completions of a load that has since been replaced.
    _loadIndex = index;
    pf::Weak<GXGridView> weak(this);
    cell->loadWithCompletionBlock([weak, index](GXControl*) {
        auto grid = weak.strongRef();
        if (!grid || grid->_loadIndex != index) return;
        // A row is displayed once its last cell, or the last item of the data, has loaded.
        // Displaying queues the next row with `start` true; the step queued after it for the same
        // index is then refused as already in progress, so the new row's timer stays armed.
        int32_t columns = std::max(1, grid->numberOfColumns());
        if ((index + 1) % columns == 0 || index == grid->numberOfItems() - 1)
            grid->_displayControlsForRowThatContainsIndex(index, false);
        grid->_loadLater(index + 1, false);
    });
}

// The timer does not repeat, so its reference is dropped first. `_loadIndex` names the cell the
// chain is waiting on, and its row is the one shown by force.
void GXGridView::_forceDisplayTimerFired() {
    _forceDisplayTimer = nullptr;
    if (_loadIndex != GXNotFound) _displayControlsForRowThatContainsIndex(_loadIndex, true);
}

// An empty grid counts as complete, so a completion is not held back for rows that will not come.
// A flag list shorter than the item count means some rows have not been displayed.
bool GXGridView::_allDisplayComplete() const {
    if (numberOfItems() == 0) return true;
    if (_completedIndexes.size() < size_t(numberOfItems())) return false;
    return std::all_of(_completedIndexes.begin(), _completedIndexes.end(), [](bool b) { return b; });
}

void GXGridView::_displayControlsForRowThatContainsIndex(int32_t index, bool force) {
    stopForceDisplayTimer();
    if (!active()) return;
    int32_t columns = std::max(1, numberOfColumns()), count = numberOfItems();
    // Integer division finds the row's first item: with 10 items in 4 columns, index 9 gives first
    // 8, and the short last row gets length 10 % 4 = 2.
    int32_t first = index / columns * columns;
    int32_t length = columns;
    if (columns != 1 && count % columns != 0 && first + columns > count) length = count % columns;
    auto controls = _controlsInRange(first, length).value_or(std::vector<pf::Ref<GXControl>>{});
    GXDisplayContainerCells(controls, force);
    // The flags are sized on first use after a reload, and a changed item count starts them again
    // from false.
    if (_completedIndexes.size() != size_t(count)) _completedIndexes.assign(size_t(count), false);
    for (int32_t i = first; i < std::min(first + length, count); ++i) _completedIndexes[size_t(i)] = true;
    // Either the whole grid is done and the waiting completion runs, or the chain moves on to the
    // next row. The stored block is cleared before the call, so it runs once and may itself ask
    // for another load without having its new block wiped.
    if (_allDisplayComplete()) {
        if (auto completion = std::move(_loadCompletionBlock)) {
            _loadCompletionBlock = nullptr;
            completion(this);
        }
    } else {
        _loadLater(first + length, true);
    }
}

// Opens the gate for a grid that loads on demand and keeps the block until the last row is
// displayed. In other grids, or when display is already complete, the block runs before this
// returns. A second call while waiting replaces the earlier block.
void GXGridView::loadWithCompletionBlock(CompletionBlock completion) {
    _toldToLoad = true;
    if (_followsLoadAndDisplayOnDemand && !_allDisplayComplete()) {
        _loadCompletionBlock = std::move(completion);
        _loadControlWithIndex(int32_t(_range.location), true);
    } else if (completion) {
        completion(this);
    }
}

// MARK: Reloading

void GXGridView::reload() {
    // Cleared first, because removing the children can make the framework ask for an initial
    // focus, which calls `_reloadIfNeeded` and would otherwise start a second reload inside this
    // one.
    _needsReload = false;
    _completedIndexes.clear();
    _dataCache = pf::make<GXContainerViewDataCache>();
    populateDataCache(*_dataCache);
    if (!_range.isEmpty()) _emptyRange();
    _range = {};
    _controlHeight = 0;
    _heightToRangeValue = _topMargin;
    _lastGapHeight = 0;
    // A load still running from the old data finds a different index when it completes and is
    // ignored.
    _loadIndex = GXNotFound;
    _focusIndexToRestore = GXNotFound;
    stopForceDisplayTimer();
    askParentForLayout();
    // The scroll control may keep the grid's size, which alone would not lay it out again.
    setNeedsLayout();
}

// The grid's height may have changed, so whoever sizes it is asked to lay out: the scroll control
// when there is one, otherwise the direct parent.
void GXGridView::askParentForLayout() {
    if (GXControl* scroll = parentScrollControl()) scroll->setNeedsLayout();
    else if (GXControl* parent = superview()) parent->setNeedsLayout();
}

// Requests made before the delayed call runs are merged into one reload. If a layout performs the
// reload earlier, the delayed call finds the flag clear and does nothing.
void GXGridView::setNeedsReload() {
    if (_needsReload) return;
    _needsReload = true;
    pf::Weak<GXGridView> weak(this);
    pf::RunLoop::main()->performAfterDelay(0, [weak] {
        if (auto grid = weak.strongRef()) grid->_reloadIfNeeded();
    });
}

void GXGridView::_reloadIfNeeded() {
    if (_needsReload) reload();
}

// Replaces one loaded child and leaves the range alone. An index that is not loaded is ignored,
// since its control will be made from current data when it comes into view.
void GXGridView::reloadItemAtIndex(int32_t index) {
    GXControl* old = visibleControlAtIndex(index);
    if (!old) return;
    pf::Ref<GXControl> fresh = itemAtIndex(index);
    if (!fresh) return;
    // Holds the old control through the exchange. The new one is inserted at its position first,
    // so focus can pass straight to it before the old one leaves and the child order still matches
    // the range.
    pf::Ref<GXControl> keep(old);
    bool hadFocus = focusedControl() == old;
    fresh->setFrame(old->frame());
    insertSubviewAtIndex(fresh, size_t(index) - _range.location);
    if (hadFocus) setFocusedControl(fresh.get());
    keep->removeFromSuperview();
}

void GXGridView::reloadItemsAtIndexes(const std::set<int32_t>& indexes) {
    for (int32_t index : indexes) reloadItemAtIndex(index);
}

// MARK: Selection

int32_t GXGridView::selectedIndex() const {
    GXControl* focused = isFocused() ? focusedControl() : nullptr;
    return focused ? indexInCellsOfObject(focused) : GXNotFound;
}

// An index past the end goes to the last item, and a negative one is ignored. For an item that is
// not loaded, the range shrinks to its row up to that item so there is a control to focus; the
// layout requested at the end fills in the rest around it.
void GXGridView::focusControlAtIndex(int32_t index) {
    int32_t count = numberOfItems();
    if (count == 0 || index < 0) return;
    index = std::min(index, count - 1);
    if (!visibleControlAtIndex(index)) {
        bool same = false;
        auto controls = _setControlRange(index, 1, 0, &same);
        // Computed after the range has moved, since its start may lie before `index`. The frame,
        // too, is measured from the new range.
        size_t position = size_t(index) - _range.location;
        if (position < controls.size()) controls[position]->setFrame(_frameForControlAtIndex(index));
        replaceChildren(controls);
    }
    if (GXControl* control = visibleControlAtIndex(index)) setFocusedControl(control);
    setNeedsLayout();
}

// May create a control just to ask it, when the item is not loaded; that control is then dropped.
bool GXGridView::controlAcceptsFocusAtIndex(int32_t index) {
    if (index < 0 || index >= numberOfItems()) return false;
    pf::Ref<GXControl> control = _controlAtIndex(index);
    return control && control->acceptsFocus();
}

// Tries an item as the sole focus candidate, loading its row up to that item. When the item
// refuses focus the children stay as they were but `_range` has already moved, so the caller has
// to deal with the range.
GXControl* GXGridView::loadFocusableItemAlone(int32_t index) {
    bool same = false;
    auto controls = _setControlRange(index, 1, 0, &same);
    size_t position = size_t(index) - _range.location;
    if (position >= controls.size() || !controls[position]->acceptsFocus()) return nullptr;
    replaceChildren(controls);
    GXControl* control = controls[position].get();
    control->setFrame(_frameForControlAtIndex(index));
    return control;
}

// Without children there is nothing the base class could focus, so a first focusable item is
// loaded here: the default index if it accepts, otherwise the first in the data that does. The
// search is skipped while `replaceChildren` is at work.
GXControl* GXGridView::initialFocus() {
    _reloadIfNeeded();
    if (subviews().empty() && !_replacingChildren) {
        int32_t count = numberOfItems();
        GXControl* found = nullptr;
        if (_defaultFocusIndex >= 0 && _defaultFocusIndex < count) {
            found = loadFocusableItemAlone(_defaultFocusIndex);
            if (found) setDefaultFocus(found);
        }
        for (int32_t i = 0; !found && i < count; ++i) found = loadFocusableItemAlone(i);
        // No item accepted focus, and the last attempt left a range without children. It is
        // emptied so the next layout starts clean from the top.
        if (subviews().empty()) _range = {};
    }
    return GXControl::initialFocus();
}

// While the scroll control scrolls by itself the delegate is not told, which spares it the items
// passed on the way; `scrollingCompleted` reports the one focus ends on.
void GXGridView::_focusChanged(pf::Notification*) {
    GXScrollControl* scroll = parentScrollControl();
    if (scroll && scroll->autoScrolling()) return;
    int32_t focused = selectedIndex();
    if (isFocused() && focused != GXNotFound) didFocusItemAtIndex(focused);
}

GXControl* GXGridView::focusedControlForEventFocusPoint(GXEvent& event, pf::Point& focusPoint) {
    constexpr uint32_t kNetworkRemote = 3;
    int32_t action = event.remoteAction();
    GXControl* focused = focusedControl();
    const auto& children = subviews();
    auto base = [&] { return GXControl::focusedControlForEventFocusPoint(event, focusPoint); };
    auto position = [&]() -> size_t {
        for (size_t i = 0; i < children.size(); ++i)
            if (children[i].get() == focused) return i;
        return children.size();
    };

    // In this behaviour left and right follow item order, not screen position, so right from the
    // last cell of a row goes to the first of the next. A neighbour that refuses focus keeps focus
    // where it is; other directions use the base search.
    if (_navigationBehavior == 1 && event.originator() != kNetworkRemote) {
        if (!focused) return base();
        size_t at = position();
        if (action == kGXRemoteRightButton) {
            if (at + 1 >= children.size()) return focused;
            if (event.value() != 1) return base();
            return children[at + 1]->acceptsFocus() ? children[at + 1].get() : focused;
        }
        if (action == kGXRemoteLeftButton) {
            if (at == 0 || at >= children.size() || event.value() != 1) return base();
            return children[at - 1]->acceptsFocus() ? children[at - 1].get() : focused;
        }
        return base();
    }

    if (action == kGXRemoteDownButton || action == kGXRemoteTouchDown) {
        GXControl* found = base();
        if (found != focused) return found;
        // Nothing focusable below among the loaded rows: look further down the data.
        int32_t end = int32_t(_range.location + _range.length);
        pf::Ref<GXControl> last = end > 0 ? itemAtIndex(end - 1) : nullptr;
        if (last && last->acceptsFocus()) return found;
        for (int32_t j = end; j < numberOfItems(); ++j) {
            bool same = false;
            auto controls = _setControlRange(j, 1, 0, &same);
            size_t at = size_t(j) - _range.location;
            if (at >= controls.size() || !controls[at]->acceptsFocus()) continue;
            replaceChildren(controls);
            setFocusedControl(nullptr);
            GXControl* control = controls[at].get();
            control->setFrame(_frameForControlAtIndex(j));
            _displayControlsForRowThatContainsIndex(j, false);
            return control;
        }
        return found ? found : base();
    }

    // The base search can choose among loaded children alone, so the rows around the focused item
    // are brought in by a layout before it runs.
    if (event.originator() == kNetworkRemote && focused) {
        int32_t t = selectedIndex(), columns = std::max(1, numberOfColumns());
        int32_t above = std::max(0, t - t % columns - columns);
        int32_t after = std::min(numberOfItems(), t - t % columns + 2 * columns);
        auto inside = [&](int32_t i) { return i >= 0 && _range.contains(size_t(i)); };
        if (!inside(above) || !inside(after)) _layoutSubcontrols();
    }
    return base();
}

bool GXGridView::gxEventAction(GXEvent& event) {
    // A handler block set on the grid comes before both modes and can take the event from either.
    if (eventHandlerBlock() && eventHandlerBlock()(event)) return true;
    if (_mode == 1) return _handleEventInDisplayMode(event);
    if (_mode == 2) return _handleEventInEditMode(event);
    return false;
}

bool GXGridView::_handleEventInDisplayMode(GXEvent& event) {
    constexpr int32_t kLimitSound = 17;
    int32_t action = event.remoteAction(), columns = numberOfColumns();
    if (columns >= 2 && (action == kGXRemoteRightButton || action == kGXRemoteTouchRight) &&
        (event.value() == 1 || event.value() == 2)) {
        const auto& children = subviews();
        // The range starts on a row boundary, so a child count that is not a multiple of the
        // columns means a short last row. With 10 items in 4 columns, right on item 9 ends here,
        // as the base search might otherwise pick a cell elsewhere.
        bool onLast = !children.empty() && children.back().get() == focusedControl();
        if (onLast && children.size() % size_t(columns) != 0) {
            // The end of a short last row: the parent may take it, or it ends here.
            if (_navigationBehavior != 0) return false;
            if (event.value() == 1) GXSoundHandler::playSound(kLimitSound);
            return true;
        }
        return GXControl::gxEventAction(event);
    }
    if (action == kGXRemoteSelectButton || action == kGXRemotePlayPauseSelectButton) {
        // The base class is offered the event first, so the delegate hears of a selection just
        // when nothing there took it.
        if (GXControl::gxEventAction(event)) return true;
        int32_t selected = selectedIndex();
        if (selected != GXNotFound && didSelectItemAtIndex(selected)) return true;
        return GXControl::gxEventAction(event);
    }
    if (action == kGXRemotePlayPauseButton || action == kGXRemotePlay) {
        if (GXControl::gxEventAction(event)) return true;
        int32_t selected = selectedIndex();
        if (hasItemDelegate() && selected != GXNotFound && didPlayItemAtIndex(selected)) return true;
        return GXControl::gxEventAction(event);
    }
    if (action == kGXRemoteContextMenu) {
        auto delegate = this->delegate();
        // With no delegate, or one that gives no answer, the context menu press may start editing.
        // If the item cannot be moved `_setMode` returns false and the press goes on to the base
        // class.
        bool allowed = !delegate || delegate->gridViewShouldHandleContextMenuEvent(*this).value_or(true);
        if (allowed && _setMode(2)) return true;
    }
    return GXControl::gxEventAction(event);
}

std::vector<pf::Ref<GXControl>> GXGridView::controlSearchOrderInProximityToControl(const GXControl* control) const {
    const auto& children = subviews();
    // Without a focused child there is nothing to be near: the children in order.
    if (!control) return children;
    auto found = std::find_if(children.begin(), children.end(),
                              [&](const pf::Ref<GXControl>& child) { return child.get() == control; });
    // A control that is not a child gives an empty list, in contrast to null, which gives the
    // children in order.
    if (found == children.end()) return {};
    const size_t at = size_t(found - children.begin());
    std::vector<pf::Ref<GXControl>> order;
    order.reserve(children.size() - 1);
    // Works outwards, the later neighbour before the earlier at each distance. For 5 children and
    // the control at position 1 the order is 2, 0, 3, 4; the control itself is left out.
    for (size_t step = 1; step < children.size(); ++step) {
        if (at + step < children.size()) order.push_back(children[at + step]);
        if (step <= at) order.push_back(children[at - step]);
    }
    return order;
}

// Losing focus ends edit mode, since the item being moved is the focused one.
void GXGridView::controlWasUnfocused() {
    GXControl::controlWasUnfocused();
    _setMode(1);
}

// MARK: Edit mode

namespace {

constexpr int32_t kLimitSound = 17;
constexpr const char* kSwapAnimationKey = "swapAnimation";

void speak(const std::string& text) {
    if (GXSayline* sayline = GXSayline::shared()) sayline->speakString(text);
}

// A one-object format of the accessibility table filled with a label.
std::string formatWithLabel(const std::string& key, const std::string& label) {
    std::string format = GXLocalizedStringManager::accessibilityLocalizedStringForKey(key);
    size_t at = format.find("%@");
    if (at != std::string::npos) format.replace(at, 2, label);
    return format;
}

}  // namespace

void GXGridView::setCursor(pf::Ref<GXCursorControl> cursor) { _trackingCursor = std::move(cursor); }

// The selection comes first, because `_setMode` asks whether the selected item can be moved.
void GXGridView::beginEditingForItemAtIndex(int32_t index) {
    setSelection(index);
    _setMode(2);
}

// Mode 1 is display and mode 2 is editing. Returns true when the mode changed, and false when it
// was already set or the selected item may not move. Queued events belong to one editing session,
// so the queue is emptied on entering and on leaving.
bool GXGridView::_setMode(int32_t mode) {
    if (mode == _mode) return false;
    if (mode == 2 && !canMoveItemAtIndex(selectedIndex())) return false;
    int32_t old = _mode;
    if (old == 2) _editEventQueue.clear();
    // Set before the delegate is told, so a delegate that asks for the same mode again gets false
    // and not a second round.
    _mode = mode;
    auto delegate = this->delegate();
    if (mode == 2) {
        _editEventQueue.clear();
        if (old == 1) {
            // The moving item jiggles on its own; the cursor would stay behind as it moves.
            if (_trackingCursor) _trackingCursor->setAlpha(0);
            _setSelectedItemJiggling(true);
            if (delegate) delegate->gridViewDidBeginEditing(*this);
            std::optional<std::string> text;
            if (delegate) text = delegate->didBeginEditingSaylineStringForGrid(*this);
            speak(text ? *text
                       : GXLocalizedStringManager::accessibilityLocalizedStringForKey(
                             "itemStartedEditMode"));
        }
    } else if (mode == 1) {
        if (_trackingCursor) _trackingCursor->setAlpha(1.0);
    }
    if (mode == 1 && old == 2) {
        _setSelectedItemJiggling(false);
        if (delegate) delegate->gridViewDidEndEditing(*this);
        speak(GXLocalizedStringManager::accessibilityLocalizedStringForKey("itemEndedEditMode"));
    }
    return true;
}

void GXGridView::_setSelectedItemJiggling(bool jiggling) {
    GXControl* selected = selectedObject();
    if (!selected) return;
    if (jiggling) {
        selected->addAnimationForKey(KRXAnimations::jitterTransformAnimation(), "JitterTransform");
        selected->addAnimationForKey(KRXAnimations::jitterPositionAnimation(), "JitterPosition");
        // Raises the item above its neighbours, so it is drawn over them as it crosses during a
        // swap.
        selected->layer()->setZPosition(1000);
    } else {
        selected->removeAnimationForKey("JitterTransform");
        selected->removeAnimationForKey("JitterPosition");
        selected->layer()->setZPosition(0);
    }
}

// Every path returns true, so nothing leaves the grid while an item is being moved.
bool GXGridView::_handleEventInEditMode(GXEvent& event) {
    GXControl* selected = selectedObject();
    // A swap is still running on the item: the event is kept and handled by
    // `animationDidStopFinished`, so quick presses are carried out one after another.
    if (selected && selected->animationForKey(kSwapAnimationKey)) {
        _editEventQueue.push_back(pf::Ref<GXEvent>(&event));
        return true;
    }
    if (event.value() != 1 && event.value() != 2) return true;
    int32_t from = selectedIndex(), columns = std::max(1, numberOfColumns());
    int32_t action = event.remoteAction();
    int32_t proposed = from;
    if (action == kGXRemoteUpButton || action == kGXRemoteTouchUp) proposed = from - columns;
    else if (action == kGXRemoteDownButton || action == kGXRemoteTouchDown) proposed = from + columns;
    else if (action == kGXRemoteLeftButton || action == kGXRemoteTouchLeft) proposed = from - 1;
    else if (action == kGXRemoteRightButton || action == kGXRemoteTouchRight) proposed = from + 1;

    // The proposal may lie outside the data or equal `from`, as it does for buttons without a
    // direction; the comparison below keeps the latter from counting as a move.
    int32_t target = targetIndexForMove(from, proposed);
    if (target != GXNotFound && proposed != from) {
        if (moveItemAtIndex(from, target)) return true;
        if (event.value() == 1) GXSoundHandler::playSound(kLimitSound);
    }
    switch (action) {
    case kGXRemoteMenuButton:
    case kGXRemotePlayPauseSelectButton:
    case kGXRemoteSelectButton:
    case kGXRemoteContextMenu:
        _setMode(1);
        break;
    case kGXRemotePlayPauseButton:
        if (!didPlayItemAtIndex(from)) _setMode(1);
        break;
    default:
        break;
    }
    return true;
}

bool GXGridView::moveItemAtIndex(int32_t from, int32_t to) {
    auto source = dataSource();
    // Just an explicit false from the source blocks the move; no answer counts as consent. The
    // source is told before the controls change places, so later questions by index meet the new
    // order.
    if (source && source->gridMoveItemAtIndex(*this, from, to) == std::optional<bool>(false))
        return false;
    return swapControlAtIndex(from, to);
}

// Moves the item through neighbouring positions so that those between shift by one and keep their
// order: 2 to 5 swaps 2 with 3, 3 with 4 and 4 with 5. With equal indexes nothing happens and the
// result is false.
bool GXGridView::swapControlAtIndex(int32_t from, int32_t to) {
    bool moved = false;
    for (int32_t n = from; n != to;) {
        int32_t next = from < to ? n + 1 : n - 1;
        moved = _swapControlAtIndex(n, next);
        n = next;
    }
    return moved;
}

// Exchanges two loaded items in the child list and on screen. It fails without changing anything
// when an index is out of the data or its control is not loaded.
bool GXGridView::_swapControlAtIndex(int32_t i, int32_t j) {
    int32_t count = numberOfItems();
    if (i == j || i < 0 || j < 0 || i >= count || j >= count) return false;
    pf::Ref<GXControl> a(visibleControlAtIndex(i)), b(visibleControlAtIndex(j));
    if (!a || !b) return false;
    int32_t columns = std::max(1, numberOfColumns());
    int32_t location = int32_t(_range.location);
    int32_t positionA = i - location, positionB = j - location;
    pf::Point centreA = a->center(), centreB = b->center();
    // Where the layers show now, which differs from their centres while a swap still runs.
    pf::Point shownA = a->layer()->presentationLayer()->position();
    pf::Point shownB = b->layer()->presentationLayer()->position();
    // A swap within one row takes 0.25 seconds, one between rows 0.4, as the items usually travel
    // further.
    double duration = positionA / columns == positionB / columns ? 0.25 : 0.4;
    auto move = [&](pf::Point from, pf::Point to) {
        auto animation = PFBasicAnimation::animationWithKeyPath("position");
        animation->setFromValue(pf::valueWithPoint(from));
        animation->setToValue(pf::valueWithPoint(to));
        animation->setDuration(duration);
        animation->setTimingFunction(pf::TimingFunction::easeInEaseOut());
        return animation;
    };
    auto animationA = move(shownA, centreB), animationB = move(shownB, centreA);
    animationA->setDelegate(pf::IRef<pf::AnimationDelegate>(this));
    GXControl* selected = selectedObject();
    a->addAnimationForKey(animationA, kSwapAnimationKey);
    b->addAnimationForKey(animationB, kSwapAnimationKey);
    // Layers run copies of what they are given; the stop notice names the copy.
    if (selected == a.get()) _jigglerSwapAnimation = a->animationForKey(kSwapAnimationKey);
    else if (selected == b.get()) _jigglerSwapAnimation = b->animationForKey(kSwapAnimationKey);
    // The centres take their final values at once, with implicit animation off so that it does not
    // compete with the swap animation already added, which shows the way there.
    pf::Transaction::begin();
    pf::Transaction::setDisableActions(true);
    a->setCenter(centreB);
    b->setCenter(centreA);
    pf::Transaction::commit();

    // The child order has to follow the items' new indexes. Replacing the list drops the focus, so
    // the selected control gets it back afterwards.
    std::vector<pf::Ref<GXControl>> children = subviews();
    std::swap(children[size_t(positionA)], children[size_t(positionB)]);
    replaceChildren(children);
    if (selected && focusedControl() != selected) setFocusedControl(selected);
    // The focused control is the same but its index is not; posting the notice lets observers,
    // `_focusChanged` among them, learn the new position.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(
        kGXControlFocusChangedNotification, this);

    // Describes where the first item has gone relative to the second, with the row deciding before
    // the column. In 4 columns, position 3 to 4 is row 0 to row 1 and is spoken as below, although
    // it also moves left.
    int32_t rowA = positionA / columns, rowB = positionB / columns;
    int32_t columnA = positionA % columns, columnB = positionB % columns;
    const char* key = rowA < rowB      ? "movingItemFormatBelow"
                      : rowB < rowA    ? "movingItemFormatAbove"
                      : columnA < columnB ? "movingItemFormatRight"
                                          : "movingItemFormatLeft";
    speak(formatWithLabel(key, b->accessibilityLabel()));
    return true;
}

// Reacts to the end of the selected item's swap, recognised by the identity of the animation, and
// then works through the events that arrived meanwhile.
void GXGridView::animationDidStopFinished(pf::Animation& animation, bool) {
    if (_mode != 2 || &animation != _jigglerSwapAnimation) return;
    _jigglerSwapAnimation = nullptr;
    // Stops as soon as a handled event starts another swap; the rest wait for that one to end. An
    // event is taken off the queue before it is handled, because handling it may leave edit mode
    // and clear the queue.
    while (!_editEventQueue.empty()) {
        GXControl* selected = selectedObject();
        if (selected && selected->animationForKey(kSwapAnimationKey)) break;
        pf::Ref<GXEvent> event = _editEventQueue.front();
        _editEventQueue.erase(_editEventQueue.begin());
        gxEventAction(*event);
    }
}

// Stores the item's ID along with its index under the grid's identifier; a grid without an
// identifier takes no part. When the selected item has no ID, an earlier record is removed so that
// it is not restored later.
void GXGridView::updatePersistentSavedSelection() {
    std::string owner = identifier();
    if (owner.empty()) return;
    int32_t selected = selectedIndex();
    std::optional<std::string> itemID =
        selected < numberOfItems() ? itemIDAtIndex(selected) : std::nullopt;
    if (itemID && !itemID->empty())
        GXMenuSavedState::saveSelection(*itemID, selected, owner);
    else
        GXMenuSavedState::clearSavedSelectionForOwnerKey(owner);
}

// Finds the item by its ID and not by the stored index, so it is still found after the data has
// been reordered. An ID the source no longer knows leaves the selection alone.
void GXGridView::restorePersistentSavedSelection() {
    std::string owner = identifier();
    if (owner.empty() || numberOfItems() == 0) return;
    const std::string& itemID =
        GXMenuSavedState::selectionInfoForOwnerKey(owner)[GXMenuSavedStateSelection].stringValue();
    if (itemID.empty()) return;
    int32_t index = indexForItemID(itemID);
    if (index == GXNotFound) return;
    // Implicit animation is off, so the selection appears in place without a visible move.
    pf::Transaction::begin();
    pf::Transaction::setDisableActions(true);
    setSelection(index);
    pf::Transaction::commit();
}

// MARK: Activation and the window

void GXGridView::controlWasActivated() {
    // The reload comes before the saved selection is restored, which needs the item count and the
    // source's indexes.
    _reloadIfNeeded();
    // Forgets the cell the chain last stopped at; otherwise starting again at that index would be
    // refused as already in progress.
    _loadIndex = GXNotFound;
    stopForceDisplayTimer();
    GXControl::controlWasActivated();
    restorePersistentSavedSelection();
    if (!(_range == GXIndexRange{})) _loadControlWithIndex(int32_t(_range.location), true);
}

void GXGridView::controlWasDeactivated() {
    // Cancels the loads of the loaded container cells; `_okToLoadWithIndex` refuses to start more
    // while the grid is inactive.
    for (const auto& child : subviews())
        if (auto* cell = dynamic_cast<GXContainerViewCell*>(child.get())) cell->cancelContainerViewLoad();
    updatePersistentSavedSelection();
    GXControl::controlWasDeactivated();
}

void GXGridView::windowMaxBoundsChanged() {
    GXControl::windowMaxBoundsChanged();
    // These lengths were measured in pixels of the old window. Zero makes `_totalHeight` and
    // `_heightToRange` measure again, and the margins are derived anew from their design values.
    _controlHeight = 0;
    _heightToRangeValue = 0;
    _lastGapHeight = 0;
    setTopMargin(_topMarginFactor);
    setBottomMargin(_bottomMarginFactor);
    _loadCompletionBlock = nullptr;
    _followsLoadAndDisplayOnDemand = false;
}

// A scroll does not alter the grid's size, so the layout that moves the loaded range has to be
// requested here.
void GXGridView::visibleScrollRectChanged() {
    GXControl::visibleScrollRectChanged();
    setNeedsLayout();
}

// Makes up for what automatic scrolling held back: the delegate learns of the focused item, and
// the loading chain starts again at the first loaded one.
void GXGridView::scrollingCompleted() {
    int32_t focused = selectedIndex();
    if (focused != GXNotFound) didFocusItemAtIndex(focused);
    _loadControlWithIndex(int32_t(_range.location), true);
}
