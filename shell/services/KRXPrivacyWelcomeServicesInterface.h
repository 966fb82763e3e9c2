#pragma once

#include "platform/base/Object.h"

#include <atomic>
#include <functional>
#include <string>

class GXApplianceInfo;
class GXController;

// What the privacy welcome needs of others: the welcome screen (its owner, the set-up screens,
// makes it), and the active store account's record of acknowledgements, which follows the user
// across boxes. The owners install it with setShared(); while none is, no screen is made and the
// flag on the box alone decides.
class KRXPrivacyWelcomeServicesInterface {
public:
    virtual ~KRXPrivacyWelcomeServicesInterface() = default;
    // A new welcome screen for the appliance, or null.
    virtual pf::Ref<GXController> makePrivacyWelcomeController(const pf::Ref<GXApplianceInfo>& appliance) = 0;
    // What runs when the user leaves a screen made above: whether they acknowledged the notice.
    virtual void setDismissalHandlerForWelcomeController(GXController& welcome,
                                                         std::function<void(bool acknowledged)> handler) = 0;
    // NO without an active account.
    virtual bool accountAcknowledgedPrivacyForIdentifier(const std::string& identifier) = 0;
    // Nothing without an active account.
    virtual void setAccountPrivacyAcknowledgementForIdentifier(bool acknowledged, const std::string& identifier) = 0;

    // Not owned.
    static KRXPrivacyWelcomeServicesInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(KRXPrivacyWelcomeServicesInterface* service) {
        sharedSlot().store(service, std::memory_order_release);
    }

private:
    static std::atomic<KRXPrivacyWelcomeServicesInterface*>& sharedSlot() {
        static std::atomic<KRXPrivacyWelcomeServicesInterface*> slot{nullptr};
        return slot;
    }
};
