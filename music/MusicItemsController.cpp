/*
 * Lists songs, music videos or audiobook tracks and plays them, the subject being set by the
 * fields that a factory fills in. newDataQuery turns those fields into one query; a screen that
 * knows just an album ID first runs a query for the album itself. Rows fall into a shuffle, a
 * search and an items section, worked out from data() on each call. A selection goes to the play
 * queue, or to a player made over the whole list. Player notifications reload the rows, at once on
 * the top screen and otherwise in wasExhumed.
 */
#include "music/MusicItemsController.h"

#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerManagerInterface.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/model/GXStreamingMediaAsset.h"
#include "music/KRXPlayQueue.h"
#include "music/MusicListRows.h"
#include "music/MusicPlayersInterface.h"
#include "platform/base/Error.h"
#include "platform/base/Format.h"
#include "platform/base/IndexPath.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataType.h"
#include "platform/services/KRXLog.h"
#include "ui/core/foundation/ErrorGXAdditions.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/lists/GXListView.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMetadataPreviewControl.h"

#include <algorithm>
#include <random>

namespace {

constexpr const char* kLog = "Music";
constexpr float kShortRowHeight = 52;
constexpr float kTallRowHeight = 75;
constexpr int32_t kSelectionSound = 1;
constexpr int32_t kUnavailableSound = 18;
constexpr int32_t kNoContentError = 308;

// Both setters overwrite what was there, so a later call replaces an earlier grouping;
// newDataQuery depends on this when it sorts by name.
void groupBy(KRXDataQuery& query, const char* property) {
    query.setGroupingProperty(property);
    query.setGroupingDirection(kKRXDataQueryGroupingAscending);
}

// IDs are turned into text so that they can serve as list item IDs and be compared as strings,
// whatever type the value has. A missing ID gives an empty string.
std::string idString(const KRXDataObject& object) {
    pf::Value id = object.valueForProperty(kKRXDataPropertyID);
    return id.isNull() ? std::string() : pf::format("%@", id);
}

}  // namespace

MusicItemsController::MusicItemsController(pf::Ref<KRXDataClient> client, uint32_t clientType)
    : MusicController(std::move(client), clientType) {}

// The query's handler holds the screen weakly and would do nothing after this point, so cancelling
// just spares work whose result has no taker.
MusicItemsController::~MusicItemsController() {
    if (_albumDetailQuery) _albumDetailQuery->cancelProcessing();
}

// Shared by the factories that tie the list to one album, artist, composer or playlist. It limits
// the depth of such nested screens and makes them follow the player; allSongsControllerByGenre
// registers for the player itself and sets no depth limit.
void MusicItemsController::_narrowed() {
    setDepthLimited(true);
    _registerForPlayerNotifications();
}

// Makers.

pf::Ref<MusicItemsController> MusicItemsController::allSongsControllerWithDataClient(pf::Ref<KRXDataClient> client,
                                                                                    uint32_t clientType) {
    return allSongsControllerByGenre(std::nullopt, false, std::move(client), clientType);
}

// With no genre and compilationsOnly false this is the plain list of all songs. No subject field
// is set, so newDataQuery reaches its last branch, where the compilation flag is applied; the
// genre is added after the branches.
pf::Ref<MusicItemsController> MusicItemsController::allSongsControllerByGenre(const std::optional<std::string>& genre,
                                                                             bool compilationsOnly,
                                                                             pf::Ref<KRXDataClient> client,
                                                                             uint32_t clientType) {
    auto screen = pf::make<MusicItemsController>(std::move(client), clientType);
    screen->_registerForPlayerNotifications();
    screen->_genre = genre;
    screen->_displayCompilationTracksOnly = compilationsOnly;
    screen->_sortItemsByName = true;
    screen->mediaMenuView()->setTitle(GXLocalizedString("AllSongsListTitle"));
    return screen;
}

// _displaysMusicVideosOnly does two things: it picks the video query in newDataQuery and takes
// away the search row.
pf::Ref<MusicItemsController> MusicItemsController::allMusicVideosControllerWithDataClient(
    pf::Ref<KRXDataClient> client, uint32_t clientType) {
    auto screen = pf::make<MusicItemsController>(std::move(client), clientType);
    screen->_displaysMusicVideosOnly = true;
    screen->mediaMenuView()->setTitle(GXLocalizedString("MusicVideosListTitle"));
    return screen;
}

