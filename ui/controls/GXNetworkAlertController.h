#pragma once

#include "ui/core/controllers/GXController.h"

#include <functional>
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
    // "NotConnectedToNetwork".
    static pf::Ref<GXNetworkAlertController> networkAvailabilityAlertController();
    // "NotConnectedToInternet".
    static pf::Ref<GXNetworkAlertController> internetAvailabilityAlertController();

    const std::string& primaryText() const { return _primaryText; }
    // Replaces an earlier block.
    void registerNetworkRecoveryBlock(RecoveryBlock block) { _recoveryBlock = std::move(block); }

private:
    ~GXNetworkAlertController() override;
    void networkAvailabilityChanged(pf::Notification* notification);

    std::string _primaryText;
    RecoveryBlock _recoveryBlock;
};
