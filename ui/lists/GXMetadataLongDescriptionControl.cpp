#include "ui/lists/GXMetadataLongDescriptionControl.h"

#include "platform/base/HTMLEntities.h"
#include "platform/base/Format.h"
#include "platform/base/Strings.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/PFColor.h"
#include "platform/services/KRXImage.h"
#include "ui/core/accessibility/GXAXJoinLabels.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/foundation/GXValueTransformer.h"
#include "ui/core/text/AttributedStringDrawing.h"
#include "ui/core/text/GXTypesetter.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXTintFilter.h"

#include <algorithm>
#include <cmath>

namespace {

// Feeds cut long summaries at this many characters without saying so; such a text gets an
// ellipsis in place of its last character.
constexpr size_t kCutSummaryLength = 255;

// The text styles: size, font style, the colour used when the owner set none.
struct TextStyle {
    float size;
    int fontStyle;
    double r, g, b, a;
    int alignment;
    int lineBreak;
};
constexpr TextStyle kTitleStyle{24, 2, 1, 1, 1, 1, 0, 3};
constexpr TextStyle kTitleSubtextStyle{19, 0, 0.5, 0.5, 0.5, 1, 0, 1};
constexpr TextStyle kLabelStyle{23, 2, 0.64, 0.64, 0.64, 1, 0, 3};
constexpr TextStyle kSecondaryStyle{16, 0, 0.64, 0.64, 0.64, 0.7, 0, 3};
constexpr TextStyle kSummaryStyle{19, 0, 0.93, 0.93, 0.93, 1, 3, 1};
constexpr TextStyle kCopyrightStyle{10, 0, 0.32, 0.32, 0.32, 1, 0, 3};

pf::Value attributes(const TextStyle& style, const PFColor* color) {
    pf::Ref<PFColor> fallback;
    if (!color) {
        fallback = PFColor::colorWithRGBA(style.r, style.g, style.b, style.a);
        color = fallback.get();
    }
    return GXTextAttributesForFontStyle(style.size, style.fontStyle, color, style.alignment, style.lineBreak);
}

std::string cutAtSourceLimit(const std::string& summary) {
    if (pf::utf16Length(summary) != kCutSummaryLength) return summary;
    auto head = pf::substringWithUTF16Range(summary, 0, kCutSummaryLength - 1);
    // A cut through a surrogate pair keeps one unit less, so no half character is shown.
    if (!head) head = pf::substringWithUTF16Range(summary, 0, kCutSummaryLength - 2);
    return pf::format("%@%@", head.value_or(summary), GXThemeInfo::sharedTheme()->truncationEllipsis());
}

double aspectRatioOf(const GXImageControl& control) { return control.image() ? control.aspectRatio() : 0; }

}  // namespace

pf::Ref<pf::AttributedString> GXLongDescriptionSummaryString(const std::string& summary, const pf::Value& attributes) {
    auto raw = pf::make<pf::AttributedString>(summary, attributes);
    pf::Ref<pf::AttributedString> marked = GXTypesetter::parseTypographicMarkup(*raw);
    auto decoded = pf::make<pf::AttributedString>();
    size_t location = 0;
    for (const auto& run : marked->runs()) {
        std::string text = marked->attributedSubstring(location, run.length)->string();
        decoded->append(*pf::make<pf::AttributedString>(pf::stringByDecodingHTMLEntities(text), run.attributes));
        location += run.length;
    }
    return decoded;
}

GXMetadataLongDescriptionControl::GXMetadataLongDescriptionControl()
    : _titleLayer(pf::make<GXTextControl>()),
      _titleSubtextLayer(pf::make<GXTextControl>()),
      _labelLayer(pf::make<GXTextControl>()),
      _labelSubtextLayer(pf::make<GXTextControl>()),
      _priceLayer(pf::make<GXTextControl>()),
      _releaseDateLayer(pf::make<GXTextControl>()),
      _lengthLayer(pf::make<GXTextControl>()),
      _studioNameLayer(pf::make<GXTextControl>()),
      _ratingImageLayer(pf::make<GXImageControl>()),
      _userRatingControl(GXControl::control()),
      _topRightImageLayer(pf::make<GXImageControl>()),
      _summaryLayer(pf::make<GXTextControl>()),
      _copyrightLayer(pf::make<GXTextControl>()),
      _topDivider(pf::make<GXHorizontalDividerControl>()),
      _bottomDivider(pf::make<GXHorizontalDividerControl>()) {
    _ratingImageLayer->setAutomaticDownsample(true);
    setControls({_titleLayer, _titleSubtextLayer, _labelLayer, _labelSubtextLayer, _priceLayer,
                 _releaseDateLayer, _lengthLayer, _studioNameLayer, _ratingImageLayer, _userRatingControl,
                 _topRightImageLayer, _summaryLayer, _copyrightLayer, _topDivider, _bottomDivider});
}