pf::Ref<MusicItemsController> MusicItemsController::songsControllerForAlbum(pf::Ref<KRXDataCollection> album,
                                                                           const std::optional<std::string>& genre,
                                                                           bool compilationsOnly,
                                                                           pf::Ref<KRXDataClient> client,
                                                                           uint32_t clientType) {
    auto screen = pf::make<MusicItemsController>(std::move(client), clientType);
    screen->_narrowed();
    // The name must be read before the album is moved into its field, since the parameter no
    // longer holds it afterwards.
    std::string name = album ? MusicListRows::nameOf(*album) : std::string();
    screen->_album = std::move(album);
    screen->_genre = genre;
    screen->_displayCompilationTracksOnly = compilationsOnly;
    screen->mediaMenuView()->setTitle(name.empty() ? GXLocalizedString("UnknownAlbum") : name);
    return screen;
}

pf::Ref<MusicItemsController> MusicItemsController::songsControllerForArtist(pf::Ref<KRXDataCollection> artist,
                                                                            const std::optional<std::string>& genre,
                                                                            pf::Ref<KRXDataClient> client,
                                                                            uint32_t clientType) {
    auto screen = pf::make<MusicItemsController>(std::move(client), clientType);
    screen->_narrowed();
    if (artist) screen->mediaMenuView()->setTitle(MusicListRows::nameOf(*artist));
    screen->_artist = std::move(artist);
    screen->_genre = genre;
    // Replaces the grouping by collection name that newDataQuery gives an artist's songs, so the
    // list runs by song name across albums.
    screen->_sortItemsByName = true;
    return screen;
}

// No title is set here, as just the ID is known. preDataQueryComplete sets it once the album has
// been looked up, or has not been found.
pf::Ref<MusicItemsController> MusicItemsController::songsControllerForAlbumWithID(pf::Value albumID,
                                                                                 pf::Ref<KRXDataClient> client,
                                                                                 uint32_t clientType) {
    auto screen = pf::make<MusicItemsController>(std::move(client), clientType);
    screen->_narrowed();
    screen->_albumID = std::move(albumID);
    return screen;
}

pf::Ref<MusicItemsController> MusicItemsController::songsControllerForComposer(pf::Ref<KRXDataCollection> composer,
                                                                              pf::Ref<KRXDataClient> client,
                                                                              uint32_t clientType) {
    auto screen = pf::make<MusicItemsController>(std::move(client), clientType);
    screen->_narrowed();
    if (composer) screen->mediaMenuView()->setTitle(MusicListRows::nameOf(*composer));
    screen->_composer = std::move(composer);
    screen->_sortItemsByName = true;
    return screen;
}

// _sortItemsByName is left alone, so newDataQuery puts no grouping of its own on the playlist's
// items.
pf::Ref<MusicItemsController> MusicItemsController::songsControllerForPlaylist(pf::Ref<KRXDataCollection> playlist,
                                                                              pf::Ref<KRXDataClient> client,
                                                                              uint32_t clientType) {
    auto screen = pf::make<MusicItemsController>(std::move(client), clientType);
    screen->_narrowed();
    std::string name = playlist ? MusicListRows::nameOf(*playlist) : std::string();
    screen->mediaMenuView()->setTitle(name.empty() ? GXLocalizedString("MediaTitleDefault") : name);
    screen->_playlist = std::move(playlist);
    return screen;
}

// The artist goes into _musicVideoArtist and not _artist, which selects the video query. It also
// keeps the tall rows that show the artist, since the row methods shorten rows for _album and
// _artist alone.
pf::Ref<MusicItemsController> MusicItemsController::musicVideosControllerForArtist(pf::Ref<KRXDataCollection> artist,
                                                                                  pf::Ref<KRXDataClient> client,
                                                                                  uint32_t clientType) {
    auto screen = pf::make<MusicItemsController>(std::move(client), clientType);
    screen->_narrowed();
    if (artist) screen->mediaMenuView()->setTitle(MusicListRows::nameOf(*artist));
    screen->_musicVideoArtist = std::move(artist);
    screen->_sortItemsByName = true;
    return screen;
}

