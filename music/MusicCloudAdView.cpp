#include "music/MusicCloudAdView.h"

#include "media/images/GXURLImageProxy.h"
#include "music/MUSICNEWAppliance.h"
#include "platform/foundation/URL.h"
#include "platform/services/KRXImage.h"
#include "ui/controls/GXAsyncImageControl.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/accessibility/GXAXJoinLabels.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/widgets/KRXResourceImageProxy.h"

#include <cmath>

namespace {

std::string musicString(const std::string& key) { return GXApplianceLocalizedString(key, kMusicApplianceIdentifier); }

// Centred across the width, whole points.
double centredX(double width, double inner) { return std::ceil((width - inner) / 2); }

}  // namespace

MusicCloudAdView::MusicCloudAdView(std::optional<std::string> descriptionKey, std::optional<std::string> promptKey)
    : MusicCloudAdView(std::move(descriptionKey), std::move(promptKey), true) {}

MusicCloudAdView::MusicCloudAdView(std::optional<std::string> descriptionKey, std::optional<std::string> promptKey,
                                   bool withButton)
    : _withButton(withButton),
      _title(GXTextControl::textControl()),
      _description(GXTextControl::textControl()),
      _logo(pf::make<GXAsyncImageControl>()) {
    _title->setTextWithAttributes(GXLocalizedString("LumoraMatchTitle"), titleAttributes());
    _description->setTextWithAttributes(descriptionKey ? musicString(*descriptionKey) : std::string(),
                                        GXTextAttributesForFontStyle(20, 1, GXColorWhite(), 2, 1));
    if (std::optional<std::string> logoPath = MUSICNEWAppliance::matchLogoPath())
        _logo->setImageProxy(GXURLImageProxy::proxyWithURL(pf::URL::URLWithString(*logoPath)));
    addSubview(_title);
    addSubview(_description);
    addSubview(_logo);
    if (!withButton) return;
    _buttonImage = GXImageControl::imageControl();
    _buttonImage->setImageProxyAsContents(KRXResourceImageProxy::imageProxyWithImageNameImageType("NewFeaturesButton", "png"));
    _buttonText = GXTextControl::textControl();
    _buttonText->setTextWithAttributes(musicString(promptKey.value_or("MusicLumoraMatchOK")),
                                       GXTextAttributesForFontStyle(27, 0, nullptr, 0, 3));
    addSubview(_buttonImage);
    addSubview(_buttonText);
}

MusicCloudAdView::~MusicCloudAdView() = default;

pf::Ref<MusicCloudAdView> MusicCloudAdView::viewWithDescriptionPrompt(std::optional<std::string> descriptionKey,
                                                                      std::optional<std::string> promptKey) {
    return pf::make<MusicCloudAdView>(std::move(descriptionKey), std::move(promptKey));
}

pf::Value MusicCloudAdView::titleAttributes() { return GXTextAttributesForFontStyle(39, 0, GXColorWhite(), 2, 1); }

void MusicCloudAdView::setLogoFrame(const pf::Rect& frame) {
    if (_logoFrame == frame) return;
    _logoFrame = frame;
    setNeedsLayout();
}

void MusicCloudAdView::layoutSubcontrols() {
    const pf::Size size = bounds().size;
    const double width = size.width;
    const pf::Size title = _title->renderedSizeWithMaxSize(size);
    _title->setFrame({centredX(width, title.width), GXScaleHeightToScreen(637), title.width, title.height});
    const pf::Size description = _description->renderedSizeWithMaxSize({std::ceil(width * 0.68), size.height});
    _description->setFrame(
        {centredX(width, description.width), GXScaleHeightToScreen(560), description.width, description.height});
    const double logoWidth = GXScaleWidthToScreen(float(_logoFrame.size.width));
    _logo->setFrame({std::ceil((width - logoWidth) / 2 - 4), GXScaleHeightToScreen(float(_logoFrame.origin.y)), logoWidth,
                     GXScaleHeightToScreen(float(_logoFrame.size.height))});
    if (_buttonImage) {
        const pf::Size image{GXScaleWidthToScreen(444), GXScaleHeightToScreen(98)};
        const pf::Rect imageFrame{centredX(width, image.width), GXScaleHeightToScreen(70), image.width, image.height};
        _buttonImage->setFrame(imageFrame);
        const pf::Size text = _buttonText->renderedSize();
        _buttonText->setFrame({centredX(width, text.width),
                               std::ceil(imageFrame.origin.y + (imageFrame.size.height - text.height) / 2), text.width,
                               text.height});
    }
    GXControl::layoutSubcontrols();
}

std::string MusicCloudAdView::accessibilityLabel() const {
    if (_buttonText)
        return GXAXJoinLabels(_title->accessibilityLabel(), _description->accessibilityLabel(),
                              _buttonText->accessibilityLabel());
    return GXAXJoinLabels(_title->accessibilityLabel(), _description->accessibilityLabel());
}
