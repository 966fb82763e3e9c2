/*
 * Draws a game row in a single pass and keeps its logos up to date. The row item mostly forwards
 * its properties to a contents view that fills it; focus reaches that view as a highlight flag.
 * Each draw first takes missing logos from their proxies, then computes the placement from what is
 * present, then paints. A logo its proxy cannot supply yet starts a wait on image notifications,
 * and their handlers store the image or mark the side failed. Ending the wait asks for another
 * draw. Plain text and image setters only store, so they cause no redraw by themselves.
 */
#include "channels/screens/KRXGameMenuItem.h"

#include "media/images/GXImageNotifications.h"
#include "platform/graphics/AttributedString.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/PFColor.h"
#include "platform/graphics/PFLayer.h"
#include "platform/services/KRXImage.h"
#include "ui/core/accessibility/GXAXJoinLabels.h"
#include "ui/core/accessibility/GXAccessibilityObject.h"
#include "ui/core/text/AttributedStringDrawing.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXMenuItem.h"

#include <algorithm>
#include <cmath>

namespace {

// Design units, scaled to the screen where they are used. The logo group abuts without gaps: the
// left logo covers 12 to 80, the separator 80 to 123, and the right logo starts at 123.
constexpr double kRowHeight = 97;
constexpr double kBandHeight = 80;
constexpr double kLogoSide = 68;
constexpr double kLeftLogoX = 12;
constexpr double kSeparatorX = 80;
constexpr double kSeparatorWidth = 43;
constexpr double kRightLogoX = 123;
constexpr double kTextX = 222;
constexpr double kTextWidth = 167;
constexpr double kRightMargin = 12;
constexpr double kRightTextMaxWidth = 134;

pf::NotificationCenter& notifications() { return *pf::NotificationCenter::defaultCenter(); }

// Built on first use and never freed, so no destructor runs at exit and the returned reference
// stays valid. The same holds for the three attribute sets below.
const pf::Value& separatorAttributes() {
    static const pf::Value* kept = new pf::Value(GXTextAttributesForFontStyle(18, 2, GXColorWhite(), 2, 0));
    return *kept;
}
const pf::Value& textAttributes() {
    static const pf::Value* kept = new pf::Value(GXTextAttributesForFontStyle(24, 2, GXColorWhite(), 0, 3));
    return *kept;
}
const pf::Value& detailAttributes() {
    static const pf::Value* kept = new pf::Value(
        GXTextAttributesForFontStyle(18, 0, PFColor::colorWithRGBA(0, 1, 0.047, 1).get(), 0, 3));
    return *kept;
}
const pf::Value& rightAttributes() {
    static const pf::Value* kept = new pf::Value(GXTextAttributesForFontStyle(18, 0, GXColorWhite(), 0, 3));
    return *kept;
}

// Absent text gives null, which placement and drawing both read as "this part does not exist".
pf::Ref<pf::AttributedString> attributed(const std::optional<std::string>& text, const pf::Value& attributes) {
    return text ? pf::AttributedString::withString(*text, attributes) : nullptr;
}

// Null measures as an empty size, so placement can measure the main text without checking that
// there is one.
pf::Size sizeOf(const pf::Ref<pf::AttributedString>& string) {
    return string ? typographicBounds(*string) : pf::Size();
}

std::optional<std::string> imageIDOf(const pf::IRef<GXImageProxy>& proxy) {
    return proxy ? proxy->imageIDForImageSize(GXImageSizeThumbnail) : std::nullopt;
}

// The identifier may come as a plain string or wrapped in an object; anything else yields no
// identifier.
std::optional<std::string> notifiedID(const pf::Value& value) {
    if (value.isString()) return value.stringValue();
    if (auto id = value.objectValueAs<GXImageIDObject>()) return id->imageID();
    return std::nullopt;
}

}  // namespace

// Contents.

KRXGameMenuItemContents::KRXGameMenuItemContents() { setContentMode(3); }

