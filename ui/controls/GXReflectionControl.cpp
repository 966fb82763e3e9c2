/*
 * Provides two controls: one shows a picture as a faint, fading layer that can be mirrored, the
 * other keeps a bordered picture in proportion within its bounds. The first works wholly through
 * properties of its own layer: contents, visible part, transform and filter. The second hands its
 * settings to an inner image control and asks for a new layout when the picture changes.
 */
#include "ui/controls/GXReflectionControl.h"

#include "platform/graphics/GeometryValue.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/LayerFilter.h"
#include "platform/graphics/PFColor.h"
#include "platform/graphics/PFLayer.h"
#include "platform/services/KRXImage.h"
#include "ui/controls/GXImageControl.h"
#include "ui/core/theme/GXScaling.h"

#include <algorithm>

GXReflectionControl::GXReflectionControl() { setFlipped(true); }

GXReflectionControl::~GXReflectionControl() = default;

void GXReflectionControl::setImage(const pf::Ref<KRXImage>& image) {
    // A null image clears the layer's contents.
    layer()->setContents(image ? image->image() : nullptr);
}

void GXReflectionControl::setReflectionAmount(float amount) {
    // Amounts above 1 become 1, so the visible part never exceeds the picture. An amount of 0.3
    // shows the 30 percent of its height that starts at y = 0.
    _reflectionAmount = std::min(1.0f, amount);
    layer()->setContentsRect({0, 0, 1, _reflectionAmount});
}

// Transform and filter have to change together: mirroring swaps the layer's ends, so the gradient
// runs the other way when flipped to keep the stronger end on the same side.
void GXReflectionControl::setFlipped(bool flipped) {
    _flipped = flipped;
    if (flipped) {
        layer()->setTransform(pf::Transform3D::makeScale(1, -1, 1));
        layer()->setFilters(_reflectionFilters());
    } else {
        layer()->setTransform(pf::Transform3D::identity());
        layer()->setFilters(_generateFiltersFromTo(1, 0));
    }
}

// Multiplies the picture by white at 15 percent opacity at the start height, falling to fully
// transparent at the end height. Heights are given as 0 to 1.
pf::Value GXReflectionControl::_generateFiltersFromTo(float start, float end) {
    auto filter = pf::LayerFilter::filterWithType(pf::LayerFilter::kMultiplyGradient, "multiply");
    filter->setValueForKey(pf::Value(PFColor::colorWithRGBA(1, 1, 1, 0.15f)), "inputColor0");
    filter->setValueForKey(pf::Value(PFColor::colorWithRGBA(1, 1, 1, 0)), "inputColor1");
    filter->setValueForKey(pf::valueWithPoint({0, start}), "inputPoint0");
    filter->setValueForKey(pf::valueWithPoint({0, end}), "inputPoint1");
    return pf::Value::array({pf::Value(pf::Ref<pf::Object>(filter))});
}

const pf::Value& GXReflectionControl::_reflectionFilters() {
    // Built on first use and then shared by all flipped controls, so it must not be changed for a
    // single one.
    static const pf::Value filters = _generateFiltersFromTo(0, 1);
    return filters;
}

// Reflected image.

GXReflectedImageControl::GXReflectedImageControl() {
    _image = GXImageControl::imageControl();
    _image->layer()->setEdgeAntialiasingMask(15);
    setControls({_image});
}

GXReflectedImageControl::~GXReflectedImageControl() = default;

void GXReflectedImageControl::setImage(pf::Ref<KRXImage> image) {
    _image->setImage(std::move(image));
    // The new picture may have another aspect ratio, and the inner frame depends on it.
    setNeedsLayout();
}

void GXReflectedImageControl::setImageAsContents(pf::Ref<KRXImage> image) {
    _image->setImageAsContents(std::move(image));
    setNeedsLayout();
}

KRXImage* GXReflectedImageControl::image() const { return _image->image(); }

void GXReflectedImageControl::setAutomaticDownsample(bool downsample) {
    _image->setAutomaticDownsample(downsample);
}

bool GXReflectedImageControl::automaticDownsample() const { return _image->automaticDownsample(); }

float GXReflectedImageControl::imageBorderWidth() const { return float(_image->layer()->borderWidth()); }

void GXReflectedImageControl::setImageBorderWidth(float width) { _image->layer()->setBorderWidth(width); }

PFColor* GXReflectedImageControl::imageBorderColor() const { return _image->layer()->borderColor(); }

void GXReflectedImageControl::setImageBorderColor(pf::Ref<PFColor> color) {
    _image->layer()->setBorderColor(std::move(color));
}

void GXReflectedImageControl::setReflectionOffset(float offset) {
    _offset = offset;
    setNeedsLayout();
}

void GXReflectedImageControl::layoutSubcontrols() {
    const double W = bounds().size.width, H = bounds().size.height;
    // The picture's own ratio: the image control's single-precision one would lose a point.
    double aspect = _image->image() ? _image->image()->aspectRatio() : 0;
    pf::Rect r = GXCenteredRectWithAspectRatio(aspect, W, H);
    // Takes x and the size from the centred rectangle but sets y so that the picture ends exactly
    // at H. A 200 by 200 picture in bounds of 200 by 300 gets y = 100, not the centred 50.
    _image->setFrame({r.origin.x, H - r.size.height, r.size.width, r.size.height});
}
