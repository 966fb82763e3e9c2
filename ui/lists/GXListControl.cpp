/*
 * Shows provider rows in a one-column grid inside a scroller and draws a glowing lozenge around
 * the selected row. Two index spaces run through the code: scroll indexes count grid rows with
 * dividers, data indexes leave the dividers out. _scrollSelection is a scroll index, while
 * selection(), the saved index and the persistent state are data indexes. Moves by key go through
 * _setNewScrollIndex, which stores the row, scrolls, places the lozenge and posts the change. When
 * rows change, the selection must be saved before the change and restored after it, because the
 * mapping between the two spaces moves with the rows.
 */
#include "ui/lists/GXListControl.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "platform/graphics/PFLayer.h"
#include "platform/graphics/TimingFunction.h"
#include "platform/graphics/Transaction.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controls/GXScrollControl.h"
#include "ui/core/controls/GXProvider.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventClock.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXBackgroundTaskManager.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/lists/GXDividerProvider.h"
#include "ui/lists/GXGridControl.h"
#include "ui/lists/GXHeldKeyScrolling.h"
#include "ui/lists/GXLegacyProvider.h"
#include "ui/lists/GXMenuListItemProvider.h"
#include "ui/lists/GXMenuSavedState.h"
#include "ui/lists/GXProviderGroup.h"
#include "ui/lists/GXSelectionLozengeLayer.h"

#include <algorithm>
#include <cmath>

// Selection states: entered (the focus is inside the selected row) or not. Moving between rows
// always leaves the selection first; the next layout with no animation running and no scroll
// timer pending enters it again.
//
// Held keys: idle --press that moved--> pressed (delay timer, 0.5 s) --fires--> auto-scrolling
// (a tick every 0.025 s, a poke every 5 s) --release--> coast, idle; the end of the list or
// losing the focus also ends it.

namespace {

constexpr int32_t kSelectionChangeSound = 15;
// Seconds between the focus entering a row and the finalized notification. Entering another row
// within that time restarts the wait, so a quick run of rows reports the last one.
constexpr double kFinalizeDelay = 0.01;
// Seconds the lozenge takes to slide to a new row.
constexpr double kLozengeGlide = 0.2;

bool isUp(int32_t action) { return action == kGXRemoteUpButton || action == kGXRemoteTouchUp; }
bool isDown(int32_t action) { return action == kGXRemoteDownButton || action == kGXRemoteTouchDown; }
bool isTouch(int32_t action) { return action == kGXRemoteTouchUp || action == kGXRemoteTouchDown; }

// Runs `change` with implicit animations off.
template <typename F> void withoutAnimations(F&& change) {
    // The lozenge's glides are implicit actions. With actions off, a frame set inside `change`
    // lands at once and starts no glide that the animation balance would have to count.
    pf::Transaction::begin();
    pf::Transaction::setDisableActions(true);
    change();
    pf::Transaction::commit();
}

void post(const char* name, const pf::Object* object) {
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(name, object);
}

}  // namespace

// MARK: Animation balance

void ListAnimationDelegate::incrementBalance() {
    // The list is held weakly and may be gone by the time an animation reports; the count is kept
    // up all the same.
    auto list = _list.strongRef();
    // The step from 0 to 1 takes the focus out of the row; further animations that start meanwhile
    // just add to the count.
    if (_animationBalance < 1 && list) list->_leaveSelection();
    ++_animationBalance;
}

void ListAnimationDelegate::decrementBalance() {
    // Clamped at 0, so an end without a matching start can't push the count negative and hide the
    // next animation. With two running, 2 to 1 does nothing, and 1 to 0 asks for the layout that
    // puts the focus back in the row.
    int32_t before = _animationBalance;
    _animationBalance = std::max(0, _animationBalance - 1);
    if (before <= 1)
        if (auto list = _list.strongRef()) list->setNeedsLayout();
}

// MARK: Construction

GXListControl::GXListControl() {
    _scroller = GXScrollControl::scrollControl();
    _scroller->setAcceptsFocus(true);
    // The list scrolls to its selection itself, in updateScrollPosition, so the scroller must not
    // also move when the focus does.
    _scroller->setFollowsFocus(false);
    addSubview(_scroller);
    _list = GXGridControl::gridControl();
    _list->setColumnCount(1);
    _scroller->setContent(_list);
    // Each registration names this list's own grid or scroller, so notices from other lists on the
    // screen don't arrive here.
    auto center = pf::NotificationCenter::defaultCenter();
    center->addObserverSelectorNameObject(this, &GXListControl::_gridDataWillBeUpdated, GXGridControlDataWillBeUpdated,
                                          _list.get());
    center->addObserverSelectorNameObject(this, &GXListControl::_gridDataUpdated, GXGridControlDataUpdated, _list.get());
    center->addObserverSelectorNameObject(this, &GXListControl::_scrollInitiated, kGXScrollControlScrollInitiated,
                                          _scroller.get());
    center->addObserverSelectorNameObject(this, &GXListControl::_scrollCompleted, kGXScrollControlScrollCompleted,
                                          _scroller.get());
    _list->setProviderRequester(this);
    // Has to exist before the lozenge style is set, because the glides made there take it as their
    // delegate.
    _animationDelegate = pf::make<ListAnimationDelegate>(this);
    setSelectionLozengeStyle(0);
    setAcceptsFocus(true);
    setAvoidsCursor(true);
}

GXListControl::~GXListControl() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    // Stops the three held-key timers; the finalize timer is not among them and is stopped
    // separately.
    _stopRepeatTimer();
    if (_finalizeTimer) _finalizeTimer->invalidate();
    // The grid is reference counted and may live on if something else holds it, so it must stop
    // making requests on behalf of this list.
    _list->setProviderRequester(nullptr);
    // The glide actions were given this same delegate, so it too can outlast the list.
    _animationDelegate->clearScroll();
}