// A wait may still be running when the view goes away, so its registrations are dropped here.
KRXGameMenuItemContents::~KRXGameMenuItemContents() { notifications().removeObserver(this); }

void KRXGameMenuItemContents::setLeftImage(pf::Ref<KRXImage> image) { _leftImage = std::move(image); }
void KRXGameMenuItemContents::setRightImage(pf::Ref<KRXImage> image) { _rightImage = std::move(image); }

void KRXGameMenuItemContents::setHighlightText(bool highlight) {
    _highlightText = highlight;
    setNeedsDisplay();
}

void KRXGameMenuItemContents::setDimmed(bool dimmed) {
    if (dimmed == _dimmed) return;
    _dimmed = dimmed;
    GXSetLayerDimmed(*layer(), dimmed);
    // Only the right text changes its look: the rest is already drawn plainly under the filter
    // or redrawn with it. The layer redraws as a whole.
    setNeedsDisplay();
}

// Computed afresh from the current bounds, images and texts, with no side effects. Vertical
// positions are relative to the band, not the whole row.
KRXGameMenuItemContents::Placement KRXGameMenuItemContents::placement() const {
    Placement p;
    const pf::Rect B = KRXGameMenuItem::contentFrameForControl(*this);
    const double by = B.origin.y, bh = B.size.height;
    const double side = GXScaleWidthToScreen(kLogoSide);
    // At scale 1 a 68 logo in the 80 band is inset by (80 - 68) / 2 = 6.
    if (_leftImage) p.leftImage = pf::Rect(GXScaleWidthToScreen(kLeftLogoX), by + (bh - side) / 2, side, side);
    if (_rightImage) p.rightImage = pf::Rect(GXScaleWidthToScreen(kRightLogoX), by + (bh - side) / 2, side, side);
    if (auto separator = attributed(_imageSeparatorText, separatorAttributes())) {
        double h = sizeOf(separator).height;
        p.separator = pf::Rect(GXScaleWidthToScreen(kSeparatorX), by + (bh - h) / 2,
                               GXScaleWidthToScreen(kSeparatorWidth), h)
                          .integral();
    }
    const double x = GXScaleWidthToScreen(kTextX), w = GXScaleWidthToScreen(kTextWidth);
    const double h = sizeOf(attributed(_text, textAttributes())).height;
    if (auto detail = attributed(_detailedText, detailAttributes())) {
        const double d = sizeOf(detail).height;
        // The two lines are centred as one block. With a band of 80, a detail height of 20 and a
        // text height of 28, the block starts 16 into the band and the text 36 into it. Without a
        // main text h is 0, and the detail is centred alone.
        const double y0 = by + (bh - (d + h)) / 2;
        p.detailedText = pf::Rect(x, y0, w, d).integral();
        if (_text) p.text = pf::Rect(x, y0 + d, w, h).integral();
    } else if (_text) {
        p.text = pf::Rect(x, by + (bh - h) / 2, w, h).integral();
    }
    if (auto right = attributed(_rightJustifiedText, rightAttributes())) {
        const pf::Size size = sizeOf(right);
        // A long text is held to the maximum width, while a short one keeps its own so that its
        // end stays at the margin. At scale 1 in a row 400 wide, a text 60 wide starts at 328 and
        // one 200 wide is cut to 134 and starts at 254.
        const double width = std::min<double>(size.width, GXScaleWidthToScreen(kRightTextMaxWidth));
        p.rightJustifiedText = pf::Rect(bounds().size.width - GXScaleWidthToScreen(kRightMargin) - width,
                                        by + (bh - size.height) / 2, width, size.height)
                                   .integral();
    }
    return p;
}

// An image already held wins over the proxy, and a side without a proxy never starts a wait. While
// the image is missing, every draw asks the proxy again.
void KRXGameMenuItemContents::_takeImageFromProxy(pf::Ref<KRXImage>& image, const pf::IRef<GXImageProxy>& proxy) {
    if (image || !proxy) return;
    image = proxy->imageForImageSize(GXImageSizeThumbnail);
    if (!image) _setWaitingForImages(true);
}

