#pragma once

#include "ui/controllers/GXController.h"
#include "ui/core/foundation/GXSecureResource.h"

#include <JavaScriptCore/JavaScript.h>

#include <cstdint>

class GXAuthenticationManager;
class KRXJSContext;
namespace pf {
class Notification;
}

// "lmrs.SignIn": a stand-in screen that brings up the store account's sign-in in its place and
// tells the script of the outcome ("onAuthenticationSucceeded", "onAuthenticationFailed",
// "onAuthenticationCancelled"). It never stays on the stack. The script object is made inside the
// context; the screen, a main-thread object, only when the script shows it.
class KRXJSLumoraSignInControl final : public GXController, public GXSecureResource {
public:
    static constexpr const char* kClassName = "SignIn";

    static JSObjectRef addConstructorInContext(JSContextRef js);

    KRXJSLumoraSignInControl();

    uint32_t scope() const { return _scope; }
    void setScope(uint32_t scope) { _scope = scope; }
    JSObjectRef jsObjectRef() const { return _jsObjectRef; }
    void setJsObjectRef(JSObjectRef object) { _jsObjectRef = object; }
    const pf::Ref<KRXJSContext>& krxContext() const { return _krxContext; }
    void setKrxContext(pf::Ref<KRXJSContext> context) { _krxContext = std::move(context); }
    const pf::Ref<GXAuthenticationManager>& authenticationManager() const { return _authenticationManager; }

    pf::IRef<GXAuthenticatorInterface> secureResourceAuthenticator() override;
    void wasPushed() override;

    void _startObservingAccountActivity();
    void _stopObservingAccountActivity();
    void _accountActivity(pf::Notification* notification);
    // A store sign-in that was refused: the manager tells only of a refused account that had
    // been set up, so a wrong password typed for a new one is told from here.
    void _signInFailed(pf::Notification* notification);

private:
    ~KRXJSLumoraSignInControl() override;
    void callScript(const char* function);
    // Succeeded when the manager's current account is signed in, else failed; answers which.
    bool tellOutcome();

    uint32_t _scope = 2;
    JSObjectRef _jsObjectRef = nullptr;
    pf::Ref<KRXJSContext> _krxContext;
    pf::Ref<GXAuthenticationManager> _authenticationManager;
    bool _observing = false;
    // The manager's activity just told of a failure; the refusal notice that follows it is the
    // same outcome.
    bool _failureTold = false;
};
