/*
 * Lays out a picture, an overlay, instructions and progress controls around one picture box.
 * Setters store their values and ask for a new layout only while the pane is active; activation
 * asks for one in any case, so changes made off screen are not lost. A picture given through a
 * proxy arrives later, and its loaded notification triggers the layout. Nothing is placed until
 * there is a picture, because its aspect ratio sets the height of the box that the image and
 * progress controls are measured from.
 */
#include "apps/settings/SettingsPreviewView.h"

#include "media/images/GXImageProxy.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/TransitionAnimation.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXNormalization.h"
#include "ui/controls/GXAsyncImageControl.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXProgressBarWidget.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/accessibility/GXAXJoinLabels.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXThemeInfo.h"

namespace {

// These lengths are in units of the 720 reference design and pass through design() before they are
// stored.
constexpr double kImageSide = 434;
constexpr double kImageOriginX = 308;
constexpr double kInstructionWidthIncrease = 200;

// Turns a design length into a normalised one. layoutSubcontrols() converts it back with
// KRXNormToWidth(), so the stored lengths do not depend on the screen's resolution.
double design(double length) { return KRXNormFromWidth(length, kKRXReferenceResolution720); }

void crossFadeContents(GXControl& control) {
    auto fade = pf::TransitionAnimation::animation();
    fade->setType(kPFTransitionFade);
    fade->setDuration(GXThemeInfo::sharedTheme()->menuTransitionDuration());
    // Actions already set on the control are kept, and only the "contents" entry is replaced.
    // Values that are not a dictionary give way to a new one.
    pf::Value actions = control.actions().isDictionary() ? control.actions() : pf::Value::dictionary();
    actions.setObjectForKey(pf::Value(pf::Ref<pf::Object>(fade)), "contents");
    control.setActions(actions);
}

}  // namespace

pf::IRef<GXImageProxy> SettingsPreviewView::defaultProductImageProxy() {
    pf::Ref<pf::Object> proxy = GXThemeInfo::sharedTheme()->localContentProviderImageProxy();
    // The theme returns a plain object, so the cast checks that it really is an image proxy;
    // otherwise there is no default picture. The interface pointer is taken before the reference
    // is moved, and the result carries both.
    auto* image = dynamic_cast<GXImageProxy*>(proxy.get());
    if (!image) return nullptr;
    return pf::IRef<GXImageProxy>(std::move(proxy), image);
}

SettingsPreviewView::SettingsPreviewView()
    : _image(pf::make<GXAsyncImageControl>()),
      _overlayControl(pf::make<GXImageControl>()),
      _progressLabel(pf::make<GXTextControl>()),
      _progressBar(pf::make<GXProgressBarWidget>()),
      _previewImageWidth(design(kImageSide)),
      _previewImageOriginX(design(kImageOriginX)),
      _instructionTextWidthIncreaseAmount(design(kInstructionWidthIncrease)),
      _instructionsLabel(pf::make<GXTextControl>()) {
    addSubview(_image);
    addSubview(_overlayControl);
    addSubview(_instructionsLabel);
    addSubview(_progressLabel);
    addSubview(_progressBar);
    _image->setPreferredImageSize(KRXNormFromSize({kImageSide, kImageSide}, kKRXReferenceResolution720));
    _progressLabel->setHidden(true);
    _progressBar->setHidden(true);
    crossFadeContents(*_image);
    crossFadeContents(*_overlayControl);
    // Registered before the first proxy is set, so that even an immediate load would be noticed.
    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        this, &SettingsPreviewView::_imageLoaded, GXAsyncImageControlLoadedNotification, _image.get());
    setImageProxy(defaultProductImageProxy());
}

SettingsPreviewView::~SettingsPreviewView() { pf::NotificationCenter::defaultCenter()->removeObserver(this); }

void SettingsPreviewView::setImageProxyWithOffsetScale(pf::IRef<GXImageProxy> proxy, pf::Point offset, pf::Size scale) {
    _imageOffset = offset;
    _imageScale = scale;
    // The old picture is cleared before the new proxy is set, so it is not shown with the new
    // offset and scale. No layout is requested here, because _imageLoaded() does that once the
    // picture arrives.
    _image->setImage(nullptr);
    _image->setImageProxy(std::move(proxy));
    if (_image->active()) _image->loadImage();
}

void SettingsPreviewView::setImageWithOffsetScale(pf::Ref<KRXImage> image, pf::Point offset, pf::Size scale) {
    _imageOffset = offset;
    _imageScale = scale;
    // The proxy is dropped first, so that the given picture is the control's only source.
    _image->setImageProxy(nullptr);
    _image->setImage(std::move(image));
    layOutAgainWhenActive();
}

void SettingsPreviewView::setOverlayImageWithOffsetScale(pf::Ref<KRXImage> image, pf::Point offset, pf::Size scale) {
    _overlayOffset = offset;
    _overlayScale = scale;
    _overlayControl->setImage(std::move(image));
    layOutAgainWhenActive();
}

void SettingsPreviewView::setInstructionTextWithAttributes(std::optional<std::string> text, const pf::Value& attributes) {
    if (text)
        _instructionsLabel->setTextWithAttributes(*text, attributes);
    else
        _instructionsLabel->setAttributedString(nullptr);
    layOutAgainWhenActive();
}

void SettingsPreviewView::setProgressLabelWithAttributes(const std::string& text, const pf::Value& attributes) {
    _progressLabel->setTextWithAttributes(text, attributes);
    layOutAgainWhenActive();
}

