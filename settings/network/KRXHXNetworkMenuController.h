#pragma once

#include "platform/base/Error.h"
#include "settings/network/KRXHXPasswordEntryController.h"
#include "settings/network/KRXHXTestController.h"
#include "ui/controllers/GXMenuController.h"
#include "ui/textentry/GXTextField.h"

#include <optional>
#include <string>
#include <vector>

class GXHarbexNetwork;
class GXHarbexNetworksProvider;
class GXEvent;
namespace pf {
class Notification;
}

inline constexpr const char* kKRXHXNetworkCurrentItemIdentifier = "HXNetworkCurrentItemIdentifier";
inline constexpr const char* kKRXHXNetworkOtherItemIdentifier = "HXNetworkOtherItemIdentifier";
inline constexpr const char* kKRXHXNetworkSettingUpIdentifier = "HXNetworkSettingUpIdentifier";
inline constexpr const char* kKRXHXDirectedScanControllerLabel = "HXDirectedScanControllerLabel";

// Told how a join ended: the network joined and whether the internet answered afterwards. The
// delegate takes the chooser off the stack.
class KRXHXNetworkSelectionDelegate {
public:
    virtual void networkWasSelected(GXHarbexNetwork* network, bool connectionTestPassed) = 0;

protected:
    ~KRXHXNetworkSelectionDelegate() = default;
};

// The choice of a wireless network to join: the networks a scan found (the one the box is on
// first), and Other for a hidden one. It asks for a password as the network's security needs,
// joins, tests the internet and tells its delegate; every failure ends in one alert above the
// screens of the attempt, so the user can try again from there. The screens it pushes are held
// weakly and taken off where they stand. A password lives only for the join it was typed for.
class KRXHXNetworkMenuController final : public GXMenuController,
                                         public KRXHXTestResultDelegate,
                                         public KRXHXPasswordEntryDelegate,
                                         public GXTextFieldDelegate {
public:
    KRXHXNetworkMenuController(pf::IWeak<KRXHXNetworkSelectionDelegate> delegate, bool forOOB,
                               std::optional<std::string> networkName, std::optional<std::string> password);
    static pf::Ref<KRXHXNetworkMenuController> initWithNotifying(pf::IWeak<KRXHXNetworkSelectionDelegate> delegate,
                                                                bool duringOOB);
    // A name (and password) from the set-up information is looked for and joined at once.
    static pf::Ref<KRXHXNetworkMenuController> initWithNotifying(pf::IWeak<KRXHXNetworkSelectionDelegate> delegate,
                                                                bool duringOOB,
                                                                std::optional<std::string> networkName,
                                                                std::optional<std::string> password);

    bool forOOB() const { return _forOOB; }
    bool isCollectingNetworks() const { return _isCollectingNetworks; }
    const std::vector<pf::Ref<GXHarbexNetwork>>& networks() const { return _networks; }
    GXHarbexNetwork* selectedNetwork() const { return _selectedNetwork.get(); }
    const std::optional<std::string>& otherNetworkName() const { return _otherNetworkName; }
    GXHarbexNetworksProvider* networksProvider() const { return _networksProvider.get(); }
    KRXHXTestController* testController() const;

    void itemSelected(int64_t index) override;
    int32_t soundForSelectingItem(int64_t index) override;
    bool gxEventAction(GXEvent& event) override;
    void wasPushed() override;
    void textDidEndEditing(GXTextFieldControl& field) override;
    void passwordEntered(const std::string& password, GXHarbexNetwork& network) override;
    void testCompleted(bool reachable) override;

    // The failure alert's secondary text and whether it asks for Menu (the footer), by error code.
    struct FailureTexts {
        std::string secondary;
        std::optional<std::string> footer;
    };
    static FailureTexts failureTextsForCode(int64_t code);

private:
    ~KRXHXNetworkMenuController() override;

    bool _showsCurrentNetworkRow() const;
    pf::Ref<GXControl> _otherRow() const;
    void _startScan();
    void _scanResults(pf::Notification* notification);
    // A directed scan for otherNetworkName, whose answer alone decides the next screen.
    void _lookForOtherNetwork();
    void _singleNetworkResult(pf::Notification* notification);
    void _joinResult(pf::Notification* notification);
    void _physicalNetworkChanged(pf::Notification* notification);
    void _rebuildRows();
    void _updateMenuWidth();
    void _decidePassword(const pf::Ref<GXHarbexNetwork>& network);
    void _join(const pf::Ref<GXHarbexNetwork>& network, const std::optional<std::string>& password);
    void _showFailure(const std::string& networkName, const pf::Error* error);
    bool _alertEvent(GXEvent& event);
    void _push(const pf::Ref<GXController>& screen);
    void _remove(pf::Weak<GXController>& screen);
    void _stopObserving(pf::Ref<pf::Object>& token);

    pf::IWeak<KRXHXNetworkSelectionDelegate> _delegate;
    bool _forOOB;
    std::vector<pf::Ref<GXHarbexNetwork>> _networks;
    pf::Ref<GXHarbexNetwork> _selectedNetwork;
    std::optional<std::string> _otherNetworkName;
    std::optional<std::string> _attemptedPassword;
    std::optional<std::string> _passwordFromSetupInfo;
    bool _isCollectingNetworks = false;
    bool _showsSetupStatus = false;
    pf::Ref<GXHarbexNetworksProvider> _networksProvider;
    pf::Weak<GXController> _testController;
    pf::Weak<GXController> _directedScanController;
    pf::Weak<GXController> _statusController;
    std::vector<pf::Weak<GXController>> _pushed;
    pf::Ref<pf::Object> _scanObserver;
    pf::Ref<pf::Object> _singleNetworkObserver;
    pf::Ref<pf::Object> _joinObserver;
    pf::Ref<pf::Object> _physicalObserver;
};
