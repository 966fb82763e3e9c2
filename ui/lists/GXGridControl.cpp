/*
 * Shows the data of a group of providers in rows and columns, keeping controls for just one
 * contiguous run of indices, which starts at the beginning of a row. _controls[i] belongs to index
 * _range.location + i, so the two must change together. A scroll asks for a layout, which works
 * out the rows in view, moves the range, reuses the controls that stay and places them from the
 * top down, with y growing upwards. Measured heights are cached, with 0 meaning not yet known;
 * reloadData clears them after providers change and then tries to restore the focus by index.
 */
#include "ui/lists/GXGridControl.h"

#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/PFColor.h"
#include "platform/services/KRXNormalization.h"
#include "ui/controls/GXScrollControl.h"
#include "ui/core/controls/GXProvider.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/window/GXWindow.h"
#include "ui/lists/GXControlFactory.h"
#include "ui/lists/GXControlHeightFactory.h"
#include "ui/lists/GXListControl.h"
#include "ui/lists/GXProviderGroup.h"
#include "ui/lists/GXProviderHelpers.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kLimitSound = 17;

bool isRight(int32_t action) { return action == kGXRemoteRightButton || action == kGXRemoteTouchRight; }

}  // namespace

// Starts with an empty group so that _group can be used without a null test. The base setter is
// called directly, which leaves _explicitlyAcceptsFocus untouched.
GXGridControl::GXGridControl() : _group(GXProviderGroup::groupWithProviders({})) {
    GXControl::setAcceptsFocus(false);
}

GXGridControl::~GXGridControl() { pf::NotificationCenter::defaultCenter()->removeObserver(this); }

pf::Ref<GXGridControl> GXGridControl::gridControl() { return pf::make<GXGridControl>(); }

// MARK: Providers

void GXGridControl::observeProviders(bool observe) {
    auto center = pf::NotificationCenter::defaultCenter();
    // Walks the current group, so registrations and removals match only while _group stays the
    // same between them.
    for (const auto& provider : _group->providers()) {
        if (!provider) continue;
        const pf::Object* object = provider.object().get();
        if (!observe) {
            center->removeObserverNameObject(this, GXProviderDataSetChangedNotification, object);
            center->removeObserverNameObject(this, GXProviderItemsModifiedNotification, object);
            continue;
        }
        center->addObserverSelectorNameObject(this, &GXGridControl::_providerDataSetChanged,
                                              GXProviderDataSetChangedNotification, object);
        center->addObserverSelectorNameObject(this, &GXGridControl::_providerItemsModified,
                                              GXProviderItemsModifiedNotification, object);
    }
}

void GXGridControl::setProviders(std::vector<pf::IRef<GXProvider>> providers) {
    // The old providers must be dropped while _group still lists them; after the replacement their
    // observations could no longer be found here.
    observeProviders(false);
    _group = GXProviderGroup::groupWithProviders(std::move(providers));
    observeProviders(true);
    reloadData();
}

void GXGridControl::setProvider(pf::IRef<GXProvider> provider) {
    std::vector<pf::IRef<GXProvider>> providers;
    if (provider) providers.push_back(std::move(provider));
    setProviders(std::move(providers));
}

const std::vector<pf::IRef<GXProvider>>& GXGridControl::providers() const { return _group->providers(); }

int32_t GXGridControl::dataCount() const { return _group->dataCount(); }

pf::IRef<GXProvider> GXGridControl::providerForDataAtIndex(int32_t index, int32_t* providerIndex) const {
    return _group->providerForDataAtGroupIndex(index, providerIndex);
}

GXControl* GXGridControl::providerRequester() const {
    // With no other requester set, the grid itself speaks to the factories. A requester that is
    // set is held weakly, and gives null once it is gone.
    if (!_requesterSet) return const_cast<GXGridControl*>(this);
    return _requester.strongRef().get();
}

void GXGridControl::setProviderRequester(GXControl* requester) {
    _requester = pf::Weak<GXControl>(requester);
    // Passing null or the grid itself returns to the default.
    _requesterSet = requester && requester != this;
}

void GXGridControl::postNotice(const char* name) {
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(name, this);
}

void GXGridControl::_providerDataSetChanged(pf::Notification*) {
    // Observers of either notice may release the grid, so it holds itself until the method ends.
    pf::Ref<GXGridControl> protectedThis(this);
    postNotice(GXGridControlDataWillBeUpdated);
    reloadData();
    postNotice(GXGridControlDataUpdated);
}

