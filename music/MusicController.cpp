/*
 * Builds the queries, rows, previews, context menu and playback that the music screens share. The
 * query builders start from a media type and add filters, and the variants with properties also
 * name the values that rows and previews read later. Rows and previews read those values from the
 * library's objects and fall back to other text where a name is empty. Players, parental controls
 * and the application are reached through shared interfaces that may be absent, and each use
 * checks for that. MusicCollectionController adds a registration with the application that lasts
 * as long as the screen is active.
 */
#include "music/MusicController.h"

#include "media/model/GXKRXDataImageProxy.h"
#include "media/model/GXKRXMediaItem.h"
#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerManagerInterface.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/model/GXParentalControlManagerInterface.h"
#include "music/MusicLibraryQueriesInterface.h"
#include "music/MusicPlayersInterface.h"
#include "music/MusicSearchAgent.h"
#include "platform/base/Error.h"
#include "platform/base/Format.h"
#include "platform/base/IndexPath.h"
#include "platform/base/UUID.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/services/KRXCloudDataClient.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQueryCompoundFilter.h"
#include "platform/services/KRXDataType.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXLog.h"
#include "ui/core/events/GXApplicationInterface.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/foundation/StringGXAdditions.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/lists/GXBaseMetadataPopulator.h"
#include "ui/lists/GXListView.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/core/controls/GXProvider.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuItemAccessories.h"
#include "ui/controls/GXMetadataControl.h"
#include "ui/lists/GXMetadataPreviewControl.h"

namespace {

constexpr const char* kLog = "Music";
// Equal to MusicControlFactory::kItemRowHeight, which that factory reports for album rows.
// Changing one alone makes the reported and the forced height differ.
constexpr float kAlbumRowHeight = 75;
constexpr int kQueryPriority = 1;

pf::Ref<KRXDataQueryFilter> equals(const char* property, pf::Value value) {
    return KRXDataQueryFilter::filterWithPropertyOpValue(property, kKRXDataQueryFilterOpEqual, std::move(value));
}

pf::Ref<KRXDataQuery> itemsQuery() { return pf::make<KRXDataQuery>(kKRXDataQueryTypeItems); }

// The hint travels on the query as a keyed object, apart from its filters, so it does not change
// which items are asked for. The artist's song query sets it.
void addPrefetchHint(KRXDataQuery& query) { query.setObjectForKey(pf::Value(true), kKRXCloudMediaQueryHintPrefetchName); }

std::string stringOf(const KRXDataObject& object, const char* property) {
    pf::Value value = object.valueForProperty(property);
    // A missing value and one that is no string both become empty text, which callers test to
    // choose a fallback.
    return value.isString() ? value.stringValue() : std::string();
}

std::string countText(const pf::Value& count) {
    return pf::format(GXLocalizedString("MusicNumberOfItemsFormat"), int64_t(count.intValue()));
}

std::string durationText(const KRXDataObject& object) {
    return timeStringForSeconds(double(object.valueForProperty(kKRXDataPropertyDuration).intValue()));
}

// The item the active audio player plays now, when it plays a library's item.
pf::Ref<KRXDataItem> playingItem(bool playingOnly) {
    auto* players = GXMediaPlayerManagerInterface::shared();
    pf::Ref<GXMediaPlayer> player = players ? players->activeAudioPlayer() : nullptr;
    // States are compared by their order, so with playingOnly any state from
    // kGXMediaPlayerStatePlaying upwards counts as playing.
    if (!player || (playingOnly && player->playerState() < kGXMediaPlayerStatePlaying)) return nullptr;
    pf::IRef<GXMediaAsset> media = player->media();
    // The cast gives null both for a player without media and for media that does not come from a
    // library, so neither marks a row as playing.
    auto* wrapped = dynamic_cast<const GXKRXMediaItem*>(media.get());
    return wrapped ? wrapped->mediaItemRef() : nullptr;
}

pf::Ref<GXMetadataPreviewControl> metadataPreview(pf::Ref<GXControl> preview) {
    // A preview of the right type is used again, anything else is replaced by a new one. A reused
    // control still holds the last object's fields, which is why the preview methods reset it
    // first.
    auto metadata = pf::dynamicCast<GXMetadataPreviewControl>(std::move(preview));
    return metadata ? metadata : pf::make<GXMetadataPreviewControl>();
}

// The vocabulary as the play queue and the remote-control handlers reach it.
struct LibraryQueries final : MusicLibraryQueriesInterface {
    void addPropertiesForSongsQuery(KRXDataQuery* query) override { MusicController::addPropertiesForSongsQuery(query); }
    pf::Ref<KRXDataQueryFilter> songsAndMusicVideosFilterWithAudiobook(bool audiobooks) override {
        return MusicController::songsAndMusicVideosFilterWithAudiobook(audiobooks);
    }
    void addLumoraLPFilterToQuery(KRXDataQuery* query) override { MusicController::addLumoraLPFilterToQuery(query); }
    pf::Ref<KRXDataQuery> newSongsQueryWithPropertiesForArtist(const KRXDataCollection* artist) override {
        return MusicController::newSongsQueryWithPropertiesForArtist(artist);
    }
    pf::Ref<KRXDataQuery> newItemsQueryForAlbum(const KRXDataCollection* album) override {
        // This interface takes pointers where the builders take references, so a null album or
        // playlist has to be answered here with a null query.
        return album ? MusicController::newItemsQueryForAlbum(*album) : nullptr;
    }
    pf::Ref<KRXDataQuery> newItemsQueryForPlaylist(const KRXDataCollection* playlist) override {
        return playlist ? MusicController::newItemsQueryForPlaylist(*playlist) : nullptr;
    }
};

}  // namespace

