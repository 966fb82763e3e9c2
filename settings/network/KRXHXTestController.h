#pragma once

#include "ui/controllers/GXController.h"

class GXHarbexNetwork;
class GXHeaderControl;
class GXTextControl;
class GXWaitSpinnerControl;

// Told the result of a connection test; the delegate decides whether the screen goes.
class KRXHXTestResultDelegate {
public:
    virtual void testCompleted(bool reachable) = 0;

protected:
    ~KRXHXTestResultDelegate() = default;
};

inline constexpr const char* kKRXWiFiSetupSucceededKey = "WiFiSetupSucceeded";

// The wait screen of a connection test: it runs one when pushed (unless told not to) and one
// each time it is on top again, and hands every result, whoever started the test, to its
// delegate. With a network, the result is kept as the outcome of the Wi-Fi set-up.
class KRXHXTestController final : public GXController {
public:
    KRXHXTestController(pf::Ref<GXHarbexNetwork> network, pf::IWeak<KRXHXTestResultDelegate> delegate);
    static pf::Ref<KRXHXTestController> initForNetworkNotifying(pf::Ref<GXHarbexNetwork> network,
                                                                pf::IWeak<KRXHXTestResultDelegate> delegate);

    bool beginTestOnPush() const { return _beginTestOnPush; }
    void setBeginTestOnPush(bool begin) { _beginTestOnPush = begin; }
    GXHarbexNetwork* network() const { return _network.get(); }
    void testInternetConnection();

    void wasPushed() override;
    void wasExhumed() override;
    void layoutSubcontrols() override;

    GXHeaderControl* headerControl() const { return _header.get(); }
    GXTextControl* promptControl() const { return _prompt.get(); }
    GXWaitSpinnerControl* spinnerControl() const { return _spinner.get(); }

private:
    ~KRXHXTestController() override;
    void _testCompleted(pf::Notification* notification);

    pf::Ref<GXHarbexNetwork> _network;
    pf::IWeak<KRXHXTestResultDelegate> _delegate;
    bool _beginTestOnPush = true;
    pf::Ref<GXHeaderControl> _header;
    pf::Ref<GXTextControl> _prompt;
    pf::Ref<GXWaitSpinnerControl> _spinner;
    pf::Ref<pf::Object> _observer;
};
