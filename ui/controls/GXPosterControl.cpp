/*
 * Shows one artwork with its reflection, texts, badges and other decorations, and loads that
 * artwork lazily. _updateDeferredArtwork looks in the image cache first and then asks the proxy;
 * _resizeImage may send the picture through a background task that crops, scales, decorates or
 * removes bars. An accepted picture ends in _setFinalFormImage, after which layoutSubcontrols
 * builds the picture control and places the rest around it. Loading and layout share _image,
 * _usingDecoratedImage, _readyToDisplay and _ignoreLoadAndDisplayOnDemand. The y axis points up,
 * so the reflection band lies at y 0 with the picture above it.
 */
#include "ui/controls/GXPosterControl.h"

#include "media/images/GXImageManagerInterface.h"
#include "media/images/GXImageNotifications.h"
#include "media/images/GXImageProxy.h"
#include "platform/base/Format.h"
#include "platform/base/UUID.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/GraphicsClock.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "platform/graphics/PFColor.h"
#include "platform/graphics/TimingFunction.h"
#include "platform/graphics/Transaction.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXNormalization.h"
#include "ui/controls/GXAutoScrollingTextControl.h"
#include "ui/controls/GXFadeMaskLayer.h"
#include "ui/controls/GXHorizontalSegmentedWidget.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXMarqueeTextControl.h"
#include "ui/controls/GXPosterBadgeInfo.h"
#include "ui/controls/GXPosterImageControl.h"
#include "ui/controls/GXPosterLayer.h"
#include "ui/controls/GXPosterOverlayControl.h"
#include "ui/controls/GXPosterReflectionControl.h"
#include "ui/controls/GXScrollControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/controls/KRXPillView.h"
#include "ui/core/accessibility/GXAXJoinLabels.h"
#include "ui/core/events/GXApplicationInterface.h"
#include "ui/core/foundation/DateGXAdditions.h"
#include "ui/core/foundation/GXAsyncTask.h"
#include "ui/core/foundation/GXAsyncTaskContext.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/text/AttributedStringDrawing.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/widgets/KRXImageUtilities.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

constexpr const char* kCursorTrackedBadgeUpdated = "CursorTrackedBadgeUpdated";
constexpr double kFadeDuration = 0.25;

pf::NotificationCenter& notifications() { return *pf::NotificationCenter::defaultCenter(); }

// A normalised length of the 1920 x 1080 design, in points of this screen.
double points1080(double length) { return KRXNormToWidth(KRXNormFromWidth(length, kKRXReferenceResolution1080)); }

bool sameString(const pf::AttributedString* a, const pf::AttributedString* b) {
    // Two nulls count as the same text, while a null against a string is a change; the setters
    // rely on this to skip a removal that has nothing to remove.
    if (!a || !b) return a == b;
    return a->isEqual(*b);
}

pf::Value objectValue(const pf::Ref<pf::Object>& object) { return pf::Value(object); }


// The overlay's share of a rectangle along its edge: 4 the left part, 2 the right part (from the
// rectangle's own origin, which every caller passes as 0), 1 the top, anything else the bottom.
pf::Rect overlayFrameFor(const pf::Rect& rect, double cover, int32_t position) {
    double x = rect.origin.x, y = rect.origin.y, w = rect.size.width, h = rect.size.height;
    // For a 200 x 100 rectangle at 0, 0 and a cover of 0.25, position 2 gives x 150 and width 50,
    // and position 1 gives y 75 and height 25. The covered share is floored so that the strip has
    // a whole size.
    switch (position) {
        case 4: return {x, y, std::floor(w * cover), h};
        case 2: return {std::floor(w - std::floor(w * cover)), y, std::floor(w * cover), h};
        case 1: return {x, y + h - std::floor(h * cover), w, std::floor(h * cover)};
        default: return {x, y, w, std::floor(h * cover)};
    }
}

// Process-wide caches of the fixed text styles, main thread only.
std::map<std::string, pf::Value>& titleAttributeCache() {
    static std::map<std::string, pf::Value> cache;
    return cache;
}
std::map<std::string, pf::Value>& subtitleAttributeCache() {
    static std::map<std::string, pf::Value> cache;
    return cache;
}

const pf::Ref<KRXImage>& puddleImage() {
    static const pf::Ref<KRXImage> image = imageFromPrimaryBundle("MM_shelfshadow", "png");
    return image;
}

// What the decorating step needs of its poster, copied so that the worker never reads the poster.
struct DecorationRecipe {
    // Height of the whole control, not of the picture: the band under the artwork is a share of
    // it.
    double height = 0;
    double reflectionAmount = 0;
    double reflectionBaseline = 0;
    bool deletterbox = false;
    pf::Ref<GXPosterOverlayControl> overlay;
    double overlayCover = 0;
    int32_t overlayPosition = 0;
    float borderWidth = 0;
    pf::Ref<PFColor> borderColor;
    double cornerRadius = 0;
    bool fakeTopLine = false;
};

// One bitmap of the artwork standing on the black band its reflection would take, with the
// overlay, the border and the softened top line drawn in, so the compositor draws one opaque
// layer. Null when there is nothing to draw.
pf::Ref<KRXImage> decorate(const pf::Ref<KRXImage>& source, const DecorationRecipe& recipe, pf::Size target,
                           pf::Rect* overlayFrame) {
    if (recipe.reflectionAmount > 0) source->setEnableCache(true);
    double m = GXPosterControl::bandsForHeight(recipe.height, recipe.reflectionAmount, recipe.reflectionBaseline)
                   .bandHeight;
    pf::Ref<KRXImage> art = recipe.deletterbox ? source->deletterboxedImage() : source;
    if (!art) return nullptr;
    // Measured after the bars are gone, so the picture keeps its own shape.
    pf::Rect fitted = GXCenteredRectWithAspectRatio(art->aspectRatio(), target.width, target.height);
    double o = fitted.size.width, t = fitted.size.height;
    if (o <= 0 || t <= 0 || m < 0) return nullptr;
    // The bitmap holds the band below and the picture above: a 300 x 150 picture with a band of 50
    // makes 300 x 200. Layout and focusCursorFrame find the picture again by taking the band off,
    // so they must use the same bandsForHeight values.
    auto context = pf::GraphicsContext::bitmapContext(int(o), int(m + t), true);
    if (!context) return nullptr;
    context->setInterpolationQuality(pf::InterpolationQuality::High);
    art->drawImageInContextRect(*context, {0, m, o, t});
    if (recipe.overlay) {
        pf::Rect frame = overlayFrameFor({0, m, o, t}, recipe.overlayCover, recipe.overlayPosition);
        if (overlayFrame) *overlayFrame = frame;
        recipe.overlay->decorateImageInContextRect(*context, frame);
    }
    double bw = recipe.borderWidth;
    // Drawn for square corners only. A stroke is centred on its path, hence the inset of half a
    // line width. With a width of 2, m 50 and t 150, top is 198 when the fake top line is on: the
    // border covers 197 to 199 and leaves 199 to 200 for that line.
    if (bw > 0 && recipe.cornerRadius == 0) {
        double top = m + t - bw / 2 - (recipe.fakeTopLine ? 1 : 0);
        context->setLineWidth(bw);
        context->setStrokeColor(recipe.borderColor.get());
        context->beginPath();
        // Starting at the picture's bottom edge, and not half a line above it, lets the first
        // stroke fill the corner in which the path ends.
        context->moveTo({bw / 2, m});
        context->lineTo({bw / 2, top});
        context->lineTo({o - bw / 2, top});
        context->lineTo({o - bw / 2, m + bw / 2});
        context->lineTo({bw / 2, m + bw / 2});
        context->strokePath();
    }
    if (recipe.fakeTopLine) {
        context->setLineWidth(1);
        context->setStrokeColor(GXColorPageBackground());
        context->beginPath();
        // A line of width 1 centred half a point below the top covers exactly the top row.
        context->moveTo({0, m + t - 0.5});
        context->lineTo({o, m + t - 0.5});
        context->strokePath();
    }
    pf::Ref<pf::Image> bitmap = context->makeImage();
    if (!bitmap) return nullptr;
    // Without alpha: the band below the artwork comes out black.
    return KRXImage::imageWithCGImageRefPreserveAlpha(bitmap, false);
}

}  // namespace

// Construction.

pf::Ref<GXAsyncTaskContext> GXPosterControl::posterTaskContext() {
    // One context serves all posters and is never destroyed, so tasks do not depend on the life of
    // the poster that started them.
    static const pf::Ref<GXAsyncTaskContext>& context =
        pf::neverDestroyed(pf::make<GXAsyncTaskContext>(1, "GXPosterTaskContext"));
    return context;
}

GXPosterControl::GXPosterControl() : GXControl(pf::Ref<PFLayer>(pf::make<GXPosterLayer>())) {
    (void)posterTaskContext();
    _roundFocusCursorHaloAdjustment = KRXNormFromWidth(70, kKRXReferenceResolution1080);
    setAcceptsFocus(true);
    setContentMode(3);
    notifications().addObserverSelectorNameObject(this, &GXPosterControl::_lowMemoryNotification,
                                                  GXMemoryPressureNotification, nullptr);
}

GXPosterControl::~GXPosterControl() {
    // Observations go first, so that no notification can reach a poster that is being torn down,
    // including the one a cancelled task might still post.
    notifications().removeObserver(this);
    if (_imageTask) _imageTask->cancel();
}

pf::Ref<GXPosterControl> GXPosterControl::control() { return pf::make<GXPosterControl>(); }

pf::Ref<GXPosterControl> GXPosterControl::posterButtonWithImageProxyTitle(pf::IRef<GXImageProxy> proxy,
                                                                          const std::string* title) {
    auto poster = control();
    // The style has to come before the title: _titleAttributes picks the font by style, and for a
    // style outside 1 to 5 setNonAttributedTitle drops the text.
    poster->setPosterStyle(1);
    poster->setImageProxy(std::move(proxy));
    poster->setNonAttributedTitle(title);
    poster->setDrawsFakeAntialiasTopLine(true);
    return poster;
}

pf::Ref<GXPosterControl> GXPosterControl::twoLinePosterButtonWithImageProxyTitleSubtitle(
    pf::IRef<GXImageProxy> proxy, const std::string* title, const std::string* subtitle) {
    auto poster = control();
    poster->setPosterStyle(2);
    poster->setImageProxy(std::move(proxy));
    poster->setNonAttributedTitle(title);
    poster->setNonAttributedSubtitle(subtitle);
    poster->setDrawsFakeAntialiasTopLine(true);
    return poster;
}

pf::Ref<GXPosterControl> GXPosterControl::tilePosterWithImageProxyTitleSubtitle(pf::IRef<GXImageProxy> proxy,
                                                                                const std::string* title,
                                                                                const std::string* subtitle) {
    auto poster = control();
    // The pointer decides, not the text: an empty subtitle string still selects style 4.
    poster->setPosterStyle(subtitle ? 4 : 3);
    poster->setImageProxy(std::move(proxy));
    poster->setNonAttributedTitle(title);
    poster->setNonAttributedSubtitle(subtitle);
    poster->setDrawsFakeAntialiasTopLine(true);
    return poster;
}

pf::Ref<GXPosterControl> GXPosterControl::polaroidPosterWithImageProxyTitle(pf::IRef<GXImageProxy> proxy,
                                                                            const std::string* title) {
    auto poster = control();
    poster->setPosterStyle(5);
    poster->setImageProxy(std::move(proxy));
    poster->setNonAttributedTitle(title);
    return poster;
}

