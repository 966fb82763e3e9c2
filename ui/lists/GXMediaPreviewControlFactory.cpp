/*
 * Turns a list datum, some assets or some artwork proxies into one preview control, chosen by how
 * many distinct pictures there are to show. The asset calls drop assets without usable or new
 * artwork, then either build a control directly or hand the remaining proxies to the proxy calls,
 * which filter once more. The factory's settings are read while a control is built, so a later
 * change does not reach controls already handed out. An update reuses the given control where the
 * counts allow it and otherwise takes the same building path.
 */
#include "ui/lists/GXMediaPreviewControlFactory.h"

#include "media/images/GXImageProxy.h"
#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaCollection.h"
#include "media/model/GXMediaType.h"
#include "ui/controls/GXCoverArtPreviewControl.h"
#include "ui/controls/GXMediaParadeControl.h"
#include "ui/lists/GXControlFactoryHelpers.h"
#include "ui/lists/GXControlMediator.h"
#include "ui/lists/GXMetadataPreviewControl.h"

#include <cmath>
#include <set>
#include <string>

namespace {

constexpr size_t kThinnedCount = 50;
constexpr size_t kMostCoverArtProxies = 5;
// A parade keeps its place only for more pictures than a cover-art control could show.
constexpr size_t kFewestProxiesAParadeKeeps = 7;

// At most about fifty evenly spread items: up to a hundred by a fractional step (exactly fifty),
// beyond that by a whole step (fifty to ninety-nine).
template <typename T> std::vector<T> thinned(const std::vector<T>& items) {
    const size_t n = items.size();
    if (n <= kThinnedCount) return items;
    std::vector<T> kept;
    // With 75 items k runs from 0 to 49 and picks 0, 1, 3, 4, 6 and so on; k = 50 gives f = 75 and
    // ends the loop. With 149 items the step is 2, which keeps 75.
    if (n <= 2 * kThinnedCount) {
        for (size_t k = 0;; ++k) {
            double f = double(k) * double(n) / double(kThinnedCount);
            if (f >= double(n)) break;
            kept.push_back(items[size_t(std::floor(f))]);
        }
    } else {
        const size_t step = n / kThinnedCount;
        for (size_t i = 0; i < n; i += step) kept.push_back(items[i]);
    }
    return kept;
}

// The medium-size artwork id of a proxy worth showing, once per picture.
std::optional<std::string> newMediumImageID(const GXImageProxy& proxy, std::set<std::string>& seen) {
    if (!proxy.supportsImageForImageSize(GXImageSizeMedium)) return std::nullopt;
    std::optional<std::string> id = proxy.imageIDForImageSize(GXImageSizeMedium);
    // insert reports false for an id already in the set, so the first holder of a picture wins.
    // One set has to serve a whole pass, or duplicates would get through.
    if (!id || !seen.insert(*id).second) return std::nullopt;
    return id;
}

GXMediaPreviewControlFactory::ProxyList proxiesOfAssets(const GXMediaPreviewControlFactory::AssetList& assets) {
    GXMediaPreviewControlFactory::ProxyList proxies;
    // The assets are dereferenced without a test, so the list must hold no null asset. Assets
    // without a proxy are left out, which can make the result shorter than the input.
    for (const auto& asset : assets)
        if (auto proxy = asset->imageProxy()) proxies.push_back(std::move(proxy));
    return proxies;
}

}  // namespace

GXMediaPreviewControlFactory::GXMediaPreviewControlFactory() : _missingType(GXMediaType::song()) {}

GXMediaPreviewControlFactory::~GXMediaPreviewControlFactory() = default;

pf::Ref<GXMediaPreviewControlFactory> GXMediaPreviewControlFactory::factory() {
    return pf::make<GXMediaPreviewControlFactory>();
}

void GXMediaPreviewControlFactory::setMissingType(pf::Ref<GXMediaType> type) { _missingType = std::move(type); }

pf::Ref<GXControl> GXMediaPreviewControlFactory::controlForData(const pf::Value& datum, GXControl*, GXControl*) {
    pf::Ref<pf::Object> object = datum.objectValue();
    // An empty collection still ends here: the result is then null and not the placeholder.
    if (auto* collection = dynamic_cast<GXMediaCollection*>(object.get()))
        return previewControlForAssets(collection->mediaAssets());
    if (auto asset = mediaAssetOfDatum(datum)) return previewControlForAsset(asset);
    if (auto* mediator = dynamic_cast<GXControlMediator*>(object.get()))
        return pf::Ref<GXControl>(mediator->previewControl());
    return placeholderControl();
}

pf::Ref<GXControl> GXMediaPreviewControlFactory::previewControlForAsset(const pf::IRef<GXMediaAsset>& asset) const {
    // Without this test a null asset would count as a list of one and produce a cover-art control
    // with no picture.
    if (!asset) return nullptr;
    return previewControlForAssets({asset});
}

