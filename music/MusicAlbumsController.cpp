/*
 * Lists the albums of a data client, whole or narrowed to a genre, an artist, compilations or
 * audiobooks, and opens, previews or plays what its rows stand for. The makers set the narrowing
 * fields right after construction, and the queries, the header rows and the error for an empty
 * list are all derived from those fields. A screen made from an artist ID first looks the artist
 * up: preDataQueryComplete either stores it for newDataQuery or puts a songs screen in this one's
 * place. Header rows come before the albums, so row numbers must be read through headerCount. At
 * most one query for the focused album's details is kept, and a change of focus cancels it.
 */
#include "music/MusicAlbumsController.h"

#include "music/MusicItemsController.h"
#include "music/MusicListRows.h"
#include "platform/base/IndexPath.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataType.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/foundation/ErrorGXAdditions.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/lists/GXListView.h"
#include "ui/lists/GXMediaMenuView.h"

namespace {

constexpr float kHeaderRowHeight = 52;
constexpr float kAlbumRowHeight = 75;
constexpr int32_t kSelectionSound = 1;
constexpr int32_t kNoAlbumsError = 308;
constexpr int32_t kNoCompilationsError = 323;
constexpr int32_t kNoAudiobooksError = 309;

// The artist's own ID is compared with the artist ID that media carry: two different properties
// holding the same value.
pf::Ref<KRXDataQueryFilter> artistFilter(const KRXDataCollection& artist) {
    return MusicListRows::equals(kKRXDataPropertyArtistIDForMedia, artist.valueForProperty(kKRXDataPropertyID));
}

}  // namespace

MusicAlbumsController::MusicAlbumsController(pf::Ref<KRXDataClient> client, uint32_t clientType)
    : MusicCollectionController(std::move(client), clientType) {}

MusicAlbumsController::~MusicAlbumsController() {
    // The answer's closure holds the screen weakly, so a late answer would find nothing to update;
    // cancelling ends work nobody waits for.
    if (_focusedItemQuery) _focusedItemQuery->cancelProcessing();
}

// Makers.

pf::Ref<MusicAlbumsController> MusicAlbumsController::allAlbumsControllerWithDataClient(pf::Ref<KRXDataClient> client,
                                                                                       uint32_t clientType) {
    return allAlbumsControllerByGenre(std::nullopt, std::move(client), clientType);
}

pf::Ref<MusicAlbumsController> MusicAlbumsController::allAlbumsControllerByGenre(
    const std::optional<std::string>& genre, pf::Ref<KRXDataClient> client, uint32_t clientType) {
    // The fields are set after construction, so they must be in place before the first query is
    // built or a row is counted; newDataQuery and headerCount read them afresh at each call.
    auto screen = pf::make<MusicAlbumsController>(std::move(client), clientType);
    screen->_genre = genre;
    screen->mediaMenuView()->setTitle(GXLocalizedString("AlbumsListTitle"));
    return screen;
}

pf::Ref<MusicAlbumsController> MusicAlbumsController::allCompilationsControllerWithDataClient(
    pf::Ref<KRXDataClient> client, uint32_t clientType) {
    auto screen = pf::make<MusicAlbumsController>(std::move(client), clientType);
    screen->_setDisplaysCompilationsOnly(true);
    screen->mediaMenuView()->setTitle(GXLocalizedString("CompilationsListTitle"));
    return screen;
}

pf::Ref<MusicAlbumsController> MusicAlbumsController::allAudiobooksControllerWithDataClient(
    pf::Ref<KRXDataClient> client, uint32_t clientType) {
    auto screen = pf::make<MusicAlbumsController>(std::move(client), clientType);
    screen->_setDisplaysAudiobooksOnly(true);
    screen->mediaMenuView()->setTitle(GXLocalizedString("AudiobooksListTitle"));
    return screen;
}

pf::Ref<MusicAlbumsController> MusicAlbumsController::albumsControllerForArtist(pf::Ref<KRXDataCollection> artist,
                                                                               const std::optional<std::string>& genre,
                                                                               pf::Ref<KRXDataClient> client,
                                                                               uint32_t clientType) {
    auto screen = pf::make<MusicAlbumsController>(std::move(client), clientType);
    screen->setDepthLimited(true);
    // The name is read before the next line moves the artist away. With a null artist no title is
    // set here, and the screen behaves as the list of all artists' albums, search row included.
    if (artist) screen->mediaMenuView()->setTitle(MusicListRows::nameOf(*artist));
    screen->_artist = std::move(artist);
    screen->_genre = genre;
    return screen;
}

