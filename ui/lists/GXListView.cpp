/*
 * Lays out a data source's sections as one column of grid positions, a header or a row taking one
 * each, and keeps a lozenge on the selected position. populateDataCache() builds _sections, which
 * the conversions between positions and index paths read. Key events reach _setNewScrollIndex()
 * through _step() or the held-key timers; it changes _scrollSelection, scrolls and places the
 * lozenge. The selected row is entered from layoutSubcontrols(), once no counted animation and no
 * held-key timer is left, so code that ends a movement has to ask for a layout.
 */
#include "ui/lists/GXListView.h"

#include "ui/lists/GXHeldKeyScrolling.h"

#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "platform/graphics/TimingFunction.h"
#include "platform/graphics/Transaction.h"
#include "ui/controls/GXContainerViewDataCache.h"
#include "ui/controls/GXScrollControl.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventClock.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXBackgroundTaskManager.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXSelectionLozengeLayer.h"

#include <algorithm>
#include <cmath>

// Held scrolling:
//
//   idle --press that moved--> waiting (delay timer, 0.5 s) --fires--> auto-scrolling
//   auto-scrolling: a tick every 0.025 s moves the accumulated rate; a poke every 5 s
//   release: waiting -> idle (the wait is cancelled); auto-scrolling -> one last move of
//   4 ticks' worth -> idle; a boundary reached -> idle.

namespace {

constexpr double kRepeatDelay = kGXHeldKeyRepeatDelay;
constexpr double kRepeatTick = kGXHeldKeyRepeatTick;
constexpr double kPokeInterval = kGXHeldKeyPokeInterval;
constexpr double kTurboHeadStart = kGXHeldKeyTurboHeadStart;
constexpr uint32_t kNetworkRemote = 3;

bool isUp(int32_t action) { return action == kGXRemoteUpButton || action == kGXRemoteTouchUp; }
bool isDown(int32_t action) {
    return action == kGXRemoteDownButton || action == kGXRemoteTouchDown;
}

// Runs `change` in a transaction with implicit animations off.
template <typename Change> void withoutAnimation(Change change) {
    pf::Transaction::begin();
    pf::Transaction::setDisableActions(true);
    change();
    pf::Transaction::commit();
}

}  // namespace

// MARK: Animation balance

void ListViewAnimationDelegate::incrementBalance() {
    // The list is told the balance as it was before the change: 0 on a rise marks the first
    // animation, 1 on a fall marks the last.
    int32_t before = _animationBalance;
    if (auto list = _list.strongRef()) list->_animationBalanceRose(before);
    ++_animationBalance;
}

void ListViewAnimationDelegate::decrementBalance() {
    int32_t before = _animationBalance;
    // A stop without its start (an animation begun before the list counted) cannot go below 0.
    _animationBalance = std::max(0, _animationBalance - 1);
    if (auto list = _list.strongRef()) list->_animationBalanceFell(before);
}

void GXListView::_animationBalanceRose(int32_t before) {
    // The first animation takes the focus out of the row; later ones that overlap it find the
    // selection already left. _avoidsInhibitingFocus suppresses this until the balance has fallen
    // back.
    if (before < 1 && !_avoidsInhibitingFocus) _leaveCurrentSelection();
}

void GXListView::_animationBalanceFell(int32_t before) {
    if (before > 1) return;
    _avoidsInhibitingFocus = false;
    // The layout is what enters the selection again, now that the balance no longer blocks it.
    setNeedsLayout();
}

int32_t GXListView::animationBalance() const { return _animationDelegate->animationBalance(); }

// MARK: Set-up

GXListView::GXListView() {
    // Made before the cursors are set, since installActions() hands this delegate to their
    // animations.
    _animationDelegate = pf::make<ListViewAnimationDelegate>(this);
    // The list is its own grid's data source: the grid asks by position, and the list translates
    // the question into sections and rows for _listDataSource.
    GXGridView::setDataSource(pf::IWeak<GXGridViewDataSource>(this));
    setCursor(pf::make<GXBlueGlowSelectionLozengeLayer>());
    setBackingCursor(pf::make<GXBlueGlowSelectionLozengeLayerBacking>());
    auto center = pf::NotificationCenter::defaultCenter();
    // Observed for any scroll control, because the parent one is looked up at each notice;
    // _scrollNotice() drops those from other scroll controls.
    center->addObserverSelectorNameObject(this, &GXListView::_scrollNotice,
                                          kGXScrollControlScrollInitiated, nullptr);
    center->addObserverSelectorNameObject(this, &GXListView::_scrollNotice,
                                          kGXScrollControlScrollCompleted, nullptr);
    center->addObserverSelectorNameObject(this, &GXListView::_focusCursorFrameChanged,
                                          kGXControlFocusCursorFrameChangedNotification, nullptr);
}

