#pragma once

#include "music/MusicController.h"

#include <cstdint>
#include <optional>
#include <string>

// Albums of a music library: all of them (of one genre), the compilations, the audiobooks, or one
// artist's (given as a collection, or by ID and looked up first). Header rows come first: one that
// plays or opens all songs of what is listed, and the album search where it applies; an album
// opens its songs. Known by ID, an artist with a single album is skipped: the screen replaces
// itself with that artist's songs. Main thread.
class MusicAlbumsController : public MusicCollectionController {
public:
    enum HeaderRow : int32_t { kAllSongsRow = 0, kSearchRow = 1 };

    static pf::Ref<MusicAlbumsController> allAlbumsControllerWithDataClient(pf::Ref<KRXDataClient> client,
                                                                           uint32_t clientType);
    static pf::Ref<MusicAlbumsController> allAlbumsControllerByGenre(const std::optional<std::string>& genre,
                                                                    pf::Ref<KRXDataClient> client, uint32_t clientType);
    static pf::Ref<MusicAlbumsController> allCompilationsControllerWithDataClient(pf::Ref<KRXDataClient> client,
                                                                                 uint32_t clientType);
    static pf::Ref<MusicAlbumsController> allAudiobooksControllerWithDataClient(pf::Ref<KRXDataClient> client,
                                                                               uint32_t clientType);
    static pf::Ref<MusicAlbumsController> albumsControllerForArtist(pf::Ref<KRXDataCollection> artist,
                                                                   const std::optional<std::string>& genre,
                                                                   pf::Ref<KRXDataClient> client, uint32_t clientType);
    static pf::Ref<MusicAlbumsController> albumsControllerForArtistID(pf::Value artistID, pf::Ref<KRXDataClient> client,
                                                                     uint32_t clientType);

    MusicAlbumsController(pf::Ref<KRXDataClient> client, uint32_t clientType);

    KRXDataCollection* artist() const { return _artist.get(); }
    const pf::Value& artistID() const { return _artistID; }
    KRXDataQuery* focusedItemQuery() const { return _focusedItemQuery.get(); }
    int32_t headerCount() const;
    bool shouldShowSearch() const override;
    // The album shown at a row; null for header rows.
    pf::Ref<KRXDataCollection> albumAtIndexPath(const pf::IndexPath& path) const;
    pf::Ref<KRXDataCollection> dataCollectionAtIndexPath(const pf::IndexPath& path) override;

    pf::Ref<KRXDataQuery> newPreDataQuery() override;
    bool preDataQueryComplete(const pf::Value& results) override;
    pf::Ref<KRXDataQuery> newDataQuery() override;
    pf::Ref<KRXDataQuery> newPreviewQueryForIndexPath(const pf::IndexPath& path) override;
    pf::Ref<KRXDataQuery> newPlayQueryForIndexPath(const pf::IndexPath& path) override;
    void playQueryComplete(KRXDataQuery& query) override { playResultsOfQuery(query); }
    pf::Ref<pf::Error> errorForNoContent() override;
    pf::Ref<GXControl> errorControlForQuery(KRXDataQuery& query) override;
    int32_t typeaheadSelectionOffset() const override { return headerCount(); }

    std::optional<int32_t> listNumberOfRowsInSection(GXListView&, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView&, const pf::IndexPath& path) override;
    std::optional<float> listHeightForItemAtIndexPath(GXListView&, const pf::IndexPath& path) override;
    bool listDidFocusItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    bool listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;

protected:
    ~MusicAlbumsController() override;

private:
    void _setDisplaysCompilationsOnly(bool only) { _displaysCompilationsOnly = only; }
    void _setDisplaysAudiobooksOnly(bool only) { _displaysAudiobooksOnly = only; }
    bool _isAllSongsRow(int32_t row) const { return row == kAllSongsRow && !_displaysAudiobooksOnly; }
    bool _isSearchRow(int32_t row) const { return row == kSearchRow && shouldShowSearch(); }
    bool _inRange(int32_t row) const;
    void _albumDetailQueryCompleteForAlbum(KRXDataQuery* query, const pf::Ref<KRXDataCollection>& album);
    void _setAlbumPreview(const pf::Ref<KRXDataCollection>& album);

    pf::Ref<KRXDataCollection> _artist;
    pf::Value _artistID;
    std::optional<std::string> _genre;
    bool _displaysCompilationsOnly = false;
    bool _displaysAudiobooksOnly = false;
    pf::Ref<KRXDataQuery> _focusedItemQuery;
    // The screen gave its place to the songs of an artist's only album.
    bool _replacedItself = false;
};
