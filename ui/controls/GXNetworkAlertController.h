#pragma once

#include "ui/controls/GXAlertController.h"

#include <functional>

namespace pf {
class Notification;
class Timer;
}  // namespace pf

// The screen the controller stack shows in place of one that needs the network while the
// network is down. Once the network is back (checked 5 s after it is pushed and whenever the
// network's state changes) it runs its recovery block, which usually pushes the screen it
// stood for, and takes itself off its stack.
class GXNetworkAlertController final : public GXAlertController {
public:
    using RecoveryBlock = std::function<void()>;

    static constexpr double kRecheckInterval = 5.0;

    GXNetworkAlertController(int32_t type, const std::optional<std::string>& title,
                             const std::optional<std::string>& primaryText,
                             const std::optional<std::string>& secondaryText);

    // "NotConnectedToNetwork" and "NotConnectedToInternet", each above "CheckNetworkConnection".
    static pf::Ref<GXNetworkAlertController> networkAvailabilityAlertController();
    static pf::Ref<GXNetworkAlertController> internetAvailabilityAlertController();
    static pf::Ref<GXNetworkAlertController> _availabilityAlertControllerWithErrorMessage(
        const std::string& message);
    static pf::Ref<GXNetworkAlertController> alertOfTypeTitledPrimaryTextSecondaryText(
        int32_t type, const std::optional<std::string>& title,
        const std::optional<std::string>& primaryText,
        const std::optional<std::string>& secondaryText);
    static pf::Ref<GXNetworkAlertController> alertForError(const pf::Error& error);

    // Replaces an earlier block.
    void registerNetworkRecoveryBlock(RecoveryBlock block) { _networkRecoveryBlock = std::move(block); }
    bool hasRecheckTimer() const { return bool(_recheckTimer); }

    void wasPushed() override;
    void _networkStatusChanged(pf::Notification* notification);

private:
    ~GXNetworkAlertController() override;

    pf::Ref<pf::Timer> _recheckTimer;
    RecoveryBlock _networkRecoveryBlock;
};
