#include "ui/controls/GXMetadataControl.h"

#include "platform/base/Strings.h"
#include "platform/graphics/AttributedString.h"
#include "platform/services/KRXImage.h"
#include "platform/services/StringKRXAdditions.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXLikesBadgeMakerInterface.h"
#include "ui/controls/GXMetadataLinesLayer.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/accessibility/GXAXJoinLabels.h"
#include "ui/core/foundation/GXValueTransformer.h"
#include "ui/core/text/AttributedStringDrawing.h"
#include "ui/core/text/GXTypesetLine.h"
#include "ui/core/text/GXTypesetter.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/core/window/GXWindow.h"

#include <algorithm>
#include <cmath>

namespace {

// Sources cut long summaries at this many characters without saying so.
constexpr size_t kCutSummaryLength = 255;

pf::Rect integral(pf::Rect rect) { return rect.integral(); }

}  // namespace

GXMetadataControl::GXMetadataControl()
    : _titleLayer(pf::make<GXTextControl>()),
      _rightJustifiedTitleLayer(pf::make<GXTextControl>()),
      _ratingImageLayer(pf::make<GXImageControl>()),
      _topRightImageLayer(pf::make<GXImageControl>()),
      _bottomRightImageLayer(pf::make<GXImageControl>()),
      _summaryLayer(pf::make<GXTextControl>()),
      _metadataLinesLayer(pf::make<GXMetadataLinesLayer>()),
      _copyrightLayer(pf::make<GXTextControl>()),
      _topDividerLayer(pf::make<GXHorizontalDividerControl>()),
      _middleDividerLayer(pf::make<GXHorizontalDividerControl>()),
      _bottomDividerLayer(pf::make<GXHorizontalDividerControl>()) {
    _bottomDividerLayer->setAlignmentFactor(0.1f);
    setControls({_ratingImageLayer, _topRightImageLayer, _bottomRightImageLayer, _titleLayer,
                 _rightJustifiedTitleLayer, _topDividerLayer, _summaryLayer, _middleDividerLayer,
                 _metadataLinesLayer, _bottomDividerLayer, _copyrightLayer});
}

GXMetadataControl::~GXMetadataControl() = default;

// A stored height of 0 tells renderedSize to lay out again. The underscored setters leave this
// call out, so resetAllFields can change many fields and come here at its end.
void GXMetadataControl::contentChanged() {
    setNeedsLayout();
    _totalHeight = 0;
}

void GXMetadataControl::setTitle(const std::string& title) {
    _setTitle(title);
    contentChanged();
}

void GXMetadataControl::_setTitle(const std::string& title) {
    _titleLayer->setTextWithAttributes(title, GXThemeInfo::sharedTheme()->metadataTitleAttributes());
}

void GXMetadataControl::setRightJustifiedTitle(const std::string& title) {
    _rightJustifiedTitleLayer->setTextWithAttributes(
        title, GXTextAttributesForFontStyle(20, 0, nullptr, 0, 3));
}

std::string GXMetadataControl::rightJustifiedTitle() const {
    return _rightJustifiedTitleLayer->text();
}

void GXMetadataControl::setRating(const std::string& rating) {
    _setRating(rating);
    contentChanged();
}

void GXMetadataControl::_setRating(const std::string& rating) {
    // An empty rating leaves the value null, which clears the picture. setRatingImage writes to
    // the same control, so the later call wins.
    pf::Value image;
    if (!rating.empty()) image = movieRatingStringTransformer()->transformedValue(pf::Value(rating));
    _ratingImageLayer->setImage(image.objectValueAs<KRXImage>());
}

void GXMetadataControl::setRatingImage(pf::Ref<KRXImage> image) {
    _ratingImageLayer->setImage(std::move(image));
    contentChanged();
}

void GXMetadataControl::setNumberOfLikesNumberOfDislikes(int64_t likes, int64_t dislikes) {
    _setNumberOfLikesNumberOfDislikes(likes, dislikes);
    contentChanged();
}