void KRXGameMenuItemContents::_drawText(const pf::AttributedString& string, const pf::Rect& frame,
                                        const pf::Rect& clip, pf::GraphicsContext& context) const {
    // Parts outside the area being redrawn are skipped.
    if (!frame.intersects(clip)) return;
    // Unfocused text is normally drawn slightly dimmed. A dimmed row skips that, because its layer
    // already carries the dimming and the two would add up.
    if (_highlightText || _dimmed)
        drawInRectContext(string, frame, context);
    else
        drawInRectWithDimContext(string, frame, GXThemeInfo::sharedTheme()->slightDimValue(), context);
}

void KRXGameMenuItemContents::drawRect(const pf::Rect& rect, pf::GraphicsContext& context) {
    // Holds a reference for the whole pass, so the view survives even if a call made while drawing
    // releases the last other one.
    pf::Ref<KRXGameMenuItemContents> protectedThis(this);
    // Both logos must be taken before the placement is computed, since a side without an image
    // gets no rectangle.
    _takeImageFromProxy(_leftImage, _leftImageProxy);
    _takeImageFromProxy(_rightImage, _rightImageProxy);
    const Placement p = placement();
    if (_leftImage && p.leftImage.intersects(rect)) _leftImage->drawImageInContextRect(context, p.leftImage);
    if (auto separator = attributed(_imageSeparatorText, separatorAttributes()))
        _drawText(*separator, p.separator, rect, context);
    if (_rightImage && p.rightImage.intersects(rect)) _rightImage->drawImageInContextRect(context, p.rightImage);
    if (auto text = attributed(_text, textAttributes())) _drawText(*text, p.text, rect, context);
    if (auto detail = attributed(_detailedText, detailAttributes())) _drawText(*detail, p.detailedText, rect, context);
    if (auto right = attributed(_rightJustifiedText, rightAttributes()))
        _drawText(*right, p.rightJustifiedText, rect, context);
}

void KRXGameMenuItemContents::_setWaitingForImages(bool waiting) {
    // Repeated calls change nothing: when both logos are missing, the second call neither
    // registers the observers twice nor clears a failure already noted.
    if (waiting == _waitingForImages) return;
    _waitingForImages = waiting;
    if (waiting) {
        _leftFailed = _rightFailed = false;
        // No particular object is named, so notifications about other images arrive too; the
        // handlers sort them out by identifier.
        notifications().addObserverSelectorNameObject(this, &KRXGameMenuItemContents::_imageLoadSucceeded,
                                                      GXImageUpdated, nullptr);
        notifications().addObserverSelectorNameObject(this, &KRXGameMenuItemContents::_imageLoadFailed,
                                                      GXImageNotAvailable, nullptr);
        return;
    }
    notifications().removeObserverNameObject(this, GXImageUpdated, nullptr);
    notifications().removeObserverNameObject(this, GXImageNotAvailable, nullptr);
    // The final redraw belongs to ending the wait, which is why the success handler asks for one
    // itself only while the wait goes on.
    setNeedsDisplay();
}

void KRXGameMenuItemContents::_imageLoadSucceeded(pf::Notification* notification) {
    const pf::Value& info = notification->userInfo();
    auto id = notifiedID(info[GXImageIDKey]);
    auto image = info[GXImageKey].objectValueAs<KRXImage>();
    // The identifier must be present before the comparisons below: two empty optionals compare
    // equal, so a notification without one would match a side that has no proxy.
    if (!id || !image) return;
    if (id == imageIDOf(_leftImageProxy))
        _leftImage = image;
    else if (id == imageIDOf(_rightImageProxy))
        _rightImage = image;
    else
        return;
    // A logo that arrives while its partner has failed is shown at once, not at the next redraw.
    if (_settled(_leftImage, _leftFailed) && _settled(_rightImage, _rightFailed))
        _setWaitingForImages(false);
    else
        setNeedsDisplay();
}

