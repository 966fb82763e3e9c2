#pragma once

#include "settings/network/HNWirelessSetupResultDelegate.h"
#include "settings/network/KRXHXNetworkMenuController.h"
#include "ui/controllers/GXViewController.h"

#include <optional>
#include <string>

inline constexpr const char* kHNSetupNetMenuLabel = "SetupNetMenu";
// The set-up driver's label: every return to set-up goes back to it.
inline constexpr const char* kHNSetupWelcomeLabel = "SetupWelcome";

// The wireless step of first-run set-up: holds the out-of-box network chooser (labelled
// "SetupNetMenu") above itself and tells its delegate how the join and the internet test ended.
// After a success it takes itself and the chooser away; after a failure it shows the failure
// screen over the chooser. Main thread.
class HNWirelessSetupController final : public GXViewController, public KRXHXNetworkSelectionDelegate {
public:
    HNWirelessSetupController(std::optional<std::string> networkName, std::optional<std::string> password);
    static pf::Ref<HNWirelessSetupController> init() { return initWithNetworkName(std::nullopt, std::nullopt); }
    static pf::Ref<HNWirelessSetupController> initWithNetworkName(std::optional<std::string> networkName,
                                                                  std::optional<std::string> password);

    pf::IRef<HNWirelessSetupResultDelegate> delegate() const { return _delegate.strongRef(); }
    void setDelegate(pf::IWeak<HNWirelessSetupResultDelegate> delegate) { _delegate = std::move(delegate); }
    bool didJoinNetwork() const { return _didJoinNetwork; }

    void wasPushed() override;
    void wasExhumed() override;
    void networkWasSelected(GXHarbexNetwork* network, bool connectionTestPassed) override;

private:
    ~HNWirelessSetupController() override;
    void _showNetworkMenu();

    pf::IWeak<HNWirelessSetupResultDelegate> _delegate;
    bool _didJoinNetwork = false;
    std::optional<std::string> _networkName;
    std::optional<std::string> _networkPassword;
};