void GXListView::_focusCursorFrameChanged(pf::Notification*) {
    // A row that changed its focus frame moves the lozenge with it.
    if (bounds().size.width > 0 && bounds().size.height > 0) _updateCursorFrame();
}

GXListView::~GXListView() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    _animationDelegate->clearScroll();
    // The delay and repeat blocks hold the list weakly, but the repeating poke block refers to no
    // list at all, so without this it would go on posting user actions after the list is gone.
    _stopRepeatTimer();
}

void GXListView::setDataSource(pf::IWeak<GXListViewDataSource> dataSource) {
    _listDataSource = std::move(dataSource);
    GXGridView::setDataSource(pf::IWeak<GXGridViewDataSource>(this));
}

void GXListView::installActions(GXControl& layer) {
    auto* lozenge = dynamic_cast<GXMultiPartWidgetLayer*>(&layer);
    pf::Value actions = pf::Value::dictionary();
    // Changes to these three properties animate implicitly, and each such animation reports its
    // start and stop to the delegate. This is how a sliding lozenge keeps the focus out of the
    // rows until it arrives. A layer that is not a multi-part widget gets a linear 0.2 s
    // animation.
    for (const char* key : {"bounds", "position", "opacity"}) {
        auto animation = PFBasicAnimation::animationWithKeyPath(key);
        animation->setFillMode(pf::FillMode::Backwards);
        animation->setTimingFunction(lozenge ? lozenge->animationTimingFunction()
                                             : pf::TimingFunction::linear());
        animation->setDuration(lozenge ? lozenge->animationDuration() : 0.2);
        animation->setDelegate(pf::IRef<pf::AnimationDelegate>(_animationDelegate));
        actions.setObjectForKey(pf::Value{pf::Ref<pf::Object>(animation)}, key);
    }
    layer.setActions(actions);
}

void GXListView::setCursor(pf::Ref<GXBlueGlowSelectionLozengeLayer> cursor) {
    _cursor = std::move(cursor);
    if (_cursor) installActions(*_cursor);
}

void GXListView::setBackingCursor(pf::Ref<GXBlueGlowSelectionLozengeLayerBacking> backing) {
    _backingCursor = std::move(backing);
    if (_backingCursor) installActions(*_backingCursor);
}

GXScrollControl* GXListView::scroller() { return parentScrollControl(); }

void GXListView::_scrollNotice(pf::Notification* notification) {
    GXScrollControl* scroll = scroller();
    if (!scroll || notification->object() != scroll) return;
    if (notification->name() == kGXScrollControlScrollInitiated) _animationDelegate->incrementBalance();
    else _animationDelegate->decrementBalance();
    // A row that took the focus while the scroll control was still moving was not reported
    // then; it is once the scrolling has completed.
    if (notification->name() == kGXScrollControlScrollCompleted && !_animationDelegate->scrolling())
        didFocusItemAtIndex(_scrollSelection);
}

// MARK: Sections and positions

void GXListView::populateDataCache(GXContainerViewDataCache& cache) {
    auto source = listDataSource();
    // A source that gives no section count has one section. Without a source there is also one,
    // but with no header and no rows, so the list has no positions.
    int32_t sections = source ? source->numberOfSectionsInList(*this).value_or(1) : 1;
    _sections.clear();
    cache.sectionInfos.clear();
    int32_t positions = 0;
    for (int32_t s = 0; s < std::max(0, sections); ++s) {
        Section section;
        if (source) {
            auto header = source->listSectionHeaderForSection(*this, s);
            section.hasHeader = header.has_value() && *header;
            section.rows = std::max(0, source->listNumberOfRowsInSection(*this, s).value_or(0));
        }
        auto info = pf::make<GXContainerViewSectionInfo>();
        info->hasHeader = section.hasHeader;
        info->numberOfItems = section.rows;
        cache.sectionInfos.push_back(info);
        // A header takes a position of its own: a section with a header and three rows adds 4.
        positions += int32_t(section.hasHeader) + section.rows;
        _sections.push_back(section);
    }
    _haveSectionModel = true;
    cache.numberOfItems = positions;
    cache.numberOfColumns = 1;
}

