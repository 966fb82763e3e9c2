/*
 * Shows one appliance as a navigation bar with a screen for each category, or a network alert in
 * its place. The constructor fills the bar from the appliance's categories, restores the choice
 * saved for that appliance and then installs the view that suits the network state. Later changes
 * arrive by two paths: a change of "applianceCategories" rebuilds the bar's controllers, and a
 * network notification picks the view again. Each category screen carries its category as its
 * object, which is how the current screen is recognised during a rebuild and when the choice is
 * saved on popping.
 */
#include "shell/mainmenu/KRXApplianceController.h"

#include "platform/foundation/KeyValueObserving.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "platform/graphics/PFLayer.h"
#include "platform/graphics/Transaction.h"
#include "platform/services/KRXPhysicalNetwork.h"
#include "platform/services/NetworkUtilities.h"
#include "merchants/KRXMerchant.h"
#include "merchants/KRXMerchantCoordinator.h"
#include "ui/controls/GXNetworkAlertController.h"
#include "ui/core/appliances/GXApplianceCategory.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/appliances/GXApplianceInfo.h"
#include "ui/lists/GXMenuSavedState.h"
#include "ui/widgets/KRXNavigationBarController.h"

#include <algorithm>

namespace {

constexpr double kCrossFadeDuration = 0.2;

// Gives nullopt for a null controller or one whose object is not a category. It relies on
// _controllerWithCategory having stored the category there.
std::optional<std::string> categoryIdentifierOf(const GXController* controller) {
    if (!controller) return std::nullopt;
    auto* category = dynamic_cast<GXApplianceCategory*>(controller->object().objectValue().get());
    return category ? category->identifier() : std::nullopt;
}

}  // namespace

KRXApplianceController::KRXApplianceController(pf::IRef<GXAppliance> appliance) : _appliance(std::move(appliance)) {
    auto center = pf::NotificationCenter::defaultCenter();
    center->addObserverSelectorNameObject(this, &KRXApplianceController::_networkStateChanged,
                                          kKRXPhysicalNetworkStateChanged, nullptr);
    center->addObserverSelectorNameObject(this, &KRXApplianceController::_networkStateChanged,
                                          pf::kNetworkAvailabilityChangedNotification, nullptr);

    _navigationBarController = pf::make<KRXNavigationBarController>();
    // The bar shows the chosen category through a stack of its own, which comes with its view:
    // made now, the first category's screen is on it as soon as it is chosen.
    (void)_navigationBarController->view();
    // The appliance interface does not itself promise key-value observing, so the cast finds out.
    // An appliance without it is still shown, but its category changes are not followed.
    if (auto* observed = dynamic_cast<pf::KeyValueObserving*>(_appliance.object().get())) {
        _observedAppliance = observed;
        observed->addObserverForKeyPathOptionsContext(pf::IWeak<pf::KeyValueObserver>(this), "applianceCategories", 0,
                                                      nullptr);
    }
    // Needs the navigation bar made above. It also selects a starting category, which stands
    // unless a saved choice replaces it below.
    updateBoundCategories();

    // The saved choice is looked up in the sorted list, where it was saved from.
    std::optional<size_t> index;
    pf::Value saved = GXMenuSavedState::selectionInfoForOwnerKey(_appliance->applianceInfo()->key());
    if (saved.isDictionary()) {
        const pf::Value& identifier = saved[GXMenuSavedStateSelection];
        for (size_t i = 0; i < _applianceCategories.size() && identifier.isString(); ++i) {
            if (_applianceCategories[i]->identifier() == identifier.stringValue()) {
                index = i;
                break;
            }
        }
        // If the saved category no longer exists, its old position is used: with 2 saved, whatever
        // now stands third is chosen. A negative position becomes 0, and one past the end is
        // ignored below, leaving the starting choice.
        if (!index && saved[GXMenuSavedStateSelectionIndex].isNumber())
            index = size_t(std::max<int64_t>(0, saved[GXMenuSavedStateSelectionIndex].intValue()));
    }
    const auto& controllers = _navigationBarController->viewControllers();
    if (index && *index < controllers.size()) _navigationBarController->setSelectedViewController(controllers[*index]);
    _installControllerView();
}

KRXApplianceController::~KRXApplianceController() {
    // The center and the appliance were both given this object as an observer, so both
    // registrations are withdrawn before it goes away.
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    if (_observedAppliance && _appliance) _observedAppliance->removeObserverForKeyPath(this, "applianceCategories");
}

pf::Ref<KRXMerchant> KRXApplianceController::merchant() const {
    std::optional<std::string> identifier = _appliance->applianceInfo()->merchantIdentifier();
    return identifier ? KRXMerchantCoordinator::sharedInstance()->merchantWithIdentifier(*identifier) : nullptr;
}

void KRXApplianceController::observeValueForKeyPathOfObjectChangeContext(const std::string& keyPath, pf::Object*,
                                                                        const pf::Value&, void*) {
    if (keyPath == "applianceCategories") updateBoundCategories();
}

