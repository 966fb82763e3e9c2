/*
 * Shows a list of appliances as buttons, taking the list and the focused item from accessors the
 * owner binds. A change notice only marks the cached value stale; the list is fetched again at the
 * next dataItems() call, and the focus is applied at the end of layout. User focus and moves are
 * written back through the same bindings, while two flags keep focus changes made by the grid
 * itself from being written back. The rest adjusts the generic grid: centring, focus search and
 * snapping the scroll position to rows.
 */
#include "shell/mainmenu/KRXMainMenuButtonGrid.h"

#include "platform/graphics/PFLayer.h"
#include "platform/services/KRXNormalization.h"
#include "shell/mainmenu/KRXMainMenuButton.h"
#include "ui/controls/GXContainerViewDataCache.h"
#include "ui/controls/GXScrollControl.h"
#include "ui/core/controls/GXFocusEngine.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/theme/GXScaling.h"

#include <algorithm>
#include <cmath>

KRXMainMenuButtonGrid::KRXMainMenuButtonGrid() = default;

KRXMainMenuButtonGrid::KRXMainMenuButtonGrid(const pf::Value& layout) : GXGridView(layout) {
    _buttonTemplateInfo = layout["buttonTemplate"];
    setNumberOfColumns(int32_t(layout["numberOfColumns"].intValue()));
}

KRXMainMenuButtonGrid::~KRXMainMenuButtonGrid() = default;

void KRXMainMenuButtonGrid::setNumberOfColumns(int32_t columns) {
    if (columns == _numberOfColumns) return;
    _numberOfColumns = columns;
    setNeedsReload();
}

// MARK: Bindings

void KRXMainMenuButtonGrid::bindItems(std::function<Items()> get, std::function<void(Items)> set) {
    _getItems = std::move(get);
    _setItems = std::move(set);
    updateBoundItems();
}

void KRXMainMenuButtonGrid::bindFocusedItem(std::function<Item()> get, std::function<void(Item)> set) {
    _getFocusedItem = std::move(get);
    _setFocusedItem = std::move(set);
    updateBoundFocusedItem();
}

void KRXMainMenuButtonGrid::unbindItems() {
    // With no getter dataItems() yields an empty list, and populateDataCache() turns to the data
    // source again if there is one.
    _getItems = nullptr;
    _setItems = nullptr;
    updateBoundItems();
}

void KRXMainMenuButtonGrid::updateBoundItems() {
    _itemsNeedUpdating = true;
    reload();
}

void KRXMainMenuButtonGrid::updateBoundFocusedItem() {
    _focusedItemNeedsUpdating = true;
    // The focus waits for layout because the button to be focused may not be loaded yet.
    setNeedsLayout();
}

const KRXMainMenuButtonGrid::Items& KRXMainMenuButtonGrid::dataItems() {
    if (_itemsNeedUpdating) {
        // Cleared before the getter runs, so a getter that asks the grid for its items gets the
        // old list instead of recursing. The reference returned is to the cache, whose contents
        // change at the next fetch or move.
        _itemsNeedUpdating = false;
        _items = _getItems ? _getItems() : Items();
    }
    return _items;
}

KRXMainMenuButtonGrid::Item KRXMainMenuButtonGrid::dataItemAtIndex(int32_t index) {
    const Items& items = dataItems();
    if (index < 0 || size_t(index) >= items.size()) return nullptr;
    return items[size_t(index)];
}

KRXMainMenuButton* KRXMainMenuButtonGrid::buttonAtIndex(int32_t index) const {
    return dynamic_cast<KRXMainMenuButton*>(visibleControlAtIndex(index));
}

// MARK: Grid view

void KRXMainMenuButtonGrid::populateDataCache(GXContainerViewDataCache& cache) {
    // A bound list wins over a data source. With neither, the grid has no items.
    if (dataSource() && !itemsBound()) {
        GXGridView::populateDataCache(cache);
        return;
    }
    cache.numberOfItems = int32_t(dataItems().size());
    cache.numberOfColumns = _numberOfColumns;
}

pf::Ref<GXControl> KRXMainMenuButtonGrid::itemAtIndex(int32_t index) {
    Item item = dataItemAtIndex(index);
    if (!item) return nullptr;
    auto button = pf::make<KRXMainMenuButton>(_buttonTemplateInfo);
    // The blocks are read only while a button is being built; installing another one later does
    // not alter buttons that already exist.
    if (_itemImageBlock) button->setImage(_itemImageBlock(item));
    if (_itemTitleBlock) button->setTitle(_itemTitleBlock(item));
    button->setNumberBadgeValue(_itemIconBadgeCountBlock ? _itemIconBadgeCountBlock(item) : 0);
    button->setObject(pf::Value(item.object()));
    button->setAcceptsFocus(true);
    return button;
}

