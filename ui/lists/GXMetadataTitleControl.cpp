/*
 * Lays out a title with its subtext, a rating badge and images, and derives the control's height
 * from the result. The content setters pass their values to the child controls and ask for a
 * layout. The layout measures the children into a LayoutInput, computes their frames in
 * layoutFramesForInput and then applies them. sizeThatFits runs the same computation without
 * applying it, so measuring and drawing agree. The y axis grows upwards: the row hangs from the
 * top of the bounds, and the smallest y decides the height.
 */
#include "ui/lists/GXMetadataTitleControl.h"

#include "platform/graphics/PFColor.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXNormalization.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/accessibility/GXAXJoinLabels.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/core/window/GXWindow.h"
#include "ui/lists/GXTintFilter.h"

#include <algorithm>
#include <cmath>

namespace {

// Lengths of the 1920 x 1080 design, in pixels of the current screen.
double pixelsOf1080Design(double pixels) {
    // Goes through the normalised height, so the length follows the screen: 50 of 1080 becomes
    // about 33 on a screen 720 high.
    return KRXNormToHeight(KRXNormFromHeight(pixels, kKRXReferenceResolution1080));
}

}  // namespace

GXMetadataTitleControl::GXMetadataTitleControl()
    : _title(pf::make<GXTextControl>()),
      _titleSubtext(pf::make<GXTextControl>()),
      _rating(pf::make<GXImageControl>()),
      _rightImage(pf::make<GXImageControl>()),
      _rightImage2(pf::make<GXImageControl>()),
      _leftImage(pf::make<GXImageControl>()) {
    _title->setName("MetadataTitle");
    _titleSubtext->setName("MetadataTitleSubtext");
    _rating->setName("MetadataRating");
    _rightImage->setName("MetadataRightImage");
    _rightImage2->setName("MetadataRightImage2");
    _leftImage->setName("MetadataLeftImage");
    setControls({_title, _titleSubtext, _rating, _rightImage, _rightImage2, _leftImage});
}

GXMetadataTitleControl::~GXMetadataTitleControl() = default;

void GXMetadataTitleControl::setTitle(const std::string& title) {
    _title->setTextWithAttributes(title, GXTextAttributesForFontStyle(28, 0, _titleColor.get(), 0, 3));
    setNeedsLayout();
}

// Only stored: a title already set keeps the attributes it was given, so the colour has to come
// before the text.
void GXMetadataTitleControl::setTitleColor(pf::Ref<PFColor> color) { _titleColor = std::move(color); }

std::string GXMetadataTitleControl::title() const { return _title->text(); }

void GXMetadataTitleControl::setTitleSubtext(const std::string& subtext) {
    // The colour is read at this moment; a later setTitleSubtextColor tints the badge and images
    // but leaves this text's attributes alone.
    PFColor* color = _titleSubtextColor ? _titleSubtextColor.get() : GXColorGray50();
    _titleSubtext->setTextWithAttributes(subtext, GXTextAttributesForFontStyle(17, 2, color, 0, 3));
    setNeedsLayout();
}

std::string GXMetadataTitleControl::titleSubtext() const { return _titleSubtext->text(); }

void GXMetadataTitleControl::setRatingSystemName(const std::string& system, const std::string& name) {
    _ratingName = name;
    // An empty name clears the badge. The name is kept even when the theme returns no image, and
    // the layout then gives the badge no width.
    pf::Ref<KRXImage> image = name.empty() ? nullptr : GXThemeInfo::sharedTheme()->ratingImageForSystemName(system, name);
    if (image) image->setAccessibilityLabel(name);
    _rating->setImage(image);
    _rating->setAccessibilityLabel(name);
    setNeedsLayout();
}

void GXMetadataTitleControl::setRating(const std::string& name) { setRatingSystemName("", name); }

void GXMetadataTitleControl::setRatingSnapsToTitle(bool snaps) {
    if (snaps == _ratingSnapsToTitle) return;
    _ratingSnapsToTitle = snaps;
    setNeedsLayout();
}

void GXMetadataTitleControl::setRightImage(pf::Ref<KRXImage> image) {
    _rightImage->setImage(std::move(image));
    setNeedsLayout();
}

void GXMetadataTitleControl::setRightImage2(pf::Ref<KRXImage> image) {
    _rightImage2->setImage(std::move(image));
    setNeedsLayout();
}

