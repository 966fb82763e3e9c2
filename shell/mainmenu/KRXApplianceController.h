#pragma once

#include "platform/foundation/KeyValueObserver.h"
#include "ui/controllers/GXViewController.h"
#include "ui/core/appliances/GXAppliance.h"

#include <vector>

class GXApplianceCategory;
class KRXMerchant;
class KRXNavigationBarController;
namespace pf {
class Notification;
}

// The screen of an appliance organised in categories: a navigation bar of the categories over the
// selected one's screen. It remembers the category shown when it is left and comes back to it,
// follows the appliance's category list, and shows the network alert instead while there is no
// network, cross-fading to the categories once the network returns. Main thread.
class KRXApplianceController final : public GXViewController, public pf::KeyValueObserver {
public:
    explicit KRXApplianceController(pf::IRef<GXAppliance> appliance);

    const pf::IRef<GXAppliance>& appliance() const { return _appliance; }
    void setAppliance(pf::IRef<GXAppliance> appliance) { _appliance = std::move(appliance); }
    KRXNavigationBarController* navigationBarController() const { return _navigationBarController.get(); }
    const std::vector<pf::Ref<GXApplianceCategory>>& applianceCategories() const { return _applianceCategories; }

    // The merchant of the appliance's channel; setting one changes nothing.
    pf::Ref<KRXMerchant> merchant() const;
    void setMerchant(pf::Ref<KRXMerchant>) {}

    void updateBoundCategories();
    pf::Ref<GXController> _controllerWithCategory(const pf::Ref<GXApplianceCategory>& category);
    void _installControllerView();
    void _networkStateChanged(pf::Notification* notification);

    void layoutSubcontrols() override;
    void wasPopped() override;
    // The screen shows the network alert itself.
    bool isNetworkDependent() override { return false; }
    void observeValueForKeyPathOfObjectChangeContext(const std::string& keyPath, pf::Object* object,
                                                     const pf::Value& change, void* context) override;

private:
    ~KRXApplianceController() override;

    pf::Ref<KRXNavigationBarController> _navigationBarController;
    std::vector<pf::Ref<GXApplianceCategory>> _applianceCategories;
    pf::IRef<GXAppliance> _appliance;
    pf::KeyValueObserving* _observedAppliance = nullptr;
};
