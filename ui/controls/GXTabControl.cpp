/*
 * Keeps a row of tabs, tracks the selected one by index and gives each tab three background
 * pictures according to its place, its selection and the bar's focus. No separate list of tabs
 * exists: lookups walk the laid-out children, so indices shift when tabs come or go, and inserting
 * or removing looks the selected tab up again. Keys, focus moves and direct calls meet in
 * selectTabItem, which repaints the old tab, the new one and their right neighbours between the
 * delegate's two calls.
 */
#include "ui/controls/GXTabControl.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXImage.h"
#include "ui/controls/GXTabControlItem.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/accessibility/GXAXFocusContext.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/BundleGXAdditions.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/core/window/GXWindow.h"

#include <algorithm>
#include <cmath>

namespace {

pf::Value defaultLabelAttributes() { return GXTextAttributesForFontStyle(16, 0, nullptr, 2, 3); }

// Gives an empty set when any of the three positions is missing: 4, 1, 2 needs at least five
// pictures. The tab ignores an empty set.
GXTabControl::ImageSet pick(const GXTabControl::ImageSet& images, size_t a, size_t b, size_t c) {
    if (images.size() <= std::max({a, b, c})) return {};
    return {images[a], images[b], images[c]};
}

// The pictures keep the order of the names, because the pickers address them by position.
GXTabControl::ImageSet loadSet(const std::vector<std::string>& names) {
    GXTabControl::ImageSet set;
    auto bundle = primaryResourceBundle();
    if (!bundle) return set;
    for (const auto& name : names) {
        std::string path = pathForImageOfType(*bundle, name, "png");
        auto image = path.empty() ? nullptr : KRXImage::imageWithPath(path);
        // A set with a hole cannot draw a tab; leave it short so the tab keeps its last look.
        if (!image) return {};
        set.push_back(image);
    }
    return set;
}

}  // namespace

GXTabControl::GXTabControl() : _tabItemLabelAttributes(defaultLabelAttributes()) {
    setPanelMode(GXPanelModeHorizontalFill);
}

// Removes the bar whatever _observingFocus says, so that no focus notification reaches a destroyed
// bar.
GXTabControl::~GXTabControl() { pf::NotificationCenter::defaultCenter()->removeObserver(this); }

pf::Ref<GXTabControl> GXTabControl::fullSizeTabControl() {
    auto bar = pf::make<GXTabControl>();
    bar->_loadTabImages();
    bar->setAcceptsFocus(true);
    return bar;
}

pf::Ref<GXTabControl> GXTabControl::menuTabControl() {
    auto bar = fullSizeTabControl();
    bar->setScaledTextPadding(5);
    return bar;
}

void GXTabControl::_loadTabImages() {
    // Set before loading and left set if pictures are missing, so a failed load is not tried again
    // at every repaint.
    _imagesLoaded = true;
    // Yields six names, parts A to F at positions 0 to 5. Only part A, the left edge, can be
    // swapped for a variant.
    auto parts = [](const std::string& colour, const char* first) {
        std::vector<std::string> names;
        names.push_back(first ? std::string(first) : "GXTab_" + colour + "_Part_A");
        for (char part = 'B'; part <= 'F'; ++part)
            names.push_back("GXTab_" + colour + "_Part_" + std::string(1, part));
        return names;
    };
    setTabItemSelectedNonFocusedImages(loadSet(parts("Grey", nullptr)));
    setTabItemNonSelectedImages(loadSet(parts("Black", nullptr)));
    setTabItemNonSelectedItemToLeftIsSelectedImages(
        loadSet(parts("Black", "GXTab_Black_Part_A_Left_Selected")));
    setTabItemNonSelectedItemToLeftIsSelectedControlUnfocusedImages(
        loadSet(parts("Black", "GXTab_Black_Part_A_Left_Selected_Unfocused")));
    setTabItemSelectedInFocusImages(loadSet(parts("Blue", nullptr)));
}

// In a set of six the first tab takes part E (position 4) as its left edge, and the last tab takes
// part F (position 5) as its right edge. A set of four has no special left end and keeps its right
// end at position 3.
GXTabControl::ImageSet GXTabControl::_leftTabImagesFromImages(const ImageSet& images) {
    return images.size() == 4 ? pick(images, 0, 1, 2) : pick(images, 4, 1, 2);
}

GXTabControl::ImageSet GXTabControl::_centerTabImagesFromImages(const ImageSet& images) {
    return pick(images, 0, 1, 2);
}

