/*
 * Paints a sample subtitle over a picture into an off-screen bitmap and hands the result to the
 * base preview pane as its image. The caption renderer is made once and used for each redraw.
 * Nothing here watches for style changes, so the owning screen has to call updateCaptionPreview()
 * to get a fresh picture. Separately, the pane can switch between its own geometry and a larger
 * one.
 */
#include "apps/settings/SettingsCaptionSubtitlePreviewView.h"

#include "apps/settings/SettingsStrings.h"
#include "media/images/KRXCaptionRenderer.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXNormalization.h"
#include "ui/controls/GXAsyncImageControl.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/widgets/KRXResourceImageProxy.h"

#include <cmath>

namespace {

constexpr double kSubtitleBottomMargin = 10;
constexpr double kSubtitleTextPosition = 50;

}  // namespace

SettingsCaptionSubtitlePreviewView::SettingsCaptionSubtitlePreviewView()
    : _subtitleRenderer(pf::make<KRXCaptionRenderer>()) {
    image()->setPreferredImageSize(KRXNormFromSize({665, 720}, 1));
    _ownOriginX = SettingsPreviewView::previewImageOriginX();
    _ownWidth = SettingsPreviewView::previewImageWidth();
}

SettingsCaptionSubtitlePreviewView::~SettingsCaptionSubtitlePreviewView() = default;

void SettingsCaptionSubtitlePreviewView::setUsesLargePreviewImage(bool uses) {
    // Needed for more than speed: a second switch-on would save the large geometry as the pane's
    // own, and switching off could no longer restore it.
    if (uses == _usesLargePreviewImage) return;
    if (uses) {
        // Read again at each switch-on, before the setters below overwrite it, so a position
        // changed since construction is what comes back later.
        _ownOriginX = SettingsPreviewView::previewImageOriginX();
        _ownWidth = SettingsPreviewView::previewImageWidth();
    }
    _usesLargePreviewImage = uses;
    setPreviewImageOriginX(uses ? KRXNormFromWidth(210, 2) : _ownOriginX);
    setPreviewImageWidth(uses ? KRXNormFromWidth(645, 2) : _ownWidth);
}

void SettingsCaptionSubtitlePreviewView::updateCaptionPreview() {
    // Replaces any text given through setText().
    _text = SettingsLocalizedString("WQUSettingAccessibilityCaptionPreviewSampleSubtitleText");
    const int width = int(std::lround(GXScaleWidthToScreen(float(kImageWidth))));
    const int height = int(std::lround(GXScaleHeightToScreen(float(kImageHeight))));
    // No bitmap can be made at such a size; the image shown before stays.
    if (width <= 0 || height <= 0) return;
    auto context = pf::GraphicsContext::bitmapContext(width, height);

    // The bitmap's y axis already runs down, so the picture goes in upright without a flip.
    context->saveGState();
    auto picture = KRXResourceImageProxy::imageProxyWithImageNameImageType("clouds01", "png")->imageForImageSize(GXImageSize(0));
    // If the picture cannot be loaded, the subtitle is still drawn, on the bare bitmap.
    if (picture && picture->image()) context->drawImage(*picture->image(), {0, 0, double(width), double(height)});
    context->restoreGState();

    // The margin is taken off in bitmap pixels after scaling: a bitmap 600 high leaves the
    // subtitle a rectangle 590 high.
    _subtitleRenderer->drawSubtitleInContextRect(_text, *context, {0, 0, double(width), double(height) - kSubtitleBottomMargin},
                                                 kSubtitleTextPosition);
    setImageWithOffsetScale(KRXImage::imageWithCGImageRefPreserveAlpha(context->makeImage(), false), {0, 0}, {1, 1});
    setImageReflectionAmount(0);
}
