/*
 * Centres three keys under three cells of a grid, and asks for another layout while one of those
 * cells is not there yet.
 */
#include "ui/textentry/GXNumbersKeyboardActionKeysContainer.h"

#include "platform/foundation/RunLoop.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/lists/GXGridView.h"

#include <cmath>

GXNumbersKeyboardActionKeysContainer::GXNumbersKeyboardActionKeysContainer() = default;
GXNumbersKeyboardActionKeysContainer::~GXNumbersKeyboardActionKeysContainer() = default;

pf::Size GXNumbersKeyboardActionKeysContainer::sizeThatFits(pf::Size) const { return GXScaleSizeToScreen({353, 53}); }

void GXNumbersKeyboardActionKeysContainer::layoutSubcontrols() {
    const auto& keys = subviews();
    auto* grid = dynamic_cast<GXGridView*>(_layoutReferenceContainer.get());
    if (keys.size() != 3 || !grid) return;
    // Cell positions count from the grid, so its own x is added: grid at 50, cell at 200 and 100
    // wide, key 60 wide give 50 + 200 + 20 = 270.
    const double x = grid->frame().origin.x;
    for (size_t i = 0; i < 3; ++i) {
        // In three columns, indexes 6 to 8 are the third row.
        GXControl* cell = grid->visibleControlAtIndex(int32_t(6 + i));
        if (!cell) return triggerFollowupLayout();
        const pf::Rect f = cell->frame();
        const pf::Size size = keys[i]->sizeThatFits({0, 0});
        keys[i]->setFrame({x + f.origin.x + std::floor((f.size.width - size.width) / 2), 0, size.width, size.height});
    }
}

void GXNumbersKeyboardActionKeysContainer::triggerFollowupLayout() {
    // Held weakly, so a pending layout does not keep a closed container alive.
    pf::Weak<GXNumbersKeyboardActionKeysContainer> weakThis(this);
    pf::RunLoop::main()->performAfterDelay(0, [weakThis] {
        if (auto container = weakThis.strongRef()) container->setNeedsLayout();
    });
}
