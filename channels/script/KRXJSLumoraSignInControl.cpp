#include "channels/script/KRXJSLumoraSignInControl.h"

#include "accounts/GXAccount.h"
#include "accounts/GXAccountType.h"
#include "accounts/GXAuthenticationManager.h"
#include "accounts/GXAuthenticator.h"
#include "accounts/VQLumoraStoreAuthenticator.h"
#include "channels/script/KRXJSContext.h"
#include "channels/script/KRXJSShowArguments.h"
#include "media/model/GXAuthenticationManagerInterface.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXJavaScriptValue.h"
#include "ui/controllers/GXControllerStack.h"

namespace {

// The script object's private data. The screen is a main-thread object, so it is made when the
// script first shows it, on the main thread, and only touched there.
class SignInScript final : public pf::Object {
public:
    pf::Ref<KRXJSLumoraSignInControl> control;  // main thread only
    bool isProtected = false;                   // inside the context only

private:
    ~SignInScript() override = default;
};

JSValueRef raise(JSValueRef* exception, JSValueRef value) {
    if (exception) *exception = value;
    return nullptr;
}

JSClassRef signInClass();

JSValueRef show(JSContextRef js, JSObjectRef, JSObjectRef self, size_t, const JSValueRef[], JSValueRef* exception) {
    auto* script = KRXJSObjectGetPrivate<SignInScript>(js, self, signInClass());
    pf::Ref<KRXJSContext> context = KRXJSContext::jsContextFromJSContext(js);
    if (!script || !context) return JSValueMakeUndefined(js);
    JSValueRef thrown = nullptr;
    JSValueRef value = KRXJSGetProperty(js, self, "scope", &thrown);
    if (thrown) return raise(exception, thrown);
    pf::Value scopeName = KRXYXObjectFromJSValue(js, value, nullptr);
    uint32_t scope = kVQLumoraStoreScopeBasic;
    if (!scopeName.isNull()) {
        if (!scopeName.isString())
            return raise(exception, KRXJSExceptionFromFormatString(js, "%@.show: scope should be a string, got a %@",
                                                                   KRXJSLumoraSignInControl::kClassName, scopeName.typeName()));
        if (scopeName.stringValue() == "transaction") {
            scope = kVQLumoraStoreScopeTransaction;
        } else if (scopeName.stringValue() != "basic") {
            return raise(exception, KRXJSExceptionFromFormatString(
                                        js, "%@.show: scope should be one of \"basic\" or \"transaction\", got %@",
                                        KRXJSLumoraSignInControl::kClassName, scopeName.stringValue()));
        }
    }
    // Kept while the screen reports to it: every later account activity is told to it too.
    if (!script->isProtected) {
        JSValueProtect(js, self);
        script->isProtected = true;
    }
    pf::Ref<SignInScript> holder(script);
    context->addPostEvaluateBlock([holder, context, self, scope] {
        if (!holder->control) holder->control = pf::make<KRXJSLumoraSignInControl>();
        pf::Ref<KRXJSLumoraSignInControl> control = holder->control;
        control->setJsObjectRef(self);
        control->setKrxContext(context);
        control->setScope(scope);
        control->_startObservingAccountActivity();
        if (pf::Ref<GXControllerStack> stack = context->applicationStack()) stack->pushController(control);
    });
    return JSValueMakeUndefined(js);
}

JSObjectRef construct(JSContextRef js, JSObjectRef, size_t count, const JSValueRef[], JSValueRef* exception) {
    if (count != 0) {
        *exception = KRXJSExceptionFromFormatString(js, "%@ constructor expected 0 arguments, got %zu",
                                                    KRXJSLumoraSignInControl::kClassName, count);
        return nullptr;
    }
    pf::Ref<KRXJSContext> context = KRXJSContext::jsContextFromJSContext(js);
    JSClassRef jsClass = context ? context->classForName(KRXJSLumoraSignInControl::kClassName) : nullptr;
    return jsClass ? KRXJSObjectMake(js, jsClass, pf::make<SignInScript>()) : nullptr;
}

JSClassRef signInClass() {
    static JSClassRef jsClass = [] {
        static const JSStaticFunction functions[] = {
            {"show", show, kJSPropertyAttributeNone},
            {nullptr, nullptr, 0},
        };
        JSClassDefinition definition = kJSClassDefinitionEmpty;
        definition.className = KRXJSLumoraSignInControl::kClassName;
        definition.staticFunctions = functions;
        definition.finalize = KRXJSFinalizePrivateData;
        return JSClassCreate(&definition);
    }();
    return jsClass;
}

}  // namespace

