#pragma once

#include "ui/controllers/GXDataQueryController.h"

#include <vector>

class KRXDataCollection;
class GXProvider;

// The stations of one internet-radio genre, as the genre's stations reply gave them: one row per
// station with the now-playing mark on the one the audio player holds; focus previews the station's
// genre and description, Select and Play play the list from that station. It asks the data client
// nothing of its own. Main thread.
class VQInternetRadioGenreController final : public GXDataQueryController {
public:
    // None without a genre.
    static pf::Ref<VQInternetRadioGenreController> menuForRadioCategoryStations(
        pf::Ref<KRXDataCollection> category, std::vector<pf::Ref<KRXDataItem>> stations);

    VQInternetRadioGenreController(pf::Ref<KRXDataCollection> category, std::vector<pf::Ref<KRXDataItem>> stations);

    KRXDataCollection* radioCategory() const { return _radioCategory.get(); }
    const std::vector<pf::Ref<KRXDataItem>>& stations() const { return _stations; }

    pf::Ref<KRXDataQuery> newPreviewQueryForIndexPath(const pf::IndexPath&) override { return nullptr; }
    pf::Ref<KRXDataItem> dataItemAtIndexPath(const pf::IndexPath& path) override;
    std::optional<int32_t> numberOfSectionsInList(GXListView&) override { return 1; }
    std::optional<int32_t> listNumberOfRowsInSection(GXListView&, int32_t) override;
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView&, const pf::IndexPath& path) override;
    bool listDidFocusItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    bool listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    bool listDidPlayItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    std::string accessibilityScreenContent() const override;
    std::vector<pf::IRef<GXProvider>> providersForContextMenu() override;
    pf::IRef<GXProvider> cancelProviderForContextMenu() override { return nullptr; }

    void _handleContextMenuSelection(const pf::Value& sender);
    void _playerStateChanged(pf::Notification* notification);

private:
    ~VQInternetRadioGenreController() override;
    bool _inRange(const pf::IndexPath* path) const;
    std::string _categoryName() const;

    pf::Ref<KRXDataCollection> _radioCategory;
    std::vector<pf::Ref<KRXDataItem>> _stations;
};
