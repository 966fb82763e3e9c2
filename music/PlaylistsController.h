#pragma once

#include "music/MusicController.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>

class KRXDataCollection;
class KRXDataType;

// The playlists of one library for one media type (music, movies, TV shows, podcasts, Lumora U),
// one folder level at a time: folders open a further list one level down, other playlists open
// their items with the screen the creator names for the media type. At the top of the music
// playlists a row opens the Merrow screen. Main thread.
class PlaylistsController : public MusicCollectionController {
public:
    // The screen that lists a playlist's items (playAllItems: Play there plays the whole list).
    using MediaTypeControllerMaker = pf::Ref<GXController> (*)(const pf::Ref<KRXDataType>& mediaType,
                                                               const pf::Ref<KRXDataCollection>& playlist,
                                                               const pf::Ref<KRXDataClient>& client,
                                                               uint32_t clientType, bool playAllItems);
    // The number a listed playlist's row shows: its items, or a folder's direct children.
    static constexpr const char* kItemCountKey = "PrivatePlaylistItemCount";
    static constexpr const char* kMerrowItemID = "Merrow";
    static constexpr float kRowHeight = 75;
    static constexpr float kMerrowIconHeightFactor = 0.555555f;

    // The top level.
    static pf::Ref<PlaylistsController> playlistsControllerWithDataClient(pf::Ref<KRXDataClient> client,
                                                                          uint32_t clientType,
                                                                          pf::Ref<KRXDataType> mediaType,
                                                                          MediaTypeControllerMaker maker);
    // Media type: the song type when none is given. Folder: none at the top level.
    PlaylistsController(pf::Ref<KRXDataType> mediaType, pf::Ref<KRXDataCollection> folder,
                        pf::Ref<KRXDataClient> client, uint32_t clientType, MediaTypeControllerMaker maker);

    // What opens a music playlist's songs.
    static pf::Ref<GXController> musicItemsControllerForPlaylist(const pf::Ref<KRXDataType>& mediaType,
                                                                 const pf::Ref<KRXDataCollection>& playlist,
                                                                 const pf::Ref<KRXDataClient>& client,
                                                                 uint32_t clientType, bool playAllItems);

    const pf::Ref<KRXDataType>& mediaTypeForQuery() const { return _mediaTypeForQuery; }
    KRXDataCollection* folder() const { return _folder.get(); }
    // The rows of the second section, in order.
    const pf::Value& filteredPlaylists() const { return _filteredPlaylists; }
    bool showsMerrowRow() const;
    pf::Ref<KRXDataCollection> playlistAtIndexPath(const pf::IndexPath& path) const;
    pf::Ref<KRXDataCollection> dataCollectionAtIndexPath(const pf::IndexPath& path) override;
    pf::Ref<KRXDataQueryFilter> filterForCurrentMediaType() const;

    // The queries'.
    pf::Ref<KRXDataQuery> newDataQuery() override;
    bool dataQueryComplete(KRXDataQuery& query) override;
    pf::Ref<pf::Error> errorForNoContent() override;
    pf::Ref<KRXDataQuery> newPreviewQueryForIndexPath(const pf::IndexPath& path) override;
    pf::Ref<KRXDataQuery> newPlayQueryForIndexPath(const pf::IndexPath& path) override;
    void playQueryComplete(KRXDataQuery& query) override;
    std::vector<pf::IRef<GXProvider>> providersForContextMenu() override;

    // The list's.
    std::optional<int32_t> numberOfSectionsInList(GXListView&) override { return 2; }
    std::optional<int32_t> listNumberOfRowsInSection(GXListView&, int32_t section) override;
    std::optional<float> listHeightForItemAtIndexPath(GXListView&, const pf::IndexPath&) override;
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView&, const pf::IndexPath& path) override;
    bool listDidFocusItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    bool listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    bool listDidPlayItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    std::optional<std::string> listItemIDForIndexPath(GXListView&, const pf::IndexPath& path) override;
    std::optional<pf::Ref<pf::IndexPath>> listIndexPathForItemID(GXListView&, const std::string& itemID) override;
    int32_t typeaheadSelectionOffset() const override;
    bool typeaheadPhraseAccumulatorPhraseChanged(GXTypeaheadPhraseAccumulator& accumulator,
                                                 const std::optional<std::string>& phrase) override;

    // The playlists a level shows, from the library's answer in tree order (each folder followed
    // by everything inside it); each listed one carries kItemCountKey.
    static pf::Value cloudPlaylistsForFolder(const pf::Value& results, const KRXDataCollection* folder);
    static pf::Value sharedPlaylistsForFolder(const pf::Value& results, const KRXDataCollection* folder,
                                              bool dropUnlistedKinds);

protected:
    ~PlaylistsController() override;

private:
    bool _isCloud() const;
    bool _merrowEnabled() const;
    void _openMerrow();

    pf::Ref<KRXDataType> _mediaTypeForQuery;
    pf::Ref<KRXDataCollection> _folder;
    MediaTypeControllerMaker _mediaTypeControllerClass;
    pf::Value _filteredPlaylists = pf::Value::array();
};