JSObjectRef KRXJSLumoraSignInControl::addConstructorInContext(JSContextRef js) {
    JSClassRef jsClass = signInClass();
    return jsClass ? KRXJSMakeShowClassConstructor(js, jsClass, kClassName, construct) : nullptr;
}

KRXJSLumoraSignInControl::KRXJSLumoraSignInControl()
    : _authenticationManager(GXAuthenticationManager::managerForAccountType(GXAccountType::lumora().get())) {}

KRXJSLumoraSignInControl::~KRXJSLumoraSignInControl() { _stopObservingAccountActivity(); }

pf::IRef<GXAuthenticatorInterface> KRXJSLumoraSignInControl::secureResourceAuthenticator() {
    if (!_authenticationManager) return {};
    pf::IRef<GXAuthenticatorInterface> authenticator = _authenticationManager->authenticatorWithAccount(nullptr);
    if (auto* store = dynamic_cast<VQLumoraStoreAuthenticator*>(authenticator.get())) store->setScope(_scope);
    return authenticator;
}

void KRXJSLumoraSignInControl::wasPushed() {
    GXController::wasPushed();
    // Nothing to sign in for: the stand-in takes itself off again (itself, never whatever is on
    // top by then).
    if (GXControllerStack* stack = this->stack()) stack->removeController(pf::Ref<GXController>(this));
}

void KRXJSLumoraSignInControl::_startObservingAccountActivity() {
    if (_observing || !_authenticationManager) return;
    _observing = true;
    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        this, &KRXJSLumoraSignInControl::_accountActivity, kGXAuthenticationManagerAccountActivityNotification,
        _authenticationManager->notificationObject());
    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        this, &KRXJSLumoraSignInControl::_signInFailed, GXAccountAuthenticationFailedNotification, nullptr);
}

void KRXJSLumoraSignInControl::_stopObservingAccountActivity() {
    if (!_observing) return;
    _observing = false;
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
}

void KRXJSLumoraSignInControl::_accountActivity(pf::Notification* notification) {
    const pf::Value& activity = notification->userInfo()[kGXAuthenticationManagerAccountActivityKey];
    if (!activity.isInteger()) return;
    _failureTold = false;
    switch (activity.intValue()) {
    case kGXAuthenticationManagerAccountActivityCancelled: return callScript("onAuthenticationCancelled");
    case kGXAuthenticationManagerAccountActivityAccountChanged: (void)tellOutcome(); return;
    case kGXAuthenticationManagerAccountActivityEnded:
        _failureTold = !tellOutcome();
        return;
    default: return;
    }
}

void KRXJSLumoraSignInControl::_signInFailed(pf::Notification* notification) {
    if (_failureTold) {
        _failureTold = false;
        return;
    }
    auto* account = dynamic_cast<GXAccount*>(notification->object());
    if (!account || account->type().get() != GXAccountType::lumora().get()) return;
    tellOutcome();
}

bool KRXJSLumoraSignInControl::tellOutcome() {
    pf::Ref<GXAccount> account = _authenticationManager ? _authenticationManager->currentAccount() : nullptr;
    const bool succeeded = account && account->isAuthenticated();
    callScript(succeeded ? "onAuthenticationSucceeded" : "onAuthenticationFailed");
    return succeeded;
}

void KRXJSLumoraSignInControl::callScript(const char* function) {
    if (!_krxContext || !_jsObjectRef) return;
    pf::Ref<KRXJSContext> context = _krxContext;
    JSObjectRef object = _jsObjectRef;
    std::string name = function;
    // The script object stays protected from its first show on, so it is there to call.
    context->evaluate([context, object, name](JSContextRef js) {
        JSValueRef exception = nullptr;
        if (!KRXInvokeFunctionOnJSObject(js, object, name, 0, nullptr, &exception) && exception) context->logException(js, exception);
    });
}
