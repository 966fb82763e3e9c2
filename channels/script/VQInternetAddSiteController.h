#pragma once

#include "channels/script/KRXAddSiteEntry.h"
#include "ui/controllers/GXViewController.h"
#include "ui/lists/GXListView.h"

#include <vector>

class GXMediaMenuView;
class KRXBindingAdaptor;
class KRXImage;

// The Add Site Manager, the root screen of the "internet-add-site" channel: "Add New Site" over
// the sites the user added, each with a trash can on its focused row. Selecting a site edits it.
// Leaving the manager restarts the shell so that the channels of the new list are built.
// Main thread.
class VQInternetAddSiteController final : public GXViewController, public GXListViewDataSource, public GXListViewDelegate {
public:
    // Registers the manager as the channel's root screen and installs the site list service.
    static void installStartupService();

    VQInternetAddSiteController();

    GXMediaMenuView* addSiteListViewControl() const { return _addSiteListViewControl.get(); }
    const std::vector<pf::Ref<KRXAddSiteEntry>>& currentSiteData() const { return _currentSiteData; }
    KRXImage* trashCanImage() const { return _trashCanImage.get(); }

    void loadSiteData();
    void createMediaMenuView();
    void wasExhumed() override;
    // Leaving with Menu or Top Menu restarts the shell.
    void wasPopped() override;
    bool gxEventAction(GXEvent& event) override;

    // GXListViewDataSource
    std::optional<int32_t> numberOfSectionsInList(GXListView& list) override;
    std::optional<int32_t> listNumberOfRowsInSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listSectionHeaderForSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView& list, const pf::IndexPath& path) override;
    // GXListViewDelegate
    std::optional<float> listHeightForItemAtIndexPath(GXListView& list, const pf::IndexPath& path) override;
    std::optional<float> listHeightForSectionHeader(GXListView& list, int32_t section) override;
    bool listDidFocusItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    bool listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;

private:
    ~VQInternetAddSiteController() override;
    pf::Ref<GXControl> siteRow(const pf::Ref<KRXAddSiteEntry>& site);

    pf::Ref<GXMediaMenuView> _addSiteListViewControl;
    std::vector<pf::Ref<KRXAddSiteEntry>> _currentSiteData;
    pf::Ref<KRXImage> _trashCanImage;
    std::vector<pf::Ref<KRXBindingAdaptor>> _rowBindings;
    bool _userIsLeaving = false;
};