// Three results have to be told apart: a row gives a path and its section, a header gives null but
// sets the section, and a position past the end gives null and leaves the section untouched. With
// sections of a header and three rows, then a header and two rows, position 4 is the second
// header, and position 5 is section 1, row 5 - 4 - 1 = 0.
pf::Ref<pf::IndexPath> GXListView::_dataIndexPathFromGridIndex(int32_t g, int32_t* sectionOut) const {
    int32_t b = 0;
    for (size_t s = 0; s < _sections.size(); ++s) {
        const Section& section = _sections[s];
        int32_t header = section.hasHeader ? 1 : 0;
        if (section.hasHeader && g == b) {
            if (sectionOut) *sectionOut = int32_t(s);
            return nullptr;
        }
        if (g < b + header + section.rows) {
            if (sectionOut) *sectionOut = int32_t(s);
            return pf::IndexPath::make(int32_t(s), g - b - header);
        }
        b += header + section.rows;
    }
    return nullptr;
}

int32_t GXListView::_gridIndexForDataIndexPath(const pf::IndexPath& path) const {
    // Before the data cache has been filled there are no headers to count, so a row of section 0
    // stands for its own position and other sections cannot be placed.
    if (!_haveSectionModel) return path.section() == 0 ? path.row() : GXNotFound;
    int32_t section = path.section();
    if (section < 0 || size_t(section) >= _sections.size()) return GXNotFound;
    int32_t position = 0;
    // The reverse of the conversion above: with the same two sections, section 1, row 0 gives 4 +
    // 1 + 0 = 5. The row is not checked against the section's length.
    for (int32_t s = 0; s < section; ++s)
        position += int32_t(_sections[size_t(s)].hasHeader) + _sections[size_t(s)].rows;
    return position + int32_t(_sections[size_t(section)].hasHeader) + path.row();
}

// Counts the headers up to and including the given position, so a header counts itself. With
// headers at positions 0 and 4, position 3 gives 1, and positions 4 and 5 give 2.
int32_t GXListView::headersBefore(int32_t position) const {
    int32_t headers = 0, b = 0;
    for (const Section& section : _sections) {
        if (b > position) break;
        if (section.hasHeader && b <= position) ++headers;
        b += int32_t(section.hasHeader) + section.rows;
    }
    return headers;
}

int32_t GXListView::rowCountWithoutHeaders() const {
    int32_t rows = 0;
    for (const Section& section : _sections) rows += section.rows;
    return rows;
}

// MARK: Forwarding

pf::Ref<GXControl> GXListView::itemAtIndex(int32_t index) {
    auto source = listDataSource();
    if (!source || index < 0) return nullptr;
    int32_t section = GXNotFound;
    pf::Ref<pf::IndexPath> path = _dataIndexPathFromGridIndex(index, &section);
    if (path) return source->listMenuItemForRowAtIndexPath(*this, *path).value_or(nullptr);
    // With no path, a section that was set means a header, and one still at GXNotFound means a
    // position outside the list.
    if (section == GXNotFound) return nullptr;
    return source->listSectionHeaderForSection(*this, section).value_or(nullptr);
}

std::optional<std::string> GXListView::itemIDAtIndex(int32_t index) {
    auto source = listDataSource();
    pf::Ref<pf::IndexPath> path = _dataIndexPathFromGridIndex(index, nullptr);
    // Headers have no path and so no item ID.
    if (!source || !path) return std::nullopt;
    return source->listItemIDForIndexPath(*this, *path);
}

int32_t GXListView::indexForItemID(const std::string& itemID) {
    auto source = listDataSource();
    if (!source) return GXNotFound;
    pf::Ref<pf::IndexPath> path = source->listIndexPathForItemID(*this, itemID).value_or(nullptr);
    return path ? _gridIndexForDataIndexPath(*path) : GXNotFound;
}

float GXListView::heightForItemAtIndex(int32_t index) {
    auto delegate = listDelegate();
    int32_t section = GXNotFound;
    pf::Ref<pf::IndexPath> path = _dataIndexPathFromGridIndex(index, &section);
    if (path) {
        float height = delegate ? delegate->listHeightForItemAtIndexPath(*this, *path).value_or(0) : 0;
        // A height of 0 from the delegate means no preference, as does no answer or no delegate; a
        // row then gets the scaled default and a header the theme's divider height.
        return height != 0 ? height : GXScaleHeightToScreen(52);
    }
    float height = delegate && section != GXNotFound
                       ? delegate->listHeightForSectionHeader(*this, section).value_or(0)
                       : 0;
    return height != 0 ? height : GXThemeInfo::sharedTheme()->dividerRowHeight();
}

void GXListView::willDisplayItemAtIndex(int32_t index) {
    auto delegate = listDelegate();
    pf::Ref<pf::IndexPath> path = _dataIndexPathFromGridIndex(index, nullptr);
    if (delegate && path) delegate->listWillDisplayItemAtIndexPath(*this, *path);
}

int32_t GXListView::willFocusItemAtIndex(int32_t index) {
    // For a header, or a position past the end, the delegate gets a null path, so its
    // implementation must allow for one. The same holds for the other focus, select and play calls
    // below.
    if (auto delegate = listDelegate())
        delegate->listWillFocusItemAtIndexPath(*this, _dataIndexPathFromGridIndex(index, nullptr).get());
    return index;
}

