/*
 * Builds a list row from child controls that exist only while they have content: setting a text,
 * picture or proxy creates or reuses its control, and setting none removes it. Most setters just
 * request a layout, and layoutSubcontrols then measures and places everything in one pass, from
 * the thumbnail rightwards and from the title down. The thumbnail's picture is fetched from the
 * proxy during layout, on activation or when a matching image notification arrives, and is dropped
 * on deactivation. Focus changes the opacity of the texts and the scrolling of the title.
 */
#include "ui/lists/GXComboMenuItemLayer.h"

#include "ui/lists/GXMenuItem.h"

#include "media/images/GXImageNotifications.h"
#include "media/images/GXImageProxy.h"
#include "platform/base/Format.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/PFColor.h"
#include "platform/graphics/PFLayer.h"
#include "platform/services/KRXDevice.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXPreferences.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXMarqueeTextControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/accessibility/GXAXJoinLabels.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/core/theme/GXThemeInfo.h"

#include <cmath>

namespace {

// The picture size code of list thumbnails (300 x 300).
constexpr GXImageSize kThumbnailImageSize = 2;
// Without a ratio of its own, a thumbnail is 4:3 (kept in single precision, as it always was).
constexpr float kDefaultThumbnailRatio = 4.0f / 3.0f;

// Built at first use and deliberately never freed, so the attributes stay valid for rows that live
// until the program ends.
const pf::Value& titleAttributes() {
    static const pf::Value* kept = new pf::Value(GXTextAttributesForFontStyle(23, 0, nullptr, 0, 3));
    return *kept;
}

const pf::Value& subtitleAttributes() {
    static const pf::Value* kept = new pf::Value(GXTextAttributesForFontStyle(18, 1, GXColorGray40(), 0, 3));
    return *kept;
}

std::string plainText(const pf::AttributedString* string) { return string ? string->string() : std::string(); }

}  // namespace

float GXComboMenuItemLayer::defaultRowHeight() { return GXThemeInfo::sharedTheme()->comboRowHeight(); }

GXComboMenuItemLayer::GXComboMenuItemLayer() {
    _background = GXControl::control();
    if (GXMenuItem::showsLayoutAid()) _background->setBackgroundColor(pf::Ref<PFColor>(GXColorBlue()));
    addSubview(_background);
    setAcceptsFocus(true);
    _resolveFocusedDimming();
    // Registered with a null object, not with a particular proxy, since the proxy can change
    // during the row's life; imageUpdated compares image IDs to pick out its own.
    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        this, &GXComboMenuItemLayer::imageUpdated, GXImageUpdated, nullptr);
}

GXComboMenuItemLayer::~GXComboMenuItemLayer() { pf::NotificationCenter::defaultCenter()->removeObserver(this); }

std::string GXComboMenuItemLayer::title() const {
    return _titleLayer ? plainText(_titleLayer->attributedString()) : std::string();
}

// No title removes the control, while an empty string keeps one with empty text; title() answers
// an empty string in both cases. A newly created control has not been dimmed yet, so the focus
// dimming is applied again after the text is set.
void GXComboMenuItemLayer::setTitle(std::optional<std::string> title) {
    if (!title) {
        if (_titleLayer) _titleLayer->removeFromSuperview();
        _titleLayer = nullptr;
    } else {
        if (!_titleLayer) {
            _titleLayer = pf::make<GXMarqueeTextControl>();
            addSubview(_titleLayer);
        }
        _titleLayer->setTextWithAttributes(*title, titleAttributes());
        _resolveFocusedDimming();
    }
    setNeedsLayout();
}

// Shared by the subtitle, left and middle texts. The caller must store the result in the member it
// passed in: it is a new control at the first text, the same one on a change, and null once the
// text is gone and the control has left the row.
pf::Ref<GXTextControl> GXComboMenuItemLayer::setSecondaryText(pf::Ref<GXTextControl> control,
                                                              const std::optional<std::string>& text) {
    if (!text) {
        if (control) control->removeFromSuperview();
        setNeedsLayout();
        return nullptr;
    }
    if (!control) {
        control = GXTextControl::textControl();
        addSubview(control);
    }
    control->setTextWithAttributes(*text, subtitleAttributes());
    setNeedsLayout();
    return control;
}

std::string GXComboMenuItemLayer::subtitle() const {
    return _subtitleLayer ? plainText(_subtitleLayer->attributedString()) : std::string();
}

