/*
 * Lays out a small message card with an explanatory text beneath it, the pair centred in the
 * pane's height. Sizes start as design units, are scaled to the screen and mostly rounded to whole
 * units. The text's measured width affects its horizontal position, so new text on an active view
 * triggers a layout at once.
 */
#include "apps/settings/SettingsOlventCRDModePreviewView.h"

#include "receiver/KRXOlventCRDModeMessageControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/theme/GXScaling.h"

#include <algorithm>
#include <cmath>

namespace {

// Applied to the card's preferred size before screen scaling: a designed width of 900 becomes 600
// design units.
constexpr double kCardScale = 2.0 / 3.0;
constexpr double kCardLeft = 105;
constexpr double kTextGap = 3.3;
constexpr double kTextMaxHeight = 200;
constexpr double kTextHeight = 96;

}  // namespace

SettingsOlventCRDModePreviewView::SettingsOlventCRDModePreviewView()
    : _messageControl(KRXOlventCRDModeMessageControl::controlWithStyle(KRXOlventCRDModeMessageControl::kStyleSmall)),
      _instructions(GXTextControl::textControl()) {
    addSubview(_messageControl);
    addSubview(_instructions);
}

SettingsOlventCRDModePreviewView::~SettingsOlventCRDModePreviewView() = default;

void SettingsOlventCRDModePreviewView::setInstructionTextWithAttributes(const std::optional<std::string>& text,
                                                                       const pf::Value& attributes) {
    // Absent text becomes an empty string, which replaces the previous row's explanation.
    _instructions->setTextWithAttributes(text.value_or(""), attributes);
    if (active()) layoutSubcontrols();
}

pf::Size SettingsOlventCRDModePreviewView::sizeThatFits(pf::Size proposed) const {
    // Takes the larger of the current and proposed size on each axis: 400 by 300 against 500.2 by
    // 200 gives 501 by 300.
    const pf::Size own = bounds().size;
    return {std::ceil(std::max(own.width, proposed.width)), std::ceil(std::max(own.height, proposed.height))};
}

void SettingsOlventCRDModePreviewView::layoutSubcontrols() {
    GXControl::layoutSubcontrols();
    const pf::Size designed = KRXOlventCRDModeMessageControl::preferredSize();
    const double cardWidth = std::floor(GXScaleWidthToScreen(float(designed.width * kCardScale)));
    const double cardHeight = std::floor(GXScaleHeightToScreen(float(designed.height * kCardScale)));
    const double gap = GXScaleHeightToScreen(float(kTextGap));
    // Just the width of this measurement is used. The text's height is fixed, so the card stays
    // put when the explanation changes.
    const pf::Size fitted = _instructions->renderedSizeWithMaxSize({cardWidth, GXScaleHeightToScreen(float(kTextMaxHeight))});
    const double textWidth = std::ceil(fitted.width);
    const double textHeight = GXScaleHeightToScreen(float(kTextHeight));
    // The card over its text, the pair in the middle of the pane's height.
    const double total = cardHeight + gap + textHeight;
    // With a card of 300, a gap of 3 and text of 96 in a pane of 599, the total is 399 and bottom
    // is 100; the card then starts at 199 and ends at 499, leaving 100 above it.
    const double bottom = std::floor((bounds().size.height - total) / 2);
    const double left = GXScaleWidthToScreen(float(kCardLeft));
    _instructions->setFrame({std::floor(left + (cardWidth - textWidth) / 2), bottom, textWidth, textHeight});
    _messageControl->setFrame({left, bottom + textHeight + gap, cardWidth, cardHeight});
}

std::string SettingsOlventCRDModePreviewView::accessibilityLabel() const { return _instructions->accessibilityLabel(); }