bool KRXMainMenuButtonGrid::canMoveItemAtIndex(int32_t) { return _allowsReordering; }

int32_t KRXMainMenuButtonGrid::targetIndexForMove(int32_t from, int32_t proposed) {
    if (!itemsBound()) return GXGridView::targetIndexForMove(from, proposed);
    // A move past the end falls back to where the item came from, and a negative one goes to the
    // first place. With 5 items and from = 2, a proposed 5 gives 2, 4 gives 4 and -1 gives 0.
    int32_t target = proposed < int32_t(dataItems().size()) ? proposed : from;
    return std::max(0, target);
}

bool KRXMainMenuButtonGrid::moveItemAtIndex(int32_t from, int32_t to) {
    // Works on a copy, so a rejected index leaves the list untouched. Moving 0 to 2 in A B C D
    // erases A, then inserts it at 2 of the shortened list, giving B C A D.
    Items items = dataItems();
    if (from < 0 || size_t(from) >= items.size() || to < 0 || size_t(to) >= items.size()) return false;
    Item item = items[size_t(from)];
    items.erase(items.begin() + from);
    items.insert(items.begin() + to, item);
    _items = items;
    // The owner's list changes at once; its own notice must not reload the grid under the swap.
    if (_setItems) _setItems(items);
    // Keeps dataItems() from asking the owner again for the list it was just given.
    _itemsNeedUpdating = false;
    // The list is already in its new order, so this index names the moved item and the owner is
    // told that it has the focus.
    didFocusItemAtIndex(to);
    return swapControlAtIndex(from, to);
}

void KRXMainMenuButtonGrid::didFocusItemAtIndex(int32_t index) {
    // Focus that came from the binding need not be echoed to it, and focus that shifts while
    // controls are being rebuilt is no choice of the user's; writing it would overwrite the
    // owner's item.
    if (!_updatingFocusedItem && !_changingControls && _setFocusedItem) {
        if (Item item = dataItemAtIndex(index)) _setFocusedItem(item);
    }
    GXGridView::didFocusItemAtIndex(index);
}

void KRXMainMenuButtonGrid::reload() {
    _focusedItemNeedsUpdating = true;
    // The old value is restored rather than false, so that a reload nested in another does not
    // lift the outer one's guard.
    bool was = _changingControls;
    _changingControls = true;
    GXGridView::reload();
    _changingControls = was;
}

void KRXMainMenuButtonGrid::layoutSubcontrols() {
    std::vector<GXControl*> before;
    for (const auto& child : subviews()) before.push_back(child.get());
    GXGridView::layoutSubcontrols();
    std::vector<GXControl*> after;
    for (const auto& child : subviews()) after.push_back(child.get());
    // Scrolling can load or drop buttons, and the focused item's button may be among them, so the
    // focus is applied again. The pointers gathered before are only compared, since their controls
    // may be gone.
    if (before != after) _focusedItemNeedsUpdating = true;
    // Centring shifts the positions the grid view has just assigned, so it has to follow that
    // layout.
    if (_shouldAlignCenter) _centerSubcontrols();
    _updateFocusedItem();
}

void KRXMainMenuButtonGrid::_updateFocusedItem() {
    if (!_focusedItemNeedsUpdating) return;
    _focusedItemNeedsUpdating = false;
    Item focused = _getFocusedItem ? _getFocusedItem() : nullptr;
    const Items& items = dataItems();
    auto at = focused ? std::find(items.begin(), items.end(), focused) : items.end();
    if (at == items.end()) {
        // Only a focus the grid holds itself is dropped; a grid without a bound item keeps what
        // the user chose.
        if (focused) setFocusedControl(nullptr);
        return;
    }
    // Tells didFocusItemAtIndex() that this focus came from the owner.
    _updatingFocusedItem = true;
    focusControlAtIndex(int32_t(at - items.begin()));
    _updatingFocusedItem = false;
}