void GXGridControl::_providerItemsModified(pf::Notification* notification) {
    pf::Ref<GXGridControl> protectedThis(this);
    postNotice(GXGridControlDataWillBeUpdated);
    auto* provider = dynamic_cast<GXProvider*>(notification->object());
    int32_t first = provider ? _group->groupIndexOfProvider(provider) : GXNotFound;
    std::optional<std::vector<GXIndexRange>> ranges = providerRanges(notification);
    if (first != GXNotFound && ranges) {
        bool replaced = false;
        for (const GXIndexRange& local : *ranges) {
            // Moves the provider's local range to group indices and keeps the part that has
            // controls. With the provider starting at 10, a range of 3 at 2 becomes 12 to 14; if
            // _range starts at 13, only slots 0 and 1 are renewed.
            GXIndexRange moved = GXIndexRange{local.location + size_t(first), local.length}.intersection(_range);
            for (size_t i = moved.location; i < moved.location + moved.length; ++i) {
                pf::Ref<GXControl> current = _controls[i - _range.location];
                pf::Ref<GXControl> fresh = makeControl(int32_t(i), current.get());
                // The factory may bring the passed control up to date and return it, and then
                // nothing needs installing. A new control takes over the old one's frame, so it
                // appears in place without a layout.
                if (fresh == current) continue;
                fresh->setFrame(current->frame());
                _controls[i - _range.location] = fresh;
                replaced = true;
            }
        }
        if (replaced) installControls();
    }
    postNotice(GXGridControlDataUpdated);
}

// MARK: Settings

void GXGridControl::setColumnCount(int32_t count) {
    // Row computations divide by the column count, so it must not fall below 1.
    count = std::max(1, count);
    if (count == _columnCount) return;
    _columnCount = count;
    setNeedsLayout();
}

void GXGridControl::setHorizontalGap(float gap) {
    if (gap < 0 || gap == _horizontalGap) return;
    _horizontalGap = gap;
    setNeedsLayout();
}

void GXGridControl::setVerticalGap(float gap) {
    if (gap < 0 || gap == _verticalGap) return;
    // _heightToRange is not touched here: heightToRange() notices that the gap differs from
    // _lastGapHeight and measures again.
    _verticalGap = gap;
    // The grid's height changes with it.
    if (GXControl* parent = superview()) parent->setNeedsLayout();
    setNeedsLayout();
}

void GXGridControl::setLeftMargin(float margin) {
    // A share of the row's width, at most half on either side.
    _leftMargin = std::clamp(margin, 0.0f, 0.5f);
    setNeedsLayout();
}

void GXGridControl::setRightMargin(float margin) {
    _rightMargin = std::clamp(margin, 0.0f, 0.5f);
    setNeedsLayout();
}

void GXGridControl::setVerticalMargins(float margin) {
    setLeftMargin(margin);
    setRightMargin(margin);
}

// Margins are given for a screen 720 high: at 1080 the scale is 1.5, and a factor of 20 becomes
// 30.
double GXGridControl::interfaceScale() const { return GXWindow::interfaceFrame().size.height / 720.0; }

void GXGridControl::recomputeMargins() {
    // The factors are kept beside the results so that a new screen size can be applied without the
    // caller's help.
    _topMargin = float(_topMarginFactor * interfaceScale());
    _bottomMargin = float(_bottomMarginFactor * interfaceScale());
}

void GXGridControl::setTopMargin(float factor) {
    _topMarginFactor = factor;
    recomputeMargins();
    setNeedsLayout();
}

void GXGridControl::setBottomMargin(float factor) {
    _bottomMarginFactor = factor;
    recomputeMargins();
    setNeedsLayout();
}

void GXGridControl::setAcceptsFocus(bool accepts) {
    if (accepts == _explicitlyAcceptsFocus) return;
    _explicitlyAcceptsFocus = accepts;
    // The wish is remembered apart from the effective setting, because a grid without data must
    // not take focus; reloadData() applies the wish again once the count changes.
    GXControl::setAcceptsFocus(accepts && dataCount() >= 1);
}

// MARK: Geometry

double GXGridControl::horizontalGapPoints() const { return KRXNormToWidth(_horizontalGap); }
double GXGridControl::verticalGapPoints() const { return KRXNormToHeight(_verticalGap); }

