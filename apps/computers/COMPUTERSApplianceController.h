#pragma once

#include "ui/controllers/GXViewController.h"
#include "ui/lists/GXListView.h"

#include <string>
#include <vector>

class COMPUTERSAppliance;
class GXMediaMenuView;
namespace pf {
class Notification;
}

// The Computers root screen: the list of the shared libraries (the appliance's categories), each
// opening its library; with exactly one library it opens that library at once and, when the user
// comes back, leaves the stack. With none it shows why (no network, none shared); with Lanshare
// off and no account it opens the account screen first. The list keeps its selection across
// reloads by the library's key. Main thread.
class COMPUTERSApplianceController final : public GXViewController,
                                           public GXListViewDataSource,
                                           public GXListViewDelegate {
public:
    explicit COMPUTERSApplianceController(pf::Ref<COMPUTERSAppliance> appliance);

    const pf::Ref<COMPUTERSAppliance>& appliance() const { return _appliance; }
    // The list while it is the view, else null.
    GXMediaMenuView* menuView() const { return _computersListed ? _menuView.get() : nullptr; }

    void wasPushed() override;
    void wasExhumed() override;

    // GXListViewDataSource
    std::optional<int32_t> listNumberOfRowsInSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView& list, const pf::IndexPath& path) override;
    std::optional<std::string> listItemIDForIndexPath(GXListView& list, const pf::IndexPath& path) override;
    std::optional<pf::Ref<pf::IndexPath>> listIndexPathForItemID(GXListView& list, const std::string& itemID) override;
    // GXListViewDelegate
    bool listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;

    void _lanshareServersChanged(pf::Notification* notification);

private:
    ~COMPUTERSApplianceController() override;

    void _selectView();
    void showAlert(const std::string& title, const std::string& secondaryText);
    void removeSelfSoon();

    pf::Ref<COMPUTERSAppliance> _appliance;
    pf::Ref<GXMediaMenuView> _menuView;
    // The keys of the rows the list shows, until its next reload.
    std::vector<std::string> _listedIDs;
    bool _computersListed = false;
    bool _viewSelectedOnce = false;
};
