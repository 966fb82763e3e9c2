#pragma once

#include "music/MusicController.h"

#include <cstdint>
#include <optional>
#include <string>

class KRXDataType;
namespace pf {
class Notification;
}

// The playable items of a music library: the songs of an album (or of an album known by its ID),
// of an artist, a composer, a genre, a playlist or the whole library, the compilation tracks, the
// music videos of one artist or of the library, and the parts of an audiobook. It is where a song
// is finally played or queued, and it shows which song plays now. Three sections: a shuffle row
// (more than one item, not an audiobook), a search row (lists not narrowed to one collection),
// then the items. Main thread.
class MusicItemsController : public MusicController {
public:
    static constexpr const char* kShuffleItemID = "shuffleMenuItem";
    static constexpr const char* kSearchItemID = "searchMenuItem";
    enum Section : int32_t { kShuffleSection = 0, kSearchSection = 1, kItemsSection = 2 };

    static pf::Ref<MusicItemsController> allSongsControllerWithDataClient(pf::Ref<KRXDataClient> client,
                                                                         uint32_t clientType);
    static pf::Ref<MusicItemsController> allSongsControllerByGenre(const std::optional<std::string>& genre,
                                                                  bool compilationsOnly, pf::Ref<KRXDataClient> client,
                                                                  uint32_t clientType);
    static pf::Ref<MusicItemsController> allMusicVideosControllerWithDataClient(pf::Ref<KRXDataClient> client,
                                                                               uint32_t clientType);
    static pf::Ref<MusicItemsController> songsControllerForAlbum(pf::Ref<KRXDataCollection> album,
                                                                const std::optional<std::string>& genre,
                                                                bool compilationsOnly, pf::Ref<KRXDataClient> client,
                                                                uint32_t clientType);
    static pf::Ref<MusicItemsController> songsControllerForArtist(pf::Ref<KRXDataCollection> artist,
                                                                 const std::optional<std::string>& genre,
                                                                 pf::Ref<KRXDataClient> client, uint32_t clientType);
    static pf::Ref<MusicItemsController> songsControllerForAlbumWithID(pf::Value albumID, pf::Ref<KRXDataClient> client,
                                                                      uint32_t clientType);
    static pf::Ref<MusicItemsController> songsControllerForComposer(pf::Ref<KRXDataCollection> composer,
                                                                   pf::Ref<KRXDataClient> client, uint32_t clientType);
    static pf::Ref<MusicItemsController> songsControllerForPlaylist(pf::Ref<KRXDataCollection> playlist,
                                                                   pf::Ref<KRXDataClient> client, uint32_t clientType);
    static pf::Ref<MusicItemsController> musicVideosControllerForArtist(pf::Ref<KRXDataCollection> artist,
                                                                       pf::Ref<KRXDataClient> client,
                                                                       uint32_t clientType);
    static pf::Ref<MusicItemsController> audiobooksControllerForAlbum(pf::Ref<KRXDataCollection> album,
                                                                     pf::Ref<KRXDataClient> client, uint32_t clientType);
    // A song playlist's items; null for any other media type.
    static pf::Ref<GXController> controllerForKRXMediaType(const pf::Ref<KRXDataType>& mediaType,
                                                           const pf::Ref<KRXDataCollection>& collection,
                                                           const pf::Ref<KRXDataClient>& client, uint32_t clientType,
                                                           bool playAllItems);

    // The plain list of the base (the all-music-videos screen); the makers above narrow it.
    MusicItemsController(pf::Ref<KRXDataClient> client, uint32_t clientType);

    void setSortItemsByName(bool sort) { _sortItemsByName = sort; }
    bool sortItemsByName() const { return _sortItemsByName; }
    KRXDataCollection* album() const { return _album.get(); }
    const pf::Value& albumID() const { return _albumID; }
    bool shuffleEnabled() const;
    bool shouldShowSearch() const override;

    // The queries'.
    pf::Ref<KRXDataQuery> newPreDataQuery() override;
    bool preDataQueryComplete(const pf::Value& results) override;
    pf::Ref<KRXDataQuery> newDataQuery() override;
    pf::Ref<pf::Error> errorForNoContent() override;
    pf::Ref<KRXDataItem> dataItemAtIndexPath(const pf::IndexPath& path) override;
    pf::Ref<pf::IndexPath> indexPathForDataItem(KRXDataItem& item) override;
    int32_t typeaheadSelectionOffset() const override;

    // The list's.
    std::optional<int32_t> numberOfSectionsInList(GXListView&) override { return 3; }
    std::optional<int32_t> listNumberOfRowsInSection(GXListView&, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView&, const pf::IndexPath& path) override;
    std::optional<float> listHeightForItemAtIndexPath(GXListView&, const pf::IndexPath& path) override;
    std::optional<std::string> listItemIDForIndexPath(GXListView&, const pf::IndexPath& path) override;
    std::optional<pf::Ref<pf::IndexPath>> listIndexPathForItemID(GXListView&, const std::string& itemID) override;
    bool listDidFocusItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    bool listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    bool listDidPlayItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;

    void wasExhumed() override;

protected:
    ~MusicItemsController() override;

private:
    // The screens narrowed to something are depth limited and follow the audio player.
    void _narrowed();
    void _registerForPlayerNotifications();
    void _playerUpdated(pf::Notification* notification);
    void _setPreviewForMedia(const pf::Ref<KRXDataObject>& object);
    void _playShuffled();
    void _playItemAtRow(int32_t row);
    // Where the list's songs start playing: the one place that hands them to a player.
    void _playItemsFromIndex(int64_t index, bool shuffle);
    void _reloadList();
    size_t _itemCount() const;
    pf::Ref<KRXDataItem> _itemAt(size_t index) const;

    pf::Ref<KRXDataCollection> _album, _artist, _musicVideoArtist, _composer, _playlist;
    std::optional<std::string> _genre;
    pf::Value _albumID;
    bool _displaysMusicVideosOnly = false;
    bool _displayAudiobooksOnly = false;
    bool _displayCompilationTracksOnly = false;
    bool _sortItemsByName = false;
    bool _refreshList = false;
    pf::Ref<KRXDataQuery> _albumDetailQuery;
};
