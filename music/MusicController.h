#pragma once

#include "platform/base/Value.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataQueryFilter.h"
#include "platform/services/KRXLibraryDataClient.h"
#include "ui/controllers/GXDataQueryController.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

class GXMenuItem;
class KRXDataClient;
class KRXDataCollection;
class KRXDataItem;
class KRXDataObject;

// The base of every screen that lists part of a music library, and the one vocabulary in which
// the shell asks a library for music: every list, the play queue, the remote-control handlers and
// the top shelves build their queries with the class operations below, so that the same filters
// and properties apply everywhere. Queries whose names begin with new are the caller's.
// Main thread.
class MusicController : public GXDataQueryController {
public:
    // The artist collection of songs without an artist, as the data clients name it.
    static constexpr const char* kUnknownArtistName = kKRXDataUnknownArtistName;
    // A play query's wish for shuffled playback (a boolean).
    static constexpr const char* kShuffleKey = "shuffle";
    // Set on an album once its detailed properties were asked for and merged.
    static constexpr const char* kAlbumDetailMarker = "Album Detailed Data In Flight or Already Retrieved";
    // Nested music screens share one depth limit on the stack.
    static constexpr int32_t kMaxDepth = 7;
    static constexpr const char* kDepthLimitLabel = "kMusicRelatedMaxDepthLimitLabel";
    // The cloud library's client type (tested for equality) and a shared library's bit.
    static constexpr uint32_t kCloudClientType = 32;
    static constexpr uint32_t kSharedLibraryClientBit = 2;
    static constexpr const char* kCloudTextEntryClient = "com.zelto.vimmera.cloudlibrarymusic";
    static constexpr const char* kLanshareTextEntryClient = "com.zelto.vimmera.lansharemusic";

    MusicController(pf::Ref<KRXDataClient> dataClient, uint32_t dataClientType);

    // Filters. A null query is left alone.
    static void addLumoraLPFilterToQuery(KRXDataQuery* query);
    static void addGenreToQuery(const std::optional<std::string>& genre, KRXDataQuery* query);
    static pf::Ref<KRXDataQueryFilter> songsAndMusicVideosFilterWithAudiobook(bool audiobooks);

    // Queries.
    static pf::Ref<KRXDataQuery> newSongsQueryForArtist(const KRXDataCollection* artist);
    static pf::Ref<KRXDataQuery> newSongsQuery() { return newSongsQueryForArtist(nullptr); }
    static pf::Ref<KRXDataQuery> newSongsQueryForAlbumID(const pf::Value& albumID);
    static pf::Ref<KRXDataQuery> newSongsQueryForComposer(const KRXDataCollection& composer);
    static pf::Ref<KRXDataQuery> newSongsQueryWithProperties();
    static pf::Ref<KRXDataQuery> newSongsQueryWithPropertiesForArtist(const KRXDataCollection* artist);
    static pf::Ref<KRXDataQuery> newSongsQueryWithPropertiesForComposer(const KRXDataCollection& composer);
    static pf::Ref<KRXDataQuery> newSongsQueryWithPropertiesForAlbumID(const pf::Value& albumID);
    static pf::Ref<KRXDataQuery> newAudiobooksQueryWithProperties(bool properties);
    static pf::Ref<KRXDataQuery> newMusicVideosQueryWithProperties(bool properties);
    static pf::Ref<KRXDataQuery> newMusicVideosQueryWithPropertiesForArtistID(const pf::Value& artistID);
    static pf::Ref<KRXDataQuery> newPlaylistsQueryWithProperties(bool properties);
    static pf::Ref<KRXDataQuery> newItemsQueryForAlbum(const KRXDataCollection& album);
    // Null when the playlist has no playlist ID.
    static pf::Ref<KRXDataQuery> newItemsQueryForPlaylist(const KRXDataCollection& playlist);
    static void addPropertiesForSongsQuery(KRXDataQuery* query);
    static void addPropertiesForAlbumQueryWithDetailedData(KRXDataQuery* query, bool detailed);
    // Fetches the album's detailed properties once per album object and merges them into it. The
    // handler is always called: at once with null when the album was already asked for, else
    // with the finished query (results or not). Answers the submitted query, or null.
    static pf::Ref<KRXDataQuery> addDetailedPropertiesIfNeededToAlbum(
        const pf::Ref<KRXDataCollection>& album, const pf::Ref<KRXDataClient>& client,
        std::function<void(KRXDataQuery*)> handler);

    // Rows and previews.
    static pf::Ref<GXMenuItem> songMenuItemForSong(const pf::Ref<KRXDataItem>& song, bool displaysArtist = true,
                                                   bool displaySpeakerIfPlaying = true);
    static pf::Ref<GXMenuItem> artistMenuItemForArtist(const KRXDataCollection& artist);
    static pf::Ref<GXMenuItem> albumMenuItemForAlbum(const pf::Ref<KRXDataCollection>& album,
                                                     bool displaysArtistName = true);
    static pf::Ref<GXMenuItem> playlistMenuItemForPlaylist(const pf::Ref<KRXDataCollection>& playlist);
    // Into the given metadata preview (reset first), or a new one.
    static pf::Ref<GXControl> previewForMediaItem(const pf::Ref<KRXDataItem>& item, pf::Ref<GXControl> preview);
    static pf::Ref<GXControl> previewForAlbum(const pf::Ref<KRXDataCollection>& album, pf::Ref<GXControl> preview);

    // The search history client of a library kind, whatever a caller asks for: the cloud's for
    // the cloud library, the shared libraries' for a shared one, none for others.
    static std::optional<std::string> textEntryHistoryClientForClientType(uint32_t clientType);
    // The music search screen over the library.
    pf::Ref<GXController> searchControllerForClient(const pf::Ref<KRXDataClient>& client, uint32_t clientType,
                                                    const std::optional<std::string>& textEntryClient);
    virtual bool shouldShowSearch() const { return true; }

    // The collection a row stands for (an album, artist or playlist), for the rows that have no
    // data item of their own; none by default.
    virtual pf::Ref<KRXDataCollection> dataCollectionAtIndexPath(const pf::IndexPath& path);
    // The music context menu of the selected row's item, or else of its collection; none without
    // either.
    std::vector<pf::IRef<GXProvider>> providersForContextMenu() override;
    pf::IRef<GXProvider> cancelProviderForContextMenu() override { return nullptr; }
    void _handleContextMenuSelection(const pf::Value& sender);

private:
    pf::Ref<KRXDataObject> _contextMenuObjectOfSelectedRow();

public:

    // The play completion the music lists share: the results played (shuffled when the query
    // asked for it) with the user's repeat mode, and the player presented; nothing without results.
    static void playResultsOfQuery(KRXDataQuery& query);

    // Makes these builders the music library's query vocabulary (MusicLibraryQueriesInterface).
    static void installLibraryQueries();

protected:
    ~MusicController() override;
};

// The base of the screens that list collections (albums, artists, playlists): while one is the
// active screen, the application's Play/Pause stands aside so that the button plays the focused
// collection.
class MusicCollectionController : public MusicController {
public:
    using MusicController::MusicController;

    // Made on first use, then the same for the screen's life.
    std::string clientID();

    void controlWasActivated() override;
    void controlWasDeactivated() override;

protected:
    ~MusicCollectionController() override;

private:
    std::mutex _clientIDLock;
    std::optional<std::string> _clientID;
};