MusicController::MusicController(pf::Ref<KRXDataClient> dataClient, uint32_t dataClientType)
    : GXDataQueryController(std::move(dataClient), dataClientType) {
    setMaxDepthLimit(kMaxDepth);
    setDepthLimitLabel(kDepthLimitLabel);
}

MusicController::~MusicController() = default;

// Filters and queries.

void MusicController::addLumoraLPFilterToQuery(KRXDataQuery* query) {
    if (!query) return;
    // Digital album extras are never listed as music.
    query->addDataQueryFilter(KRXDataQueryFilter::filterWithPropertyOpValue(
        kKRXDataPropertyMediaType, kKRXDataQueryFilterOpDiffer, pf::Value(kKRXDataTypeAlbumExtras)));
}

void MusicController::addGenreToQuery(const std::optional<std::string>& genre, KRXDataQuery* query) {
    // The test is for a present value, not for a filled one: a genre that is set to an empty
    // string still filters.
    if (genre && query) query->addDataQueryFilter(equals(kKRXDataPropertyGenre, pf::Value(*genre)));
}

pf::Ref<KRXDataQueryFilter> MusicController::songsAndMusicVideosFilterWithAudiobook(bool audiobooks) {
    // One item has one media type, so the kinds must be joined as alternatives in a single filter.
    // As separate filters that all have to hold, song and music video would rule each other out.
    std::vector<pf::Ref<KRXDataQueryFilter>> kinds{equals(kKRXDataPropertyMediaType, pf::Value(kKRXDataTypeSong)),
                                                   equals(kKRXDataPropertyMediaType, pf::Value(kKRXDataTypeMusicVideo))};
    if (audiobooks) kinds.push_back(equals(kKRXDataPropertyMediaType, pf::Value(kKRXDataTypeAudioBook)));
    return pf::make<KRXDataQueryCompoundFilter>(std::move(kinds), kKRXDataQueryCompoundFilterOpAny);
}

pf::Ref<KRXDataQuery> MusicController::newSongsQueryForArtist(const KRXDataCollection* artist) {
    auto query = itemsQuery();
    addPrefetchHint(*query);
    query->addDataQueryFilter(songsAndMusicVideosFilterWithAudiobook(false));
    // Without an artist the query keeps its media type filters and finds the songs and music
    // videos of every artist.
    if (artist) {
        // Songs without an artist have no artist ID to match: their empty name finds them.
        if (stringOf(*artist, kKRXDataPropertyName) == kUnknownArtistName)
            query->addDataQueryFilter(equals(kKRXDataPropertyArtistName, pf::Value(std::string())));
        else
            query->addDataQueryFilter(
                equals(kKRXDataPropertyArtistIDForMedia, artist->valueForProperty(kKRXDataPropertyID)));
    }
    addLumoraLPFilterToQuery(query.get());
    return query;
}