void KRXMainMenuButtonGrid::_centerSubcontrols() {
    const auto& children = subviews();
    if (children.empty()) return;
    // The widest line is centred: a row that wraps keeps its first line on the screen, and a row
    // of one line centres as its last button says.
    double left = children.front()->frame().origin.x;
    double right = 0;
    for (const auto& child : children) right = std::max(right, child->frame().origin.x + child->frame().size.width);
    // Evens out the two margins. In a width of 1000, buttons from 50 to 650 move by (1000 - 650 -
    // 50) / 2 = 150, to 200 and 800. Run again on that result the offset is 0, so repeated layouts
    // do not drift.
    double offset = std::floor((bounds().size.width - right - left) / 2);
    for (const auto& child : children) {
        pf::Point centre = child->center();
        child->setCenter({centre.x + offset, centre.y});
    }
}

GXControl* KRXMainMenuButtonGrid::initialFocus() {
    Item focused = _getFocusedItem ? _getFocusedItem() : nullptr;
    const Items& items = dataItems();
    auto at = focused ? std::find(items.begin(), items.end(), focused) : items.end();
    if (at != items.end()) {
        // Layout comes before the visible range is read, as it is what loads the buttons.
        if (subviews().empty()) layoutIfNeeded();
        // Children cover only the visible range: item 7 in a range that starts at 4 is child 3. An
        // item outside the range falls through to the grid view's choice.
        int64_t child = int64_t(at - items.begin()) - int64_t(visibleRange().location);
        if (child >= 0 && size_t(child) < subviews().size() && !visibleRange().isEmpty())
            return subviews()[size_t(child)].get();
    }
    return GXGridView::initialFocus();
}

GXControl* KRXMainMenuButtonGrid::focusedControlForEventFocusPoint(GXEvent& event, pf::Point& focusPoint) {
    if (event.originator() != kGXEventOriginatorNetworkRemote)
        return GXGridView::focusedControlForEventFocusPoint(event, focusPoint);
    // A phone's remote moves among the buttons that are laid out, from the point it reports; it
    // neither loads rows beyond them nor re-lays the grid. With nothing that way the focus stays.
    GXControl* current = focusedControl();
    // The edge has both ends at the reported point, so the search starts from that point rather
    // than from a side of the focused button.
    pf::Ref<pf::Object> found = GXFocusEngine::newFocusForEdgeCurrentCandidateContainerEvent(
        {focusPoint, focusPoint}, current ? current->layer() : nullptr, *this, event);
    auto* control = dynamic_cast<GXControl*>(found.get());
    return control ? control : current;
}

pf::Point KRXMainMenuButtonGrid::positionForFocusCandidate(const pf::Object& candidate) const {
    pf::Point position = GXGridView::positionForFocusCandidate(candidate);
    // The same 4 design units for each candidate, and only sideways; without a bias the grid
    // view's point is returned unchanged.
    double lean = GXScaleWidthToScreen(4);
    if (_navigationalBias == kBiasLeft) position.x -= lean;
    else if (_navigationalBias == kBiasRight) position.x += lean;
    return position;
}

pf::Point KRXMainMenuButtonGrid::scrollControlAdjustScrollPosition(GXScrollControl& scroll, pf::Point proposed) {
    if (proposed == center()) return proposed;
    // Normalised lengths come back a hair off their whole pixels; a thousandth is below notice.
    double pitch = std::round((KRXNormToHeight(itemHeight()) + KRXNormToHeight(verticalGap())) * 1000) / 1000;
    double gridHeight = bounds().size.height;
    // The centre at which the grid's top edge meets the scroll control's. For a scroll height of
    // 600, a grid of 1000 and an anchor of 0.5 it is 600 - 1000 + 500 = 100.
    double firstRow = scroll.bounds().size.height - gridHeight + gridHeight * anchorPoint().y;
    // An empty pitch gives no rows to snap to and would be a division by zero below.
    if (pitch <= 0) return proposed;
    constexpr double kTolerance = 1e-3;
    if (proposed.y <= firstRow + kTolerance) {
        // Above the first row there is only empty space.
        proposed.y = firstRow;
        return proposed;
    }
    // Between two row boundaries the position rises to the next one; on one it stays.
    double rows = std::ceil((proposed.y - firstRow) / pitch - kTolerance / pitch);
    // With the first row at 100 and a pitch of 150, a proposed 260 rises to 400 and 250 stays. The
    // tolerance also keeps 250.0005 at 250, where a bare ceil would jump a whole row.
    proposed.y = firstRow + rows * pitch;
    return proposed;
}
