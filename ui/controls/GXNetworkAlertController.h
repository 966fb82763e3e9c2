#pragma once

#include "ui/core/controllers/GXController.h"

#include <functional>
#include <optional>
#include <string>

namespace pf {
class Notification;
}

// The full-screen alert shown in place of a screen that needs the network while there is none.
// It watches the network, and once the network is back it runs its recovery block (which
// usually pushes the screen it stood in for).
class GXNetworkAlertController final : public GXController {
public:
    using RecoveryBlock = std::function<void()>;

    explicit GXNetworkAlertController(std::string primaryText);
    GXNetworkAlertController(int32_t type, std::optional<std::string> title, std::string primaryText,
                             std::string secondaryText);
    // "NotConnectedToNetwork".
    static pf::Ref<GXNetworkAlertController> networkAvailabilityAlertController();
    // "NotConnectedToInternet".
    static pf::Ref<GXNetworkAlertController> internetAvailabilityAlertController();
    // An alert of that type in place of a screen that needs the network.
    static pf::Ref<GXNetworkAlertController> alertOfTypeTitledPrimaryTextSecondaryText(
        int32_t type, std::optional<std::string> title, std::string primaryText, std::string secondaryText);

    int32_t alertType() const { return _alertType; }
    const std::optional<std::string>& title() const { return _title; }
    const std::string& secondaryText() const { return _secondaryText; }

    const std::string& primaryText() const { return _primaryText; }
    // Replaces an earlier block.
    void registerNetworkRecoveryBlock(RecoveryBlock block) { _recoveryBlock = std::move(block); }

private:
    ~GXNetworkAlertController() override;
    void networkAvailabilityChanged(pf::Notification* notification);

    int32_t _alertType = 0;
    std::optional<std::string> _title;
    std::string _primaryText;
    std::string _secondaryText;
    RecoveryBlock _recoveryBlock;
};