void GXComboMenuItemLayer::setSubtitle(std::optional<std::string> subtitle) {
    _subtitleLayer = setSecondaryText(_subtitleLayer, subtitle);
    _resolveFocusedDimming();
}

void GXComboMenuItemLayer::setLeftText(std::optional<std::string> text) {
    _leftTextLayer = setSecondaryText(_leftTextLayer, text);
    _resolveFocusedDimming();
}

void GXComboMenuItemLayer::setMiddleText(std::optional<std::string> text) {
    _middleTextLayer = setSecondaryText(_middleTextLayer, text);
    _resolveFocusedDimming();
}

// Only the control is made here; its picture comes later, from layout or activation. The content
// mode is chosen here as well as in setThumbnailLayerAspectRatio because the ratio may have been
// set before there was a control to receive it.
void GXComboMenuItemLayer::setThumbnailImageProxy(pf::IRef<GXImageProxy> proxy) {
    _imageProxy = std::move(proxy);
    if (!_imageProxy) {
        if (_thumbnailLayer) _thumbnailLayer->removeFromSuperview();
        _thumbnailLayer = nullptr;
    } else if (!_thumbnailLayer) {
        _thumbnailLayer = GXImageControl::imageControl();
        _thumbnailLayer->setContentMode(_thumbnailLayerAspect != 0 ? 1 : 0);
        addSubview(_thumbnailLayer);
    }
    setNeedsLayout();
}

void GXComboMenuItemLayer::setThumbnailPaddingFactor(float factor) {
    if (factor == _thumbnailPaddingFactor) return;
    _thumbnailPaddingFactor = factor;
    setNeedsLayout();
}

void GXComboMenuItemLayer::setThumbnailLayerAspectRatio(float ratio) {
    if (ratio == _thumbnailLayerAspect) return;
    _thumbnailLayerAspect = ratio;
    if (_thumbnailLayer) _thumbnailLayer->setContentMode(ratio != 0 ? 1 : 0);
    setNeedsLayout();
}

// The old control leaves the row before the new one is added, so setting the same control again
// simply takes it out and puts it back. Null leaves the corner empty.
void GXComboMenuItemLayer::setBottomRightControl(pf::Ref<GXControl> control) {
    if (_bottomRightControl) _bottomRightControl->removeFromSuperview();
    _bottomRightControl = std::move(control);
    if (_bottomRightControl) addSubview(_bottomRightControl);
}

void GXComboMenuItemLayer::setTopRightImage(pf::Ref<KRXImage> image) {
    if (!image) {
        if (_topRightImageLayer) _topRightImageLayer->removeFromSuperview();
        _topRightImageLayer = nullptr;
    } else {
        if (!_topRightImageLayer) {
            _topRightImageLayer = GXImageControl::imageControl();
            addSubview(_topRightImageLayer);
        }
        _topRightImageLayer->setImage(std::move(image));
    }
    setNeedsLayout();
}

// Dims the whole row's layer, independently of the focus dimming, which sets the opacity of the
// text controls one by one.
void GXComboMenuItemLayer::setDimmed(bool dimmed) {
    if (dimmed == _dimmed) return;
    _dimmed = dimmed;
    GXSetLayerDimmed(*layer(), dimmed);
    setNeedsDisplay();
}

// The cursor covers the same centred 90 % band that layoutSubcontrols gives the background, but in
// the coordinates of the frame. With a height of 75, 67.5 rounds up to 68 and the offset of 3.5 to
// 4, so the band runs from 4 to 72. A change to the factor or the rounding has to be made in both
// places, or cursor and background no longer match.
pf::Rect GXComboMenuItemLayer::focusCursorFrame() const {
    pf::Rect f = frame();
    double c = std::ceil(0.9 * f.size.height);
    f.origin.y += std::ceil((f.size.height - c) / 2);
    f.size.height = c;
    return f;
}

