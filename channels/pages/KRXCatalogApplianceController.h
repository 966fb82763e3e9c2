#pragma once

#include "channels/pages/KRXCatalogApplianceControllerInterface.h"
#include "platform/base/Value.h"
#include "ui/controllers/GXAsynchronousControllerViewLoading.h"
#include "ui/controllers/GXController.h"
#include "ui/core/foundation/GXSecureResource.h"

#include <atomic>
#include <optional>
#include <string>

class GXPanelControl;
class KRXCatalogAgent;
namespace pf {
class Notification;
class Timer;
}

// A built screen that reloads from the URL of the page it was built from.
class KRXRefreshURLSettable {
public:
    virtual void setRefreshURL(const std::string& url) = 0;

protected:
    ~KRXRefreshURLSettable() = default;
};

// A built store item screen whose item the catalog screen plays when asked to play on arrival
// (the store's collection screens answer their selected episode, item screens their item).
class KRXCatalogAutoPlayable {
public:
    virtual pf::Value storeItemForAutoPlay() = 0;

protected:
    ~KRXCatalogAutoPlayable() = default;
};

inline constexpr const char* kKRXCatalogApplianceControllerLabel = "music.store.catalog.applicance.controller";

// The screen that stands on the stack for a catalog page while it is fetched and built: it asks
// the merchant's catalog agent for the page, shows a wait prompt when the page is slow, hands over
// to the sign-in screen when the page needs an account, and then shows the built control inside
// itself or swaps itself for the built screen. A failed page shows an alert (a network alert while
// the network is down) and reloads once the physical network is back. Main thread only.
class KRXCatalogApplianceController : public GXController,
                                      public GXSecureResource,
                                      public GXAsynchronousControllerViewLoading,
                                      public KRXCatalogApplianceControllerInterface {
public:
    enum State : int32_t {
        WaitingForControl = 0,
        WaitingForAuthentication = 1,
        Complete = 2,
        Error = 3,
        WaitingForPush = 4,
    };
    enum Action : int32_t {
        NewStoreObject = 0,
        ControlCreated = 1,
        Failed = 2,
        Pushed = 3,
    };

    KRXCatalogApplianceController();
    static pf::Ref<KRXCatalogApplianceController> control();
    // Takes the merchant of the control, loading nothing.
    static pf::Ref<KRXCatalogApplianceController> controlWithMerchantLikeControl(GXControl* control);
    // The maker of the scripts' catalog screen and the channel agent. Once, at start-up.
    static void installStartupService();

    // A URL string (trimmed), request properties, or a store item that the store's agent knows.
    void setStoreObjectFromMerchant(const pf::Value& object, const pf::Ref<GXMerchant>& merchant);
    void setStoreObjectFromMerchant(const pf::Ref<QVURLRequestProperties>& request,
                                    const pf::Ref<GXMerchant>& merchant) override;
    void setStoreObjectChangeState(const pf::Value& object, bool change);
    void setMerchant(const pf::Ref<GXMerchant>& merchant) override;

    const pf::Value& storeObject() const { return _storeObject; }
    const pf::Ref<GXMerchant>& merchant() const { return _merchant; }
    const pf::Ref<GXMerchant>& storeMerchant() const { return _merchant; }
    void setCatalogAgent(KRXCatalogAgent* agent) { _catalogAgent = agent; }
    KRXCatalogAgent* catalogAgent() const;
    bool autoPlay() const { return _autoPlay; }
    void setAutoPlay(bool autoPlay) override { _autoPlay = autoPlay; }
    bool requiresAuthentication() const { return _requiresAuthentication; }
    void setRequiresAuthentication(bool required) { _requiresAuthentication = required; }
    bool shouldStartWaitPromptTimerOnActivate() const { return _shouldStartWaitPromptTimerOnActivate; }
    void setShouldStartWaitPromptTimerOnActivate(bool shouldStart) override { _shouldStartWaitPromptTimerOnActivate = shouldStart; }
    int32_t viewAvailability() const override { return _viewAvailability; }
    void setViewAvailability(int32_t availability);
    bool loadOnPush() const { return _loadOnPush.load(std::memory_order_seq_cst); }
    void setLoadOnPush(bool load) { _loadOnPush.store(load, std::memory_order_seq_cst); }
    const pf::Ref<pf::Object>& networkConfigurationObservingToken() const { return _networkToken; }
    void setNetworkConfigurationObservingToken(pf::Ref<pf::Object> token);
    GXPanelControl* contentContainer() const { return _contentContainer.get(); }
    const pf::Ref<GXControl>& catalogControl() const { return _catalogControl; }
    int32_t state() const { return _state; }
    bool isVolatile() const { return _isVolatile; }
    bool waitTimerRunning() const { return _timer != nullptr; }

    // GXController
    void controlWasActivated() override;
    void controlWasDeactivated() override;
    void _handleWindowMaxBoundsChanged(pf::Notification* notification) override;
    void wasPushed() override;
    void wasPopped() override;
    bool recreateOnReselect() override { return _state == Error; }
    bool isNetworkDependent() override { return true; }
    void markAsDirty() { _isDirty = true; }
    void layoutSubcontrols() override;
    std::string accessibilityLabel() const override;
    pf::IRef<GXAuthenticatorInterface> secureResourceAuthenticator() override;

    // Hooks for the store's screens.
    virtual pf::Ref<GXControl> waitContent();
    virtual bool shouldShowWaitContent() { return true; }
    virtual pf::Ref<GXControl> errorContent();
    virtual void addControls() {}
    virtual void updateContent(const pf::Ref<GXControl>& control);
    virtual void refreshDirtyPage();
    virtual void willEnterCompleteState() {}
    virtual void didEnterErrorState() {}
    virtual bool shouldAllowTransitionOnSwap() { return true; }
    virtual bool shouldAllowControllerContent() { return true; }

    void _updateStateForAction(Action action);
    void _showWaitTimer(pf::Timer* timer);

protected:
    ~KRXCatalogApplianceController() override;

private:
    void _setState(State state);
    void _enterWaitingForInitialState();
    void _enterWaitingForControlState();
    void _enterWaitingForAuthState() { _setState(WaitingForAuthentication); }
    void _enterWaitingForPushState() { _setState(WaitingForPush); }
    void _enterCompleteState();
    void _enterErrorState();
    void _installCatalogControl();
    void _swapInNewController(const pf::Ref<GXController>& controller);
    void _controlCreated(pf::Notification* notification);
    void _controlNeedsAuth(pf::Notification* notification);
    void _physicalNetworkChanged();
    void _observeAgent();
    void _stopObservingAgent();
    void _restartWaitTimer();
    void _stopWaitTimer();
    bool _refusesController(const pf::Ref<GXControl>& control);
    void _updateShowsHeader();
    std::optional<std::string> _storeObjectURLString() const;

    pf::Ref<GXPanelControl> _contentContainer;
    pf::Value _storeObject;
    pf::Ref<GXControl> _catalogControl;
    bool _controllerToSwapOnActivate = false;
    State _state = WaitingForControl;
    pf::Ref<pf::Timer> _timer;
    bool _isDirty = false;
    bool _isVolatile = false;
    bool _autoPlay = false;
    pf::Ref<GXMerchant> _merchant;
    KRXCatalogAgent* _catalogAgent = nullptr;
    pf::Ref<pf::Object> _document;
    bool _requiresAuthentication = false;
    bool _shouldStartWaitPromptTimerOnActivate = false;
    std::atomic<bool> _loadOnPush{false};
    int32_t _viewAvailability = GXViewAvailabilityNotLoading;
    pf::Ref<pf::Object> _networkToken;
    pf::Ref<pf::Object> _createdToken;
    pf::Ref<pf::Object> _authToken;
    // The lifecycle blocks this screen had before its first page told its own (a script's
    // waiting screen keeps its "popped" hook): they run after the page's.
    struct HostBlocks {
        LifecycleBlock popped, buried, exhumed;
    };
    std::optional<HostBlocks> _hostBlocks;
};
