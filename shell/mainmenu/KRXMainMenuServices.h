#pragma once

#include "platform/base/Object.h"

#include <atomic>
#include <functional>
#include <string>

class GXAppliance;
class GXController;

// What the main menu asks of services that live elsewhere in the shell: the privacy welcome, the
// launch-prediction note, the application delegate's ignore-play-pause registry, the power
// manager and the cloud data client. Their owners install one implementation at start-up with
// setShared(); each default does what the main menu does when the service is missing.
class KRXMainMenuServices {
public:
    using WelcomeDismissal = std::function<void(bool acknowledged)>;

    virtual ~KRXMainMenuServices() = default;

    // The welcome screen to show before the appliance opens, or null when no notice is needed;
    // `dismissed` runs when the user leaves it.
    virtual pf::Ref<GXController> privacyWelcomeControllerForAppliance(GXAppliance& appliance,
                                                                      WelcomeDismissal dismissed) {
        (void)appliance;
        (void)dismissed;
        return nullptr;
    }
    virtual void noteApplianceDidStart(const std::string& applianceKey) { (void)applianceKey; }
    virtual void registerIgnorePlayPauseForClient(bool ignore, const std::string& client) {
        (void)ignore;
        (void)client;
    }
    virtual void unregisterIgnorePlayPauseForClient(const std::string& client) { (void)client; }
    virtual void sleepDevice() {}
    virtual void setNeedsUpdateRentals() {}

    // Not owned; null while none is installed.
    static KRXMainMenuServices* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(KRXMainMenuServices* services) { sharedSlot().store(services, std::memory_order_release); }

private:
    static std::atomic<KRXMainMenuServices*>& sharedSlot() {
        static std::atomic<KRXMainMenuServices*> slot{nullptr};
        return slot;
    }
};