GXMetadataLongDescriptionControl::~GXMetadataLongDescriptionControl() = default;

void GXMetadataLongDescriptionControl::contentChanged() {
    setNeedsLayout();
    _totalHeight = 0;
}

std::vector<GXTextControl*> GXMetadataLongDescriptionControl::factLayers() const {
    return {_labelLayer.get(), _labelSubtextLayer.get(), _priceLayer.get(),
            _releaseDateLayer.get(), _lengthLayer.get(), _studioNameLayer.get()};
}

void GXMetadataLongDescriptionControl::setTitle(const std::string& title) {
    _setTitle(title);
    contentChanged();
}
void GXMetadataLongDescriptionControl::_setTitle(const std::string& title) {
    _titleLayer->setTextWithAttributes(title, attributes(kTitleStyle, _titleColor.get()));
}

void GXMetadataLongDescriptionControl::setTitleSubtext(const std::string& subtext) {
    _setTitleSubtext(subtext);
    contentChanged();
}
void GXMetadataLongDescriptionControl::_setTitleSubtext(const std::string& subtext) {
    _titleSubtextLayer->setTextWithAttributes(subtext, attributes(kTitleSubtextStyle, _bodyColor.get()));
}

void GXMetadataLongDescriptionControl::setTrackNumber(std::optional<int64_t> number) {
    _setTrackNumber(number);
    contentChanged();
}
void GXMetadataLongDescriptionControl::_setTrackNumber(std::optional<int64_t> number) {
    if (number == _trackNumber) return;
    _trackNumber = number;
    if (!number) return;
    std::string title = _titleLayer->text();
    if (!title.empty()) setTitle(pf::format("%ld. %@", long(*number), title));
}

void GXMetadataLongDescriptionControl::setSecondaryText(GXTextControl& layer, const std::string& text) {
    layer.setTextWithAttributes(text, attributes(kSecondaryStyle, _secondaryBodyColor.get()));
}

void GXMetadataLongDescriptionControl::setLabel(const std::string& label) {
    _setLabel(label);
    contentChanged();
}
void GXMetadataLongDescriptionControl::_setLabel(const std::string& label) {
    _labelLayer->setTextWithAttributes(label, attributes(kLabelStyle, _titleColor.get()));
}

void GXMetadataLongDescriptionControl::setLabelSubtext(const std::string& subtext) {
    _setLabelSubtext(subtext);
    contentChanged();
}
void GXMetadataLongDescriptionControl::_setLabelSubtext(const std::string& subtext) {
    setSecondaryText(*_labelSubtextLayer, subtext);
}

void GXMetadataLongDescriptionControl::setPrice(const std::string& price) {
    _setPrice(price);
    contentChanged();
}
void GXMetadataLongDescriptionControl::_setPrice(const std::string& price) { setSecondaryText(*_priceLayer, price); }

void GXMetadataLongDescriptionControl::setReleaseDate(const std::string& date) {
    _setReleaseDate(date);
    contentChanged();
}
void GXMetadataLongDescriptionControl::_setReleaseDate(const std::string& date) {
    setSecondaryText(*_releaseDateLayer, date);
}

void GXMetadataLongDescriptionControl::setLength(const std::string& length) {
    _setLength(length);
    contentChanged();
}
void GXMetadataLongDescriptionControl::_setLength(const std::string& length) { setSecondaryText(*_lengthLayer, length); }

void GXMetadataLongDescriptionControl::setStudioName(const std::string& name) {
    _setStudioName(name);
    contentChanged();
}
void GXMetadataLongDescriptionControl::_setStudioName(const std::string& name) {
    setSecondaryText(*_studioNameLayer, name);
}

pf::Ref<GXControl> GXMetadataLongDescriptionControl::replacePart(pf::Ref<GXControl> old, pf::Ref<GXControl> replacement) {
    if (old) old->removeFromSuperview();
    if (replacement) addSubview(replacement);
    return replacement;
}

void GXMetadataLongDescriptionControl::setFormatControl(pf::Ref<GXControl> control) {
    _setFormatControl(std::move(control));
    contentChanged();
}
void GXMetadataLongDescriptionControl::_setFormatControl(pf::Ref<GXControl> control) {
    _formatControl = replacePart(std::move(_formatControl), std::move(control));
}