pf::Ref<KRXDataQuery> MusicController::newSongsQueryForAlbumID(const pf::Value& albumID) {
    auto query = itemsQuery();
    query->addDataQueryFilter(songsAndMusicVideosFilterWithAudiobook(false));
    // A null ID adds no filter, so the query then covers all albums rather than none.
    if (!albumID.isNull()) query->addDataQueryFilter(equals(kKRXDataPropertyAlbumIDForItem, albumID));
    addLumoraLPFilterToQuery(query.get());
    return query;
}

pf::Ref<KRXDataQuery> MusicController::newSongsQueryForComposer(const KRXDataCollection& composer) {
    auto query = itemsQuery();
    // Composers are matched by name, not by ID. No song filter is added, so items of other media
    // types by the same composer are found as well, apart from album extras.
    query->addDataQueryFilter(equals(kKRXDataPropertyComposer, composer.valueForProperty(kKRXDataPropertyName)));
    addLumoraLPFilterToQuery(query.get());
    return query;
}

namespace {
// Hands the query back after adding the properties, so each variant below stays a single
// expression around its plain builder.
pf::Ref<KRXDataQuery> withSongProperties(pf::Ref<KRXDataQuery> query) {
    MusicController::addPropertiesForSongsQuery(query.get());
    return query;
}
}  // namespace

pf::Ref<KRXDataQuery> MusicController::newSongsQueryWithProperties() { return withSongProperties(newSongsQuery()); }
pf::Ref<KRXDataQuery> MusicController::newSongsQueryWithPropertiesForArtist(const KRXDataCollection* artist) {
    return withSongProperties(newSongsQueryForArtist(artist));
}
pf::Ref<KRXDataQuery> MusicController::newSongsQueryWithPropertiesForComposer(const KRXDataCollection& composer) {
    return withSongProperties(newSongsQueryForComposer(composer));
}
pf::Ref<KRXDataQuery> MusicController::newSongsQueryWithPropertiesForAlbumID(const pf::Value& albumID) {
    return withSongProperties(newSongsQueryForAlbumID(albumID));
}

pf::Ref<KRXDataQuery> MusicController::newAudiobooksQueryWithProperties(bool properties) {
    auto query = itemsQuery();
    // The equality already shuts out album extras, so this query needs no extra filter for them.
    // The same holds for the music video query below.
    query->addDataQueryFilter(equals(kKRXDataPropertyMediaType, pf::Value(kKRXDataTypeAudioBook)));
    if (properties) addPropertiesForSongsQuery(query.get());
    return query;
}

pf::Ref<KRXDataQuery> MusicController::newMusicVideosQueryWithProperties(bool properties) {
    auto query = itemsQuery();
    query->addDataQueryFilter(equals(kKRXDataPropertyMediaType, pf::Value(kKRXDataTypeMusicVideo)));
    if (properties) addPropertiesForSongsQuery(query.get());
    return query;
}

pf::Ref<KRXDataQuery> MusicController::newMusicVideosQueryWithPropertiesForArtistID(const pf::Value& artistID) {
    auto query = newMusicVideosQueryWithProperties(true);
    // As with albums, a null artist ID widens the query to every music video.
    if (!artistID.isNull()) query->addDataQueryFilter(equals(kKRXDataPropertyArtistIDForMedia, artistID));
    return query;
}

pf::Ref<KRXDataQuery> MusicController::newPlaylistsQueryWithProperties(bool properties) {
    auto query = pf::make<KRXDataQuery>(kKRXDataQueryTypePlaylists);
    query->addDataQueryFilter(KRXDataQueryFilter::filterWithPropertyOpValue(
        kKRXDataPropertyMediaType, kKRXDataQueryFilterOpMediaType, pf::Value(kKRXDataTypeSong)));
    addLumoraLPFilterToQuery(query.get());
    // Besides the name these are the kind and the flags from which playlistMenuItemForPlaylist
    // picks the icon. Without them a folder or a smart playlist could not be told from a plain
    // one.
    if (properties)
        for (const char* property : {kKRXDataPropertyName, kKRXDataPropertyPlaylistKind, kKRXDataPropertyIsSmartPlaylist,
                                     kKRXDataPropertyIsFolderPlaylist, kKRXDataPropertyIsSavedMerrowPlaylist})
            query->addProperty(property);
    return query;
}

