#pragma once

#include "music/MusicController.h"

#include <cstdint>
#include <optional>

// The artists of a library's music videos, after a row that plays every video shuffled and a row
// that lists them all; an artist opens that artist's videos. Main thread.
class MusicVideosController : public MusicController {
public:
    static constexpr int32_t kHeaderCount = 2;
    enum HeaderRow : int32_t { kShuffleVideosRow = 0, kAllMusicVideosRow = 1 };

    static pf::Ref<MusicVideosController> musicVideoArtistsControllerWithDataClient(pf::Ref<KRXDataClient> client,
                                                                                   uint32_t clientType);
    MusicVideosController(pf::Ref<KRXDataClient> client, uint32_t clientType);

    pf::Ref<KRXDataQuery> newDataQuery() override;
    pf::Ref<KRXDataQuery> newPreviewQueryForIndexPath(const pf::IndexPath& path) override;
    pf::Ref<KRXDataQuery> newPlayQueryForIndexPath(const pf::IndexPath& path) override;
    void playQueryComplete(KRXDataQuery& query) override { playResultsOfQuery(query); }
    pf::Ref<pf::Error> errorForNoContent() override;
    int32_t typeaheadSelectionOffset() const override { return kHeaderCount; }

    std::optional<int32_t> listNumberOfRowsInSection(GXListView&, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView&, const pf::IndexPath& path) override;
    std::optional<float> listHeightForItemAtIndexPath(GXListView&, const pf::IndexPath&) override;
    bool listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;

protected:
    ~MusicVideosController() override;
};
