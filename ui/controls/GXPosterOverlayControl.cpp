/*
 * Arranges a badge, a title, a subtitle and an image inside a padded area, and paints the
 * background and the badge into a graphics context. Layout and painting take the same path: clear
 * the caches, work out the safe frame, then let runFlow pick the arrangement. Measuring fills a
 * cached rectangle for a part, and the flow then writes its origin there. The measuring methods
 * read the cached safe frame directly, so drawingBoundsWithFrame must run before them. Layout
 * moves the child controls; painting leaves them in place.
 */
#include "ui/controls/GXPosterOverlayControl.h"

#include "platform/base/Digest.h"
#include "platform/base/Format.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/PFColor.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXNormalization.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXTextControl.h"

#include <algorithm>
#include <cmath>

namespace {

// The share of the height kept clear at each end; the share of the width comes from the virtual
// horizontalPaddingFactor.
constexpr double kVerticalPaddingFactor = 0.07;
constexpr float kTextMinimumScale = 0.8f;
// Replaces the 0.8 that makeText sets, once a title in the custom flow needs the taller box.
constexpr float kCustomTitleMinimumScale = 0.68f;
constexpr int32_t kReference = kKRXReferenceResolution1080;

// Takes a width written for the 1080 reference to a normalised one and then to the width in use,
// so the custom flow's numbers scale with the display.
double normWidth(double width) { return KRXNormToWidth(KRXNormFromWidth(width, kReference)); }
double normHeight(double height) { return KRXNormToHeight(KRXNormFromHeight(height, kReference)); }

// An all-zero rectangle stands for "not computed yet" in the caches, so a part that really
// measures zero is simply measured again.
bool isZero(const pf::Rect& rect) { return rect == pf::Rect{}; }

}  // namespace

GXPosterOverlayControl::GXPosterOverlayControl() = default;
GXPosterOverlayControl::~GXPosterOverlayControl() = default;

void GXPosterOverlayControl::setOverlayFlowMode(int32_t mode) {
    _overlayFlowMode = mode;
    setNeedsLayout();
}

bool GXPosterOverlayControl::isHorizontalFlowMode() const {
    return _overlayFlowMode == kFlowTextThenBadge || _overlayFlowMode == kFlowBadgeThenText;
}

// Each new text gets a new control, so settings made on the old one are not carried over. The old
// control leaves the view tree here, while the caller's reference still keeps it alive.
pf::Ref<GXTextControl> GXPosterOverlayControl::makeText(const std::string& text, const pf::Value& attributes,
                                                        GXTextControl* old) {
    if (old) old->removeFromSuperview();
    auto control = GXTextControl::textControl();
    control->setTextWithAttributes(text, attributes);
    control->setClipsToBounds(true);
    control->setAdjustsFontSizeBeforeTruncating(true);
    control->setMinimumScaleFactor(kTextMinimumScale);
    addSubview(control);
    return control;
}

void GXPosterOverlayControl::setTitleWithAttributes(const std::string& text, const pf::Value& attributes) {
    _title = makeText(text, attributes, _title.get());
    _cachedTitleFrame = {};
}

void GXPosterOverlayControl::setSubtitleWithAttributes(const std::string& text, const pf::Value& attributes) {
    _subtitle = makeText(text, attributes, _subtitle.get());
    _cachedSubtitleFrame = {};
}

// The old image has to leave the view tree before its reference is replaced. Null is allowed and
// leaves the overlay without an image.
void GXPosterOverlayControl::setImage(pf::Ref<GXImageControl> image) {
    if (_image) _image->removeFromSuperview();
    _image = std::move(image);
    _cachedImageFrame = {};
    if (_image) addSubview(_image);
}

// Joins whatever shapes the painted result into one text and hashes it. Badge, background picture
// and image enter by name only, so a new picture under an old name keeps the old ID; the names
// must change along with the pictures.
std::string GXPosterOverlayControl::overlayID() const {
    std::string text = pf::format("_SIZE:%f_FLOWMODE:%d", double(_coverPercentage), int(_overlayFlowMode));
    if (_subtitle) text += "_HASSUBTITLE";
    if (_title) text += "_HASTITLE";
    if (_badge) text += "_badge:" + _badgeName;
    if (_overlayBackgroundColor || _backgroundImage) text += "_background:" + _backgroundName;
    // The colour and the top-to-bottom block height are painted into the bitmap too, so two
    // overlays that differ in them must not share a cached picture.
    if (_overlayBackgroundColor)
        text += pf::format("_color:%.3f,%.3f,%.3f,%.3f", _overlayBackgroundColor->red(), _overlayBackgroundColor->green(),
                           _overlayBackgroundColor->blue(), _overlayBackgroundColor->alpha());
    if (_image) text += "_image:" + _imageName;
    // Only in this flow does the badge's position depend on the heights of the texts; the
    // horizontal flows centre it by its own height. Rounding lets tiny differences share an ID:
    // 90.2 and 90.4 both give 90.
    if (_overlayFlowMode == kFlowTopToBottom) text += pf::format("_block:%d", int(std::lround(topToBottomBlockHeight())));
    std::string id = pf::hexString(pf::sha1(text));
    std::replace(id.begin(), id.end(), '/', '_');
    return id;
}