void GXMetadataTitleControl::setLeftImage(pf::Ref<KRXImage> image) {
    _leftImage->setImageAsContents(std::move(image));
    setNeedsLayout();
}

KRXImage* GXMetadataTitleControl::leftImage() const { return _leftImage->image(); }
KRXImage* GXMetadataTitleControl::rightImage() const { return _rightImage->image(); }
KRXImage* GXMetadataTitleControl::rightImage2() const { return _rightImage2->image(); }

// Only raises the least height of the row at layout; the image keeps its own pixel size.
void GXMetadataTitleControl::setRightImageFixedHeight(double height) {
    if (height == _rightImageHeight) return;
    _rightImageHeight = height;
    setNeedsLayout();
}

void GXMetadataTitleControl::setTitleSubtextColor(pf::Ref<PFColor> color) {
    _titleSubtextColor = std::move(color);
    applySubtextTint();
}

void GXMetadataTitleControl::applySubtextTint() {
    GXSetTintFilter(*_rating, _titleSubtextColor.get());
    if (_rightImageFollowsColor) GXSetTintFilter(*_rightImage, _titleSubtextColor.get());
    GXSetTintFilter(*_rightImage2, _titleSubtextColor.get());
}

void GXMetadataTitleControl::setRightImageFollowsColor(bool follows) {
    _rightImageFollowsColor = follows;
    if (follows)
        applySubtextTint();
    else
        GXSetTintFilter(*_rightImage, nullptr);
}

GXMetadataTitleControl::LayoutFrames GXMetadataTitleControl::layoutFramesForInput(const LayoutInput& in) {
    LayoutFrames out;
    const double W = in.bounds.width, H = in.bounds.height;
    // The gap between neighbours grows with the window: 13 at a width of 1280, and 19 at 1920
    // after the floor.
    const double g = std::floor(13 * GXWindow::interfaceFrame().size.width / 1280.0);
    const double s4 = GXScaleHeightToScreen(4);

    double tw = in.title.width, th = in.title.height;
    const double sw = in.subtext.width, sh = in.subtext.height;
    // An empty title keeps the row of a full one.
    if (th == 0) th = pixelsOf1080Design(50);
    // The badge is 0.7 of the title's height: a title 50 high and an aspect ratio of 2 give 70 by
    // 35. Without an image the ratio is 0 and so is bw, while bh still serves as a margin in the
    // widths below.
    const double bw = std::floor(0.7 * th * in.badgeAspectRatio), bh = std::floor(0.7 * th);
    const double r1w = in.rightImage.width, r1h = in.rightImage.height;
    const double r2w = in.rightImage2.width, r2h = in.rightImage2.height;
    const double lw = in.leftImage.width, lh = in.leftImage.height;
    const double gr = r2w > 0 ? g : 0;

    // The title yields to the badge and the right images. With W 1000, a badge of 70 by 35 and no
    // images it gets at most 1000 - 70 - 35 = 895, and never more than its own width rounded up.
    const double titleWidth = std::min(std::floor(W - bw - r1w - r2w - bh - 0.4 * r1h - gr), std::ceil(tw));
    const double B = std::floor(W - r1w - r2w - 0.4 * r1h - gr);
    // A badge snapped to the title leaves the subtext's line free, so only the images limit the
    // subtext; otherwise it keeps clear of the badge too.
    const double subtextWidth =
        in.ratingSnapsToTitle ? std::min(B, std::ceil(sw)) : std::min(B - (bw + bh), std::ceil(sw));

    // Title and subtext overlap by s4, so heights of 50 and 20 with s4 at 4 make a block of 66.
    const double t = std::floor(th) + std::floor(sh) - s4;
    const double r = std::max({t, r1h, r2h, lh, in.fixedRightImageHeight});
    // The row of height r ends at the top of the bounds, with the text block centred in it. With H
    // 200, t 66 and nothing taller, base is 134, which puts the subtext at 138 and the title at
    // 154. An image 100 high makes r 100 and base 117.
    const double base = (H - r) + (r - t) / 2;

    out.title = pf::Rect(0, std::floor(std::floor(sh) + base), titleWidth, std::floor(th)).integral();
    out.subtext = pf::Rect(0, std::floor(s4 + base), subtextWidth, std::floor(sh)).integral();
    out.rightImage2 = pf::Rect(W - r2w, base + 0.3 * t, r2w, r2h).integral();
    const double x2 = out.rightImage2.origin.x, y2 = out.rightImage2.origin.y;
    pf::Rect right(x2 - gr - r1w, y2, r1w, r1h);
    out.leftImage = pf::Rect(0, y2 + pixelsOf1080Design(1), lw, lh).integral();

    double bx, by;
    if (in.ratingSnapsToTitle) {
        bx = out.title.size.width + g;
        by = out.title.origin.y + (out.title.size.height - bh) / 2;
    } else {
        // The badge goes between the two right images, so the first one moves left to make room.
        // With W 1000, image widths of 60 and 40, a badge 70 wide and g 13, the badge starts at
        // 877 and the first image moves from 887 to 804.
        right.origin.x = std::floor(right.origin.x - ((bw > 0 ? g : 0) + bw));
        bx = x2 - (out.rightImage2.size.width > 0 ? g : 0) - bw;
        // Beside images the badge shares their lower edge; otherwise it is centred on the title
        // alone, or on title and subtext together.
        if (r1w > 0 || r2w > 0)
            by = y2;
        else if (in.subtextIsEmpty)
            by = out.title.origin.y + (out.title.size.height - bh) / 2;
        else
            by = out.subtext.origin.y + (out.title.size.height + out.subtext.size.height - bh) / 2;
    }
    out.rightImage = right.integral();
    out.badge = pf::Rect(bx, by, bw, bh).integral();
    // Title and badge do not count here. An absent image has no size but still has a y, so it
    // takes part.
    out.lowest = std::min({out.subtext.origin.y, out.rightImage.origin.y, out.rightImage2.origin.y,
                           out.leftImage.origin.y});
    return out;
}