void GXListView::didFocusItemAtIndex(int32_t index) {
    // The grid reports its selected index on every focus change below it, and the list's is
    // the scroll selection, which moves ahead of the focus while the list scrolls: only a row
    // that holds the focus is reported, and once however many notices its focus brings.
    GXControl* row = visibleControlAtIndex(index);
    if (!row || !row->isFocused()) return;
    if (index == _toldFocusIndex) return;
    _toldFocusIndex = index;
    if (auto delegate = listDelegate())
        delegate->listDidFocusItemAtIndexPath(*this, _dataIndexPathFromGridIndex(index, nullptr).get());
}

void GXListView::willUnFocusItemAtIndex(int32_t index) {
    if (auto delegate = listDelegate())
        delegate->listWillUnFocusItemAtIndexPath(*this,
                                                 _dataIndexPathFromGridIndex(index, nullptr).get());
}

void GXListView::didUnFocusItemAtIndex(int32_t index) {
    if (auto delegate = listDelegate())
        delegate->listDidUnFocusItemAtIndexPath(*this,
                                                _dataIndexPathFromGridIndex(index, nullptr).get());
}

bool GXListView::didSelectItemAtIndex(int32_t index) {
    auto delegate = listDelegate();
    return delegate &&
           delegate->listDidSelectItemAtIndexPath(*this, _dataIndexPathFromGridIndex(index, nullptr).get());
}

bool GXListView::didPlayItemAtIndex(int32_t index) {
    auto delegate = listDelegate();
    return delegate &&
           delegate->listDidPlayItemAtIndexPath(*this, _dataIndexPathFromGridIndex(index, nullptr).get());
}

// MARK: Selection

pf::Ref<pf::IndexPath> GXListView::selectedIndexPath() const {
    // Null when the selection stands on a header or the list is empty.
    return _dataIndexPathFromGridIndex(_scrollSelection, nullptr);
}

void GXListView::selectItemAtIndex(int32_t position) {
    // A position that holds a header has no path and is ignored.
    if (pf::Ref<pf::IndexPath> path = _dataIndexPathFromGridIndex(position, nullptr))
        selectRowAtIndexPath(*path);
}

void GXListView::selectRowAtIndexPath(const pf::IndexPath& path) {
    withoutAnimation([&] {
        int32_t position = _gridIndexForDataIndexPath(path);
        if (position == GXNotFound) return;
        // Leaving first makes the next layout enter the selection again, which moves the focus to
        // the new row; with _selectionEntered still set, _enterCurrentSelection() would do
        // nothing.
        _leaveCurrentSelection();
        _setNewScrollIndex(position);
        // The path may name a row that refuses the focus; this moves on to a neighbour that
        // accepts it.
        _ensureSelectionFocusable();
        setNeedsLayout();
    });
}

GXControl* GXListView::visibleRowAtIndexPath(const pf::IndexPath& path) const {
    int32_t position = _gridIndexForDataIndexPath(path);
    return position == GXNotFound ? nullptr : visibleControlAtIndex(position);
}

std::vector<pf::Ref<pf::IndexPath>> GXListView::indexPathsForRowsInRect(const pf::Rect& rect) {
    std::vector<pf::Ref<pf::IndexPath>> paths;
    // Headers inside the rectangle have no path and are left out.
    for (int32_t position : indexesOfItemsInRect(rect))
        if (auto path = _dataIndexPathFromGridIndex(position, nullptr)) paths.push_back(path);
    return paths;
}

void GXListView::reloadItemAtIndexPath(const pf::IndexPath& path) {
    int32_t position = _gridIndexForDataIndexPath(path);
    if (position != GXNotFound) reloadItemAtIndex(position);
}

float GXListView::listHeightToMaximum(float maximum) {
    float top = _cursor ? _cursor->topGlowHeight() : 0;
    // The room for the lozenge's glow above the first row is taken off before the grid fits its
    // rows, then added back. When not even the glow fits, the height is 0.
    if (maximum < top) return 0;
    return top + heightToMaximum(maximum - top);
}

void GXListView::setDimmed(bool dimmed) {
    if (dimmed == _dimmed) return;
    _dimmed = dimmed;
    reload();
}

bool GXListView::focusDirectlyOnControl(GXControl* control) {
    // A control that is in none of the cells changes nothing and gives false.
    int32_t position = indexInCellsOfObject(control);
    if (position == GXNotFound) return false;
    focusControlAtIndex(position);
    _setNewScrollIndex(position);
    return true;
}

