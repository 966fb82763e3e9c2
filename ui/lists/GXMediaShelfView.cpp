/*
 * Shows a data source's items as one row: a window of flat cells facing the viewer and, when
 * scrollable, up to two turned cells on either side. Sections are flattened into one run of
 * positions in which a header takes a position of its own. `_flatRange` holds the window,
 * visibleRange() widens it, and `_cells` holds one control per visible position in the same order,
 * so these must change together. Remote events and focus requests move the window, layout places
 * cells before titles, and loading walks the cells one by one before displaying them together.
 */
#include "ui/lists/GXMediaShelfView.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/LayerFilter.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "platform/graphics/PFColor.h"
#include "platform/graphics/PFLayer.h"
#include "platform/graphics/TimingFunction.h"
#include "platform/services/KRXNormalization.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controls/GXScrollControl.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/lists/GXMediaShelfViewCell.h"
#include "ui/lists/GXMediaShelfViewDataSource.h"
#include "ui/lists/GXMediaShelfViewDelegate.h"
#include "ui/lists/GXContainerCellDisplay.h"
#include "ui/lists/GXMenuSavedState.h"
#include "ui/lists/IndexPathGXAdditions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// The turn about the vertical axis for side cells and for a collapsed shelf; the two sides use
// opposite directions.
constexpr double kSideTurn = 1.4;
// A gap beside a divider is this many times an ordinary gap.
constexpr double kDividerGapFactor = 1.6538;
constexpr double kScrollRepeatInterval = 0.125;
constexpr double kForceDisplayDelay = 1.0;
constexpr int32_t kSelectionChangeSound = 15;
constexpr uint32_t kNetworkRemoteSource = 3;

pf::Value easeOutAnimation(const char* key, double duration) {
    auto animation = PFBasicAnimation::animationWithKeyPath(key);
    animation->setTimingFunction(pf::TimingFunction::easeOut());
    animation->setDuration(duration);
    return pf::Value(pf::Ref<pf::Object>(animation));
}

pf::Value makeControlActions() {
    pf::Value actions = pf::Value::dictionary();
    // The first key has to match the filter name "dim" used in _setDimnessForLayer. If only one of
    // them were renamed, a change of dimness would no longer find its animation.
    for (const char* key : {"filters.dim.inputColor", "bounds", "position", "anchorPoint", "zPosition"})
        actions.setObjectForKey(easeOutAnimation(key, 0.25), key);
    actions.setObjectForKey(easeOutAnimation("transform", 0.2), "transform");
    return actions;
}

pf::Value makeTitleActions() {
    pf::Value actions = pf::Value::dictionary();
    // Unlike cells, titles get no entry for bounds; they get one for opacity instead, because
    // _layoutTitles shows and hides them through their alpha.
    for (const char* key : {"filters.dim.inputColor", "position", "anchorPoint", "zPosition"})
        actions.setObjectForKey(easeOutAnimation(key, 0.25), key);
    actions.setObjectForKey(easeOutAnimation("transform", 0.2), "transform");
    auto fade = PFBasicAnimation::animationWithKeyPath("opacity");
    fade->setTimingFunction(pf::TimingFunction::easeInEaseOut());
    fade->setDuration(0.25);
    actions.setObjectForKey(pf::Value(pf::Ref<pf::Object>(fade)), "opacity");
    return actions;
}

bool sameCells(const std::vector<pf::Ref<GXControl>>& a, const std::vector<pf::Ref<GXControl>>& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

}  // namespace

GXMediaShelfView::GXMediaShelfView()
    : _controlActions(makeControlActions()),
      _titleActions(makeTitleActions()),
      _leftTransform(pf::Transform3D::makeRotation(kSideTurn, 0, 1, 0)),
      _rightTransform(pf::Transform3D::makeRotation(kSideTurn, 0, -1, 0)) {
    // Naming the view as the object as well limits this to focus notifications posted for this
    // shelf.
    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        this, &GXMediaShelfView::_focusChanged, kGXControlFocusChangedNotification, this);
    setAcceptsFocus(true);
}

GXMediaShelfView::~GXMediaShelfView() {
    // The center was given a plain pointer, so the registration must end with the view. The timer
    // blocks hold weak references, but the repeating scroll timer would go on firing for nothing
    // if it were not invalidated.
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    if (_forceDisplayTimer) _forceDisplayTimer->invalidate();
    if (_scrollTimer) _scrollTimer->invalidate();
}

// MARK: Data source and properties

void GXMediaShelfView::setDataSource(pf::IWeak<GXMediaShelfViewDataSource> dataSource) {
    _dataSource = std::move(dataSource);
    _cachedNumberOfItems = GXNotFound;
    _reloadTitles();
    reloadData();
}

void GXMediaShelfView::reloadData() {
    // The empty range does more than clear the window: _setFlatRange returns early for an
    // unchanged range, so without this reset a refill to the same first columns would create no
    // cells. The next layout finds `_cells` empty and starts that refill.
    _flatRange = {};
    setControls({});
    _cells.clear();
    // The titles were children too; they stay listed and come back with the next refill.
    _cachedNumberOfItems = GXNotFound;
    _sectionCache.clear();
    setNeedsLayout();
    _needToReloadDataOnActivate = false;
}

// Builds the section table on first use; `_cachedNumberOfItems` doubles as the flag that it is
// valid. For two sections with a header each and 3 and 2 columns, the starts are 0 and 4 and the
// total is 7: headers at 0 and 4, items at 1 to 3 and 5 to 6. Without a data source the table is
// empty and the total 0, which is cached too.
const std::vector<GXMediaShelfView::Section>& GXMediaShelfView::_sections() {
    if (_cachedNumberOfItems != GXNotFound) return _sectionCache;
    _sectionCache.clear();
    int32_t total = 0;
    auto source = dataSource();
    if (source) {
        // A data source that does not say how many sections it has has one.
        int32_t count = source->numberOfSectionsInMediaShelf(*this).value_or(1);
        for (int32_t s = 0; s < count; ++s) {
            Section section;
            section.start = total;
            auto header = source->mediaShelfSectionHeaderForSection(*this, s);
            // Both an unanswered call and a null control mean that the section has no header, and
            // then it takes no position for one.
            section.header = header && *header;
            section.columns = std::max(0, source->mediaShelfNumberOfColumnsInSection(*this, s).value_or(0));
            total += (section.header ? 1 : 0) + section.columns;
            _sectionCache.push_back(section);
        }
    }
    _cachedNumberOfItems = total;
    return _sectionCache;
}

int32_t GXMediaShelfView::_numberOfItems() {
    // Called for its side effect: it fills the count if the cache is stale.
    _sections();
    return _cachedNumberOfItems;
}

int32_t GXMediaShelfView::dataCount() { return _numberOfItems(); }