// The height of the top-to-bottom block as the current bounds would give it, measured without
// touching the caches of a layout or painting under way.
double GXPosterOverlayControl::topToBottomBlockHeight() const {
    // The limits here must match those in badgeFrameWithSizeSetFrame and textFrame, or the ID
    // would describe another block than the one painted.
    const pf::Size safe = safeFrameForFrame(bounds()).size;
    double block = 0;
    if (_badge) block += std::min(_badge->sizeThatFits({}).height, safe.height);
    if (_subtitle) block += _subtitle->renderedSizeWithMaxSize(safe).height;
    if (_title) block += _title->renderedSizeWithMaxSize(safe).height;
    return block;
}

// Padding is rounded down to whole units. For a 410 by 210 frame at the origin and a factor of
// 0.04, the sides get floor(16.4) = 16 and the ends floor(14.7) = 14, giving {16, 14, 378, 182}.
pf::Rect GXPosterOverlayControl::safeFrameForFrame(const pf::Rect& frame) const {
    const double x = frame.origin.x, y = frame.origin.y, w = frame.size.width, h = frame.size.height;
    const double hp = std::floor(w * horizontalPaddingFactor());
    const double vp = std::floor(h * kVerticalPaddingFactor);
    if (isHorizontalFlowMode()) return {hp, vp, w - std::floor(2 * (hp - x)), h - std::floor(2 * (vp - y))};
    return {x + hp, y + vp, w - std::floor(2 * hp), h - std::floor(2 * vp)};
}

// The first frame passed in wins: until clearCachedSafeFrame runs, later calls return the same
// rectangle whatever frame they bring. That is why both passes reset it before and after.
pf::Rect GXPosterOverlayControl::drawingBoundsWithFrame(const pf::Rect& frame) {
    if (isZero(_cachedSafeFrame)) _cachedSafeFrame = safeFrameForFrame(frame);
    return _cachedSafeFrame;
}

// Measures once for each pass and keeps the size with a zero origin for the flow to fill in. A
// cache that is already set comes back unchanged, origin included.
pf::Rect GXPosterOverlayControl::textFrame(GXTextControl* text, pf::Rect& cache, bool setFrame) {
    if (!text) return {};
    if (isZero(cache)) {
        const pf::Rect& safe = _cachedSafeFrame;
        // Prefers the clamped width of a badge measured in this pass and falls back on the
        // control's present bounds, so the flows measure the badge before the texts.
        double badgeWidth = !isZero(_cachedBadgeFrame) ? _cachedBadgeFrame.size.width
                            : _badge                   ? _badge->bounds().size.width
                                                       : 0;
        pf::Size measured = text->renderedSizeWithMaxSize(safe.size);
        double maximum = safe.size.width;
        // Beside a badge, the text gives up the badge's width and a gap as wide as the side
        // padding. With a safe width of 378 starting at 16 and a badge 100 wide, 378 - 116 = 262
        // is left.
        if (isHorizontalFlowMode()) maximum -= badgeWidth + safe.origin.x;
        cache = {0, 0, std::min(measured.width, maximum), measured.height};
    }
    if (setFrame) text->setFrame(cache);
    return cache;
}

pf::Rect GXPosterOverlayControl::titleFrameWithSizeSetFrame(pf::Size, bool setFrame) {
    return textFrame(_title.get(), _cachedTitleFrame, setFrame);
}

pf::Rect GXPosterOverlayControl::subtitleFrameWithSizeSetFrame(pf::Size, bool setFrame) {
    return textFrame(_subtitle.get(), _cachedSubtitleFrame, setFrame);
}

pf::Rect GXPosterOverlayControl::badgeFrameWithSizeSetFrame(pf::Size, bool setFrame) {
    if (!_badge) return {};
    if (isZero(_cachedBadgeFrame)) {
        pf::Size natural = _badge->sizeThatFits({});
        // Width and height are limited separately, so a badge too large in one direction gets a
        // frame of different proportions.
        _cachedBadgeFrame = {0, 0, std::min(natural.width, _cachedSafeFrame.size.width),
                             std::min(natural.height, _cachedSafeFrame.size.height)};
        _badge->setContentMode(1);
    }
    if (setFrame) _badge->setFrame(_cachedBadgeFrame);
    return _cachedBadgeFrame;
}

