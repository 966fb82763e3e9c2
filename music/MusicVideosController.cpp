/*
 * Lists the artists that have music videos, under header rows that shuffle the videos or open them
 * all. The artist query supplies data(), and the row, preview, play and selection methods read it
 * through MusicListRows with the same kHeaderCount, so a row number means the same in each. The
 * query builders treat a valid row without an artist as a header row and cover all videos for it.
 * Selecting an artist pushes a screen of that artist's videos.
 */
#include "music/MusicVideosController.h"

#include "music/MusicItemsController.h"
#include "music/MusicListRows.h"
#include "platform/base/IndexPath.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataType.h"
#include "ui/core/foundation/ErrorGXAdditions.h"
#include "ui/core/theme/GXScaling.h"

namespace {
constexpr float kRowHeight = 52;
constexpr int32_t kNoContentError = 306;
}  // namespace

MusicVideosController::MusicVideosController(pf::Ref<KRXDataClient> client, uint32_t clientType)
    : MusicController(std::move(client), clientType) {}

MusicVideosController::~MusicVideosController() = default;

// The title is set here and not in the constructor, so a screen constructed directly does not get
// it.
pf::Ref<MusicVideosController> MusicVideosController::musicVideoArtistsControllerWithDataClient(
    pf::Ref<KRXDataClient> client, uint32_t clientType) {
    auto screen = pf::make<MusicVideosController>(std::move(client), clientType);
    screen->mediaMenuView()->setTitle(GXLocalizedString("MusicVideosListTitle"));
    return screen;
}

pf::Ref<KRXDataQuery> MusicVideosController::newDataQuery() {
    auto query = pf::make<KRXDataQuery>(kKRXDataQueryTypeArtists);
    // Limits the artists to those with music video media; the rest of the query says nothing about
    // videos.
    query->addDataQueryFilter(MusicListRows::equals(kKRXDataPropertyMediaType, pf::Value(kKRXDataTypeMusicVideo)));
    query->addProperty(kKRXDataPropertyName);
    query->setGroupingProperty(kKRXDataPropertyName);
    query->setGroupingDirection(kKRXDataQueryGroupingAscending);
    return query;
}

pf::Ref<KRXDataQuery> MusicVideosController::newPreviewQueryForIndexPath(const pf::IndexPath& path) {
    // The count takes in the header rows. With a count of 5, rows 0 to 4 pass while -1 and 5 give
    // null; with a count of 0 no row passes.
    if (path.row() < 0 || path.row() >= MusicListRows::rowCount(data(), kHeaderCount)) return nullptr;
    auto query = pf::make<KRXDataQuery>(kKRXDataQueryTypeCollections);
    query->addDataQueryFilter(MusicListRows::equals(kKRXDataPropertyMediaType, pf::Value(kKRXDataTypeMusicVideo)));
    // A header row yields no artist, so its preview keeps the media type filter alone and spans
    // every artist's videos.
    if (auto artist = MusicListRows::collectionAtRow(data(), path.row(), kHeaderCount))
        query->addDataQueryFilter(
            MusicListRows::equals(kKRXDataPropertyArtistIDForMedia, artist->valueForProperty(kKRXDataPropertyID)));
    return query;
}

pf::Ref<KRXDataQuery> MusicVideosController::newPlayQueryForIndexPath(const pf::IndexPath& path) {
    if (path.row() < 0 || path.row() >= MusicListRows::rowCount(data(), kHeaderCount)) return nullptr;
    pf::Ref<KRXDataQuery> query;
    if (auto artist = MusicListRows::collectionAtRow(data(), path.row(), kHeaderCount))
        query = newMusicVideosQueryWithPropertiesForArtistID(artist->valueForProperty(kKRXDataPropertyID));
    else
        query = newMusicVideosQueryWithProperties(true);
    // Set for every row, but true only for the shuffle row. Both header rows therefore get the
    // same query and differ in this key alone.
    query->setObjectForKey(pf::Value(path.row() == kShuffleVideosRow), kShuffleKey);
    return query;
}

pf::Ref<pf::Error> MusicVideosController::errorForNoContent() { return errorWithGXError(kNoContentError); }

std::optional<int32_t> MusicVideosController::listNumberOfRowsInSection(GXListView&, int32_t) {
    return MusicListRows::rowCount(data(), kHeaderCount);
}

std::optional<pf::Ref<GXControl>> MusicVideosController::listMenuItemForRowAtIndexPath(GXListView&,
                                                                                     const pf::IndexPath& path) {
    // Header rows are offered only while the list has rows, so an empty list doesn't show a
    // shuffle row with nothing to play.
    if (MusicListRows::rowCount(data(), kHeaderCount) > 0) {
        if (path.row() == kShuffleVideosRow)
            return pf::Ref<GXControl>(MusicListRows::headerRow("ShuffleVideosMenuItem", kGXMenuItemAccessoryShuffle));
        if (path.row() == kAllMusicVideosRow)
            return pf::Ref<GXControl>(MusicListRows::headerRow("MusicAllMusicVideosListHeader"));
    }
    auto artist = MusicListRows::collectionAtRow(data(), path.row(), kHeaderCount);
    // The optional is filled but the control inside is null, which differs from returning
    // std::nullopt.
    if (!artist) return pf::Ref<GXControl>();
    return pf::Ref<GXControl>(artistMenuItemForArtist(*artist));
}

std::optional<float> MusicVideosController::listHeightForItemAtIndexPath(GXListView&, const pf::IndexPath&) {
    return GXScaleHeightToScreen(kRowHeight);
}

// False means nothing was done: no path, an empty list, or a row with no artist behind it.
bool MusicVideosController::listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) {
    if (!path || MusicListRows::rowCount(data(), kHeaderCount) == 0) return false;
    pf::Ref<KRXDataClient> client(dataClient());
    switch (path->row()) {
    // Selecting this row acts as Play on it. The qualified call runs the base class's version
    // directly, and newPlayQueryForIndexPath marks this row's query as shuffled.
    case kShuffleVideosRow: return MusicController::listDidPlayItemAtIndexPath(list, path);
    case kAllMusicVideosRow:
        MusicListRows::pushScreen(MusicItemsController::allMusicVideosControllerWithDataClient(client, dataClientType()));
        return true;
    default: break;
    }
    auto artist = MusicListRows::collectionAtRow(data(), path->row(), kHeaderCount);
    if (!artist) return false;
    MusicListRows::pushScreen(MusicItemsController::musicVideosControllerForArtist(artist, client, dataClientType()));
    return true;
}