void GXMediaShelfView::setColumnCount(int32_t count) {
    // Clamped before the comparison, so that -1 on a shelf of zero columns counts as no change.
    count = std::max(0, count);
    if (count == _columnCount) return;
    _columnCount = count;
    reloadData();
}

void GXMediaShelfView::setHorizontalGap(double gap) {
    if (gap == _horizontalGap) return;
    _horizontalGap = gap;
    setNeedsLayout();
}

void GXMediaShelfView::setScrollable(bool scrollable) {
    if (scrollable == _scrollable) return;
    _scrollable = scrollable;
    // The perspective depends on this flag too, so a new layout alone would not be enough.
    _updateSublayerTransform();
    setNeedsLayout();
}

void GXMediaShelfView::setCentered(bool centered) {
    if (centered == _centered) return;
    _centered = centered;
    setNeedsLayout();
}

void GXMediaShelfView::setOrdered(bool ordered) {
    if (ordered == _ordered) return;
    _ordered = ordered;
    reloadData();
}

void GXMediaShelfView::setCollapsedState(int32_t state) {
    if (state == _collapsedState) return;
    _collapsedState = state;
    setNeedsLayout();
}

// Finds the margin, as a fraction of the full width, at which the columns come out `width` wide.
// With a total of 1000, 4 columns of 200 and a converted gap of 20, the row needs 860 and the
// margin is 140 / 2000 = 0.07; the layout then takes 70 off each side and divides 860 - 60 by 4,
// which is 200 again. It needs bounds with a width and uses the shelf's own column count and gap,
// not the answers of the data source or delegate.
void GXMediaShelfView::configureCoverflowMarginForPreferredItemWidth(double width) {
    double total = bounds().size.width;
    if (total <= 0) return;
    double c = _columnCount;
    double gap = _horizontalGap > 0 ? KRXNormToWidth(_horizontalGap) : 0;
    setCoverflowMargin((total - (c * width + (c - 1) * gap)) / (2 * total));
}

// The data source's answer wins over the property. It can be 0, so a caller that divides by it has
// to raise it to 1 first.
int32_t GXMediaShelfView::_columnCountValue() {
    if (auto source = dataSource())
        if (auto columns = source->numberOfFlatColumnsInMediaShelf(*this)) return std::max(0, *columns);
    return _columnCount;
}

// The delegate's gap is used as it comes, while the shelf's own gap is a normalised value that has
// to be converted to a width.
double GXMediaShelfView::_horizontalGapValue() {
    if (auto delegate = this->delegate())
        if (auto gap = delegate->horizontalGapForMediaShelf(*this)) return *gap;
    return _horizontalGap > 0 ? KRXNormToWidth(_horizontalGap) : 0;
}

double GXMediaShelfView::_coverflowMarginValue() {
    double margin = _coverflowMargin;
    if (auto delegate = this->delegate())
        if (auto answered = delegate->coverflowMarginForMediaShelf(*this)) margin = *answered;
    // Written as a negated test so that a NaN margin also ends up as 0. The upper limit of 0.4
    // leaves at least a fifth of the width for the columns.
    if (!(margin > 0)) return 0;
    return std::min(margin, 0.4);
}

void GXMediaShelfView::setAcceptsFocus(bool accepts) {
    if (accepts == _explicitlyAcceptsFocus) return;
    _explicitlyAcceptsFocus = accepts;
    GXControl::setAcceptsFocus(accepts);
}

// MARK: Index mapping

int32_t GXMediaShelfView::_indexFromIndexPath(const pf::IndexPath* path) {
    if (!path || path->section() < 0) return 0;
    const auto& sections = _sections();
    size_t s = size_t(path->section());
    int32_t col = column(*path);
    if (s >= sections.size()) return _cachedNumberOfItems + col;
    return sections[s].start + (sections[s].header ? 1 : 0) + col;
}

// The inverse mapping. A header has no path, so it returns null but stores its section; a position
// past the end returns null and leaves `sectionIndex` untouched. _createControlAtIndex relies on
// that difference. With starts 0 and 4, index 4 gives null and section 1, and index 5 gives column
// 0 of section 1.
pf::Ref<pf::IndexPath> GXMediaShelfView::_indexPathFromIndex(int32_t index, int32_t* sectionIndex) {
    const auto& sections = _sections();
    for (size_t s = 0; s < sections.size(); ++s) {
        const Section& section = sections[s];
        if (section.header && index == section.start) {
            if (sectionIndex) *sectionIndex = int32_t(s);
            return nullptr;
        }
        int32_t first = section.start + (section.header ? 1 : 0);
        if (index < first + section.columns) return indexPathForColumnInSection(index - first, int32_t(s));
    }
    return nullptr;
}

int32_t GXMediaShelfView::_sectionIndexForIndex(int32_t index) {
    const auto& sections = _sections();
    if (sections.empty()) return 0;
    // The first section whose positions reach past the index; larger indexes belong to the last.
    auto after = std::upper_bound(sections.begin(), sections.end(), index,
                                  [](int32_t i, const Section& s) { return i < s.start; });
    // Stepping back one gives the section that holds the index: for starts 0 and 4, index 3 finds
    // the second section and returns 0. Where an empty section shares its start with the next one,
    // the later of the two is chosen.
    return after == sections.begin() ? 0 : int32_t(after - sections.begin()) - 1;
}

bool GXMediaShelfView::_isDividerAtIndex(int32_t index) {
    // A header at the very start stands as an ordinary item.
    if (index < 1 || index >= _numberOfItems()) return false;
    const auto& sections = _sections();
    int32_t s = _sectionIndexForIndex(index);
    // The lookup into `sections` needs no further check, because the range test above has already
    // ruled out an empty table.
    return sections[size_t(s)].header && sections[size_t(s)].start == index;
}

int32_t GXMediaShelfView::_dividerCountInRange(GXIndexRange range) {
    int32_t count = 0;
    for (size_t i = range.location; i < range.location + range.length; ++i)
        if (_isDividerAtIndex(int32_t(i))) ++count;
    return count;
}

// Moves the window by one item or, for direction 0, fits its length, while keeping the number of
// ordinary items the same. Dividers inside the window make it longer but do not count. With a
// divider at 4 and three columns, stepping right from {1, 3} gives {2, 4}, {3, 4} and {5, 3}, and
// stepping left from there gives the same ranges in reverse. The result is not limited to the
// data's end; that is left to the caller.
GXIndexRange GXMediaShelfView::_dividedRangeForRangeAndDirection(GXIndexRange range, int32_t direction) {
    auto divider = [this](int64_t index) { return index >= 0 && _isDividerAtIndex(int32_t(index)); };
    // Signed copies let the location fall below zero for a moment without wrapping round; the
    // return clamps it.
    int64_t location = int64_t(range.location), length = int64_t(range.length);
    if (direction == 1) {
        location += 1;
        // A divider that would come last brings the item behind it along, so that the step reveals
        // a real item. One that would come first is dropped, so that the window does not open with
        // a divider.
        if (divider(location + length - 1)) ++length;
        if (divider(location)) {
            ++location;
            --length;
        }
    } else if (direction == -1) {
        location -= 1;
        // Going left, a divider that would come first brings the item before it along, and one
        // that would be left at the end is dropped.
        if (divider(location)) {
            ++length;
            --location;
        }
        if (divider(location + length - 1)) --length;
    } else {
        // The location stays and the length is fitted. Positions past the end are not dividers and
        // so count as items, which lets the first loop finish even when the data runs out.
        int64_t columns = _columnCountValue();
        auto items = [&] {
            return length - _dividerCountInRange({size_t(location), size_t(length)});
        };
        while (items() < columns) ++length;
        while (length > 0 && items() > columns) --length;
        if (length > 0 && divider(location + length - 1)) --length;
    }
    return {size_t(std::max<int64_t>(0, location)), size_t(std::max<int64_t>(0, length))};
}