pf::Ref<GXListControl> GXListControl::listControl() { return pf::make<GXListControl>(); }

// MARK: Providers and dividers

void GXListControl::setProviders(std::vector<pf::IRef<GXProvider>> providers) {
    _providers = std::move(providers);
    _updateProviders();
}

void GXListControl::setProvider(pf::IRef<GXProvider> provider) {
    std::vector<pf::IRef<GXProvider>> providers;
    if (provider) providers.push_back(std::move(provider));
    setProviders(std::move(providers));
}

void GXListControl::setDatasource(pf::IWeak<GXMenuListItemProvider> datasource) {
    // A data source's provider brings its own divider rows, so the wrapping kind is turned off.
    // The flag stays off if plain providers are set later, until setShowsDividers(true) is called.
    _showsDividers = false;
    auto legacy = pf::make<GXLegacyProvider>();
    legacy->setDatasource(std::move(datasource));
    setProvider(pf::IRef<GXProvider>(legacy));
}

GXLegacyProvider* GXListControl::legacyProvider() const {
    // Looks at the first provider alone, which is enough because setDatasource installs the legacy
    // provider as the sole entry.
    return _providers.empty() ? nullptr : dynamic_cast<GXLegacyProvider*>(_providers.front().get());
}

bool GXListControl::legacy() const { return legacyProvider() != nullptr; }

GXMenuListItemProvider* GXListControl::datasource() const {
    GXLegacyProvider* provider = legacyProvider();
    return provider ? provider->datasource() : nullptr;
}

// Reads the grid's providers, not _providers, since the wrappers made in _updateProviders exist
// just there. The pointers are borrowed and go stale when the grid gets new providers.
std::vector<GXDividerProvider*> GXListControl::dividerProviders() const {
    std::vector<GXDividerProvider*> dividers;
    for (const auto& provider : _list->providers())
        if (auto* divider = dynamic_cast<GXDividerProvider*>(provider.get())) dividers.push_back(divider);
    return dividers;
}

void GXListControl::_updateProviders() {
    // The reload at the end posts a notification, and an observer may drop the last reference to
    // the list.
    pf::Ref<GXListControl> protectedThis(this);
    if (_showsDividers && !legacy()) {
        std::vector<pf::IRef<GXProvider>> wrapped;
        for (const auto& provider : _providers) {
            pf::Ref<GXDividerProvider> divider = GXDividerProvider::providerWithProvider(provider);
            if (!divider) continue;
            // The wrappers are made anew on each pass and start without a label, so
            // setNameForProvider has to be called after the providers are set.
            divider->addDividerWithLabel(std::nullopt);
            wrapped.push_back(pf::IRef<GXProvider>(divider));
        }
        _list->setProviders(std::move(wrapped));
        hideFirstDivider();
    } else {
        _list->setProviders(_providers);
    }
    reload();
}

void GXListControl::hideFirstDivider() {
    // The topmost divider would stand above the first row with nothing to separate. Hiding goes on
    // through empty providers up to the first one with rows: for counts of 0, 3 and 2 the first
    // two dividers are hidden and the third shows.
    bool hidden = !_firstDividerVisible;
    for (GXDividerProvider* divider : dividerProviders()) {
        divider->setDividerHidden(hidden);
        if (divider->dataCount() >= 1) hidden = false;
    }
}

void GXListControl::setShowsDividers(bool shows) {
    if (legacy() || shows == _showsDividers) return;
    _showsDividers = shows;
    _updateProviders();
}

void GXListControl::setFirstDividerVisible(bool visible) {
    if (visible == _firstDividerVisible) return;
    _firstDividerVisible = visible;
    _updateProviders();
}

void GXListControl::setNameForProvider(const std::optional<std::string>& label, const GXProvider* provider) {
    if (!_showsDividers || legacy()) return;
    for (GXDividerProvider* divider : dividerProviders())
        if (divider->provider().get() == provider) divider->addDividerWithLabel(label);
}

void GXListControl::setCurrentDividersHidden(bool hidden) {
    // Reaches divider providers that the caller supplied itself; the wrappers made by
    // _updateProviders are not in _providers and stay as they are.
    for (const auto& provider : _providers)
        if (auto* divider = dynamic_cast<GXDividerProvider*>(provider.get())) divider->setDividerHidden(hidden);
}

void GXListControl::addDividerAtIndexWithLabel(int32_t row, const std::optional<std::string>& label) {
    GXLegacyProvider* provider = legacyProvider();
    if (!provider) return;
    // Saved as a source row before the divider shifts the list rows. With source row 3 selected at
    // list row 3, a new divider before row 2 makes the restore land on list row 4, which is the
    // same item.
    saveSelection();
    provider->addDividerAtIndexWithLabel(row, label);
    refill();
    restoreSelection();
}

void GXListControl::removeDividerAtIndex(int32_t row) {
    GXLegacyProvider* provider = legacyProvider();
    if (!provider) return;
    saveSelection();
    provider->removeDividerAtIndex(row);
    refill();
    restoreSelection();
}

void GXListControl::removeDividers() {
    GXLegacyProvider* provider = legacyProvider();
    if (!provider) return;
    saveSelection();
    provider->removeDividers();
    refill();
    restoreSelection();
}

// MARK: Index spaces

int32_t GXListControl::dataCount() const { return GXProviderGroup::groupWithProviders(_providers)->dataCount(); }

// Groups the providers as the caller gave them, so `index` does not count the dividers of
// wrappers.
pf::IRef<GXProvider> GXListControl::providerForDataAtIndex(int32_t index, int32_t* providerIndex) const {
    return GXProviderGroup::groupWithProviders(_providers)->providerForDataAtGroupIndex(index, providerIndex);
}

