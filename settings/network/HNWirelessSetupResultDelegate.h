#pragma once

// The label the first-run set-up's welcome screen carries: the screens of a set-up that ends by
// itself go back to it.
inline constexpr const char* kHNSetupWelcomeControllerLabel = "HNSetupWelcomeControllerLabel";

// Told whether the box reached the internet during a set-up without a person at the remote.
class HNWirelessSetupResultDelegate {
public:
    virtual void wirelessSetupSucceeded() = 0;
    virtual void wirelessSetupFailed() = 0;

protected:
    ~HNWirelessSetupResultDelegate() = default;
};