// The album field picks the query, as it does for an album of songs; _displayAudiobooksOnly takes
// away the shuffle row, whatever the number of tracks.
pf::Ref<MusicItemsController> MusicItemsController::audiobooksControllerForAlbum(pf::Ref<KRXDataCollection> album,
                                                                                pf::Ref<KRXDataClient> client,
                                                                                uint32_t clientType) {
    auto screen = pf::make<MusicItemsController>(std::move(client), clientType);
    screen->_narrowed();
    if (album) screen->mediaMenuView()->setTitle(MusicListRows::nameOf(*album));
    screen->_album = std::move(album);
    screen->_displayAudiobooksOnly = true;
    return screen;
}

// Answers for songs alone, with the collection taken as a playlist. Other media types get null,
// and the last argument is not used.
pf::Ref<GXController> MusicItemsController::controllerForKRXMediaType(const pf::Ref<KRXDataType>& mediaType,
                                                                      const pf::Ref<KRXDataCollection>& collection,
                                                                      const pf::Ref<KRXDataClient>& client,
                                                                      uint32_t clientType, bool) {
    if (mediaType != kKRXDataTypeSong) return nullptr;
    return songsControllerForPlaylist(collection, client, clientType);
}

// What the list is of.

bool MusicItemsController::shouldShowSearch() const {
    // A genre is not among these fields: a list of all songs narrowed by genre still offers the
    // search row.
    if (_album || _artist || _musicVideoArtist || _composer || _playlist) return false;
    return !_displaysMusicVideosOnly;
}

// Depends on the results, so the row is absent until at least two items are loaded. One item
// leaves nothing to shuffle.
bool MusicItemsController::shuffleEnabled() const { return !_displayAudiobooksOnly && _itemCount() > 1; }

// data() need not be an array, for instance before results arrive; counting it as empty then keeps
// the loops and index checks below from touching it.
size_t MusicItemsController::_itemCount() const { return data().isArray() ? data().count() : 0; }

// Null stands for an index past the end as well as for an entry that is not a data item, so
// callers have to test the result even for an index in range.
pf::Ref<KRXDataItem> MusicItemsController::_itemAt(size_t index) const {
    if (index >= _itemCount()) return nullptr;
    return data()[index].objectValueAs<KRXDataItem>();
}

// Queries.

pf::Ref<KRXDataQuery> MusicItemsController::newPreDataQuery() {
    // Null skips the lookup. That is the case for screens made with their subject in hand, and
    // also for this one after preDataQueryComplete has found the album and cleared the ID.
    if (_albumID.isNull()) return nullptr;
    auto query = pf::make<KRXDataQuery>(kKRXDataQueryTypeCollections);
    query->addDataQueryFilter(MusicListRows::equals(kKRXDataPropertyAlbumIDForItem, _albumID));
    addPropertiesForAlbumQueryWithDetailedData(query.get(), true);
    return query;
}

bool MusicItemsController::preDataQueryComplete(const pf::Value& results) {
    auto album = results.isArray() && results.count() > 0 ? results[0].objectValueAs<KRXDataCollection>() : nullptr;
    if (!album) {
        // The songs of that ID are listed all the same.
        mediaMenuView()->setTitle(GXLocalizedString("UnknownAlbum"));
        return true;
    }
    // From here on the screen behaves as one opened with the album: newDataQuery takes its album
    // branch, rows become short and the search row goes. Clearing the ID keeps a later load from
    // looking the album up again.
    _album = album;
    _albumID = pf::Value();
    std::string title = MusicListRows::nameOf(*album);
    // An album without a name is titled by its artist. If the artist name is missing or not a
    // string, the title is empty.
    if (title.empty()) {
        pf::Value artist = album->valueForProperty(kKRXDataPropertyArtistName);
        title = artist.isString() ? artist.stringValue() : std::string();
    }
    mediaMenuView()->setTitle(title);
    return true;
}

