/*
 * Lays out a picture with two texts in one of two ways, chosen by whether there is a message. With
 * a message, the picture is sized from an inset area and the texts are placed around the message's
 * position. Without one, the picture has the pane to itself and follows the height factor and
 * position values. The setters for those values request a layout, which reads them afresh.
 */
#include "ui/controls/GXIconPreviewController.h"

#include "platform/graphics/AttributedString.h"
#include "platform/services/KRXImage.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/accessibility/GXAXJoinLabels.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXTextAttributes.h"

#include <cmath>

// The three children exist for the control's whole life, so the setters and the layout use them
// without null checks.
GXIconPreviewController::GXIconPreviewController() {
    _message = GXTextControl::textControl();
    _instruction = GXTextControl::textControl();
    _image = GXImageControl::imageControl();
    addSubview(_message);
    addSubview(_instruction);
    addSubview(_image);
}

GXIconPreviewController::~GXIconPreviewController() = default;

void GXIconPreviewController::setMessage(const std::string& message) {
    _message->setTextWithAttributes(message, GXTextAttributesForFontStyle(20, 0, nullptr, 2, 1));
}

void GXIconPreviewController::setInstructions(const std::string& instructions) {
    _instruction->setTextWithAttributes(instructions, GXTextAttributesForFontStyle(18, 1, nullptr, 2, 1));
}

void GXIconPreviewController::setImage(pf::Ref<KRXImage> image) { _image->setImage(std::move(image)); }

void GXIconPreviewController::setIconHeightFactor(float factor) {
    _iconHeightFactor = factor;
    setNeedsLayout();
}

void GXIconPreviewController::setIconHorizontalPosition(float position) {
    _horizontalPosition = position;
    setNeedsLayout();
}

void GXIconPreviewController::setIconVerticalPosition(float position) {
    _verticalPosition = position;
    setNeedsLayout();
}

void GXIconPreviewController::setMessageVerticalPosition(float position) {
    _messageVerticalPosition = position;
    setNeedsLayout();
}

void GXIconPreviewController::layoutSubcontrols() {
    const double W = bounds().size.width, H = bounds().size.height;
    const double c = W / 6 * 5;
    // Insets are shares of c, five sixths of the width. A pane 1200 wide gives c 1000, so the area
    // starts at 130 and is 740 wide before the shift that follows.
    pf::Rect inner(0.13 * c, 0.05 * H, c - 0.26 * c, H - 0.1 * H);
    inner.origin.x += std::ceil(0.1 * inner.size.width);
    inner.origin.y += std::ceil(0.02 * inner.size.height);
    const double ix = inner.origin.x, iy = inner.origin.y, iw = inner.size.width, ih = inner.size.height;

    const pf::AttributedString* message = _message->attributedString();
    // Only the message is tested: instructions alone do not select the text layout. In this branch
    // the icon's height factor and its two positions have no effect.
    if (message && !message->string().empty()) {
        double side = 0.4 * ih;
        KRXImage* image = _image->image();
        // With no image the aspect is 0, so the frame collapses to no width.
        double aspect = image ? image->aspectRatio() : 0;
        _image->setFrame(pf::Rect(ix + (iw - side) / 2, iy + (ih - side) / 2, aspect * side, side).integral());
        pf::Size m = _message->renderedSizeWithMaxSize({iw, ih});
        double messageY = std::round((ih - m.height) * _messageVerticalPosition);
        _message->setFrame({std::round(ix + (iw - m.width) / 2), messageY, m.width, m.height});
        pf::Size n = _instruction->renderedSizeWithMaxSize({iw, ih});
        _instruction->setFrame({std::round(ix + (iw - n.width) / 2), std::round(messageY - n.height), n.width,
                                n.height});
        return;
    }
    pf::Rect icon;
    if (_iconHeightFactor > 0) {
        double h = H * _iconHeightFactor;
        double w = _image->aspectRatio() * h;
        // The positions are shares of the free space, not of the pane. With W 1000 and w 200, 0
        // puts the icon at 0, 0.5 at 400 and 1 at 800, flush with the far edge; values outside 0
        // to 1 push it out of the pane.
        icon = pf::Rect(_horizontalPosition * (W - w), _verticalPosition * (H - h), w, h);
    } else {
        // The default height factor of 0 ends up here, where the helper picks the size and the
        // position values are not used.
        icon = GXCenteredRectWithAspectRatio(c / H, c, H);
        icon.origin.y -= 0.15 * icon.size.height;
    }
    _image->setFrame(icon.integral());
}

std::string GXIconPreviewController::accessibilityLabel() const {
    return GXAXJoinLabels({_image->accessibilityLabel(), _message->accessibilityLabel(),
                           _instruction->accessibilityLabel()});
}