pf::Ref<MusicAlbumsController> MusicAlbumsController::albumsControllerForArtistID(pf::Value artistID,
                                                                                 pf::Ref<KRXDataClient> client,
                                                                                 uint32_t clientType) {
    auto screen = pf::make<MusicAlbumsController>(std::move(client), clientType);
    screen->setDepthLimited(true);
    // No title is set yet, as only the ID is known. preDataQueryComplete sets it once the artist
    // is found.
    screen->_artistID = std::move(artistID);
    return screen;
}

// Rows.

int32_t MusicAlbumsController::headerCount() const {
    // Album rows start after the headers: with 2 headers, row 5 is the album at index 3. Code that
    // turns a row into an album or counts rows has to pass this same number, or the list shifts.
    if (_displaysAudiobooksOnly) return 0;
    return shouldShowSearch() ? 2 : 1;
}

bool MusicAlbumsController::shouldShowSearch() const {
    // A screen made from an artist ID has no _artist until its lookup ends, so it counts a search
    // row until then, and keeps it if the artist is not found.
    return !_artist && !_displaysAudiobooksOnly && !_displaysCompilationsOnly;
}

bool MusicAlbumsController::_inRange(int32_t row) const {
    // The row count includes the headers, so a header row can be in range while no album belongs
    // to it. Callers still have to tell the kinds of row apart.
    return row >= 0 && row < MusicListRows::rowCount(data(), headerCount());
}

pf::Ref<KRXDataCollection> MusicAlbumsController::albumAtIndexPath(const pf::IndexPath& path) const {
    return MusicListRows::collectionAtRow(data(), path.row(), headerCount());
}

pf::Ref<KRXDataCollection> MusicAlbumsController::dataCollectionAtIndexPath(const pf::IndexPath& path) { return albumAtIndexPath(path); }

// Queries.

pf::Ref<KRXDataQuery> MusicAlbumsController::newPreDataQuery() {
    // Only a screen made from an artist ID needs the lookup. preDataQueryComplete clears the ID
    // once the artist is known, so a later call asks nothing.
    if (_artistID.isNull()) return nullptr;
    auto query = pf::make<KRXDataQuery>(kKRXDataQueryTypeArtists);
    query->addDataQueryFilter(MusicListRows::equals(kKRXDataPropertyArtistIDForMedia, _artistID));
    query->addProperty(kKRXDataPropertyName);
    query->addProperty(kKRXDataPropertyCollectionCollectionCount);
    return query;
}

bool MusicAlbumsController::preDataQueryComplete(const pf::Value& results) {
    // An answer that is not an array, an empty one and a first entry of another type all count as
    // no artist. Entries after the first are not looked at.
    auto artist = results.isArray() && results.count() > 0 ? results[0].objectValueAs<KRXDataCollection>() : nullptr;
    // No such artist: every album is listed.
    if (!artist) return true;
    // Only a count of exactly 1 skips the album list; an artist with 2 albums, or with 0, stays on
    // this screen.
    if (artist->valueForProperty(kKRXDataPropertyCollectionCollectionCount).intValue() == 1) {
        // One album: its songs take this screen's place, grouped by album. A screen that is no
        // longer on top leaves the stack alone; either way its own queries end here.
        _replacedItself = true;
        GXControllerStack* controllers = stack();
        if (controllers && topOfStack()) {
            auto songs = MusicItemsController::songsControllerForArtist(artist, _genre, pf::Ref<KRXDataClient>(dataClient()),
                                                                        dataClientType());
            // Set before the songs screen goes on the stack, so it is in force from the start.
            songs->setSortItemsByName(false);
            controllers->replaceController(pf::Ref<GXController>(this), songs);
        }
        return false;
    }
    // From here newDataQuery filters by the artist, the search row goes (headerCount falls from 2
    // to 1), and rows show track counts.
    _artist = artist;
    _artistID = pf::Value();
    if (std::string name = MusicListRows::nameOf(*artist); !name.empty()) mediaMenuView()->setTitle(name);
    return true;
}

pf::Ref<GXControl> MusicAlbumsController::errorControlForQuery(KRXDataQuery&) {
    // The screen is on its way out: nothing went wrong.
    if (_replacedItself) return pf::make<GXControl>();
    return nullptr;
}

