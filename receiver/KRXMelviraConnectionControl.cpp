/*
 * Draws a spinner and a status text side by side on a translucent rounded background. setStatus
 * changes the text and asks for a layout. sizeThatFits and layoutSubcontrols measure the parts
 * alike, with a zero proposal and the same padding, so a change to one has to be made in the
 * other.
 */
#include "receiver/KRXMelviraConnectionControl.h"

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/PFColor.h"
#include "platform/graphics/PFLayer.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/core/theme/GXTextAttributes.h"

#include <cmath>

namespace {

constexpr float kStatusPointSize = 15;
constexpr double kBackgroundGrey = 0.1;
constexpr double kBackgroundOpacity = 0.7;
// Room around the spinner and the text, and between them.
constexpr double kPadding = 10;

}  // namespace

KRXMelviraConnectionControl::KRXMelviraConnectionControl() {
    _background = GXControl::control();
    _background->setBackgroundColor(PFColor::colorWithRGBA(kBackgroundGrey, kBackgroundGrey, kBackgroundGrey, 1));
    // The opacity is set on the background's own layer. The spinner and the text are its siblings
    // and not its children, so they are not dimmed with it.
    _background->layer()->setOpacity(kBackgroundOpacity);
    _spinner = pf::make<GXWaitSpinnerControl>();
    _spinner->setSpins(true);
    _status = GXTextControl::textControl();
    addSubview(pf::Ref<GXControl>(_background));
    addSubview(pf::Ref<GXControl>(_spinner));
    addSubview(pf::Ref<GXControl>(_status));
}

KRXMelviraConnectionControl::~KRXMelviraConnectionControl() = default;

void KRXMelviraConnectionControl::setStatus(const std::string& status) {
    _status->setTextWithAttributes(status, GXTextAttributesForFontStyle(kStatusPointSize, 0, nullptr, 0, 3));
    setNeedsLayout();
}

std::string KRXMelviraConnectionControl::status() const { return _status->text(); }

// The proposal is ignored and the content decides. A spinner of 20 x 20 and a text of 100 x 18
// give a width of 10 + 20 + 10 + 100 + 10 = 150 and a height of 20 + 20 = 40.
pf::Size KRXMelviraConnectionControl::sizeThatFits(pf::Size proposed) const {
    pf::Size spinner = _spinner->sizeThatFits({0, 0});
    pf::Size text = _status->sizeThatFits({0, 0});
    double height = std::max(spinner.height, text.height) + 2 * kPadding;
    return {std::ceil(kPadding + spinner.width + kPadding + text.width + kPadding), std::ceil(height)};
}

void KRXMelviraConnectionControl::layoutSubcontrols() {
    pf::Size fits = sizeThatFits({0, 0});
    const double height = bounds().size.height;
    // The background grows with the text and is never narrower than the control.
    const double width = std::max(bounds().size.width, fits.width);
    // If the text needs 150 and the control is 120 wide, the background is 150 wide and runs past
    // the control's right edge. The height follows the bounds, and with it the corner radius: 40
    // gives 8.
    _background->setFrame({0, 0, width, height});
    _background->layer()->setCornerRadius(height / 5);
    pf::Size spinner = _spinner->sizeThatFits({0, 0});
    // Rounding keeps the offset whole: for a height of 40 and a spinner of 17, 11.5 becomes 12.
    _spinner->setFrame({kPadding, std::round((height - spinner.height) / 2), spinner.width, spinner.height});
    pf::Size text = _status->sizeThatFits({0, 0});
    _status->setFrame({kPadding + spinner.width + kPadding, std::round((height - text.height) / 2), text.width, text.height});
}