// The branches are tried in order and the first subject set wins, so an album found by the
// pre-query comes before the ID it was found with. Each branch chooses the base query; the extras
// filter, the genre and the name sorting are applied after them, to whichever query was made.
pf::Ref<KRXDataQuery> MusicItemsController::newDataQuery() {
    pf::Ref<KRXDataQuery> query;
    // The songs queries leave out digital album extras themselves; the others are told here.
    bool extrasLeftOut = true;
    if (_album) {
        extrasLeftOut = false;
        query = newItemsQueryForAlbum(*_album);
        groupBy(*query, kKRXDataPropertyCollectionName);
        addPropertiesForSongsQuery(query.get());
        if (_displayCompilationTracksOnly) query->addDataQueryFilter(MusicListRows::compilationFilter());
    } else if (!_albumID.isNull()) {
        // Reached when the lookup found no album, in which case the ID is still set and the songs
        // are filtered by it directly.
        query = newSongsQueryWithProperties();
        query->addDataQueryFilter(MusicListRows::equals(kKRXDataPropertyAlbumIDForItem, _albumID));
    } else if (_artist) {
        query = newSongsQueryWithPropertiesForArtist(_artist.get());
        groupBy(*query, kKRXDataPropertyCollectionName);
    } else if (_musicVideoArtist) {
        extrasLeftOut = false;
        query = newMusicVideosQueryWithPropertiesForArtistID(_musicVideoArtist->valueForProperty(kKRXDataPropertyID));
    } else if (_composer) {
        query = newSongsQueryWithPropertiesForComposer(*_composer);
        groupBy(*query, kKRXDataPropertyName);
    } else if (_playlist) {
        // A playlist without an ID has nothing to ask for: the list stays empty, without an alert.
        query = newItemsQueryForPlaylist(*_playlist);
        if (!query) return nullptr;
        extrasLeftOut = false;
        addPropertiesForSongsQuery(query.get());
        // True lets audiobooks through as well, so a playlist that mixes them with songs and
        // videos is listed with all three.
        query->addDataQueryFilter(songsAndMusicVideosFilterWithAudiobook(true));
    } else if (_displaysMusicVideosOnly) {
        extrasLeftOut = false;
        query = newMusicVideosQueryWithProperties(true);
    } else {
        query = newSongsQueryWithProperties();
        if (_displayCompilationTracksOnly) query->addDataQueryFilter(MusicListRows::compilationFilter());
    }
    // Just the branches that cleared the flag get the filter here: album, music videos by artist,
    // playlist and all music videos. A new branch must clear it too if its base query does not
    // already carry the filter.
    if (!extrasLeftOut) addLumoraLPFilterToQuery(query.get());
    addGenreToQuery(_genre, query.get());
    // Has to come after the branches to have the last word. For an artist, the grouping is first
    // set to the collection name and then replaced here by the song name.
    if (_sortItemsByName) groupBy(*query, kKRXDataPropertyName);
    return query;
}

pf::Ref<pf::Error> MusicItemsController::errorForNoContent() { return errorWithGXError(kNoContentError); }

// Index paths.

pf::Ref<KRXDataItem> MusicItemsController::dataItemAtIndexPath(const pf::IndexPath& path) {
    // Rows of the shuffle and search sections have no data item, so they answer null; the negative
    // test comes before the cast to an unsigned index.
    if (path.section() != kItemsSection || path.row() < 0) return nullptr;
    return _itemAt(size_t(path.row()));
}

// Compares object identity, not IDs: an equal song held in another object, such as one from an
// earlier load, is not found.
pf::Ref<pf::IndexPath> MusicItemsController::indexPathForDataItem(KRXDataItem& item) {
    for (size_t index = 0; index < _itemCount(); ++index) {
        pf::Ref<KRXDataItem> listed = _itemAt(index);
        if (listed.get() == &item) return pf::IndexPath::make(kItemsSection, int32_t(index));
    }
    return nullptr;
}

// Counts the rows that stand before the first item. All songs with two or more results give 1 + 1
// = 2, an album of several songs gives 1, and an album of one song gives 0.
int32_t MusicItemsController::typeaheadSelectionOffset() const {
    return (shuffleEnabled() ? 1 : 0) + (shouldShowSearch() ? 1 : 0);
}