// Styles.

void GXPosterControl::setPosterStyle(int32_t style) {
    // A style applies its own settings without undoing those of an earlier one: 5 followed by 1
    // would keep the border image and the crop. Choose the style once, before any individual
    // settings, since it overwrites those it shares with them.
    if (style == _style) return;
    _style = style;
    switch (style) {
        case 1:
            setPosterBorderColor(PFColor::colorWithRGBA(1, 1, 1, 0.15));
            setPosterBorderWidth(1.0f);
            setReflectionAmount(0.15);
            setTitleWidthScale(1.0);
            setAlwaysShowTitles(false);
            break;
        case 2:
            setPosterBorderColor(PFColor::colorWithRGBA(1, 1, 1, 0.1));
            setPosterBorderWidth(1.0f);
            setReflectionAmount(29.0 / 114.0);
            setTitleWidthScale(0.85);
            setAlwaysShowTitles(true);
            break;
        case 3:
        case 4:
            setReflectionAmount(style == 3 ? 0.15 : 0.241);
            // Style 4 has the deeper band because layoutSubcontrols puts both of its texts there:
            // the subtitle at 0.15 of the band's height and the title from the middle up.
            if (style == 4) setReflectionBaseline(0.008);
            setTitleWidthScale(1.0);
            setAlwaysShowTitles(style == 4);
            if (style == 4) setOnlyShowSubtitlesWhenFocused(true);
            // A ratio other than 0 also makes _imageRequiresCrop true, so the artwork goes through
            // the cropping task unless it already has the exact size.
            setCropAspectRatio(1.0f);
            setCornerRadius(KRXNormFromWidth(12, kKRXReferenceResolution720));
            break;
        case 5:
            // The frame is also the default image. _updateDefaultArtwork never fades the default
            // out while _borderImage is set, and _makeImageControl inserts the photo at index 1,
            // so the frame stays visible behind the photo.
            _borderImage = imageFromPrimaryBundle("Polaroid", "png");
            setDefaultImage(_borderImage);
            // Exact quotients of the frame's artwork (212 x 202): as floats the photo would miss
            // its window by a point.
            _borderImagePhotoImageRect = {19.0 / 212.0, 47.0 / 202.0, 172.0 / 212.0, 137.0 / 202.0};
            _borderImageFocusRect = {10.0 / 212.0, 15.0 / 202.0, 190.0 / 212.0, 179.0 / 202.0};
            setAlwaysShowTitles(true);
            setCropAndFill(true);
            setTitleWidthScale(0.81);
            break;
        default:
            break;
    }
    setNeedsLayout();
}

// Image and artwork.

void GXPosterControl::setImageProxy(pf::IRef<GXImageProxy> proxy) {
    if (proxy.get() == _imageProxy.get()) return;
    _imageProxy = std::move(proxy);
    _imageRequested = false;
    _usingDecoratedImage = false;
    // Nothing of the old artwork may arrive after this: neither its task nor its image id.
    _cancelImageTask();
    _setArtworkIdentifier("");
    _clearCurrentImage();
    // An inactive poster just keeps the proxy; controlWasActivated or the next layout starts the
    // load.
    if (active()) _updateDeferredArtwork();
}

uint32_t GXPosterControl::imageSize() const {
    // Zero means that no size was chosen. The value also names the request to be cancelled in
    // _performDeactivation, so changing it during a load would cancel a different size.
    if (_imageSize != 0) return _imageSize;
    return _borderImage ? GXImageSizeLarge : GXImageSizeSmall;
}

void GXPosterControl::setDefaultImage(pf::Ref<KRXImage> image) {
    if (image == _defaultImage) return;
    _defaultImage = std::move(image);
    setNeedsLayout();
}

void GXPosterControl::setCropAndFill(bool crop) {
    if (crop == _cropAndFill) return;
    _cropAndFill = crop;
    _restartImageResizing();
    setNeedsLayout();
}

void GXPosterControl::setCropAspectRatio(float ratio) {
    if (ratio == _cropAspectRatio) return;
    _cropAspectRatio = ratio;
    _restartImageResizing();
    setNeedsLayout();
}

bool GXPosterControl::setEnableDecoratedImageCache(bool enable) {
    // The wish is granted only for styles 1 and 2 with square corners, and the return value tells
    // whether it was. The test runs at this call alone, so set the style and the corner radius
    // first.
    _decoratedImageCacheEnabled = enable && (_style == 1 || _style == 2) && _cornerRadius == 0;
    return _decoratedImageCacheEnabled;
}

void GXPosterControl::setImageEdgeAntialiasingEnabled(bool enabled) {
    // The wish is kept even without a picture control, because _makeImageControl calls this method
    // again with the stored value. A decorated bitmap gets only its top and bottom edges smoothed,
    // a drawn picture all four.
    _imageEdgeAntialiasingEnabled = enabled;
    if (!_imageControl) return;
    uint32_t mask = 0;
    if (enabled)
        mask = _decoratedImageCacheEnabled ? (pf::kLayerBottomEdge | pf::kLayerTopEdge)
                                           : (pf::kLayerLeftEdge | pf::kLayerRightEdge | pf::kLayerBottomEdge |
                                              pf::kLayerTopEdge);
    _imageControl->layer()->setEdgeAntialiasingMask(mask);
}

// Frame and border.

void GXPosterControl::setPosterBorderColor(pf::Ref<PFColor> color) {
    if (color == _posterBorderColor) return;
    // Two colour objects with equal components count as the same colour and cause no layout.
    if (color && _posterBorderColor && color->isEqual(*_posterBorderColor)) return;
    _posterBorderColor = std::move(color);
    setNeedsLayout();
}

void GXPosterControl::setPosterBorderWidth(float width) {
    if (width == _posterBorderWidth) return;
    _posterBorderWidth = width;
    setNeedsLayout();
}

void GXPosterControl::setPosterIsOpaque(bool opaque) {
    if (opaque == _posterIsOpaque) return;
    _posterIsOpaque = opaque;
    setNeedsLayout();
}

void GXPosterControl::setCornerRadius(double radius) {
    // The radius is a normalised length; preferredCursorRadius converts it to points.
    _cornerRadius = radius;
    setNeedsLayout();
}

float GXPosterControl::preferredCursorRadius() const { return float(KRXNormToWidth(_cornerRadius)); }

void GXPosterControl::setReflectionAmount(double amount) {
    // An amount outside 0 to 1 is ignored, not clamped, and the old value stays.
    if (amount < 0 || amount > 1 || amount == _reflectionAmount) return;
    _reflectionAmount = amount;
    setNeedsLayout();
}

void GXPosterControl::setReflectionBaseline(double baseline) {
    if (baseline == _reflectionBaseline) return;
    _reflectionBaseline = baseline;
    setNeedsLayout();
}

// Texts.

void GXPosterControl::setTitle(pf::Ref<pf::AttributedString> title) {
    _setAttributedTitleWithCrossfade(std::move(title), false);
}

void GXPosterControl::setTitleWithCrossfade(pf::Ref<pf::AttributedString> title) {
    // Null is ignored here, so a title is removed through setTitle or the plain string setters.
    if (!title) return;
    _setAttributedTitleWithCrossfade(std::move(title), true);
}

void GXPosterControl::_setAttributedTitleWithCrossfade(pf::Ref<pf::AttributedString> title, bool crossfade) {
    // Equal text returns before anything else, so a repeated title neither restarts a crossfade
    // nor throws away the measured sizes.
    if (sameString(title.get(), this->title())) return;
    if (!title) {
        if (_autoScrollingTitleControl) _autoScrollingTitleControl->removeFromSuperview();
        _autoScrollingTitleControl = nullptr;
        return;
    }
    if (!_autoScrollingTitleControl) {
        _autoScrollingTitleControl = pf::make<GXAutoScrollingTextControl>();
        // A title that appears only with focus starts its scrolling after a delay; one that is
        // always on show does not. setAlwaysShowTitles keeps this in step later.
        _autoScrollingTitleControl->setAnimationUsesDelay(!_alwaysShowTitles);
        addSubview(_autoScrollingTitleControl);
    }
    _autoScrollingTitleControl->setCrossfadeEnabled(crossfade);
    _autoScrollingTitleControl->setAttributedString(std::move(title));
    // A one-line size of 0 x 0 is the mark for "not measured", which makes the next layout measure
    // the new text.
    _titleOneLineTypographicBounds = {};
    _titleTypographicBounds = {};
    _updateTextLayerOpacity();
    setNeedsLayout();
}

void GXPosterControl::setNonAttributedTitle(const std::string* title) {
    pf::AttributedString* current = this->title();
    if (!title) {
        if (current) setTitle(nullptr);
        return;
    }
    // Only the characters are compared. The same string with changed alignment or break mode
    // leaves the current attributed title in place.
    if (current && current->string() == *title) return;
    pf::Value attributes = _titleAttributes();
    if (attributes.isNull()) return;
    setTitle(pf::make<pf::AttributedString>(*title, attributes));
}

void GXPosterControl::setNonAttributedTitleWithCrossfade(const std::string* title) {
    pf::AttributedString* current = this->title();
    if (!title) {
        if (current) setTitle(nullptr);
        return;
    }
    if (current && current->string() == *title) return;
    pf::Value attributes = _titleAttributes();
    if (attributes.isNull()) return;
    setTitleWithCrossfade(pf::make<pf::AttributedString>(*title, attributes));
}

pf::AttributedString* GXPosterControl::title() const {
    return _autoScrollingTitleControl ? _autoScrollingTitleControl->attributedString() : nullptr;
}

void GXPosterControl::setSubtitle(pf::Ref<pf::AttributedString> subtitle) {
    if (sameString(subtitle.get(), this->subtitle())) return;
    if (!subtitle) {
        if (_subtitleTextControl) _subtitleTextControl->removeFromSuperview();
        _subtitleTextControl = nullptr;
        return;
    }
    if (!_subtitleTextControl) {
        _subtitleTextControl = GXTextControl::textControl();
        // A subtitle that depends on focus starts transparent; _updateTextLayerOpacity fades it
        // in.
        if (!_alwaysShowTitles || _onlyShowSubtitlesWhenFocused) _subtitleTextControl->layer()->setOpacity(0);
        addSubview(_subtitleTextControl);
    }
    _subtitleTextControl->setAttributedString(std::move(subtitle));
    setNeedsLayout();
}

void GXPosterControl::setNonAttributedSubtitle(const std::string* subtitle) {
    if (!subtitle) {
        setSubtitle(nullptr);
        return;
    }
    setSubtitle(pf::make<pf::AttributedString>(*subtitle, _subtitleAttributes()));
}

pf::AttributedString* GXPosterControl::subtitle() const {
    return _subtitleTextControl ? _subtitleTextControl->attributedString() : nullptr;
}

void GXPosterControl::setAlwaysShowTitles(bool always) {
    if (always == _alwaysShowTitles) return;
    _alwaysShowTitles = always;
    if (_autoScrollingTitleControl) _autoScrollingTitleControl->setAnimationUsesDelay(!always);
    setNeedsLayout();
}

void GXPosterControl::setTitleVerticalOffset(double offset) {
    if (offset == _titleVerticalOffset) return;
    _titleVerticalOffset = offset;
    setNeedsLayout();
}

