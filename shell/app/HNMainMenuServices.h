#pragma once

#include "platform/base/Object.h"
#include "shell/mainmenu/KRXMainMenuServices.h"
#include "system/demo/KRXRetailDemoMenuFocusInterface.h"

class HNAppDelegate;

// The shell's answers to what the main menu asks of services it does not own: the privacy
// welcome from KRXPrivacyWelcomeManager, the launch note to the home-screen services, the
// ignore-play-pause registry of the application delegate, sleep from the power manager and the
// rentals update from the cloud data client; and to the store demo's reset, the focus on an
// appliance of the main menu. The delegate installs it with the main menu and takes it down with
// itself. Main thread.
class HNMainMenuServices final : public KRXMainMenuServices, public KRXRetailDemoMenuFocusInterface {
public:
    explicit HNMainMenuServices(HNAppDelegate& delegate);
    ~HNMainMenuServices() override;

    // Makes this the shared implementation.
    void install();

    pf::Ref<GXController> privacyWelcomeControllerForAppliance(GXAppliance& appliance,
                                                              WelcomeDismissal dismissed) override;
    void noteApplianceDidStart(const std::string& applianceKey) override;
    void registerIgnorePlayPauseForClient(bool ignore, const std::string& client) override;
    void unregisterIgnorePlayPauseForClient(const std::string& client) override;
    void sleepDevice() override;
    void setNeedsUpdateRentals() override;
    void focusApplianceWithIdentifier(const std::string& identifier) override;

private:
    // The delegate owns this; the weak reference only guards calls made while it is going away.
    pf::Weak<HNAppDelegate> _delegate;
};
