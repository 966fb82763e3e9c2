/*
 * Sizes a square poster with its reflection, replaces it with a fading successor when the image
 * changes, and stacks the title and description that go with it. Poster size is worked out once in
 * the constructor and reused by layout and preloading. The y axis points up in both layouts, so a
 * smaller y is lower on the screen.
 */
#include "radio/screens/KRXRadioStationPreviewView.h"

#include "platform/services/KRXImage.h"
#include "platform/services/KRXNormalization.h"
#include "radio/screens/KRXRadioViewTransition.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controls/GXPosterControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/widgets/KRXImageUtilities.h"

#include <cmath>

namespace {
// Lengths below are in 1080p design units.
constexpr int32_t kDesign1080p = 2;
constexpr double kPosterHeight = 581;
constexpr double kPosterX = 216;
constexpr double kPosterY = 312;
constexpr double kMetadataWidth = 759;
constexpr double kMetadataHeight = 201;
constexpr double kMetadataGap = 46;
constexpr double kImageFadeDuration = 0.5;
constexpr float kDescriptionPointSize = 19;

double designWidth(double length) { return KRXNormToWidth(KRXNormFromWidth(length, kDesign1080p)); }
double designHeight(double length) { return KRXNormToHeight(KRXNormFromHeight(length, kDesign1080p)); }
}  // namespace

KRXRadioStationPreviewView::KRXRadioStationPreviewView() {
    _poster = _previewPoster();
    double height = designHeight(kPosterHeight);
    // The reflection is a share of the whole poster, so the artwork height is divided by what is
    // left. With artwork 581 high and a share of 0.25, 581 / 0.75 rounds up to 775, leaving 194
    // for the reflection. The share must stay below 1.
    double withReflection = std::ceil(height / (1 - _poster->reflectionAmount()));
    _posterSize = pf::Size{height, withReflection};
    _posterReflectionHeight = float(withReflection - height);
    addSubview(_poster);
}

pf::Ref<GXPosterControl> KRXRadioStationPreviewView::_previewPoster() {
    auto poster = pf::make<GXPosterControl>();
    poster->setIgnoreLoadAndDisplayOnDemand();
    poster->setEnableDecoratedImageCache(true);
    poster->setDefaultImage(imageFromPrimaryBundle("Music", "png"));
    return poster;
}

void KRXRadioStationPreviewView::setImageProxy(pf::IRef<GXImageProxy> proxy) {
    // A poster that has no proxy yet is filled in place, so the first image appears without a
    // fade.
    if (!_poster->imageProxy()) {
        _poster->setImageProxy(std::move(proxy));
        return;
    }
    auto poster = _previewPoster();
    poster->setImageProxy(std::move(proxy));
    poster->setFullGradient(true);
    // Keeps the outgoing poster alive once _poster points at the new one, because the transition
    // still needs it.
    pf::Ref<GXPosterControl> old = _poster;
    _poster = poster;
    KRXRadioTransitionFromViewToView(*old, poster, kImageFadeDuration);
}

void KRXRadioStationPreviewView::loadPosterWithImageProxy(pf::IRef<GXImageProxy> proxy) {
    if (!proxy) return;
    auto poster = _previewPoster();
    // This poster is not added as a subview, so layout never sizes it; it takes the shown poster's
    // size here, before loading.
    poster->setBounds(pf::Rect{0, 0, _posterSize.width, _posterSize.height});
    poster->setImageProxy(std::move(proxy));
    // Holds the poster after this call returns. A later preload takes its place.
    _loadingPoster = poster;
    poster->loadWithCompletionBlock(nullptr);
}

void KRXRadioStationPreviewView::setMetadataControl(pf::Ref<GXControl> control) {
    if (_metadataControl) _metadataControl->removeFromSuperview();
    _metadataControl = std::move(control);
    if (_metadataControl) addSubview(_metadataControl);
    setNeedsLayout();
}

void KRXRadioStationPreviewView::layoutSubcontrols() {
    pf::Rect area = bounds();
    if (area.size.width <= 0 || area.size.height <= 0) return;
    double x = designWidth(kPosterX);
    double y = designHeight(kPosterY);
    // The frame starts lower by the reflection height, so the artwork's own bottom edge rests at
    // y.
    _poster->setFrame(pf::Rect{x, y - _posterReflectionHeight, _posterSize.width, _posterSize.height});
    if (!_metadataControl) return;
    double width = designWidth(kMetadataWidth);
    double height = designHeight(kMetadataHeight);
    double gap = designHeight(kMetadataGap);
    // The control is wider than the poster, so the centring offset is negative: (581 - 759) / 2 =
    // -89 design units. Its bottom lies at 312 - 201 - 46 = 65, which leaves 46 between its top
    // and the artwork's bottom edge.
    _metadataControl->setFrame(
        pf::Rect{x + std::round((_posterSize.width - width) / 2), y - height - gap, width, height});
}

// ---- Metadata --------------------------------------------------------------------------------

KRXRadioStationPreviewMetadataView::KRXRadioStationPreviewMetadataView() {
    _titleControl = GXTextControl::textControl();
    _descriptionControl = GXTextControl::textControl();
    _topDivider = pf::make<GXHorizontalDividerControl>();
    _bottomDivider = pf::make<GXHorizontalDividerControl>();
    addSubview(_titleControl);
    addSubview(_descriptionControl);
    addSubview(_topDivider);
    addSubview(_bottomDivider);
}

const pf::Value& KRXRadioStationPreviewMetadataView::_descriptionAttributes() {
    // Built on first use and kept, so later descriptions share one attribute value.
    if (_descriptionAttributesValue.isNull()) {
        auto grey = GXCreateColorRGBA(0.4f, 0.4f, 0.4f, 1);
        _descriptionAttributesValue = GXTextAttributesForFontStyle(kDescriptionPointSize, 0, grey.get(), 0, 1);
    }
    return _descriptionAttributesValue;
}

void KRXRadioStationPreviewMetadataView::setTitle(const std::string& title) {
    if (title.empty())
        _titleControl->setText("");
    else
        _titleControl->setTextWithAttributes(title, GXThemeInfo::sharedTheme()->metadataTitleAttributes());
    setNeedsLayout();
}

void KRXRadioStationPreviewMetadataView::setDescription(const std::string& description) {
    if (description.empty())
        _descriptionControl->setText("");
    else
        _descriptionControl->setTextWithAttributes(description, _descriptionAttributes());
    setNeedsLayout();
}

void KRXRadioStationPreviewMetadataView::layoutSubcontrols() {
    pf::Rect area = bounds();
    double w = area.size.width, h = area.size.height;
    if (w <= 0 || h <= 0) return;
    double d = _topDivider->recommendedHeight();
    pf::Size title = _titleControl->sizeThatFits(pf::Size{w, h});
    pf::Size description = _descriptionControl->sizeThatFits(pf::Size{w, h});
    // Works down from the top edge: title, divider, description, divider. With h 201, a title 40
    // high, dividers of 2 and a description of 60, the y values are 161, 159, 99 and 97.
    double titleY = h - title.height;
    _titleControl->setFrame(pf::Rect{0, titleY, title.width, title.height});
    double topY = titleY - d;
    _topDivider->setFrame(pf::Rect{0, topY, w, d});
    double descriptionY = topY - description.height;
    _descriptionControl->setFrame(pf::Rect{0, descriptionY, description.width, description.height});
    _bottomDivider->setFrame(pf::Rect{0, descriptionY - d, w, d});
}