void GXMetadataLongDescriptionControl::setUserRatingControl(pf::Ref<GXControl> control) {
    _setUserRatingControl(std::move(control));
    contentChanged();
}
void GXMetadataLongDescriptionControl::_setUserRatingControl(pf::Ref<GXControl> control) {
    _userRatingControl = replacePart(std::move(_userRatingControl), std::move(control));
}

void GXMetadataLongDescriptionControl::setRating(const std::string& rating) {
    _setRating(rating);
    contentChanged();
}
void GXMetadataLongDescriptionControl::_setRating(const std::string& rating) {
    pf::Value image;
    if (!rating.empty()) image = movieRatingStringTransformer()->transformedValue(pf::Value(rating));
    _ratingImageLayer->setImage(image.objectValueAs<KRXImage>());
}

void GXMetadataLongDescriptionControl::setTopRightImage(pf::Ref<KRXImage> image) {
    _setTopRightImage(std::move(image));
    contentChanged();
}
void GXMetadataLongDescriptionControl::_setTopRightImage(pf::Ref<KRXImage> image) {
    _topRightImageLayer->setImage(std::move(image));
}

void GXMetadataLongDescriptionControl::setSummary(const std::string& summary) {
    _setSummary(summary);
    contentChanged();
}
void GXMetadataLongDescriptionControl::_setSummary(const std::string& summary) {
    _summaryLayer->setAttributedString(
        GXLongDescriptionSummaryString(cutAtSourceLimit(summary), attributes(kSummaryStyle, _bodyColor.get())));
}

void GXMetadataLongDescriptionControl::setMetadataWithLabels(const std::vector<pf::Value>& values,
                                                             const std::vector<pf::Value>& labels) {
    _setMetadataWithLabels(values, labels);
    contentChanged();
}
void GXMetadataLongDescriptionControl::_setMetadataWithLabels(const std::vector<pf::Value>& values,
                                                              const std::vector<pf::Value>& labels) {
    if (values.size() != labels.size()) return;
    _metadataObjs = values;
    _metadataLabels = labels;
}

void GXMetadataLongDescriptionControl::setCopyright(const std::string& copyright) {
    _setCopyright(copyright);
    contentChanged();
}
void GXMetadataLongDescriptionControl::_setCopyright(const std::string& copyright) {
    _copyrightLayer->setTextWithAttributes(copyright, attributes(kCopyrightStyle, nullptr));
}

void GXMetadataLongDescriptionControl::resetAllFields() {
    _setTitle("");
    _setTitleSubtext("");
    _setTrackNumber(std::nullopt);
    _setLabel("");
    _setLabelSubtext("");
    _setPrice("");
    _setFormatControl(nullptr);
    _setReleaseDate("");
    _setLength("");
    _setStudioName("");
    _setRating("");
    _setUserRatingControl(nullptr);
    _setTopRightImage(nullptr);
    _setSummary("");
    _setMetadataWithLabels({}, {});
    _setCopyright("");
    contentChanged();
}

void GXMetadataLongDescriptionControl::setTitleColor(pf::Ref<PFColor> color) {
    _titleColor = std::move(color);
    GXSetTintFilter(*_ratingImageLayer, _titleColor.get());
}

void GXMetadataLongDescriptionControl::setBodyColor(pf::Ref<PFColor> color) {
    _bodyColor = std::move(color);
    GXSetTintFilter(*_topRightImageLayer, _bodyColor.get());
}

void GXMetadataLongDescriptionControl::setSecondaryBodyColor(pf::Ref<PFColor> color) {
    _secondaryBodyColor = std::move(color);
}

void GXMetadataLongDescriptionControl::setArtworkSize(pf::Size size) {
    if (size == _artworkSize) return;
    _artworkSize = size;
    contentChanged();
}

pf::Size GXMetadataLongDescriptionControl::renderedSize() {
    if (_totalHeight == 0) layoutSubcontrols();
    return {bounds().size.width, _totalHeight};
}

void GXMetadataLongDescriptionControl::windowMaxBoundsChanged() {
    GXControl::windowMaxBoundsChanged();
    _totalHeight = 0;
}