int32_t GXListControl::dataIndexForScrollIndex(int32_t scrollIndex) const {
    // Answers GXNotFound when the row is a divider; the wrapped case below answers a neighbouring
    // data row instead.
    if (GXLegacyProvider* provider = legacyProvider()) return provider->datasourceIndexForProviderIndex(scrollIndex);
    if (!_showsDividers) return scrollIndex;
    // Counts the visible dividers up to and including the section that holds the row. Take two
    // sections of 3 rows with the first divider hidden: row 5 passes the first section (3 rows),
    // falls in the second (4 with its divider), and gives 5 - 1 = 4.
    int32_t start = 0, dividers = 0;
    for (GXDividerProvider* divider : dividerProviders()) {
        int32_t count = divider->dataCount();
        if (divider->dividerVisible()) ++dividers;
        if (scrollIndex < start + count) break;
        start += count;
    }
    // A divider row gives the data row before it: in that example row 3 gives 2. A visible divider
    // at row 0 would give -1, hence the floor at 0.
    return std::max(0, scrollIndex - dividers);
}

int32_t GXListControl::scrollIndexForDataIndex(int32_t dataIndex) const {
    if (GXLegacyProvider* provider = legacyProvider()) return provider->providerIndexForDatasourceIndex(dataIndex);
    if (!_showsDividers) return dataIndex;
    // The way back, so it measures each section by its inner provider, without the divider. With
    // the same two sections, data index 4 is past the first 3, meets one visible divider and gives
    // row 5.
    int32_t start = 0, dividers = 0;
    for (GXDividerProvider* divider : dividerProviders()) {
        int32_t count = divider->provider()->dataCount();
        if (divider->dividerVisible()) ++dividers;
        if (dataIndex < start + count) break;
        start += count;
    }
    return dataIndex + dividers;
}

int32_t GXListControl::rowCount() const { return _list->dataCount(); }

bool GXListControl::rowAcceptsFocus(int32_t scrollIndex) const { return _list->controlAcceptsFocusAtIndex(scrollIndex); }

// Finds the row `count` steps up, going further up past rows that take no focus. The flag is also
// set when the target was cut to row 0, even if a row is returned, so callers choose: _scrollStep
// drops such a move, while _repeatTimerFired takes it and stops.
int32_t GXListControl::_backwardIndexForRowCount(int32_t count, bool* hitBoundary) const {
    *hitBoundary = false;
    if (rowCount() == 0) {
        *hitBoundary = true;
        return 0;
    }
    int32_t i = _scrollSelection - count;
    if (i < 0) {
        *hitBoundary = true;
        i = 0;
    }
    for (int32_t j = i; j >= 0; --j)
        if (rowAcceptsFocus(j)) return j;
    *hitBoundary = true;
    // No row from the target upward takes the focus, so the selection stays where it is.
    return _scrollSelection;
}

// Mirrors the backward search. From row 3 with count 1 and a divider at row 4 it answers row 5;
// from row 8 of 10 with count 3 the target 11 is cut to 9 and the flag is set.
int32_t GXListControl::_forwardIndexForRowCount(int32_t count, bool* hitBoundary) const {
    *hitBoundary = false;
    int32_t rows = rowCount();
    if (rows == 0) {
        *hitBoundary = true;
        return 0;
    }
    int32_t i = _scrollSelection + count;
    if (i >= rows) {
        *hitBoundary = true;
        i = rows - 1;
    }
    for (int32_t j = i; j < rows; ++j)
        if (rowAcceptsFocus(j)) return j;
    *hitBoundary = true;
    return _scrollSelection;
}

void GXListControl::_makeSelectionFocusable() {
    bool hit = false;
    // A count of 0 tests the selected row first, so a good selection is left alone. Going forward
    // first moves a selection that stands on a divider to the row beneath it; the search goes
    // upward when nothing below will do.
    int32_t index = _forwardIndexForRowCount(0, &hit);
    if (hit) index = _backwardIndexForRowCount(0, &hit);
    // No row can take the focus, as in an empty list, so the selection is left unchanged.
    if (hit) return;
    if (index != _scrollSelection) _setNewScrollIndex(index);
}

// MARK: Selection

int64_t GXListControl::selection() const { return dataIndexForScrollIndex(_scrollSelection); }

void GXListControl::setSelection(int64_t index) {
    pf::Ref<GXListControl> protectedThis(this);
    // Clamped before the cast to 32 bits, so a negative index means the first row, and kept below
    // GXNotFound so that it isn't read as "no row".
    int32_t scroll = scrollIndexForDataIndex(int32_t(std::clamp<int64_t>(index, 0, GXNotFound - 1)));
    withoutAnimations([&] {
        _leaveSelection();
        _setNewScrollIndex(scroll);
        _makeSelectionFocusable();
        setNeedsLayout();
    });
}

GXControl* GXListControl::selectedObject() const { return _list->visibleControlAtIndex(_scrollSelection); }

GXControl* GXListControl::rowAtIndex(int64_t index) const {
    // Checked before the cast, since a 64-bit value cut to 32 bits could name some other row.
    if (index < 0 || index >= GXNotFound) return nullptr;
    return _list->visibleControlAtIndex(scrollIndexForDataIndex(int32_t(index)));
}

float GXListControl::heightForRowAtIndex(int64_t index) const {
    if (index < 0 || index >= GXNotFound) return 0;
    return _list->heightOfControlAtIndex(scrollIndexForDataIndex(int32_t(index)));
}

