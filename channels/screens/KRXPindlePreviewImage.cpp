/*
 * Shows one banner picture with a logo and caption lines over it, and reports when the picture can
 * be shown. Setting a picture or a proxy swaps in a whole new image control; for a proxy the
 * banner also listens for that control's loaded notification. getReady() then either finds the
 * picture at hand or starts the load, and both ways lead to _becomeReady(), which posts
 * GXReadyNotification at most once. The frame has to be set before getReady() is called, because
 * the load uses the size laid out then. Captions are passed through to the overlay, which redraws
 * on each change.
 */
#include "channels/screens/KRXPindlePreviewImage.h"

#include "channels/screens/KRXFeedTextPlacement.h"
#include "media/images/GXImageProxy.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/PFColor.h"
#include "platform/services/KRXImage.h"
#include "ui/controls/GXAsyncImageControl.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXTextAttributes.h"

namespace {

pf::NotificationCenter& notifications() { return *pf::NotificationCenter::defaultCenter(); }

constexpr double kRightMargin = 10;
constexpr double kText1Y = 303;
constexpr double kText2Y = 279;
constexpr double kText3Y = 258;

pf::Value shadowed(pf::Value attributes) {
    const pf::Size offset = GXScaleSizeToScreen({-2, -2});
    attributes.setObjectForKey(pf::Value(pf::Ref<pf::Object>(PFColor::colorWithRGBA(0, 0, 0, 1))), GXShadowColorKey);
    attributes.setObjectForKey(pf::Value::dictionary({{"width", offset.width}, {"height", offset.height}}),
                               GXShadowOffsetKey);
    return attributes;
}

const pf::Value& headlineAttributes() {
    // Built on the first call and never deleted, so the returned reference stays valid to the end
    // of the process and no destructor runs at exit. The shadow offset is therefore scaled once,
    // with the screen scale of that first call.
    static const pf::Value* kept = new pf::Value(shadowed(GXTextAttributesForFontStyle(20, 2, GXColorWhite(), 0, 3)));
    return *kept;
}

const pf::Value& captionAttributes() {
    static const pf::Value* kept = new pf::Value(
        shadowed(GXTextAttributesForFontStyle(19, 1, PFColor::colorWithRGBA(1, 1, 1, 0.54).get(), 0, 3)));
    return *kept;
}

}  // namespace

KRXPindlePreviewImageOverLay::KRXPindlePreviewImageOverLay() { setContentMode(3); }

KRXPindlePreviewImageOverLay::~KRXPindlePreviewImageOverLay() = default;

void KRXPindlePreviewImageOverLay::setText1(std::optional<std::string> text) {
    _text1 = std::move(text);
    setNeedsDisplay();
}
void KRXPindlePreviewImageOverLay::setText2(std::optional<std::string> text) {
    _text2 = std::move(text);
    setNeedsDisplay();
}
void KRXPindlePreviewImageOverLay::setText3(std::optional<std::string> text) {
    _text3 = std::move(text);
    setNeedsDisplay();
}

KRXPindlePreviewImageOverLay::Placement KRXPindlePreviewImageOverLay::placement() const {
    // All three lines end at the same x, 10 units in from the right edge: they are measured back
    // from it, so a longer text grows to the left. Their heights are fixed at 303, 279 and 258, so
    // a line that is not set leaves its gap and the others do not move up.
    const double right = bounds().size.width - GXScaleWidthToScreen(kRightMargin);
    return {KRXFeedTextRectEndingAt(_text1, headlineAttributes(), right, GXScaleHeightToScreen(kText1Y)),
            KRXFeedTextRectEndingAt(_text2, captionAttributes(), right, GXScaleHeightToScreen(kText2Y)),
            KRXFeedTextRectEndingAt(_text3, captionAttributes(), right, GXScaleHeightToScreen(kText3Y))};
}

void KRXPindlePreviewImageOverLay::drawRect(const pf::Rect&, pf::GraphicsContext& context) {
    const Placement p = placement();
    KRXFeedDrawTextInRect(_text1, headlineAttributes(), p.text1, context);
    KRXFeedDrawTextInRect(_text2, captionAttributes(), p.text2, context);
    KRXFeedDrawTextInRect(_text3, captionAttributes(), p.text3, context);
}

KRXPindlePreviewImage::KRXPindlePreviewImage()
    : _imageControl(pf::make<GXAsyncImageControl>()),
      _logoControl(pf::make<GXAsyncImageControl>()),
      _overlay(pf::make<KRXPindlePreviewImageOverLay>()) {
    // The order of adding sets what covers what: picture, captions, logo. The two replace methods
    // keep it, one by inserting the new picture at index 0, the other by adding the new logo last.
    addSubview(_imageControl);
    addSubview(_overlay);
    addSubview(_logoControl);
}