// Rounds up for a partly filled last row: 7 data in 3 columns give (7 + 2) / 3 = 3 rows, and no
// data give 0.
int32_t GXGridControl::rowCount() const { return (dataCount() + _columnCount - 1) / _columnCount; }

double GXGridControl::cellWidth(double rowWidth) const {
    double left = std::floor(_leftMargin * rowWidth), right = std::floor(_rightMargin * rowWidth);
    // A row of 1000 with margins of 0.05, gaps of 20 points and 4 columns leaves (1000 - 60 - 100)
    // / 4 = 210. The lower bound keeps wide margins and gaps from producing a negative width.
    return std::max(0.0, (rowWidth - horizontalGapPoints() * (_columnCount - 1) - (left + right)) / _columnCount);
}

double GXGridControl::positionOfColumn(int32_t column) const {
    double width = bounds().size.width;
    double left = std::floor(_leftMargin * width);
    // Rounds the whole offset instead of adding up rounded widths, so errors do not pile up
    // towards the right. With cells of 210 and gaps of 20, column 2 starts 460 after the left
    // margin.
    return left + std::nearbyint(column * (cellWidth(width) + horizontalGapPoints()));
}

pf::Ref<GXControl> GXGridControl::makeControl(int32_t index, GXControl* current) const {
    // Passing the present control lets the factory reuse it. The result is not null even if the
    // factory fails, and callers rely on that by using it unchecked.
    pf::Ref<GXControl> control = _group->createControlAtGroupIndex(index, current, providerRequester());
    if (control) return control;
    // Shows where a factory failed to serve its datum.
    auto placeholder = GXControl::control();
    placeholder->setBackgroundColor(pf::Ref<PFColor>(GXColorTranslucentOrange()));
    return placeholder;
}

// Tries the cheapest source first: the shared height if all rows are alike, then the factory's own
// figure, then a measured control. The result is rounded up, so 61.2 becomes 62.
float GXGridControl::heightOfControlAtIndex(int32_t index) const {
    if (_allRowsAreSameHeight && _singleControlHeight != 0) return _singleControlHeight;
    double height = 0;
    int32_t local = 0;
    if (pf::IRef<GXProvider> provider = _group->providerForDataAtGroupIndex(index, &local)) {
        pf::IRef<GXControlFactory> factory = provider->controlFactory();
        if (auto* heights = dynamic_cast<GXControlHeightFactory*>(factory.get()))
            height = heights->heightForControlForData(provider->dataAtIndex(local), providerRequester());
    }
    if (height == 0) {
        pf::Ref<GXControl> control;
        if (_range.contains(size_t(index))) control = _controls[size_t(index) - _range.location];
        else if (index >= 0 && index < dataCount()) control = makeControl(index, nullptr);
        if (control) height = control->sizeThatFits({0, 0}).height;
    }
    _singleControlHeight = float(std::ceil(height));
    return _singleControlHeight;
}

float GXGridControl::rowHeight(int32_t row) const {
    // The last row may be short: with 7 data in 3 columns, row 2 covers index 6 alone. A row past
    // the data has no indices and a height of 0.
    int32_t first = row * _columnCount, end = std::min(first + _columnCount, dataCount());
    float height = 0;
    for (int32_t i = first; i < end; ++i) height = std::max(height, heightOfControlAtIndex(i));
    return height;
}

// Covers rows from first up to but not including end. With gaps, one follows each row, the last
// too, so the sum is the distance between the tops of the two rows: heights 100 and 120 with a gap
// of 10 give 240.
double GXGridControl::heightOfRows(int32_t first, int32_t end, bool withGaps) const {
    double gap = withGaps ? verticalGapPoints() : 0, sum = 0;
    for (int32_t row = std::max(0, first); row < end; ++row) sum += rowHeight(row) + gap;
    return sum;
}

double GXGridControl::allRowsHeight() const {
    // Cached without gaps, so a new vertical gap does not make it stale; naturalHeight() adds the
    // gaps afresh.
    if (_allRowsHeight == 0) _allRowsHeight = heightOfRows(0, rowCount(), false);
    return _allRowsHeight;
}

double GXGridControl::naturalHeight() const {
    return allRowsHeight() + rowCount() * verticalGapPoints() + _topMargin + _bottomMargin;
}