void GXMetadataControl::_setNumberOfLikesNumberOfDislikes(int64_t likes, int64_t dislikes) {
    if (_likesRatingLayer) {
        _likesRatingLayer->removeFromSuperview();
        _likesRatingLayer = nullptr;
    }
    if (likes < 1 && dislikes < 1) return;
    auto* maker = GXLikesBadgeMakerInterface::shared();
    if (!maker) return;
    _likesRatingLayer = maker->badgeWithLikes(likes, dislikes);
    if (_likesRatingLayer) addSubview(_likesRatingLayer);
}

void GXMetadataControl::setTopRightImage(pf::Ref<KRXImage> image) {
    _setTopRightImage(std::move(image));
    contentChanged();
}

void GXMetadataControl::_setTopRightImage(pf::Ref<KRXImage> image) {
    _topRightImageLayer->setImage(std::move(image));
}

void GXMetadataControl::setBottomRightImage(pf::Ref<KRXImage> image) {
    _setBottomRightImage(std::move(image));
    contentChanged();
}

void GXMetadataControl::_setBottomRightImage(pf::Ref<KRXImage> image) {
    _bottomRightImageLayer->setImage(std::move(image));
}

void GXMetadataControl::setSummary(const std::string& summary) {
    _setSummary(summary);
    contentChanged();
}

void GXMetadataControl::_setSummary(const std::string& summary) {
    auto theme = GXThemeInfo::sharedTheme();
    std::string text = summary;
    // Text of exactly 255 UTF-16 units is taken as cut: it keeps 254 and gets an ellipsis, while
    // 254 or 256 units pass uncut. The test has to come before the decoding below, which can
    // change the length.
    if (pf::utf16Length(text) == kCutSummaryLength) {
        auto head = pf::substringWithUTF16Range(text, 0, kCutSummaryLength - 1);
        // A cut through a surrogate pair keeps one unit less, so no half character is shown.
        if (!head) head = pf::substringWithUTF16Range(text, 0, kCutSummaryLength - 2);
        text = head.value_or(text) + theme->truncationEllipsis();
    }
    // Control characters are replaced before the codes are decoded, so a character that decoding
    // brings in is not replaced.
    text = krx_stringByReplacingCharactersInSet(text, KRXCharacterSet::Control, " ");
    text = krx_stringByDecodingFriendlyHTMLCodes(text);
    auto styled = pf::make<pf::AttributedString>(text, theme->metadataSummaryFieldAttributes());
    _summaryLayer->setAttributedString(GXTypesetter::parseTypographicMarkup(*styled));
}

void GXMetadataControl::setMetadataWithLabels(const pf::Value& values, const pf::Value& labels) {
    _setMetadataWithLabels(values, labels);
    contentChanged();
}

void GXMetadataControl::_setMetadataWithLabels(const pf::Value& values, const pf::Value& labels) {
    // Values and labels pair up by position; lists of different length are ignored and the former
    // metadata stays.
    if (values.count() != labels.count()) return;
    _metadataObjs = values;
    _metadataLabels = labels;
}

void GXMetadataControl::setCopyright(const std::string& copyright) {
    _setCopyright(copyright);
    contentChanged();
}

void GXMetadataControl::_setCopyright(const std::string& copyright) {
    _copyrightLayer->setTextWithAttributes(copyright,
                                           GXThemeInfo::sharedTheme()->copyrightAttributes());
}

void GXMetadataControl::resetAllFields() {
    _setTitle("");
    _setRating("");
    _setNumberOfLikesNumberOfDislikes(0, 0);
    _setSummary("");
    _setMetadataWithLabels({}, {});
    _setCopyright("");
    setRightJustifiedTitle("");
    contentChanged();
}

pf::Size GXMetadataControl::renderedSize() {
    // Needs the final width in bounds() first. When the title is empty or too tall the layout
    // stores no height, so this returns 0 and lays out again on the next call.
    if (_totalHeight == 0) layoutSubcontrols();
    return {bounds().size.width, _totalHeight};
}

void GXMetadataControl::windowMaxBoundsChanged() {
    GXControl::windowMaxBoundsChanged();
    _totalHeight = 0;
}