GXTabControl::ImageSet GXTabControl::_rightTabImagesFromImages(const ImageSet& images) {
    return images.size() == 4 ? pick(images, 0, 1, 3) : pick(images, 0, 1, 5);
}

// --- Tabs ----------------------------------------------------------------------------------

std::vector<pf::Ref<GXTabControlItem>> GXTabControl::tabItems() const {
    // Collected afresh on each call; the cast skips children that are not tabs, such as a
    // background.
    std::vector<pf::Ref<GXTabControlItem>> items;
    for (const auto& child : laidOutChildren())
        if (auto* item = dynamic_cast<GXTabControlItem*>(child.get()))
            items.push_back(pf::Ref<GXTabControlItem>(item));
    return items;
}

size_t GXTabControl::tabItemCount() const { return tabItems().size(); }

int32_t GXTabControl::indexOfTab(const GXControl* item) const {
    auto items = tabItems();
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].get() == item) return int32_t(i);
    return -1;
}

// The pointer is not owning: it stays good only while the bar or someone else holds the tab, so
// callers that run delegate code take their own reference to a tab they go on using.
GXTabControlItem* GXTabControl::tabAt(int32_t index) const {
    auto items = tabItems();
    if (index < 0 || size_t(index) >= items.size()) return nullptr;
    return items[size_t(index)].get();
}

GXTabControlItem* GXTabControl::selectedTabItem() const { return tabAt(_selectedTabIndex); }

// A tab's name is its position, so every tab from the first shifted one onwards is renamed.
void GXTabControl::_updateTabItemNames(size_t from) {
    auto items = tabItems();
    for (size_t i = from; i < items.size(); ++i) items[i]->setName(std::to_string(i));
}

// An index outside the bar does nothing, which lets callers pass -1 or the place after the last
// tab unchecked.
void GXTabControl::updateImagesOfTab(int32_t index) {
    if (GXTabControlItem* item = tabAt(index)) item->setTabImages(_imagesForTabItem(*item));
}

void GXTabControl::updateAllTabImages() {
    const int32_t count = int32_t(tabItemCount());
    for (int32_t i = 0; i < count; ++i) updateImagesOfTab(i);
}

void GXTabControl::_updateTabControlItemToTheRightOfIndex(int32_t index) {
    updateImagesOfTab(index + 1);
}

void GXTabControl::addTabItem(pf::Ref<GXTabControlItem> item) {
    if (item) addTabItems({item});
}

void GXTabControl::addTabItems(const std::vector<pf::Ref<GXTabControlItem>>& items) {
    const size_t before = tabItemCount();
    const int32_t previousLast = int32_t(before) - 1;
    std::vector<pf::Ref<GXTabControlItem>> appended;
    for (const auto& item : items) {
        // Each tab is added at once, so a tab listed twice in the same call is also caught here.
        if (!item || indexOfTab(item.get()) >= 0) continue;
        addSubview(item);
        // Only reaches a tab that already has text, since setLabelAttributes ignores an empty
        // label.
        item->setLabelAttributes(_tabItemLabelAttributes);
        item->setLabelOpacity(0.5f);
        appended.push_back(item);
    }
    if (appended.empty()) return;
    _updateTabItemNames(0);
    // The former last tab loses its right end. This waits until all tabs are in, because the
    // pictures depend on the final count; in an empty bar the index is -1 and nothing happens.
    updateImagesOfTab(previousLast);
    for (const auto& item : appended) item->setTabImages(_imagesForTabItem(*item));
    // The delegate may release the bar during the call, and the code below still uses its members.
    pf::Ref<GXTabControl> protectedThis(this);
    if (auto delegate = tabControlDelegate()) delegate->tabControlDidChangeNumberOfTabItems(*this);
    if (before == 0) selectTabItemAtIndex(0);
}

void GXTabControl::insertTabItemAtIndex(pf::Ref<GXTabControlItem> item, int32_t index) {
    if (!item || indexOfTab(item.get()) >= 0) return;
    const int32_t count = int32_t(tabItemCount());
    // With four tabs, -3 becomes 0 and 9 becomes 4, which appends.
    index = std::clamp(index, 0, count);
    // Remembered as a tab, not an index, because the insertion may shift it: with tab 2 selected,
    // inserting at 1 moves the selection to index 3.
    GXTabControlItem* selected = selectedTabItem();
    // Tabs are the panel's children after any background.
    size_t at = size_t(index) + (backgroundControl() ? 1 : 0);
    insertSubviewAtIndex(item, at);
    if (selected) _selectedTabIndex = indexOfTab(selected);
    item->setLabelAttributes(defaultLabelAttributes());
    item->setLabelOpacity(0.5f);
    _updateTabItemNames(size_t(index));
    // A tab that became first or last needs its other ends.
    updateAllTabImages();
    pf::Ref<GXTabControl> protectedThis(this);
    if (auto delegate = tabControlDelegate()) delegate->tabControlDidChangeNumberOfTabItems(*this);
    if (count == 0) selectTabItemAtIndex(0);
}