pf::Ref<KRXDataQuery> MusicAlbumsController::newDataQuery() {
    auto query = pf::make<KRXDataQuery>(kKRXDataQueryTypeCollections);
    // This has to be built after preDataQueryComplete, which may be what sets _artist; built
    // earlier, the query would cover all artists.
    if (_artist) query->addDataQueryFilter(artistFilter(*_artist));
    if (_displaysAudiobooksOnly)
        query->addDataQueryFilter(MusicListRows::equals(kKRXDataPropertyMediaType, pf::Value(kKRXDataTypeAudioBook)));
    else
        query->addDataQueryFilter(songsAndMusicVideosFilterWithAudiobook(false));
    if (_displaysCompilationsOnly) query->addDataQueryFilter(MusicListRows::compilationFilter());
    addGenreToQuery(_genre, query.get());
    // A whole cloud library fetches the details of the focused album only.
    addPropertiesForAlbumQueryWithDetailedData(query.get(), !(dataClientType() == kCloudClientType && !_artist));
    if (_genre) query->addProperty(kKRXDataPropertyQueryMatchedAlbumItemCount);
    query->setGroupingProperty(kKRXDataPropertyName);
    query->setGroupingDirection(kKRXDataQueryGroupingAscending);
    return query;
}

pf::Ref<KRXDataQuery> MusicAlbumsController::newPreviewQueryForIndexPath(const pf::IndexPath& path) {
    // Only the all-songs row has a preview query here. Album rows get their preview in
    // listDidFocusItemAtIndexPath.
    if (!_inRange(path.row()) || !_isAllSongsRow(path.row())) return nullptr;
    auto query = pf::make<KRXDataQuery>(kKRXDataQueryTypeCollections);
    query->addDataQueryFilter(MusicListRows::equals(kKRXDataPropertyMediaType, pf::Value(kKRXDataTypeSong)));
    addGenreToQuery(_genre, query.get());
    if (_displaysCompilationsOnly) query->addDataQueryFilter(MusicListRows::compilationFilter());
    return query;
}

pf::Ref<KRXDataQuery> MusicAlbumsController::newPlayQueryForIndexPath(const pf::IndexPath& path) {
    if (!_inRange(path.row())) return nullptr;
    pf::Ref<KRXDataQuery> query;
    bool allSongs = _isAllSongsRow(path.row());
    // The album is tried first and the all-songs row second; what remains, such as the search row,
    // has nothing to play and gives null.
    if (auto album = albumAtIndexPath(path)) {
        query = newItemsQueryForAlbum(*album);
        addPropertiesForSongsQuery(query.get());
        addLumoraLPFilterToQuery(query.get());
    } else if (allSongs) {
        // The songs queries leave out digital extras themselves.
        query = _artist ? newSongsQueryWithPropertiesForArtist(_artist.get()) : newSongsQueryWithProperties();
        // The same tracks that Select on the row lists.
        if (_displaysCompilationsOnly) query->addDataQueryFilter(MusicListRows::compilationFilter());
    } else {
        return nullptr;
    }
    addGenreToQuery(_genre, query.get());
    // The all-songs row asks for shuffled play (true), an album for its own order (false).
    query->setObjectForKey(pf::Value(allSongs), kShuffleKey);
    query->setGroupingProperty(kKRXDataPropertyCollectionName);
    query->setGroupingDirection(kKRXDataQueryGroupingAscending);
    return query;
}

pf::Ref<pf::Error> MusicAlbumsController::errorForNoContent() {
    // The makers set at most one of the two flags, so the order of these tests matters only if a
    // screen is ever given both.
    if (_displaysCompilationsOnly) return errorWithGXError(kNoCompilationsError);
    if (_displaysAudiobooksOnly) return errorWithGXError(kNoAudiobooksError);
    return errorWithGXError(kNoAlbumsError);
}

// The list.

std::optional<int32_t> MusicAlbumsController::listNumberOfRowsInSection(GXListView&, int32_t) {
    return MusicListRows::rowCount(data(), headerCount());
}

std::optional<pf::Ref<GXControl>> MusicAlbumsController::listMenuItemForRowAtIndexPath(GXListView&,
                                                                                     const pf::IndexPath& path) {
    // This is an answer holding a null control, not an empty optional: the question counts as
    // answered, with no row to show.
    if (!_inRange(path.row())) return pf::Ref<GXControl>();
    if (_isAllSongsRow(path.row())) return pf::Ref<GXControl>(MusicListRows::headerRow("MusicAllSongsListHeader"));
    if (_isSearchRow(path.row())) return pf::Ref<GXControl>(MusicListRows::headerRow("Search"));
    // One artist's albums show their track counts in place of the artist.
    return pf::Ref<GXControl>(albumMenuItemForAlbum(albumAtIndexPath(path), !_artist));
}

