#pragma once

#include "settings/network/KRXTCPIPConfigController.h"
#include "ui/controllers/GXMenuController.h"
#include "ui/lists/GXMenuListItemProvider.h"

#include <optional>
#include <string>

class GXHarbexNetwork;

// Posted without object: start the network step of first-run set-up over.
inline constexpr const char* kHNPopToNetworkSetupNotification = "HNPopToNetworkSetup";
// Posted without object: go on with set-up without a network.
inline constexpr const char* kHNSetupNetworkFailedNotification = "HNSetupNetworkFailed";

// Shown during first-run set-up when the box did not reach the internet: says whether a local
// network at least answered and offers Try Again, Manual Setup, Start Over and, with a local
// address, Skip. `network` is the wireless network that failed, none for the wired one. Main
// thread.
class HNNetworkFailureController final : public GXMenuController,
                                         public GXMenuListItemProvider,
                                         public KRXTCPIPConfigDelegate {
public:
    enum Row : int64_t { kTryAgainRow = 0, kManualSetupRow = 1, kStartOverRow = 2, kSkipRow = 3 };

    HNNetworkFailureController(pf::Ref<GXHarbexNetwork> network, std::optional<std::string> popToLabel);
    static pf::Ref<HNNetworkFailureController> initForNetwork(pf::Ref<GXHarbexNetwork> network,
                                                              std::optional<std::string> popToLabel);

    bool localNetworkUp() const { return _localNetworkUp; }
    GXHarbexNetwork* network() const { return _network.get(); }

    int64_t itemCount() override;
    pf::Ref<GXControl> itemForRow(int64_t row) override;
    std::optional<std::string> titleForRow(int64_t) override { return std::nullopt; }
    float heightForRow(int64_t) override { return 0; }
    bool rowSelectable(int64_t) override { return true; }
    void itemSelected(int64_t index) override;

    void configurationPending(bool, int64_t) {}
    void configurationComplete(bool success, int64_t interface) override;

private:
    ~HNNetworkFailureController() override;
    void _setTitleAndPromptStrings();

    pf::Ref<GXHarbexNetwork> _network;
    bool _localNetworkUp = false;
    std::optional<std::string> _popToLabel;
};