pf::Ref<KRXDataQuery> MusicController::newItemsQueryForAlbum(const KRXDataCollection& album) {
    auto query = itemsQuery();
    // Takes the album's items of every media type, where newSongsQueryForAlbumID keeps songs and
    // music videos.
    query->addDataQueryFilter(equals(kKRXDataPropertyAlbumIDForItem, album.valueForProperty(kKRXDataPropertyID)));
    return query;
}

pf::Ref<KRXDataQuery> MusicController::newItemsQueryForPlaylist(const KRXDataCollection& playlist) {
    pf::Value playlistID = playlist.valueForProperty(kKRXDataPropertyPlaylistID);
    // Callers must be ready for null: a playlist without an ID gives no query at all, instead of
    // one that is not tied to a playlist.
    if (playlistID.isNull()) return nullptr;
    auto query = itemsQuery();
    query->addDataQueryFilter(equals(kKRXDataPropertyPlaylistID, playlistID));
    return query;
}

void MusicController::addPropertiesForSongsQuery(KRXDataQuery* query) {
    if (!query) return;
    // Covers what song rows and previews show (name, artist, album, genre, duration, media type)
    // and the ID by which a row finds out that its song is playing. A value newly shown there
    // belongs in this list too.
    for (const char* property :
         {kKRXDataPropertyName, kKRXDataPropertyCollectionName, kKRXDataPropertyArtistName, kKRXDataPropertyGenre,
          kKRXDataPropertyDuration, kKRXDataPropertyMediaType, kKRXDataPropertyContentRating,
          kKRXDataPropertyMediaItemPlaybackURL, kKRXDataPropertyAlbumIDForItem, kKRXDataPropertyID,
          kKRXDataPropertyArtistIDForMedia, kKRXDataPropertyBookmarkTime})
        query->addProperty(property);
}

void MusicController::addPropertiesForAlbumQueryWithDetailedData(KRXDataQuery* query, bool detailed) {
    if (!query) return;
    for (const char* property : {kKRXDataPropertyName, kKRXDataPropertyArtistName, kKRXDataPropertyCollectionArtistName})
        query->addProperty(property);
    // Lists get by with the names; the preview also shows duration, track count and genre.
    // addDetailedPropertiesIfNeededToAlbum fetches these later for a single album.
    if (detailed)
        for (const char* property : {kKRXDataPropertyDuration, kKRXDataPropertyCollectionCount,
                                     kKRXDataPropertyContentRating, kKRXDataPropertyGenre})
            query->addProperty(property);
}

pf::Ref<KRXDataQuery> MusicController::addDetailedPropertiesIfNeededToAlbum(
    const pf::Ref<KRXDataCollection>& album, const pf::Ref<KRXDataClient>& client,
    std::function<void(KRXDataQuery*)> handler) {
    // With nothing to fetch, the handler runs at once, before this method returns, and gets null.
    // Otherwise it runs later on the main queue with the finished query, so callers must cope with
    // both orders.
    if (!album || !client || !album->objectForKey(kAlbumDetailMarker).isNull()) {
        if (handler) handler(nullptr);
        return nullptr;
    }
    auto query = pf::make<KRXDataQuery>(kKRXDataQueryTypeCollections);
    query->addDataQueryFilter(equals(kKRXDataPropertyID, album->valueForProperty(kKRXDataPropertyID)));
    addPropertiesForAlbumQueryWithDetailedData(query.get(), true);
    // The completion holds the query and the album, so both outlive a caller that drops them while
    // the fetch is running.
    client->submitDataQueryPriorityWithCompletionQueueCompletionHandler(
        query, kQueryPriority, pf::DispatchQueue::main(), [query, album, handler = std::move(handler)] {
            pf::Value results = query->results();
            // An empty result leaves the album unmarked, so the next call asks again. The marker
            // is set on completion, not on submission, so two calls in quick succession both send
            // a query.
            if (results.count() > 0) {
                if (auto first = results[0].objectValueAs<KRXDataObject>()) {
                    for (const std::string& property : query->properties())
                        album->setObjectForKey(first->valueForProperty(property), property);
                    // A null value would read as no marker: the marker is a flag.
                    album->setObjectForKey(pf::Value(true), kAlbumDetailMarker);
                }
            }
            // Runs with or without results; the handler has to look at the query to tell the
            // difference.
            if (handler) handler(query.get());
        });
    return query;
}