void GXTabControl::removeTabItem(GXTabControlItem* item) {
    const int32_t index = indexOfTab(item);
    if (index < 0) return;
    pf::Ref<GXTabControl> protectedThis(this);
    pf::Ref<GXTabControlItem> removed(item);
    GXTabControlItem* selected = selectedTabItem();
    const bool wasSelected = selected == item;
    item->removeFromSuperview();
    _updateTabItemNames(size_t(index));
    if (auto delegate = tabControlDelegate()) delegate->tabControlDidChangeNumberOfTabItems(*this);
    if (wasSelected) {
        // With no selection left, selectTabItem finds no old tab to repaint and does not take
        // index 0 for the current one.
        _selectedTabIndex = -1;
        if (tabItemCount() > 0) selectTabItemAtIndex(0);
    } else if (selected) {
        // The same tab stays selected under its new index: removing tab 0 turns a selection of 2
        // into 1.
        _selectedTabIndex = indexOfTab(selected);
    }
    updateAllTabImages();
}

void GXTabControl::removeAllTabItems() {
    setControls({});
    // An empty bar has no selection, and the next addTabItems starts over by selecting its first
    // tab.
    _selectedTabIndex = -1;
}

// --- Selection -----------------------------------------------------------------------------

void GXTabControl::selectTabItem(GXTabControlItem* item) {
    const int32_t index = indexOfTab(item);
    if (index < 0 || index == _selectedTabIndex) return;
    pf::Ref<GXTabControl> protectedThis(this);
    pf::Ref<GXTabControlItem> chosen(item);
    if (auto delegate = tabControlDelegate()) delegate->tabControlWillSelectTabItem(*this, *chosen);
    // Read only after the delegate's call, which may have changed the tabs; the chosen tab's index
    // is looked up again below for the same reason.
    const int32_t old = _selectedTabIndex;
    if (GXTabControlItem* oldItem = tabAt(old)) {
        // While this is set, isTabSelected denies the old tab although _selectedTabIndex still
        // names it. Going from 1 to 2, tab 1 is painted black and tab 2 gets a plain left edge;
        // then tab 2 is painted as selected and tab 3 gets the edge that follows a selected tab.
        _tabBeingDeselected = old;
        updateImagesOfTab(old);
        oldItem->setLabelOpacity(0.5f);
        _updateTabControlItemToTheRightOfIndex(old);
    }
    _tabBeingDeselected = -1;
    _selectedTabIndex = indexOfTab(chosen.get());
    updateImagesOfTab(_selectedTabIndex);
    chosen->setLabelOpacity(1.0f);
    // The index is already the new one, so if this raises the focus notification, _focusChanged
    // comes back with the same tab and selectTabItem returns at its first check.
    setFocusedControl(chosen.get());
    _updateTabControlItemToTheRightOfIndex(_selectedTabIndex);
    if (auto delegate = tabControlDelegate()) delegate->tabControlDidSelectTabItem(*this, *chosen);
}

void GXTabControl::selectTabItemAtIndex(int32_t index) {
    if (GXTabControlItem* item = tabAt(index)) selectTabItem(item);
}

void GXTabControl::selectPreviousTabItem() {
    if (_selectedTabIndex > 0) selectTabItemAtIndex(_selectedTabIndex - 1);
}

void GXTabControl::selectNextTabItem() {
    if (_selectedTabIndex >= 0 && _selectedTabIndex < int32_t(tabItemCount()) - 1)
        selectTabItemAtIndex(_selectedTabIndex + 1);
}

bool GXTabControl::isTabSelected(int32_t index) const {
    return index == _selectedTabIndex && index != _tabBeingDeselected;
}