// Finds the first position at or after the one `count` further on that accepts the focus. `hit`
// reports the end of the list and may come with a new index: with 10 positions, selection 7 and
// count 5, the target 12 is cut to 9, which is returned with `hit` set. If nothing from there on
// accepts the focus, the selection itself comes back, also with `hit` set. A count of 0 tests the
// current position first.
int32_t GXListView::_forwardIndexForRowCount(int32_t count, bool* hit) {
    int32_t positions = numberOfItems();
    *hit = false;
    if (positions == 0) {
        *hit = true;
        return 0;
    }
    int32_t t = _scrollSelection + count;
    if (t >= positions) {
        t = positions - 1;
        *hit = true;
    }
    for (int32_t i = t; i < positions; ++i)
        if (controlAcceptsFocusAtIndex(i)) return i;
    *hit = true;
    return _scrollSelection;
}

int32_t GXListView::_backwardIndexForRowCount(int32_t count, bool* hit) {
    int32_t positions = numberOfItems();
    *hit = false;
    if (positions == 0) {
        *hit = true;
        return 0;
    }
    int32_t t = _scrollSelection - count;
    if (t < 0) {
        t = 0;
        *hit = true;
    }
    // The selection can lie past the end after the data has shrunk, so the search starts no later
    // than the last position.
    for (int32_t i = std::min(t, positions - 1); i >= 0; --i)
        if (controlAcceptsFocusAtIndex(i)) return i;
    *hit = true;
    return _scrollSelection;
}

void GXListView::_setNewScrollIndex(int32_t index) {
    // Read before _updateScrollPosition(), which may show the lozenge. With no lozenge in view
    // there is no slide to wait for, so the focus goes straight to the row.
    bool cursorHidden = !_cursor || _cursor->isHidden();
    willFocusItemAtIndex(index);
    _scrollSelection = index;
    _updateScrollPosition();
    if (cursorHidden) focusControlAtIndex(index);
}

void GXListView::_updateScrollPosition() {
    pf::Size size = bounds().size;
    // Without a size there is nothing to scroll to yet; layoutSubcontrols() calls this again once
    // the list has one.
    if (size.width == 0 || size.height == 0) return;
    pf::Rect frame = controlFrameAtIndex(_scrollSelection);
    // The scroll control is given the centre of the selected row, in the coordinates of its
    // content.
    if (GXScrollControl* scroll = scroller())
        scroll->scrollToPoint(convertPointToControl(
            {frame.origin.x + frame.size.width / 2, frame.origin.y + frame.size.height / 2},
            scroll->content()));
    _updateCursorFrame();
}

void GXListView::_updateCursorFrame() {
    if (numberOfItems() == 0) {
        if (_cursor) _cursor->setHidden(true);
        if (_backingCursor) _backingCursor->setHidden(true);
        return;
    }
    pf::Rect r = controlFocusFrameAtIndex(_scrollSelection);
    // A position with an empty focus frame has nothing to surround, so both lozenge layers are
    // hidden.
    bool hide = r.size.width <= 0 || r.size.height <= 0;
    if (!hide && _cursor) {
        // A lozenge that was hidden appears in place. Were the actions left on, it would slide in
        // from wherever it last stood.
        bool jump = _cursor->isHidden();
        pf::Transaction::begin();
        if (jump) {
            pf::Transaction::setDisableActions(true);
            _cursor->setDisableAnimationOnNextSubcontrolLayout(true);
            _cursor->setNeedsLayout();
        }
        // The lozenge's frame is set in the coordinates of its superview, which need not be the
        // list, so the row's origin is converted first.
        GXControl* space = _cursor->superview();
        pf::Point a = space ? convertPointToControl(r.origin, space) : r.origin;
        pf::Rect inParent{a.x, a.y, r.size.width, r.size.height};
        _cursor->setFrame(_cursor->frameAroundRow(inParent));
        if (_backingCursor) _backingCursor->setFrame(_backingCursor->frameAroundRow(inParent));
        pf::Transaction::commit();
    }
    // Shown only after the frame is set, so that it does not appear at its old place.
    if (_cursor) _cursor->setHidden(hide);
    if (_backingCursor) _backingCursor->setHidden(hide);
}

void GXListView::_enterCurrentSelection() {
    // The flag makes repeated layouts harmless, and an unfocused list leaves its rows alone.
    if (_selectionEntered || !isFocused()) return;
    // Children have to be allowed the focus before it is sent to one of them.
    setInhibitsFocusForChildren(false);
    focusControlAtIndex(_scrollSelection);
    _selectionEntered = true;
}

void GXListView::_leaveCurrentSelection() {
    // Forgetting the reported row lets didFocusItemAtIndex() report the same row again when the
    // selection is entered anew.
    _toldFocusIndex = GXNotFound;
    if (!_selectionEntered) return;
    setInhibitsFocusForChildren(true);
    _selectionEntered = false;
}

