/*
 * Builds a row of badge image views from a few stored flags and a dictionary of extra pictures.
 * The setters for those only store their value and call rebuild, which throws the old views away
 * and makes new ones. Measuring, layout, the list of badges and the spoken label then all work
 * from the views alone, so they agree with what the last rebuild made.
 */
#include "store/catalog/KRXMusicStoreOfferControl.h"

#include "platform/graphics/PFColor.h"
#include "platform/services/KRXImage.h"
#include "ui/controls/GXImageControl.h"
#include "ui/core/accessibility/GXAXJoinLabels.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXThemeInfo.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

namespace {

constexpr float kBadgeGap = 6;  // 720-line points

// The theme's picture with the reader's label, for the badges whose picture carries none.
pf::Ref<KRXImage> labelledBadge(pf::Ref<KRXImage> image, const char* key) {
    if (image) image->setAccessibilityLabel(GXLocalizedStringManager::accessibilityLocalizedStringForKey(key));
    return image;
}

}  // namespace

pf::Ref<KRXMusicStoreOfferControl> KRXMusicStoreOfferControl::control() {
    auto strip = pf::make<KRXMusicStoreOfferControl>();
    strip->setAcceptsFocus(false);
    return strip;
}

KRXMusicStoreOfferControl::~KRXMusicStoreOfferControl() = default;

void KRXMusicStoreOfferControl::setColor(pf::Ref<PFColor> color) { setTintColor(std::move(color)); }

void KRXMusicStoreOfferControl::setWidescreenAndHDAndSuperHDAnd1080p(bool, bool hd, bool superHD, bool fullHD) {
    // Widescreen alone has no badge of its own.
    _hd = hd;
    // Both formats share one badge, so they fold into a single flag that rebuild tests before HD.
    _superHD = superHD || fullHD;
    rebuild();
}

void KRXMusicStoreOfferControl::setDolbyDigital(bool dolbyDigital) {
    _dolbyDigital = dolbyDigital;
    rebuild();
}

void KRXMusicStoreOfferControl::setClosedCaption(bool closedCaption) {
    _closedCaption = closedCaption;
    rebuild();
}

void KRXMusicStoreOfferControl::setAdditionalBadges(const pf::Value& badges) {
    _additionalBadges = badges;
    rebuild();
}

// Works from the whole stored state rather than from what changed, so the setters can be called in
// any order.
void KRXMusicStoreOfferControl::rebuild() {
    auto theme = GXThemeInfo::sharedTheme();
    std::vector<pf::Ref<KRXImage>> row;
    if (_superHD) row.push_back(theme->superHDBadge());
    else if (_hd) row.push_back(theme->hdBadge());
    if (_dolbyDigital) row.push_back(labelledBadge(theme->dolbyDigitalBadge(), "dolbyDigitalContent"));
    if (_closedCaption) row.push_back(labelledBadge(theme->closedCaptionImage(), "closedCaptionContent"));
    // A theme picture can be null; these go before the extra pictures are placed, so that an index
    // counts only badges really in the row.
    row.erase(std::remove(row.begin(), row.end(), nullptr), row.end());

    // Lowest index first, so that each goes in where the page counted it.
    std::multimap<long, pf::Ref<KRXImage>> additional;
    // A key that does not start with a number reads as 0 and puts its picture at the front.
    for (const auto& [key, value] : _additionalBadges.dictionaryValue())
        if (auto image = value.objectValueAs<KRXImage>()) additional.emplace(std::strtol(key.c_str(), nullptr, 10), image);
    // The row grows with each insertion: with HD and captions in it, extras at 1 and 5 give HD,
    // first extra, captions, and then 5 is clamped to 3, the end.
    for (const auto& [index, image] : additional)
        row.insert(row.begin() + std::clamp<long>(index, 0, long(row.size())), image);

    for (const auto& view : _badgeViews) view->removeFromSuperview();
    _badgeViews.clear();
    for (auto& image : row) {
        auto view = GXImageControl::imageControl();
        view->setImage(std::move(image));
        addSubview(view);
        _badgeViews.push_back(view);
    }
    setNeedsLayout();
}

std::vector<pf::Ref<KRXImage>> KRXMusicStoreOfferControl::badges() const {
    std::vector<pf::Ref<KRXImage>> shown;
    for (const auto& view : _badgeViews) shown.emplace_back(view->image());
    return shown;
}

pf::Size KRXMusicStoreOfferControl::renderedSizeThatFits(pf::Size size) const {
    double width = 0, height = 0;
    for (const auto& view : _badgeViews) {
        const pf::Size badge = view->sizeThatFits(size);
        // The gap is added before a badge once there is width to its left: widths 40 and 30 with a
        // scaled gap of 6 make 76.
        if (width > 0) width += std::floor(GXScaleWidthToScreen(kBadgeGap));
        width += badge.width;
        height = std::max(height, badge.height);
    }
    return {std::min(width, size.width), std::min(height, size.height)};
}

void KRXMusicStoreOfferControl::layoutSubcontrols() {
    GXControl::layoutSubcontrols();
    const double gap = std::floor(GXScaleWidthToScreen(kBadgeGap));
    double x = 0;
    for (const auto& view : _badgeViews) {
        // Measured and spaced as in renderedSizeThatFits; a change to the gap or the measuring has
        // to be made in both.
        const pf::Size badge = view->sizeThatFits(bounds().size);
        view->setFrame({x, std::floor((bounds().size.height - badge.height) / 2), badge.width, badge.height});
        x += badge.width + gap;
    }
}

std::string KRXMusicStoreOfferControl::accessibilityLabel() const {
    std::vector<std::string> labels;
    for (const auto& view : _badgeViews) labels.push_back(view->accessibilityLabel());
    return GXAXJoinLabels(labels);
}