// The list.

std::optional<int32_t> MusicItemsController::listNumberOfRowsInSection(GXListView&, int32_t section) {
    // The three sections keep their numbers whether or not they have a row; a hidden one just
    // reports 0. Item paths therefore stay in kItemsSection when the shuffle row comes or goes.
    switch (section) {
    case kShuffleSection: return shuffleEnabled() ? 1 : 0;
    case kSearchSection: return shouldShowSearch() ? 1 : 0;
    case kItemsSection: return int32_t(_itemCount());
    default: return 0;
    }
}

std::optional<pf::Ref<GXControl>> MusicItemsController::listMenuItemForRowAtIndexPath(GXListView&,
                                                                                    const pf::IndexPath& path) {
    switch (path.section()) {
    case kShuffleSection: return pf::Ref<GXControl>(MusicListRows::headerRow("ShuffleMenuItem", kGXMenuItemAccessoryShuffle));
    case kSearchSection: return pf::Ref<GXControl>(MusicListRows::headerRow("Search"));
    default: break;
    }
    pf::Ref<KRXDataItem> item = dataItemAtIndexPath(path);
    if (!item) return pf::Ref<GXControl>();
    // One album's or artist's songs do not repeat the artist on every row.
    return pf::Ref<GXControl>(songMenuItemForSong(item, !(_album || _artist)));
}

std::optional<float> MusicItemsController::listHeightForItemAtIndexPath(GXListView&, const pf::IndexPath& path) {
    // Must match the choice made in listMenuItemForRowAtIndexPath: rows that leave out the artist
    // are short, 52 before scaling, and rows that show it are 75. A composer's or playlist's items
    // are therefore tall.
    bool shortRow = path.section() != kItemsSection || _album || _artist;
    return GXScaleHeightToScreen(shortRow ? kShortRowHeight : kTallRowHeight);
}

// The counterpart of listIndexPathForItemID: the two header rows have fixed IDs and the items use
// their data ID, so a row can be named without its position.
std::optional<std::string> MusicItemsController::listItemIDForIndexPath(GXListView&, const pf::IndexPath& path) {
    switch (path.section()) {
    case kShuffleSection: return std::string(kShuffleItemID);
    case kSearchSection: return std::string(kSearchItemID);
    default: break;
    }
    pf::Ref<KRXDataItem> item = dataItemAtIndexPath(path);
    if (!item) return std::nullopt;
    return idString(*item);
}

std::optional<pf::Ref<pf::IndexPath>> MusicItemsController::listIndexPathForItemID(GXListView&,
                                                                                   const std::string& itemID) {
    if (itemID == kShuffleItemID) return pf::IndexPath::make(kShuffleSection, 0);
    if (itemID == kSearchItemID) {
        if (!shouldShowSearch()) return pf::Ref<pf::IndexPath>();
        return pf::IndexPath::make(kSearchSection, 0);
    }
    // A linear search that stops at the first match, so a song that occurs twice in a playlist is
    // found at its earlier row.
    for (size_t index = 0; index < _itemCount(); ++index) {
        pf::Ref<KRXDataItem> item = _itemAt(index);
        if (item && idString(*item) == itemID) return pf::IndexPath::make(kItemsSection, int32_t(index));
    }
    return pf::Ref<pf::IndexPath>();
}

// Focus and previews.

void MusicItemsController::_setPreviewForMedia(const pf::Ref<KRXDataObject>& object) {
    // The present preview is handed to the builder, which can fill it again instead of making a
    // new one. An object that is neither an item nor a collection leaves the new preview null, and
    // that is what gets set.
    pf::Ref<GXControl> current(mediaMenuView()->preview());
    pf::Ref<GXControl> preview;
    if (auto item = pf::dynamicCast<KRXDataItem>(object)) preview = previewForMediaItem(item, current);
    else if (auto collection = pf::dynamicCast<KRXDataCollection>(object)) preview = previewForAlbum(collection, current);
    mediaMenuView()->setPreview(preview);
}