void GXListView::_ensureSelectionFocusable() {
    bool hit = false;
    // Looks from the selection towards the end first, then back towards the start. If neither way
    // finds a focusable position, the selection stays as it is.
    int32_t p = _forwardIndexForRowCount(0, &hit);
    if (hit) {
        p = _backwardIndexForRowCount(0, &hit);
        if (hit) return;
    }
    if (p != _scrollSelection) _setNewScrollIndex(p);
}

void GXListView::_restoreCurrentSelectionIndex() {
    withoutAnimation([&] {
        int32_t saved = _savedSelection, positions = numberOfItems();
        _leaveCurrentSelection();
        // If the data has shrunk, the last position is taken: a saved 7 with 5 positions left
        // becomes 4, and an empty list gives 0.
        _setNewScrollIndex(saved < positions ? saved : std::max(0, positions - 1));
        _ensureSelectionFocusable();
        setNeedsLayout();
    });
}

void GXListView::reload() {
    withoutAnimation([&] {
        // Saved before the grid reloads, as the number of positions may be different afterwards.
        _savedSelection = _scrollSelection;
        _leaveCurrentSelection();
        GXGridView::reload();
        _restoreCurrentSelectionIndex();
        _ensureSelectionFocusable();
    });
}

// MARK: Layout, activation and focus

void GXListView::layoutSubcontrols() {
    if (bounds().size.width <= 0 || bounds().size.height <= 0) return;
    // Delegate calls made during the layout may release the list.
    pf::Ref<GXListView> protectedThis(this);
    _reloadIfNeeded();
    // A layout puts the list where the selection is at once; an animated scroll here would raise
    // the balance and keep the selection from being entered just below.
    withoutAnimation([&] { _updateScrollPosition(); });
    // Timers count as movement too: between two ticks no animation need be running, yet the
    // selection is about to move on.
    if (!_animationDelegate->scrolling() && !_delayTimer && !_repeatTimer) _enterCurrentSelection();
    GXGridView::layoutSubcontrols();
    // Placed again because the grid's layout may have moved the row.
    _updateCursorFrame();
    if (auto delegate = listDelegate()) delegate->listDidFinishLayout(*this);
}

void GXListView::controlWasActivated() {
    GXGridView::controlWasActivated();
    if (auto delegate = listDelegate()) delegate->listWasActivated(*this);
}

void GXListView::controlWasFocused() {
    GXGridView::controlWasFocused();
    if (_cursor) _cursor->setFocused(true);
    if (_backingCursor) _backingCursor->setFocused(true);
    // The focus enters the selected row from the layout, not here, so that a list still in motion
    // waits until it stops.
    setNeedsLayout();
}

void GXListView::controlWasUnfocused() {
    GXGridView::controlWasUnfocused();
    if (_cursor) _cursor->setFocused(false);
    if (_backingCursor) _backingCursor->setFocused(false);
    // The release of a held button may go to another control, so the timers end here; otherwise
    // they would go on moving the selection of an unfocused list.
    _stopRepeatTimer();
    _leaveCurrentSelection();
}

// MARK: Events

bool GXListView::gxEventAction(GXEvent& event) {
    pf::Ref<GXListView> protectedThis(this);
    int32_t action = event.remoteAction();
    if (isUp(action) || isDown(action)) return _handleDirection(event, isDown(action));
    // Turbo scrolls in the direction of the last directional event. Value 1 starts it, 0 lets it
    // coast to a stop, and other values are eaten without effect.
    if (action == kGXRemoteTouchTurbo) {
        if (event.value() == 1) {
            _turboEngaged = true;
            _startRepeatTimerMovingDown(_movingDown);
        } else if (event.value() == 0) {
            _turboEngaged = false;
            _slowToStopRepeatTimerMovingDown(_movingDown);
        }
        return true;
    }
    bool handled = GXGridView::gxEventAction(event);
    // The grid may have changed the row's focus frame while handling the event.
    if (handled) _updateCursorFrame();
    return handled;
}

bool GXListView::_handleDirection(GXEvent& event, bool down) {
    _movingDown = down;
    int32_t value = event.value();
    // Any other value ends the hold, including a release after a press that did not move.
    if (value != 1 && value != 2 && value != 3) {
        _slowToStopRepeatTimerMovingDown(down);
        return true;
    }
    if (down ? _scrollDown(event) : _scrollUp(event)) {
        if (value == 1 && !_turboEngaged) {
            GXSoundHandler::playSound(15);
            // Presses from this originator start no timers, so its repeats (value 2) move the list
            // a row at a time through _step() instead.
            if (event.originator() != kNetworkRemote) _startRepeatTimerMovingDown(down);
        }
        return true;
    }
    // At the end: repeats and ease-outs are eaten so that a held button does not leave the
    // list; a press goes on and may move the focus out.
    if (value == 3 || (value == 2 && event.originator() != kNetworkRemote)) return true;
    bool handled = GXGridView::gxEventAction(event);
    if (handled) _updateCursorFrame();
    return handled;
}

