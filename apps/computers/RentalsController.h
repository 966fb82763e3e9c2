#pragma once

#include "ui/controllers/GXDataQueryController.h"

#include <cstdint>
#include <optional>

// A shared library's movie and TV-episode rentals, grouped by the date they were added, each row
// with the time it expires on the right; the focused rental is previewed as a movie is, and
// choosing or playing one plays it. One section; the rows are the results in their order.
// Main thread.
class RentalsController final : public GXDataQueryController {
public:
    static constexpr int32_t kNoContentError = 300;

    RentalsController(pf::Ref<KRXDataClient> client, uint32_t clientType);

    // When the rental stops playing: the end of the viewing period once viewing has started and
    // that comes first, else the end of the rental period; none without a rental start.
    static std::optional<pf::Date> expiryDateOfRental(const KRXDataItem& item);

    pf::Ref<KRXDataQuery> newDataQuery() override;
    pf::Ref<pf::Error> errorForNoContent() override;
    pf::Ref<pf::IndexPath> indexPathForDataItem(KRXDataItem& item) override;
    pf::Ref<KRXDataItem> dataItemAtIndexPath(const pf::IndexPath& path) override;

    std::optional<int32_t> numberOfSectionsInList(GXListView&) override { return 1; }
    std::optional<int32_t> listNumberOfRowsInSection(GXListView&, int32_t) override;
    std::optional<float> listHeightForItemAtIndexPath(GXListView&, const pf::IndexPath&) override;
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView&, const pf::IndexPath& path) override;
    bool listDidFocusItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    bool listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    bool listDidPlayItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;

private:
    ~RentalsController() override;
    bool _play(const pf::IndexPath* path);
};
