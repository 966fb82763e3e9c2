/*
 * Draws a code as a centred row of boxes with one character in each. setPIN rebuilds the boxes and
 * asks for a layout, and layoutSubcontrols then sizes them from the box picture, so the number of
 * children decides how the width is shared.
 */
#include "settings/parental/GXPairingPinControl.h"

#include "platform/base/Format.h"
#include "platform/services/KRXImage.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/widgets/KRXResourceImageProxy.h"

#include <cmath>

namespace {
constexpr size_t kMaximumDigits = 6;
}  // namespace

GXPairingPinControl::GXPairingPinControl() {
    _boxImage = KRXResourceImageProxy::imageProxyWithImageNameImageType("passCodeBox", "png")->imageForImageSize(0);
}

GXPairingPinControl::~GXPairingPinControl() = default;

void GXPairingPinControl::setPIN(const std::string& pin) {
    _pin = pin;
    // Walks a copy, because removing a child changes the list that subviews() returns.
    for (const auto& child : std::vector<pf::Ref<GXControl>>(subviews())) child->removeFromSuperview();
    // Only the drawing stops at six; _pin and the accessibility label keep the whole code.
    for (size_t i = 0; i < std::min(pin.size(), kMaximumDigits); ++i) {
        auto box = GXImageControl::imageControl();
        box->setImage(_boxImage);
        auto digit = GXTextControl::textControl();
        digit->setTextWithAttributes(std::string(1, pin[i]), GXThemeInfo::sharedTheme()->pairingPINTextAttributes());
        box->addSubview(digit);
        addSubview(box);
    }
    setNeedsLayout();
}

void GXPairingPinControl::layoutSubcontrols() {
    const auto& boxes = subviews();
    if (boxes.empty() || !_boxImage) return;
    const pf::Size picture = _boxImage->pixelBounds().size;
    // The height is a divisor below, so an empty picture ends the layout here.
    if (picture.width <= 0 || picture.height <= 0) return;
    const double w = bounds().size.width, h = bounds().size.height;
    pf::Rect cell = GXCenteredRectWithAspectRatio(picture.width / picture.height, w / double(boxes.size()), h);
    const double cw = std::ceil(cell.size.width), ch = std::ceil(cell.size.height);
    // Centres the whole row. With a width of 600, six boxes and cells 80 wide, the row takes 480,
    // so the boxes start at 60, 140 and so on up to 460.
    double x = (w - boxes.size() * cw) * 0.5;
    for (const auto& box : boxes) {
        box->setFrame({x, cell.origin.y, cw, ch});
        // Each digit centred in its box.
        for (const auto& digit : box->subviews()) {
            auto* text = dynamic_cast<GXTextControl*>(digit.get());
            pf::Size size = text ? text->renderedSize() : pf::Size{0, 0};
            digit->setFrame({(cw - size.width) * 0.5, (ch - size.height) * 0.5, size.width, size.height});
        }
        x += cw;
    }
}

std::string GXPairingPinControl::accessibilityLabel() const {
    return pf::format(GXLocalizedStringManager::accessibilityLocalizedStringForKey("PinCodeString").c_str(), _pin);
}
