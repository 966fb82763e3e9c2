/*
 * Builds and arranges the picture and the three centred texts of the display-recovery screen. The
 * constructor fills in what stays fixed, the picture and the question; the setters replace the
 * rest and ask for a new layout, because each text is placed by its own measured size. Positions
 * are fractions of the current height, so the arrangement follows the view when a mode change
 * alters its size.
 */
#include "settings/setup/KRXBSRLayer.h"

#include "platform/base/Format.h"
#include "platform/services/KRXImage.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/widgets/KRXResourceImageProxy.h"

#include <cmath>

namespace {

constexpr const char* kLogoImageName = "ZeltoLogoForTVResolutionChange";

}  // namespace

KRXBSRLayer::KRXBSRLayer()
    : _zeltoLogo(GXImageControl::imageControl()),
      _currentResolutionLabel(GXTextControl::textControl()),
      _countDownToNextResolutionLabel(GXTextControl::textControl()),
      _canYouSeeTheZeltoLogoLabel(GXTextControl::textControl()) {
    setAutoresizingMask(kGXAutoresizingFlexibleWidth | kGXAutoresizingFlexibleHeight);
    if (auto proxy = KRXResourceImageProxy::imageProxyWithImageNameImageType(kLogoImageName, "png"))
        _zeltoLogo->setImage(proxy->imageForImageSize(GXImageSize(0)));
    _canYouSeeTheZeltoLogoLabel->setTextWithAttributes(GXLocalizedString("BlackScreenCanYouSeeZeltoLogo"),
                                                       _bsrCountDownLabelAttributes());
    // Goes through the setter so that the label starts with the single space that stands for no
    // countdown.
    setSecondsLeftBeforeNextDisplayModeChangeString(std::nullopt);
    addSubview(_zeltoLogo);
    addSubview(_currentResolutionLabel);
    addSubview(_countDownToNextResolutionLabel);
    addSubview(_canYouSeeTheZeltoLogoLabel);
}

KRXBSRLayer::~KRXBSRLayer() = default;

pf::Value KRXBSRLayer::_centeredTextAttributesForAttributes(const pf::Value& attributes) {
    // Anything but a dictionary is replaced by an empty one, so the result carries at least the
    // alignment.
    pf::Value centered = attributes.isDictionary() ? attributes : pf::Value::dictionary();
    centered.setObjectForKey(pf::Value(GXTextAlignmentToPFText(2)), GXTextAlignmentKey);
    return centered;
}

pf::Value KRXBSRLayer::_bsrCountDownLabelAttributes() {
    return GXTextAttributesForFontStyle(19.0f, 0, GXColorGray68(), 2, 3);
}

void KRXBSRLayer::setCurrentResolutionString(const std::string& text) {
    std::string shown = pf::format(GXLocalizedString("BlackScreenNowDisplaying"), text);
    _currentResolutionLabel->setTextWithAttributes(
        shown, _centeredTextAttributesForAttributes(GXThemeInfo::sharedTheme()->smallTextAttributes()));
    setNeedsLayout();
}

void KRXBSRLayer::setSecondsLeftBeforeNextDisplayModeChangeString(const std::optional<std::string>& text) {
    _countDownToNextResolutionLabel->setTextWithAttributes(text.value_or(" "), _bsrCountDownLabelAttributes());
    setNeedsLayout();
}

void KRXBSRLayer::setLogoImage(pf::Ref<KRXImage> image) {
    _zeltoLogo->setImage(std::move(image));
    setNeedsLayout();
}

void KRXBSRLayer::placeText(GXTextControl& label, double y) const {
    pf::Size size = label.renderedSize();
    double width = size.width;
    // Only the height is rounded up; the centring below uses the width as measured.
    double height = std::ceil(size.height);
    label.setFrame({std::ceil(bounds().size.width * 0.5 - width * 0.5), y, width, height});
}

void KRXBSRLayer::layoutSubcontrols() {
    double height = bounds().size.height;
    // Without a picture (its height rounds to nothing) there is no arrangement to make.
    pf::Size logoPixels = _zeltoLogo->pixelBounds();
    // The height is the divisor of the aspect ratio below, so the method has to stop here; the
    // texts keep their former frames too.
    if (logoPixels.height < 0.01) return;
    pf::Rect logo = GXCenteredRectWithAspectRatio(logoPixels.width / logoPixels.height, height / 4.5, height / 4.5);
    _zeltoLogo->setFrame({std::ceil(bounds().size.width * 0.5 - logo.size.width * 0.5), std::ceil(0.5 * height),
                          logo.size.width, logo.size.height});
    // At a height of 1080 the question starts at 486, the picture at 540, the countdown at 827
    // (826.2 rounded up) and the mode at 864. The picture's box is 1080 / 4.5 = 240 tall, so it
    // ends at 780, above the countdown.
    placeText(*_currentResolutionLabel, std::ceil(0.8 * height));
    placeText(*_countDownToNextResolutionLabel, std::ceil(0.765 * height));
    placeText(*_canYouSeeTheZeltoLogoLabel, std::ceil(0.45 * height));
}