GXMetadataTitleControl::LayoutInput GXMetadataTitleControl::layoutInputForSize(pf::Size size) const {
    LayoutInput in;
    in.bounds = size;
    in.title = _title->renderedSizeWithMaxSize(size);
    in.subtext = _titleSubtext->renderedSizeWithMaxSize(size);
    in.badgeAspectRatio = _rating->image() ? _rating->aspectRatio() : 0;
    in.rightImage = _rightImage->pixelBounds();
    in.rightImage2 = _rightImage2->pixelBounds();
    in.leftImage = _leftImage->pixelBounds();
    in.fixedRightImageHeight = _rightImageHeight > 0 ? KRXNormToHeight(_rightImageHeight) : 0;
    in.ratingSnapsToTitle = _ratingSnapsToTitle;
    in.subtextIsEmpty = _titleSubtext->text().empty();
    return in;
}

void GXMetadataTitleControl::_layoutSubcontrolsWithSize(pf::Size size) {
    LayoutFrames frames = layoutFramesForInput(layoutInputForSize(size));
    _title->setFrame(frames.title);
    _titleSubtext->setFrame(frames.subtext);
    _rightImage2->setFrame(frames.rightImage2);
    _rightImage->setFrame(frames.rightImage);
    _leftImage->setFrame(frames.leftImage);
    _rating->setFrame(frames.badge);
    // The title's colour wins over the subtext's on the badge.
    if (_titleColor) GXSetTintFilter(*_rating, _titleColor.get());
}

void GXMetadataTitleControl::layoutSubcontrols() { _layoutSubcontrolsWithSize(bounds().size); }

pf::Size GXMetadataTitleControl::renderedSize() {
    // The frames read below must match the current bounds, so the children are laid out first.
    // With a height of 200 and a lowest y of 138 the result is 63.
    layoutSubcontrols();
    double lowest = std::min({_titleSubtext->frame().origin.y, _rightImage->frame().origin.y,
                              _rightImage2->frame().origin.y, _leftImage->frame().origin.y});
    return {bounds().size.width, bounds().size.height - lowest + 1};
}

pf::Size GXMetadataTitleControl::sizeThatFits(pf::Size proposed) const {
    // Measured without moving the children, so the bounds' layout stays as it was.
    LayoutFrames frames = layoutFramesForInput(layoutInputForSize(proposed));
    // The proposed height cancels out, because each y is counted from the top: if the texts
    // measure the same, 200 gives a lowest y of 138 and 300 gives 238, and both come to 63.
    return {proposed.width, proposed.height - frames.lowest + 1};
}

std::string GXMetadataTitleControl::accessibilityLabel() const {
    return GXAXJoinLabels(_title->accessibilityLabel(), _titleSubtext->accessibilityLabel(),
                          _leftImage->accessibilityLabel(), _rating->accessibilityLabel(),
                          _rightImage->accessibilityLabel(), _rightImage2->accessibilityLabel());
}