// Posts even when the index is unchanged, after the scroll and the lozenge are set, so observers
// find the new state. It doesn't leave the old row itself: an animated scroll does that through
// _scrollInitiated, and setSelection and the restoring methods call _leaveSelection first.
void GXListControl::_setNewScrollIndex(int32_t index) {
    pf::Ref<GXListControl> protectedThis(this);
    _scrollSelection = index;
    updateScrollPosition();
    postSelectionChanged();
}

void GXListControl::postSelectionChanged() { post(ListControlSelectionChangedNotification, this); }

void GXListControl::updateScrollPosition() {
    // Without a size there is nowhere to scroll to; layoutSubcontrols calls this again once there
    // is one.
    if (bounds().size.width <= 0 || bounds().size.height <= 0) return;
    pf::Rect frame = _list->controlFocusFrameAtIndex(_scrollSelection);
    // An empty frame means the grid has not placed that row yet, so it is laid out once and asked
    // again.
    if (frame.size == pf::Size()) {
        _list->layoutSubcontrols();
        frame = _list->controlFocusFrameAtIndex(_scrollSelection);
    }
    // Aims at the middle of the row, rounded to whole points: a row at y 100 with height 45 gives
    // 122.5, which becomes 123.
    _scroller->scrollToPoint({std::round(frame.origin.x + frame.size.width / 2),
                              std::round(frame.origin.y + frame.size.height / 2)});
    placeLozenge();
}

// The casts rely on setSelectionLozengeStyle, which puts nothing but lozenge layers in these two
// fields.
std::vector<GXSelectionLozengeLayer*> GXListControl::widgets() const {
    std::vector<GXSelectionLozengeLayer*> result;
    if (_topWidget) result.push_back(static_cast<GXSelectionLozengeLayer*>(_topWidget.get()));
    if (_bottomWidget) result.push_back(static_cast<GXSelectionLozengeLayer*>(_bottomWidget.get()));
    return result;
}

void GXListControl::placeLozenge() {
    bool hidden = _widgetHidden || rowCount() == 0;
    pf::Rect item;
    if (!hidden) {
        pf::Rect focus = _list->controlFocusFrameAtIndex(_scrollSelection);
        // The widgets are subviews of the list, beside the scroller, so the row's origin has to be
        // brought from the grid's coordinates into the list's.
        item = {convertPointFromControl(focus.origin, _list.get()), focus.size};
        item = item.integral();
    }
    for (GXSelectionLozengeLayer* widget : widgets()) {
        widget->setHidden(hidden);
        if (hidden) continue;
        double inset = widget->edgeInset();
        // Grows the row's frame by the glow on both sides. For a row at y 200 with height 40, a
        // bottom glow of 6.5 and a top glow of 8.2, y is 200 - 7 = 193 and the height is 40 + 15 =
        // 55. Across, the widget spans the list less its inset, whatever the row's width.
        widget->setFrame({std::floor(inset), item.origin.y - std::ceil(widget->bottomGlowHeight()),
                          std::floor(bounds().size.width - 2 * inset),
                          item.size.height + std::ceil(widget->bottomGlowHeight() + widget->topGlowHeight())});
    }
}

void GXListControl::_enterSelection() {
    if (_selectionEntered) return;
    // The grid refuses the focus while no row is entered, so it must accept it again before a row
    // can be focused.
    _list->setAcceptsFocus(true);
    _list->focusControlAtIndex(_scrollSelection);
    _selectionEntered = true;
    if (_finalizeTimer) _finalizeTimer->invalidate();
    // Weak, so that a pending timer doesn't keep the list alive.
    pf::Weak<GXListControl> weak(this);
    _finalizeTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(kFinalizeDelay, false, [weak](pf::Timer*) {
        auto list = weak.strongRef();
        if (!list) return;
        // Cleared before posting, because an observer may cause another entry, which sets a new
        // timer here.
        list->_finalizeTimer = nullptr;
        post(ListControlSelectionFinalizedNotification, list.get());
    });
}

void GXListControl::_leaveSelection() {
    if (!_selectionEntered) return;
    _list->setAcceptsFocus(false);
    _selectionEntered = false;
}

bool GXListControl::animating() const { return _animationDelegate->scrolling(); }

// MARK: Keeping the selection

void GXListControl::saveSelection() { _savedSelection = dataIndexForScrollIndex(_scrollSelection); }

void GXListControl::refill() {
    // The reload may replace the control that has the focus, so the focus comes out first. The
    // scroller needs a layout as well, since the height of its content may have changed.
    _leaveSelection();
    _list->reloadData();
    _scroller->setNeedsLayout();
    setNeedsLayout();
}

void GXListControl::restoreSelection() {
    // A saved divider row counts as no row and gives row 0. An index past the end falls back to
    // the last row: saved 9 with 5 rows left gives 4, and an empty list gives 0.
    int32_t scroll = _savedSelection == GXNotFound ? 0 : scrollIndexForDataIndex(_savedSelection);
    int32_t rows = rowCount();
    int32_t selection = scroll < rows ? scroll : std::max(0, rows - 1);
    withoutAnimations([&] {
        _leaveSelection();
        // Set directly and not through _setNewScrollIndex, so restoring posts no change unless the
        // row takes no focus and _makeSelectionFocusable has to move on.
        _scrollSelection = selection;
        updateScrollPosition();
        _makeSelectionFocusable();
    });
    setNeedsLayout();
}

void GXListControl::reload() {
    pf::Ref<GXListControl> protectedThis(this);
    withoutAnimations([&] {
        // The selection is kept by position, not by item: if a new item arrives above it, the item
        // now at that index becomes the selected one.
        saveSelection();
        refill();
        restoreSelection();
        _makeSelectionFocusable();
    });
    // Posted even if the index is the same, because the item at that index may be a different one.
    postSelectionChanged();
}