// Adds up to two positions on each side, as far as the data has them. For 10 items, {3, 4} becomes
// {1, 8} and {0, 4} becomes {0, 6}. A window that has not been set gives an empty range.
GXIndexRange GXMediaShelfView::visibleRange() {
    int32_t n = _numberOfItems();
    size_t end = _flatRange.location + _flatRange.length;
    if (n == 0 || end == 0) return {};
    size_t before = std::min<size_t>(2, _flatRange.location);
    size_t after = size_t(n) > end ? std::min<size_t>(2, size_t(n) - end) : 0;
    return {_flatRange.location - before, before + _flatRange.length + after};
}

// Turns the place of the focused cell in `_cells` into a flat position, which holds only while
// `_cells` matches visibleRange(). A focused control that is not one of the cells gives
// GXNotFound.
int32_t GXMediaShelfView::_focusedFlatIndex() {
    GXControl* focused = focusedControl();
    if (!focused) return GXNotFound;
    auto found = std::find_if(_cells.begin(), _cells.end(), [focused](auto& c) { return c.get() == focused; });
    if (found == _cells.end()) return GXNotFound;
    return int32_t(visibleRange().location) + int32_t(found - _cells.begin());
}

int32_t GXMediaShelfView::_lastScrollableIndex() {
    // For a fixed row starting at 0 without dividers this lies one past its last column, for
    // example 4 for columns 0 to 3. A right press there does not match the edge and goes on to the
    // base class.
    if (!_scrollable) return _columnCountValue();
    return int32_t(_flatRange.location + _flatRange.length) - 1;
}

pf::Ref<pf::IndexPath> GXMediaShelfView::focusedIndexPath() {
    int32_t index = _focusedFlatIndex();
    if (index == GXNotFound) return nullptr;
    return _indexPathFromIndex(index);
}

void GXMediaShelfView::setFocusedIndexPath(const pf::IndexPath& path) { _focusFlatIndex(_indexFromIndexPath(&path)); }

// Moves the window no further than needed to hold `p`, then focuses its cell. With the window at 3
// to 6, position 8 moves it to 5 to 8 and position 1 moves it to 1 to 4. A position outside the
// data changes nothing.
void GXMediaShelfView::_focusFlatIndex(int32_t p) {
    if (!dataSource() || _cells.empty() || _numberOfItems() < 1) return;
    if (p < 0 || p >= _numberOfItems()) return;
    size_t location = _flatRange.location;
    if (size_t(p) < _flatRange.location) location = size_t(p);
    else if (size_t(p) >= _flatRange.location + _flatRange.length) location = size_t(p) - _flatRange.length + 1;
    if (location != _flatRange.location) _setFlatRange({location, _flatRange.length}, true);
    // Read again after the move, because _setFlatRange may have adjusted the range for dividers or
    // for the data's end.
    GXIndexRange visible = visibleRange();
    if (!visible.contains(size_t(p))) return;
    size_t at = size_t(p) - visible.location;
    if (at < _cells.size()) setFocusedControl(_cells[at].get());
}

bool GXMediaShelfView::focusDirectlyOnControl(GXControl* control) {
    if (!control || control == focusedControl()) return false;
    auto found = std::find_if(_cells.begin(), _cells.end(), [control](auto& c) { return c.get() == control; });
    if (found == _cells.end()) return false;
    int32_t target = int32_t(visibleRange().location) + int32_t(found - _cells.begin());
    if (_flatRange.contains(size_t(target))) {
        _focusFlatIndex(target);
        return true;
    }
    int32_t current = _focusedFlatIndex();
    int32_t direction = current != GXNotFound && target > current ? 1 : -1;
    // A turned side cell is reached by focusing the near edge of the window and scrolling from
    // there, since _scrollInDirection moves the window only when the focus is on its edge. With
    // the window at 3 to 6 and the target at 8, the edge is 6 and two steps follow.
    int32_t edge = direction == 1 ? int32_t(_flatRange.location + _flatRange.length) - 1
                                  : int32_t(_flatRange.location);
    _focusFlatIndex(edge);
    for (int32_t step = std::abs(target - edge); step > 0; --step) _scrollInDirection(direction);
    return true;
}

// MARK: Ranges and cells

void GXMediaShelfView::_reloadTitles() {
    for (auto& title : _titles)
        if (title) title->removeFromSuperview();
    _titles.clear();
    auto source = dataSource();
    if (!source) return;
    int32_t count = source->numberOfSectionsInMediaShelf(*this).value_or(1);
    for (int32_t s = 0; s < count; ++s) {
        pf::Ref<GXControl> title = source->mediaShelfTitleForSectionAtIndex(*this, s).value_or(nullptr);
        if (title) {
            title->setActions(_titleActions);
            addSubview(title);
        }
        // A section without a title still gets an entry, so that an index into `_titles` is a
        // section index.
        _titles.push_back(title);
    }
}

// Starts the shelf at its first columns. Without items or columns it does nothing, and `_cells`
// stays empty, so a later layout tries again.
void GXMediaShelfView::_refillShelf() {
    int32_t columns = _columnCountValue();
    if (_numberOfItems() < 1 || columns < 1) return;
    _setFlatRange({0, size_t(columns)}, false);
    _reloadTitles();
}

void GXMediaShelfView::_setFlatRange(GXIndexRange range, bool delayedLayout) {
    if (range == _flatRange) return;
    // Has to be read before the window changes, because it tells _setControlRange which positions
    // the present cells stand for.
    GXIndexRange oldVisible = visibleRange();
    _flatRange = _dividedRangeForRangeAndDirection(range, 0);
    size_t n = size_t(_numberOfItems());
    // A window that runs past the end slides back: with 7 items, {5, 3} becomes {4, 3}. One as
    // long as the data or longer becomes the whole data.
    if (_flatRange.location + _flatRange.length > n) {
        if (_flatRange.length < n) _flatRange.location = n - _flatRange.length;
        else _flatRange = {0, n};
    }
    _setControlRange(visibleRange(), oldVisible);
    if (delayedLayout) setNeedsLayout();
    else _layoutShelfContents();
    // Comes after the cells are in place and asks for another layout itself; loading follows, as
    // it walks the new cells.
    _updateSublayerTransform();
    _loadControlsInRange(visibleRange());
    setAcceptsFocus(std::any_of(_cells.begin(), _cells.end(), [](auto& c) { return c->acceptsFocus(); }));
}