// Has to run at the start of a pass, since the measuring methods trust any rectangle that is not
// all zero.
void GXPosterOverlayControl::clearPartCaches() {
    _cachedTitleFrame = _cachedSubtitleFrame = _cachedBadgeFrame = _cachedImageFrame = {};
}

void GXPosterOverlayControl::layoutHorizontal(const pf::Rect& frame, bool setFrames, bool badgeFirst) {
    const double fx = frame.origin.x, fy = frame.origin.y, fw = frame.size.width, fh = frame.size.height;
    // The badge comes first because textFrame takes its cached width off the room for the texts.
    pf::Rect badge = badgeFrameWithSizeSetFrame(frame.size, false);
    pf::Rect title = titleFrameWithSizeSetFrame(frame.size, false);
    pf::Rect subtitle = subtitleFrameWithSizeSetFrame(frame.size, false);
    const double block = title.size.height + (_subtitle ? subtitle.size.height : 0);
    // The two texts are centred as one block. In a safe frame from y 14 and 182 high, a subtitle
    // of 20 and a title of 40 make a block of 60, so the subtitle starts at 14 + 61 = 75 and the
    // title at 95.
    const double bottom = fy + (fh - block) / 2;
    if (_badge) {
        double x = badgeFirst ? fx : fx + fw - badge.size.width;
        _cachedBadgeFrame.origin = {x, fy + fh / 2 - badge.size.height / 2};
    }
    // The texts keep to the side away from the badge: flush with the far edge when the badge
    // leads, otherwise at the near edge.
    auto textX = [&](const pf::Rect& text) { return badgeFirst ? fx + fw - text.size.width : std::floor(fx); };
    _cachedSubtitleFrame.origin = {textX(subtitle), bottom};
    _cachedTitleFrame.origin = {textX(title), bottom + (_subtitle ? subtitle.size.height : 0)};
    // The caches are complete at this point, which is all that painting needs.
    if (!setFrames) return;
    if (_subtitle) _subtitle->setFrame(_cachedSubtitleFrame);
    if (_title) _title->setFrame(_cachedTitleFrame);
}

void GXPosterOverlayControl::layoutTextThenBadge(const pf::Rect& frame, const pf::Rect&, bool setFrames) {
    layoutHorizontal(frame, setFrames, false);
}

void GXPosterOverlayControl::layoutBadgeThenText(const pf::Rect& frame, const pf::Rect&, bool setFrames) {
    layoutHorizontal(frame, setFrames, true);
}

void GXPosterOverlayControl::layoutTopToBottom(const pf::Rect& frame, const pf::Rect&, bool setFrames, bool) {
    const double fx = frame.origin.x, fy = frame.origin.y, fw = frame.size.width, fh = frame.size.height;
    pf::Rect badge = badgeFrameWithSizeSetFrame(frame.size, false);
    pf::Rect subtitle = subtitleFrameWithSizeSetFrame(frame.size, false);
    pf::Rect title = titleFrameWithSizeSetFrame(frame.size, false);
    // A part that is not there measures as an empty rectangle and adds nothing to the block.
    const double block = badge.size.height + subtitle.size.height + title.size.height;
    double y = fy + (fh - block) / 2;
    // Places a part at the running y and then moves y on by its height, so the order of the calls
    // is the order of the stack. With y at 55, a badge of 40, a subtitle of 20 and a title of 30
    // start at 55, 95 and 115.
    auto centred = [&](pf::Rect& cache, const pf::Rect& part) {
        cache.origin = {fx + fw / 2 - part.size.width / 2, y};
        y += part.size.height;
    };
    if (_badge) centred(_cachedBadgeFrame, badge);
    if (_subtitle) centred(_cachedSubtitleFrame, subtitle);
    if (_title) centred(_cachedTitleFrame, title);
    if (!setFrames) return;
    if (_subtitle) _subtitle->setFrame(_cachedSubtitleFrame);
    if (_title) _title->setFrame(_cachedTitleFrame);
}