void GXPosterControl::setSubtitleVerticalOffset(double offset) {
    if (offset == _subtitleVerticalOffset) return;
    _subtitleVerticalOffset = offset;
    setNeedsLayout();
}

double GXPosterControl::titleWidthScale() {
    // Zero stands for "not set" and is replaced by 1 on the first read.
    if (_titleWidthScale == 0) _titleWidthScale = 1;
    return _titleWidthScale;
}

void GXPosterControl::setTitleWidthScale(double scale) {
    if (scale < 0 || scale == _titleWidthScale) return;
    _titleWidthScale = scale;
    setNeedsLayout();
}

void GXPosterControl::setTitleBadgeControl(pf::Ref<GXControl> control) {
    if (control == _titleBadgeControl) return;
    if (_titleBadgeControl) _titleBadgeControl->removeFromSuperview();
    _titleBadgeControl = std::move(control);
    if (_titleBadgeControl) addSubview(_titleBadgeControl);
    setNeedsLayout();
}

int32_t GXPosterControl::ordinal() const {
    // The number is read back from the displayed text, so there is no second copy to keep in step.
    // Without a control the ordinal is 0, which setOrdinal never displays.
    if (!_ordinalTextControl) return 0;
    return int32_t(std::strtol(_ordinalTextControl->text().c_str(), nullptr, 10));
}

void GXPosterControl::setOrdinal(int32_t ordinal) {
    if (ordinal < 1) {
        if (_ordinalTextControl) _ordinalTextControl->removeFromSuperview();
        _ordinalTextControl = nullptr;
        setNeedsLayout();
        return;
    }
    // Styles other than 1 and 2 have no ordinal font, so the call ends here and changes nothing.
    pf::Value attributes = _ordinalAttributes();
    if (attributes.isNull()) return;
    if (!_ordinalTextControl) {
        _ordinalTextControl = GXTextControl::textControl();
        // Registered as the layer's action for opacity, so the plain setOpacity calls in
        // _updateTextLayerOpacity fade without any animation code of their own.
        _addFadeAnimationToLayerForKey(*_ordinalTextControl, "opacity");
        addSubview(_ordinalTextControl);
    }
    _ordinalTextControl->setTextWithAttributes(pf::format("%d", ordinal), attributes);
    setNeedsLayout();
}

pf::Value GXPosterControl::_titleAttributes() const {
    const char* key = nullptr;
    float size = 0;
    switch (_style) {
        case 1: key = "kGXPosterNormalStyle", size = 19; break;
        case 2: key = "kGXPosterTwoLinePosterStyle", size = 20; break;
        case 3:
        case 4: key = "kGXPosterTileStyle", size = 20; break;
        case 5: key = "kGXPosterPolaroidStyle", size = 22; break;
        default: return {};
    }
    // The cache is keyed by style name, and styles 3 and 4 share an entry. Style 5 builds its own
    // dictionary and does not use the size chosen above.
    auto& cache = titleAttributeCache();
    auto found = cache.find(key);
    if (found != cache.end()) {
        // Only the face is shared; every poster puts in its own alignment and break mode.
        pf::Value copy = found->second;
        copy.setObjectForKey(pf::Value(GXTextAlignmentToPFText(_titleAlignment)), GXTextAlignmentKey);
        copy.setObjectForKey(pf::Value(GXLineBreakModeToPFText(_titleBreakMode)), GXLineBreakModeKey);
        return copy;
    }
    pf::Value attributes;
    if (_style == 5) {
        attributes = pf::Value::dictionary({{GXFontPointSizeKey, pf::Value(22.0)},
                                            {GXFontNameKey, pf::Value("Marker Felt")},
                                            {PFForegroundColorKey, objectValue(pf::Ref<pf::Object>(GXColorBlack()))},
                                            {GXLineBreakModeKey, pf::Value(GXLineBreakModeToPFText(_titleBreakMode))},
                                            {GXShadowOffsetKey, pf::Value::dictionary({{"width", 0.0}, {"height", 0.0}})},
                                            {GXTextAlignmentKey, pf::Value(GXTextAlignmentToPFText(_titleAlignment))}});
    } else {
        attributes = GXTextAttributesForFontStyle(size, 0, nullptr, _titleAlignment, _titleBreakMode);
    }
    // The stored entry carries the alignment and break mode of the first poster that asked, which
    // is why a hit overwrites both.
    cache[key] = attributes;
    return attributes;
}

pf::Value GXPosterControl::_subtitleAttributes() const {
    // The style changes only the key; the font arguments are the same for both entries. Nothing in
    // them belongs to a single poster, so a hit is returned as it stands.
    std::string key = _style == 2 ? "kGXPosterTwoLinePosterStyle" : "kGXPosterTwoLineTileStyle";
    auto& cache = subtitleAttributeCache();
    auto found = cache.find(key);
    if (found != cache.end()) return found->second;
    static const pf::Ref<PFColor> grey = PFColor::colorWithRGBA(0.5, 0.5, 0.5, 1.0);
    pf::Value attributes = GXTextAttributesForFontStyle(18, 1, grey.get(), 0, 3);
    cache[key] = attributes;
    return attributes;
}

pf::Value GXPosterControl::_ordinalAttributes() const {
    if (_style != 1 && _style != 2) return {};
    static const pf::Value attributes = pf::Value::dictionary(
        {{GXFontPointSizeKey, pf::Value(22.0)},
         {GXFontNameKey, pf::Value(GXFontNameForStyle(0))},
         {PFForegroundColorKey, objectValue(pf::Ref<pf::Object>(GXColorWhite()))},
         {GXLineBreakModeKey, pf::Value(int64_t(4))}});
    return attributes;
}

// Badges.

std::string GXPosterControl::_badgeKeyForBadgePosition(int32_t position) {
    return pf::format("BadgePosition_%d", position);
}

const std::vector<std::string>& GXPosterControl::_badgeKeys() {
    // The order centre, left, right is the one in which layout places badges and accessibility
    // reads them. A badge stored under any other position stays in _badges, but layout passes it
    // by.
    static const std::vector<std::string> keys{_badgeKeyForBadgePosition(0), _badgeKeyForBadgePosition(2),
                                               _badgeKeyForBadgePosition(1)};
    return keys;
}

void GXPosterControl::setBadgeControlAtPositionBadgeInset(pf::Ref<GXControl> badge, int32_t position,
                                                          pf::Size inset) {
    std::string key = _badgeKeyForBadgePosition(position);
    auto found = _badges.find(key);
    GXControl* current = found == _badges.end() ? nullptr : found->second->badge();
    // The test looks at the badge, not at the inset: to move a badge that is already set, remove
    // it and set it again. It also covers clearing a position that is empty.
    if (current == badge.get()) return;
    if (current) current->removeFromSuperview();
    if (!badge) {
        _badges.erase(key);
        return;
    }
    // The badge is not added to the tree here. layoutSubcontrols puts it into the picture control,
    // which may not exist yet.
    pf::Ref<GXPosterBadgeInfo> info = found == _badges.end() ? pf::make<GXPosterBadgeInfo>() : found->second;
    info->setPosition(position);
    info->setBadge(std::move(badge));
    info->setInset(inset);
    _badges[key] = info;
    setNeedsLayout();
}

GXControl* GXPosterControl::badgeAtPosition(int32_t position) const {
    auto found = _badges.find(_badgeKeyForBadgePosition(position));
    return found == _badges.end() ? nullptr : found->second->badge();
}

pf::Ref<pf::Object> GXPosterControl::photoCarouselUIDelegateCenterBadge() {
    return pf::Ref<pf::Object>(badgeAtPosition(0));
}

pf::Ref<pf::Object> GXPosterControl::photoCarouselUIDelegateShourd() { return pf::Ref<pf::Object>(shroud()); }

pf::Ref<pf::Object> GXPosterControl::photoCarouselUIDelegateLeftShadow() { return pf::Ref<pf::Object>(leftShadow()); }

pf::Ref<pf::Object> GXPosterControl::photoCarouselUIDelegateRightShadow() { return pf::Ref<pf::Object>(rightShadow()); }

void GXPosterControl::setBadgeOpacity(float opacity) {
    if (opacity == _badgeOpacity) return;
    _badgeOpacity = std::clamp(opacity, 0.0f, 1.0f);
    // Focus decides which of the two opacities is on show, so changing the other one needs no
    // layout.
    if (!isFocused()) setNeedsLayout();
}

void GXPosterControl::setFocusedBadgeOpacity(float opacity) {
    if (opacity == _badgeFocusedOpacity) return;
    _badgeFocusedOpacity = std::clamp(opacity, 0.0f, 1.0f);
    if (isFocused()) setNeedsLayout();
}

void GXPosterControl::setNumberBadgeValue(int64_t value) {
    if (value == _numberBadgeValue) return;
    _numberBadgeValue = value;
    if (value == 0) {
        if (!_numberBadge) return;
        _numberBadge->removeFromSuperview();
        _numberBadge = nullptr;
    } else {
        // The largest value stands for "some": an empty badge.
        std::string text = value == INT32_MAX ? std::string() : pf::format("%ld", long(value));
        pf::Value attributes = GXThemeInfo::sharedTheme()->numberBadgeAttributes();
        if (!_numberBadge) {
            _numberBadge = pf::make<GXHorizontalSegmentedWidget>();
            _numberBadge->setLeftImageCenterImageRightImage(imageFromPrimaryBundle("NumberBadge_LEFT", "png"),
                                                            imageFromPrimaryBundle("NumberBadge_CENTER", "png"),
                                                            imageFromPrimaryBundle("NumberBadge_RIGHT", "png"));
            addSubview(_numberBadge);
        }
        _numberBadge->setTextWithAttributes(&text, &attributes);
    }
    // Removing, adding or changing the number makes the next layout post
    // kCursorTrackedBadgeUpdated even if the badge's frame stays the same.
    _badgeUpdated = true;
    setNeedsLayout();
}

// Decorations.

void GXPosterControl::setImageOverlayWithPosition(pf::Ref<GXPosterOverlayControl> overlay, int32_t position) {
    if (overlay) overlay->setAcceptsFocus(false);
    // The former overlay leaves the tree at once, while the new one is added by layoutSubcontrols
    // when there is a picture control. The overlay's id and position are also part of the
    // decorated image's cache name.
    if (_overlay && _overlay != overlay) _overlay->removeFromSuperview();
    _overlay = std::move(overlay);
    _overlayPostion = position;
    setNeedsLayout();
}

void GXPosterControl::setPillView(pf::Ref<KRXPillView> pill) {
    if (pill == _pillView) return;
    if (_pillView) _pillView->removeFromSuperview();
    _pillView = std::move(pill);
    if (_pillView) addSubview(_pillView);
    setNeedsLayout();
}

void GXPosterControl::setSpinnerEnabled(bool enabled) {
    if (enabled == spinnerEnabled()) return;
    if (!enabled) {
        _spinnerControl->removeFromSuperview();
        _spinnerControl = nullptr;
    } else {
        _spinnerControl = pf::make<GXWaitSpinnerControl>();
        _spinnerControl->setSpins(true);
        // Set before the fade action is registered below, so this step to 0 is not animated;
        // layoutSubcontrols then raises the opacity to 0.8, and that change fades in.
        _spinnerControl->layer()->setOpacity(0);
        addSubview(_spinnerControl);
        _addFadeAnimationToLayerForKey(*_spinnerControl, "opacity");
        // The spinner takes the place of the current picture. The default image, if there is one,
        // stays in the tree.
        _clearCurrentImage();
    }
    setNeedsLayout();
}