// Has no clamping of its own. _scrollInDirection calls it only after finding a further item in
// that direction.
void GXMediaShelfView::_updateFlatRangeForScrollDirection(int32_t direction) {
    GXIndexRange oldVisible = visibleRange();
    _flatRange = _dividedRangeForRangeAndDirection(_flatRange, direction);
    _setControlRange(visibleRange(), oldVisible);
    setNeedsLayout();
}

// Rebuilds `_cells` for a new visible range, where `oldRange` must be the range they were made
// for. Going from {1, 8} to {2, 8} keeps the cells for 2 to 8, with their loaded content and
// focus, creates the one for 9 and removes the one for 1.
void GXMediaShelfView::_setControlRange(GXIndexRange range, GXIndexRange oldRange) {
    if (range == oldRange && _cells.size() == range.length) return;
    // The cells of the overlap are kept; the others are made anew.
    std::vector<pf::Ref<GXControl>> cells;
    cells.reserve(range.length);
    for (size_t i = range.location; i < range.location + range.length; ++i) {
        if (oldRange.contains(i) && i - oldRange.location < _cells.size())
            cells.push_back(_cells[i - oldRange.location]);
        else
            cells.push_back(_createControlAtIndex(int32_t(i)));
    }
    if (sameCells(cells, _cells)) return;
    // Removing subviews can release the last outside reference to the shelf, so it holds itself
    // until the new cells are stored.
    pf::Ref<GXMediaShelfView> protectedThis(this);
    for (auto& old : _cells)
        if (std::find(cells.begin(), cells.end(), old) == cells.end()) old->removeFromSuperview();
    _cells = std::move(cells);
    // Inserting at the index keeps the cells in row order among the subviews and places them ahead
    // of the titles.
    for (size_t k = 0; k < _cells.size(); ++k) insertSubviewAtIndex(_cells[k], k);
}

pf::Ref<GXControl> GXMediaShelfView::_createControlAtIndex(int32_t index) {
    pf::Ref<GXControl> control;
    if (auto source = dataSource()) {
        int32_t section = GXNotFound;
        // Three outcomes: a path asks for an item, a null path with a section asks for that
        // section's header, and neither leaves the control empty for the fallback below.
        if (auto path = _indexPathFromIndex(index, &section))
            control = source->mediaShelfItemAtIndexPath(*this, *path).value_or(nullptr);
        else if (section != GXNotFound)
            control = source->mediaShelfSectionHeaderForSection(*this, section).value_or(nullptr);
    }
    // A position without a control would shift the cells after it, as `_cells` is indexed by
    // position, so a plain coloured control fills the place.
    if (!control) {
        control = GXControl::control();
        control->setBackgroundColor(pf::Ref<PFColor>(GXColorTranslucentOrange()));
    }
    control->setActions(_controlActions);
    return control;
}

// MARK: Loading

bool GXMediaShelfView::_autoScrolling() {
    GXScrollControl* scroll = parentScrollControl();
    return scroll && scroll->autoScrolling();
}

void GXMediaShelfView::_stopForceDisplayTimer() {
    if (!_forceDisplayTimer) return;
    _forceDisplayTimer->invalidate();
    _forceDisplayTimer = nullptr;
}

// Starts a loading pass over the range. While the shelf is inactive or its parent scrolls by
// itself nothing is started; scrollingCompleted and controlWasActivated call in again later.
void GXMediaShelfView::_loadControlsInRange(GXIndexRange range) {
    if (!active() || range.isEmpty() || _autoScrolling()) {
        _stopForceDisplayTimer();
        return;
    }
    // Remembered as the mark of this pass: each later step compares it with the current visible
    // range and gives up when they differ.
    _refillVisibleRange = range;
    _loadControlWithStartIndex(int32_t(range.location), true);
}

void GXMediaShelfView::_loadLater(int32_t index, bool start) {
    pf::Weak<GXMediaShelfView> weak(this);
    // The next step waits for a turn of the main run loop, so cells that finish at once do not
    // nest their calls. The weak reference lets the shelf go away in between.
    pf::RunLoop::main()->perform([weak, index, start] {
        if (auto shelf = weak.strongRef()) shelf->_loadControlWithStartIndex(index, start);
    });
}

// One step of the loading pass: it loads the cell at `index`, whose completion queues the next.
// Running past the last cell ends the pass and displays them all.
void GXMediaShelfView::_loadControlWithStartIndex(int32_t index, bool start) {
    if (!active() || _autoScrolling()) {
        _stopForceDisplayTimer();
        return;
    }
    GXIndexRange visible = visibleRange();
    // A step queued for a range that has since moved belongs to no chain any more.
    if (visible != _refillVisibleRange || size_t(index) < visible.location) return;
    if (size_t(index) >= visible.location + _cells.size()) {
        _displayCellsForce(false);
        return;
    }
    pf::Ref<GXControl> control = _cells[size_t(index) - visible.location];
    auto* cell = dynamic_cast<GXContainerViewCell*>(control.get());
    // Dividers and plain controls have nothing to load. The start flag is passed on, so that the
    // timer begins with the first real cell.
    if (!cell) {
        _loadLater(index + 1, start);
        return;
    }
    if (start) {
        _stopForceDisplayTimer();
        pf::Weak<GXMediaShelfView> weak(this);
        // Limits the wait for slow cells: when it fires, the shelf displays what it has. The load
        // steps are not stopped by this and can display the cells again when they finish.
        _forceDisplayTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
            kForceDisplayDelay, false, [weak](pf::Timer*) {
                auto shelf = weak.strongRef();
                if (!shelf) return;
                // Cleared first, because _displayCellsForce would otherwise invalidate the timer
                // that is just firing.
                shelf->_forceDisplayTimer = nullptr;
                shelf->_displayCellsForce(true);
            });
    }
    pf::Weak<GXMediaShelfView> weak(this);
    cell->loadWithCompletionBlock([weak, index](GXControl*) {
        auto shelf = weak.strongRef();
        if (!shelf) return;
        GXIndexRange visible = shelf->visibleRange();
        // The load can finish after a scroll or after deactivation, and then its range no longer
        // matches.
        if (visible != shelf->_refillVisibleRange) return;
        if (size_t(index) + 1 == visible.location + visible.length) shelf->_displayCellsForce(false);
        else shelf->_loadLater(index + 1, false);
    });
}