// Gives the distance from the grid's top edge down to the top of the range, top margin included.
// The gap it was measured with serves as the cache key, and a reload clears that key to 0 to force
// a new measurement.
double GXGridControl::heightToRange() {
    float gap = float(verticalGapPoints());
    if (gap != _lastGapHeight) {
        _heightToRange = _topMargin + heightOfRows(0, int32_t(_range.location) / _columnCount, true);
        _lastGapHeight = gap;
        setNeedsLayout();
    }
    return _heightToRange;
}

// Counts whole rows without gaps: rows of 100 and a maximum of 250 give 200. A first row that is
// already too tall gives 0.
float GXGridControl::heightToMaximum(float maximum) const {
    float used = 0;
    for (int32_t row = 0, rows = rowCount(); row < rows; ++row) {
        float height = rowHeight(row);
        if (used + height > maximum) break;
        used += height;
    }
    return used;
}

pf::Size GXGridControl::sizeThatFits(pf::Size proposed) const {
    double screenWidth = GXWindow::interfaceFrame().size.width;
    double width = std::max(proposed.width, double(_allColumnWidths) * _columnCount * screenWidth +
                                                horizontalGapPoints() * (_columnCount - 1));
    return {width, naturalHeight()};
}

// MARK: Range and layout

const std::vector<pf::Ref<GXControl>>& GXGridControl::visibleControlsWithRange(GXIndexRange* range) const {
    if (range) *range = _range;
    return _controls;
}

GXControl* GXGridControl::visibleControlAtIndex(int32_t index) const {
    if (index < 0 || !_range.contains(size_t(index))) return nullptr;
    return _controls[size_t(index) - _range.location].get();
}

void GXGridControl::_setControlRangeWithHeightToRange(int32_t start, int32_t length, double height) {
    // Moves the start back to its row's first index and lengthens the range to match: in 4
    // columns, start 6 with length 1 becomes 4 to 6. The length is then cut to the data there is.
    int32_t aligned = start - start % _columnCount;
    length += start - aligned;
    length = std::max(0, std::min(length, dataCount() - aligned));
    GXIndexRange wanted{size_t(aligned), size_t(length)};
    if (wanted == _range) return;
    std::vector<pf::Ref<GXControl>> controls;
    controls.reserve(wanted.length);
    for (size_t i = wanted.location; i < wanted.location + wanted.length; ++i) {
        // Controls in both the old and the new range are kept, so a focused one survives
        // scrolling. The new list is built aside because _controls is still indexed by the old
        // _range.
        if (_range.contains(i)) controls.push_back(_controls[i - _range.location]);
        else controls.push_back(makeControl(int32_t(i), nullptr));
    }
    _controls = std::move(controls);
    _range = wanted;
    // A height of 0 means the caller does not know the distance, so it is measured from the first
    // row. Installing the new controls is left to the caller.
    if (height > 0) _heightToRange = std::max(height, double(_topMargin));
    else _heightToRange = _topMargin + heightOfRows(0, aligned / _columnCount, true);
    _lastGapHeight = float(verticalGapPoints());
}

void GXGridControl::installControls() { setControls(_controls); }

void GXGridControl::emptyRange() {
    _controls.clear();
    _range = {};
    installControls();
}

void GXGridControl::placeControlInRow(GXControl& control, int32_t index, const pf::Rect& row) const {
    int32_t column = index % _columnCount;
    float height = heightOfControlAtIndex(index);
    // A control shorter than its row is centred: one 80 high in a row of 120 is placed 20 above
    // the row's bottom.
    control.setFrame({row.origin.x + positionOfColumn(column), row.origin.y + std::floor((row.size.height - height) / 2),
                      std::floor(cellWidth(row.size.width)), height});
}