void KRXGameMenuItemContents::_imageLoadFailed(pf::Notification* notification) {
    std::optional<std::string> id;
    // The identifier is looked for in the notification's object first and in its user info only if
    // that gives none.
    if (auto* object = notification->object()) {
        if (auto* tagged = dynamic_cast<const GXImageIDObject*>(object)) id = tagged->imageID();
    }
    if (!id) id = notifiedID(notification->userInfo()[GXImageIDKey]);
    if (!id) return;
    // A failure counts only for a side still lacking its image; one that has a logo keeps it.
    if (!_leftImage && id == imageIDOf(_leftImageProxy))
        _leftFailed = true;
    else if (!_rightImage && id == imageIDOf(_rightImageProxy))
        _rightFailed = true;
    else
        return;
    // If the left logo has arrived and the right one now fails, both sides are settled: the
    // observers go and the row is redrawn with the left logo alone.
    if (_settled(_leftImage, _leftFailed) && _settled(_rightImage, _rightFailed)) _setWaitingForImages(false);
}

// Row.

KRXGameMenuItem::KRXGameMenuItem() : _contents(pf::make<KRXGameMenuItemContents>()) {
    setAcceptsFocus(true);
    setContentMode(3);
    // The contents cover the whole row and resize with it, so the band computed from their bounds
    // matches the one computed from the row's.
    _contents->setFrame(bounds());
    _contents->setAutoresizingMask(kGXAutoresizingFlexibleWidth | kGXAutoresizingFlexibleHeight);
    addSubview(_contents);
}

KRXGameMenuItem::~KRXGameMenuItem() = default;

// Shared by the contents' layout and the row's layout aid, so both use the same band. At scale 1 a
// 97 row gives (97 - 80) / 2 = 8.5, rounded to 9.
pf::Rect KRXGameMenuItem::contentFrameForControl(const GXControl& control) {
    const pf::Rect b = control.bounds();
    const double band = GXScaleHeightToScreen(kBandHeight);
    return pf::Rect(0, std::round((b.size.height - band) / 2), b.size.width, band);
}

void KRXGameMenuItem::controlWasFocused() {
    GXControl::controlWasFocused();
    _contents->setHighlightText(true);
}

void KRXGameMenuItem::controlWasUnfocused() {
    GXControl::controlWasUnfocused();
    _contents->setHighlightText(false);
}

// Takes whatever width is offered and ignores the proposed height.
pf::Size KRXGameMenuItem::sizeThatFits(pf::Size proposed) const {
    return {proposed.width, GXScaleHeightToScreen(kRowHeight)};
}

// Based on the frame, hence in the parent's coordinates, unlike the content band, which is
// relative to the control's own bounds.
pf::Rect KRXGameMenuItem::focusCursorFrame() const {
    pf::Rect f = frame();
    const double band = GXScaleHeightToScreen(kBandHeight);
    return pf::Rect(f.origin.x, f.origin.y + std::ceil((f.size.height - band) / 2), f.size.width, band);
}

std::string KRXGameMenuItem::accessibilityLabel() const {
    std::string own = GXControl::accessibilityLabel();
    // A label set on the control itself takes precedence; otherwise the texts are joined, leaving
    // out the separator between the logos.
    if (!own.empty()) return own;
    return GXAXJoinLabels({text().value_or(""), detailedText().value_or(""), rightJustifiedText().value_or("")});
}

std::vector<std::string> KRXGameMenuItem::accessibilityTraitsList() const {
    std::vector<std::string> traits{kGXAXTraitUpdates};
    if (dimmed()) traits.push_back(kGXAXTraitDimmed);
    return traits;
}

// The row has something of its own to paint only while the layout aid is on; the visible parts
// belong to the contents view.
bool KRXGameMenuItem::drawsContent() const { return GXMenuItem::showsLayoutAid(); }

void KRXGameMenuItem::drawRect(const pf::Rect&, pf::GraphicsContext& context) {
    if (!GXMenuItem::showsLayoutAid()) return;
    context.setFillColor(GXColorBlue());
    context.fillRect(contentFrameForControl(*this));
}