void GXMediaShelfView::_displayCellsForce(bool force) {
    // The completion block may drop the last reference to the shelf, which is still needed for the
    // lines after it.
    pf::Ref<GXMediaShelfView> protectedThis(this);
    _stopForceDisplayTimer();
    _displayComplete = true;
    // The block is taken out before it runs, so it runs once, and a new one set from inside it is
    // not overwritten. The explicit null is needed because a moved-from function is not sure to be
    // empty.
    if (auto completion = std::move(_loadCompletionBlock)) {
        _loadCompletionBlock = nullptr;
        completion(this);
    }
    // Works on a copy of the list, so a change to `_cells` during display does not disturb it.
    GXDisplayContainerCells(std::vector<pf::Ref<GXControl>>(_cells), force);
}

// Once the cells have been displayed the block runs at once. Otherwise it is stored, replacing any
// block still waiting, and is run by the next display.
void GXMediaShelfView::loadWithCompletionBlock(CompletionBlock completion) {
    if (_displayComplete) {
        if (completion) completion(this);
        return;
    }
    _loadCompletionBlock = std::move(completion);
    _loadControlsInRange(visibleRange());
}

void GXMediaShelfView::scrollingCompleted() { _loadControlsInRange(visibleRange()); }

void GXMediaShelfView::visibleScrollRectChanged() {
    // An empty shelf asks for layout whatever the scroll direction, because layout is what fills
    // it.
    GXScrollControl* scroll = parentScrollControl();
    if ((scroll && (scroll->scrollDirection() == 2 || scroll->scrollDirection() == 3)) || _cells.empty())
        setNeedsLayout();
}

// MARK: Scrolling and events

void GXMediaShelfView::_stopScrollTimer() {
    if (_scrollTimer) _scrollTimer->invalidate();
    _scrollTimer = nullptr;
    _scrolling = false;
}

// Skips dividers and returns `current` itself when there is nothing further, which the caller
// reads as no move. A header at position 0 is not a divider and can be returned.
int32_t GXMediaShelfView::_nextFocusableIndexInDirection(int32_t current, int32_t direction) {
    int32_t n = _numberOfItems();
    for (int32_t i = current + direction; i >= 0 && i < n; i += direction)
        if (!_isDividerAtIndex(i)) return i;
    return current;
}

// Moves the focus by one item and shifts the window first if the focus stands on its edge. It
// returns false without a focused cell or at either end of the data, where it also stops the
// repeat timer.
bool GXMediaShelfView::_scrollInDirection(int32_t direction) {
    if (direction != 1 && direction != -1) return false;
    int32_t current = _focusedFlatIndex(), n = _numberOfItems();
    if (current == GXNotFound) return false;
    int32_t edge;
    if (direction == 1) {
        edge = _lastScrollableIndex();
        if (current >= n - 1) {
            _stopScrollTimer();
            return false;
        }
    } else {
        edge = int32_t(_flatRange.location);
        if (current == 0) {
            _stopScrollTimer();
            return false;
        }
    }
    int32_t next = _nextFocusableIndexInDirection(current, direction);
    if (current == edge && next != current) {
        GXIndexRange oldVisible = visibleRange();
        _updateFlatRangeForScrollDirection(direction);
        GXIndexRange visible = visibleRange();
        // When the new range contains the old one, a running load pass is still useful and is kept
        // by updating its mark. For 10 items this holds when {0, 4} moves to {1, 4}, as the
        // visible range grows from {0, 6} to {0, 7}. It does not hold from {2, 4} to {3, 4}, where
        // {0, 8} becomes {1, 8}.
        if (oldVisible.location >= visible.location &&
            oldVisible.location + oldVisible.length <= visible.location + visible.length)
            _refillVisibleRange = visible;
        // Cells just brought in are displayed at once and do not wait for a loading pass.
        _stopForceDisplayTimer();
        _displayCellsForce(true);
    }
    // Comes after the shift, so that the cell for `next` exists and lies inside the window.
    _focusFlatIndex(next);
    setNeedsLayout();
    return true;
}

bool GXMediaShelfView::_rightButtonEvent() {
    // Away from the edge it reports false, so that the base class moves the focus between the flat
    // cells.
    if (_focusedFlatIndex() != _lastScrollableIndex()) return false;
    return _scrollInDirection(1);
}

bool GXMediaShelfView::_leftButtonEvent() {
    if (_focusedFlatIndex() != int32_t(_flatRange.location)) return false;
    return _scrollInDirection(-1);
}

bool GXMediaShelfView::gxEventAction(GXEvent& event) {
    pf::Ref<GXMediaShelfView> protectedThis(this);
    // Cleared for each event and set again only by holdScroll. An event that does not hold the
    // scroll, such as another button, therefore stops the repeat timer at the end of this method.
    _scrolling = false;
    bool handled = false;
    int32_t action = event.remoteAction(), value = event.value();
    bool handledHere = value == 1 || value == 2 || value == 3;
    auto tellDelegate = [&](bool play) {
        auto delegate = this->delegate();
        auto path = focusedIndexPath();
        if (!delegate || !path) return false;
        auto answer = play ? delegate->mediaShelfDidPlayItemAtIndexPath(*this, *path)
                           : delegate->mediaShelfDidSelectItemAtIndexPath(*this, *path);
        // The answer's content does not matter, only that there is one. Without an answer the
        // event counts as unhandled and goes to the base class.
        return answer.has_value();
    };
    auto holdScroll = [&](int32_t direction) {
        // The old timer goes first; otherwise each repeated event would add another one and the
        // shelf would move faster and faster.
        if (_scrollTimer) _scrollTimer->invalidate();
        pf::Weak<GXMediaShelfView> weak(this);
        _scrollTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
            kScrollRepeatInterval, true, [weak, direction](pf::Timer*) {
                if (auto shelf = weak.strongRef()) shelf->_scrollInDirection(direction);
            });
        // The first step is taken at once, and the timer repeats it every 0.125. The event counts
        // as handled even when the shelf is at its end and does not move.
        _scrollInDirection(direction);
        _scrolling = true;
        return true;
    };
    auto step = [&](bool scrolled) {
        if (scrolled) GXSoundHandler::playSound(kSelectionChangeSound);
        return scrolled;
    };
    if (handledHere) {
        switch (action) {
            case kGXRemotePlayPauseSelectButton:
            case kGXRemoteSelectButton:
                handled = tellDelegate(false);
                break;
            case kGXRemotePlayPauseButton:
            case kGXRemotePlay:
                handled = tellDelegate(true);
                break;
            case kGXRemoteLeftButton:
            case kGXRemoteRewind:
            case kGXRemoteTouchLeft:
                // A value of 2 starts the repeated scroll, and rewind does so at any of the
                // accepted values. Other presses move one step, and only a step that moves plays
                // the sound.
                handled = value == 2 || action == kGXRemoteRewind ? holdScroll(-1) : step(_leftButtonEvent());
                break;
            case kGXRemoteRightButton:
            case kGXRemoteFastForward:
            case kGXRemoteTouchRight:
                handled = value == 2 || action == kGXRemoteFastForward ? holdScroll(1) : step(_rightButtonEvent());
                break;
            default:
                break;
        }
    }
    if (!handled) handled = GXControl::gxEventAction(event);
    if (!_scrolling && _scrollTimer) {
        _scrollTimer->invalidate();
        _scrollTimer = nullptr;
    }
    return handled;
}

