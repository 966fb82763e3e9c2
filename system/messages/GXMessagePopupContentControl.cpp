#include "system/messages/GXMessagePopupContentControl.h"

#include "platform/services/KRXImage.h"
#include "platform/services/KRXNormalization.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXMessageButton.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/accessibility/GXAXJoinLabels.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXTextAttributes.h"

#include <cmath>

namespace {

// Lengths of the 1920 x 1080 design on this screen.
double nw(double v) { return KRXNormToWidth(KRXNormFromWidth(v, kKRXReferenceResolution1080)); }
double nh(double v) { return KRXNormToHeight(KRXNormFromHeight(v, kKRXReferenceResolution1080)); }

pf::Value frameEntry(GXControl* control, double x, double y, double w, double h) {
    pf::Value entry = pf::Value::dictionary(
        {{"frame", pf::Value::dictionary({{"x", x}, {"y", y}, {"width", w}, {"height", h}})}});
    if (control) entry.setObjectForKey(pf::Value(pf::Ref<pf::Object>(control)), "view");
    return entry;
}

}  // namespace

GXMessagePopupContentControl::GXMessagePopupContentControl() {
    _titleControl = GXTextControl::textControl();
    _textControl = GXTextControl::textControl();
    _imageControl = pf::make<GXImageControl>();
    addSubview(_titleControl);
    addSubview(_textControl);
    addSubview(_imageControl);
    setStyle(0);
    setAcceptsFocus(true);
}

GXMessagePopupContentControl::~GXMessagePopupContentControl() = default;

std::string GXMessagePopupContentControl::title() const { return _titleControl->text(); }

void GXMessagePopupContentControl::setTitle(const std::string& title) {
    _titleControl->setTextWithAttributes(title, GXShadowlessTextAttributesForFontStyle(30, 0, nullptr, 0, 3));
    setNeedsLayout();
}

std::string GXMessagePopupContentControl::text() const { return _textControl->text(); }

void GXMessagePopupContentControl::setText(const std::string& text) {
    _textControl->setTextWithAttributes(text, GXShadowlessTextAttributesForFontStyle(19, 1, GXColorGray68(), 0, 1));
    setNeedsLayout();
}

KRXImage* GXMessagePopupContentControl::image() const { return _imageControl->image(); }

void GXMessagePopupContentControl::setImage(pf::Ref<KRXImage> image) {
    _imageControl->setImage(std::move(image));
    setNeedsLayout();
}

void GXMessagePopupContentControl::setStyle(int32_t style) {
    _style = style;
    if (_button) _button->removeFromSuperview();
    _button = nullptr;
    if (style == 0) {
        _button = GXMessageButton::control();
        _button->setTitle(GXLocalizedString("OK"));
        addSubview(_button);
    }
    setNeedsLayout();
}

pf::Value GXMessagePopupContentControl::_computeFramesForSize(pf::Size size) const {
    const double W = size.width, H = size.height;
    const double CW = std::floor(nw(214));
    const double T = std::floor(nh(11));
    const double G = std::floor(_style == 0 ? nw(59) : nw(35));
    const double TW = std::floor(W - CW - G);
    const double X = CW + G;

    pf::Size imageSize = _imageControl->sizeThatReallyFitsMaintainingAspectRatio({CW, H - T});
    const double iw = imageSize.width, ih = imageSize.height;

    double bw = 0, bh = 0, B = 0;
    if (_button) {
        pf::Size buttonSize = _button->sizeThatFits({TW, H});
        bw = buttonSize.width;
        bh = buttonSize.height;
        B = nh(56);
    }
    const double th = _titleControl->sizeThatFits({TW, H - bh - B}).height;
    const double S = nh(15);
    const double xh = _textControl->sizeThatFits({TW, H - bh - B - th - S}).height;

    pf::Value frames = pf::Value::array();
    frames.append(frameEntry(_imageControl.get(), std::floor((CW - iw) * 0.5), std::floor(H - T - ih), iw, ih));
    frames.append(frameEntry(_titleControl.get(), X, std::floor(H - th), TW, th));
    frames.append(frameEntry(_textControl.get(), X, std::floor(H - th - S - xh), TW, xh));
    // No control: it keeps the image column's width in the size the frames make.
    frames.append(frameEntry(nullptr, 0, std::floor(H - T - ih), CW, 0));
    if (_button) frames.append(frameEntry(_button.get(), X, std::floor(H - th - S - xh - B - bh), bw, bh));
    return frames;
}

pf::Size GXMessagePopupContentControl::sizeThatFits(pf::Size proposed) const {
    return computeSizeThatFitsControlFrames(_computeFramesForSize(proposed));
}

void GXMessagePopupContentControl::layoutSubcontrols() {
    layoutSubcontrolsWithControlFrames(_computeFramesForSize(bounds().size));
}

std::string GXMessagePopupContentControl::accessibilityLabel() const {
    return GXAXJoinLabels(_titleControl->accessibilityLabel(), _textControl->accessibilityLabel());
}

pf::KeyValueArray<GXControl> GXMessagePopupContentControl::accessibilityControls() const {
    pf::Weak<GXMessagePopupContentControl> weakThis(const_cast<GXMessagePopupContentControl*>(this));
    return pf::KeyValueArray<GXControl>(
        [weakThis] {
            auto strong = weakThis.strongRef();
            return strong && strong->_button ? int32_t(1) : int32_t(0);
        },
        [weakThis](int32_t) -> GXControl* {
            auto strong = weakThis.strongRef();
            return strong ? strong->_button.get() : nullptr;
        },
        [weakThis](const GXControl* control) -> int32_t {
            auto strong = weakThis.strongRef();
            return strong && strong->_button && strong->_button.get() == control ? 0
                                                                                  : pf::KeyValueArray<GXControl>::kNotFound;
        });
}
