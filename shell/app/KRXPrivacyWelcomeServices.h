#pragma once

#include "shell/services/KRXPrivacyWelcomeServicesInterface.h"

// The privacy welcome in front of channels that declare a privacy bundle, made by the set-up
// screens, with its acknowledgement recorded through the welcome manager. No store account keeps
// acknowledgements here yet, so the account answers NO and the box's own flag decides.
class KRXPrivacyWelcomeServices final : public KRXPrivacyWelcomeServicesInterface {
public:
    // Main thread, at start-up: the main menu and the top shelves reach the welcome from now on.
    static void installStartupService();

    pf::Ref<GXController> makePrivacyWelcomeController(const pf::Ref<GXApplianceInfo>& appliance) override;
    void setDismissalHandlerForWelcomeController(GXController& welcome,
                                                 std::function<void(bool acknowledged)> handler) override;
    bool accountAcknowledgedPrivacyForIdentifier(const std::string& identifier) override;
    void setAccountPrivacyAcknowledgementForIdentifier(bool acknowledged, const std::string& identifier) override;
};