bool MusicItemsController::listDidFocusItemAtIndexPath(GXListView& list, const pf::IndexPath* path) {
    // Done before the path is looked at, so the menus are brought up to date even when no row has
    // the focus.
    _updateDisabledStateForMenusInList(list);
    if (!path) return true;
    if (path->section() == kItemsSection) {
        if (pf::Ref<KRXDataItem> item = dataItemAtIndexPath(*path)) _setPreviewForMedia(item);
        return true;
    }
    if (_album) {
        // The album's track count, length and genre are fetched once, then it is previewed.
        if (_albumDetailQuery) _albumDetailQuery->cancelProcessing();
        // The handler may run after the screen has gone, so it holds the screen weakly. It holds
        // the album strongly, because that is the object it previews and the field may have
        // changed by then.
        pf::Weak<MusicItemsController> weakThis(this);
        pf::Ref<KRXDataCollection> album = _album;
        _albumDetailQuery = addDetailedPropertiesIfNeededToAlbum(
            album, pf::Ref<KRXDataClient>(dataClient()), [weakThis, album](KRXDataQuery* query) {
                auto screen = weakThis.strongRef();
                // A null query means that the album's details were asked for before, and the
                // preview goes ahead. A query that is not the one in the field has been replaced
                // by a later focus, and its result is ignored.
                if (!screen || (query && screen->_albumDetailQuery.get() != query)) return;
                // Dropped once finished, so that neither the next focus nor the destructor cancels
                // a query that is already done.
                if (query) screen->_albumDetailQuery = nullptr;
                screen->_setPreviewForMedia(album);
            });
        return true;
    }
    // On a header row of a list without an album the preview stands for the whole list: a single
    // item is shown as itself, while several items, or none, go to previewForItems.
    if (_itemCount() == 1) _setPreviewForMedia(_itemAt(0));
    else mediaMenuView()->setPreview(previewForItems(data()));
    return true;
}

// Select and Play.

bool MusicItemsController::listDidSelectItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    if (!path) return false;
    switch (path->section()) {
    case kSearchSection:
        MusicListRows::pushSearchScreen(*this, "SongSearchScreenTitle", "SongsProviderName");
        return true;
    case kShuffleSection:
        GXSoundHandler::playSound(kSelectionSound);
        _playShuffled();
        return true;
    default: break;
    }
    // Checked against the present results, as the path may come from before a reload. False
    // reports that no row was there to select; true is answered for a valid row even if
    // _playItemAtRow then declines to play it.
    if (path->row() < 0 || size_t(path->row()) >= _itemCount()) return false;
    _playItemAtRow(path->row());
    return true;
}

// Play does the same as Select on every row, so on the shuffle row it shuffles and on the search
// row it opens the search.
bool MusicItemsController::listDidPlayItemAtIndexPath(GXListView& list, const pf::IndexPath* path) {
    return listDidSelectItemAtIndexPath(list, path);
}

// Takes one of two ways: with queueing enabled the items are shuffled here and handed to the play
// queue, otherwise the list goes to a player in its own order with the shuffle flag set.
void MusicItemsController::_playShuffled() {
    if (KRXPlayQueue::isQueueingEnabled()) {
        // A queue that is not valid for this library's client may be replaced only if
        // shouldPlaybackSwitchToAnotherSource agrees; if it does not, nothing is enqueued and the
        // present playback is left as it is.
        if (!KRXPlayQueue::isQueueValidForDataClient(dataClient()) && !KRXPlayQueue::shouldPlaybackSwitchToAnotherSource())
            return;
        // The shuffling is done on a local array, since the rows are read from data() by index and
        // have to keep their order on screen.
        pf::Value::Array items = data().arrayValue();
        std::shuffle(items.begin(), items.end(), std::mt19937(std::random_device{}()));
        KRXPlayQueue::enqueueItemsActionAskUser(pf::Value(std::move(items)), KRXPlayQueueActionPlayNow, true);
        return;
    }
    // No row was chosen, so -1 is passed in place of a starting index.
    _playItemsFromIndex(-1, true);
}