void GXMetadataControl::hideEverything() {
    for (GXControl* control :
         {static_cast<GXControl*>(_titleLayer.get()), static_cast<GXControl*>(_rightJustifiedTitleLayer.get()),
          static_cast<GXControl*>(_ratingImageLayer.get()), _likesRatingLayer.get(),
          static_cast<GXControl*>(_topRightImageLayer.get()),
          static_cast<GXControl*>(_bottomRightImageLayer.get()),
          static_cast<GXControl*>(_summaryLayer.get()), static_cast<GXControl*>(_copyrightLayer.get()),
          static_cast<GXControl*>(_topDividerLayer.get()),
          static_cast<GXControl*>(_middleDividerLayer.get()),
          static_cast<GXControl*>(_bottomDividerLayer.get())}) {
        if (control) control->setFrame({});
    }
    _metadataLinesLayer->setMetadataWithLabelsFrameWidthMaxHeight({}, {}, 0, 0);
    _metadataLinesLayer->setFrame({});
}

void GXMetadataControl::layoutSubcontrols() {
    const double W = bounds().size.width;
    const double H = bounds().size.height;
    const double S = GXWindow::interfaceFrame().size.width / 1280.0;

    pf::Size title = _titleLayer->sizeThatFits({});
    const double tw = title.width, th = title.height;
    _titleLayer->setFrame({0, 0, W, H});
    _rightJustifiedTitleLayer->setFrame({0, 0, W, H});
    // The title's height is the unit for the spacing below, so without a title, or with one taller
    // than the control, nothing is shown.
    if (th == 0 || th > H) {
        hideEverything();
        return;
    }

    const double rw = _ratingImageLayer->image() ? th * _ratingImageLayer->aspectRatio() : 0;
    const double trh = std::floor(49 * S);
    const double trw =
        _topRightImageLayer->image() ? std::floor(49 * S * _topRightImageLayer->aspectRatio()) : 0;
    const double trg = trw != 0 ? std::floor(13 * S) - std::floor(S) : 0;
    pf::Size likes;
    // The badge gives way to a rating or a top-right picture: its size then stays 0, and so does
    // that of its frame.
    if (rw == 0 && trw == 0 && _likesRatingLayer) likes = _likesRatingLayer->sizeThatFits({W, H});
    const double lw = likes.width, lh = likes.height;
    const double g = std::floor(13 * S);
    pf::Size rightTitle = _rightJustifiedTitleLayer->sizeThatFits({});
    const double rjw = rightTitle.width, rjh = rightTitle.height;

    const double titleWidth = std::min(tw, W - rw - g - trw - trg - std::max(lw, rjw));
    _titleLayer->setFrame({0, 0, titleWidth, th});

    const double dw = trw != 0 ? W - trw - trg : W;
    double hg = std::ceil(th / 2);
    const double ch = _copyrightLayer->renderedSizeWithMaxSize({W, 0}).height;

    // The lines settle their own size within the limit, here 400 - 90 - 15 - 20 = 275, so their
    // frame can be read only after this call.
    _metadataLinesLayer->setMetadataWithLabelsFrameWidthMaxHeight(
        _metadataObjs, _metadataLabels, float(W), float(H - 3 * th - hg - ch));
    const double lnh = _metadataLinesLayer->frame().size.height;
    const double lnw = _metadataLinesLayer->frame().size.width;
    double lg = lnh > 0 ? th : 0;

    // What is left for the summary: 400 - 60 - 100 - 15 - 30 - 20 = 175, or 0 when the others fill
    // the height. The frame set next is only for measuring; the final one comes further down.
    const double sm = std::max(0.0, H - 2 * th - lnh - hg - lg - ch);
    _summaryLayer->setFrame({0, 0, W, sm});
    pf::Size summary = _summaryLayer->renderedSize();
    const double sw = summary.width, sh = summary.height;
    // Without a summary the middle divider has nothing to separate and collapses; the bottom one
    // goes only if there are no metadata lines either.
    if (sh <= 0) {
        lg = 0;
        if (lnh <= 0) hg = 0;
    }

    // With a summary 90 high the total is 90 + 20 + 15 + 30 + 60 + 100 = 315, and so is the
    // block's top B. Alignment 1 counts the full 175 instead, giving 400, and hangs the block from
    // the control's top edge.
    const double T = (_alignment == 1 ? sm : sh) + ch + hg + lg + 2 * th + lnh;
    const double B = _alignment == 1 ? H : T;

    pf::Rect titleFrame = integral({0, B - 1.3 * th, titleWidth, th});
    _titleLayer->setFrame(titleFrame);
    const double ty = titleFrame.origin.y, tht = titleFrame.size.height;
    _rightJustifiedTitleLayer->setFrame({W - rjw, ty, rjw, rjh});

    float ascent = 0;
    if (auto* string = _titleLayer->attributedString()) {
        auto typesetter = pf::make<GXTypesetter>(*string, pf::Size{});
        if (typesetter->numLines() > 0) {
            float descent = 0, leading = 0;
            typesetter->lineAtIndex(0)->typographicBoundsDescentLeading(&ascent, &descent, &leading);
        }
    }

    if (_likesRatingLayer) {
        _likesRatingLayer->setFrame(integral(
            {W - lw, std::round(ty + (tht - lh) / 2 - GXScaleHeightToScreen(2)), lw, lh}));
    }

    // The summary's top, found from the title's ascent: 315 - 24 - 23 - 13 = 255 for an ascent of
    // 23.
    const double D = B - 0.8 * th - ascent - g;
    pf::Rect divider = integral({0, D - 2, dw, th});
    _topDividerLayer->setFrame(divider);
    // Middle of the divider: the top-right picture stands on it, and the rating is centred on that
    // picture's mid-height. trh is kept even with no picture, so the rating stays at the same
    // level.
    const double c = divider.origin.y + std::floor(divider.size.height / 2);
    if (trw > 0) {
        _topRightImageLayer->setFrame(
            integral({divider.origin.x + divider.size.width + trg, c, trw, trh}));
    } else {
        _topRightImageLayer->setFrame({});
    }
    const double rx = trw != 0 ? W - rw - trw - g : W - rw;
    _ratingImageLayer->setFrame(
        integral({rx, c + std::floor(trh / 2) - std::floor(th / 2), rw, th}));

    _summaryLayer->setFrame(integral({0, D - sh, sw, sh}));

    double m = D - sh - lg;
    // Alignment 1 shares out the spare height: with D 340 the summary ends at 250, the blocks
    // below need 165, F is 85 and m becomes 207.5. When F is smaller than the divider, the
    // divider's height is taken off as well.
    if (_alignment == 1) {
        const double F = (D - sh) - (ch + hg + lg + lnh);
        m = (D - sh) - F / 2;
        if (F < lg) m -= lg;
    }
    auto place = [](GXControl& control, pf::Rect rect) {
        // A collapsed block keeps its exact zero-height frame; only blocks with height are rounded
        // to whole points.
        control.setFrame(rect.size.height > 0 ? rect.integral() : rect);
    };
    place(*_middleDividerLayer, {0, m, W, lg});
    place(*_metadataLinesLayer, {0, m - lnh, lnw, lnh});
    place(*_bottomDividerLayer, {0, m - lnh - hg, W, hg});
    const double y2 = m - lnh - hg;

    if (auto* image = _bottomRightImageLayer->image()) {
        pf::Rect pixels = image->pixelBounds();
        _bottomRightImageLayer->setFrame(
            integral({W - pixels.size.width, 2.5 * y2, pixels.size.width, pixels.size.height}));
    }
    _copyrightLayer->setFrame(integral({0, y2 - ch, W, ch}));
    _totalHeight = float(T);
}

std::string GXMetadataControl::accessibilityLabel() const {
    return GXAXJoinLabels(_titleLayer->accessibilityLabel(),
                          _rightJustifiedTitleLayer->accessibilityLabel(),
                          _topRightImageLayer->accessibilityLabel(),
                          _ratingImageLayer->accessibilityLabel(),
                          _summaryLayer->accessibilityLabel(),
                          _metadataLinesLayer->accessibilityLabel(),
                          _copyrightLayer->accessibilityLabel());
}
