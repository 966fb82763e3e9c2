#pragma once

#include "music/MusicController.h"

#include <cstdint>
#include <optional>
#include <string>

// Artists (all, or those of one genre) or composers of a music library, after a row that opens all
// albums and, for all artists, the artist search. An artist opens its albums, or its songs when it
// has one album; a composer opens its songs. Several artists without a name at the end of the
// results show as one. Main thread.
class MusicArtistsController : public MusicCollectionController {
public:
    enum Mode : int32_t { kArtistsMode = 0, kComposersMode = 1 };
    enum HeaderRow : int32_t { kAllAlbumsRow = 0, kSearchRow = 1 };

    static pf::Ref<MusicArtistsController> allArtistsControllerWithDataClient(pf::Ref<KRXDataClient> client,
                                                                             uint32_t clientType);
    static pf::Ref<MusicArtistsController> allComposersControllerWithDataClient(pf::Ref<KRXDataClient> client,
                                                                               uint32_t clientType);
    static pf::Ref<MusicArtistsController> artistsControllerByGenre(const std::optional<std::string>& genre,
                                                                   pf::Ref<KRXDataClient> client, uint32_t clientType);

    MusicArtistsController(pf::Ref<KRXDataClient> client, uint32_t clientType);

    int32_t mode() const { return _mode; }
    int32_t headerCount() const { return shouldShowSearch() ? 2 : 1; }
    bool shouldShowSearch() const override { return _mode == kArtistsMode && !_genre; }
    // The list as shown: the results, with a trailing run of "Unknown Artist" rows made one.
    const pf::Value& artistData();
    pf::Ref<KRXDataCollection> artistAtIndexPath(const pf::IndexPath& path);
    pf::Ref<KRXDataCollection> dataCollectionAtIndexPath(const pf::IndexPath& path) override;

    pf::Ref<KRXDataQuery> newDataQuery() override;
    bool dataQueryComplete(KRXDataQuery& query) override;
    pf::Ref<KRXDataQuery> newPreviewQueryForIndexPath(const pf::IndexPath& path) override;
    pf::Ref<KRXDataQuery> newPlayQueryForIndexPath(const pf::IndexPath& path) override;
    void playQueryComplete(KRXDataQuery& query) override { playResultsOfQuery(query); }
    pf::Ref<pf::Error> errorForNoContent() override;
    int32_t typeaheadSelectionOffset() const override { return headerCount(); }

    std::optional<int32_t> listNumberOfRowsInSection(GXListView&, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView&, const pf::IndexPath& path) override;
    std::optional<float> listHeightForItemAtIndexPath(GXListView&, const pf::IndexPath&) override;
    bool listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;

protected:
    ~MusicArtistsController() override;

private:
    void _setMode(int32_t mode) { _mode = mode; }
    bool _inRange(int32_t row);

    int32_t _mode = kArtistsMode;
    std::optional<std::string> _genre;
    pf::Value _artistData;
};