pf::Ref<GXControl> GXMediaPreviewControlFactory::previewControlForAssets(const AssetList& assets) const {
    if (assets.empty()) return nullptr;
    AssetList retained;
    std::set<std::string> seen;
    for (const auto& asset : thinned(assets)) {
        pf::IRef<GXImageProxy> proxy = asset ? asset->imageProxy() : nullptr;
        if (proxy && newMediumImageID(*proxy, seen)) retained.push_back(asset);
    }
    if (retained.size() == 1 && _shouldShowMetadata) {
        auto preview = pf::make<GXMetadataPreviewControl>();
        preview->setAsset(retained.front().object());
        preview->setDeletterboxAssetArtwork(_deletterboxArtwork);
        return preview;
    }
    // The retained list can be empty although assets were given; that still yields a cover-art
    // control, with no proxies but with the missing type set. Four or more take the proxy path,
    // which thins again: 149 assets with distinct pictures leave 75 here and 50 there.
    if (retained.size() < 4) return _coverArtControlForAssets(retained);
    return previewControlForImageProxies(proxiesOfAssets(retained));
}

pf::Ref<GXControl> GXMediaPreviewControlFactory::previewControlForImageProxy(const pf::IRef<GXImageProxy>& proxy) const {
    auto control = pf::make<GXCoverArtPreviewControl>();
    control->setMissingAssetType(_missingType);
    control->setDeletterboxAssetArtwork(_deletterboxArtwork);
    control->setImageProxy(proxy);
    return control;
}

pf::Ref<GXControl> GXMediaPreviewControlFactory::previewControlForImageProxies(const ProxyList& proxies) const {
    ProxyList shown = filterProxies(proxies);
    // Unlike the asset path, a list with nothing worth showing gives null here, not an empty
    // cover-art control.
    if (shown.empty()) return nullptr;
    if (shown.size() == 1) return previewControlForImageProxy(shown.front());
    if (shown.size() <= kMostCoverArtProxies) return _coverArtControlForProxies(shown);
    auto parade = pf::make<GXMediaParadeControl>();
    parade->setImageProxies(std::move(shown));
    parade->setDeletterboxAssetArtwork(_deletterboxArtwork);
    return parade;
}

pf::Ref<GXControl> GXMediaPreviewControlFactory::updatePreviewControlImageProxies(GXControl* control,
                                                                                   const ProxyList& proxies) const {
    auto* coverArt = dynamic_cast<GXCoverArtPreviewControl*>(control);
    auto* parade = dynamic_cast<GXMediaParadeControl*>(control);
    // The old control is emptied as well, so that it does not go on holding pictures if the caller
    // keeps it.
    if (proxies.empty()) {
        if (coverArt) coverArt->setImageProxies({});
        if (parade) parade->setImageProxies({});
        return nullptr;
    }
    if (coverArt) {
        size_t shown = coverArt->imageProxies().size();
        if (shown == 1 && proxies.size() == 1) {
            coverArt->setImageProxy(proxies.front());
            return pf::Ref<GXControl>(control);
        }
        // The proxies go in as given, without filterProxies, which runs only on the building path
        // below. Going from two pictures to five keeps the control; going from two to six leaves
        // this branch.
        if (shown <= kMostCoverArtProxies && proxies.size() <= kMostCoverArtProxies) {
            coverArt->setImageProxies(proxies);
            return pf::Ref<GXControl>(control);
        }
    } else if (parade && proxies.size() >= kFewestProxiesAParadeKeeps) {
        parade->setImageProxies(proxies);
        return pf::Ref<GXControl>(control);
    }
    // Reached with a null control or one of another kind, and with counts the present control does
    // not take.
    return previewControlForImageProxies(proxies);
}

GXMediaPreviewControlFactory::ProxyList GXMediaPreviewControlFactory::filterProxies(const ProxyList& proxies) {
    ProxyList kept;
    std::set<std::string> seen;
    for (const auto& proxy : thinned(proxies))
        if (proxy && newMediumImageID(*proxy, seen)) kept.push_back(proxy);
    return kept;
}

pf::Ref<GXControl> GXMediaPreviewControlFactory::_coverArtControlForAssets(const AssetList& assets) const {
    return _coverArtControlForProxies(proxiesOfAssets(assets));
}

pf::Ref<GXControl> GXMediaPreviewControlFactory::_coverArtControlForProxies(const ProxyList& proxies) const {
    auto control = pf::make<GXCoverArtPreviewControl>();
    control->setMissingAssetType(_missingType);
    control->setImageProxies(proxies);
    control->setDeletterboxAssetArtwork(_deletterboxArtwork);
    return control;
}