GXTabControl::ImageSet GXTabControl::_imagesForTabItem(GXTabControlItem& item) {
    const int32_t index = indexOfTab(&item);
    if (index < 0) return {};
    // Pictures supplied through the setters beforehand are kept; the bundle is read only when
    // there is no grey set and no load was tried.
    if (_greyImages.empty() && !_imagesLoaded) _loadTabImages();
    // The grey set stands for all of them here: without it the tabs get an empty set and keep
    // their present look.
    if (_greyImages.size() < 4) return {};
    const int32_t count = int32_t(tabItemCount());
    const bool last = index == count - 1, first = index == 0;
    const bool focused = isFocused();
    if (isTabSelected(index)) {
        const ImageSet& set = focused ? _blueImages : _greyImages;
        // The last place is tested before the first, so a lone tab gets the right-end pieces.
        if (last) return _rightTabImagesFromImages(set);
        if (first) return _leftTabImagesFromImages(set);
        return _centerTabImagesFromImages(set);
    }
    const bool leftSelected = index > 0 && isTabSelected(index - 1);
    // The edge next to a selected tab has to match that tab's colour, blue with focus and grey
    // without.
    const ImageSet& leftSet = focused ? _blackImagesLeftIsSelected : _blackImagesLeftIsSelectedUnfocused;
    if (last) return _rightTabImagesFromImages(leftSelected ? leftSet : _blackImages);
    if (first) return _leftTabImagesFromImages(_blackImages);
    return _centerTabImagesFromImages(leftSelected ? leftSet : _blackImages);
}

// --- Events and focus ----------------------------------------------------------------------

bool GXTabControl::gxEventAction(GXEvent& event) {
    if (event.value() != 1) return false;
    const int32_t action = event.remoteAction();
    const int32_t before = _selectedTabIndex;
    if (action == kGXRemoteLeftButton || action == kGXRemoteTouchLeft) {
        if (_selectedTabIndex <= 0) return false;
        selectPreviousTabItem();
    } else if (action == kGXRemoteRightButton || action == kGXRemoteTouchRight) {
        // Also covers the empty bar, where -1 >= 0 - 1 holds.
        if (_selectedTabIndex >= int32_t(tabItemCount()) - 1) return false;
        selectNextTabItem();
    } else {
        return false;
    }
    // The accessibility notice goes out only after the selection has really moved.
    if (_selectedTabIndex == before) return false;
    GXAXPostFocusContextChange(selectedTabItem());
    return true;
}

GXControl* GXTabControl::focusedControlForEventFocusPoint(GXEvent& event, pf::Point& focusPoint) {
    // Until a child has the focus, the selected tab is offered whatever the focus point; with no
    // selection this is null.
    if (focusedControl()) return GXPanelControl::focusedControlForEventFocusPoint(event, focusPoint);
    return selectedTabItem();
}

void GXTabControl::controlWasFocused() {
    GXPanelControl::controlWasFocused();
    focusStateChanged();
}

void GXTabControl::controlWasUnfocused() {
    GXPanelControl::controlWasUnfocused();
    focusStateChanged();
}

// The selected tab turns blue or grey, and its right neighbour's edge follows.
void GXTabControl::focusStateChanged() {
    if (tabItemCount() == 0) return;
    _updateFocusNotifications();
    updateImagesOfTab(_selectedTabIndex);
    _updateTabControlItemToTheRightOfIndex(_selectedTabIndex);
}

// Listens only while the bar has the focus; the flag keeps repeated calls from registering twice.
// No sender is named, so _focusChanged hears of other controls too and looks only at the bar's own
// focused child.
void GXTabControl::_updateFocusNotifications() {
    auto center = pf::NotificationCenter::defaultCenter();
    if (isFocused() && !_observingFocus) {
        center->addObserverSelectorNameObject(this, &GXTabControl::_focusChanged,
                                              kGXControlFocusChangedNotification, nullptr);
        _observingFocus = true;
    } else if (!isFocused() && _observingFocus) {
        center->removeObserverNameObject(this, kGXControlFocusChangedNotification, nullptr);
        _observingFocus = false;
    }
}

void GXTabControl::_focusChanged(pf::Notification*) {
    if (auto* item = dynamic_cast<GXTabControlItem*>(focusedControl())) selectTabItem(item);
}

// All cells are as wide as the widest tab plus padding. In a 1920-wide interface k is 1.5, so a
// widest tab of 150.7 is cut to 150, the default padding of 44 adds 66, and four tabs need 4 * 216
// = 864; the height is floor(37.5) = 37.
pf::Size GXTabControl::sizeThatFits(pf::Size) const {
    const double k = GXWindow::interfaceFrame().size.width / 1280.0;
    double widest = 0;
    auto items = tabItems();
    // A tab's own fitting width already holds its label's margins; the bar's padding comes on top.
    for (const auto& item : items) widest = std::trunc(std::max(widest, item->sizeThatFits({0, 0}).width));
    const int64_t cell = int64_t(widest + std::floor(k * _scaledTextPadding));
    return {double(int64_t(items.size()) * cell), std::floor(k * _scaledPreferredHeight)};
}