// Rows and previews.

pf::Ref<GXMenuItem> MusicController::songMenuItemForSong(const pf::Ref<KRXDataItem>& song, bool displaysArtist,
                                                         bool displaySpeakerIfPlaying) {
    auto row = GXMenuItem::control();
    // A null song still yields a row, only an empty one, so callers need no null check.
    if (!song) return row;
    if (displaysArtist) {
        row->setDetailedText(stringOf(*song, kKRXDataPropertyArtistName));
        row->setBackgroundColor(pf::Ref<PFColor>(GXColorTranslucentGray10()));
    }
    row->setText(stringOf(*song, kKRXDataPropertyName));
    // The player is asked only when the speaker may be shown, and a paused song does not count as
    // playing.
    pf::Ref<KRXDataItem> playing = displaySpeakerIfPlaying ? playingItem(true) : nullptr;
    // Two items without an ID are not the same item.
    const pf::Value songID = song->valueForProperty(kKRXDataPropertyID);
    // The right edge shows one thing, in this order: speaker, video mark, duration. A music video
    // that is playing now therefore shows the speaker and not the video mark.
    if (playing && !songID.isNull() && playing->valueForProperty(kKRXDataPropertyID) == songID)
        row->addAccessoryOfType(kGXMenuItemAccessoryNowPlaying);
    else if (song->valueForProperty(kKRXDataPropertyMediaType).objectValue() == kKRXDataTypeMusicVideo)
        row->addAccessoryOfType(kGXMenuItemAccessoryVideo);
    else
        row->setRightJustifiedText(durationText(*song));
    row->setObject(pf::Value(song));
    bool dimmed = song->valueForProperty(kKRXDataPropertyIsItemDisabled).boolValue();
    if (!dimmed) {
        // Availability counts only where the client reports it.
        pf::Ref<KRXDataClient> client = song->dataClient();
        // The default of true treats a song without a reported value as available, so it is not
        // dimmed for missing data. A song that is disabled is dimmed before availability is looked
        // at.
        if (client && client->supportsProperty(kKRXDataPropertyIsMediaAvailable))
            dimmed = !song->valueForProperty(kKRXDataPropertyIsMediaAvailable).boolValue(true);
    }
    row->setDimmed(dimmed);
    return row;
}

pf::Ref<GXMenuItem> MusicController::artistMenuItemForArtist(const KRXDataCollection& artist) {
    auto row = GXMenuItem::control();
    // Neither this row nor the album and playlist rows carry their object; whoever needs it on the
    // row, as MusicControlFactory does, sets it afterwards.
    row->addAccessoryOfType(kGXMenuItemAccessoryMenuArrow);
    row->setText(stringOf(artist, kKRXDataPropertyName));
    return row;
}