void GXGridControl::layoutSubcontrols() {
    pf::Rect visible = visibleScrollRect();
    // With nothing in view the controls are let go, but the cached heights stay.
    if (visible.size.height <= 0 || dataCount() == 0) {
        emptyRange();
        return;
    }
    const double boundsHeight = bounds().size.height, width = bounds().size.width, gap = verticalGapPoints();
    const int32_t columns = _columnCount, count = dataCount(), rows = rowCount();
    double h0 = heightToRange();
    // Here a is the y of the range's top and t that of the visible top. The search below starts
    // from the present range, so its cost follows the distance scrolled and not the number of
    // rows.
    double a = std::max(0.0, boundsHeight - h0);
    double t = std::min(visible.origin.y + visible.size.height, boundsHeight);
    int32_t row = std::min(int32_t(_range.location) / columns, rows - 1);
    double h = h0, hidden = 0;
    if (row > 0 && int32_t(_range.location) / columns >= rows) {
        // The data shrank below the range: measure from the top again.
        row = 0;
        h = h0 = _topMargin;
        a = std::max(0.0, boundsHeight - h0);
    }
    // The view begins above the range, so climb until its top is covered. With rows of 100, gaps
    // of 10, a = 450 and t = 700, three rows add up to 330: the start moves up 3 rows, and 330 -
    // 250 = 80 of the new first row is out of view.
    if (t > a) {
        double sum = 0;
        while (sum < t - a && row > 0) {
            --row;
            sum += rowHeight(row) + gap;
        }
        h = h0 - sum;
        hidden = sum - (t - a);
    } else {
        double sum = 0;
        // The view begins lower, so pass over rows that lie wholly above it. With the same sizes
        // and t = 300, the first row ends at 100, short of 150, and is skipped; the next reaches
        // 210 and becomes the start, with 150 - 110 = 40 of it out of view.
        while (row < rows - 1) {
            double rowH = rowHeight(row);
            if (sum + rowH >= a - t) break;
            sum += rowH + gap;
            ++row;
        }
        h = h0 + sum;
        hidden = (a - t) - sum;
    }
    int32_t start = row * columns;
    int32_t focused = focusedIndex();
    if (focused != GXNotFound) {
        // Keeps the row above the focused one built, so that moving up finds a control. In 4
        // columns, focus on 13 gives 13 - 1 - 4 = 8.
        int32_t above = std::max(0, focused - focused % columns - columns);
        if (start > above) {
            double extra = heightOfRows(above / columns, start / columns, true);
            hidden += extra;
            h -= extra;
            start = above;
        }
    }
    // Rows are summed from the start of the range, so the part out of view above has to be covered
    // as well as the visible height.
    double need = hidden + visible.size.height, sum = 0;
    int32_t n = 0;
    for (int32_t r = start / columns; r < rows && sum < need; ++r) {
        sum += rowHeight(r) + gap;
        n = std::min(count, (r + 1) * columns) - start;
    }
    // Focus left below the view stretches the range through the row after it: for 13 in 4 columns
    // it ends before 20, or at the end of the data.
    if (focused != GXNotFound && focused >= start + n)
        n = std::min(count, (focused - focused % columns) + 2 * columns) - start;
    _setControlRangeWithHeightToRange(start, n, h);

    double top = boundsHeight - heightToRange();
    // Stepping by whole rows works because the range begins at the start of a row.
    for (size_t i = 0; i < _controls.size(); i += size_t(columns)) {
        int32_t rowIndex = int32_t(_range.location + i) / columns;
        double rowH = rowHeight(rowIndex);
        pf::Rect rowFrame{0, top - rowH, width, rowH};
        for (size_t k = i; k < std::min(_controls.size(), i + size_t(columns)); ++k)
            placeControlInRow(*_controls[k], int32_t(_range.location + k), rowFrame);
        top -= rowH + gap;
    }
    installControls();
}

void GXGridControl::visibleScrollRectChanged() {
    GXControl::visibleScrollRectChanged();
    // Scrolling alone changes which rows need controls, so each change has to lead to a layout.
    setNeedsLayout();
}

pf::Rect GXGridControl::rowFrameByIndex(int32_t rowStart) {
    const int32_t columns = _columnCount;
    int32_t rangeRow = int32_t(_range.location) / columns, row = rowStart / columns;
    // Measures only the rows between the range and the one asked for. If the range lies 550 down
    // at row 5, with rows of 100 and gaps of 10, row 3 lies 550 - 220 = 330 down.
    double e = heightToRange();
    if (row < rangeRow) e -= heightOfRows(row, rangeRow, true);
    else e += heightOfRows(rangeRow, row, true);
    double h = rowHeight(row);
    return {0, bounds().size.height - e - h, bounds().size.width, h};
}

