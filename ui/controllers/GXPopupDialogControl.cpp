/*
 * Builds the frame of a dialog: one content control placed inside a gradient backdrop. Measuring
 * and layout both go through _computeFramesForSize, so the size the dialog asks for and the frames
 * it then applies come from the same arithmetic. Insets are stored normalised and converted to
 * points on each computation, while setters merely store and request a layout. Automatic dismissal
 * is answered by the handler if one is set, and otherwise goes to GXDialog under the stored
 * identifier.
 */
#include "ui/controllers/GXPopupDialogControl.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/services/ResolutionNormalization.h"
#include "ui/controllers/GXDialog.h"
#include "ui/controls/GXBackdropGradientControl.h"
#include "ui/core/window/GXWindow.h"

#include <algorithm>
#include <cmath>

namespace {

namespace RN = pf::ResolutionNormalization;

// Lengths are kept normalised and turned into points of the screen at each layout, so that an
// open dialog follows a change of the display's size.
double normalizedWidth(double designWidth) { return RN::normalizedFromWidth(designWidth); }
double normalizedHeight(double designHeight) { return RN::normalizedFromHeight(designHeight); }
double widthInPoints(double normalized) { return RN::widthInPoints(normalized, RN::Rounding::Nearest); }
double heightInPoints(double normalized) { return RN::heightInPoints(normalized, RN::Rounding::Nearest); }
double screenWidth(double designWidth) { return widthInPoints(normalizedWidth(designWidth)); }
double screenHeight(double designHeight) { return heightInPoints(normalizedHeight(designHeight)); }

pf::Value frameValue(const pf::Rect& r) {
    return pf::Value::dictionary({{"x", r.origin.x}, {"y", r.origin.y},
                                  {"width", r.size.width}, {"height", r.size.height}});
}

// Rounds outwards: the origin goes down and the far edge goes up, so the result covers the whole
// input. With x = 10.4 and w = 20.3 the edges become 10 and 31, a width of 21.
pf::Rect integral(double x, double y, double w, double h) {
    double x0 = std::floor(x), y0 = std::floor(y);
    return {x0, y0, std::ceil(x + w) - x0, std::ceil(y + h) - y0};
}

}  // namespace

GXPopupDialogControl::GXPopupDialogControl(std::string identifier)
    : _identifier(std::move(identifier)), _backdropControl(GXBackdropGradientControl::control()) {
    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        this, &GXPopupDialogControl::windowBoundsChanged, kGXWindowMaxBoundsChanged, nullptr);
    // Must be normalised, because _computeFramesForSize reads this inset back and converts it to
    // points itself.
    _backdropControl->setInsetSize({normalizedWidth(70), normalizedHeight(70)});
    addSubview(_backdropControl);
    _extraInsetSize = {normalizedWidth(43), normalizedHeight(43)};
    setAcceptsFocus(true);
}

GXPopupDialogControl::~GXPopupDialogControl() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
}

void GXPopupDialogControl::windowBoundsChanged(pf::Notification*) { windowMaxBoundsChanged(); }

void GXPopupDialogControl::setContentView(pf::Ref<GXControl> content) {
    if (content == _contentView) return;
    // The old content is detached while the member still refers to it. Passing null leaves the
    // backdrop alone.
    if (_contentView) _contentView->removeFromSuperview();
    _contentView = std::move(content);
    if (_contentView) addSubview(_contentView);
    setNeedsLayout();
}

void GXPopupDialogControl::setExtraInsetSize(pf::Size size) {
    _extraInsetSize = size;
    setNeedsLayout();
}

void GXPopupDialogControl::setAllowAutoDismissWithResult(bool, int64_t) {}

bool GXPopupDialogControl::autoDismiss() {
    if (_autoDismissHandler) {
        // Runs a copy, so a handler that replaces _autoDismissHandler or releases this control
        // does not destroy the function being executed.
        AutoDismissHandler handler = _autoDismissHandler;
        return handler();
    }
    GXDialog::dismissDialogWithIdentifier(_identifier);
    return true;
}

pf::Value GXPopupDialogControl::_computeFramesForSize(pf::Size size) const {
    pf::Size inset = _backdropControl->insetSize();
    double bw = widthInPoints(inset.width) + screenWidth(20);
    double bh = heightInPoints(inset.height) + screenHeight(20);
    // If one design unit were one point, bw would be 70 + 20 = 90 and ix 43 + 90 = 133. Flooring
    // keeps ix whole, so the later rounding does not move the content's origin.
    double ix = std::floor(widthInPoints(_extraInsetSize.width) + bw);
    double iy = std::floor(heightInPoints(_extraInsetSize.height) + bh);
    double maxW = screenWidth(1078), maxH = screenHeight(800);
    double cw = 0, ch = 0;
    if (_contentView) {
        // The cap applies to the dialog with its bw margins, but the content gets what is left
        // after the larger ix margins. In the same example the width is capped at 180 + 1078 =
        // 1258 and the content is offered 1258 - 266 = 992.
        double availableW = std::min(size.width, 2 * bw + std::floor(maxW));
        double availableH = std::min(size.height, 2 * bh + std::floor(maxH));
        pf::Size fits = _contentView->sizeThatFits({availableW - 2 * ix, availableH - 2 * iy});
        cw = fits.width;
        ch = fits.height;
    }
    pf::Rect content = integral(ix, iy, cw, ch);
    // Grows the content's rectangle by the insets on each side, which puts the backdrop at the
    // origin. Without content the size is just 2 * ix by 2 * iy.
    pf::Rect backdrop = integral(content.origin.x - ix, content.origin.y - iy,
                                 content.size.width + 2 * ix, content.size.height + 2 * iy);
    pf::Value frames = pf::Value::array();
    frames.append(pf::Value::dictionary({{"frame", frameValue(content)},
                                         {"view", pf::Value(_contentView)}}));
    frames.append(pf::Value::dictionary({{"frame", frameValue(backdrop)},
                                         {"view", pf::Value(pf::Ref<GXControl>(_backdropControl.get()))}}));
    return frames;
}

pf::Size GXPopupDialogControl::sizeThatFits(pf::Size size) const {
    return GXControl::computeSizeThatFitsControlFrames(_computeFramesForSize(size));
}

void GXPopupDialogControl::layoutSubcontrols() {
    GXControl::layoutSubcontrolsWithControlFrames(_computeFramesForSize(bounds().size));
}