void GXListControl::gridUpdatedWork() {
    // Hiding or showing a divider changes the grid's rows and can bring control back here through
    // the update notification; the flag keeps that inner pass from starting the dividers over
    // again.
    if (_showsDividers && !_handlingProviderChange) {
        _handlingProviderChange = true;
        hideFirstDivider();
        _handlingProviderChange = false;
    }
    withoutAnimations([&] {
        setNeedsLayout();
        restoreSelection();
        _makeSelectionFocusable();
    });
    postSelectionChanged();
}

void GXListControl::_gridDataWillBeUpdated(pf::Notification*) {
    if (!active()) return;
    // Must happen while the old rows can still translate the grid row; after the change the same
    // number may stand for another item.
    saveSelection();
    _leaveSelection();
}

void GXListControl::_gridDataUpdated(pf::Notification*) {
    pf::Ref<GXListControl> protectedThis(this);
    if (!active()) {
        // However many updates arrive while the list is inactive, they are made up for by one pass
        // in controlWasActivated.
        _needsUpdate = true;
        return;
    }
    gridUpdatedWork();
}

// Scrolls share one count with the lozenge glides, so the row is entered once the last of them has
// ended.
void GXListControl::_scrollInitiated(pf::Notification*) { _animationDelegate->incrementBalance(); }
void GXListControl::_scrollCompleted(pf::Notification*) { _animationDelegate->decrementBalance(); }

void GXListControl::_updatePersistentSavedSelection() {
    std::string owner = identifier();
    // The identifier is the key of the saved entry; a list without one neither saves nor restores.
    if (owner.empty()) return;
    auto group = GXProviderGroup::groupWithProviders(_providers);
    int32_t data = int32_t(selection());
    // A data source's list saves its own row; its hash sits at that row's list row.
    int32_t at = legacy() ? scrollIndexForDataIndex(data) : data;
    std::optional<std::string> hash;
    // The hash finds the item again if it moves; the index saved with it is the first place to
    // look.
    if (data != GXNotFound && at < group->dataCount()) hash = group->hashForDataAtGroupIndex(at);
    // When the selected row has no hash, the old entry is removed, so that a later activation
    // doesn't bring back an earlier selection.
    if (hash) GXMenuSavedState::saveSelection(*hash, data, owner);
    else GXMenuSavedState::clearSavedSelectionForOwnerKey(owner);
}

void GXListControl::_restorePersistentSavedSelection() {
    std::string owner = identifier();
    if (owner.empty()) return;
    pf::Value info = GXMenuSavedState::selectionInfoForOwnerKey(owner);
    const std::string& saved = info[GXMenuSavedStateSelection].stringValue();
    if (saved.empty()) return;
    auto group = GXProviderGroup::groupWithProviders(_providers);
    const pf::Value& index = info[GXMenuSavedStateSelectionIndex];
    int32_t found = GXNotFound;
    // The saved index is tried first and counts if the row there still has the saved hash, which
    // also picks the right one of two rows with equal hashes. An index out of range fails the
    // bounds test and falls through to the search.
    if (index.isNumber()) {
        int64_t data = index.intValue();
        int64_t at = legacy() && data >= 0 && data < GXNotFound ? scrollIndexForDataIndex(int32_t(data)) : data;
        if (at >= 0 && at < group->dataCount() && group->hashForDataAtGroupIndex(int32_t(at)) == saved)
            found = int32_t(data);
    }
    if (found == GXNotFound) {
        // The item has moved: saved at row 4 and pushed down by one, it is found by its hash at
        // row 5. For a data source's list the group answers in list rows, so the result is turned
        // back into a source row.
        found = group->groupIndexForHash(saved);
        if (found != GXNotFound && legacy()) found = dataIndexForScrollIndex(found);
    }
    // The item is gone, so the current selection stays.
    if (found == GXNotFound) return;
    withoutAnimations([&] {
        _leaveSelection();
        _setNewScrollIndex(scrollIndexForDataIndex(found));
        _makeSelectionFocusable();
        setNeedsLayout();
    });
}

void GXListControl::clearSavedSelection() {
    if (!identifier().empty()) GXMenuSavedState::clearSavedSelectionForOwnerKey(identifier());
}

void GXListControl::updateSavedSelection() { _updatePersistentSavedSelection(); }

std::vector<pf::Ref<pf::Object>> GXListControl::visibleRowsAndRange(GXIndexRange* range) const {
    auto* self = const_cast<GXListControl*>(this);
    // A layout that is due comes first, so that the rows answered are the ones about to show.
    if (bounds().size.width > 0) {
        // A grid with no size has not been laid out yet, so the layout runs directly; otherwise it
        // runs just when one is due.
        if (_list->bounds().size == pf::Size()) self->layoutSubcontrols();
        else if (_list->layer()->needsLayout()) self->layoutIfNeeded();
    }
    GXIndexRange shown;
    const auto& controls = _list->visibleControlsWithRange(&shown);
    // The grid's rows count the divider rows; the callers count data, so the dividers are left
    // out and the range is in data indexes. The data rows in view are consecutive data.
    std::vector<pf::Ref<pf::Object>> rows;
    rows.reserve(controls.size());
    int32_t first = GXNotFound;
    for (size_t i = 0; i < controls.size(); ++i) {
        int32_t row = int32_t(shown.location + i);
        if (isDividerRow(row)) continue;
        // With grid rows 2 to 6 in view and a divider at 4, rows 2, 3, 5 and 6 are kept. The range
        // then starts at data index 2 and has length 4, which is data 2 to 5.
        if (first == GXNotFound) first = dataIndexForScrollIndex(row);
        rows.push_back(controls[i]);
    }
    // Nothing but dividers in view, or nothing at all, gives the empty range at 0.
    if (range) *range = {first == GXNotFound ? 0 : size_t(first), rows.size()};
    return rows;
}

