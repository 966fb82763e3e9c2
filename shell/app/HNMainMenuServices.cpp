/*
 * Passes what the main menu and the store demo ask for to the object that does the work, keeping
 * no state but a weak reference to the delegate. install() publishes this object under both shared
 * pointers, and the destructor withdraws it from them. When the delegate, a service, the menu or
 * the data client is absent, the request is dropped and the caller gets no error.
 */
#include "shell/app/HNMainMenuServices.h"

#include "platform/services/KRXCloudDataClient.h"
#include "platform/services/KRXPowerManager.h"
#include "shell/app/HNAppDelegate.h"
#include "shell/app/HNServiceCalls.h"
#include "shell/app/KRXPrivacyWelcomeManager.h"
#include "shell/mainmenu/KRXMainMenuController.h"
#include "shell/services/HNTivorelServicesInterface.h"
#include "shell/services/KRXPrivacyWelcomeServicesInterface.h"
#include "ui/controllers/GXController.h"
#include "ui/core/appliances/GXAppliance.h"

HNMainMenuServices::HNMainMenuServices(HNAppDelegate& delegate) : _delegate(&delegate) {}

HNMainMenuServices::~HNMainMenuServices() {
    // Each pointer is cleared only while it still names this object, so an implementation
    // installed later stays in place. The two are checked separately because either can be
    // replaced alone.
    if (KRXMainMenuServices::shared() == this) KRXMainMenuServices::setShared(nullptr);
    if (KRXRetailDemoMenuFocusInterface::shared() == this) KRXRetailDemoMenuFocusInterface::setShared(nullptr);
}

void HNMainMenuServices::install() {
    KRXMainMenuServices::setShared(this);
    KRXRetailDemoMenuFocusInterface::setShared(this);
}

pf::Ref<GXController> HNMainMenuServices::privacyWelcomeControllerForAppliance(GXAppliance& appliance,
                                                                              WelcomeDismissal dismissed) {
    pf::Ref<GXController> welcome = KRXPrivacyWelcomeManager::privacyWelcomeControllerForAppliance(appliance.applianceInfo());
    // Without a welcome the handler is dropped uncalled, so the caller has to treat null as
    // nothing to wait for.
    if (!welcome) return nullptr;
    // A welcome is only ever made by the service, so it is there to take the handler.
    if (auto* services = KRXPrivacyWelcomeServicesInterface::shared())
        services->setDismissalHandlerForWelcomeController(*welcome, std::move(dismissed));
    return welcome;
}

void HNMainMenuServices::noteApplianceDidStart(const std::string& applianceKey) {
    // callService runs the lambda before it returns, which is why the key can be captured by
    // reference.
    callService<HNTivorelServicesInterface>("launch note",
                                            [&applianceKey](auto& services) { services.noteApplianceDidStart(applianceKey); });
}

void HNMainMenuServices::registerIgnorePlayPauseForClient(bool ignore, const std::string& client) {
    // The strong reference keeps the delegate alive for the length of the call.
    if (auto delegate = _delegate.strongRef()) delegate->registerIgnorePlayPauseForClient(ignore, client);
}

void HNMainMenuServices::unregisterIgnorePlayPauseForClient(const std::string& client) {
    if (auto delegate = _delegate.strongRef()) delegate->unregisterIgnorePlayPauseForClient(client);
}

void HNMainMenuServices::sleepDevice() { KRXPowerManager::sleepDevice(); }

void HNMainMenuServices::setNeedsUpdateRentals() {
    if (auto client = KRXCloudDataClient::cloudDataClient()) client->setNeedsUpdateRentals();
}

void HNMainMenuServices::focusApplianceWithIdentifier(const std::string& identifier) {
    if (auto menu = KRXMainMenuController::mainMenu()) menu->focusApplianceWithIdentifier(identifier);
}
