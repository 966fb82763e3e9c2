/*
 * Shows a freshness mark with a percentage to its right. Both constructors reduce their source to
 * a freshness word, a number and an optional colour, and hand these to build, which creates the
 * two subviews once. Measuring and layout then depend on those views, so build has to run before
 * either.
 */
#include "store/catalog/KRXMusicStoreRottenTomatoesRatingControl.h"

#include "channels/pages/KRXFeedRottenTomatoesRatingElement.h"
#include "platform/base/Format.h"
#include "platform/graphics/PFColor.h"
#include "platform/services/KRXImage.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/accessibility/GXAXJoinLabels.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/widgets/KRXImageUtilities.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr float kMarkGap = 6;  // 720-line points

using Freshness = KRXMusicStoreRottenTomatoesRatingControl::Freshness;

// The match is exact and case-sensitive. An absent value equals neither word and so falls through
// to NotFresh.
Freshness freshnessOf(const std::optional<std::string>& value) {
    if (value == "certifiedFresh") return Freshness::CertifiedFresh;
    if (value == "fresh") return Freshness::Fresh;
    return Freshness::NotFresh;
}

// The mark's picture and the key of the reader's word for it.
struct Mark {
    const char* picture;
    const char* labelKey;
};

Mark markOf(Freshness freshness) {
    switch (freshness) {
    case Freshness::CertifiedFresh: return {"CriticsRatingCertifiedFresh_Scale", "criticsRatingCertifiedFresh"};
    case Freshness::Fresh: return {"CriticsRatingFresh_Scale", "criticsRatingFresh"};
    // Leaves the switch for the return below, which also covers a value outside the enum.
    case Freshness::NotFresh: break;
    }
    return {"CriticsRatingNotFresh_Scale", "criticsRatingNotFresh"};
}

// Text is read up to the first character that cannot belong to a number: "87%" gives 87, and text
// with no leading number gives 0.
float percentageOf(const pf::Value& value) {
    return value.isString() ? std::strtof(value.stringValue().c_str(), nullptr) : float(value.doubleValue());
}

}  // namespace

KRXMusicStoreRottenTomatoesRatingControl::KRXMusicStoreRottenTomatoesRatingControl(KRXFeedElement& element) {
    if (auto* rating = dynamic_cast<KRXFeedRottenTomatoesRatingElement*>(&element))
        build(rating->freshness(), rating->ratingPercentage(), rating->labelColor());
    else
        build(std::nullopt, 0, nullptr);
}

KRXMusicStoreRottenTomatoesRatingControl::KRXMusicStoreRottenTomatoesRatingControl(const pf::Value& dictionary) {
    const pf::Value& freshness = dictionary["freshness"];
    build(freshness.isString() ? std::optional<std::string>(freshness.stringValue()) : std::nullopt,
          percentageOf(dictionary["percentage-rating"]), nullptr);
}

KRXMusicStoreRottenTomatoesRatingControl::~KRXMusicStoreRottenTomatoesRatingControl() = default;

void KRXMusicStoreRottenTomatoesRatingControl::build(const std::optional<std::string>& freshness, float percentage,
                                                     pf::Ref<PFColor> color) {
    setAcceptsFocus(false);
    _freshness = freshnessOf(freshness);
    // Halves round away from zero, so 86.5 shows as 87.
    _percentage = std::lround(percentage);

    _mark = GXImageControl::imageControl();
    const Mark shown = markOf(_freshness);
    pf::Ref<KRXImage> mark = imageFromPrimaryBundle(shown.picture, "png");
    // The picture can be missing; the control then has no mark and no spoken word for it, but
    // still shows the percentage.
    if (mark) mark->setAccessibilityLabel(GXLocalizedStringManager::accessibilityLocalizedStringForKey(shown.labelKey));
    _mark->setImage(mark);
    addSubview(_mark);

    pf::Value attributes = GXThemeInfo::sharedTheme()->metadataNumReviewsAttributes();
    // A colour from the element replaces only the foreground; the other text attributes stay the
    // theme's.
    if (color) attributes.setObjectForKey(pf::Value(color), PFForegroundColorKey);
    _text = GXTextControl::textControl();
    _text->setTextWithAttributes(pf::format(GXLocalizedString("CriticsRatingPercentageFormat"), _percentage), attributes);
    addSubview(_text);
}

pf::Size KRXMusicStoreRottenTomatoesRatingControl::sizeThatFits(pf::Size proposed) const {
    const pf::Size mark = _mark->sizeThatFits(proposed);
    const pf::Size text = _text->sizeThatFits(proposed);
    // Without a mark there is no gap either, so the text starts at the left edge.
    const double gap = mark.width > 0 ? std::floor(GXScaleWidthToScreen(kMarkGap)) : 0;
    // Rounded up so that a fraction of a point is not cut from the text.
    return {std::ceil(mark.width + gap + text.width), std::ceil(std::max(mark.height, text.height))};
}

void KRXMusicStoreRottenTomatoesRatingControl::layoutSubcontrols() {
    GXControl::layoutSubcontrols();
    const pf::Size size = bounds().size;
    const pf::Size mark = _mark->sizeThatFits(size);
    const pf::Size text = _text->sizeThatFits(size);
    // Has to follow the same rule as sizeThatFits, or the text would not fit the size asked for.
    const double gap = mark.width > 0 ? std::floor(GXScaleWidthToScreen(kMarkGap)) : 0;
    _mark->setFrame({0, std::floor((size.height - mark.height) / 2), mark.width, mark.height});
    const double x = mark.width + gap;
    // The text takes what is left: a mark of 20 and a gap of 6 in a width of 100 leave it 74. In a
    // width of 10 the remainder would be negative, so it is held at 0.
    _text->setFrame({x, std::floor((size.height - text.height) / 2), std::max(0.0, size.width - x), text.height});
}

std::string KRXMusicStoreRottenTomatoesRatingControl::accessibilityLabel() const {
    // The percentage is spoken first, although it stands after the mark on screen.
    return GXAXJoinLabels(_text->text(), _mark->accessibilityLabel());
}