bool GXListControl::isDividerRow(int32_t scrollIndex) const {
    if (GXLegacyProvider* provider = legacyProvider())
        return provider->datasourceIndexForProviderIndex(scrollIndex) == GXNotFound;
    if (!_showsDividers) return false;
    int32_t local = 0;
    // A wrapper's divider is the first of its own rows, so the position inside the provider
    // decides, not the one in the grid.
    pf::IRef<GXProvider> provider = _list->providerForDataAtIndex(scrollIndex, &local);
    auto* divider = dynamic_cast<GXDividerProvider*>(provider.get());
    return divider && divider->dividerVisible() && local == 0;
}

// MARK: Appearance

GXSelectionLozengeLayer* GXListControl::selectionLozenge() const {
    return static_cast<GXSelectionLozengeLayer*>(_topWidget.get());
}

GXSelectionLozengeLayer* GXListControl::selectionLozengeBacking() const {
    return static_cast<GXSelectionLozengeLayer*>(_bottomWidget.get());
}

void GXListControl::setSelectionLozengeStyle(int32_t style) {
    // Remembered so that setShowsWidgetBackingLayer can build the widgets again in the same style.
    _style = style;
    if (_topWidget) _topWidget->removeFromSuperview();
    if (_bottomWidget) _bottomWidget->removeFromSuperview();
    _topWidget = nullptr;
    _bottomWidget = nullptr;
    if (style == kGXListControlNoLozenge) return;
    _topWidget = pf::make<GXBlueGlowSelectionLozengeLayer>();
    if (_showBackingLayer) _bottomWidget = pf::make<GXBlueGlowSelectionLozengeLayerBacking>();
    // One glide serves both widgets' position and bounds; its ends tell the animation balance.
    for (GXSelectionLozengeLayer* widget : widgets()) {
        pf::Value actions = pf::Value::dictionary();
        for (const char* key : {"position", "bounds"}) {
            auto glide = PFBasicAnimation::animationWithKeyPath(key);
            glide->setDuration(kLozengeGlide);
            glide->setTimingFunction(pf::TimingFunction::linear());
            glide->setDelegate(pf::IRef<pf::AnimationDelegate>(_animationDelegate));
            actions.setObjectForKey(pf::Value(pf::Ref<pf::Object>(glide)), key);
        }
        widget->setActions(actions);
    }
    // The backing goes beneath the scroller and the top widget above it. With the scroller at 0,
    // the backing takes 0 and pushes the scroller to 1, so the top widget goes in at 2; without a
    // backing it goes in at 1.
    auto at = std::find(subviews().begin(), subviews().end(), _scroller);
    size_t index = size_t(at - subviews().begin());
    if (_bottomWidget) {
        insertSubviewAtIndex(_bottomWidget, index);
        ++index;
    }
    insertSubviewAtIndex(_topWidget, index + 1);
    // New widgets have no frame yet and would otherwise glide in from nowhere.
    withoutAnimations([&] { placeLozenge(); });
}

void GXListControl::setShowsWidgetBackingLayer(bool shows) {
    if (shows == _showBackingLayer) return;
    _showBackingLayer = shows;
    setSelectionLozengeStyle(_style);
}

// The setting lives in the backing layer alone: without one the setter does nothing and this
// answers false.
bool GXListControl::usesDimmedUnfocusedBackground() const {
    return _bottomWidget && _bottomWidget->usesDimmedUnfocusedBackground();
}

void GXListControl::setUsesDimmedUnfocusedBackground(bool dimmed) {
    if (_bottomWidget) _bottomWidget->setUsesDimmedUnfocusedBackground(dimmed);
}

void GXListControl::setDisplaysSelectionWidget(bool displays) {
    if (displays == !_widgetHidden) return;
    // More than looks: while the lozenge is hidden, gxEventAction turns down remote events too.
    _widgetHidden = !displays;
    withoutAnimations([&] { placeLozenge(); });
}

// Centring the last row means letting the scroller go past the edge of its content, so the two
// settings are opposites.
bool GXListControl::lastItemCentered() const { return !_scroller->constrainAllContentToEdges(); }
void GXListControl::setLastItemCentered(bool centered) { _scroller->setConstrainAllContentToEdges(!centered); }
void GXListControl::setTopMargin(float factor) { _list->setTopMargin(factor); }
void GXListControl::setBottomMargin(float factor) { _list->setBottomMargin(factor); }

// Room to leave around the rows for the glow: the larger value of the two widgets on each side,
// and 0 without widgets. A hidden lozenge still counts, so the rows don't shift when it is shown
// or hidden. Callers may pass null for the sides they don't need.
float GXListControl::glowAllowance(float* bottom, float* top, float* edge) const {
    float b = 0, t = 0, e = 0;
    for (GXSelectionLozengeLayer* widget : widgets()) {
        b = std::max(b, widget->bottomGlowHeight());
        t = std::max(t, widget->topGlowHeight());
        e = std::max(e, widget->edgeGlowWidth());
    }
    if (bottom) *bottom = b;
    if (top) *top = t;
    if (edge) *edge = e;
    return b + t;
}

float GXListControl::listHeightToMaximum(float maximum) const {
    float g = glowAllowance(nullptr, nullptr, nullptr);
    // The glow comes off the maximum before the grid is asked and is added again afterwards: for
    // 300 with a glow of 20 the grid gets 280, and an answer of 250 makes 270. A maximum smaller
    // than the glow gives 0.
    if (maximum - g < 0) return 0;
    return g + _list->heightToMaximum(maximum - g);
}

std::string GXListControl::accessibilityLabel() const {
    if (!_providers.empty())
        if (auto* divider = dynamic_cast<GXDividerProvider*>(_providers.back().get())) return divider->accessibilityLabel();
    return GXControl::accessibilityLabel();
}

