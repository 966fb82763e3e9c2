/*
 * Shows a picture either by painting it in drawRect() or by giving its bitmap straight to the
 * layer; _renderingImage records which. The picture comes from the caller, from a proxy that is
 * asked on demand, or from a notification carrying an awaited identifier. Proxy pictures are
 * dropped on deactivation and fetched again on activation. Tint and dimming are layer filters,
 * kept apart from the picture. The later classes build on this with pictures chosen by focus,
 * stretchable pictures and a fixed-size menu picture.
 */
#include "ui/controls/GXImageControl.h"

#include "media/images/GXImageNotifications.h"
#include "media/images/GXImageProxy.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/LayerFilter.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "platform/graphics/PFColor.h"
#include "platform/graphics/PFLayer.h"
#include "platform/services/KRXImage.h"
#include "ui/core/theme/GXScaling.h"

#include <cmath>

namespace {

// _existingFiltersWithoutTint() finds the tint by this name, so the filter must be created with
// it.
constexpr const char* kTintFilterName = "tint";

pf::Ref<pf::LayerFilter> multiplyFilter(const std::string& name, const pf::Ref<PFColor>& color) {
    auto filter = pf::LayerFilter::filterWithType(pf::LayerFilter::kMultiplyColor, name);
    filter->setValueForKey(pf::Value(color), "inputColor");
    return filter;
}

// Shared by every dimmed control; made on first use, on the main thread.
const pf::Ref<pf::LayerFilter>& dimmingFilter() {
    // One filter object serves all dimmed controls, so changing its colour in one place would
    // change it in all of them.
    static const pf::Ref<pf::LayerFilter> filter =
        multiplyFilter("dim", PFColor::colorWithRGBA(0.53, 0.53, 0.53, 1.0));
    return filter;
}

}  // namespace

pf::Ref<GXImageControl> GXImageControl::imageControl() { return pf::make<GXImageControl>(); }

// Ends any wait for artwork still registered, so that no notification is delivered to a destroyed
// control.
GXImageControl::~GXImageControl() { pf::NotificationCenter::defaultCenter()->removeObserver(this); }

// Selects painting: the bitmap appears at the next drawing pass, with the content mode's transform
// applied.
void GXImageControl::setImage(pf::Ref<KRXImage> image) {
    _image = std::move(image);
    _renderingImage = true;
    setNeedsDisplay();
}

void GXImageControl::showContents() {
    layer()->setContents(_image ? _image->image() : nullptr);
}

void GXImageControl::setImageAsContents(pf::Ref<KRXImage> image) {
    _image = std::move(image);
    // With the flag off, drawRect() leaves the picture alone and the layer shows the bitmap
    // itself.
    _renderingImage = false;
    showContents();
}

void GXImageControl::setImageProxy(pf::IRef<GXImageProxy> proxy) {
    _imageProxy = std::move(proxy);
    // _loadImage() returns early while a picture is held, so the old one has to go before the new
    // proxy is asked.
    _image = nullptr;
    _renderingImage = true;
    _loadImage();
}

void GXImageControl::setImageProxyAsContents(pf::IRef<GXImageProxy> proxy) {
    _imageProxy = std::move(proxy);
    _image = nullptr;
    _renderingImage = false;
    _loadImage();
}

pf::Size GXImageControl::pixelBounds() const {
    return _image ? _image->pixelBounds().size : pf::Size{};
}

// Shrinks but never enlarges. The height is limited first and the width after it, using the
// reduced size: 400 by 200 in a 100 by 100 space becomes 200 by 100, then 100 by 50.
pf::Size GXImageControl::sizeThatReallyFitsMaintainingAspectRatio(pf::Size maximum) const {
    pf::Size size = pixelBounds();
    if (size.height > maximum.height && size.height > 0) {
        size.width = size.width * maximum.height / size.height;
        size.height = maximum.height;
    }
    if (size.width > maximum.width && size.width > 0) {
        size.height = size.height * maximum.width / size.width;
        size.width = maximum.width;
    }
    return {std::round(size.width), std::round(size.height)};
}

double GXImageControl::aspectRatio() const { return _image ? float(_image->aspectRatio()) : 0; }

void GXImageControl::_loadImage() {
    if (_image || !_imageProxy) return;
    _image = _imageProxy->imageForImageSize(GXImageSizeDefault);
    if (_renderingImage)
        setNeedsDisplay();
    else
        showContents();
}

void GXImageControl::_unloadImage() {
    _image = nullptr;
    // In rendering mode the last picture stays in the layer until the next drawing pass.
    if (!_renderingImage) layer()->setContents(nullptr);
}