bool GXListView::_scrollUp(GXEvent& event) { return _step(event, false); }
bool GXListView::_scrollDown(GXEvent& event) { return _step(event, true); }

bool GXListView::_step(GXEvent& event, bool down) {
    // Once a timer is running it owns the movement; stepping as well would move the list twice.
    if (_delayTimer || _repeatTimer) return false;
    int32_t value = event.value();
    if (value != 1 && value != 2 && value != 3) return false;
    if (GXScrollControl* scroll = scroller()) {
        int32_t action = event.remoteAction();
        bool touch = action == kGXRemoteTouchUp || action == kGXRemoteTouchDown;
        // The mode is set before the move, because _setNewScrollIndex() starts the scroll.
        scroll->setAnimationMode(_turboEngaged ? 2 : touch ? 1 : 0);
    }
    bool hit = false;
    int32_t p = down ? _forwardIndexForRowCount(1, &hit) : _backwardIndexForRowCount(1, &hit);
    // A single step that meets the end does not move, and the false tells _handleDirection() to
    // consider passing the press on.
    if (!hit) _setNewScrollIndex(p);
    return !hit;
}

void GXListView::_startRepeatTimerMovingDown(bool down) {
    // A list already in motion skips the wait and scrolls on at once.
    if (_animationDelegate->scrolling()) {
        _startAutoScroll(down);
        return;
    }
    // A new press restarts the wait; the old timer would otherwise start the scroll early.
    if (_delayTimer) _delayTimer->invalidate();
    pf::Weak<GXListView> weak(this);
    _delayTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
        kRepeatDelay, false, [weak, down](pf::Timer*) {
            if (auto list = weak.strongRef()) list->_startAutoScroll(down);
        });
}

void GXListView::_startAutoScroll(bool down) {
    if (_delayTimer) _delayTimer->invalidate();
    _delayTimer = nullptr;
    if (_pokeTimer) _pokeTimer->invalidate();
    // The box must not think the user idle while a button is held.
    _pokeTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(kPokeInterval, true, [](pf::Timer*) {
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXUserActionNotification,
                                                                            nullptr);
    });
    _repeatStart = GXCurrentTimeInSeconds();
    // The accumulator keeps the fractions of a row between ticks, so it begins at the whole
    // position the list is on.
    _repeatAccumulator = _scrollSelection;
    // Setting the start back makes the rate begin as if the button had already been held for that
    // long.
    if (_turboEngaged) _repeatStart -= kTurboHeadStart;
    if (_repeatTimer) _repeatTimer->invalidate();
    pf::Weak<GXListView> weak(this);
    _repeatTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
        kRepeatTick, false, [weak, down](pf::Timer*) {
            if (auto list = weak.strongRef()) list->_repeatTimerFired(down);
        });
}

double GXListView::_calculateRepeatRate() const {
    // The rate is in rows per tick and depends on how long the button has been held.
    return GXHeldKeyRepeatRate(GXCurrentTimeInSeconds() - _repeatStart);
}

void GXListView::_repeatTimerFired(bool down) {
    pf::Ref<GXListView> protectedThis(this);
    double rate = _calculateRepeatRate();
    bool hit = false;
    int32_t p;
    if (down) {
        _repeatAccumulator += rate;
        // Rounding towards the starting side moves the list only when a whole row has been
        // gathered. From 4 at a rate of 0.3, the sums 4.3, 4.6 and 4.9 stay on row 4, and 5.2
        // moves to 5.
        int32_t target = int32_t(std::floor(_repeatAccumulator));
        // The selection can be ahead of the accumulator after skipping a header. From 3 with a
        // header at 4, target 4 lands on 5; at the next tick target 4 gives a count of -1, and the
        // search from 4 finds 5 again, so the list does not move back.
        p = _forwardIndexForRowCount(target - _scrollSelection, &hit);
    } else {
        _repeatAccumulator -= rate;
        // The mirror image of the floor above: from 4 the sums 3.7, 3.4 and 3.1 round up to 4, and
        // 2.8 gives 3.
        int32_t target = int32_t(std::ceil(_repeatAccumulator));
        p = _backwardIndexForRowCount(_scrollSelection - target, &hit);
    }
    if (GXScrollControl* scroll = scroller()) scroll->setAnimationMode(rate > 1 ? 2 : 1);
    // Unlike a single step, a tick that meets the end still moves to the last position it can
    // reach.
    if (p != _scrollSelection) _setNewScrollIndex(p);
    if (hit) {
        // The timers have to be gone before the layout, which does not enter the selection while
        // one is set.
        _stopRepeatTimer();
        setNeedsLayout();
        return;
    }
    pf::Weak<GXListView> weak(this);
    // Each tick schedules the next one itself, so stopping is a matter of not getting here again.
    _repeatTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
        kRepeatTick, false, [weak, down](pf::Timer*) {
            if (auto list = weak.strongRef()) list->_repeatTimerFired(down);
        });
}

