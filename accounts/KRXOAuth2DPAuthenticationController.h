#pragma once

#include "accounts/GXAuthenticationResources.h"
#include "ui/controllers/GXAuthenticationController.h"

#include <optional>
#include <string>

class GXAlertControl;
class GXWaitPromptControl;
class KRXOAuth2DPAuthenticator;
namespace pf {
class Timer;
}

// The code screen of the device sign-in: a "connecting" prompt while the code is asked for (after
// 2.0 s), then the address and the user code, while the token endpoint is polled every
// `retryInterval` until the user approves or refuses elsewhere or the code runs out. A refusal,
// an expired code and a failed refresh ask whether to start over with a new code.
class KRXOAuth2DPAuthenticationController : public GXAuthenticationController {
public:
    KRXOAuth2DPAuthenticationController(pf::Ref<KRXOAuth2DPAuthenticator> authenticator,
                                        pf::IRef<GXAuthenticationResources> resources);

    GXWaitPromptControl* waitPrompt() const { return _waitPrompt.get(); }
    GXAlertControl* alertControl() const { return _alertControl.get(); }
    // Seconds between polls; 0 until the first code arrives.
    double retryInterval() const { return _retryInterval; }
    bool isPolling() const { return _retryTimer != nullptr; }

    // The code has come: show it and poll every `seconds`.
    void authenticateAtIntervalUserCodeVerificationURL(double seconds, const std::string& userCode,
                                                       const std::string& verificationURL);
    // The service asked to be polled less often.
    void slowDown();

    void authenticationSucceeded(bool accountOptionsPreviouslySet) override;
    void authenticationFailed(const pf::Ref<pf::Error>& error) override;
    void authenticationCancelled(const pf::Ref<pf::Error>& error) override;

    void wasPushed() override;
    void wasPopped() override;
    void layoutSubcontrols() override;

    void _authenticate();
    void _showPrompt();
    void _promptUserWithUserCodeVerificationURL(const std::string& userCode, const std::string& verificationURL);
    void _retryTimerHandler();
    bool _shouldRetryAuthentication() const;
    // The failure dialog; true when the user chose to start over.
    bool _shouldAttemptAuthenticationAgainWithErrorMessage(const std::optional<std::string>& message);

protected:
    ~KRXOAuth2DPAuthenticationController() override;

private:
    // The resources' text for `key`, else the text of `defaultKey`, localized.
    std::string resourceText(const std::string& key, const std::string& defaultKey) const;
    pf::Ref<pf::Timer> after(double seconds, void (KRXOAuth2DPAuthenticationController::*step)());
    void stopPromptTimer();
    void stopRetryTimer();
    void startRetryTimer();

    pf::Ref<KRXOAuth2DPAuthenticator> _deviceAuthenticator;
    pf::IRef<GXAuthenticationResources> _resources;
    pf::Ref<GXWaitPromptControl> _waitPrompt;
    pf::Ref<GXAlertControl> _alertControl;
    pf::Ref<pf::Timer> _promptTimer;
    pf::Ref<pf::Timer> _retryTimer;
    pf::Ref<pf::Timer> _startTimer;
    double _retryInterval = 0;
};