void GXPosterControl::setUsesShroud(bool uses) {
    if (uses == _usesShroud) return;
    _usesShroud = uses;
    if (_shroudControl) _shroudControl->removeFromSuperview();
    _shroudControl = nullptr;
    if (!uses) return;
    _shroudControl = GXControl::control();
    _shroudControl->setBackgroundColor(PFColor::colorWithRGBA(0, 0, 0, 1));
    // The shroud starts fully transparent and layout sets just its frame, so darkening the poster
    // is left to whoever obtains it through the accessors.
    _shroudControl->layer()->setOpacity(0);
    addSubview(_shroudControl);
}

void GXPosterControl::setShadowWidth(double width) {
    if (width == _shadowWidth) return;
    _shadowWidth = width;
    if (_leftShadow) _leftShadow->removeFromSuperview();
    if (_rightShadow) _rightShadow->removeFromSuperview();
    _leftShadow = nullptr;
    _rightShadow = nullptr;
    // The width is normalised, so the test is made on the converted value: one that comes out as 0
    // or less on this screen leaves no shadows at all.
    if (KRXNormToWidth(width) <= 0) return;
    // Each is darkest against the image.
    _leftShadow = pf::make<KRXFadeLayer>(3, 0.7f, 0.0f);
    _rightShadow = pf::make<KRXFadeLayer>(2, 0.7f, 0.0f);
    addSubview(_leftShadow);
    addSubview(_rightShadow);
}

void GXPosterControl::setShowsPuddleShadow(bool shows) {
    if (shows == _showsPuddleShadow) return;
    _showsPuddleShadow = shows;
    if (shows) {
        if (_puddleShadow) return;
        // Created here but not added to the tree; layoutSubcontrols inserts it under the picture
        // or the default image once one of them exists.
        _puddleShadow = pf::make<KRXImageControl>();
        _puddleShadow->setImage(puddleImage());
        // The ends keep a width of 60 design pixels and only the middle stretches, so the shadow's
        // tips keep their shape on a wide poster.
        float side = float(points1080(60));
        _puddleShadow->setCapInsets({0, side, 0, side});
    } else {
        if (_puddleShadow) _puddleShadow->removeFromSuperview();
        _puddleShadow = nullptr;
    }
}

void GXPosterControl::hideTextLayers() {
    if (_autoScrollingTitleControl) _autoScrollingTitleControl->setDisplaysText(false);
    if (_subtitleTextControl) {
        // A fade still running would go on showing the subtitle although its opacity is set to 0.
        // The texts stay hidden until _updateTextLayerOpacity runs again, for example on a change
        // of focus.
        _subtitleTextControl->removeAnimationForKey("opacity");
        _subtitleTextControl->layer()->setOpacity(0);
    }
    if (_ordinalTextControl) _ordinalTextControl->layer()->setOpacity(0);
}

// Accessibility.

std::string GXPosterControl::accessibilityLabel() const {
    // Three sources in falling order: a label set on the control, then the title with the default
    // image's label, then the date and the word for a photo from the data item. The first that is
    // not empty wins.
    std::string label = GXControl::accessibilityLabel();
    if (!label.empty()) return label;
    label = GXAXJoinLabels(title() ? title()->string() : std::string(),
                           _defaultImage ? _defaultImage->accessibilityLabel() : std::string());
    if (!label.empty()) return label;
    auto item = object().objectValueAs<KRXDataItem>();
    if (!item) return label;
    std::string date;
    pf::Value created = item->valueForProperty(kKRXDataPropertyDateCreated);
    // The calendar year ("y"): the week year would call the last days of December next year's.
    if (created.isDate()) date = stringFromDateWithSkeleton(created.dateValue(), "MMMMdy");
    return GXAXJoinLabels(date, GXLocalizedStringManager::accessibilityLocalizedStringForKey("mediaTypePhoto"));
}

std::string GXPosterControl::accessibilitySecondaryLabel() const {
    std::vector<std::string> labels;
    if (_subtitleTextControl) labels.push_back(_subtitleTextControl->accessibilityLabel());
    // Going through the fixed key list, not the map, gives centre, left, right, the same order as
    // in layout.
    for (const std::string& key : _badgeKeys()) {
        auto found = _badges.find(key);
        if (found != _badges.end() && found->second->badge()) labels.push_back(found->second->badge()->accessibilityLabel());
    }
    return GXAXJoinLabelsInArray(labels);
}

std::string GXPosterControl::description() const {
    std::string text = GXControl::description();
    if (title()) text += title()->string();
    return text;
}

// Geometry.

GXPosterControl::Bands GXPosterControl::bandsForHeight(double H, double a, double b) {
    // With H 100, a 0.25 and b 0.125 the picture gets floor(62.5) = 62 and the band 100 - 75 = 25.
    // The remaining 13 come from the baseline share and the rounding. Flooring the picture and
    // subtracting from H for the band keeps both whole when H is whole.
    return {std::floor(H * (1.0 - a - b)), H - std::floor(H * (1.0 - a))};
}

pf::Rect GXPosterControl::_imageAreaRect() const {
    pf::Size size = bounds().size;
    if (_reflectionAmount <= 0) return {0, 0, size.width, size.height};
    double d = bandsForHeight(size.height, _reflectionAmount, _reflectionBaseline).imageHeight;
    // The picture hangs from the top edge; whatever its floored height leaves over lies below it.
    return {0, size.height - d, size.width, d};
}

pf::Rect GXPosterControl::_reflectionRect() const {
    if (_reflectionAmount <= 0) return {};
    pf::Size size = bounds().size;
    pf::Rect image = _currentImageRect();
    double d = bandsForHeight(size.height, _reflectionAmount, _reflectionBaseline).imageHeight;
    // The height is all the space under the picture, the baseline share included: with H 100, a
    // 0.25 and b 0.125 the rectangle starts at 12.5 and is 100 - 62 = 38 high. Layout uses it to
    // place texts as well.
    return {image.origin.x, size.height * _reflectionBaseline, image.size.width, size.height - d};
}

pf::Rect GXPosterControl::_mainImageRectFromMainImageUnitRect() const {
    pf::Size size = bounds().size;
    const pf::Rect& unit = _borderImagePhotoImageRect;
    // Rounded up to whole points: on a poster 300 wide the photo starts at ceil(26.9) = 27 and is
    // ceil(243.4) = 244 wide.
    return {std::ceil(size.width * unit.origin.x), std::ceil(size.height * unit.origin.y),
            std::ceil(size.width * unit.size.width), std::ceil(size.height * unit.size.height)};
}

pf::Rect GXPosterControl::_maxImageRect() const {
    // A border image overrides both the reflection area and the crop ratio, because the photo must
    // sit in the frame's window.
    if (_borderImage) return _mainImageRectFromMainImageUnitRect();
    pf::Rect area = _imageAreaRect();
    if (_cropAspectRatio != 0) {
        // Only x and the size come from the fit; y stays that of the area, so the crop stands
        // directly on the reflection. An area of 100 x 200 at y 50 with ratio 1 gives 100 x 100 at
        // y 50, not centred at y 100.
        pf::Rect fitted = GXCenteredRectWithAspectRatio(_cropAspectRatio, area.size.width, area.size.height);
        area = {fitted.origin.x, area.origin.y, fitted.size.width, fitted.size.height};
    }
    return area.integral();
}

KRXImage* GXPosterControl::_currentImage() const {
    // Artwork that has arrived stays hidden until the poster may display it; until then geometry
    // follows the default image.
    if (_image && _readyToDisplay) return _image.get();
    return _defaultImage.get();
}

pf::Rect GXPosterControl::_currentImageRect() const {
    pf::Rect M = _maxImageRect();
    KRXImage* image = _currentImage();
    // A cropped picture fills the whole rectangle. Any other is fitted inside it, centred across
    // and standing on its bottom edge.
    if (_cropAndFill || _cropAspectRatio != 0 || !image) return M;
    pf::Rect fitted = GXCenteredRectWithAspectRatio(image->aspectRatio(), M.size.width, M.size.height);
    return {M.origin.x + fitted.origin.x, M.origin.y, fitted.size.width, fitted.size.height};
}

pf::Rect GXPosterControl::_getOverlayFrame(const pf::Rect& rect) const {
    return overlayFrameFor(rect, _overlay ? _overlay->coverPercentage() : 0, _overlayPostion);
}

pf::Rect GXPosterControl::focusCursorFrame() const {
    // The result is in the superview's coordinates, like frame(), and not in the poster's own.
    // Callers that need local values subtract the frame's origin, as the number badge does.
    pf::Rect F = frame();
    if (_borderImage) {
        const pf::Rect& unit = _borderImageFocusRect;
        return {F.origin.x + std::ceil(F.size.width * unit.origin.x), F.origin.y + std::ceil(F.size.height * unit.origin.y),
                std::ceil(F.size.width * unit.size.width), std::ceil(F.size.height * unit.size.height)};
    }
    KRXImage* current = _currentImage();
    if (current && current == _image.get() && _decoratedImageCacheEnabled && _usingDecoratedImage) {
        pf::Size size = bounds().size;
        pf::Rect pixels = current->pixelBounds();
        Bands bands = bandsForHeight(size.height, _reflectionAmount, _reflectionBaseline);
        // The bitmap includes the band and perhaps the fake top line, and neither belongs inside
        // the cursor. Bounds of 300 x 200 with a reflection of 0.25 and a bitmap of 200 x 200 give
        // x 50, y 50 and a height of 200 - 50 - 1 = 149.
        double height = pixels.size.height - bands.bandHeight - (_drawFakeAntialiasTopLine ? 1 : 0);
        return {F.origin.x + std::floor((size.width - pixels.size.width) * 0.5),
                F.origin.y + size.height - bands.imageHeight, pixels.size.width, height};
    }
    pf::Rect rect = current ? _currentImageRect() : _maxImageRect();
    rect.origin.x += F.origin.x;
    rect.origin.y += F.origin.y;
    return rect;
}

// Layout.