void GXMediaShelfView::_focusChanged(pf::Notification*) {
    if (!isFocused()) return;
    auto path = focusedIndexPath();
    // A focused header has no path, so the delegate is not told about it.
    if (!path) return;
    if (auto delegate = this->delegate()) delegate->mediaShelfDidFocusItemAtIndexPath(*this, *path);
}

GXControl* GXMediaShelfView::focusedControlForEventFocusPoint(GXEvent& event, pf::Point& focusPoint) {
    // Fills an empty shelf before the base class looks for a control, since it would find no cell
    // otherwise.
    if ((_cells.empty() || subviews().empty()) && event.originator() == kNetworkRemoteSource) _refillShelf();
    return GXControl::focusedControlForEventFocusPoint(event, focusPoint);
}

// MARK: Saved selection

void GXMediaShelfView::updatePersistentSavedSelection() {
    std::string owner = identifier();
    if (!isFocused() || owner.empty()) return;
    auto path = focusedIndexPath();
    if (!path) return;
    std::optional<std::string> itemID;
    if (auto source = dataSource()) itemID = source->mediaShelfItemIDForIndexPath(*this, *path);
    if (itemID && !itemID->empty()) {
        // This text is read back with sscanf in restorePersistentSavedSelection, so the two
        // formats must change together.
        std::string range = "{" + std::to_string(_flatRange.location) + ", " + std::to_string(_flatRange.length) + "}";
        GXMenuSavedState::saveSelectionAtIndexPath(*itemID, path, owner,
                                                   pf::Value::dictionary({{GXMediaShelfFlatRangeKey, range}}));
    } else {
        GXMenuSavedState::clearSavedSelectionForOwnerKey(owner);
    }
}

bool GXMediaShelfView::restorePersistentSavedSelection() {
    std::string owner = identifier();
    if (owner.empty()) return false;
    pf::Value info = GXMenuSavedState::selectionInfoForOwnerKey(owner);
    std::string itemID = info[GXMenuSavedStateSelection].stringValue();
    std::string text = info[GXMenuSavedStateMetadata][GXMediaShelfFlatRangeKey].stringValue();
    unsigned long location = 0, length = 0;
    if (itemID.empty() || std::sscanf(text.c_str(), "{%lu, %lu}", &location, &length) != 2) return false;
    auto source = dataSource();
    if (!source) return false;
    // The path is looked up from the id and not stored, so the item is found even if it has moved
    // since.
    pf::Ref<pf::IndexPath> path = source->mediaShelfIndexPathForItemID(*this, itemID).value_or(nullptr);
    if (!path) return false;
    // The stored window is fitted to the present data first. Focusing the item then moves the
    // window again if the item now lies outside it. True tells layoutSubcontrols that no refill is
    // needed.
    _setFlatRange({size_t(location), size_t(length)}, false);
    _reloadTitles();
    setFocusedIndexPath(*path);
    return true;
}

// MARK: Lifecycle

void GXMediaShelfView::layoutSubcontrols() {
    // Without a size the restore flag stays set, so the saved selection is tried on the first
    // layout that has room.
    if (bounds().size.width == 0 || bounds().size.height == 0) return;
    if (_restoreLastFocus) {
        // Cleared before the attempt: a failed restore is not repeated on each layout, and the
        // shelf is filled from its start.
        _restoreLastFocus = false;
        if (restorePersistentSavedSelection()) return;
    }
    if (subviews().empty() || _cells.empty()) _refillShelf();
    else _layoutShelfContents();
}

void GXMediaShelfView::controlWasActivated() {
    GXControl::controlWasActivated();
    _restoreLastFocus = true;
    if (_needToReloadDataOnActivate) reloadData();
    else if (!visibleRange().isEmpty()) _loadControlsInRange(visibleRange());
    // Runs the layout directly, so the saved selection is restored during activation if the shelf
    // already has a size.
    layoutSubcontrols();
}

void GXMediaShelfView::controlWasDeactivated() {
    _stopForceDisplayTimer();
    // No visible range starts at this location, so a load that completes late, or because of the
    // cancelling below, no longer continues the pass.
    _refillVisibleRange.location = size_t(GXNotFound);
    for (auto& child : subviews())
        if (auto* cell = dynamic_cast<GXContainerViewCell*>(child.get())) cell->cancelContainerViewLoad();
    // Reads the focus and the focused cell, so it comes before the base class handles the
    // deactivation.
    updatePersistentSavedSelection();
    GXControl::controlWasDeactivated();
}

void GXMediaShelfView::windowMaxBoundsChanged() {
    GXControl::windowMaxBoundsChanged();
    // The perspective is computed from a screen-scaled length and has to follow the new size. A
    // waiting completion block is dropped without being run.
    _updateSublayerTransform();
    _loadCompletionBlock = nullptr;
}

// MARK: Accessibility

pf::KeyValueArray<GXControl> GXMediaShelfView::accessibilityControls() const {
    // The three blocks share a strong reference, so the shelf lives at least as long as the
    // returned array. The const is cast away because the section table is filled on demand.
    pf::Ref<GXMediaShelfView> self(const_cast<GXMediaShelfView*>(this));
    return pf::KeyValueArray<GXControl>(
        [self] {
            int32_t items = 0;
            for (const Section& section : self->_sections()) items += section.columns;
            return items;
        },
        [self](int32_t index) -> GXControl* {
            GXIndexRange visible = self->visibleRange();
            if (index < 0 || !visible.contains(size_t(index))) return nullptr;
            size_t at = size_t(index) - visible.location;
            return at < self->_cells.size() ? self->_cells[at].get() : nullptr;
        },
        [self](const GXControl* control) -> int32_t {
            auto found = std::find_if(self->_cells.begin(), self->_cells.end(),
                                      [control](auto& c) { return c.get() == control; });
            if (found == self->_cells.end()) return GXNotFound;
            int32_t flat = int32_t(self->visibleRange().location) + int32_t(found - self->_cells.begin());
            auto path = self->_indexPathFromIndex(flat);
            if (!path) return GXNotFound;
            // Counts items without headers: with 3 and 2 columns and a header each, flat position
            // 5 is column 0 of section 1 and gives 0 + 3 = 3.
            int32_t position = column(*path);
            const auto& sections = self->_sections();
            for (int32_t s = 0; s < path->section(); ++s) position += sections[size_t(s)].columns;
            return position;
        });
}

