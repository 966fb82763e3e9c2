#pragma once

#include "ui/controllers/GXViewController.h"
#include "ui/lists/GXListView.h"

class GXMediaMenuView;
class GXMenuItem;
class SETTINGSAppliance;
class SettingsPreviewView;
namespace pf {
class Notification;
}

// The root list of Settings: one row per category of the appliance, under the appliance's name,
// beside the product picture. The store row shows the signed-in store account and follows it;
// the cloud-account row shows the cloud account. A row opens its screen through the appliance
// manager (which applies parental controls), or runs its category's action. Main thread.
class SETTINGSApplianceController final : public GXViewController,
                                          public GXListViewDataSource,
                                          public GXListViewDelegate {
public:
    explicit SETTINGSApplianceController(pf::Ref<SETTINGSAppliance> appliance);

    const pf::Ref<SETTINGSAppliance>& appliance() const { return _appliance; }
    void setAppliance(pf::Ref<SETTINGSAppliance> appliance);
    GXMediaMenuView* menuView() const { return _menuView.get(); }
    SettingsPreviewView* preview() const { return _preview.get(); }

    // GXListViewDataSource
    std::optional<int32_t> listNumberOfRowsInSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView& list, const pf::IndexPath& path) override;
    // GXListViewDelegate
    bool listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;

    void _applianceCategoriesChanged(pf::Notification* notification);
    void _halvernAccountActivity(pf::Notification* notification);

private:
    ~SETTINGSApplianceController() override;

    void _storeAccountActivity(pf::Notification* notification);
    void observeAppliance();
    void reloadList();

    pf::Ref<SETTINGSAppliance> _appliance;
    pf::Ref<GXMediaMenuView> _menuView;
    pf::Ref<SettingsPreviewView> _preview;
    // The store row on screen, whose right-hand text follows the store account.
    pf::Weak<GXMenuItem> _storeRow;
    pf::Ref<pf::Object> _halvernObservation;
};