void GXImageControl::setAutomaticDownsample(bool downsample) {
    if (downsample == _autoDownsample) return;
    _autoDownsample = downsample;
    setContentMode(downsample ? 3 : 0);
    // Removes a bitmap set under the previous mode. The switch also turns a control that used
    // layer contents into a painting one.
    layer()->setContents(nullptr);
    _renderingImage = true;
    setNeedsDisplay();
}

void GXImageControl::setArtworkIdentifier(std::optional<std::string> identifier) {
    auto center = pf::NotificationCenter::defaultCenter();
    bool wasWaiting = _artworkIdentifier.has_value();
    _artworkIdentifier = std::move(identifier);
    // Registers only when going from no identifier to one. Replacing one identifier with another
    // keeps the existing registration, so a notification still arrives once.
    if (_artworkIdentifier && !wasWaiting)
        center->addObserverSelectorNameObject(this, &GXImageControl::_imageUpdated, GXImageUpdated,
                                              nullptr);
    else if (!_artworkIdentifier)
        center->removeObserverNameObject(this, GXImageUpdated, nullptr);
}

void GXImageControl::_imageUpdated(pf::Notification* notification) {
    const pf::Value& info = notification->userInfo();
    const pf::Value& id = info[GXImageIDKey];
    // The observer is registered for images in general, so notifications for other identifiers
    // arrive too and are dropped here.
    if (!_artworkIdentifier || !id.isString() || id.stringValue() != *_artworkIdentifier) return;
    setImage(info[GXImageKey].objectValueAs<KRXImage>());
    // The wait is for one picture: clearing the identifier also unregisters the observer.
    setArtworkIdentifier(std::nullopt);
}

pf::Size GXImageControl::sizeThatFits(pf::Size proposed) const {
    if (!_image) return {};
    if (!_sizeIgnoresPixelBounds) return pixelBounds();
    double w = proposed.width, h = proposed.height;
    if (w == 0 || h == 0) return GXControl::sizeThatFits(proposed);
    // Uses the full proposed height and caps the width. For 300 by 100, a picture of aspect 2 gets
    // 200 by 100, and one of aspect 4 is held to 300 by 100.
    return {std::round(h * std::min(aspectRatio(), w / h)), h};
}

void GXImageControl::controlWasActivated() {
    GXControl::controlWasActivated();
    if (_imageProxy) _loadImage();
}

void GXImageControl::controlWasDeactivated() {
    GXControl::controlWasDeactivated();
    // Only a picture that a proxy can supply again is released; one set directly stays.
    if (_imageProxy) _unloadImage();
}

void GXImageControl::windowMaxBoundsChanged() {
    if (!_imageProxy) return;
    // The unload must come first, since _loadImage() would otherwise keep the present picture and
    // not ask the proxy again.
    _unloadImage();
    _loadImage();
}

std::string GXImageControl::accessibilityLabel() const {
    std::string label = _image ? _image->accessibilityLabel() : std::string();
    return label.empty() ? GXControl::accessibilityLabel() : label;
}

void GXImageControl::tintColorDidChange() {
    // Once set, the flag stays on, and from then on drawRect() refreshes the tint filter at every
    // pass.
    _didSetPanoraTint = true;
    setNeedsDisplay();
}

// Drops the first filter named as the tint and keeps the rest in order. Without this each redraw
// would add another multiply and darken the picture further.
pf::Value GXImageControl::_existingFiltersWithoutTint() const {
    pf::Value filters = layer()->filters();
    pf::Value kept = pf::Value::array();
    bool removed = false;
    for (const auto& entry : filters.arrayValue()) {
        auto filter = entry.objectValueAs<pf::LayerFilter>();
        if (!removed && filter && filter->name() == kTintFilterName) {
            removed = true;
            continue;
        }
        kept.append(entry);
    }
    return kept;
}

void GXImageControl::drawRect(const pf::Rect&, pf::GraphicsContext& context) {
    if (_renderingImage && _image && _image->image()) {
        const pf::Image& bitmap = *_image->image();
        double w = bitmap.width(), h = bitmap.height();
        // The transform fits the bitmap to the content mode, which is why the drawing below uses
        // the bitmap's own size.
        context.concat(contentModeTransformForSize({w, h}));
        context.setInterpolationQuality(pf::InterpolationQuality::High);
        context.drawImage(bitmap, {0, 0, w, h});
    }
    if (_didSetPanoraTint) {
        pf::Value filters = _existingFiltersWithoutTint();
        pf::Ref<PFColor> tint(tintColor());
        filters.append(pf::Value(multiplyFilter(kTintFilterName, tint)));
        layer()->setFilters(filters);
    }
}

// Focusable images.

GXFocusableImageControl::~GXFocusableImageControl() = default;

void GXFocusableImageControl::setFocusedImage(pf::Ref<KRXImage> image) {
    _focusedImage = std::move(image);
    _updateImage();
}

