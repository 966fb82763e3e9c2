/*
 * Draws a picture with a title over it and reports the picture's size as its own. The text and
 * image controls are created at once but join the view only when their first content is set.
 * Measuring and layout both go through imageSize, so they agree before and after the picture
 * loads.
 */
#include "channels/markupapps/KRXStampView.h"

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/PFColor.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXNormalization.h"
#include "ui/controls/GXAsyncImageControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/theme/GXTextAttributes.h"

#include <cmath>

KRXStampView::KRXStampView()
    : _textControl(GXTextControl::textControl()), _imageControl(pf::make<GXAsyncImageControl>()) {
    // A clear background lets the picture show around the letters.
    _textControl->setBackgroundColor(PFColor::colorWithRGBA(0, 0, 0, 0));
    setBackgroundColor(PFColor::colorWithRGBA(0, 0, 0, 0));
}

pf::Value KRXStampView::defaultTextAttributes() {
    return GXTextAttributesForFontStyle(13, 0, PFColor::colorWithRGBA(0.92, 0.92, 0.92, 1).get(), 2, 1);
}

pf::AttributedString* KRXStampView::text() const { return _textControl->attributedString(); }

void KRXStampView::setText(pf::Ref<pf::AttributedString> text) {
    if (!_textControl->superview()) addSubview(_textControl);
    _textControl->setAttributedString(std::move(text));
    setNeedsLayout();
}

GXImageProxy* KRXStampView::imageProxy() const { return _imageControl->imageProxy().get(); }

void KRXStampView::setImageProxy(pf::IRef<GXImageProxy> proxy) {
    // Goes in at the bottom, so the picture lies under the title whichever of the two is set
    // first.
    if (!_imageControl->superview()) insertSubviewAtIndex(_imageControl, 0);
    _imageControl->setImageProxy(std::move(proxy));
    // The parent is asked to lay out because a new picture can change the size this view reports.
    if (GXControl* parent = superview()) parent->setNeedsLayout();
}

void KRXStampView::setTextLeftMargin(double normalized) {
    _textLeftMargin = normalized;
    setNeedsLayout();
}

void KRXStampView::setPreferredImageSize(pf::Size normalized) {
    _preferredImageSize = normalized;
    setNeedsLayout();
}

// A loaded picture with an empty side counts as not loaded, and the expected size is used. That
// one is normalised and needs converting, while pixel bounds are returned as they are.
pf::Size KRXStampView::imageSize() const {
    if (KRXImage* image = _imageControl->image()) {
        const pf::Size pixels = image->pixelBounds().size;
        if (pixels.width > 0 && pixels.height > 0) return pixels;
    }
    return KRXNormToSize(_preferredImageSize);
}

pf::Size KRXStampView::sizeThatFits(pf::Size) const { return imageSize(); }

void KRXStampView::layoutSubcontrols() {
    const pf::Size image = imageSize();
    _imageControl->setFrame(pf::Rect(0, 0, image.width, image.height));
    if (!text()) return;
    const double margin = KRXNormToWidth(_textLeftMargin);
    const double width = bounds().size.width - margin;
    // The title may wrap to two lines and is at least half the available width: bounds of 200 with
    // a margin of 20 offer 180 and require 90.
    const pf::Size text = _textControl->renderedSizeWithMaxSizeMaxLinesMinWidth(pf::Size{width, image.height}, 2, width / 2);
    const double rise = image.height - text.height;
    // Centres the text on a whole offset when the rise is whole. An 80 high picture with 35 of
    // text leaves 45, so y is 23, with 22 above.
    _textControl->setFrame(pf::Rect(margin, rise - std::floor(rise / 2), frame().size.width - margin, text.height));
}
