#pragma once

#include "apps/computers/VideoController.h"
#include "platform/services/KRXImage.h"
#include "ui/controls/GXTabControl.h"

#include <cstdint>
#include <optional>
#include <string>

class KRXDataType;

// A shared library's movies or home videos. The form the content menu opens has the tabs
// Unwatched, By Name and By Genre and opens on the tab last left for its media type; By Genre
// lists the genres with their counts and opens one genre's list; a playlist opens as a list of
// its items played as a track list. The preview shows the focused title's artwork and metadata,
// or a genre's artwork collage. Choosing a title plays it; marking one watched in the Unwatched
// tab takes its row away. Main thread.
class MoviesController final : public VideoController, public GXTabControlDelegate {
public:
    enum TabKind : uint32_t { kByGenre = 0, kByName = 1, kUnwatched = 2 };

    // Null for a media type other than movies and home videos.
    static pf::Ref<MoviesController> moviesControllerWithMediaType(const pf::Ref<KRXDataType>& mediaType,
                                                                   pf::Ref<KRXDataClient> client, uint32_t clientType);
    // Null as well for no collection or an empty one.
    static pf::Ref<MoviesController> moviesControllerForCollection(const pf::Ref<KRXDataCollection>& collection,
                                                                   const pf::Ref<KRXDataType>& mediaType,
                                                                   pf::Ref<KRXDataClient> client, uint32_t clientType);
    static pf::Ref<MoviesController> moviesControllerForGenreName(const std::string& genre,
                                                                  const pf::Ref<KRXDataType>& mediaType,
                                                                  pf::Ref<KRXDataClient> client, uint32_t clientType);
    // What a playlists list opens a movie playlist with (the play-all flag is not used).
    static pf::Ref<GXController> controllerForKRXMediaType(const pf::Ref<KRXDataType>& mediaType,
                                                           const pf::Ref<KRXDataCollection>& collection,
                                                           const pf::Ref<KRXDataClient>& client, uint32_t clientType,
                                                           bool playAllItems);

    MoviesController(pf::Ref<KRXDataType> mediaType, pf::Ref<KRXDataClient> client, uint32_t clientType);

    KRXDataType* mediaType() const { return _mediaType.get(); }
    const std::string& tabControlItemPreferenceKey() const { return _tabControlItemPreferenceKey; }
    const std::string& listTitleLocalizationKey() const { return _listTitleLocalizationKey; }
    bool showsGenreList() const { return _showGenreList; }
    bool showsUnwatchedItemsOnly() const { return _showUnwatchedItemsOnly; }

    pf::Ref<KRXDataQuery> newDataQuery() override;
    bool dataQueryComplete(KRXDataQuery& query) override;
    pf::Ref<KRXDataQuery> newPreviewQueryForIndexPath(const pf::IndexPath& path) override;
    pf::Ref<pf::Error> errorForNoContent() override;
    pf::Ref<KRXDataItem> dataItemAtIndexPath(const pf::IndexPath& path) override;
    pf::Value rowObjectAtIndexPath(const pf::IndexPath& path) override;
    pf::Value currentItems() override;

    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView&, const pf::IndexPath& path) override;
    bool listDidFocusItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    bool listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    bool listDidPlayItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;

    void tabControlWillSelectTabItem(GXTabControl& tabControl, GXTabControlItem& item) override;
    void tabControlDidSelectTabItem(GXTabControl& tabControl, GXTabControlItem& item) override;
    // Left empty on the box: the tabs are made once with the screen and never change.
    void tabControlDidChangeNumberOfTabItems(GXTabControl&) override {}

    void wasPopped() override;

    // The genre names in display order (titles without genre last, under the unknown-genre text).
    pf::Value _genreData();
    TabKind _lastSelectedTabControlItemKind() const;
    TabKind _currentlySelectedTabControlItemKind() const;

private:
    ~MoviesController() override;
    static bool acceptsMediaType(const KRXDataType* type);
    void _updateDisplayPlaylists();
    void _updatePreviewForMediaItemInMediaItems(const pf::Ref<KRXDataItem>& item, const pf::Value& items);
    void _mediaItemPropertySet(pf::Notification* notification);
    pf::Value& _unwatchedItems();
    void _dropCaches();
    pf::Value genreItems(const std::string& genre) const;
    bool _playRow(const pf::IndexPath& path);

    pf::Ref<KRXDataType> _mediaType;
    std::string _tabControlItemPreferenceKey, _listTitleLocalizationKey, _numberOfMoviesInGenreLocalizationKey,
        _oneMovieInGenreLocalizationKey;
    bool _showGenreList = false;
    bool _showUnwatchedItemsOnly = false;
    bool _showMoviesInSpecificGenre = false;
    std::string _genreName;
    pf::Value _unwatchedItemsCache;
    pf::Value _genreNameToMoviesDict;
    pf::Value _genresSortedByName;
};