void GXFocusableImageControl::setUnfocusedImage(pf::Ref<KRXImage> image) {
    _unfocusedImage = std::move(image);
    _updateImage();
}

void GXFocusableImageControl::setDisabledImage(pf::Ref<KRXImage> image) {
    _disabledImage = std::move(image);
    _updateImage();
}

void GXFocusableImageControl::setDisabled(bool disabled) {
    if (disabled == _disabled) return;
    _disabled = disabled;
    _updateImage();
}

void GXFocusableImageControl::setDimsWhenDisabled(bool dims) {
    if (dims == _dimsWhenDisabled) return;
    _dimsWhenDisabled = dims;
    _updateImage();
}

void GXFocusableImageControl::_updateImage() {
    // The separate disabled picture is used only when dimming is off. With dimming on, a disabled
    // control keeps its focused or unfocused picture.
    if (_disabled && !_dimsWhenDisabled)
        setImage(_disabledImage);
    else
        setImage(isFocused() ? _focusedImage : _unfocusedImage);
    _updateDim();
}

void GXFocusableImageControl::_updateDim() {
    // Replaces the whole filter list, a tint included. The redraw that setImage() has just
    // requested puts the tint back.
    if (_disabled)
        layer()->setFilters(pf::Value::array({pf::Value(dimmingFilter())}));
    else
        layer()->setFilters(pf::Value());
}

void GXFocusableImageControl::controlWasFocused() {
    GXImageControl::controlWasFocused();
    // While disabled, focus changes leave the picture alone; enabling the control calls
    // _updateImage(), which reads the focus state of that moment.
    if (!_disabled) _updateImage();
}

void GXFocusableImageControl::controlWasUnfocused() {
    GXImageControl::controlWasUnfocused();
    if (!_disabled) _updateImage();
}

pf::Ref<pf::Object> GXFocusableImageControl::preferredActionForKey(std::string_view key) {
    // Exchanging one bitmap for another fades over 0.2 seconds; other keys keep the inherited
    // action.
    if (key != "contents") return GXImageControl::preferredActionForKey(key);
    auto fade = PFBasicAnimation::animationWithKeyPath("contents");
    fade->setDuration(0.2);
    return fade;
}

// Stretchable images.

KRXImageControl::~KRXImageControl() = default;

void KRXImageControl::setImage(pf::Ref<KRXImage> image) {
    _image = std::move(image);
    layer()->setContents(_image ? _image->image() : nullptr);
    // The stretch area is stored in fractions of the picture's size, so the same insets give other
    // values for a new picture.
    _updateContentsCenter();
}

double KRXImageControl::aspectRatio() const { return _image ? _image->aspectRatio() : 0; }

void KRXImageControl::setCapInsets(const KRXEdgeInsets& insets) {
    _capInsets = insets;
    _updateContentsCenter();
}

void KRXImageControl::_updateContentsCenter() {
    // Without a picture the insets just wait in _capInsets, and the next setImage() applies them.
    if (!_image) return;
    pf::Size size = _image->pixelBounds().size;
    double w = size.width, h = size.height;
    if (w <= 0 || h <= 0) return;
    const KRXEdgeInsets& i = _capInsets;
    // Turns insets in pixels into the part that stretches. A 40 by 20 picture with 10 at left and
    // right and 5 at top and bottom gives 0.25, 0.25, 0.5, 0.5, so the borders keep their size.
    layer()->setContentsCenter({i.left / w, i.top / h, (w - i.left - i.right) / w,
                                (h - i.top - i.bottom) / h});
}

// The main menu's picture.

GXMainMenuImageControl::~GXMainMenuImageControl() = default;

void GXMainMenuImageControl::setImageProxy(pf::IRef<GXImageProxy> proxy) {
    // Each call replaces the child control, so nothing of the former picture or its proxy carries
    // over.
    if (_content) _content->removeFromSuperview();
    _content = GXImageControl::imageControl();
    _content->setContentMode(1);
    _content->setImageProxy(std::move(proxy));
    addSubview(_content);
    setNeedsLayout();
}

void GXMainMenuImageControl::layoutSubcontrols() {
    GXControl::layoutSubcontrols();
    if (!_content) return;
    pf::Size size = GXScaleSizeToScreen({264, 185});
    _content->setBounds({0, 0, size.width, size.height});
    // Pins the middle of the child's edge at y 0 to the middle of this control's edge at y 0, so
    // the picture stays centred across at any width.
    _content->setAnchorPoint({0.5, 0});
    _content->setCenter({bounds().size.width / 2, 0});
    // Halving the width can give fractions, so the finished frame is moved to whole units. This
    // has to come last, as the frame follows from the bounds, anchor and centre set above.
    _content->setFrame(_content->frame().integral());
}
