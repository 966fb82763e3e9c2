#pragma once

#include "music/MusicController.h"

#include <cstdint>
#include <optional>

// The genres of a library's songs, after a row that opens all artists; a genre opens the artists
// of that genre. Nothing here plays. Main thread.
class MusicGenresController : public MusicController {
public:
    static constexpr int32_t kHeaderCount = 1;

    static pf::Ref<MusicGenresController> allGenresControllerWithDataClient(pf::Ref<KRXDataClient> client,
                                                                           uint32_t clientType);
    MusicGenresController(pf::Ref<KRXDataClient> client, uint32_t clientType);

    pf::Ref<KRXDataQuery> newDataQuery() override;
    pf::Ref<KRXDataQuery> newPreviewQueryForIndexPath(const pf::IndexPath& path) override;
    pf::Ref<pf::Error> errorForNoContent() override;
    int32_t typeaheadSelectionOffset() const override { return kHeaderCount; }

    std::optional<int32_t> listNumberOfRowsInSection(GXListView&, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView&, const pf::IndexPath& path) override;
    std::optional<float> listHeightForItemAtIndexPath(GXListView&, const pf::IndexPath&) override;
    bool listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;

protected:
    ~MusicGenresController() override;
};