void KRXApplianceController::updateBoundCategories() {
    _applianceCategories = _appliance->applianceCategories();
    // Lower orders come first, and the stable sort keeps equal ones in the appliance's own order.
    // Orders 2, unstated, 1 become 1, 2, unstated, because GXBaseAppliance gives unstated ones a
    // very large value.
    std::stable_sort(_applianceCategories.begin(), _applianceCategories.end(),
                     [](const auto& a, const auto& b) { return a->preferredOrder() < b->preferredOrder(); });

    pf::Ref<GXController> current(_navigationBarController->selectedViewController());
    std::optional<std::string> currentIdentifier = categoryIdentifierOf(current.get());
    std::vector<pf::Ref<GXController>> controllers;
    bool kept = false;
    for (const auto& category : _applianceCategories) {
        // The screen on show is reused when its category survives, so a reload does not throw away
        // what the user is looking at. The other screens are made anew on each update.
        if (current && currentIdentifier && category->identifier() == currentIdentifier) {
            controllers.push_back(current);
            kept = true;
        } else if (pf::Ref<GXController> made = _controllerWithCategory(category)) {
            controllers.push_back(made);
        }
    }
    _navigationBarController->setViewControllers(controllers);
    // With the current screen kept, the default must not be selected, or each reload would move
    // the user away from their place.
    if (kept) return;
    // Stays 0 when no category is marked as default. The bounds check below covers an appliance
    // that gave no screens.
    size_t chosen = 0;
    for (size_t i = 0; i < _applianceCategories.size(); ++i) {
        if (_applianceCategories[i]->isDefaultCategory()) {
            chosen = i;
            break;
        }
    }
    const auto& now = _navigationBarController->viewControllers();
    if (chosen < now.size()) _navigationBarController->setSelectedViewController(now[chosen]);
}

pf::Ref<GXController> KRXApplianceController::_controllerWithCategory(const pf::Ref<GXApplianceCategory>& category) {
    pf::Ref<GXController> controller =
        _appliance->controllerForIdentifierArgs(category->identifier().value_or(""), pf::Value());
    // The appliance may have no screen for a category, as with GXBaseAppliance's own
    // controllerForIdentifierArgs; the caller then leaves that category out of the bar.
    if (!controller) return nullptr;
    controller->setTitle(category->name().value_or(""));
    // categoryIdentifierOf reads this back. Without it the screen would not be recognised on the
    // next update, and wasPopped would clear the saved choice.
    controller->setObject(pf::Value(pf::Ref<pf::Object>(category)));
    return controller;
}

void KRXApplianceController::_installControllerView() {
    pf::Ref<GXControl> target;
    // The physical link is tested first, so with no link at all the user gets that alert and not
    // the one about the internet.
    if (!pf::NetworkUtilities::isPhysicalNetworkAvailable())
        target = GXNetworkAlertController::networkAvailabilityAlertController();
    else if (!pf::NetworkUtilities::isInternetAvailable())
        target = GXNetworkAlertController::internetAvailabilityAlertController();
    else
        target = _navigationBarController;
    pf::Ref<GXControl> current(view());
    if (current && target == current) return;
    // An alert of the same kind already shown stays.
    if (current && target.get() != _navigationBarController.get() && typeid(*current) == typeid(*target) &&
        current.get() != _navigationBarController.get())
        return;

    if (current) current->layer()->setOpacity(0);
    // The layers get their final opacities before the animations are added, so the right values
    // remain once the fades have ended.
    target->layer()->setOpacity(1);
    insertSubviewAtIndex(target, 0);
    target->setFrame({0, 0, bounds().size.width, bounds().size.height});
    // On the first installation there is nothing to fade from, so the view is set at once without
    // animation.
    if (!current) {
        setView(target);
        return;
    }
    pf::Weak<KRXApplianceController> weak(this);
    pf::Transaction::begin();
    pf::Transaction::setAnimationDuration(kCrossFadeDuration);
    // The target becomes the view when the fade has ended; until then view() still gives the
    // outgoing screen. The weak reference lets this controller go away during the 0.2 seconds
    // without being kept alive by the block.
    pf::Transaction::setCompletionBlock([weak, target] {
        if (auto self = weak.strongRef()) self->setView(target);
    });
    auto fadeIn = PFBasicAnimation::animationWithKeyPath("opacity");
    fadeIn->setFromValue(pf::Value(0.0));
    fadeIn->setToValue(pf::Value(1.0));
    fadeIn->setDuration(kCrossFadeDuration);
    target->addAnimationForKey(fadeIn, "opacity");
    auto fadeOut = PFBasicAnimation::animationWithKeyPath("opacity");
    fadeOut->setFromValue(pf::Value(1.0));
    fadeOut->setToValue(pf::Value(0.0));
    fadeOut->setDuration(kCrossFadeDuration);
    current->addAnimationForKey(fadeOut, "opacity");
    pf::Transaction::commit();
}

void KRXApplianceController::_networkStateChanged(pf::Notification*) {
    // Acts while the physical link is up: its return replaces the alert with the bar or with the
    // internet alert. A notification that comes with the link down leaves the present screen in
    // place.
    if (pf::NetworkUtilities::isPhysicalNetworkAvailable()) _installControllerView();
}

void KRXApplianceController::layoutSubcontrols() {
    // Sizes all children and not just the view, because two screens are present during a
    // cross-fade and both must fill the bounds.
    for (const auto& child : subviews()) child->setFrame({0, 0, bounds().size.width, bounds().size.height});
}

void KRXApplianceController::wasPopped() {
    const std::string owner = _appliance->applianceInfo()->key();
    const auto& controllers = _navigationBarController->viewControllers();
    pf::Ref<GXController> selected(_navigationBarController->selectedViewController());
    auto at = std::find(controllers.begin(), controllers.end(), selected);
    std::optional<std::string> identifier = categoryIdentifierOf(selected.get());
    // Saves both the identifier and the position under the appliance's key, which the constructor
    // reads next time. With no selected screen, or one without a category identifier, the old
    // entry is cleared so that a stale choice is not restored.
    if (at != controllers.end() && identifier)
        GXMenuSavedState::saveSelection(*identifier, int32_t(at - controllers.begin()), owner);
    else
        GXMenuSavedState::clearSavedSelectionForOwnerKey(owner);
    GXViewController::wasPopped();
}