pf::Rect GXGridControl::controlFrameAtIndex(int32_t index) {
    // Worked out from the index alone, so that asking never moves the range.
    if (dataCount() == 0 || bounds().size.width <= 0) return {};
    // The arithmetic matches placeControlInRow(); the two must stay in step, or a frame given in
    // advance would differ from the one the layout sets.
    pf::Rect row = rowFrameByIndex(index - index % _columnCount);
    int32_t column = index % _columnCount;
    float height = heightOfControlAtIndex(index);
    return {row.origin.x + positionOfColumn(column), row.origin.y + std::floor((row.size.height - height) / 2),
            std::floor(cellWidth(row.size.width)), height};
}

pf::Rect GXGridControl::controlFocusFrameAtIndex(int32_t index) {
    if (dataCount() == 0) return {};
    pf::Ref<GXControl> control(visibleControlAtIndex(index));
    // A control outside the range is made for the question alone and given the frame it would
    // have, without joining _controls.
    if (!control) control = makeControl(index, nullptr);
    control->setFrame(controlFrameAtIndex(index));
    return control->focusCursorFrame();
}

bool GXGridControl::controlAcceptsFocusAtIndex(int32_t index) const {
    if (GXControl* control = visibleControlAtIndex(index)) return control->acceptsFocus();
    if (index < 0 || index >= dataCount()) return false;
    return makeControl(index, nullptr)->acceptsFocus();
}

// MARK: Focus and reload

int32_t GXGridControl::focusedIndex() const {
    GXControl* focused = focusedControl();
    if (!focused) return GXNotFound;
    // Looks only among the built controls, so it must be asked before the range is emptied or
    // moved.
    for (size_t i = 0; i < _controls.size(); ++i)
        if (_controls[i].get() == focused) return int32_t(_range.location + i);
    return GXNotFound;
}

void GXGridControl::focusControlAtIndex(int32_t index) {
    int32_t count = dataCount();
    if (count == 0) return;
    index = std::min(index, count - 1);
    if (!_range.contains(size_t(index))) {
        // Focus needs an installed control, so the range jumps to the row of this index first. The
        // control asked for gets its frame at once; the others wait for the next layout.
        _setControlRangeWithHeightToRange(index, 1, 0);
        GXControl* control = visibleControlAtIndex(index);
        if (control) control->setFrame(controlFrameAtIndex(index));
        installControls();
    }
    setFocusedControl(visibleControlAtIndex(index));
}

GXControl* GXGridControl::initialFocus() {
    // Before the first layout there are no controls to choose from. This moves the range along the
    // data until a control accepts focus, then lets the base class choose among those built.
    if (_range.isEmpty() && dataCount() > 0) {
        for (int32_t i = 0, count = dataCount(); i < count; ++i) {
            _setControlRangeWithHeightToRange(i, 1, 0);
            installControls();
            GXControl* control = visibleControlAtIndex(i);
            if (control && control->acceptsFocus()) break;
        }
    }
    return GXControl::initialFocus();
}

bool GXGridControl::focusDirectlyOnControl(GXControl* control) {
    int32_t index = accessibilityControls().indexOfObject(control);
    // The lookup knows only controls in the range, so one that has scrolled away is refused. So is
    // any control when the requester is not a list.
    if (index == pf::KeyValueArray<GXControl>::kNotFound) return false;
    auto* list = dynamic_cast<GXListControl*>(providerRequester());
    if (!list) return false;
    list->setSelection(list->dataIndexForScrollIndex(index));
    return true;
}

void GXGridControl::reloadData() {
    pf::Ref<GXGridControl> protectedThis(this);
    int32_t focused = GXNotFound;
    if (!_range.isEmpty()) {
        // The index has to be read before emptyRange() drops the controls. Without a focused
        // control, the one that would get initial focus marks the place.
        focused = focusedIndex();
        if (focused == GXNotFound) {
            GXControl* initial = GXControl::initialFocus();
            for (size_t i = 0; i < _controls.size(); ++i)
                if (_controls[i].get() == initial) focused = int32_t(_range.location + i);
        }
        emptyRange();
    }
    _allRowsHeight = 0;
    _singleControlHeight = 0;
    _lastGapHeight = 0;
    // Fits the empty range left above, and precedes the refocusing below, which measures rows
    // anew.
    _heightToRange = _topMargin;
    int32_t count = dataCount();
    GXControl::setAcceptsFocus(_explicitlyAcceptsFocus && count >= 1);
    // An index past the shortened data falls back to the last one. Without data, focus was turned
    // off just above, which keeps count - 1 from being used as -1.
    if (acceptsFocus() && focused != GXNotFound) focusControlAtIndex(std::min(focused, count - 1));
    if (GXScrollControl* scroll = parentScrollControl()) scroll->setNeedsLayout();
    if (GXControl* parent = superview()) parent->setNeedsLayout();
    setNeedsLayout();
}

