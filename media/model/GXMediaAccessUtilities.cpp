/*
 * Answers questions about lists of media assets: which albums they come from, which one to watch
 * next, which has the highest resolution, and whether an asset is of an allowed type. The queries
 * keep no state and skip null entries in the lists they walk. Where several assets tie, the order
 * of the input decides, so that order is part of the result.
 */
#include "media/model/GXMediaAccessUtilities.h"

#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaCollection.h"
#include "media/model/GXMediaType.h"
#include "ui/core/foundation/GXResolution.h"

#include <algorithm>

GXMediaTypesPredicate::GXMediaTypesPredicate(std::vector<pf::Ref<GXMediaType>> mediaTypes)
    : _mediaTypes(std::move(mediaTypes)) {}

GXMediaTypesPredicate::~GXMediaTypesPredicate() = default;

bool GXMediaTypesPredicate::evaluateWithObject(const GXMediaAsset& asset) const {
    pf::Ref<GXMediaType> type = asset.mediaType();
    // An asset without a media type never matches, whatever the list holds.
    return type && containsMediaType(_mediaTypes, type.get());
}

std::string GXMediaTypesPredicate::description() const {
    std::string types;
    for (const auto& type : _mediaTypes) types += (types.empty() ? "" : ", ") + type->description();
    return "mediaType IN {" + types + "}";
}

std::vector<pf::IRef<GXMediaCollection>> GXMediaAccessUtilities::uniqueAlbumsForTracks(
    const std::vector<pf::IRef<GXMediaAsset>>& tracks) {
    std::vector<pf::IRef<GXMediaCollection>> albums;
    for (const auto& track : tracks) {
        if (!track) continue;
        pf::IRef<GXMediaCollection> album = track->primaryCollection();
        if (!album) continue;
        // Albums are compared with isEqual rather than by pointer, so two objects for the same
        // album count once. Each track is checked against all albums found so far, and the first
        // object met is the one kept.
        bool known = std::any_of(albums.begin(), albums.end(), [&](const auto& other) {
            return other.object()->isEqual(*album.object());
        });
        if (!known) albums.push_back(album);
    }
    return albums;
}

pf::Ref<GXMediaTypesPredicate> GXMediaAccessUtilities::allowedMusicMediaTypesPredicate() {
    return pf::make<GXMediaTypesPredicate>(std::vector<pf::Ref<GXMediaType>>{
        GXMediaType::song(), GXMediaType::musicVideo(), GXMediaType::audioBook()});
}

pf::IRef<GXMediaAsset> GXMediaAccessUtilities::oldestUnwatchedAssetInCollection(
    const GXMediaCollection& collection) {
    return oldestUnwatchedAssetInArray(collection.mediaAssets());
}

namespace {

// Newest first; an item without a date sorts after every dated one, and equal dates keep their
// order (the sort is stable), so the comparison is a strict weak ordering.
int compareDescending(const std::optional<pf::Date>& a, const std::optional<pf::Date>& b) {
    if (a == b) return 0;
    if (!a) return 1;
    if (!b) return -1;
    return *a > *b ? -1 : 1;
}

}  // namespace

// With A from January 1 already played and B and C from January 2 and 3 unplayed, the sorted order
// is C, B, A. The backward scan passes A and returns B. Had all been played, C at the front would
// be returned.
pf::IRef<GXMediaAsset> GXMediaAccessUtilities::oldestUnwatchedAssetInArray(
    const std::vector<pf::IRef<GXMediaAsset>>& assets) {
    std::vector<pf::IRef<GXMediaAsset>> playable;
    for (const auto& asset : assets) {
        if (asset && asset->playable()) playable.push_back(asset);
    }
    std::stable_sort(playable.begin(), playable.end(), [](const auto& a, const auto& b) {
        int byCreation = compareDescending(a->dateCreated(), b->dateCreated());
        // The publication date counts only when the creation dates are equal or both missing.
        if (byCreation) return byCreation < 0;
        return compareDescending(a->datePublished(), b->datePublished()) < 0;
    });
    // Undated items stand at the back, so an unplayed one is chosen before any dated item.
    for (auto it = playable.rbegin(); it != playable.rend(); ++it) {
        if ((*it)->performanceCount() == 0) return *it;
    }
    return playable.empty() ? nullptr : playable.front();
}

namespace {

// True when `candidate` is strictly higher than `best`.
bool isHigherResolution(const GXResolution* candidate, const GXResolution* best) {
    // Unknown is recognised by comparing pointers with the shared instance, and a null resolution
    // is treated the same way.
    const GXResolution* unknown = GXResolution::unknown().get();
    bool candidateKnown = candidate && candidate != unknown;
    bool bestKnown = best && best != unknown;
    if (!candidateKnown) return false;
    if (!bestKnown) return true;
    return GXResolution::compareResolutionToResolution(*candidate, *best) > 0;
}

}  // namespace

pf::IRef<GXMediaAsset> GXMediaAccessUtilities::highestResolutionAssetInCollection(
    const GXMediaCollection& collection) {
    pf::IRef<GXMediaAsset> best;
    pf::Ref<GXResolution> bestResolution;
    for (const auto& asset : collection.mediaAssets()) {
        if (!asset) continue;
        pf::Ref<GXResolution> resolution = asset->resolution();
        // The first asset is taken even without a known resolution, so a collection with any
        // non-null asset yields a result. Later ones must be strictly higher: with 720, 1080 and
        // 1080 lines, the second asset is returned.
        if (!best || isHigherResolution(resolution.get(), bestResolution.get())) {
            best = asset;
            bestResolution = resolution;
        }
    }
    return best;
}
