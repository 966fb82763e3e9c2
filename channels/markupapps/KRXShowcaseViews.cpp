/*
 * Lays out a title and description block, and a showcase that stacks a picture above such a block.
 * Both views measure in sizeThatFits and place children in layoutSubcontrols with y growing
 * upward, so tops are found by subtracting from the height. Shared helpers supply widths, gaps and
 * picture sizes to both passes, and a change to one moves measuring and placing together. The
 * setters here store or pass on a value and request layout; nothing is measured until then.
 * Lengths are kept normalised or in design pixels and converted at the point of use.
 */
#include "channels/markupapps/KRXShowcaseViews.h"

#include "platform/graphics/AttributedString.h"
#include "platform/services/KRXImage.h"
#include "ui/core/accessibility/GXAXJoinLabels.h"
#include "ui/controls/GXAsyncImageControl.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "platform/graphics/PFLayer.h"
#include "platform/services/KRXNormalization.h"

#include <algorithm>
#include <cmath>

namespace {

// Passing the child already held changes nothing and requests no layout. Otherwise the old child
// leaves the parent before the slot is overwritten, since the slot is the reference used to detach
// it. A null control just empties the slot.
template <typename T> void replaceChild(GXControl& parent, pf::Ref<T>& slot, pf::Ref<T> control) {
    if (slot == control) return;
    if (slot) slot->removeFromSuperview();
    slot = std::move(control);
    if (slot) parent.addSubview(slot);
    parent.setNeedsLayout();
}

// Goes through the normalised form, so a length designed against the 1080 reference follows the
// current display height.
double px(double design) { return KRXNormToHeight(KRXNormFromHeight(design, kKRXReferenceResolution1080)); }

// A missing string and an empty one both count as no text.
bool hasText(const GXTextControl& control) {
    const pf::AttributedString* text = control.attributedString();
    return text && text->length() > 0;
}

// Both gaps are design pixels of the 1080 reference and have to pass through px() before they meet
// a measured size.
constexpr double kDividerGap = 26;
constexpr double kDescriptionGap = 24;

}  // namespace

KRXShowcaseDescriptionView::KRXShowcaseDescriptionView()
    : _titleView(GXTextControl::textControl()),
      _descriptionView(GXTextControl::textControl()),
      _dividerView(pf::make<GXHorizontalDividerControl>()) {
    addSubview(_titleView);
    addSubview(_descriptionView);
    addSubview(_dividerView);
}

pf::Value KRXShowcaseDescriptionView::defaultTitleAttributes() {
    return GXTextAttributesForFontStyle(20, 0, nullptr, 0, 3);
}

pf::Value KRXShowcaseDescriptionView::defaultDescriptionAttributes() {
    return GXThemeInfo::sharedTheme()->metadataSummaryFieldAttributes();
}

pf::AttributedString* KRXShowcaseDescriptionView::title() const { return _titleView->attributedString(); }

void KRXShowcaseDescriptionView::setTitle(pf::Ref<pf::AttributedString> title) {
    _titleView->setAttributedString(std::move(title));
    setNeedsLayout();
}

pf::AttributedString* KRXShowcaseDescriptionView::descriptionStr() const {
    return _descriptionView->attributedString();
}

void KRXShowcaseDescriptionView::setDescriptionStr(pf::Ref<pf::AttributedString> description) {
    _descriptionView->setAttributedString(std::move(description));
    setNeedsLayout();
}

void KRXShowcaseDescriptionView::setMaxDescriptionLines(int32_t lines) {
    _maxDescriptionLines = lines;
    setNeedsLayout();
}

void KRXShowcaseDescriptionView::setPreferredWidth(float width) {
    _preferredWidth = width;
    setNeedsLayout();
}

void KRXShowcaseDescriptionView::setPreferredMinHeight(float height) {
    _preferredMinHeight = height;
    setNeedsLayout();
}

// The preferred width can only narrow the block. With 800 offered, a preference worth 500 gives
// 500, while one worth 1000, or an unset one of 0, gives 800.
double KRXShowcaseDescriptionView::widthFor(double offered) const {
    const double preferred = KRXNormToWidth(_preferredWidth);
    return preferred > 0 && preferred < offered ? preferred : offered;
}

// The gap exists only between two texts, so a title or a description alone gets no divider and no
// extra height. Measuring and layout both rely on this value.
double KRXShowcaseDescriptionView::gap() const {
    return hasText(*_titleView) && hasText(*_descriptionView) ? px(kDividerGap) : 0;
}

// The description's height when measured with an empty size stands for one line; the line limit
// multiplies it.
double KRXShowcaseDescriptionView::lineHeight() const { return _descriptionView->sizeThatFits(pf::Size()).height; }

