// The poster makers. For now: the preferred heights of the four kinds whose height depends on
// the poster's data, so that grids and shelves can size their rows before any poster is made.

#include "channels/pages/KRXFeedPosterElement.h"
#include "channels/screens/KRXFeedControlFactory.h"
#include "platform/services/KRXNormalization.h"
#include "ui/core/theme/GXScaling.h"

#include <cmath>
#include <optional>
#include <string>

namespace {

using F = KRXFeedControlFactory;

// What the heights depend on, from either form of a page.
struct PosterShape {
    bool featured = false, related = false, topShelf = false, hasSubtitle = false;
};

std::optional<PosterShape> shapeOf(KRXFeedElement& element) {
    auto* poster = dynamic_cast<KRXFeedPosterElement*>(&element);
    if (!poster) return std::nullopt;
    return PosterShape{poster->featured(), poster->related(), poster->topShelf(),
                       poster->subtitle() && !poster->subtitle()->empty()};
}

std::optional<PosterShape> shapeOf(const pf::Value& dictionary) {
    if (!dictionary.isDictionary()) return std::nullopt;
    const pf::Value& subtitle = dictionary["subtitle"];
    return PosterShape{dictionary["is-featured"].boolValue(), dictionary["related"].boolValue(),
                       dictionary["is-top-shelf"].boolValue(), subtitle.isString() && !subtitle.stringValue().empty()};
}

// A height of the 1920 x 1080 layout space in screen points, to a thousandth of a point: the
// registry keeps the whole points, and 378 must stay 252 at 720 lines (not 251.999…).
pf::Value layoutSpace(double height) {
    const double points = KRXNormToHeight(KRXNormFromHeight(height, kKRXReferenceResolution1080));
    return pf::Value(std::round(points * 1000) / 1000);
}
pf::Value scaled(double height) { return pf::Value(double(GXScaleHeightToScreen(float(height)))); }
pf::Value none() { return pf::Value(int64_t(0)); }

bool inListScrollerSplit() {
    const std::optional<std::string>& name = F::currentTemplateName();
    return name == "list-scroller-split" || name == "listScrollerSplit";
}

pf::Value movieHeight(const std::optional<PosterShape>& shape) {
    if (!shape) return none();
    if (shape->featured) return scaled(107);
    if (shape->related) return scaled(177);
    return layoutSpace(shape->hasSubtitle ? 378 : 356);
}

pf::Value squareHeight(const std::optional<PosterShape>& shape) {
    if (!shape) return none();
    if (shape->featured) return scaled(107);
    if (shape->related) return scaled(177);
    return layoutSpace(inListScrollerSplit() ? 433 : 377);
}

pf::Value sixteenByNineHeight(const std::optional<PosterShape>& shape) {
    if (!shape) return none();
    return layoutSpace(shape->related || shape->topShelf ? 263 : 298);
}

pf::Value fourByThreeHeight(const std::optional<PosterShape>& shape) {
    if (!shape) return none();
    return layoutSpace(shape->related || shape->topShelf ? 300 : 335);
}

}  // namespace

pf::Value F::_moviePosterHeight(KRXFeedElement& element) { return movieHeight(shapeOf(element)); }
pf::Value F::_moviePosterHeight(const pf::Value& dictionary) { return movieHeight(shapeOf(dictionary)); }
pf::Value F::_squarePosterHeight(KRXFeedElement& element) { return squareHeight(shapeOf(element)); }
pf::Value F::_squarePosterHeight(const pf::Value& dictionary) { return squareHeight(shapeOf(dictionary)); }
pf::Value F::_16By9PosterHeight(KRXFeedElement& element) { return sixteenByNineHeight(shapeOf(element)); }
pf::Value F::_16By9PosterHeight(const pf::Value& dictionary) { return sixteenByNineHeight(shapeOf(dictionary)); }
pf::Value F::_4By3PosterHeight(KRXFeedElement& element) { return fourByThreeHeight(shapeOf(element)); }
pf::Value F::_4By3PosterHeight(const pf::Value& dictionary) { return fourByThreeHeight(shapeOf(dictionary)); }