void GXPosterControl::_makeImageControl() {
    pf::Size size = bounds().size;
    double W = size.width, H = size.height;
    // A decorated bitmap already contains the band, the border and the top line, so one image
    // control is enough and no reflection control is made. Its frame takes the bitmap's pixel size
    // as points, without scaling.
    if (_decoratedImageCacheEnabled && _usingDecoratedImage) {
        auto control = GXImageControl::imageControl();
        control->setImageAsContents(_image);
        control->setContentMode(1);
        control->setOpaque(_posterIsOpaque);
        pf::Rect pixels = _image->pixelBounds();
        control->setFrame({std::floor((W - pixels.size.width) * 0.5), std::floor(H * _reflectionBaseline),
                           pixels.size.width, pixels.size.height});
        if (!_disableAnimations) {
            auto fadeIn = PFBasicAnimation::animationWithKeyPath("opacity");
            fadeIn->setFromValue(pf::Value(0.0));
            fadeIn->setToValue(pf::Value(1.0));
            fadeIn->setDuration(0.35);
            fadeIn->setTimingFunction(pf::TimingFunction::easeIn());
            control->addAnimationForKey(fadeIn, "opacity");
        }
        insertSubviewAtIndex(control, 0);
        _imageControl = control;
    } else {
        // The reference is weak because the poster owns these controls; a strong one would form a
        // cycle that keeps all of them alive.
        pf::IWeak<GXPosterImageDataSource> source(this);
        auto control = pf::make<GXPosterImageControl>(source, _cornerRadius, _posterBorderWidth, _posterBorderColor);
        // Rounded corners let the background show through, so a rounded picture must not be marked
        // opaque.
        if (_cornerRadius == 0) control->setOpaque(_posterIsOpaque);
        pf::Rect rect = _currentImageRect();
        control->setFrame(rect);
        // Index 0 belongs to the polaroid frame, and the photo goes in just above it. The min
        // below keeps the index valid when there are no subviews yet.
        size_t index = _borderImage ? 1 : 0;
        insertSubviewAtIndex(control, std::min(index, subviews().size()));
        control->setNeedsDisplay();
        _imageControl = control;
        if (_reflectionAmount > 0) {
            double d = bandsForHeight(H, _reflectionAmount, _reflectionBaseline).imageHeight;
            _reflectionControl = pf::make<GXPosterReflectionControl>(
                source, KRXNormFromHeight(rect.size.height, kKRXReferenceResolutionScreen),
                KRXNormFromHeight(_reflectionAmount * H, kKRXReferenceResolutionScreen), _cornerRadius,
                _reflectionGradientFactor, _fullGradient);
            insertSubviewAtIndex(_reflectionControl, std::min(index + 1, subviews().size()));
            // The reflection reaches from the bottom of the poster up to the picture's lower edge
            // and has the picture's width.
            _reflectionControl->setFrame(pf::Rect{rect.origin.x, 0, rect.size.width, H - d}.integral());
            _reflectionControl->setNeedsDisplay();
        }
    }
    // Applies the stored wish to the new control, which setImageEdgeAntialiasingEnabled could not
    // reach before.
    setImageEdgeAntialiasingEnabled(_imageEdgeAntialiasingEnabled);
    // Once a picture has been shown, _updateDeferredArtwork may fetch without a completion block,
    // so lost artwork can come back through plain layout.
    _ignoreLoadAndDisplayOnDemand = true;
}

void GXPosterControl::layoutSubcontrols() {
    // Loading can run a completion block and post notifications, and their receivers might drop
    // the last outside reference to this poster.
    pf::Ref<GXPosterControl> protectedThis(this);
    pf::Size size = bounds().size;
    const double W = size.width, H = size.height;
    // Without a size there is nothing to place, and the size-dependent loads below would have no
    // target. windowMaxBoundsChanged sets empty bounds and relies on this.
    if (W == 0 || H == 0) return;
    // The order matters: loading may set _image, _updateDefaultArtwork then decides whether the
    // default fades out, and only after that is the picture control built.
    _updateDeferredArtwork();
    _updateDefaultArtwork();

    // A default image that is fading out already has opacity 0 and keeps its last frame. A
    // polaroid frame fills the whole poster, while any other default takes the picture's place.
    if (_defaultImageControl && _defaultImageControl->layer()->opacity() == 1)
        _defaultImageControl->setFrame(_borderImage ? bounds() : _currentImageRect());
    if (!_imageControl && _image && _readyToDisplay) _makeImageControl();
    const bool decorated = _imageControl && _decoratedImageCacheEnabled && _usingDecoratedImage;
    const Bands bands = bandsForHeight(H, _reflectionAmount, _reflectionBaseline);
    const pf::Rect RR = _reflectionRect();

    // Corner badges on the picture.
    if (_imageControl && !_badges.empty()) {
        // Badges are children of the picture control, so this rectangle is in its coordinates and
        // starts at 0, not at the control's frame origin.
        pf::Rect R = _imageControl->bounds();
        if (decorated) {
            // Takes the band off the bitmap so that badges land on the picture: with H 200 and a
            // reflection of 0.25 the cut is 50, and 150 of a 200 high bitmap remain.
            double cut = std::floor(H * (_reflectionBaseline + _reflectionAmount));
            R.origin.y = cut;
            R.size.height -= cut;
        }
        for (const std::string& key : _badgeKeys()) {
            auto found = _badges.find(key);
            if (found == _badges.end() || !found->second->badge()) continue;
            GXPosterBadgeInfo& info = *found->second;
            GXControl* badge = info.badge();
            pf::Size b = badge->sizeThatFits(R.size);
            pf::Size inset = KRXNormToSize(info.inset());
            pf::Point origin;
            // Both side positions measure the inset up from the bottom edge, 2 at the left and 1
            // at the right; any other position is centred and ignores the inset. In a 200 x 150
            // area at y 50, a 30 x 30 badge with inset 10 at position 1 lands at 160, 60.
            if (info.position() == 2)
                origin = {R.origin.x + inset.width, R.origin.y + inset.height};
            else if (info.position() == 1)
                origin = {R.origin.x + R.size.width - b.width - inset.width, R.origin.y + inset.height};
            else
                origin = {R.origin.x + std::floor(R.size.width * 0.5 - b.width * 0.5),
                          R.origin.y + std::floor(R.size.height * 0.5 - b.height * 0.5)};
            badge->layer()->setOpacity(isFocused() ? _badgeFocusedOpacity : _badgeOpacity);
            badge->setContentMode(1);
            // The picture control can be thrown away and built again, so a badge may still have no
            // parent or an old one.
            if (badge->superview() != _imageControl.get()) _imageControl->addSubview(pf::Ref<GXControl>(badge));
            badge->setFrame({origin.x, origin.y, b.width, b.height});
        }
    }

    const pf::Rect M = (_currentImage() ? _currentImageRect() : _maxImageRect()).integral();
    const double sw = KRXNormToWidth(_shadowWidth);

    // Shroud and side shadows along the picture's column.
    pf::Rect shroud, left, right;
    if (_imageControl) {
        pf::Rect f = _imageControl->frame();
        // N is the height of the picture alone. For a decorated bitmap 200 high with H 200 and a
        // picture height of 150, it is 200 - 50 = 150. The side shadows use it and so end where
        // the band begins.
        double N = f.size.height - (decorated ? H - bands.imageHeight : 0);
        // The shroud starts at y 0, not at the picture, so it also covers the reflection below.
        shroud = {f.origin.x, 0, f.size.width, f.origin.y + f.size.height};
        left = {f.origin.x - sw, f.origin.y + f.size.height - N, sw, N};
        right = {f.origin.x + f.size.width, f.origin.y + f.size.height - N, sw, N};
    } else if (_defaultImageControl) {
        pf::Rect f = _defaultImageControl->frame();
        shroud = f;
        left = {f.origin.x - sw, f.origin.y, sw, f.size.height};
        right = {f.origin.x + f.size.width, f.origin.y, sw, f.size.height};
    }
    if (_shroudControl) _shroudControl->setFrame(shroud);
    if (_leftShadow) _leftShadow->setFrame(left);
    if (_rightShadow) _rightShadow->setFrame(right);

    // Title.
    GXControl* anchor = _imageControl ? _imageControl.get() : _defaultImageControl.get();
    // Widest room for the title. Where 9 design pixels are 9 points, a poster 200 wide allows 209
    // with focus and min(180, 191) = 180 without it.
    double t = isFocused() ? W + points1080(9) : std::min(0.9 * W, W - points1080(9));
    // Alignment 0 ties the title to the picture's left edge and width. With neither a picture nor
    // a default image the room is 0.
    if (_titleAlignment == 0) t = anchor ? anchor->frame().size.width : 0;
    const double v = std::floor(H * _titleVerticalOffset);
    // Without a title its sizes are zero, and the ordinal and the title badge still take the
    // places the style gives them.
    double tw = 0, th = 0, oh = 0;
    if (_autoScrollingTitleControl && title()) {
        pf::AttributedString& text = *title();
        // Measured once and kept until the title or the window size changes, so the wrapping width
        // is the t of the pass that measured. In break mode 1 the limit of 2.5 line heights leaves
        // room for two lines.
        if (_titleOneLineTypographicBounds.width == 0 && _titleOneLineTypographicBounds.height == 0) {
            _titleOneLineTypographicBounds = typographicBounds(text);
            _titleTypographicBounds = _titleBreakMode == 1
                                          ? typographicBoundsWithConstraint(
                                                text, {t, 2.5 * _titleOneLineTypographicBounds.height})
                                          : _titleOneLineTypographicBounds;
        }
        tw = _titleTypographicBounds.width;
        th = _titleTypographicBounds.height;
        oh = _titleOneLineTypographicBounds.height;
    }
    // In the cases below oh - th is 0 for one line. For a title of 40 with lines of 20 it is -20,
    // which moves the origin down so that the first line stays in place and the second goes under
    // it.
    double titleY = 0, titleWidth = std::ceil(std::min(tw, t)), ordinalY = 0;
    switch (_style) {
        case 1:
        case 3:
            titleY = v + (oh - th);
            ordinalY = v - GXScaleHeightToScreen(4);
            break;
        case 2: {
            // Style 2 needs room for the subtitle below the title, so an offset of 0 or less is
            // replaced by a fixed distance from the bottom.
            double u = v > 0 ? v : GXScaleHeightToScreen(22);
            titleY = u + (oh - th);
            ordinalY = u - GXScaleHeightToScreen(4);
            break;
        }
        case 4: titleY = std::floor(RR.size.height * 0.5 + v + (oh - th)); break;
        case 5: titleY = std::floor((oh - th) + v + H * 0.09); break;
        // Other styles keep the title at y 0 with its full measured width, not limited by t.
        default: titleWidth = tw; break;
    }
    const double titleHeight = std::ceil(th);
    const bool hasTitle = _autoScrollingTitleControl && title();
    if (hasTitle) {
        // Centred on the picture, not on the poster; for alignment 0 it starts at the picture's
        // left edge.
        double titleX = _titleAlignment != 0 ? std::floor(M.midX() - titleWidth / 2)
                                             : (anchor ? anchor->frame().origin.x : 0);
        if (_titleAlignment == 0) _autoScrollingTitleControl->setUseAlphaFadeMask(true);
        _autoScrollingTitleControl->setFrame({titleX, titleY, titleWidth, titleHeight});
    }
    if (_titleBadgeControl) {
        pf::Size b = _titleBadgeControl->sizeThatFits({0, 0});
        double bx = std::floor((W - b.width) * 0.5);
        double by = titleY + std::floor((titleHeight - b.height) * 0.5);
        // With a visible title, badge and text are centred as a pair, the badge on the left.
        // Otherwise the badge is centred alone at the title's height.
        if (hasTitle && _autoScrollingTitleControl->displaysText()) {
            // The title gives way when both do not fit. With W 200, t 180, a title of 170 and a
            // badge of 30, the title shrinks to 150, the badge goes to x 10 and the title to x 40.
            double width = titleWidth + b.width > t ? t - b.width : titleWidth;
            bx = std::floor((W - width - b.width) * 0.5);
            _autoScrollingTitleControl->setFrame({bx + b.width, titleY, width, titleHeight});
        }
        _titleBadgeControl->setFrame({bx, by, b.width, b.height});
    }

    // Subtitle: below the title (style 2) or inside the reflection band (style 4).
    if (_subtitleTextControl && (_style == 2 || _style == 4)) {
        pf::Size s = _subtitleTextControl->renderedSizeWithMaxSize({0, 0});
        double width = std::ceil(std::min(s.width, t)), height = std::ceil(s.height);
        double x = std::floor(RR.midX() - width / 2);
        // At offset 0 the subtitle's top edge touches the title's bottom edge. A positive offset
        // lifts it towards the title: with H 200 and an offset of 0.05, by 10 points.
        double y = _style == 2 ? titleY - (height - std::ceil(H * _subtitleVerticalOffset))
                               : std::floor(RR.size.height * 0.15);
        // Left-aligned subtitles take the whole width t, so they line up with the title whatever
        // their own length.
        if (_titleAlignment == 0) {
            x = anchor ? anchor->frame().origin.x : 0;
            width = t;
        }
        _subtitleTextControl->setFrame({x, y, width, height});
    }

    if (_ordinalTextControl) {
        pf::Size s = _ordinalTextControl->renderedSizeWithMaxSize({W, H});
        _ordinalTextControl->setFrame({std::floor(RR.midX() - s.width / 2), ordinalY, s.width, s.height});
    }

    if (_spinnerControl) {
        // Half the picture's height, centred and raised a little: a picture 200 high gives a side
        // of 100 and a lift of 4.6 before flooring.
        double side = std::floor(M.size.height * 0.5);
        _spinnerControl->setFrame({std::floor(M.midX() - side / 2),
                                   std::floor(M.midY() - side / 2 + M.size.height * 0.023), side, side});
        _spinnerControl->layer()->setOpacity(0.8);
    }

    // The number badge straddles the focus cursor's top-right corner.
    if (_numberBadge) {
        // The cursor frame is in the superview's coordinates; subtracting the poster's origin
        // brings its top right corner into local ones.
        pf::Rect K = focusCursorFrame(), F = frame();
        double rx = K.origin.x - F.origin.x + K.size.width;
        double ty = K.origin.y - F.origin.y + K.size.height;
        pf::Size b = _numberBadge->sizeThatFits({W, H});
        double rw = _numberBadge->rightImage() ? 0.75 * _numberBadge->rightImage()->pixelBounds().size.width : 0;
        // A quarter of the badge's height rises above the corner, and three quarters of its right
        // cap pass the right edge. A 100 x 40 badge with a cap 40 wide starts 70 to the left of
        // the corner and 30 below it.
        pf::Rect badgeFrame{std::floor(rx - (b.width - rw)), std::floor(ty - 0.75 * b.height), b.width, b.height};
        if (badgeFrame != _numberBadge->frame()) _badgeUpdated = true;
        _numberBadge->setFrame(badgeFrame);
    }
    if (_badgeUpdated) {
        // Cleared before posting, so an observer that triggers another layout does not receive the
        // same news again.
        _badgeUpdated = false;
        notifications().postNotificationNameObject(kCursorTrackedBadgeUpdated, this);
    }

    if (_puddleShadow && anchor) {
        // Placed again on every pass: the artwork arrives after the default image and goes in at
        // the bottom, so a puddle placed once would end up over it.
        const auto& children = subviews();
        auto found = std::find_if(children.begin(), children.end(),
                                  [&](const pf::Ref<GXControl>& child) { return child.get() == anchor; });
        // The tree is touched only when the child just below the anchor is not the puddle already,
        // so repeated passes cause no reordering.
        if (found == children.begin() || (found - 1)->get() != _puddleShadow.get())
            insertSubviewBelowSubview(_puddleShadow, anchor);
        pf::Rect a = anchor->frame();
        double ph = puddleImage() ? puddleImage()->pixelBounds().size.height : 0;
        // Wider than the picture by 90 design pixels, half of that on each side, and centred in
        // height on the anchor's bottom edge.
        double w2 = a.size.width + points1080(90);
        _puddleShadow->setFrame({std::floor(a.origin.x - (w2 - a.size.width) * 0.5), std::floor(a.origin.y - ph * 0.5),
                                 w2, ph});
    }

    if (_overlay && _imageControl) {
        pf::Rect area = _imageControl->bounds();
        if (decorated) {
            // Height of the band inside the decorated bitmap. For H 100, reflection 0.25 and
            // baseline 0.125 it is floor(38 - 12.5) = 25, the same as bandsForHeight gives; the
            // overlay thus covers the picture only.
            double cut = std::floor(RR.size.height - RR.origin.y);
            area.origin.y = cut;
            area.size.height -= cut;
        }
        _cachedOverlayFrame = _getOverlayFrame(area);
        if (_overlay->superview() != _imageControl.get()) _imageControl->addSubview(_overlay);
        _overlay->setFrame(_cachedOverlayFrame);
    }

    if (_pillView) {
        pf::Size a = anchor ? anchor->bounds().size : pf::Size{0, 0};
        pf::Size p = _pillView->sizeThatFits(a);
        // The lower positions count down from the anchor's top by the picture's height, because a
        // decorated anchor also contains the band: an anchor of 200 with a picture of 150 puts the
        // pill at 50 plus the margin, not at the margin alone.
        double ih = _currentImageRect().size.height;
        double g = GXScaleWidthToScreen(7), gv = GXScaleHeightToScreen(7);
        pf::Point offset;
        switch (_pillView->position()) {
            case KRXPillView::kPositionTopLeft: offset = {g, a.height - gv - p.height}; break;
            case KRXPillView::kPositionTopRight: offset = {a.width - p.width - g, a.height - gv - p.height}; break;
            case KRXPillView::kPositionBottomLeft: offset = {g, a.height - ih + gv}; break;
            case KRXPillView::kPositionBottomRight: offset = {a.width - p.width - g, a.height - ih + gv}; break;
            default: break;
        }
        pf::Point origin = anchor ? anchor->frame().origin : pf::Point{0, 0};
        _pillView->setFrame({origin.x + offset.x, origin.y + offset.y, p.width, p.height});
    }

    // The request to skip animations lasts for one pass and is handed on to the title, which does
    // its own layout.
    if (_skipsNextAnimations) {
        if (_autoScrollingTitleControl) _autoScrollingTitleControl->setNeedsLayoutWithoutAnimations();
        _skipsNextAnimations = false;
    }
}