std::optional<float> MusicAlbumsController::listHeightForItemAtIndexPath(GXListView&, const pf::IndexPath& path) {
    // With 2 headers, rows 0 and 1 are 52 design units high and row 2, the first album, is 75,
    // each scaled to the screen.
    return GXScaleHeightToScreen(path.row() < headerCount() ? kHeaderRowHeight : kAlbumRowHeight);
}

void MusicAlbumsController::_setAlbumPreview(const pf::Ref<KRXDataCollection>& album) {
    // Both ways to an album preview end here, at once or after the details arrive. The present
    // preview is handed over together with the album.
    mediaMenuView()->setPreview(previewForAlbum(album, pf::Ref<GXControl>(mediaMenuView()->preview())));
}

bool MusicAlbumsController::listDidFocusItemAtIndexPath(GXListView& list, const pf::IndexPath* path) {
    // Done before anything else, for a null path too, so that a slow answer for the row just left
    // cannot replace the new row's preview. The member is emptied before the cancel, so an answer
    // delivered during it no longer matches _focusedItemQuery and is dropped.
    if (_focusedItemQuery) {
        pf::Ref<KRXDataQuery> running = std::move(_focusedItemQuery);
        running->cancelProcessing();
    }
    if (!path || !_inRange(path->row()) || _isSearchRow(path->row()))
        return MusicCollectionController::listDidFocusItemAtIndexPath(list, path);
    // With an artist, the preview is made from the albums already loaded, without a query. Without
    // one, the base class handles the row.
    if (_isAllSongsRow(path->row())) {
        if (!_artist) return MusicCollectionController::listDidFocusItemAtIndexPath(list, path);
        mediaMenuView()->setPreview(previewForItems(data()));
        return true;
    }
    pf::Ref<KRXDataCollection> album = albumAtIndexPath(*path);
    if (!album) return true;
    // The reverse of the test in newDataQuery that leaves the details out, and the two must change
    // together. Only a cloud list without an artist lacks the details; a local library or one
    // artist's cloud albums have them already.
    if (dataClientType() != kCloudClientType || _artist) {
        _setAlbumPreview(album);
        return true;
    }
    // The screen holds the query, so a strong reference in its closure could keep both alive. The
    // album is held strongly, as the answer needs it even if the list's data has changed by then.
    pf::Weak<MusicAlbumsController> weakThis(this);
    _focusedItemQuery = addDetailedPropertiesIfNeededToAlbum(
        album, pf::Ref<KRXDataClient>(dataClient()), [weakThis, album](KRXDataQuery* query) {
            if (auto screen = weakThis.strongRef()) screen->_albumDetailQueryCompleteForAlbum(query, album);
        });
    return true;
}

void MusicAlbumsController::_albumDetailQueryCompleteForAlbum(KRXDataQuery* query,
                                                              const pf::Ref<KRXDataCollection>& album) {
    // Null: the details were there already, and the answer comes at once.
    if (query && query != _focusedItemQuery.get()) return;
    _setAlbumPreview(album);
    // Let go once answered, so the next change of focus has no finished query to cancel.
    _focusedItemQuery = nullptr;
}

bool MusicAlbumsController::listDidSelectItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    // A missing or out-of-range row is refused before the sound, so a press that does nothing
    // stays silent.
    if (!path || !_inRange(path->row())) return false;
    GXSoundHandler::playSound(kSelectionSound);
    pf::Ref<KRXDataClient> client(dataClient());
    int32_t row = path->row();
    if (_isSearchRow(row)) {
        MusicListRows::pushSearchScreen(*this, "AlbumSearchScreenTitle", "AlbumsProviderName");
        return true;
    }
    pf::Ref<GXController> screen;
    if (_isAllSongsRow(row)) {
        // The screen's own limits go on to the songs: the artist and genre, or the genre and the
        // compilations flag. newPlayQueryForIndexPath applies the same ones, so Play and Select on
        // this row cover the same tracks.
        if (_artist)
            screen = MusicItemsController::songsControllerForArtist(_artist, _genre, client, dataClientType());
        else
            screen = MusicItemsController::allSongsControllerByGenre(_genre, _displaysCompilationsOnly, client,
                                                                      dataClientType());
    } else if (pf::Ref<KRXDataCollection> album = albumAtIndexPath(*path)) {
        if (_displaysAudiobooksOnly)
            screen = MusicItemsController::audiobooksControllerForAlbum(album, client, dataClientType());
        else
            screen = MusicItemsController::songsControllerForAlbum(album, _genre, _displaysCompilationsOnly, client,
                                                                    dataClientType());
    }
    MusicListRows::pushScreen(screen);
    return true;
}
