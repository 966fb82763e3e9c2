#pragma once

#include "platform/base/Error.h"
#include "ui/core/controllers/GXController.h"
#include "ui/core/foundation/GXAuthenticatorInterface.h"

// A sign-in screen. It remembers the screen to show once the user has signed in, and hears the
// outcome of its authenticator's attempt.
class GXAuthenticationController : public GXController {
public:
    GXAuthenticationController() = default;
    explicit GXAuthenticationController(pf::IRef<GXAuthenticatorInterface> authenticator)
        : _authenticator(std::move(authenticator)) {}

    GXController* authenticatingController() const { return _authenticatingController.get(); }
    void setAuthenticatingController(pf::Ref<GXController> controller) {
        _authenticatingController = std::move(controller);
    }
    // The screen that takes this one's place when the stack under it has run out; none here.
    virtual pf::Ref<GXController> failureController() const { return nullptr; }

    const pf::IRef<GXAuthenticatorInterface>& authenticator() const { return _authenticator; }
    // True until a result reaches the screen: leaving the stack before that cancels the attempt.
    bool userCancelled() const { return _userCancelled; }

    // The authenticator's outcomes, on the main thread. The base only notes that the user saw one.
    virtual void authenticationSucceeded(bool accountOptionsPreviouslySet) {
        (void)accountOptionsPreviouslySet;
        _userCancelled = false;
    }
    virtual void authenticationFailed(const pf::Ref<pf::Error>& error) {
        (void)error;
        _userCancelled = false;
    }
    virtual void authenticationCancelled(const pf::Ref<pf::Error>& error) {
        (void)error;
        _userCancelled = false;
    }

protected:
    ~GXAuthenticationController() override = default;

    void setUserCancelled(bool userCancelled) { _userCancelled = userCancelled; }

private:
    pf::IRef<GXAuthenticatorInterface> _authenticator;
    pf::Ref<GXController> _authenticatingController;
    bool _userCancelled = true;
};