// MARK: Layout, activation, focus

void GXListControl::layoutSubcontrols() {
    double width = bounds().size.width, height = bounds().size.height;
    if (width <= 0 || height <= 0) return;
    float bottom = 0, top = 0, edge = 0;
    glowAllowance(&bottom, &top, &edge);
    // Pulled in by the glow on each side, so that the lozenge around a row at the edge still lies
    // within the list.
    _scroller->setFrame(pf::Rect{edge, bottom, width - 2 * edge, height - bottom - top}.integral());
    // The grid gets its fitted size before the scroller lays out, and it places its rows last,
    // once the scroll position is settled.
    pf::Size fitted = _list->sizeThatFits({width - 2 * edge, height - bottom - top});
    _list->setBounds({_list->bounds().origin, fitted});
    withoutAnimations([&] {
        _scroller->layoutSubcontrols();
        updateScrollPosition();
        _list->layoutSubcontrols();
    });
    // While a key timer is pending the list is about to move again, and entering now would focus
    // rows that are just passing by.
    if (!_animationDelegate->scrolling() && !_delayTimer && !_repeatTimer) _enterSelection();
}

void GXListControl::controlWasActivated() {
    GXControl::controlWasActivated();
    // The missed grid change comes first, so that the persistent selection, which knows its item
    // by hash, is applied last.
    if (_needsUpdate) {
        _needsUpdate = false;
        gridUpdatedWork();
    }
    _restorePersistentSavedSelection();
}

void GXListControl::controlWasDeactivated() {
    // The timers stop before the save, or a later tick could move the selection away from what was
    // stored.
    _stopRepeatTimer();
    _updatePersistentSavedSelection();
    GXControl::controlWasDeactivated();
}

void GXListControl::controlWasFocused() {
    for (GXSelectionLozengeLayer* widget : widgets()) widget->setFocused(true);
    // The layout that follows moves the focus on from the scroller to the selected row.
    setNeedsLayout();
}

void GXListControl::controlWasUnfocused() {
    for (GXSelectionLozengeLayer* widget : widgets()) widget->setFocused(false);
    // Ends a held key at once, without the coast that a release gives.
    _stopRepeatTimer();
    _leaveSelection();
}

GXControl* GXListControl::initialFocus() { return _scroller.get(); }

// MARK: Held keys

bool GXListControl::gxEventAction(GXEvent& event) {
    if (_widgetHidden || !active()) return false;
    pf::Ref<GXListControl> protectedThis(this);
    int32_t action = event.remoteAction(), value = event.value();
    bool step = value == kGXEventValueButtonDown || value == kGXEventValueRepeat || value == kGXEventValueEaseOut;
    if (isUp(action) || isDown(action)) {
        // Remembered because the turbo button's own events carry no direction; it speeds up or
        // stops the latest one.
        _movingDown = isDown(action);
        if (step) return _scrollStep(event, _movingDown);
        // Values other than a press, a repeat or an ease-out end the movement, as a release does.
        _slowToStopRepeatTimerMovingDown(_movingDown);
        return true;
    }
    if (action == kGXRemoteTouchTurbo) {
        if (value == kGXEventValueButtonDown) {
            _turboEngaged = true;
            _startRepeatTimerMovingDown(_movingDown);
        } else if (value == kGXEventValueButtonUp) {
            _turboEngaged = false;
            _slowToStopRepeatTimerMovingDown(_movingDown);
        }
        return true;
    }
    return GXControl::gxEventAction(event);
}

bool GXListControl::_shouldEatUnhandledDirectionalEvent(GXEvent& event) const {
    // Swallows what a held button goes on sending at the end of the list, so that the focus
    // doesn't jump out of it. A fresh press passes, as do repeats from a network remote.
    return event.value() == kGXEventValueEaseOut ||
           (event.value() == kGXEventValueRepeat && event.originator() != kGXEventOriginatorNetworkRemote);
}

bool GXListControl::_scrollStep(GXEvent& event, bool down) {
    int32_t value = event.value();
    bool moved = false;
    // With a timer set the list moves by its own ticks, and repeats arriving meanwhile must not
    // add steps.
    if (!_delayTimer && !_repeatTimer) {
        _scroller->setAnimationMode(_turboEngaged ? 2 : isTouch(event.remoteAction()) ? 1 : 0);
        bool hit = false;
        int32_t index = down ? _forwardIndexForRowCount(1, &hit) : _backwardIndexForRowCount(1, &hit);
        // For a step of one, a hit means there is no row to go to, so nothing changes and the
        // event is dealt with below.
        if (!hit) {
            _setNewScrollIndex(index);
            moved = true;
        }
    }
    if (moved) {
        if (value == kGXEventValueButtonDown && !_turboEngaged) {
            _performScrollInitiationActivities();
            // A press from a network remote starts no timer, so each repeat it sends comes through
            // here as a step of one row.
            if (event.originator() != kGXEventOriginatorNetworkRemote) _startRepeatTimerMovingDown(down);
        }
        return true;
    }
    if (_shouldEatUnhandledDirectionalEvent(event)) return true;
    // A press at an end goes on, so that the screen can move the focus elsewhere.
    return GXControl::gxEventAction(event);
}

void GXListControl::_startRepeatTimerMovingDown(bool down) {
    // With an animation still running the delay is skipped and the ticks start at once.
    if (_animationDelegate->scrolling()) {
        _startAutoScroll(down);
        return;
    }
    if (_delayTimer) _delayTimer->invalidate();
    pf::Weak<GXListControl> weak(this);
    _delayTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(kGXHeldKeyRepeatDelay, false,
                                                                        [weak, down](pf::Timer*) {
                                                                            if (auto list = weak.strongRef())
                                                                                list->_startAutoScroll(down);
                                                                        });
}

