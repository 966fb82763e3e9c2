#include "music/MusicArtistsController.h"

#include "music/MusicAlbumsController.h"
#include "music/MusicItemsController.h"
#include "music/MusicListRows.h"
#include "platform/base/IndexPath.h"
#include "platform/services/KRXCloudDataClient.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataType.h"
#include "ui/core/foundation/ErrorGXAdditions.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/core/theme/GXScaling.h"

namespace {
constexpr float kRowHeight = 52;
constexpr int32_t kSelectionSound = 1;
constexpr int32_t kNoContentError = 308;
}  // namespace

MusicArtistsController::MusicArtistsController(pf::Ref<KRXDataClient> client, uint32_t clientType)
    : MusicCollectionController(std::move(client), clientType) {}

MusicArtistsController::~MusicArtistsController() = default;

pf::Ref<MusicArtistsController> MusicArtistsController::allArtistsControllerWithDataClient(
    pf::Ref<KRXDataClient> client, uint32_t clientType) {
    auto screen = pf::make<MusicArtistsController>(std::move(client), clientType);
    screen->mediaMenuView()->setTitle(GXLocalizedString("ArtistsListTitle"));
    return screen;
}

pf::Ref<MusicArtistsController> MusicArtistsController::allComposersControllerWithDataClient(
    pf::Ref<KRXDataClient> client, uint32_t clientType) {
    auto screen = pf::make<MusicArtistsController>(std::move(client), clientType);
    screen->_setMode(kComposersMode);
    screen->mediaMenuView()->setTitle(GXLocalizedString("ComposersListTitle"));
    return screen;
}

pf::Ref<MusicArtistsController> MusicArtistsController::artistsControllerByGenre(
    const std::optional<std::string>& genre, pf::Ref<KRXDataClient> client, uint32_t clientType) {
    auto screen = pf::make<MusicArtistsController>(std::move(client), clientType);
    screen->_genre = genre;
    screen->mediaMenuView()->setTitle(genre.value_or(""));
    return screen;
}

// The list as shown.

const pf::Value& MusicArtistsController::artistData() {
    if (!_artistData.isNull()) return _artistData;
    const pf::Value& results = data();
    if (_mode == kComposersMode || !results.isArray()) return results;
    pf::Value::Array artists = results.arrayValue();
    size_t runStart = artists.size();
    while (runStart > 0) {
        auto artist = artists[runStart - 1].objectValueAs<KRXDataCollection>();
        if (!artist || MusicListRows::nameOf(*artist) != kUnknownArtistName) break;
        --runStart;
    }
    // Songs without an artist may come as several such artists; one row stands for them.
    if (artists.size() - runStart >= 2) artists.erase(artists.begin() + long(runStart) + 1, artists.end());
    _artistData = pf::Value(std::move(artists));
    return _artistData;
}

bool MusicArtistsController::_inRange(int32_t row) {
    return row >= 0 && row < MusicListRows::rowCount(artistData(), headerCount());
}

pf::Ref<KRXDataCollection> MusicArtistsController::artistAtIndexPath(const pf::IndexPath& path) {
    return MusicListRows::collectionAtRow(artistData(), path.row(), headerCount());
}

pf::Ref<KRXDataCollection> MusicArtistsController::dataCollectionAtIndexPath(const pf::IndexPath& path) { return artistAtIndexPath(path); }

// Queries.

pf::Ref<KRXDataQuery> MusicArtistsController::newDataQuery() {
    auto query = pf::make<KRXDataQuery>(_mode == kComposersMode ? kKRXDataQueryTypeComposers : kKRXDataQueryTypeArtists);
    query->setObjectForKey(pf::Value(true), kKRXCloudMediaQueryHintPrefetchName);
    query->addDataQueryFilter(songsAndMusicVideosFilterWithAudiobook(false));
    addGenreToQuery(_genre, query.get());
    if (_genre) query->addProperty(kKRXDataPropertyQueryMatchedAlbumCount);
    query->addProperty(kKRXDataPropertyName);
    query->addProperty(kKRXDataPropertyCollectionCollectionCount);
    query->setGroupingProperty(kKRXDataPropertyName);
    query->setGroupingDirection(kKRXDataQueryGroupingAscending);
    return query;
}

bool MusicArtistsController::dataQueryComplete(KRXDataQuery&) {
    _artistData = pf::Value();
    return false;
}