// Coordinates grow upwards: the title hangs from the top of the text area and the bottom line
// stands on its lower edge. The steps depend on each other: the thumbnail's width fixes the left
// edge of the texts, the title's height places the subtitle and the top right picture, and the
// left text's line places the bottom right control.
void GXComboMenuItemLayer::layoutSubcontrols() {
    const pf::Rect B = bounds();
    const double c = std::ceil(B.size.height * 0.9);
    const double y0 = std::ceil((B.size.height - c) / 2);
    // A row without a size yet is left alone; its children keep their frames and no picture is
    // fetched.
    if (B.size.width <= 0 || c <= 0) return;
    const pf::Rect inner(0, y0, B.size.width, c);
    _background->setFrame(inner);

    // Thumbnail.
    double p = std::floor(c * _thumbnailPaddingFactor);
    double th = std::floor(c - 2 * p);
    // A ratio set on the row wins, then the one the thumbnail control reports, then 4:3. The width
    // is worked out even without a thumbnail, so such a row still reserves the space and its texts
    // start at an indent.
    double ratio = _thumbnailLayerAspect > 0 ? _thumbnailLayerAspect : 0;
    if (ratio == 0 && _thumbnailLayer) ratio = _thumbnailLayer->aspectRatio();
    if (ratio <= 0) ratio = kDefaultThumbnailRatio;
    double tw = th * ratio;
    if (_thumbnailLayer) {
        _thumbnailLayer->setFrame(pf::Rect(p, y0 + p, tw, th));
        if (!_thumbnailLayer->image() && _imageProxy) _setThumbnail();
    }

    // Text area.
    const double inset = 0.1 * c;
    // Continuing with the 480 x 100 row: the inset is 9, so the text area runs from y = 14 to 86.
    // The gap is 480 / 48 = 10, tx is 9 + 96 + 10 = 115, and tW is 480 - 115 - 10 = 355, which
    // leaves one gap free at the right.
    const pf::Rect A(inner.origin.x, inner.origin.y + inset, inner.size.width, inner.size.height - 2 * inset);
    const double gap = std::floor(A.size.width / 48);
    const double tx = std::floor(p + tw + gap);
    const double tW = std::floor(A.size.width - tx - gap);
    const double top = std::ceil(A.origin.y + A.size.height);
    const double bottom = std::floor(A.origin.y);

    // Without a title these values stand, so the subtitle moves up to the top of the text area.
    double ty = top, titleHeight = 0;
    if (_titleLayer) {
        // The title first gets all the available room so that renderedSize can measure it, and
        // then a frame of just the measured size. At a height of 24 below a top of 86, its lower
        // edge lies at 62.
        _titleLayer->setFrame(pf::Rect(0, 0, tW, A.size.height));
        pf::Size s = _titleLayer->renderedSize();
        ty = std::floor(top - s.height);
        titleHeight = s.height;
        _titleLayer->setFrame(pf::Rect(tx, ty, s.width, s.height));
    }
    if (_subtitleLayer) {
        _subtitleLayer->setMaxSize(pf::Size(tW, A.size.height));
        pf::Size s = _subtitleLayer->renderedSize();
        _subtitleLayer->setFrame(pf::Rect(tx, std::floor(ty - s.height), s.width, s.height));
    }
    double ly = 0, lh = 0;
    if (_leftTextLayer) {
        _leftTextLayer->setMaxSize(pf::Size(tW, A.size.height));
        pf::Size s = _leftTextLayer->renderedSize();
        _leftTextLayer->setFrame(pf::Rect(tx, bottom, s.width, s.height));
        ly = bottom;
        lh = s.height;
    }
    if (_bottomRightControl) {
        // Centred on the left text's line: without one, on the row's bottom edge.
        pf::Size s = _bottomRightControl->sizeThatFits(pf::Size(tW, A.size.height));
        _bottomRightControl->setFrame(
            pf::Rect(tx + tW - s.width, ly + std::round((lh - s.height) / 2), s.width, s.height));
    }
    if (_topRightImageLayer) {
        // In the same row the text area is 72 high, so the picture is floor(12.96) = 12 high. With
        // a ratio of 2 it is 24 wide and starts at 480 - 24 - 10 = 446; beside a 24-high title at
        // 62 it is centred at y = 68. The title then has 446 - 115 - 10 = 321 left.
        double ih = std::floor(0.18 * A.size.height);
        double iw = std::floor(_topRightImageLayer->aspectRatio() * ih);
        double ix = std::floor(A.size.width - iw - gap);
        double iy = std::ceil(ty + (titleHeight - ih) / 2);
        if (_titleLayer) {
            // The picture narrows the title, which is measured again; the subtitle keeps its room.
            _titleLayer->setFrame(pf::Rect(0, 0, ix - tx - gap, A.size.height));
            pf::Size s = _titleLayer->renderedSize();
            _titleLayer->setFrame(pf::Rect(tx, std::floor(top - s.height), s.width, s.height));
        }
        _topRightImageLayer->setFrame(pf::Rect(ix, iy, iw, ih));
    }
    if (_middleTextLayer) {
        pf::Size s = _middleTextLayer->renderedSizeWithMaxSize(pf::Size(tW, A.size.height));
        // Centred between the thumbnail's right edge and the row's right edge, not within the text
        // column. With the edge at 105, a text 75 wide starts at 105 + (480 - 105 - 75) / 2 = 255.
        double r = p + tw;
        _middleTextLayer->setFrame(pf::Rect(std::floor(r + (A.size.width - r - s.width) / 2), bottom, s.width, s.height));
    }
}

