#pragma once

#include "platform/base/Error.h"
#include "ui/controllers/GXController.h"
#include "ui/core/foundation/GXAuthenticatorInterface.h"

#include <functional>

// A sign-in screen. It remembers the screen to show once the user has signed in, binds itself to
// its authenticator while it is on the stack, and turns the attempt's outcome into navigation:
// a success swaps it for the screen that asked, a failure or cancel removes it.
class GXAuthenticationController : public GXController {
public:
    GXAuthenticationController();
    explicit GXAuthenticationController(pf::IRef<GXAuthenticatorInterface> authenticator);

    GXController* authenticatingController() const { return _authenticatingController.get(); }
    void setAuthenticatingController(pf::Ref<GXController> controller) {
        _authenticatingController = std::move(controller);
    }
    // The alert made from the last failure, for a container that must show something when the
    // stack under this screen has run out.
    virtual pf::Ref<GXController> failureController() const { return _failureController; }
    void setFailureController(pf::Ref<GXController> controller) { _failureController = std::move(controller); }

    const pf::IRef<GXAuthenticatorInterface>& authenticator() const { return _authenticator; }
    // True until a result reaches the screen: leaving the stack before that cancels the attempt.
    bool userCancelled() const { return _userCancelled; }
    void setUserCancelled(bool userCancelled) { _userCancelled = userCancelled; }
    bool shouldPopWhenPushed() const { return _shouldPopWhenPushed; }
    void setShouldPopWhenPushed(bool pops) { _shouldPopWhenPushed = pops; }
    // Whether implicit layer animations were off when the screen was made: its own stack changes
    // then run with them off too.
    bool shouldDisableAction() const { return _shouldDisableAction; }
    void setShouldDisableAction(bool disable) { _shouldDisableAction = disable; }

    // The authenticator's outcomes, on the main thread.
    virtual void authenticationSucceeded(bool accountOptionsPreviouslySet);
    virtual void authenticationFailed(const pf::Ref<pf::Error>& error);
    virtual void authenticationCancelled(const pf::Ref<pf::Error>& error);
    // The service asks for its terms, a trusted device's code or a code alone: screens that can
    // ask for them override these.
    virtual void authenticationRequiresTOCAcceptance() {}
    virtual void authenticationRequiresZVAVerification() {}
    virtual void authenticationRequiresZVA2Verification() {}

    void wasPushed() override;
    void wasPopped() override;

protected:
    ~GXAuthenticationController() override;

    // Keeps an alert made from the error (when there is one) and removes this screen.
    void _removeFromStackWithError(const pf::Ref<pf::Error>& error);
    static pf::Ref<GXController> _failureControllerWithError(const pf::Error& error);
    // Runs a change of the stack, with implicit animations off when shouldDisableAction is set.
    void _changeStack(const std::function<void()>& change);
    // Takes this screen itself off its stack (never whatever is on top).
    void _removeSelf();

private:
    pf::IRef<GXAuthenticatorInterface> _authenticator;
    pf::Ref<GXController> _authenticatingController;
    pf::Ref<GXController> _failureController;
    bool _userCancelled = true;
    bool _shouldPopWhenPushed = false;
    bool _shouldDisableAction = false;
};