void GXPosterControl::setNeedsLayoutWithoutAnimations() {
    _skipsNextAnimations = true;
    setNeedsLayout();
}

// Focus and text visibility.

void GXPosterControl::controlWasFocused() {
    GXControl::controlWasFocused();
    _focusWasChanged();
}

void GXPosterControl::controlWasUnfocused() {
    GXControl::controlWasUnfocused();
    _focusWasChanged();
}

void GXPosterControl::_focusWasChanged() {
    _updateTextLayerOpacity();
    bool focused = isFocused();
    if (focused) {
        // Break mode 1 wraps the title onto more lines, so there is nothing to scroll. When focus
        // is lost, only a title that stays visible has to be stopped.
        if (_autoScrollingTitleControl) _autoScrollingTitleControl->setAutoScrollEnabled(_titleBreakMode != 1);
    } else if (_alwaysShowTitles && _autoScrollingTitleControl) {
        _autoScrollingTitleControl->setAutoScrollEnabled(false);
    }
    // The badges change at once, without waiting for the layout requested below, which would set
    // the same values.
    for (auto& [key, info] : _badges)
        if (info->badge()) info->badge()->layer()->setOpacity(focused ? _badgeFocusedOpacity : _badgeOpacity);
    setNeedsLayout();
}

void GXPosterControl::_updateTextLayerOpacity() {
    GXScrollControl* scroll = parentScrollControl();
    // Actions are disabled for the whole method when the surrounding scroll control is in mode 2
    // or the next layout must not animate; the commit at the end has to use the same condition.
    bool still = (scroll && scroll->animationMode() == 2) || _skipsNextAnimations;
    if (still) {
        pf::Transaction::begin();
        pf::Transaction::setDisableActions(true);
    }
    bool focused = isFocused();
    if (_autoScrollingTitleControl) _autoScrollingTitleControl->setDisplaysText(_alwaysShowTitles || focused);
    if (_subtitleTextControl) {
        // Focus always shows the subtitle. Without it the subtitle needs _alwaysShowTitles and
        // must not be limited to focus, so a style 4 subtitle disappears when focus leaves.
        double target = focused ? 1 : (_alwaysShowTitles && !_onlyShowSubtitlesWhenFocused ? 1 : 0);
        PFLayer* layer = _subtitleTextControl->layer();
        if (layer->opacity() != target) {
            if (target == 0 || _skipsNextAnimations) {
                _subtitleTextControl->removeAnimationForKey("opacity");
            } else {
                auto fadeIn = PFBasicAnimation::animationWithKeyPath("opacity");
                fadeIn->setFromValue(pf::Value(layer->opacity()));
                fadeIn->setToValue(pf::Value(1.0));
                fadeIn->setTimingFunction(pf::TimingFunction::easeInEaseOut());
                // The layer gets its final opacity at once, below, while the fade begins 0.05 or
                // 0.3 seconds later. The backwards fill shows the start value during that delay;
                // without it the text would flash at full opacity first.
                fadeIn->setFillMode(pf::FillMode::Backwards);
                fadeIn->setBeginTime(pf::graphicsNow() + (_alwaysShowTitles ? 0.05 : 0.3));
                fadeIn->setDuration(kFadeDuration);
                _subtitleTextControl->addAnimationForKey(fadeIn, "opacity");
            }
            layer->setOpacity(target);
        }
    }
    if (_ordinalTextControl) {
        // The ordinal gives way to the title, so exactly one of them is visible when both exist.
        bool titleShows = _autoScrollingTitleControl && _autoScrollingTitleControl->displaysText();
        _ordinalTextControl->layer()->setOpacity(titleShows ? 0 : 1);
    }
    if (still) pf::Transaction::commit();
}

void GXPosterControl::_updateDefaultArtwork() {
    if (!_borderImage && _image && _readyToDisplay) {
        // Opacity 1 marks a default image that is still on show, so the fade is started once and
        // not on each layout. The control stays in the tree at opacity 0 for later use.
        if (_defaultImageControl && _defaultImageControl->layer()->opacity() == 1) {
            if (!_disableAnimations) {
                auto fadeOut = PFBasicAnimation::animationWithKeyPath("opacity");
                fadeOut->setFromValue(pf::Value(1.0));
                fadeOut->setToValue(pf::Value(0.0));
                fadeOut->setTimingFunction(pf::TimingFunction::easeInEaseOut());
                fadeOut->setDuration(kFadeDuration);
                _defaultImageControl->addAnimationForKey(fadeOut, "fadeOut");
            }
            _defaultImageControl->layer()->setOpacity(0);
        }
        return;
    }
    if (!_defaultImage) return;
    // Runs on each layout, so it stops here when the right picture is already visible. Otherwise
    // it makes the control on first use, or brings back one that had been faded out for artwork
    // that is now gone.
    if (_defaultImageControl && _defaultImageControl->layer()->opacity() == 1 &&
        _defaultImageControl->image() == _defaultImage.get())
        return;
    if (!_defaultImageControl) {
        _defaultImageControl = GXImageControl::imageControl();
        _defaultImageControl->setContentMode(1);
        insertSubviewAtIndex(_defaultImageControl, 0);
    }
    _defaultImageControl->layer()->setOpacity(1);
    _defaultImageControl->setImageAsContents(_defaultImage);
}

