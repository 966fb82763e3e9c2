/*
 * Places a tumbler and a line of text one above the other, in an order that can be switched, and
 * hands remote events to the tumbler. Layout measures both, picks which is upper and which is
 * lower, and pins each to its own edge of the header, so extra height goes between them. The y
 * axis grows upwards.
 */
#include "channels/screens/KRXTumblerWithTextListHeaderControl.h"

#include "ui/controls/GXTextControl.h"
#include "ui/controls/GXTumblerControl.h"
#include "ui/core/accessibility/GXAXJoinLabels.h"
#include "ui/core/theme/GXScaling.h"

#include <algorithm>

namespace {

// Raw pixels between the header's top and the upper part, and between its bottom and the lower.
constexpr double kTopGap = 11;
constexpr double kBottomGap = 18;
// The fitted height leaves 11 raw pixels twice and 10 design pixels for the text.
constexpr double kFitGap = 11;
constexpr float kFitTextGap = 10;

// Gives the control bounds of its size, centred at x by the anchor point's x, and makes its
// frame whole.
void place(GXControl& control, pf::Size size, pf::Point anchor, pf::Point position) {
    control.setBounds({0, 0, size.width, size.height});
    control.setAnchorPoint(anchor);
    control.setCenter(position);
    // The frame follows from bounds, anchor point and centre, so it can be rounded only after all
    // three are set. A part 101 wide centred in a header 300 wide would start at 99.5.
    control.setFrame(control.frame().integral());
}

}  // namespace

KRXTumblerWithTextListHeaderControl::KRXTumblerWithTextListHeaderControl()
    : _tumbler(pf::make<GXTumblerControl>()), _customText(pf::make<GXTextControl>()) {
    addSubview(_customText);
    addSubview(_tumbler);
}

KRXTumblerWithTextListHeaderControl::~KRXTumblerWithTextListHeaderControl() = default;

void KRXTumblerWithTextListHeaderControl::setCustomTextOnTop(bool onTop) {
    // Setting the same order again asks for no new layout.
    if (onTop == _customTextOnTop) return;
    _customTextOnTop = onTop;
    setNeedsLayout();
}

bool KRXTumblerWithTextListHeaderControl::gxEventAction(GXEvent& event) { return _tumbler->gxEventAction(event); }

pf::Size KRXTumblerWithTextListHeaderControl::sizeThatFits(pf::Size proposed) const {
    pf::Size tumblerOffer = proposed;
    // A limit wider than the offer is ignored, so the tumbler is never offered more than the
    // proposed width here.
    if (_tumblerMaxWidth > 0 && _tumblerMaxWidth <= proposed.width) tumblerOffer.width = _tumblerMaxWidth;
    const pf::Size tumbler = _tumbler->sizeThatFits(tumblerOffer);
    const pf::Size text = _customText->sizeThatFits(proposed);
    return {std::max(tumbler.width, text.width),
            GXScaleHeightToScreen(kFitTextGap) + text.height + tumbler.height + kFitGap + kFitGap};
}

void KRXTumblerWithTextListHeaderControl::layoutSubcontrols() {
    const pf::Size size = bounds().size;
    const pf::Size tumbler =
        _tumbler->sizeThatFits({_tumblerMaxWidth > 0 ? double(_tumblerMaxWidth) : size.width, size.height});
    const pf::Size text = _customText->sizeThatFits(size);
    const pf::Point top{size.width / 2, size.height - kTopGap};
    const pf::Point bottom{size.width / 2, kBottomGap};
    // The cast gives both branches one type: the two controls are different classes that share
    // only the base.
    GXControl& upper = _customTextOnTop ? static_cast<GXControl&>(*_customText) : *_tumbler;
    GXControl& lower = _customTextOnTop ? static_cast<GXControl&>(*_tumbler) : *_customText;
    // Anchor y 1 is the top edge, so the upper part hangs 11 below the header's top. Anchor y 0 in
    // the next call is the bottom edge, so the lower part stands 18 above the header's bottom.
    place(upper, _customTextOnTop ? text : tumbler, {0.5, 1}, top);
    place(lower, _customTextOnTop ? tumbler : text, {0.5, 0}, bottom);
}

std::string KRXTumblerWithTextListHeaderControl::accessibilityLabel() const {
    std::string own = GXControl::accessibilityLabel();
    if (!own.empty()) return own;
    return GXAXJoinLabels(_customText->accessibilityLabel(), _tumbler->accessibilityLabel());
}
