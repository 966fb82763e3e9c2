/*
 * Stacks the main keys, a spacer and the action keys, and lets callers treat both key containers
 * as one focus surface. Focus has two levels: this control focuses a container, and that container
 * focuses a key. A focus position can be read as a column and row and set again later, with the
 * action keys counted as the row after the last grid row. Measuring and layout walk the same
 * ordered list of children, so they agree on the stacking.
 */
#include "ui/textentry/GXKeyboardControl.h"

#include "ui/controls/GXDecorativeControls.h"
#include "ui/lists/GXGridView.h"
#include "ui/textentry/GXKeyboardActionControl.h"

#include <algorithm>
#include <cmath>

namespace {

// The grid's counts as its data source gives them, also before its first load.
int32_t columnsOf(GXGridView& grid) {
    pf::IRef<GXGridViewDataSource> source = grid.dataSource();
    return source ? source->numberOfColumnsInGrid(grid).value_or(0) : 0;
}

int32_t itemsOf(GXGridView& grid) {
    pf::IRef<GXGridViewDataSource> source = grid.dataSource();
    return source ? source->numberOfItemsInGrid(grid).value_or(0) : 0;
}

int32_t rowsOf(GXGridView& grid) {
    const int32_t columns = columnsOf(grid);
    // Rounds up so that a partly filled last row counts: 32 items in 6 columns give 37 / 6 = 6
    // rows. No columns means no rows, which also avoids dividing by zero.
    return columns < 1 ? 0 : (itemsOf(grid) + columns - 1) / columns;
}

}  // namespace

GXKeyboardControl::GXKeyboardControl(pf::Ref<GXControl> mainKeysContainer, pf::Ref<GXControl> actionKeysContainer)
    : _mainKeysContainer(std::move(mainKeysContainer)), _actionKeysContainer(std::move(actionKeysContainer)) {
    if (_mainKeysContainer) addSubview(_mainKeysContainer);
    if (_actionKeysContainer) {
        // The spacer is created only along with an action container passed in here; without one,
        // setVerticalSpacing does nothing.
        _verticalSpacer = GXSpacerControl::spacerWithPixels(20);
        addSubview(_verticalSpacer);
        addSubview(_actionKeysContainer);
    }
}

GXKeyboardControl::~GXKeyboardControl() = default;

void GXKeyboardControl::setActionKeysContainer(pf::Ref<GXControl> container) {
    if (container == _actionKeysContainer) return;
    // The old container must leave the hierarchy before the member is overwritten, or it would
    // remain a child that layout no longer places. Passing null just removes the action row.
    if (_actionKeysContainer) _actionKeysContainer->removeFromSuperview();
    _actionKeysContainer = std::move(container);
    if (_actionKeysContainer) addSubview(_actionKeysContainer);
    setNeedsLayout();
}

void GXKeyboardControl::setVerticalSpacing(float spacing) {
    if (!_verticalSpacer) return;
    _verticalSpacer->setPixels(spacing);
    setNeedsLayout();
}

GXControl* GXKeyboardControl::defaultKeyControl() const {
    if (!_mainKeysContainer || _mainKeysContainer->subviews().empty()) return nullptr;
    return _mainKeysContainer->subviews().front().get();
}

GXControl* GXKeyboardControl::focusedKeyControl() const {
    GXControl* container = focusedControl();
    return container ? container->focusedControl() : nullptr;
}

void GXKeyboardControl::focusContainerAndKey(GXControl* container, GXControl* key) {
    // Both levels are set because focusedKeyControl reads the container first and then that
    // container's key.
    setFocusedControl(container);
    container->setFocusedControl(key);
}

void GXKeyboardControl::setFocusedKeyControl(GXControl* key) {
    if (!key) return;
    // Only a direct child of one of the two containers is accepted; for any other key the focus
    // stays as it was.
    for (GXControl* container : {_mainKeysContainer.get(), _actionKeysContainer.get()})
        if (container && key->superview() == container) return focusContainerAndKey(container, key);
}

bool GXKeyboardControl::setFocusToGlyphNamed(const std::string& name) {
    if (_mainKeysContainer) {
        // Focus moves to a container before its search, so after a failed search it rests on the
        // last container tried. Rely on the return value to know whether the glyph was found.
        setFocusedControl(_mainKeysContainer.get());
        if (_mainKeysContainer->setFocusToGlyphNamed(name)) return true;
    }
    if (!_actionKeysContainer) return false;
    setFocusedControl(_actionKeysContainer.get());
    return _actionKeysContainer->setFocusToGlyphNamed(name);
}