void GXPosterControl::_addFadeAnimationToLayerForKey(GXControl& control, const std::string& key) {
    auto fade = PFBasicAnimation::animationWithKeyPath(key);
    fade->setTimingFunction(pf::TimingFunction::easeInEaseOut());
    fade->setDuration(kFadeDuration);
    // Adds to the control's existing actions, so fades registered for other keys survive.
    pf::Value actions = control.actions().isDictionary() ? control.actions() : pf::Value::dictionary();
    actions.setObjectForKey(pf::Value(pf::Ref<pf::Object>(fade)), key);
    control.setActions(actions);
}

// Container cells.

void GXPosterControl::loadWithCompletionBlock(CompletionBlock completion) {
    // Artwork already present completes the load at once, inside this call, so callers must be
    // ready for the block to run before the method returns.
    if (_image) {
        if (completion) completion(this);
        return;
    }
    // A second block replaces a waiting one, which is then never called. The stored block also
    // serves as permission to fetch, tested in _updateDeferredArtwork and _fetchImage.
    if (completion) _loadCompletionBlock = std::move(completion);
    _updateDeferredArtwork();
}

// Drops only the block. A request or task already under way goes on, and its picture is still
// stored when it arrives.
void GXPosterControl::cancelContainerViewLoad() { _loadCompletionBlock = nullptr; }

void GXPosterControl::setReadyToDisplay() {
    if (_readyToDisplay) return;
    _readyToDisplay = true;
    // Lays out immediately, so that artwork loaded earlier gets its control before the cursor
    // notification below goes out.
    layoutSubcontrols();
    if (_image && isFocused()) notifications().postNotificationNameObject(kGXControlFocusCursorFrameChangedNotification, this);
}

void GXPosterControl::setIgnoreLoadAndDisplayOnDemand() {
    // For posters that no container drives: the first flag allows fetching without a completion
    // block, the second allows showing the result.
    _ignoreLoadAndDisplayOnDemand = true;
    _readyToDisplay = true;
}

void GXPosterControl::setIgnoreLoadAndDisplayOnDemandDisableAnimations(bool disable) {
    setIgnoreLoadAndDisplayOnDemand();
    _disableAnimations = disable;
}

pf::Ref<KRXImage> GXPosterControl::posterImage() {
    // Tries to load first, so asking for the picture after memory pressure took it can bring it
    // back. The result is still null while a request or task is running.
    _updateDeferredArtwork();
    // The picture and its reflection both draw it.
    if (_image && !_decoratedImageCacheEnabled && !_usingDecoratedImage && _reflectionAmount > 0)
        _image->setEnableCache(true);
    return _image;
}

// Life cycle.

void GXPosterControl::controlWasActivated() {
    GXControl::controlWasActivated();
    _updateTextLayerOpacity();
    _updateDeferredArtwork();
    // If the cache or the proxy had nothing to give at once, the old picture controls go, so that
    // the next arrival builds fresh ones. Otherwise an image control that lost its contents on
    // deactivation gets them back.
    if (!_image)
        _clearCurrentImage();
    else if (auto* plain = dynamic_cast<GXImageControl*>(_imageControl.get()))
        plain->setImageAsContents(_image);
}

void GXPosterControl::controlWasDeactivated() {
    GXControl::controlWasDeactivated();
    _performDeactivation();
}

void GXPosterControl::windowMaxBoundsChanged() {
    GXControl::windowMaxBoundsChanged();
    // The sizes were measured for the old window, so they are marked as not measured.
    _titleOneLineTypographicBounds = {};
    _titleTypographicBounds = {};
    // Empty bounds keep _updateDeferredArtwork and layout idle until the new size arrives; a load
    // before that would ask for artwork of the old size.
    setBounds({0, 0, 0, 0});
    _performDeactivation();
    setIgnoreLoadAndDisplayOnDemand();
    _clearCurrentImage();
}

void GXPosterControl::_lowMemoryNotification(pf::Notification*) {
    // Only the bitmap is released. The controls stay in the tree, and _setFinalFormImage refreshes
    // them when the artwork returns. The flags allow that reload without a container asking for
    // it.
    _image = nullptr;
    _usingDecoratedImage = false;
    setIgnoreLoadAndDisplayOnDemand();
}

// Loading.

void GXPosterControl::_updateDeferredArtwork() {
    pf::Size size = bounds().size;
    if (_image || size.width == 0 || size.height == 0 || !_imageProxy) return;
    std::optional<std::string> imageID = _imageProxy->imageIDForImageSize(imageSize());
    // The cache is tried before any permission is tested, so a hit is used even when no container
    // has asked for a load. Without an image id there is nothing to look up.
    pf::Ref<KRXImage> image = imageID ? _getImageFromCacheNamedWithSize(*imageID, _maxImageRect().size) : nullptr;
    if (!image) {
        if (!_loadCompletionBlock && !_ignoreLoadAndDisplayOnDemand) return;
        // This runs on every layout pass, and the flag keeps one outstanding request from being
        // repeated each time.
        if (_imageRequested) return;
        image = _fetchImage();
        // Null covers two cases: the proxy has nothing yet and GXImageUpdated will follow, or
        // _resizeImage has taken the picture over and a task will deliver it.
        if (!image) {
            _imageRequested = true;
            return;
        }
    }
    setIgnoreLoadAndDisplayOnDemand();
    _setFinalFormImage(std::move(image));
}

pf::Ref<KRXImage> GXPosterControl::_getImageFromCacheNamedWithSize(const std::string& imageID, pf::Size size) {
    auto* manager = GXImageManagerInterface::generalPurposeManager();
    if (!manager) return nullptr;
    // Here only a finished decorated bitmap counts as a hit; a plain cached picture would lack the
    // band and the border. The hit sets _usingDecoratedImage, which makes layout treat the picture
    // as a decorated bitmap.
    if (_decoratedImageCacheEnabled) {
        pf::Ref<KRXImage> decorated = manager->imageNamed(_decoratedImageIdentifierSize(imageID, size));
        if (decorated) _usingDecoratedImage = true;
        return decorated;
    }
    return _imageRequiresCrop() ? manager->imageNamedCroppedToSizeCreate(imageID, size, false)
                                : manager->imageNamedScaledToSize(imageID, size);
}

std::string GXPosterControl::_decoratedImageIdentifierSize(const std::string& imageID, pf::Size size) const {
    std::string name = imageID;
    // The id "a" with an overlay "x" at position 1 and a size of 300 x 150 becomes
    // "a_overlayPostion:1_x_reflected300x150". Lookup and writing both build the name here from
    // the size of _maxImageRect, so they have to stay in step.
    if (_overlay) name += pf::format("_overlayPostion:%d_%s", _overlayPostion, _overlay->overlayID().c_str());
    return pf::format("%s_reflected%dx%d", name.c_str(), int(size.width), int(size.height));
}

pf::Ref<KRXImage> GXPosterControl::_fetchImage() {
    if (!_loadCompletionBlock && !_ignoreLoadAndDisplayOnDemand) return nullptr;
    // The id is set before the proxy is asked, so the observers are in place if the picture is
    // announced during that call.
    _setArtworkIdentifier(_imageProxy->imageIDForImageSize(imageSize()).value_or(""));
    pf::Ref<KRXImage> image = _imageProxy->imageForImageSize(imageSize());
    // A picture that needs work is not returned, because the task started by _resizeImage now owns
    // the outcome.
    if (image && !_resizeImage(image)) return image;
    return nullptr;
}

void GXPosterControl::_setArtworkIdentifier(const std::string& identifier) {
    if (identifier == _artworkIdentifier) return;
    bool wasObserving = !_artworkIdentifier.empty();
    _artworkIdentifier = identifier;
    // The two observers exist exactly while the id is not empty. Changing "a" to "b" leaves them
    // alone; only a step from or to the empty id adds or removes them, so they are never
    // registered twice.
    if (wasObserving == !identifier.empty()) return;
    if (identifier.empty()) {
        notifications().removeObserverNameObject(this, GXImageUpdated, nullptr);
        notifications().removeObserverNameObject(this, GXImageNotAvailable, nullptr);
    } else {
        notifications().addObserverSelectorNameObject(this, &GXPosterControl::_imageUpdated, GXImageUpdated, nullptr);
        notifications().addObserverSelectorNameObject(this, &GXPosterControl::_imageLoadFailed, GXImageNotAvailable,
                                                      nullptr);
    }
}

void GXPosterControl::_imageUpdated(pf::Notification* notification) {
    const pf::Value& imageID = notification->userInfo()[GXImageIDKey];
    // The observer hears of every updated image, so the id picks out the one this poster waits
    // for. An empty id means that nothing is awaited.
    if (_artworkIdentifier.empty() || !imageID.isString() || imageID.stringValue() != _artworkIdentifier) return;
    pf::Ref<GXPosterControl> protectedThis(this);
    auto image = notification->userInfo()[GXImageKey].objectValueAs<KRXImage>();
    // Three sources in order: the picture sent along, a cached version for this poster's size, and
    // last the stored original under its id.
    if (!image) image = _getImageFromCacheNamedWithSize(_artworkIdentifier, _maxImageRect().size);
    auto* manager = GXImageManagerInterface::generalPurposeManager();
    if (!image && manager) image = manager->imageNamed(_artworkIdentifier);
    if (!image) return;
    if (_resizeImage(image)) return;
    _setFinalFormImage(std::move(image));
}

void GXPosterControl::_imageLoadFailed(pf::Notification* notification) {
    auto* imageID = dynamic_cast<GXImageIDObject*>(notification->object());
    if (_artworkIdentifier.empty() || !imageID || imageID->imageID() != _artworkIdentifier) return;
    pf::Ref<GXPosterControl> protectedThis(this);
    // Clearing the id ends the observation. _imageRequested stays set, so later layouts do not
    // repeat a request that failed; a new proxy, or deactivation without a picture, allows another
    // try.
    _setArtworkIdentifier("");
    // One outcome per request: the pending load completes once, without an image.
    CompletionBlock completion = std::move(_loadCompletionBlock);
    _loadCompletionBlock = nullptr;
    if (completion) completion(this);
}

bool GXPosterControl::_imageRequiresCrop() const { return _cropAndFill || _cropAspectRatio != 0 || _borderImage; }

bool GXPosterControl::_imageIsCorrectSizeRequiresTaskRequiresDeletterBox(const KRXImage& image, bool* requiresTask,
                                                                         bool* requiresDeletterbox) const {
    *requiresTask = false;
    *requiresDeletterbox = false;
    pf::Rect M = _maxImageRect();
    // Without a target area neither flag is set, so _resizeImage starts no task.
    if (M.size.width <= 0 || M.size.height <= 0) return false;
    pf::Size pixels = image.pixelBounds().size;
    // A crop must match exactly, while a scaled picture must merely not be larger. For a 300 x 200
    // target, a 200 x 200 picture passes without a crop but needs a task with one; 400 x 200 needs
    // one either way.
    bool fits = _imageRequiresCrop() ? pixels.width == M.size.width && pixels.height == M.size.height
                                     : pixels.width <= M.size.width && pixels.height <= M.size.height;
    // A plain picture of the right size still needs a task when the decorated cache is on, because
    // the band and the border have yet to be drawn.
    if (!fits || (_decoratedImageCacheEnabled && !_usingDecoratedImage)) {
        *requiresTask = true;
        return false;
    }
    if (_deletterboxImage) {
        *requiresDeletterbox = true;
        return false;
    }
    return true;
}

