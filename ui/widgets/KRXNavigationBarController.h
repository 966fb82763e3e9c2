#pragma once

#include "ui/controllers/GXViewController.h"
#include "ui/widgets/KRXNavigationBarPresentationView.h"

#include <vector>

class GXControllerStack;
namespace pf {
class Notification;
}

// A screen whose navigation bar lists view controllers; committing one in the
// bar shows its view below the bar, through a controller stack of the screen's
// own.
class KRXNavigationBarController : public GXViewController,
                                   public KRXNavigationBarPresentationViewDelegate {
public:
    KRXNavigationBarController() = default;

    KRXNavigationBarPresentationView* view();
    KRXNavigationBar* navigationBar();
    GXControllerStack* controllerStack() const { return _controllerStack.get(); }

    const std::vector<pf::Ref<GXController>>& viewControllers() const { return _viewControllers; }
    void setViewControllers(std::vector<pf::Ref<GXController>> controllers);
    GXController* selectedViewController() const { return _selectedViewController.get(); }
    void setSelectedViewController(pf::Ref<GXController> controller);
    bool isNavigationBarHidden() const { return _navigationBarHidden; }
    // Observable as "navigationBarHidden": screens under the bar follow it.
    void setNavigationBarHidden(bool hidden);

    void navigationBarPresentationViewWillAppear(KRXNavigationBarPresentationView& view) override;
    void navigationBarPresentationViewWillDisappear(
        KRXNavigationBarPresentationView& view) override;

    pf::Value valueForKey(const std::string& key) const override;
    void setValueForKey(const pf::Value& value, const std::string& key) override;

protected:
    ~KRXNavigationBarController() override;

    void _updateControllerStack();
    void _stackWentBankrupt(pf::Notification* notification);

private:
    pf::Ref<GXControllerStack> _controllerStack;
    bool _navigationBarHidden = false;
    std::vector<pf::Ref<GXController>> _viewControllers;
    pf::Ref<GXController> _selectedViewController;
    pf::Ref<KRXNavigationBarPresentationView> _presentationView;
};
