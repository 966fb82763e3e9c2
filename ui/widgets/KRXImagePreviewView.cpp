#include "ui/widgets/KRXImagePreviewView.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/TransitionAnimation.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXNormalization.h"
#include "ui/controls/GXAsyncImageControl.h"
#include "ui/controls/GXReflectionControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXThemeInfo.h"

#include <algorithm>
#include <cmath>

namespace {
// The widest the picture is shown: 600 points of the 1080-line design.
double maximumPictureWidth() { return KRXNormToWidth(KRXNormFromWidth(600, 2)); }
}  // namespace

KRXImagePreviewView::KRXImagePreviewView() {
    _image = pf::make<GXAsyncImageControl>();
    _image->setPreferredImageSize(KRXNormFromSize({665, 720}, 1));
    addSubview(_image);
    _reflection = pf::make<GXReflectionControl>();
    _reflection->setFlipped(true);
    _reflection->setReflectionAmount(0);
    addSubview(_reflection);
    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        this, &KRXImagePreviewView::_imageLoaded, GXAsyncImageControlLoadedNotification, _image.get());
    _instructionsLabel = GXTextControl::textControl();
    addSubview(_instructionsLabel);
    _textWidth = KRXNormFromWidth(600, 2);
    auto fade = pf::TransitionAnimation::animation();
    fade->setType(kPFTransitionFade);
    fade->setDuration(GXThemeInfo::sharedTheme()->menuTransitionDuration());
    _image->setActions(pf::Value::dictionary({{"contents", pf::Value(pf::Ref<pf::Object>(fade))}}));
}

KRXImagePreviewView::~KRXImagePreviewView() { pf::NotificationCenter::defaultCenter()->removeObserver(this); }

void KRXImagePreviewView::setImageProxy(pf::IRef<GXImageProxy> proxy) {
    setImageProxyWithOffsetScale(std::move(proxy), {0, 0}, {1, 1});
}

void KRXImagePreviewView::setImageProxyWithOffsetScale(pf::IRef<GXImageProxy> proxy, pf::Point offset,
                                                       pf::Size scale) {
    _imageOffset = offset;
    _imageScale = scale;
    _image->setImage(nullptr);
    _image->setImageProxy(std::move(proxy));
    if (_image->active()) _image->loadImage();
}

void KRXImagePreviewView::setInstructionTextWithAttributes(const std::string& text, const pf::Value& attributes) {
    _instructionsLabel->setTextWithAttributes(text, attributes);
    if (active()) setNeedsLayout();
}

std::string KRXImagePreviewView::accessibilityLabel() const { return _instructionsLabel->accessibilityLabel(); }

pf::Size KRXImagePreviewView::sizeThatFits(pf::Size proposed) const {
    pf::Size current = bounds().size;
    if (proposed.width > current.width && proposed.height > current.height) return proposed;
    return current;
}

void KRXImagePreviewView::_imageLoaded(pf::Notification*) {
    _reflection->setImage(pf::Ref<KRXImage>(_image->image()));
    setNeedsLayout();
}

void KRXImagePreviewView::layoutSubcontrols() {
    KRXImage* picture = _image->image();
    if (!picture) return;
    const double W = bounds().size.width, H = bounds().size.height;
    double a = picture->aspectRatio();
    if (a == 0) a = 1;
    const double w0 = std::min(maximumPictureWidth(), picture->pixelBounds().size.width);
    const double h0 = w0 / a;
    const double amount = reflectionAmount();
    pf::Rect R = GXCenteredRectWithAspectRatio(a, w0 * _imageScale.width, h0 * _imageScale.height);
    R.origin.x = W / 2 - w0 / 2 + (w0 - R.size.width) / 2 + _imageOffset.x;
    R.origin.y = H / 2 - h0 / 2 + (h0 - R.size.height) / 2 + _imageOffset.y + R.size.height * amount / 2;
    R = R.integral();
    _image->setFrame(R);
    const double r = R.size.height * amount;
    _reflection->setFrame({R.origin.x, R.origin.y - r, R.size.width, r});

    const double tw = KRXNormToWidth(_textWidth);
    const double maxHeight = std::floor((H - R.size.height - r) / 2) - 0.08f * H;
    pf::Size T = _instructionsLabel->renderedSizeWithMaxSize({tw, maxHeight});
    pf::Rect label{(W - tw) / 2, R.origin.y - r + KRXNormToHeight(_textYOffset) - (T.height + 0.025f * H), tw,
                   T.height};
    _instructionsLabel->setFrame(label.integral());
}