GXMetadataLongDescriptionControl::LayoutFrames GXMetadataLongDescriptionControl::layoutFramesForInput(
    const LayoutInput& in) {
    LayoutFrames out;
    const double W = in.bounds.width, H = in.bounds.height;
    const double x = in.artworkSize.width + GXScaleWidthToScreen(24);
    const double y0 = H - in.artworkSize.height;

    double y = in.hasUserRating ? y0 - GXScaleHeightToScreen(7) : y0;
    for (pf::Size size : in.facts) {
        pf::Rect frame = pf::Rect(x, y, size.width, size.height).integral();
        out.facts.push_back(frame);
        y = frame.maxY();
    }

    const double th = in.titleHeight, ch = in.copyrightHeight;
    const double rw = std::floor(0.7 * th * in.ratingAspectRatio), rh = std::floor(0.7 * th);
    const double tw = th * in.topRightAspectRatio;
    const double ty = y0 - th - GXScaleHeightToScreen(24);
    pf::Size title = in.titleSizeWithin({W - rw - tw - GXScaleWidthToScreen(6), H});
    out.title = {0, ty, title.width, title.height};

    double bx = W - rw;
    if (tw != 0) bx -= tw + std::floor(GXScaleWidthToScreen(13));
    out.ratingBadge = {bx, ty + std::floor(th / 2) - std::floor(rh / 2), rw, rh};
    if (tw != 0) out.topRightImage = {W - tw, ty, tw, th};

    const double gap = GXScaleHeightToScreen(20);
    out.topDivider = {0, ty - gap, W, gap};
    const double dividerY = out.topDivider.origin.y;
    out.summaryBox = {0, 0, W, std::max(0.0, dividerY - gap - ch)};
    pf::Size summary = in.summarySizeWithin(out.summaryBox.size);
    out.summary = {0, dividerY - summary.height, summary.width, summary.height};
    out.bottomDivider = {0, out.summary.origin.y - gap, W, summary.height > 0 ? gap : 0};
    out.copyright = {0, out.bottomDivider.origin.y - ch, W, ch};
    out.totalHeight = H - out.copyright.origin.y;
    return out;
}

void GXMetadataLongDescriptionControl::layoutSubcontrols() {
    const pf::Size B = bounds().size;
    std::vector<GXControl*> facts;
    LayoutInput in;
    in.bounds = B;
    in.artworkSize = _artworkSize;
    in.hasUserRating = _userRatingControl != nullptr;
    if (_userRatingControl) {
        facts.push_back(_userRatingControl.get());
        in.facts.push_back(_userRatingControl->sizeThatFits(B));
    }
    if (_formatControl) {
        facts.push_back(_formatControl.get());
        in.facts.push_back(_formatControl->sizeThatFits(B));
    }
    for (GXTextControl* text : {_studioNameLayer.get(), _lengthLayer.get(), _releaseDateLayer.get(),
                                _priceLayer.get(), _labelSubtextLayer.get(), _labelLayer.get()}) {
        facts.push_back(text);
        in.facts.push_back(text->sizeThatFits({0, 0}));
    }
    in.titleHeight = _titleLayer->renderedSizeWithMaxSize(B).height;
    in.copyrightHeight = _copyrightLayer->renderedSizeWithMaxSize(B).height;
    in.ratingAspectRatio = aspectRatioOf(*_ratingImageLayer);
    in.topRightAspectRatio = aspectRatioOf(*_topRightImageLayer);
    in.titleSizeWithin = [this](pf::Size box) { return _titleLayer->sizeThatFits(box); };
    in.summarySizeWithin = [this](pf::Size box) {
        _summaryLayer->setFrame({0, 0, box.width, box.height});
        return _summaryLayer->renderedSizeWithMaxSize(box);
    };

    LayoutFrames frames = layoutFramesForInput(in);
    for (size_t i = 0; i < facts.size(); ++i) facts[i]->setFrame(frames.facts[i]);
    _titleLayer->setFrame(frames.title);
    _ratingImageLayer->setFrame(frames.ratingBadge);
    _topRightImageLayer->setFrame(frames.topRightImage);
    _topDivider->setFrame(frames.topDivider);
    _summaryLayer->setFrame(frames.summary);
    _bottomDivider->setFrame(frames.bottomDivider);
    pf::Rect copyright = frames.copyright;
    copyright.size.height = _copyrightLayer->sizeThatFits({0, 0}).height;
    _copyrightLayer->setFrame(copyright);
    _totalHeight = frames.totalHeight;
}

std::string GXMetadataLongDescriptionControl::accessibilityScreenContent() const {
    const std::vector<const GXControl*> parts = {
        _titleLayer.get(),       _titleSubtextLayer.get(), _labelLayer.get(),       _labelSubtextLayer.get(),
        _priceLayer.get(),       _releaseDateLayer.get(),  _lengthLayer.get(),      _studioNameLayer.get(),
        _formatControl.get(),    _ratingImageLayer.get(),  _userRatingControl.get(), _topRightImageLayer.get(),
        _summaryLayer.get(),     _copyrightLayer.get()};
    std::vector<std::string> labels;
    for (const GXControl* control : parts) labels.push_back(control ? control->accessibilityLabel() : std::string());
    return GXAXJoinLabels(labels);
}