// Works from fixed measures instead of textFrame and writes whole rectangles into the caches. The
// safe frame's width picks one of two sets of measures.
void GXPosterOverlayControl::layoutCustom(const pf::Rect& frame, const pf::Rect&, bool setFrames) {
    const double fx = frame.origin.x, fy = frame.origin.y, fw = frame.size.width, fh = frame.size.height;
    const bool large = fw > normWidth(794);
    const double textWidth = normWidth(large ? 794 : 680);
    const double baseline = fy + normHeight(large ? 12 : 10);
    double top = baseline;
    if (_subtitle) {
        const double width = textWidth, height = normHeight(32);
        _cachedSubtitleFrame = {fx + std::floor((fw - width) / 2), baseline, width, height};
        // In reference units on the large set, the subtitle runs from 12 to 44, the title starts
        // at 66, and a title of 42 leaves the image everything from 108 on.
        top = baseline + height + normHeight(large ? 22 : 0);
    } else {
        _cachedSubtitleFrame = {};
    }
    if (_title) {
        pf::Size fitted = _title->renderedSizeWithMaxSize({textWidth, 0});
        double height = normHeight(42);
        // A title that does not fit the 42 box gets one of 80 and may shrink further before it is
        // cut off.
        if (fitted.height > height) {
            height = normHeight(80);
            _title->setAdjustsFontSizeToFitWidth(true);
            _title->setMinimumScaleFactor(kCustomTitleMinimumScale);
        }
        const double width = std::min(fitted.width, textWidth);
        _cachedTitleFrame = {fx + std::floor((fw - width) / 2), top, width, height};
        top += height;
    } else {
        _cachedTitleFrame = {};
    }
    if (_image && _image->image()) {
        pf::Rect pixels = _image->image()->pixelBounds();
        pf::Size box = large ? pf::Size{normWidth(698), normHeight(328)} : pf::Size{normWidth(490), normHeight(232)};
        double scale = 1;
        // A picture with no pixels would divide by zero; it keeps a scale of 1 and ends up with an
        // empty frame.
        if (pixels.size.width > 0 && pixels.size.height > 0)
            scale = std::min({1.0, box.width / pixels.size.width, box.height / pixels.size.height});
        // The 1.0 in the scale keeps small pictures from being enlarged. In a box of 698 by 328, a
        // picture of 1396 by 328 takes the smaller ratio, 0.5, and becomes 698 by 164.
        const double width = std::floor(pixels.size.width * scale), height = std::floor(pixels.size.height * scale);
        // The image is centred in what the texts leave over, not in the whole frame.
        const double room = fy + fh - top;
        _cachedImageFrame = {fx + std::floor((fw - width) / 2), top + std::floor((room - height) / 2), width, height};
    } else {
        _cachedImageFrame = {};
    }
    if (!setFrames) return;
    if (_subtitle) _subtitle->setFrame(_cachedSubtitleFrame);
    if (_title) _title->setFrame(_cachedTitleFrame);
    if (_image) _image->setFrame(_cachedImageFrame);
}

void GXPosterOverlayControl::runFlow(const pf::Rect& frame, const pf::Rect& bounds, bool setFrames) {
    switch (_overlayFlowMode) {
        case kFlowTextThenBadge: layoutTextThenBadge(frame, bounds, setFrames); break;
        case kFlowBadgeThenText: layoutBadgeThenText(frame, bounds, setFrames); break;
        // The last argument is false whenever this case is reached, as mode 3 is not a horizontal
        // one.
        case kFlowTopToBottom: layoutTopToBottom(frame, bounds, setFrames, isHorizontalFlowMode()); break;
        // Mode 0, which a new overlay starts with, also ends up here.
        default: layoutCustom(frame, bounds, setFrames); break;
    }
}

// Sizes are measured afresh on every pass: a cached size from other bounds or another text
// would place the parts where they no longer fit.
void GXPosterOverlayControl::layoutSubcontrols() {
    clearPartCaches();
    _cachedSafeFrame = {};
    pf::Rect safe = drawingBoundsWithFrame(bounds());
    // The part caches outlive the pass, so the cached frame getters report the latest layout or
    // painting, whichever ran last.
    runFlow(safe, bounds(), true);
    clearCachedSafeFrame();
}

// Lays the parts out for the bitmap's rectangle, which may differ from the overlay's bounds, and
// so passes false to keep the child controls from moving.
void GXPosterOverlayControl::decorateImageInContextRect(pf::GraphicsContext& context, const pf::Rect& rect) {
    clearPartCaches();
    _cachedSafeFrame = {};
    pf::Rect safe = drawingBoundsWithFrame(rect);
    runFlow(safe, rect, false);
    if (_backgroundImage) {
        _backgroundImage->setFrame(rect);
        if (_backgroundImage->image()) _backgroundImage->image()->drawImageInContextRect(context, rect);
    }
    // The colour goes over the background picture and under the badge, so a translucent colour
    // tints the picture but never the badge.
    if (_overlayBackgroundColor) {
        context.setFillColor(_overlayBackgroundColor.get());
        context.fillRect(rect);
    }
    if (_badge && _badge->image()) _badge->image()->drawImageInContextRect(context, _cachedBadgeFrame);
    clearCachedSafeFrame();
}
