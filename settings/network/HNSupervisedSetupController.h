#pragma once

#include "settings/network/HNWirelessSetupResultDelegate.h"
#include "settings/network/KRXHXTestController.h"
#include "ui/controllers/GXTextWithSpinnerController.h"

#include <string>

namespace pf {
class Notification;
class Timer;
}

// Posted with the screen as object once the set-up is over: succeeded (no user info), or failed
// with {"FailureReason": "Cancel", "Network" or "ProfileInstall"}.
inline constexpr const char* HNSupervisedSetupControllerSucceeded = "HNSupervisedSetupControllerSucceeded";
inline constexpr const char* HNSupervisedSetupControllerFailed = "HNSupervisedSetupControllerFailed";
inline constexpr const char* kHNSupervisedSetupFailureReasonKey = "FailureReason";

// The set-up of a box an organisation prepared, with nobody at the remote: it waits for a network
// (at most 300 s), tests the internet, installs the profile the device-management service stored
// for the box and reports exactly one outcome, then goes back to the set-up's welcome screen.
class HNSupervisedSetupController final : public GXTextWithSpinnerController, public KRXHXTestResultDelegate {
public:
    static constexpr double kWaitForNetworkSeconds = 300;

    HNSupervisedSetupController(const std::string& title, const std::string& text);

    void setDelegate(pf::IWeak<HNWirelessSetupResultDelegate> delegate) { _delegate = std::move(delegate); }
    bool completed() const { return _completed; }
    bool isWaitingForNetwork() const { return bool(_waitForNetworkTimer); }

    void wasPushed() override;
    void wasPopped() override;
    void testCompleted(bool reachable) override;

private:
    ~HNSupervisedSetupController() override;
    void _start();
    void _waitForNetwork();
    void _stopWaiting();
    void _validateNetwork();
    void _runNetworkTest();
    void _installStoredProfile();
    void _finish(bool succeeded, const std::string& reason);

    pf::IWeak<HNWirelessSetupResultDelegate> _delegate;
    pf::Ref<pf::Timer> _waitForNetworkTimer;
    pf::Ref<pf::Object> _availabilityObserver;
    pf::Weak<GXController> _testController;
    bool _completed = false;
    bool _testing = false;
};
