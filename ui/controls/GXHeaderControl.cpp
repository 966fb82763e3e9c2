/*
 * Lays out a title, an optional subtitle and an optional icon that sits before the title, above it
 * or at either edge. The full title is kept apart from the text control, which receives it, or a
 * shrunk copy, only during layout. Layout takes one of two paths: shrinking the title when that is
 * enabled and there is no icon, or else fitting title and icon together. sizeThatFits makes the
 * same choice, so the two must be changed together.
 */
#include "ui/controls/GXHeaderControl.h"

#include "platform/graphics/AttributedString.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXNormalization.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/accessibility/GXAXJoinLabels.h"
#include "ui/core/text/AttributedStringDrawing.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXThemeInfo.h"

#include <cmath>

namespace {

bool isPowerOfTwo(double side) {
    auto n = uint64_t(side);
    // The cast back rejects fractional sides. A power of two has a single bit set: 256 & 255 is 0,
    // while 300 & 299 is 296.
    return n > 0 && double(n) == side && (n & (n - 1)) == 0;
}

}  // namespace

GXHeaderControl::GXHeaderControl()
    : _title(GXTextControl::textControl()),
      _subtitle(GXTextControl::textControl()),
      _icon(GXImageControl::imageControl()) {
    addSubview(_title);
    addSubview(_subtitle);
    addSubview(_icon);
}

GXHeaderControl::~GXHeaderControl() = default;

void GXHeaderControl::setTitleWithAttributes(const std::string* title, const pf::Value* attributes) {
    if (!title) {
        setAttributedTitle(nullptr);
    } else {
        // Null attributes select the theme's style. A null title clears the title, whereas an
        // empty one still makes an attributed string.
        pf::Value style = attributes ? *attributes : GXThemeInfo::sharedTheme()->menuTitleTextAttributes();
        setAttributedTitle(pf::AttributedString::withString(*title, style));
    }
    setNeedsLayout();
}

void GXHeaderControl::setAttributedTitle(pf::Ref<pf::AttributedString> title) {
    // Only the original is stored here; the text control gets its string at the next layout.
    _originalTitle = std::move(title);
    setNeedsLayout();
}

void GXHeaderControl::setOriginalTitle(pf::Ref<pf::AttributedString> title) {
    // Unlike setAttributedTitle this asks for no layout, so the new title shows once something
    // else causes one.
    _originalTitle = std::move(title);
}

std::string GXHeaderControl::title() const {
    // Reads the kept original, so the answer is right even before layout has passed it on.
    return _originalTitle ? _originalTitle->string() : std::string();
}

void GXHeaderControl::setSubtitleWithAttributes(const std::string* subtitle,
                                                const pf::Value* attributes) {
    if (!subtitle) {
        _subtitle->setAttributedString(nullptr);
    } else {
        pf::Value style =
            attributes ? *attributes : GXThemeInfo::sharedTheme()->menuTitleSubtextAttributes();
        _subtitle->setAttributedString(pf::AttributedString::withString(*subtitle, style));
    }
    setNeedsLayout();
}

void GXHeaderControl::setAttributedSubtitle(pf::Ref<pf::AttributedString> subtitle) {
    _subtitle->setAttributedString(std::move(subtitle));
}

std::string GXHeaderControl::subtitle() const { return _subtitle->text(); }

bool GXHeaderControl::hasSubtitle() const { return !_subtitle->text().empty(); }

void GXHeaderControl::setSubtitleSpacing(float spacing) {
    _subtitleSpacing = spacing;
    setNeedsLayout();
}

void GXHeaderControl::setIconHorizontalOffsetKerningFactor(pf::Ref<KRXImage> icon, float offset,
                                                          float kerning) {
    if (icon) {
        pf::Size pixels = icon->pixelBounds().size;
        // Pictures of power-of-two sides scale down well as they stand; others are downsampled.
        _icon->setAutomaticDownsample(!(isPowerOfTwo(pixels.width) && isPowerOfTwo(pixels.height)));
    }
    _iconHorizontalOffset = offset;
    _iconKerningFactor = kerning;
    // The reference is moved last, after its pixel size has been read above. A null icon clears
    // the picture but still stores the offset and kerning.
    _icon->setImage(std::move(icon));
    setNeedsLayout();
}

void GXHeaderControl::setIconPositionEdgeSpace(pf::Ref<KRXImage> icon, int32_t position,
                                               float edgeSpace) {
    setIconPosition(position);
    setIconEdgeSpace(edgeSpace);
    // Passes the current offset and kerning back in, so they stay as they were.
    setIconHorizontalOffsetKerningFactor(std::move(icon), _iconHorizontalOffset, _iconKerningFactor);
}