KRXPindlePreviewImage::~KRXPindlePreviewImage() { notifications().removeObserver(this); }

KRXImage* KRXPindlePreviewImage::image() const { return _imageControl->image(); }
pf::IRef<GXImageProxy> KRXPindlePreviewImage::imageProxy() const { return _imageControl->imageProxy(); }
KRXImage* KRXPindlePreviewImage::logoImage() const { return _logoControl->image(); }
pf::IRef<GXImageProxy> KRXPindlePreviewImage::logoImageProxy() const { return _logoControl->imageProxy(); }

void KRXPindlePreviewImage::setImage(pf::Ref<KRXImage> image) {
    _replaceImageControl(GXAsyncImageControl::imageControlWithImage(std::move(image)), false);
}

void KRXPindlePreviewImage::setImageProxy(pf::IRef<GXImageProxy> proxy) {
    _replaceImageControl(GXAsyncImageControl::imageControlWithImageProxy(std::move(proxy)), true);
}

void KRXPindlePreviewImage::setLogoImage(pf::Ref<KRXImage> image) {
    _replaceLogoControl(GXAsyncImageControl::imageControlWithImage(std::move(image)));
}

void KRXPindlePreviewImage::setLogoImageProxy(pf::IRef<GXImageProxy> proxy) {
    _replaceLogoControl(GXAsyncImageControl::imageControlWithImageProxy(std::move(proxy)));
}

const std::optional<std::string>& KRXPindlePreviewImage::text1() const { return _overlay->text1(); }
void KRXPindlePreviewImage::setText1(std::optional<std::string> text) { _overlay->setText1(std::move(text)); }
const std::optional<std::string>& KRXPindlePreviewImage::text2() const { return _overlay->text2(); }
void KRXPindlePreviewImage::setText2(std::optional<std::string> text) { _overlay->setText2(std::move(text)); }
const std::optional<std::string>& KRXPindlePreviewImage::text3() const { return _overlay->text3(); }
void KRXPindlePreviewImage::setText3(std::optional<std::string> text) { _overlay->setText3(std::move(text)); }

void KRXPindlePreviewImage::_stopObservingImageControl() {
    if (!_observing) return;
    notifications().removeObserverNameObject(this, GXAsyncImageControlLoadedNotification, _imageControl.get());
    _observing = false;
}

void KRXPindlePreviewImage::_replaceImageControl(pf::Ref<GXAsyncImageControl> control, bool observe) {
    // This has to come before the member changes, since the registration is removed by naming the
    // control in _imageControl; after the swap it would name the new control and the old
    // registration would remain.
    _stopObservingImageControl();
    _imageControl->removeFromSuperview();
    _imageControl = std::move(control);
    _imageControl->setImageContentMode(0);
    _imageControl->setClipsToBounds(true);
    insertSubviewAtIndex(_imageControl, 0);
    if (observe) {
        // Registered here, before getReady() can start the load, so that even a load that ends at
        // once is heard.
        notifications().addObserverSelectorNameObject(this, &KRXPindlePreviewImage::_imageReady,
                                                      GXAsyncImageControlLoadedNotification, _imageControl.get());
        _observing = true;
    }
    setNeedsLayout();
}

void KRXPindlePreviewImage::_replaceLogoControl(pf::Ref<GXAsyncImageControl> control) {
    _logoControl->removeFromSuperview();
    _logoControl = std::move(control);
    addSubview(_logoControl);
    setNeedsLayout();
}

void KRXPindlePreviewImage::layoutSubcontrols() {
    const pf::Rect all{0, 0, bounds().size.width, bounds().size.height};
    _imageControl->setFrame(all);
    _overlay->setFrame(all);
    _logoControl->setFrame(GXScaleRectToScreen({302, 7, 27, 19}));
}

void KRXPindlePreviewImage::getReady() {
    if (_ready) return;
    // The picture is asked for at the size it will be shown at.
    layoutSubcontrols();
    // Becoming ready runs the observers inside this call, and one of them may release the banner;
    // this reference keeps it alive until the method returns.
    pf::Ref<KRXPindlePreviewImage> protectedThis(this);
    // A picture given as an image is at hand already: no load will announce it.
    if (_imageControl->image()) return _becomeReady();
    _imageControl->loadImage();
}

void KRXPindlePreviewImage::_imageReady(pf::Notification*) {
    pf::Ref<KRXPindlePreviewImage> protectedThis(this);
    _stopObservingImageControl();
    if (_imageControl->image()) _becomeReady();
}

void KRXPindlePreviewImage::_becomeReady() {
    if (_ready) return;
    _stopObservingImageControl();
    // Set before posting, because observers ask at once: the banner cycler's controller reacts by
    // cycling, which comes back to isReady() and would refuse the banner if it were still false.
    _ready = true;
    notifications().postNotificationNameObject(GXReadyNotification, this);
}
