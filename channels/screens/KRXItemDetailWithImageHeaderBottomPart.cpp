/*
 * Stacks a divider band above a shelf and sizes itself to the two. The y axis points up, so layout
 * measures down from the bounds' height. bandHeight feeds both sizeThatFits and layoutSubcontrols,
 * which keeps the measured and laid out heights in step.
 */
#include "channels/screens/KRXItemDetailWithImageHeaderBottomPart.h"

#include "platform/services/KRXNormalization.h"
#include "ui/lists/GXMediaShelfView.h"

#include <cmath>

namespace {

constexpr double kBandHeight = 52;  // 1080-line units

}  // namespace

KRXItemDetailWithImageHeaderBottomPart::KRXItemDetailWithImageHeaderBottomPart() {
    // The page's scroll control moves by the parts, not by the controls inside them.
    setInhibitsScrollFocusForChildren(true);
}

KRXItemDetailWithImageHeaderBottomPart::~KRXItemDetailWithImageHeaderBottomPart() = default;

void KRXItemDetailWithImageHeaderBottomPart::setDividerView(pf::Ref<GXControl> view) {
    // The old view leaves only when a different one comes in; setting the same view again keeps it
    // in place, and null just removes it.
    if (_dividerView && _dividerView != view) _dividerView->removeFromSuperview();
    _dividerView = std::move(view);
    if (_dividerView) addSubview(_dividerView);
    setNeedsLayout();
}

void KRXItemDetailWithImageHeaderBottomPart::setShelfView(pf::Ref<GXMediaShelfView> view) {
    if (_shelfView && _shelfView != view) _shelfView->removeFromSuperview();
    _shelfView = std::move(view);
    if (_shelfView) addSubview(pf::Ref<GXControl>(_shelfView));
    setNeedsLayout();
}

bool KRXItemDetailWithImageHeaderBottomPart::acceptsFocus() const { return _shelfView && _shelfView->acceptsFocus(); }

// The band exists for the shelf's sake: with no shelf it is 0, so the part measures 0 high and
// layout returns early even if a divider is set.
double KRXItemDetailWithImageHeaderBottomPart::bandHeight() const {
    return _shelfView ? KRXNormToHeight(KRXNormFromHeight(kBandHeight, 2)) : 0;
}

pf::Size KRXItemDetailWithImageHeaderBottomPart::sizeThatFits(pf::Size proposed) const {
    const double shelf = _shelfView ? _shelfView->sizeThatFits(proposed).height : 0;
    return {proposed.width, bandHeight() + shelf};
}

void KRXItemDetailWithImageHeaderBottomPart::layoutSubcontrols() {
    const pf::Rect bounds = this->bounds();
    if (bounds.size.width <= 0 || bounds.size.height <= 0) return;
    const double height = bounds.size.height, band = bandHeight();
    if (_dividerView) {
        const pf::Size fitted = _dividerView->sizeThatFits(bounds.size);
        // For a band of 52 and a divider 3 high this is floor(24.5) = 24, so in a part 200 high
        // the divider sits at y = 172. A shelf 140 high would then start at y = 200 - 52 - 140 =
        // 8.
        const double below = std::floor((band - fitted.height) / 2);
        // A divider or shelf that names no width of its own runs across the part.
        _dividerView->setFrame({0, height - band + below, fitted.width > 0 ? fitted.width : bounds.size.width,
                                fitted.height});
    }
    if (_shelfView) {
        const pf::Size fitted = _shelfView->sizeThatFits(bounds.size);
        _shelfView->setFrame({0, height - band - fitted.height, fitted.width > 0 ? fitted.width : bounds.size.width,
                              fitted.height});
    }
}
