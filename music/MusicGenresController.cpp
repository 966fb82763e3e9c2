/*
 * Lists the genres of a library's songs under one header row, and opens an artists screen for the
 * row chosen. The factory makes and titles the screen, newDataQuery describes the genres to fetch,
 * and the list methods read the fetched results from data() each time they are called. They share
 * kHeaderCount when they turn a row into a genre, so the row count, the row lookup, the preview
 * and the selection must keep using the same value.
 */
#include "music/MusicGenresController.h"

#include "music/MusicArtistsController.h"
#include "music/MusicListRows.h"
#include "platform/base/IndexPath.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataType.h"
#include "ui/core/foundation/ErrorGXAdditions.h"
#include "ui/core/theme/GXScaling.h"

namespace {
constexpr float kRowHeight = 52;
constexpr int32_t kNoContentError = 308;
}  // namespace

MusicGenresController::MusicGenresController(pf::Ref<KRXDataClient> client, uint32_t clientType)
    : MusicController(std::move(client), clientType) {}

MusicGenresController::~MusicGenresController() = default;

pf::Ref<MusicGenresController> MusicGenresController::allGenresControllerWithDataClient(pf::Ref<KRXDataClient> client,
                                                                                       uint32_t clientType) {
    auto screen = pf::make<MusicGenresController>(std::move(client), clientType);
    screen->mediaMenuView()->setTitle(GXLocalizedString("GenresListTitle"));
    return screen;
}

// The query type asks for genres and the media type filter keeps them to those of songs. The name
// is fetched as well as grouped by, because the rows, the preview filter and the selection all
// identify a genre by its name.
pf::Ref<KRXDataQuery> MusicGenresController::newDataQuery() {
    auto query = pf::make<KRXDataQuery>(kKRXDataQueryTypeGenres);
    query->addDataQueryFilter(MusicListRows::equals(kKRXDataPropertyMediaType, pf::Value(kKRXDataTypeSong)));
    addLumoraLPFilterToQuery(query.get());
    query->addProperty(kKRXDataPropertyName);
    query->setGroupingProperty(kKRXDataPropertyName);
    query->setGroupingDirection(kKRXDataQueryGroupingAscending);
    return query;
}

// The limit is the row count that the list itself reports, header included. A row outside it, such
// as one kept from a longer list, gets no preview query.
pf::Ref<KRXDataQuery> MusicGenresController::newPreviewQueryForIndexPath(const pf::IndexPath& path) {
    if (path.row() < 0 || path.row() >= MusicListRows::rowCount(data(), kHeaderCount)) return nullptr;
    auto query = pf::make<KRXDataQuery>(kKRXDataQueryTypeCollections);
    query->addDataQueryFilter(MusicListRows::equals(kKRXDataPropertyMediaType, pf::Value(kKRXDataTypeSong)));
    // The header row previews every album.
    if (auto genre = MusicListRows::collectionAtRow(data(), path.row(), kHeaderCount))
        query->addDataQueryFilter(MusicListRows::equals(kKRXDataPropertyGenre, pf::Value(MusicListRows::nameOf(*genre))));
    return query;
}

pf::Ref<pf::Error> MusicGenresController::errorForNoContent() { return errorWithGXError(kNoContentError); }

std::optional<int32_t> MusicGenresController::listNumberOfRowsInSection(GXListView&, int32_t) {
    return MusicListRows::rowCount(data(), kHeaderCount);
}

std::optional<pf::Ref<GXControl>> MusicGenresController::listMenuItemForRowAtIndexPath(GXListView&,
                                                                                     const pf::IndexPath& path) {
    // The count is tested too because an empty list has no header: row 0 then falls through to the
    // lookup and ends as a null control.
    if (path.row() == 0 && MusicListRows::rowCount(data(), kHeaderCount) > 0)
        return pf::Ref<GXControl>(MusicListRows::headerRow("MusicAllArtistsListHeader"));
    auto genre = MusicListRows::collectionAtRow(data(), path.row(), kHeaderCount);
    if (!genre) return pf::Ref<GXControl>();
    // A genre's row reads as an artist's: its name and the arrow.
    return pf::Ref<GXControl>(artistMenuItemForArtist(*genre));
}

std::optional<float> MusicGenresController::listHeightForItemAtIndexPath(GXListView&, const pf::IndexPath&) {
    return GXScaleHeightToScreen(kRowHeight);
}

// False means that nothing was opened: no path, an empty list, or a row without a genre.
bool MusicGenresController::listDidSelectItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    if (!path || MusicListRows::rowCount(data(), kHeaderCount) == 0) return false;
    pf::Ref<KRXDataClient> client(dataClient());
    // The header row has to be caught before the lookup, which finds no genre for it and would
    // turn the selection down.
    if (path->row() == 0) {
        MusicListRows::pushScreen(MusicArtistsController::allArtistsControllerWithDataClient(client, dataClientType()));
        return true;
    }
    auto genre = MusicListRows::collectionAtRow(data(), path->row(), kHeaderCount);
    if (!genre) return false;
    // The genre is handed on by name, the same value that the preview query filters on, so the
    // artists screen and the preview cover the same genre.
    MusicListRows::pushScreen(
        MusicArtistsController::artistsControllerByGenre(MusicListRows::nameOf(*genre), client, dataClientType()));
    return true;
}
