/*
 * Builds the poster for a datum, styled by the kind of control that asks. controlForData finds the
 * asset, either the datum itself or the first of a trailer collection, and _posterForAsset adds
 * the shelf or grid settings to what _genericPosterForAsset prepares. Where no poster results, a
 * placeholder is returned.
 */
#include "ui/lists/GXPosterControlFactory.h"

#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaCollection.h"
#include "media/images/GXImageProxy.h"
#include "platform/services/KRXImage.h"
#include "ui/controls/GXPosterControl.h"
#include "ui/core/window/GXScreen.h"
#include "ui/lists/GXControlFactoryHelpers.h"
#include "ui/lists/GXGridControl.h"
#include "ui/lists/GXGridView.h"
#include "ui/lists/GXMediaShelfView.h"

namespace {

constexpr double kGenericReflectionAmount = 0.14;
constexpr double kGenericTitleWidthScale = 1.0;
constexpr double kShelfTitleVerticalOffset = -0.055;
constexpr double kShelfTitleWidthScale = 1.4;
constexpr double kTrailerGridHeightShare = 0.285;

bool isGrid(GXControl* requester) {
    return dynamic_cast<GXGridControl*>(requester) || dynamic_cast<GXGridView*>(requester);
}

}  // namespace

pf::Ref<GXPosterControlFactory> GXPosterControlFactory::factory() { return pf::make<GXPosterControlFactory>(); }

GXPosterControlFactory::~GXPosterControlFactory() = default;

void GXPosterControlFactory::setDefaultImage(pf::Ref<KRXImage> image) { _defaultImage = std::move(image); }

pf::Ref<GXControl> GXPosterControlFactory::controlForData(const pf::Value& datum, GXControl*, GXControl* requester) {
    pf::Ref<GXPosterControl> poster;
    if (auto asset = mediaAssetOfDatum(datum)) {
        poster = _posterForAsset(asset, requester);
    } else if (auto trailers = trailerCollectionOfDatum(datum)) {
        // The first trailer lends its title and image to the whole collection; an empty collection
        // ends as a placeholder.
        auto assets = trailers->mediaAssets();
        if (!assets.empty()) poster = _posterForAsset(assets.front(), requester);
        // Replaces the single trailer set by _genericPosterForAsset, so the poster stands for the
        // collection.
        if (poster) poster->setObject(datum);
    }
    if (!poster) return placeholderControl();
    return poster;
}

float GXPosterControlFactory::heightForControlForData(const pf::Value& datum, GXControl* requester) {
    // Only trailer collections in a grid get a height of their own, 205.2 on a screen 720 high;
    // the rest get 0.
    if (!trailerCollectionOfDatum(datum) || !isGrid(requester)) return 0;
    return float(kTrailerGridHeightShare * GXScreen::drawingBounds().size.height);
}

pf::Ref<GXPosterControl> GXPosterControlFactory::_posterForAsset(const pf::IRef<GXMediaAsset>& asset,
                                                                 GXControl* requester) const {
    if (dynamic_cast<GXMediaShelfView*>(requester)) {
        auto poster = _genericPosterForAsset(asset);
        // These must follow the generic setup, which sets the title width scale to 1.0.
        poster->setTitleVerticalOffset(kShelfTitleVerticalOffset);
        poster->setTitleWidthScale(kShelfTitleWidthScale);
        return poster;
    }
    if (isGrid(requester)) {
        auto poster = _genericPosterForAsset(asset);
        poster->setAcceptsFocus(true);
        (void)poster->setEnableDecoratedImageCache(true);  // only some styles can use it; either way is fine
        return poster;
    }
    // Other requesters get no poster, which controlForData turns into the placeholder.
    return nullptr;
}

pf::Ref<GXPosterControl> GXPosterControlFactory::_genericPosterForAsset(const pf::IRef<GXMediaAsset>& asset) const {
    auto poster = GXPosterControl::posterButtonWithImageProxyTitle(nullptr, nullptr);
    std::optional<std::string> title = asset->title();
    // The pointer refers to the local title and is valid only within this method; an asset without
    // a title passes null.
    poster->setNonAttributedTitle(title ? &*title : nullptr);
    poster->setObject(pf::Value(asset.object()));
    poster->setImageProxy(asset->imageProxy());
    if (_defaultImage) poster->setDefaultImage(_defaultImage);
    poster->setReflectionAmount(kGenericReflectionAmount);
    poster->setTitleWidthScale(kGenericTitleWidthScale);
    return poster;
}