pf::Ref<GXMenuItem> MusicController::albumMenuItemForAlbum(const pf::Ref<KRXDataCollection>& album,
                                                           bool displaysArtistName) {
    auto row = GXMenuItem::control();
    if (!album) return row;
    std::string name = stringOf(*album, kKRXDataPropertyName);
    row->setText(name.empty() ? GXLocalizedString("UnknownAlbum") : name);
    if (displaysArtistName) {
        std::string artist = stringOf(*album, kKRXDataPropertyArtistName);
        // The album's own artist comes first, and the collection artist stands in when that is
        // empty.
        row->setDetailedText(artist.empty() ? stringOf(*album, kKRXDataPropertyCollectionArtistName) : artist);
    } else {
        // The number of items the query matched goes before the album's full count: if 3 of 12
        // tracks match, the row says 3. The full count is used where no matched count is given.
        pf::Value count = album->valueForProperty(kKRXDataPropertyQueryMatchedAlbumItemCount);
        if (count.isNull()) count = album->valueForProperty(kKRXDataPropertyCollectionCount);
        row->setDetailedText(countText(count));
    }
    row->setBackgroundColor(pf::Ref<PFColor>(GXColorTranslucentGray10()));
    // An album without a proxy keeps a row without a picture. With one, the default image fills
    // the place until the artwork is there.
    if (auto proxy = GXKRXDataImageProxy::imageProxyWithMediaObject(album)) {
        row->setImageProxy(pf::IRef<GXImageProxy>(proxy));
        row->setDefaultImage(proxy->defaultImageForImageSize(GXImageSizeThumbnail));
    }
    row->addAccessoryOfType(kGXMenuItemAccessoryMenuArrow);
    row->setForcedHeight(GXScaleHeightToScreen(kAlbumRowHeight));
    return row;
}

pf::Ref<GXMenuItem> MusicController::playlistMenuItemForPlaylist(const pf::Ref<KRXDataCollection>& playlist) {
    auto row = GXMenuItem::control();
    if (!playlist) return row;
    std::string name = stringOf(*playlist, kKRXDataPropertyName);
    row->setText(name.empty() ? GXLocalizedString("MediaTitleDefault") : name);
    row->setDetailedText(countText(playlist->valueForProperty(kKRXDataPropertyCollectionCount)));
    row->setBackgroundColor(pf::Ref<PFColor>(GXColorTranslucentGray10()));
    int32_t icon = kGXMenuItemAccessoryPlaylist;
    // The kind decides first and the flags count only for kinds not listed here. Kind 12 gets the
    // smart icon even with the folder flag set; with an unlisted kind, a playlist that is both
    // folder and smart shows as a folder.
    switch (playlist->valueForProperty(kKRXDataPropertyPlaylistKind).intValue()) {
    case 8:
    case 9: icon = kGXMenuItemAccessoryPurchasedPlaylist; break;
    case 12: icon = kGXMenuItemAccessorySmartPlaylist; break;
    case 6: icon = kGXMenuItemAccessoryPlaylist; break;
    default:
        if (playlist->valueForProperty(kKRXDataPropertyIsFolderPlaylist).boolValue())
            icon = kGXMenuItemAccessoryFolder;
        else if (playlist->valueForProperty(kKRXDataPropertyIsSmartPlaylist).boolValue() ||
                 playlist->valueForProperty(kKRXDataPropertyIsSavedMerrowPlaylist).boolValue())
            icon = kGXMenuItemAccessorySmartPlaylist;
        break;
    }
    // The kind's icon is added before the arrow, so every playlist row has its accessories in the
    // same order.
    row->addAccessoryOfType(icon);
    row->addAccessoryOfType(kGXMenuItemAccessoryMenuArrow);
    return row;
}

pf::Ref<GXControl> MusicController::previewForMediaItem(const pf::Ref<KRXDataItem>& item, pf::Ref<GXControl> preview) {
    auto control = metadataPreview(std::move(preview));
    GXMetadataControl* metadata = control->metadataControl();
    // Done before the null check, so a reused preview without an item does not keep the last
    // item's text.
    metadata->resetAllFields();
    if (!item) return control;
    metadata->setTitle(stringOf(*item, kKRXDataPropertyName));
    control->setShowsMetadataImmediately(true);
    control->setShowsDefaultCoverArt(true);
    if (auto proxy = GXKRXDataImageProxy::imageProxyWithMediaObject(item)) control->setImageProxy(pf::IRef<GXImageProxy>(proxy));
    GXMetadataRows rows;
    bool audiobook = item->valueForProperty(kKRXDataPropertyMediaType).objectValue() == kKRXDataTypeAudioBook;
    // Empty values get no row, so an item without a genre has no bare label. Audiobooks use the
    // same artist property under the author label.
    for (auto [property, label] : {std::pair{kKRXDataPropertyCollectionName, "MetadataAlbum"},
                                   std::pair{kKRXDataPropertyArtistName, audiobook ? "MetadataAuthor" : "MetadataArtist"},
                                   std::pair{kKRXDataPropertyGenre, "MetadataGenre"}}) {
        std::string value = stringOf(*item, property);
        if (!value.empty()) rows.add(label, pf::Value(value));
    }
    rows.add("MetadataDuration", pf::Value(durationText(*item)));
    // Values and labels are two parallel lists. Adding through rows keeps them in step, so a value
    // never stands beside another row's label.
    metadata->setMetadataWithLabels(pf::Value(rows.values), pf::Value(rows.labels));
    return control;
}