void GXListView::_stopRepeatTimer() {
    // Clearing the references matters as much as invalidating: _step() and layoutSubcontrols()
    // take a set reference for a running timer.
    for (pf::Ref<pf::Timer>* timer : {&_pokeTimer, &_delayTimer, &_repeatTimer}) {
        if (*timer) (*timer)->invalidate();
        *timer = nullptr;
    }
}

void GXListView::_slowToStopRepeatTimerMovingDown(bool down) {
    int32_t start = _scrollSelection;
    if (_delayTimer || _repeatTimer) {
        // A release during the wait cancels it without any coasting, since no speed has built up.
        if (_delayTimer) _delayTimer->invalidate();
        _delayTimer = nullptr;
        if (_repeatTimer) {
            // The list coasts on by four ticks' worth of the speed it had.
            double last = 4 * _calculateRepeatRate();
            int32_t target;
            if (down) {
                _repeatAccumulator += last;
                // With the accumulator at 10.4 and a rate of 0.5, the last move adds 2 and the
                // target is 12, two rows on from 10.
                target = int32_t(std::floor(_repeatAccumulator));
            } else {
                _repeatAccumulator -= last;
                target = int32_t(std::ceil(_repeatAccumulator));
            }
            // At a low speed the coast may not fill a row, and then the list stops where it is.
            if (target != start) {
                if (GXScrollControl* scroll = scroller()) scroll->setAnimationMode(3);
                bool hit = false;
                int32_t p = down ? _forwardIndexForRowCount(target - start, &hit)
                                 : _backwardIndexForRowCount(start - target, &hit);
                if (p != _scrollSelection) _setNewScrollIndex(p);
            }
        }
        _stopRepeatTimer();
    }
    // Asked for even when no timer was running, so that the selection is entered if nothing moves
    // any more.
    setNeedsLayout();
}

// MARK: Accessibility

std::string GXListView::accessibilityLabel() const {
    auto source = listDataSource();
    if (!source) return {};
    int32_t section = GXNotFound;
    (void)_dataIndexPathFromGridIndex(_scrollSelection, &section);
    // The label is that of the header above the selection; a selected header also sets its own
    // section. A position outside the list has no label.
    if (section == GXNotFound) return {};
    auto header = source->listSectionHeaderForSection(const_cast<GXListView&>(*this), section);
    return header && *header ? (*header)->accessibilityLabel() : std::string();
}

bool GXListView::isAccessibilityElement() const {
    auto source = listDataSource();
    if (!source) return false;
    auto& self = const_cast<GXListView&>(*this);
    auto sections = source->numberOfSectionsInList(self);
    auto rows = source->listNumberOfRowsInSection(self, 0);
    // The list itself is an element only when its source reports exactly one section and no rows
    // in it; if either answer is missing, it is not.
    return sections && rows && *sections == 1 && *rows == 0;
}

pf::KeyValueArray<GXControl> GXListView::accessibilityControls() const {
    pf::Ref<GXListView> self(const_cast<GXListView*>(this));
    return pf::KeyValueArray<GXControl>(
        [self] { return self->rowCountWithoutHeaders(); },
        [self](int32_t row) -> GXControl* {
            // The position of row r counts the headers before it.
            int32_t position = row;
            // Adding headers can carry the position past another one, so the count is repeated
            // until it settles. With headers at 0 and 4, row 3 first counts 1 header and tries
            // position 4, counts 2 there and tries 5, where the count is still 2; the row is at
            // position 5.
            for (int32_t headers = 0;; ) {
                int32_t more = self->headersBefore(row + headers);
                if (more == headers) break;
                headers = more;
                position = row + headers;
            }
            return self->visibleControlAtIndex(position);
        },
        [self](const GXControl* control) -> int32_t {
            int32_t position = self->indexInCellsOfObject(control);
            if (position == GXNotFound) return GXNotFound;
            // The way back takes one subtraction, as the position already includes its headers: 5
            // - 2 = 3.
            return position - self->headersBefore(position);
        });
}