void GXListControl::scheduleRepeatTick(bool down) {
    pf::Weak<GXListControl> weak(this);
    // Fires once and is set again by the tick itself, so a tick that reaches the end stops the
    // chain by not scheduling another.
    _repeatTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(kGXHeldKeyRepeatTick, false,
                                                                         [weak, down](pf::Timer*) {
                                                                             if (auto list = weak.strongRef())
                                                                                 list->_repeatTimerFired(down);
                                                                         });
}

void GXListControl::_startAutoScroll(bool down) {
    if (_delayTimer) _delayTimer->invalidate();
    _delayTimer = nullptr;
    if (_pokeTimer) _pokeTimer->invalidate();
    // The box must not think the user idle while a button is held.
    _pokeTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(kGXHeldKeyPokeInterval, true, [](pf::Timer*) {
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXUserActionNotification, nullptr);
    });
    _repeatStart = GXCurrentTimeInSeconds();
    // Holds the position in fractions of a row, so that speeds below one row per tick add up
    // instead of being lost.
    _repeatAccumulator = _scrollSelection;
    // Moving the start back makes the hold look longer than it is, so turbo enters the speed curve
    // further along.
    if (_turboEngaged) _repeatStart -= kGXHeldKeyTurboHeadStart;
    if (_repeatTimer) _repeatTimer->invalidate();
    scheduleRepeatTick(down);
}

// Rows per tick, worked out from how long the key has been held.
double GXListControl::_calculateRepeatRate() const { return GXHeldKeyRepeatRate(GXCurrentTimeInSeconds() - _repeatStart); }

void GXListControl::_repeatTimerFired(bool down) {
    pf::Ref<GXListControl> protectedThis(this);
    _repeatTimer = nullptr;
    double rate = _calculateRepeatRate();
    bool hit = false;
    int32_t index;
    _scroller->setAnimationMode(rate > 1 ? 2 : 1);
    if (down) {
        // From row 10 at 0.4 rows per tick the sum goes 10.4, 10.8, 11.2, and the selection moves
        // on the third tick. Skipping a divider can put the selection ahead of the sum; the
        // difference is then held at 0 until the sum catches up.
        _repeatAccumulator += rate;
        int32_t target = int32_t(std::floor(_repeatAccumulator));
        index = _forwardIndexForRowCount(std::max(0, target - _scrollSelection), &hit);
    } else {
        _repeatAccumulator -= rate;
        // Rounds up where the other direction rounds down, so a row counts once it is fully
        // passed: from 10, the sums 9.6 and 9.2 stay at 10, and 8.8 gives 9.
        int32_t target = int32_t(std::ceil(_repeatAccumulator));
        index = _backwardIndexForRowCount(std::max(0, _scrollSelection - target), &hit);
    }
    // Taken even on a hit, so a fast tick that overshoots still lands on the end row before the
    // scrolling stops.
    _setNewScrollIndex(index);
    if (hit) {
        _stopRepeatTimer();
        _performScrollTerminationActivities();
        return;
    }
    scheduleRepeatTick(down);
}

void GXListControl::_slowToStopRepeatTimerMovingDown(bool down) {
    pf::Ref<GXListControl> protectedThis(this);
    // A release during the delay just cancels it, while one during the ticks coasts first. With
    // neither timer set, the code at the end of the method decides.
    if (_delayTimer || _repeatTimer) {
        int32_t start = _scrollSelection;
        if (_delayTimer) _delayTimer->invalidate();
        _delayTimer = nullptr;
        if (_repeatTimer) {
            // The list coasts on by four ticks' worth of the speed it had.
            double coast = 4 * _calculateRepeatRate();
            int32_t target;
            if (down) {
                // At 20.6 with 0.5 rows per tick the coast is 2 rows: the sum becomes 22.6 and the
                // target 22, two rows on from row 20.
                _repeatAccumulator += coast;
                target = int32_t(std::floor(_repeatAccumulator));
            } else {
                _repeatAccumulator -= coast;
                target = int32_t(std::ceil(_repeatAccumulator));
            }
            if (target != start) {
                _scroller->setAnimationMode(3);
                bool hit = false;
                int32_t rows = std::abs(target - start);
                int32_t index = down ? _forwardIndexForRowCount(rows, &hit) : _backwardIndexForRowCount(rows, &hit);
                // A coast that would run past the end is cut to the end row, so the hit flag needs
                // no check here.
                _setNewScrollIndex(index);
            }
        }
        _stopRepeatTimer();
        // Without a move there is no animation whose end would ask for a layout, so the row held
        // back while the timer ran is entered through this one.
        if (_scrollSelection == start) setNeedsLayout();
        _performScrollTerminationActivities();
        return;
    }
    // A run that reached the end has already posted its stop from _repeatTimerFired, so the
    // release that follows must not post a second one.
    bool atEnd = down ? _scrollSelection >= rowCount() - 1 : _scrollSelection == 0;
    if (!atEnd) _performScrollTerminationActivities();
}

void GXListControl::_stopRepeatTimer() {
    // Also ends the pokes, so the box can count as idle again. Timers that aren't set are skipped,
    // which lets callers use this in any state.
    for (pf::Ref<pf::Timer>* timer : {&_pokeTimer, &_delayTimer, &_repeatTimer}) {
        if (*timer) (*timer)->invalidate();
        *timer = nullptr;
    }
}

void GXListControl::_performScrollInitiationActivities() {
    // Called for a button press that moved, not for repeats or ticks, so a held key sounds once.
    GXSoundHandler::playSound(kSelectionChangeSound);
    post(ListControlScrollWillStartNotification, this);
}

void GXListControl::_performScrollTerminationActivities() { post(ListControlScrollWillStopNotification, this); }
