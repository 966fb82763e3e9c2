#include "system/softwareupdate/KRXSWUProgressView.h"

#include "platform/base/Error.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileSystem.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/PFLayer.h"
#include "platform/services/KRXBitmapContext.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXLog.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXProgressBarWidget.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/accessibility/GXAXFocusContext.h"
#include "ui/core/accessibility/GXAXJoinLabels.h"
#include "ui/core/foundation/BundleGXAdditions.h"
#include "ui/core/foundation/FileManagerGXAdditions.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/widgets/KRXImageUtilities.h"

#include <cmath>
#include <cstdio>

namespace {

pf::Ref<GXTextControl> warningText(const std::string& key) {
    auto text = GXTextControl::textControl();
    text->setTextWithAttributes(GXLocalizedString(key), GXThemeInfo::sharedTheme()->errorSuggestionAttributes());
    return text;
}

}  // namespace

KRXSWUProgressView::KRXSWUProgressView(bool generateSecondaryProgressImage)
    : _generateSecondaryProgressImage(generateSecondaryProgressImage) {
    setBackgroundColor(pf::Ref<PFColor>(GXColorBlack()));
    _image = GXImageControl::imageControl();
    addSubview(_image);
    std::string logo = pathForImageOfType(*primaryResourceBundle(), "ZeltoLogo", "png");
    if (!logo.empty())
        if (pf::Ref<KRXImage> image = KRXImage::imageWithPath(logo)) _image->setImage(image);
    _progress = pf::make<GXProgressBarWidget>();
    addSubview(_progress);
    _text = warningText("SWUpdateNoUnplugWarningText");
    addSubview(_text);
}

KRXSWUProgressView::~KRXSWUProgressView() = default;

std::string KRXSWUProgressView::secondaryProgressImageFilePath() { return cachePath() + "/swuprogress.tga"; }

void KRXSWUProgressView::setText(const std::string& text) {
    if (!_text) return;
    _text->setText(text);
    setNeedsLayout();
}

void KRXSWUProgressView::setPercentComplete(float percent) {
    // The bar never moves back, and nothing at or below zero is shown.
    if (!(percent > _lastProgressPercentage)) return;
    _lastProgressPercentage = percent;
    _progress->setPercentage(percent);
    if (int(percent - _lastAXProgressPercentage) >= 10) {
        GXAXPostFocusContextChange(this);
        _lastAXProgressPercentage = percent;
    }
}

void KRXSWUProgressView::resetPercentComplete() {
    _lastProgressPercentage = 0;
    _lastAXProgressPercentage = 0;
    _progress->setPercentage(0);
}

std::string KRXSWUProgressView::accessibilityLabel() const {
    if (_lastProgressPercentage > 0) {
        char buffer[256];
        std::string format = localizedStoreString("SWUpdateAXProgressText");
        std::snprintf(buffer, sizeof buffer, "%d", int(_lastProgressPercentage));
        // The table's format takes one integer, written "%d" or "%@".
        for (const char* placeholder : {"%d", "%@", "%i"}) {
            size_t at = format.find(placeholder);
            if (at != std::string::npos) return format.replace(at, 2, buffer);
        }
        return format;
    }
    return GXAXJoinLabels({_text ? _text->accessibilityLabel() : std::string(), localizedStoreString("SWUpdateAXPhase2Text")});
}

void KRXSWUProgressView::controlWasActivated() {
    GXControl::controlWasActivated();
    GXAXPostFocusContextChange(this);
}

void KRXSWUProgressView::layoutSubcontrols() {
    pf::Rect b = bounds();
    double W = b.size.width, H = b.size.height;
    pf::Size logo = _image->pixelBounds();
    double y0 = (H - logo.height) / 2 - 0.01 * H;
    _image->setFrame({(W - logo.width) / 2, y0, logo.width, logo.height});
    double barHeight = 0.057 * H;
    _progress->setFrame({(W - 0.2 * W) / 2, y0 - barHeight, 0.2 * W, barHeight});
    double gap = 0.028 * H;
    pf::Size text = _text->renderedSizeWithMaxSize({0.66 * W, y0});
    _text->setFrame({(W - text.width) / 2, y0 - barHeight - text.height - gap, text.width, text.height});
    if (_generateSecondaryProgressImage) renderSecondaryProgressImage(W, y0, gap);
}

void KRXSWUProgressView::renderSecondaryProgressImage(double width, double y0, double gap) {
    auto second = warningText("SWUpdateNoUnplug2WarningText");
    double sw = second->renderedSizeWithMaxSize({0.66 * width, y0}).width;
    double height = y0 - 4 * gap;
    second->setFrame({0, 0, sw, height});
    int pixelsWide = int(sw), pixelsHigh = int(height);
    std::string path = secondaryProgressImageFilePath();
    if (pixelsWide <= 0 || pixelsHigh <= 0) {
        _KRXLog(3, kKRXSystemLog, "KRXSWUProgressView: failed to create image destination");
        return;
    }
    auto bitmap = KRXCreateBitmapContextWithAlpha(pixelsWide, pixelsHigh);
    second->layer()->layoutIfNeeded();
    second->layer()->renderInContext(*bitmap);
    pf::Ref<pf::Image> image = bitmap->makeImage();
    (void)pf::removeItem(path, nullptr);
    (void)pf::createDirectory(cachePath(), true);
    pf::Ref<pf::Error> error;
    if (!image || !image->writeTGAToFile(path, &error)) {
        _KRXLog(3, kKRXSystemLog, "KRXSWUProgressView: failed to create progress image in %@", path);
        return;
    }
    auto attributes = pf::attributesOfItem(path, &error);
    if (!attributes || attributes->size == 0) {
        _KRXLog(3, kKRXSystemLog, "KRXSWUProgressView: failed to create progress image in %@ [%d]", path,
                attributes ? 0 : -1);
        return;
    }
    _secondaryProgressImagePath = path;
}