void SettingsPreviewView::setProgressPercentage(float percentage) { _progressBar->setPercentage(percentage); }

// The label answers for the bar too, since the constructor and setProgressHidden() set both alike.
bool SettingsPreviewView::isProgressHidden() const { return _progressLabel->isHidden(); }

// Needs no new layout, because layoutSubcontrols() places the label and bar even while they are
// hidden.
void SettingsPreviewView::setProgressHidden(bool hidden) {
    _progressLabel->setHidden(hidden);
    _progressBar->setHidden(hidden);
}

void SettingsPreviewView::setPreviewImageWidth(double width) {
    _previewImageWidth = width;
    layOutAgainWhenActive();
}

void SettingsPreviewView::setPreviewImageOriginX(double x) {
    _previewImageOriginX = x;
    layOutAgainWhenActive();
}

void SettingsPreviewView::setInstructionTextWidthIncreaseAmount(double amount) {
    _instructionTextWidthIncreaseAmount = amount;
    layOutAgainWhenActive();
}

void SettingsPreviewView::_imageLoaded(pf::Notification*) { layOutAgainWhenActive(); }

void SettingsPreviewView::layOutAgainWhenActive() {
    // Skipping the request while inactive loses nothing, because controlWasActivated() always
    // makes one.
    if (active()) setNeedsLayout();
}

void SettingsPreviewView::controlWasActivated() {
    GXControl::controlWasActivated();
    // What was set while off screen is laid out now.
    setNeedsLayout();
}

void SettingsPreviewView::layoutSubcontrols() {
    GXControl::layoutSubcontrols();
    KRXImage* picture = _image->image();
    // Without a picture every frame stays as it was, including those of the overlay and the texts.
    if (!picture) return;
    const pf::Size bounds = this->bounds().size;
    const double w = bounds.width, h = bounds.height;
    const double W = KRXNormToWidth(_previewImageWidth);
    const double X0 = KRXNormToWidth(_previewImageOriginX);

    double ratio = picture->aspectRatio();
    // A ratio of 0 would divide by zero below, so such a picture is treated as square.
    if (ratio == 0) ratio = 1;
    const double boxHeight = W / ratio;
    // The box is centred vertically, and y grows upwards. With W = 434, a ratio of 1 and h = 720,
    // the box is 434 high and its bottom is at 360 - 217 = 143; a ratio of 2 makes it 217 high
    // with its bottom at 251.5.
    const double boxBottom = h / 2 - boxHeight / 2;

    // Only the size of this rectangle is used; the frame is centred in the box and then shifted by
    // the offset. A square picture scaled by 0.5 in a box of 434 measures 217, leaving 108.5 on
    // each side before rounding.
    pf::Rect fitted = GXCenteredRectWithAspectRatio(ratio, W * _imageScale.width, boxHeight * _imageScale.height);
    double iw = fitted.size.width, ih = fitted.size.height;
    _image->setFrame(pf::Rect(X0 + (W - iw) / 2 + _imageOffset.x, boxBottom + (boxHeight - ih) / 2 + _imageOffset.y, iw, ih)
                         .integral());

    if (_overlayControl->image()) {
        // The overlay is measured against the whole pane, not the picture box: at most 65 % of its
        // width and all of its height at scale 1. An x offset of 0.1 in a pane 1280 wide puts its
        // left edge at 128.
        pf::Rect overlay = GXCenteredRectWithAspectRatio(_overlayControl->aspectRatio(), 0.65 * w * _overlayScale.width,
                                                         h * _overlayScale.height);
        _overlayControl->setFrame(
            pf::Rect(w * _overlayOffset.x, h * _overlayOffset.y, overlay.size.width, overlay.size.height).integral());
    } else {
        _overlayControl->setFrame(pf::Rect());
    }

    if (_instructionsLabel->attributedString()) {
        // The text may be wider than the picture box by the increase amount, yet it stays centred
        // on the box, so the extra width spreads equally to both sides.
        pf::Size size = _instructionsLabel->renderedSizeWithMaxSize({W + KRXNormToWidth(_instructionTextWidthIncreaseAmount), boxHeight});
        // Its top edge at 30 % of the pane's height.
        _instructionsLabel->setFrame(pf::Rect(X0 + (W - size.width) / 2, 0.3 * h - size.height, size.width, size.height).integral());
    }

    pf::Size progress = _progressLabel->renderedSizeWithMaxSize({W, boxHeight});
    // The label hangs directly below the box and the bar below the label, so a taller label pushes
    // the bar down. With W = 434 the gap between them is about 13 and the bar about 29.5 high.
    const double progressY = boxBottom - progress.height;
    _progressLabel->setFrame(pf::Rect(X0 + (W - progress.width) / 2, progressY, progress.width, progress.height).integral());
    const double barHeight = 0.068 * W;
    _progressBar->setFrame(pf::Rect(X0, progressY - 0.03 * W - barHeight, W, barHeight).integral());
}

pf::Size SettingsPreviewView::sizeThatFits(pf::Size proposed) const {
    pf::Size current = bounds().size;
    // Both sides must be larger: with bounds of 500 by 400, a proposal of 600 by 300 still gives
    // 500 by 400.
    if (proposed.width > current.width && proposed.height > current.height) return proposed;
    return current;
}

std::string SettingsPreviewView::accessibilityLabel() const {
    std::string instructions = _instructionsLabel->accessibilityLabel();
    // Hidden progress text is left out, so it is not spoken while it cannot be seen.
    if (_progressLabel->isHidden()) return instructions;
    return GXAXJoinLabels(instructions, _progressLabel->accessibilityLabel());
}