bool GXPosterControl::_resizeImage(const pf::Ref<KRXImage>& image) {
    bool requiresTask = false, requiresDeletterbox = false;
    // The return value tells callers whether to let go of the picture: false means use it now,
    // true means it must not be shown as it is.
    if (_imageIsCorrectSizeRequiresTaskRequiresDeletterBox(*image, &requiresTask, &requiresDeletterbox)) return false;
    if (requiresTask)
        _startImageProcessingTaskForImage(image);
    else if (requiresDeletterbox)
        _startDeletterboxTaskForImage(image);
    return true;
}

void GXPosterControl::_cancelImageTask() {
    if (!_imageTask) return;
    // Cancelling may come too late for a step that is already running, so the observer is removed
    // and the reference cleared as well; _imageTaskComplete ignores a task that is no longer the
    // current one.
    _imageTask->cancel();
    notifications().removeObserverNameObject(this, GXTaskCompleteNotification, _imageTask.get());
    _imageTask = nullptr;
}

void GXPosterControl::_startImageProcessingTaskForImage(const pf::Ref<KRXImage>& image) {
    if (!image) return;
    _cancelImageTask();
    pf::Size M = _maxImageRect().size;
    // The steps name what they write by this id, so a picture without one gets a random id that
    // cannot clash with another entry.
    if (_artworkIdentifier.empty()) _setArtworkIdentifier(pf::UUID::random().UUIDString());
    // This dictionary is what the worker receives, and each step returns it with "image" replaced.
    // A step that fails leaves the source in place, so the poster shows the unprocessed picture
    // instead of none.
    pf::Value job = pf::Value::dictionary({{"image", pf::Value(pf::Ref<pf::Object>(image))},
                                           {"imageID", pf::Value(_artworkIdentifier)},
                                           {"width", pf::Value(M.width)},
                                           {"height", pf::Value(M.height)}});
    // Copied into a local so that the steps capture a plain bool and not the poster.
    const bool deletterbox = _deletterboxImage;
    // Cropping is tested first, so a poster that needs a crop is never decorated, even with the
    // decorated cache on.
    if (_imageRequiresCrop()) {
        _runTask("_cropImage:", [deletterbox](const pf::Value& object) {
            pf::Value result = object;
            auto source = object["image"].objectValueAs<KRXImage>();
            if (deletterbox) source = source->deletterboxedImage();
            const std::string& imageID = object["imageID"].stringValue();
            pf::Ref<KRXImage> cropped =
                source ? source->croppedImageForSize({object["width"].doubleValue(), object["height"].doubleValue()})
                       : nullptr;
            if (cropped) {
                if (auto* manager = GXImageManagerInterface::generalPurposeManager())
                    manager->writeCroppedImageNamed(cropped, imageID);
                result.setObjectForKey(pf::Value(pf::Ref<pf::Object>(cropped)), "image");
            }
            return result;
        }, job);
        return;
    }
    if (_decoratedImageCacheEnabled && !_usingDecoratedImage) {
        DecorationRecipe recipe;
        recipe.height = bounds().size.height;
        recipe.reflectionAmount = _reflectionAmount;
        recipe.reflectionBaseline = _reflectionBaseline;
        recipe.deletterbox = deletterbox;
        recipe.overlay = _overlay;
        recipe.overlayCover = _overlay ? _overlay->coverPercentage() : 0;
        recipe.overlayPosition = _overlayPostion;
        recipe.borderWidth = _posterBorderWidth;
        recipe.borderColor = _posterBorderColor;
        recipe.cornerRadius = _cornerRadius;
        recipe.fakeTopLine = _drawFakeAntialiasTopLine;
        // Built here because it reads the poster's overlay; the step carries only the finished
        // string.
        std::string name = _decoratedImageIdentifierSize(_artworkIdentifier, M);
        _runTask("_decorateImage:", [recipe, name](const pf::Value& object) {
            pf::Value result = object;
            auto source = object["image"].objectValueAs<KRXImage>();
            pf::Rect overlayFrame;
            pf::Ref<KRXImage> decorated =
                source ? decorate(source, recipe, {object["width"].doubleValue(), object["height"].doubleValue()},
                                  &overlayFrame)
                       : nullptr;
            // Without a result the flag "usingDecoratedImage" stays absent, and the source picture
            // is then shown through the ordinary picture and reflection controls.
            if (decorated) {
                if (auto* manager = GXImageManagerInterface::generalPurposeManager())
                    manager->writeImageNamed(decorated, name);
                result.setObjectForKey(pf::Value(pf::Ref<pf::Object>(decorated)), "image");
                result.setObjectForKey(pf::Value(true), "usingDecoratedImage");
                if (recipe.overlay)
                    result.setObjectForKey(pf::Value::array({overlayFrame.origin.x, overlayFrame.origin.y,
                                                             overlayFrame.size.width, overlayFrame.size.height}),
                                           "overlayFrame");
            }
            return result;
        }, job);
        return;
    }
    _runTask("_scaleImage:", [deletterbox](const pf::Value& object) {
        pf::Value result = object;
        auto source = object["image"].objectValueAs<KRXImage>();
        if (deletterbox && source) source = source->deletterboxedImage();
        auto* manager = GXImageManagerInterface::generalPurposeManager();
        // The manager scales and stores in one call; without a manager the source is passed on in
        // its own size.
        pf::Ref<KRXImage> scaled =
            source && manager ? manager->downSampleImageNameScaledToSizeWriteToDisk(
                                    source, object["imageID"].stringValue(),
                                    {object["width"].doubleValue(), object["height"].doubleValue()}, true)
                              : source;
        if (scaled) result.setObjectForKey(pf::Value(pf::Ref<pf::Object>(scaled)), "image");
        return result;
    }, job);
}

void GXPosterControl::_startDeletterboxTaskForImage(const pf::Ref<KRXImage>& image) {
    if (!image) return;
    _cancelImageTask();
    if (_artworkIdentifier.empty()) _setArtworkIdentifier(pf::UUID::random().UUIDString());
    pf::Value job = pf::Value::dictionary({{"image", pf::Value(pf::Ref<pf::Object>(image))},
                                           {"imageID", pf::Value(_artworkIdentifier)}});
    _runTask("_deletterboxImage:", [](const pf::Value& object) {
        pf::Value result = object;
        auto source = object["image"].objectValueAs<KRXImage>();
        if (auto cut = source ? source->deletterboxedImage() : nullptr)
            result.setObjectForKey(pf::Value(pf::Ref<pf::Object>(cut)), "image");
        return result;
    }, job);
}

void GXPosterControl::_runTask(const char* selector, std::function<pf::Value(const pf::Value&)> step, pf::Value job) {
    // The step runs on a worker: it touches only its dictionary and the image manager.
    auto task = GXAsyncTask::taskWithSelectorOnTargetWithObjectWithContext(selector, nullptr, std::move(step),
                                                                          std::move(job), posterTaskContext());
    // The task is stored and observed before it runs. _imageTaskComplete compares against
    // _imageTask, so a result that arrived earlier than this would be lost.
    _imageTask = task;
    notifications().addObserverSelectorNameObject(this, &GXPosterControl::_imageTaskComplete,
                                                  GXTaskCompleteNotification, task.get());
    task->run();
}

void GXPosterControl::_imageTaskComplete(pf::Notification* notification) {
    // A notification from a replaced task must not overwrite the picture of the newer one.
    if (!_imageTask || notification->object() != _imageTask.get()) return;
    pf::Ref<GXPosterControl> protectedThis(this);
    notifications().removeObserverNameObject(this, GXTaskCompleteNotification, _imageTask.get());
    _imageTask = nullptr;
    const pf::Value& result = notification->userInfo()[GXTaskResultKey];
    auto image = result["image"].objectValueAs<KRXImage>();
    if (!image) return;
    // Set before the picture is stored, because the cursor notification and the layout that follow
    // read it to interpret the bitmap's size.
    if (result["usingDecoratedImage"].boolValue()) _usingDecoratedImage = true;
    const pf::Value& overlayFrame = result["overlayFrame"];
    if (overlayFrame.count() == 4)
        _cachedOverlayFrame = {overlayFrame[size_t(0)].doubleValue(), overlayFrame[size_t(1)].doubleValue(),
                               overlayFrame[size_t(2)].doubleValue(), overlayFrame[size_t(3)].doubleValue()};
    // The result is accepted without another size check. If the step failed and left the source
    // unchanged, checking again would start the same task over and over.
    _setFinalFormImage(std::move(image));
}

void GXPosterControl::_setFinalFormImage(pf::Ref<KRXImage> image) {
    if (!image) return;
    pf::Ref<GXPosterControl> protectedThis(this);
    _image = std::move(image);
    // The load is over, so the observers go and later updates of the same image are ignored.
    _setArtworkIdentifier("");
    // A drawing child made for an image that memory pressure took shows the new one.
    if (auto* plain = dynamic_cast<GXImageControl*>(_imageControl.get()))
        plain->setImageAsContents(_image);
    else if (_imageControl)
        _imageControl->setNeedsDisplay();
    if (_reflectionControl) _reflectionControl->setNeedsDisplay();
    // The cursor may have been drawn around the default image, whose frame can differ from that of
    // the artwork.
    if (isFocused()) notifications().postNotificationNameObject(kGXControlFocusCursorFrameChangedNotification, this);
    if (_loadCompletionBlock) {
        // Moved out before the call, so the block runs once and may itself start a load with a new
        // block without that one being cleared afterwards.
        CompletionBlock completion = std::move(_loadCompletionBlock);
        _loadCompletionBlock = nullptr;
        completion(this);
        // A poster driven by a container waits for setReadyToDisplay instead, which does the
        // layout itself.
        if (_ignoreLoadAndDisplayOnDemand) setNeedsLayout();
    } else {
        setNeedsLayout();
    }
    _imageRequested = false;
}

void GXPosterControl::_restartImageResizing() {
    // Only a running task is affected: it carries the target size and the crop choice that held
    // when it was started.
    if (!_imageTask) return;
    _cancelImageTask();
    _updateDeferredArtwork();
}

void GXPosterControl::_clearCurrentImage() {
    _image = nullptr;
    _usingDecoratedImage = false;
    // Unlike the memory handler this also drops the controls, so the next layout builds new ones
    // of the kind the new artwork needs. The default image control stays.
    if (_imageControl) _imageControl->removeFromSuperview();
    if (_reflectionControl) _reflectionControl->removeFromSuperview();
    _imageControl = nullptr;
    _reflectionControl = nullptr;
}

void GXPosterControl::_performDeactivation() {
    // The block goes first, so that none of the cancellations below can still complete the
    // container's load. Clearing the id then makes a late image update fall through.
    cancelContainerViewLoad();
    if (_imageProxy) _imageProxy->cancelImageRequestsForImageSizes(imageSize());
    _setArtworkIdentifier("");
    _cancelImageTask();
    if (_image) {
        _image = nullptr;
        _usingDecoratedImage = false;
        // A decorated image control holds the bitmap as its contents and must let go of it too, or
        // the memory would stay in use. The controls themselves remain until activation decides
        // about them.
        if (auto* plain = dynamic_cast<GXImageControl*>(_imageControl.get())) plain->setImageAsContents(nullptr);
    } else {
        // The unanswered request was cancelled above, so the next activation has to be free to ask
        // again.
        _imageRequested = false;
    }
}