// Has to run whenever a text control may have been created and whenever the focus changes, because
// the opacity is stored in the controls themselves. Texts that are not set are skipped.
void GXComboMenuItemLayer::_resolveFocusedDimming() {
    double alpha = isFocused() ? 1.0 : GXThemeInfo::sharedTheme()->slightDimValue();
    for (GXControl* text : {static_cast<GXControl*>(_titleLayer.get()), static_cast<GXControl*>(_subtitleLayer.get()),
                            static_cast<GXControl*>(_leftTextLayer.get()), static_cast<GXControl*>(_middleTextLayer.get())})
        if (text) text->setAlpha(alpha);
}

// Falls back to the proxy's default picture while the proper one is not available; imageUpdated
// calls this again when it arrives.
void GXComboMenuItemLayer::_setThumbnail() {
    if (!_thumbnailLayer || !_imageProxy) return;
    pf::Ref<KRXImage> image = _imageProxy->imageForImageSize(kThumbnailImageSize);
    if (!image) image = _imageProxy->defaultImageForImageSize(kThumbnailImageSize);
    _thumbnailLayer->setImageAsContents(std::move(image));
}

// Ignores notifications for other images, and those for this image in another size when its ID
// differs. A proxy without an ID for the thumbnail size matches nothing.
void GXComboMenuItemLayer::imageUpdated(pf::Notification* notification) {
    if (!_imageProxy || !notification) return;
    auto id = _imageProxy->imageIDForImageSize(kThumbnailImageSize);
    if (id && notification->userInfo()[GXImageIDKey].stringValue() == *id) _setThumbnail();
}

void GXComboMenuItemLayer::controlWasActivated() {
    // Holds a reference to the row until the method ends, so it outlives the base class call even
    // if that call leads to the last outside reference being released.
    pf::Ref<GXComboMenuItemLayer> protectedThis(this);
    GXControl::controlWasActivated();
    if (_thumbnailLayer && !_thumbnailLayer->image() && _imageProxy) _setThumbnail();
}

void GXComboMenuItemLayer::controlWasDeactivated() {
    pf::Ref<GXComboMenuItemLayer> protectedThis(this);
    GXControl::controlWasDeactivated();
    // The picture is let go while the row is off screen.
    if (_thumbnailLayer) _thumbnailLayer->setImageAsContents(nullptr);
}

// The title scrolls only while the row has the focus. The dimming is resolved after the base class
// call because it reads isFocused().
void GXComboMenuItemLayer::controlWasFocused() {
    GXControl::controlWasFocused();
    if (_titleLayer) _titleLayer->setAutoScrolls(true);
    _resolveFocusedDimming();
}

void GXComboMenuItemLayer::controlWasUnfocused() {
    GXControl::controlWasUnfocused();
    if (_titleLayer) _titleLayer->setAutoScrolls(false);
    _resolveFocusedDimming();
}

// Reads the parts in a fixed order: title, subtitle, left text, middle text, top right picture,
// bottom right control. The picture's words come from the image itself, not from the control
// showing it, and a missing part contributes an empty string.
std::string GXComboMenuItemLayer::accessibilityLabel() const {
    auto label = [](const GXControl* control) { return control ? control->accessibilityLabel() : std::string(); };
    std::string picture = _topRightImageLayer && _topRightImageLayer->image()
                              ? _topRightImageLayer->image()->accessibilityLabel()
                              : std::string();
    return GXAXJoinLabels({title(), label(_subtitleLayer.get()), label(_leftTextLayer.get()),
                           label(_middleTextLayer.get()), picture, label(_bottomRightControl.get())});
}

// Joins only the texts, without the picture and the bottom right control, and skips empty ones so
// that no double comma appears: title "A", no subtitle and left text "B" give "A, B".
std::string GXComboMenuItemLayer::axSelectedItemText() const {
    std::string text = title();
    for (const GXTextControl* control : {_subtitleLayer.get(), _leftTextLayer.get(), _middleTextLayer.get()}) {
        std::string more = control ? plainText(control->attributedString()) : std::string();
        if (!more.empty()) text = pf::format("%@, %@", text, more);
    }
    return text;
}