pf::Point GXKeyboardControl::focusedPoint() const {
    auto* grid = dynamic_cast<GXGridView*>(_mainKeysContainer.get());
    if (!grid) return {-1, -1};
    GXControl* container = focusedControl();
    if (container == grid) {
        // At least one column keeps the remainder and division below defined when the data source
        // reports none.
        const int32_t columns = std::max(columnsOf(*grid), 1);
        const int32_t selection = grid->selectedIndex();
        if (selection < 0 || selection == GXNotFound) return {-1, -1};
        // Index 8 in 6 columns becomes column 2, row 1.
        return {double(selection % columns), double(selection / columns)};
    }
    if (container && container == _actionKeysContainer.get()) {
        const auto& keys = container->subviews();
        auto found = std::find_if(keys.begin(), keys.end(),
                                  [&](const pf::Ref<GXControl>& key) { return key.get() == container->focusedControl(); });
        if (found == keys.end()) return {-1, -1};
        // The action row's number is the grid's row count: with 32 keys in 6 columns, the third
        // action key is {2, 6}.
        return {double(found - keys.begin()), double(rowsOf(*grid))};
    }
    return {-1, -1};
}

bool GXKeyboardControl::setFocusedPoint(pf::Point point) {
    auto* grid = dynamic_cast<GXGridView*>(_mainKeysContainer.get());
    if (!grid) return false;
    const int64_t x = int64_t(point.x), y = int64_t(point.y);
    const int64_t actionKeys = _actionKeysContainer ? int64_t(_actionKeysContainer->subviews().size()) : 0;
    auto focusActionKey = [&](int64_t index) {
        // Both uses check the index against actionKeys, which is 0 without a container, so the
        // container is never null here.
        focusContainerAndKey(_actionKeysContainer.get(), _actionKeysContainer->subviews()[size_t(index)].get());
        return true;
    };
    // This must come before the index sum, which goes wrong after a partly filled last row. With
    // 32 keys in 6 columns, {1, 6} means action key 1, but the sum gives 37 - 32 = 5.
    if (y == rowsOf(*grid) && x >= 0 && x < actionKeys) return focusActionKey(x);
    const int64_t index = x + y * columnsOf(*grid);
    const int64_t items = itemsOf(*grid);
    // The {-1, -1} that focusedPoint returns for no focus gives a negative index, so it is refused
    // and the focus stays put.
    if (index >= 0 && index < items) {
        setFocusedControl(grid);
        grid->focusControlAtIndex(int32_t(index));
        return true;
    }
    // A point in the empty end of the last grid row runs on into the action keys: {4, 5} gives 34,
    // which is action key 2 after 32 grid keys.
    if (index >= items && index < items + actionKeys) return focusActionKey(index - items);
    return false;
}

bool GXKeyboardControl::keyboardFocusIsAtEdge(int32_t edge) const {
    static const std::pair<const char*, const char*> kEdges[] = {
        {kGXLeftEdgeKey, kGXLeftEdge}, {kGXRightEdgeKey, kGXRightEdge}, {kGXTopEdgeKey, kGXTopEdge}, {kGXBottomEdgeKey, kGXBottomEdge}};
    // Edges are numbered 1 left, 2 right, 3 top, 4 bottom, following the table's order, so
    // reordering it would change what callers' numbers mean.
    if (edge < 1 || edge > 4) return false;
    GXControl* key = focusedKeyControl();
    if (!key) return false;
    const auto& [markerKey, marker] = kEdges[edge - 1];
    return key->valueForKey(markerKey).stringValue() == marker;
}

bool GXKeyboardControl::focusIsAtRightEdge() const { return keyboardFocusIsAtEdge(2); }

std::vector<GXControl*> GXKeyboardControl::stackedChildren() const {
    // Bottom to top: the action row, the spacer, the main keys.
    std::vector<GXControl*> children;
    for (GXControl* child : {_actionKeysContainer.get(), static_cast<GXControl*>(_verticalSpacer.get()), _mainKeysContainer.get()})
        if (child && child->superview() == this) children.push_back(child);
    return children;
}

void GXKeyboardControl::layoutSubcontrols() {
    const double width = bounds().size.width;
    double y = 0;
    for (GXControl* child : stackedChildren()) {
        const pf::Size size = child->sizeThatFits({0, 0});
        // Starting from y = 0 puts the first child at the bottom, since y grows upward. A child
        // wider than the keyboard gets a negative x and overhangs both sides.
        child->setFrame({std::floor((width - size.width) / 2), y, size.width, size.height});
        y += size.height;
    }
}

pf::Size GXKeyboardControl::sizeThatFits(pf::Size proposed) const {
    pf::Size fits;
    for (GXControl* child : stackedChildren()) {
        const pf::Size size = child->sizeThatFits(proposed);
        // The widest child sets the width while heights add up: 40, 20 and 200 make 260.
        fits.width = std::max(fits.width, size.width);
        fits.height += size.height;
    }
    return fits;
}