// Speaks the title of the focused item's section; without one it falls back to the last title and
// then to the base class.
std::string GXMediaShelfView::accessibilityLabel() const {
    auto* self = const_cast<GXMediaShelfView*>(this);
    int32_t focused = self->_focusedFlatIndex();
    if (focused != GXNotFound) {
        size_t section = size_t(self->_sectionIndexForIndex(focused));
        if (section < _titles.size() && _titles[section]) return _titles[section]->accessibilityLabel();
    }
    if (!_titles.empty() && _titles.back()) return _titles.back()->accessibilityLabel();
    return GXControl::accessibilityLabel();
}

// MARK: Geometry

void GXMediaShelfView::_setDimnessForLayer(double brightness, PFLayer& layer) {
    // The colour multiplies the layer, so 1 leaves it unchanged and 0 makes it black.
    double d = std::clamp(brightness, 0.0, 1.0);
    pf::Value color(pf::Ref<pf::Object>(PFColor::colorWithRGBA(d, d, d, 1)));
    pf::Value filters = layer.filters();
    // An existing filter is changed through its key path, the one the cell's actions animate. This
    // takes any filter list on the layer to contain the one named "dim".
    if (filters.isArray() && filters.count() > 0) {
        layer.setValueForKeyPath(color, "filters.dim.inputColor");
        return;
    }
    auto filter = pf::LayerFilter::filterWithType(pf::LayerFilter::kMultiplyColor, "dim");
    filter->setValueForKey(color, "inputColor");
    layer.setFilters(pf::Value::array({pf::Value(pf::Ref<pf::Object>(filter))}));
}

void GXMediaShelfView::_updateSublayerTransform() {
    pf::Transform3D transform;
    // Gives the turned side cells perspective. The divisor is the viewing distance, so a larger
    // one flattens the effect; when everything fits in the columns the transform stays the
    // identity.
    if (_scrollable && _numberOfItems() > _columnCountValue()) transform.m34 = -1.0 / GXScaleWidthToScreen(1000);
    layer()->setSublayerTransform(transform);
    setNeedsLayout();
}

// Places the cells of the visible range from left to right, then the titles. The order matters,
// because a cell may be pushed clear of the one before it and a divider is centred on its left
// neighbour.
void GXMediaShelfView::_layoutShelfContents() {
    if (_cells.empty()) return;
    double W = bounds().size.width, H = bounds().size.height;
    double m = _coverflowMarginValue();
    // M is the margin on each side and U the width left for the columns: a width of 1000 and a
    // margin of 0.07 give 70 and 860.
    double M = m > 0 ? std::floor(m * W) : 0, U = m > 0 ? W - 2 * M : W;
    int32_t n = _numberOfItems(), c = std::max(1, _columnCountValue());
    double g = _horizontalGapValue(), G = g * (c - 1);
    // Z is the exact column width and w the whole-number width the cells get. The centres advance
    // by Z, so that the rounding does not add up across the row.
    double Z = (U - G) / c, w = std::floor(Z);
    double K = std::floor(M + w / 2);
    // K is the centre of the first flat cell; centring adds half of the room the items leave. With
    // U = 860, w = 200, a gap of 20 and 2 items that is 220, which moves K from 170 to 390.
    if (_centered) K += std::floor((U - w * n - g * (n - 1)) / 2);
    double h = std::floor(H), y0 = h / 2;
    // A fixed shelf places no more positions than its window holds, although `_cells` can contain
    // up to two more on a side.
    int32_t laidOut = _scrollable ? n : std::min(n, int32_t(_flatRange.length));
    int32_t D = _dividerCountInRange(_flatRange);
    double gN = 0, gD = 0;
    if (c >= 2) {
        // Shares the total gap G between ordinary gaps and the wider divider gaps, so that the row
        // keeps its width. For 4 columns, a gap of 20 and one divider, T is 1.6538 + 2 = 3.6538,
        // gN about 16.42 and gD about 27.16; two of the first and one of the second make 60 again.
        int32_t E = (c - 1) - D;
        double T = kDividerGapFactor * D + E;
        if (T != 0) {
            gN = E == 0 ? 0 : G / T;
            gD = D == 0 ? 0 : kDividerGapFactor * G / T;
        }
    }
    double zs = GXScaleWidthToScreen(-70);
    size_t flatStart = _flatRange.location, flatEnd = _flatRange.location + _flatRange.length;
    // The centre of the last flat cell, from which the right side is measured: K = 170, a gap of
    // 20 and four cells of 200 give 170 + 220 * 3 = 830.
    double R = K + (g + Z) * (double(_flatRange.length) - D - 1);
    int32_t s = _collapsedState;
    GXIndexRange visible = visibleRange();
    int32_t passedDividers = 0;
    PFLayer* previous = nullptr;

    size_t last = std::min(visible.location + _cells.size(), size_t(laidOut));
    for (size_t p = visible.location; p < last; ++p) {
        GXControl* cell = _cells[p - visible.location].get();
        PFLayer& l = *cell->layer();
        auto* shelfCell = dynamic_cast<GXMediaShelfViewCell*>(cell);
        bool divider = _isDividerAtIndex(int32_t(p));
        bool inFlat = p >= flatStart && p < flatEnd;
        double x = 0, alpha = 1;
        auto sideItem = [&](double k) {
            // The nearest side cell gets 0.3 and the next 0.15, and anything below zero is clamped
            // to black. Depth grows by the same k, so that nearer cells cover farther ones.
            _setDimnessForLayer(0.3 - 0.15 * k, l);
            l.setZPosition(k * zs);
            shelfCell->setImageEdgeAntialiasingEnabled(_antialiasCoverflowPosters);
            shelfCell->hideTextLayers();
            shelfCell->setLayerFlatState(false);
        };
        // A collapsed shelf sends every cell to the same spot beyond one side, turned about the
        // edge that faces the row.
        if (s == 1 || s == -1) {
            l.setAnchorPoint({s == 1 ? 1.0 : 0.0, 0.5});
            l.setTransform(pf::Transform3D::makeRotation(-s * kSideTurn, 0, 1, 0));
            l.setZPosition(0);
            x = s == 1 ? U + 2 * w : -w;
        } else if (_scrollable && p < flatStart) {
            if (divider) {
                // Dividers are hidden beside the window and skipped, so they count neither as
                // passed dividers nor as the previous cell.
                cell->setAlpha(0);
                continue;
            }
            if (!shelfCell) continue;
            double k = double(flatStart - p - 1);
            l.setAnchorPoint({0, 0.5});
            l.setTransform(_leftTransform);
            sideItem(k);
            // With the anchor on the left edge, x is where that edge stands. For K = 170 and Z =
            // 200 the nearest cell is at -10 and the next at -110, half a cell farther out.
            x = K - 0.9 * Z - 0.5 * Z * k;
        } else if (_scrollable && p >= flatEnd) {
            if (divider) {
                cell->setAlpha(0);
                continue;
            }
            if (!shelfCell) continue;
            double k = double(p - flatEnd);
            l.setAnchorPoint({1, 0.5});
            l.setTransform(_rightTransform);
            sideItem(k);
            // Mirrors the left side, with the anchor on the right edge: R = 830 and Z = 200 give
            // 1010 and 1110.
            x = R + 0.9 * Z + 0.5 * Z * k;
        } else {
            bool edgeItem = p == flatStart || p + 1 == flatEnd;
            // A cell coming from the side or from a collapsed shelf still has its anchor at 0 or
            // 1. Its turn, depth and dimness are undone here; otherwise it would stay tilted and
            // dark in the flat row.
            if (divider || edgeItem || l.anchorPoint() != pf::Point{0.5, 0.5}) {
                l.setTransform(pf::Transform3D::identity());
                l.setZPosition(0);
                l.setAnchorPoint({0.5, 0.5});
                _setDimnessForLayer(1, l);
            }
            double j = double(p) - double(flatStart);
            double a = passedDividers;
            // Each passed divider takes one column width out of the sum and replaces an ordinary
            // gap by a divider gap. With the numbers above and a divider at j = 2, the items stand
            // at 170, about 386.42, about 613.58 and 830, so the last one lands on R.
            x = K + Z * (j - a) + gN * (j - 2 * a) + gD * a;
            if (divider) {
                // Moves the divider back to the middle of its gap: in the same example about
                // 602.84 becomes 500, halfway between the neighbouring edges at 486.42 and 513.58.
                x += gD / 2 - Z / 2 - gN;
                ++passedDividers;
            }
            if (shelfCell && inFlat) {
                shelfCell->setImageEdgeAntialiasingEnabled(false);
                shelfCell->setLayerFlatState(true);
            }
            if (previous) {
                double left = x - l.bounds().size.width * l.anchorPoint().x;
                double previousRight = previous->frame().origin.x + previous->frame().size.width;
                // A cell that would touch or overlap the previous one is moved one unit clear of
                // it: a left edge at 100 against a right edge at 104 adds 5.
                if (left <= previousRight) x += previousRight - left + 1;
            }
        }
        pf::Rect cellBounds{0, 0, w, h};
        if (divider) cellBounds.size = cell->sizeThatFits({w, h});
        cell->setBounds(cellBounds);
        pf::Point position = GXPixelAlignedPosition({x, y0}, cellBounds, l.anchorPoint());
        if (divider && p > visible.location) {
            // The divider is centred on the focus frame of the cell to its left, which this pass
            // has already placed. For a frame from 20 to 120, a divider height of 40 and a centred
            // anchor, y is 120 - 30 - 20 = 70.
            pf::Rect neighbour = _cells[p - 1 - visible.location]->focusCursorFrame();
            double dh = cellBounds.size.height;
            position.y = neighbour.origin.y + neighbour.size.height - (neighbour.size.height - dh) / 2 -
                         dh * (1 - l.anchorPoint().y);
        }
        cell->setCenter(position);
        cell->setAlpha(alpha);
        previous = &l;
    }
    // Comes last because the titles are lined up with the frames the cells have just been given.
    _layoutTitles(U, w, gN, laidOut);
}