pf::Ref<GXControl> MusicController::previewForAlbum(const pf::Ref<KRXDataCollection>& album, pf::Ref<GXControl> preview) {
    auto control = metadataPreview(std::move(preview));
    GXMetadataControl* metadata = control->metadataControl();
    metadata->resetAllFields();
    if (!album) return control;
    std::string title = stringOf(*album, kKRXDataPropertyName);
    std::string artist = stringOf(*album, kKRXDataPropertyArtistName);
    if (artist.empty()) artist = stringOf(*album, kKRXDataPropertyCollectionArtistName);
    // An album without a name is shown by its artist.
    if (title.empty() && !artist.empty()) title = std::exchange(artist, std::string());
    metadata->setTitle(title);
    control->setShowsDefaultCoverArt(true);
    if (auto proxy = GXKRXDataImageProxy::imageProxyWithMediaObject(album)) control->setImageProxy(pf::IRef<GXImageProxy>(proxy));
    GXMetadataRows rows;
    if (!artist.empty()) rows.add("MetadataArtist", pf::Value(artist));
    if (std::string genre = stringOf(*album, kKRXDataPropertyGenre); !genre.empty())
        rows.add("MetadataGenre", pf::Value(genre));
    // Tested for null and not for zero, so a known count of 0 still gets its row.
    if (pf::Value count = album->valueForProperty(kKRXDataPropertyCollectionCount); !count.isNull())
        rows.add("MetadataNumberOfTracks", pf::Value(pf::format("%@", count)));
    rows.add("MetadataDuration", pf::Value(durationText(*album)));
    metadata->setMetadataWithLabels(pf::Value(rows.values), pf::Value(rows.labels));
    return control;
}

// The context menu.

namespace {
constexpr const char* kSettingsAppliance = "com.zelto.dorvane.appliance.settings";
constexpr const char* kMelviraSettingsCategory = "settings-melvira";
}  // namespace

// With this answer the context menu finds an object only on rows that hold items; a screen whose
// rows are collections has to give its own.
pf::Ref<KRXDataCollection> MusicController::dataCollectionAtIndexPath(const pf::IndexPath&) { return nullptr; }

pf::Ref<KRXDataObject> MusicController::_contextMenuObjectOfSelectedRow() {
    // Null without a list or a selection, and both callers then do nothing. An item at the path
    // goes before a collection.
    pf::Ref<pf::IndexPath> path = mediaMenuView()->list() ? mediaMenuView()->list()->selectedIndexPath() : nullptr;
    if (!path) return nullptr;
    if (pf::Ref<KRXDataItem> item = dataItemAtIndexPath(*path)) return item;
    return dataCollectionAtIndexPath(*path);
}

std::vector<pf::IRef<GXProvider>> MusicController::providersForContextMenu() {
    pf::Ref<KRXDataObject> item = _contextMenuObjectOfSelectedRow();
    auto* players = MusicPlayersInterface::shared();
    if (!item || !players) return {};
    // The speaker settings entry is left out where parental controls lock that settings screen.
    bool melvira = true;
    // Without a parental control manager, or with access control off, the entry stays in the menu.
    if (auto* parental = GXParentalControlManagerInterface::shared(); parental && parental->accessControlEnabled())
        melvira = parental->computeAccessModeForApplianceWithCategoryIdentifier(kSettingsAppliance,
                                                                                 kMelviraSettingsCategory) != 1;
    // The provider keeps the callback and may outlive the screen. The weak reference turns a late
    // choice into nothing and does not hold the screen in memory.
    pf::Weak<MusicController> weakThis(this);
    pf::IRef<GXProvider> provider = players->contextMenuProviderForItem(item, melvira, [weakThis](const pf::Value& sender) {
        if (auto screen = weakThis.strongRef()) screen->_handleContextMenuSelection(sender);
    });
    if (!provider) return {};
    return {provider};
}