// An offered height of 0 means unlimited. With a title of 30, a description of 80 and a gap of 26
// the total is 136; an offer of 100 cuts it to 100, and a minimum worth 120 then raises it to 120.
pf::Size KRXShowcaseDescriptionView::sizeThatFits(pf::Size size) const {
    const double width = widthFor(size.width);
    const double title = _titleView->sizeThatFits(pf::Size()).height;
    double description = 0;
    if (_maxDescriptionLines < 1) {
        description = _descriptionView->sizeThatFits(pf::Size(width, size.height)).height;
    } else {
        const double bound = lineHeight() * _maxDescriptionLines;
        description = std::min(bound, _descriptionView->sizeThatFits(pf::Size(width, bound)).height);
    }
    const double total = title + description + gap();
    double height = size.height > 0 && size.height < total ? size.height : total;
    const double minimum = KRXNormToHeight(_preferredMinHeight);
    // Applied last, so the minimum wins even over a smaller height offered by the caller.
    if (minimum > 0) height = std::max(height, minimum);
    return {width, height};
}

void KRXShowcaseDescriptionView::layoutSubcontrols() {
    const pf::Size bounds = this->bounds().size;
    const double W = widthFor(bounds.width);
    const double H = bounds.height;
    const double th = _titleView->sizeThatFits(pf::Size(W, H)).height;
    _titleView->setFrame(pf::Rect(0, H - th, W, th));
    const double g = gap();
    // The description takes what the title and gap leave, up to its line limit. For H 200, title
    // 30, gap 26 and three lines of 20, 144 is left but 60 is used, which puts the description at
    // y 84, directly under the gap.
    double dh = H - th - g;
    if (_maxDescriptionLines > 0) dh = std::min(dh, lineHeight() * _maxDescriptionLines);
    _dividerView->setHidden(g <= 0);
    if (g > 0) {
        // The divider's box fills the whole gap and is aimed at the gap's middle: y 157 for H 200,
        // title 30 and gap 26. Its bounds are set first because the pixel alignment reads them.
        _dividerView->setBounds(pf::Rect(0, 0, W, g));
        _dividerView->layer()->setPosition(
            GXPixelAlignedPosition(pf::Point(W / 2, H - th - g / 2), _dividerView->bounds(), _dividerView->anchorPoint()));
    }
    // When title and gap need more than H, dh is negative. The height is then clamped to 0, and
    // without a line limit y still comes out as 0.
    _descriptionView->setFrame(pf::Rect(0, H - th - g - dh, W, std::max(0.0, dh)));
}

// A label set on the view itself replaces the composed one. Otherwise the title comes first, then
// the pause, then the description.
std::string KRXShowcaseDescriptionView::accessibilityLabel() const {
    const std::string own = GXControl::accessibilityLabel();
    if (!own.empty()) return own;
    std::vector<std::string> parts;
    if (std::string title = _titleView->accessibilityLabel(); !title.empty()) parts.push_back(title);
    parts.push_back(KRXAppSpeechPause);
    if (std::string description = _descriptionView->accessibilityLabel(); !description.empty())
        parts.push_back(description);
    return GXAXJoinLabels(parts);
}

void KRXShowcaseView::setImageView(pf::Ref<GXAsyncImageControl> imageView) {
    replaceChild(*this, _imageView, std::move(imageView));
}

void KRXShowcaseView::setDescriptionView(pf::Ref<GXControl> descriptionView) {
    replaceChild(*this, _descriptionView, std::move(descriptionView));
}

// Shrinks the picture to the offered width but never enlarges it. A 600 by 400 picture offered 500
// becomes 500 by 333, the height being floored. A picture without height is left unscaled, which
// also avoids dividing by zero.
pf::Size KRXShowcaseView::imageSizeFor(double width) const {
    if (!_imageView) return {};
    pf::Size image = KRXNormToSize(_imageView->preferredImageSize());
    if (width < image.width && image.height > 0) {
        // The height has to be computed before the width is overwritten, as the ratio needs the
        // old width.
        image.height = std::floor(width / (image.width / image.height));
        image.width = width;
    }
    return image;
}

// The picture alone sets the width, and the offered height is not used. The description is
// measured at the picture's width, with 0 for an open height. A 450 by 300 picture with a
// description of 80 and a gap worth 24 gives 450 by 404.
pf::Size KRXShowcaseView::sizeThatFits(pf::Size size) const {
    const pf::Size image = imageSizeFor(size.width);
    double height = image.height;
    if (_descriptionView) {
        const double dh = _descriptionView->sizeThatFits(pf::Size(image.width, 0)).height;
        if (dh > 0) height = image.height + dh + px(kDescriptionGap);
    }
    return {image.width, height};
}

void KRXShowcaseView::layoutSubcontrols() {
    const pf::Size bounds = this->bounds().size;
    const pf::Size image = imageSizeFor(bounds.width);
    // Centres the picture on a whole coordinate: 600 of room for a width of 450 gives x 75. The
    // description shares this x, so their left edges line up.
    const double x = std::floor((bounds.width - image.width) / 2);
    if (_imageView) _imageView->setFrame(pf::Rect(x, bounds.height - image.height, image.width, image.height));
    if (_descriptionView) {
        const pf::Size fitted = _descriptionView->sizeThatFits(pf::Size(image.width, bounds.height - image.height));
        _descriptionView->setFrame(
            pf::Rect(x, bounds.height - image.height - fitted.height - px(kDescriptionGap), fitted.width, fitted.height));
    }
}

std::string KRXShowcaseView::accessibilityScreenContent() const {
    const std::string own = accessibilityLabel();
    if (!own.empty() || !_descriptionView) return own;
    return _descriptionView->accessibilityLabel();
}