void GXMediaShelfView::_layoutTitles(double U, double w, double gN, int32_t laidOut) {
    GXIndexRange visible = visibleRange();
    size_t flatStart = _flatRange.location, flatEnd = _flatRange.location + _flatRange.length;
    auto cellAt = [&](size_t p) -> GXControl* {
        if (!visible.contains(p) || p - visible.location >= _cells.size()) return nullptr;
        return _cells[p - visible.location].get();
    };
    GXControl* first = cellAt(flatStart);
    GXControl* lastFlat = flatEnd > 0 ? cellAt(flatEnd - 1) : nullptr;
    // Without both ends of the window there are no limits to place titles against, so they stay as
    // they are.
    if (!first || !lastFlat) return;
    pf::Rect firstFrame = first->frame(), lastFrame = lastFlat->frame();
    double L = std::trunc(firstFrame.origin.x);
    double Rt = std::trunc(lastFrame.origin.x + lastFrame.size.width);
    double cellHeight = firstFrame.size.height;
    double th = std::floor(0.11 * cellHeight);
    double rowY = std::floor(cellHeight + GXScaleHeightToScreen(14));
    int32_t s = _collapsedState;
    double x0 = s == 1 ? U + 1.25 * w : s == -1 ? -w : std::floor(firstFrame.origin.x);
    for (auto& title : _titles) {
        if (!title) continue;
        // All titles are hidden and parked first. The pass below shows only those with a position
        // in the window, and a collapsed shelf stops after this step.
        title->setAlpha(0);
        title->setBounds({0, 0, U, th});
        title->setAnchorPoint({0, 0.5});
        title->setCenter({x0, rowY});
    }
    if (s == 1 || s == -1 || laidOut == 0) return;
    int32_t lastPlaced = -1;
    size_t end = std::min(visible.location + _cells.size(), size_t(laidOut));
    for (size_t p = visible.location; p < end; ++p) {
        int32_t section = _sectionIndexForIndex(int32_t(p));
        GXControl* title = size_t(section) < _titles.size() ? _titles[size_t(section)].get() : nullptr;
        if (!title) continue;
        bool inFlat = p >= flatStart && p < flatEnd;
        if (inFlat) title->setAlpha(1);
        GXControl* cell = cellAt(p);
        if (!cell || dynamic_cast<GXVerticalDividerControl*>(cell)) continue;
        // A further flat cell of the same section widens its title by the cell and one gap: with
        // cells of 200 and a gap of 20, a title of 200 grows to 420 and then 640. Side cells do
        // not widen it.
        if (section == lastPlaced) {
            if (inFlat) {
                pf::Rect b = title->bounds();
                b.size.width += cell->bounds().size.width + gN;
                title->setBounds(b);
            }
            continue;
        }
        GXControl* anchorCell = p >= flatEnd && cellAt(flatEnd) ? cellAt(flatEnd) : cell;
        pf::Rect cursor = cell->focusCursorFrame(), frame = cell->frame();
        // The title starts at the cell's focus frame but not left of the window, and its width
        // stops at the window's right edge. With a focus frame 10 inside a cell of 200, the width
        // is at most 190.
        double start = std::max(anchorCell->focusCursorFrame().origin.x, L);
        double width = std::min(Rt - start, std::floor(frame.size.width - (cursor.origin.x - frame.origin.x)));
        pf::Rect titleBounds{0, 0, width, std::floor(0.11 * frame.size.height)};
        title->setBounds(titleBounds);
        title->setCenter(GXPixelAlignedPosition({start, rowY}, titleBounds, title->anchorPoint()));
        // Only a flat cell marks the section as placed. A title first set by a cell left of the
        // window is therefore set again by the section's first flat cell.
        if (inFlat) lastPlaced = std::max(lastPlaced, section);
    }
}