void MusicController::_handleContextMenuSelection(const pf::Value& sender) {
    // The row is looked up again when the choice is made, not remembered from when the menu was
    // built. If the selection has gone by then, the choice is dropped.
    pf::Ref<KRXDataObject> item = _contextMenuObjectOfSelectedRow();
    if (auto* players = MusicPlayersInterface::shared(); players && item)
        players->handleContextMenuSelection(item, sender, pf::Value(pf::Ref<pf::Object>(this)));
}

// Search and play.

std::optional<std::string> MusicController::textEntryHistoryClientForClientType(uint32_t clientType) {
    // The cloud type is compared as a whole and before the bit test, so it gets its own history
    // whatever bits it has. A type that fits neither gets no history client.
    if (clientType == kCloudClientType) return kCloudTextEntryClient;
    if (clientType & kSharedLibraryClientBit) return kLanshareTextEntryClient;
    return std::nullopt;
}

pf::Ref<GXController> MusicController::searchControllerForClient(const pf::Ref<KRXDataClient>& client, uint32_t clientType,
                                                                 const std::optional<std::string>&) {
    // The history follows the library's kind, not the caller's wish.
    return MusicSearchAgent::searchControllerForClient(client, clientType);
}

void MusicController::playResultsOfQuery(KRXDataQuery& query) {
    // The query must have run already, since this reads its results and submits nothing. Results
    // that are not items are left out, and an empty list ends here without a player.
    std::vector<pf::Ref<KRXDataItem>> items;
    for (const pf::Value& result : query.results().arrayValue())
        if (auto item = result.objectValueAs<KRXDataItem>()) items.push_back(item);
    auto* players = MusicPlayersInterface::shared();
    if (items.empty() || !players) return;
    pf::Ref<pf::Error> error;
    pf::Ref<GXMediaPlayer> player = players->playerForItems(-1, items, &error);
    // A failed player is logged with the item count and the error, and the screen stays as it is.
    if (!player) {
        _KRXLog(2, kLog, "no player for %@ items: %@", int64_t(items.size()), error);
        return;
    }
    // Shuffle and repeat are set before the player is presented, so it appears in the right mode.
    // The shuffle wish comes with the query, under kShuffleKey; the repeat mode comes from the
    // players.
    player->setShufflePlayback(query.objectForKey(kShuffleKey).boolValue());
    player->setRepeatMode(int32_t(players->musicRepeatMode()));
    players->presentPlayer(player);
}

void MusicController::installLibraryQueries() {
    // The static object lives until the program ends, so the shared pointer does not dangle, and
    // calling this again installs the same object.
    static LibraryQueries queries;
    MusicLibraryQueriesInterface::setShared(&queries);
}

// Collection lists.

MusicCollectionController::~MusicCollectionController() = default;

std::string MusicCollectionController::clientID() {
    // Made at the first call and kept. The lock makes sure that two threads asking first at the
    // same moment get the same ID, and the caller receives a copy that needs no lock.
    std::lock_guard<std::mutex> hold(_clientIDLock);
    if (!_clientID) _clientID = pf::UUID::random().UUIDString();
    return *_clientID;
}

void MusicCollectionController::controlWasActivated() {
    MusicController::controlWasActivated();
    // Registered under this controller's own ID after the base class is active. Each activation
    // needs its deactivation, or play/pause stays ignored for an ID that nobody else will remove.
    if (auto* app = GXApplicationInterface::shared()) app->registerIgnorePlayPauseForClient(true, clientID());
}

void MusicCollectionController::controlWasDeactivated() {
    // The reverse order of activation: the registration goes first, then the base class. It has to
    // use the same ID, which is why clientID() keeps the one it made.
    if (auto* app = GXApplicationInterface::shared()) app->unregisterIgnorePlayPauseForClient(clientID());
    MusicController::controlWasDeactivated();
}