KRXImage* GXHeaderControl::icon() const { return _icon->image(); }
pf::Rect GXHeaderControl::iconFrame() const { return _icon->frame(); }
void GXHeaderControl::setIconHidden(bool hidden) { _icon->setHidden(hidden); }
bool GXHeaderControl::hasIconImage() const { return _icon->image() != nullptr; }

void GXHeaderControl::setIconHorizontalOffset(float offset) {
    _iconHorizontalOffset = offset;
    setNeedsLayout();
}
void GXHeaderControl::setIconKerningFactor(float factor) {
    _iconKerningFactor = factor;
    setNeedsLayout();
}
void GXHeaderControl::setIconScaleFactor(float factor) {
    _iconScaleFactor = factor;
    setNeedsLayout();
}
void GXHeaderControl::setIconPosition(int32_t position) {
    if (position == _iconPosition) return;
    _iconPosition = position;
    setNeedsLayout();
}
void GXHeaderControl::setIconEdgeSpace(float space) {
    if (space == _iconEdgeSpace) return;
    _iconEdgeSpace = space;
    if (_iconPosition == GXHeaderIconAtLeftEdge || _iconPosition == GXHeaderIconAtRightEdge)
        setNeedsLayout();
}

void GXHeaderControl::controlWasActivated() {
    setNeedsLayout();
    GXControl::controlWasActivated();
}

// Needs an original title; both callers test for one first. The point size has the theme's minimum
// as its limit.
pf::Ref<pf::AttributedString> GXHeaderControl::shrunkTitle(double width) const {
    return attributedStringShrunkToFitWidthMinPointSize(
        _originalTitle, width, GXThemeInfo::sharedTheme()->minTitlePointSize());
}

pf::Size GXHeaderControl::sizeThatFits(pf::Size proposed) const {
    const double W = proposed.width, H = proposed.height;
    pf::Size titleSize =
        _originalTitle ? typographicBoundsWithConstraint(*_originalTitle, {W, H}) : pf::Size();
    pf::Size icon = _icon->sizeThatFits(proposed);
    double tw = titleSize.width, th = titleSize.height;
    // Before the title, the icon adds its width plus offset and kerning as fractions of it: a
    // width of 100 with 0.1 and 0.2 adds 130. Above the title it adds height. At an edge the
    // header claims the whole proposed width, as the icon is pinned to its side.
    if (hasIconImage()) {
        if (_iconPosition == GXHeaderIconBeforeTitle)
            tw += icon.width + icon.width * (_iconHorizontalOffset + _iconKerningFactor);
        else if (_iconPosition == GXHeaderIconAboveTitle)
            th += icon.height + _iconEdgeSpace;
        else
            tw = W;
    } else if (_titleShinksToFit && W > 0 && _originalTitle) {
        pf::Size shrunk = typographicBoundsWithConstraint(*shrunkTitle(W), {W, H});
        tw = shrunk.width;
        th = shrunk.height;
    }
    if (hasSubtitle()) {
        pf::Size sub = _subtitle->sizeThatFits(proposed);
        tw = std::max(tw, sub.width);
        th += sub.height;
        // The spacing counts only when there is a title for it to separate from the subtitle.
        if (!title().empty()) th += KRXNormToHeight(_subtitleSpacing);
    }
    if (th <= 0 || th < icon.height) th = icon.height;
    return {tw, th};
}