void MusicItemsController::_playItemAtRow(int32_t row) {
    pf::Ref<KRXDataItem> item = _itemAt(size_t(row));
    // A row whose object is no item (a list changed under the selection) plays nothing.
    if (!item) return;
    // Availability is tested only for clients that support the property, and a missing value
    // counts as available. An item marked unavailable gets its own sound and leaves both queue and
    // player untouched.
    KRXDataClient* client = dataClient();
    if (client && client->supportsProperty(kKRXDataPropertyIsMediaAvailable) &&
        !item->valueForProperty(kKRXDataPropertyIsMediaAvailable).boolValue(true)) {
        GXSoundHandler::playSound(kUnavailableSound);
        return;
    }
    GXSoundHandler::playSound(kSelectionSound);
    if (KRXPlayQueue::isQueueingEnabled()) {
        if (KRXPlayQueue::isQueueValidForDataClient(client)) {
            // The queue keeps playing after it: the song is put in front of it.
            auto asset = GXStreamingMediaAsset::streamingMediaAssetWithMediaItem(item);
            KRXPlayQueue::enqueueItemAction(pf::Value(pf::Ref<pf::Object>(asset)), KRXPlayQueueActionPlayNow);
            return;
        }
        // The queue belongs to another source here. If the switch is agreed to, the code goes on
        // to play the whole list from this row, not the one song as in the case above.
        if (!KRXPlayQueue::shouldPlaybackSwitchToAnotherSource()) return;
    }
    _playItemsFromIndex(row, false);
}

// Makes a new player over all the list's items, so playback can go on past the chosen one. Nothing
// happens when there are no items or no players interface is installed.
void MusicItemsController::_playItemsFromIndex(int64_t index, bool shuffle) {
    std::vector<pf::Ref<KRXDataItem>> items;
    for (size_t i = 0; i < _itemCount(); ++i)
        if (auto item = _itemAt(i)) items.push_back(item);
    auto* players = MusicPlayersInterface::shared();
    if (items.empty() || !players) return;
    pf::Ref<pf::Error> error;
    // A null player is the sign of failure; the error is filled in for the log line, and no player
    // is presented.
    pf::Ref<GXMediaPlayer> player = players->playerForItems(index, items, &error);
    if (!player) {
        _KRXLog(2, kLog, "no player for %@ items: %@", int64_t(items.size()), error);
        return;
    }
    // Shuffle and repeat are set before the player is presented, so that it appears with the modes
    // it is to play in. The repeat mode is the shared music setting, not something this list
    // keeps.
    player->setShufflePlayback(shuffle);
    player->setRepeatMode(int32_t(players->musicRepeatMode()));
    players->presentPlayer(player);
}

// Following the player.

void MusicItemsController::_registerForPlayerNotifications() {
    // The null object subscribes to these notifications from any player, because the active audio
    // player can change during the screen's life. _playerUpdated sorts out the sender.
    auto* center = pf::NotificationCenter::defaultCenter().get();
    for (const char* name : {GXMPStateChanged, GXMPCurrentAssetChanged})
        center->addObserverSelectorNameObject(this, &MusicItemsController::_playerUpdated, name, nullptr);
}

// With no active audio player the sender is not checked and any player's notification refreshes
// the list.
void MusicItemsController::_playerUpdated(pf::Notification* notification) {
    // Only the audio player's changes move the playing-song mark.
    auto* players = GXMediaPlayerManagerInterface::shared();
    pf::Ref<GXMediaPlayer> audio = players ? players->activeAudioPlayer() : nullptr;
    if (audio && notification->object() != audio.get()) return;
    // A screen that is covered just notes that it is out of date. However many changes arrive
    // meanwhile, they cost one reload when it is uncovered.
    if (topOfStack()) _reloadList();
    else _refreshList = true;
}

void MusicItemsController::_reloadList() {
    if (GXListView* list = mediaMenuView()->list()) list->reload();
}

// Pays the reload that _playerUpdated put off while another screen was on top. Without a noted
// change the rows are left as they are.
void MusicItemsController::wasExhumed() {
    MusicController::wasExhumed();
    if (!_refreshList) return;
    _reloadList();
    _refreshList = false;
}