pf::Ref<KRXDataQuery> MusicArtistsController::newPreviewQueryForIndexPath(const pf::IndexPath& path) {
    if (!_inRange(path.row())) return nullptr;
    auto query = pf::make<KRXDataQuery>(kKRXDataQueryTypeCollections);
    query->addDataQueryFilter(MusicListRows::equals(kKRXDataPropertyMediaType, pf::Value(kKRXDataTypeSong)));
    addGenreToQuery(_genre, query.get());
    pf::Ref<KRXDataCollection> artist = artistAtIndexPath(path);
    // The header rows preview every album (of the genre).
    if (!artist) return query;
    std::string name = MusicListRows::nameOf(*artist);
    if (_mode == kComposersMode)
        query->addDataQueryFilter(MusicListRows::equals(kKRXDataPropertyComposer, pf::Value(name)));
    else if (name == kUnknownArtistName)
        query->addDataQueryFilter(MusicListRows::equals(kKRXDataPropertyArtistName, pf::Value(std::string())));
    else
        query->addDataQueryFilter(
            MusicListRows::equals(kKRXDataPropertyArtistIDForMedia, artist->valueForProperty(kKRXDataPropertyID)));
    return query;
}

pf::Ref<KRXDataQuery> MusicArtistsController::newPlayQueryForIndexPath(const pf::IndexPath& path) {
    if (!_inRange(path.row())) return nullptr;
    pf::Ref<KRXDataQuery> query;
    if (path.row() == kAllAlbumsRow) {
        query = newSongsQueryWithProperties();
    } else if (pf::Ref<KRXDataCollection> artist = artistAtIndexPath(path)) {
        query = _mode == kComposersMode ? newSongsQueryWithPropertiesForComposer(*artist)
                                        : newSongsQueryWithPropertiesForArtist(artist.get());
    } else {
        return nullptr;  // the search row
    }
    addGenreToQuery(_genre, query.get());
    query->setObjectForKey(pf::Value(path.row() == kAllAlbumsRow), kShuffleKey);
    return query;
}

pf::Ref<pf::Error> MusicArtistsController::errorForNoContent() { return errorWithGXError(kNoContentError); }

// The list.

std::optional<int32_t> MusicArtistsController::listNumberOfRowsInSection(GXListView&, int32_t) {
    return MusicListRows::rowCount(artistData(), headerCount());
}

std::optional<pf::Ref<GXControl>> MusicArtistsController::listMenuItemForRowAtIndexPath(GXListView&,
                                                                                      const pf::IndexPath& path) {
    if (!_inRange(path.row())) return pf::Ref<GXControl>();
    if (path.row() == kAllAlbumsRow) return pf::Ref<GXControl>(MusicListRows::headerRow("MusicAllAlbumsListHeader"));
    pf::Ref<KRXDataCollection> artist = artistAtIndexPath(path);
    if (!artist) return pf::Ref<GXControl>(MusicListRows::headerRow("Search"));
    return pf::Ref<GXControl>(artistMenuItemForArtist(*artist));
}

std::optional<float> MusicArtistsController::listHeightForItemAtIndexPath(GXListView&, const pf::IndexPath&) {
    return GXScaleHeightToScreen(kRowHeight);
}

bool MusicArtistsController::listDidSelectItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    if (!path || !_inRange(path->row())) return false;
    GXSoundHandler::playSound(kSelectionSound);
    pf::Ref<KRXDataClient> client(dataClient());
    if (path->row() == kAllAlbumsRow) {
        MusicListRows::pushScreen(MusicAlbumsController::allAlbumsControllerByGenre(_genre, client, dataClientType()));
        return true;
    }
    pf::Ref<KRXDataCollection> artist = artistAtIndexPath(*path);
    if (!artist) {
        MusicListRows::pushSearchScreen(*this, "ArtistSearchScreenTitle", "ArtistsProviderName");
        return true;
    }
    if (_mode == kComposersMode) {
        MusicListRows::pushScreen(MusicItemsController::songsControllerForComposer(artist, client, dataClientType()));
        return true;
    }
    pf::Value count = _genre ? artist->valueForProperty(kKRXDataPropertyQueryMatchedAlbumCount) : pf::Value();
    if (count.isNull()) count = artist->valueForProperty(kKRXDataPropertyCollectionCollectionCount);
    if (count.intValue() == 1) {
        // One album: its songs at once, in album order.
        auto songs = MusicItemsController::songsControllerForArtist(artist, _genre, client, dataClientType());
        songs->setSortItemsByName(false);
        MusicListRows::pushScreen(songs);
    } else if (count.intValue() >= 2) {
        MusicListRows::pushScreen(MusicAlbumsController::albumsControllerForArtist(artist, _genre, client, dataClientType()));
    }
    return true;
}