void GXHeaderControl::layoutSubcontrols() {
    const pf::Size size = bounds().size;
    const double w = size.width, h = size.height;
    if (w == 0 || h == 0) return;
    if (!hasIconImage() && _titleShinksToFit) {
        _layoutSubcontrolsForShrinkingTitle();
        return;
    }
    // An earlier shrinking layout may have left a smaller copy in the control, so the full title
    // is put back.
    _title->setAttributedString(_originalTitle);

    pf::Rect iconRect;
    if (hasIconImage()) {
        iconRect = GXCenteredRectWithAspectRatio(_icon->aspectRatio(), w, h);
        double s = _iconScaleFactor;
        double pixelWidth = _icon->pixelBounds().width;
        // A scale factor of 0 means the icon is not enlarged beyond its pixels. With 100 pixels in
        // a fitted width of 200, s becomes 0.5 and the rectangle is inset by 50 on each side. A
        // factor above 1 makes the inset negative and the icon larger.
        if (s == 0 && pixelWidth < iconRect.size.width) s = pixelWidth / iconRect.size.width;
        if (s > 0 && s != 1)
            iconRect = iconRect.insetBy(iconRect.size.width * (s - 1) * -0.5,
                                        iconRect.size.height * (s - 1) * -0.5);
    }
    double iw = iconRect.size.width, ih = iconRect.size.height;
    const double k = iw * _iconKerningFactor;
    const double edge = _iconEdgeSpace;
    const bool atEdge = _iconPosition == GXHeaderIconAtLeftEdge || _iconPosition == GXHeaderIconAtRightEdge;
    double a;
    if (atEdge) {
        a = w - iw - edge;
        if (_titleHidesIcon) {
            double measured = _title->renderedSizeWithMaxSize({w, h}).width;
            // The margin beside the centred title must exceed the icon and its edge space. With w
            // = 1000, an icon of 100 and an edge of 20, a title of 800 leaves 100 and hides the
            // icon; one of 700 leaves 150 and keeps it. Hiding gives the title the full width.
            if ((w - measured) * 0.5 <= iw + edge) {
                iconRect = pf::Rect();
                iw = ih = 0;
                a = w;
            }
        }
    } else {
        a = w - iw - k;
    }
    // The limit has to be set before renderedSize() is read, since the frames below are built from
    // that size.
    _title->setMaxSize({std::round(a), std::round(h)});
    pf::Size rendered = _title->renderedSize();
    double tw = rendered.width, th = rendered.height;
    const double spacing = KRXNormToHeight(_subtitleSpacing);
    if (tw > 0) {
        // Centred alone unless the icon comes before the title, when the pair is centred. With w =
        // 1000, iw = 100, k = 20, tw = 400 and no offset, x is 360 and the icon lands at 240,
        // leaving 240 free on both sides.
        double x = (w - tw) * 0.5;
        if (_iconPosition == GXHeaderIconBeforeTitle)
            x = k + iw + (w - (k + tw + iw)) * 0.5 - iw * _iconHorizontalOffset;
        // The y axis points up: with a subtitle the title moves to the top and the subtitle takes
        // the bottom.
        double y = hasSubtitle() ? h - th : (h - th) * 0.5;
        switch (_iconPosition) {
        case GXHeaderIconBeforeTitle: iconRect.origin.x = x - iw - k; break;
        case GXHeaderIconAtLeftEdge: {
            iconRect.origin.x = edge;
            const double d = edge + iw + edge;
            // The title is pushed clear of the icon first and cut only if it then overruns. With w
            // = 1000, iw = 100 and edge = 20, d is 140; a title of 880 moves from 60 to 140 and is
            // cut to 860.
            if (x < d) {
                x = d;
                if (tw + d > w) tw = w - d;
            }
            break;
        }
        case GXHeaderIconAtRightEdge: {
            iconRect.origin.x = w - iw - edge;
            // The mirror case: the title slides left until it clears the icon, and whatever would
            // pass the left side is taken off its width. The same numbers give an excess of 80, x
            // = -20, and again a width of 860.
            double excess = x + tw - (iconRect.origin.x - edge);
            if (excess > 0) x -= excess;
            if (x < 0) {
                tw += x;
                x = 0;
            }
            break;
        }
        case GXHeaderIconAboveTitle:
            iconRect.origin.x = (w - iw) * 0.5;
            iconRect.origin.y = h - ih;
            y -= ih + edge;
            break;
        default: break;
        }
        _title->setFrame(pf::Rect(x, y, tw, th + spacing).integral());
    } else {
        // With no title the icon is centred across the header and keeps the vertical place it was
        // fitted to.
        iconRect.origin.x = (w - iw) * 0.5;
    }
    // The switch may have given an origin to an icon without size, so an absent or hidden icon
    // gets the zero rectangle.
    _icon->setFrame(iconRect.size.width > 0 || iconRect.size.height > 0 ? iconRect.integral() : pf::Rect());

    _subtitle->setMaxSize({std::round(a), std::round(h)});
    pf::Size sub = _subtitle->renderedSize();
    if (sub.width > 0) _subtitle->setFrame(pf::Rect((w - sub.width) * 0.5, 0, sub.width, sub.height).integral());
}

void GXHeaderControl::_layoutSubcontrolsForShrinkingTitle() {
    const pf::Size size = bounds().size;
    const double w = size.width, h = size.height;
    if (w == 0 || h == 0) return;
    // Shrinking starts from the original each time, so the title grows back when the header gets
    // wider.
    _title->setAttributedString(_originalTitle ? shrunkTitle(w) : nullptr);
    pf::Size t = _title->sizeThatFits(size);
    double y = hasSubtitle() ? h - t.height : (h - t.height) * 0.5;
    _title->setFrame(pf::Rect((w - t.width) * 0.5, y, t.width, t.height).integral());
    pf::Size s = _subtitle->sizeThatFits(size);
    _subtitle->setFrame(pf::Rect((w - s.width) * 0.5, 0, s.width, s.height).integral());
}

std::string GXHeaderControl::accessibilityLabel() const {
    std::string own = GXControl::accessibilityLabel();
    // A label set on the header itself takes precedence over one joined from its parts.
    if (!own.empty()) return own;
    std::string iconLabel = _icon->accessibilityLabel();
    // An icon labelled the same as the title is left out, so the name is not read twice.
    if (iconLabel == title()) iconLabel.clear();
    return GXAXJoinLabels({title(), subtitle(), iconLabel});
}