void GXGridControl::windowMaxBoundsChanged() {
    GXControl::windowMaxBoundsChanged();
    // Clears the heights measured for the old screen before measuring again. The margins come next
    // because the distance to the range includes the top one. The range and its controls are kept.
    _allRowsHeight = 0;
    _singleControlHeight = 0;
    recomputeMargins();
    _heightToRange = _topMargin + heightOfRows(0, int32_t(_range.location) / _columnCount, true);
    _lastGapHeight = float(verticalGapPoints());
    setNeedsLayout();
}

// MARK: Events

bool GXGridControl::gxEventAction(GXEvent& event) {
    int32_t value = event.value();
    // Takes a press to the right on the last built control, so the base class does not see it. The
    // sound goes with the first press and not with the repeats of a held button.
    if (_columnCount > 1 && isRight(event.remoteAction()) &&
        (value == kGXEventValueButtonDown || value == kGXEventValueRepeat) && focusedControl() &&
        !_controls.empty() && focusedControl() == _controls.back().get()) {
        if (value == kGXEventValueButtonDown) GXSoundHandler::playSound(kLimitSound);
        return true;
    }
    return GXControl::gxEventAction(event);
}

GXControl* GXGridControl::focusedControlForEventFocusPoint(GXEvent& event, pf::Point& focusPoint) {
    GXControl* focused = focusedControl();
    size_t position = 0;
    for (; focused && position < _controls.size(); ++position)
        if (_controls[position].get() == focused) break;
    bool found = focused && position < _controls.size();
    bool network = event.originator() == kGXEventOriginatorNetworkRemote;
    if (_wrapsNavigation && !network && found) {
        int32_t action = event.remoteAction();
        bool last = position + 1 == _controls.size();
        // _controls is in index order, so the next entry after a row's end is the start of the
        // following row: in 4 columns, right from 3 goes to 4. Only a first press wraps this way;
        // a repeat goes on to the base class unless the focus is on the last control.
        if (action == kGXRemoteRightButton && !last && event.value() == kGXEventValueButtonDown)
            return _controls[position + 1].get();
        if (action == kGXRemoteRightButton && last) return focused;
        if (action == kGXRemoteLeftButton && position > 0 && event.value() == kGXEventValueButtonDown)
            return _controls[position - 1].get();
    }
    if (network && found) {
        int32_t index = int32_t(_range.location + position), columns = _columnCount;
        // The rows on both sides of the focused one should have controls before the base class
        // looks for a target. For index 13 in 4 columns that means 8 up to 20, cut to the data; if
        // the range falls short, the layout runs at once.
        int32_t above = std::max(0, index - index % columns - columns);
        int32_t below = std::min(dataCount(), index - index % columns + 2 * columns);
        if (!_range.contains(size_t(above)) || size_t(below) > _range.location + _range.length) layoutSubcontrols();
    }
    return GXControl::focusedControlForEventFocusPoint(event, focusPoint);
}

pf::KeyValueArray<GXControl> GXGridControl::accessibilityControls() const {
    // The array may outlive the grid, so its functions hold it weakly and answer as if empty once
    // it is gone. The count covers all the data, yet indices outside the range give a null
    // control.
    pf::Weak<GXGridControl> weak(const_cast<GXGridControl*>(this));
    return pf::KeyValueArray<GXControl>(
        [weak] {
            auto grid = weak.strongRef();
            return grid ? grid->dataCount() : 0;
        },
        [weak](int32_t index) -> GXControl* {
            auto grid = weak.strongRef();
            return grid ? grid->visibleControlAtIndex(index) : nullptr;
        },
        [weak](const GXControl* control) -> int32_t {
            auto grid = weak.strongRef();
            if (!grid) return pf::KeyValueArray<GXControl>::kNotFound;
            for (size_t i = 0; i < grid->_controls.size(); ++i)
                if (grid->_controls[i].get() == control) return int32_t(grid->_range.location + i);
            return pf::KeyValueArray<GXControl>::kNotFound;
        });
}
