/*
 * Fetches a token for a channel and hands it to a script callback. initWithContextCallback makes a
 * request that keeps itself alive and observes account activity, and retrieveParvelAuthToken
 * pushes the sign-in once the evaluation is over. The first activity, or a sign-in that cannot be
 * shown, leads to answer, which asks the issuer; reply then calls the script function and lets the
 * request go. `_answered` lets only the first of these triggers through.
 */
#include "channels/script/KRXJSParvelAuthContext.h"

#include "accounts/GXAccount.h"
#include "accounts/GXAccountType.h"
#include "accounts/KRXChannelTokenIssuerInterface.h"
#include "channels/script/KRXJSContext.h"
#include "media/model/GXAuthenticationManagerInterface.h"
#include "merchants/GXMerchantInfo.h"
#include "merchants/KRXMerchant.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/JSProtectedValue.h"
#include "platform/services/KRXJavaScriptValue.h"
#include "ui/controllers/GXAuthenticationController.h"
#include "ui/controllers/GXController.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/foundation/GXAuthenticatorInterface.h"

namespace {

// Looked up anew at each use and possibly null, so each caller checks it.
GXAuthenticationManagerInterface* cloudManager() {
    pf::Ref<GXAccountType> type = GXAccountType::halvern();
    return GXAuthenticationManagerInterface::managerForAccountType(type.get());
}

}  // namespace

KRXJSParvelAuthContext::KRXJSParvelAuthContext(pf::Ref<KRXJSContext> context, pf::Ref<pf::JSProtectedValue> callback)
    : _context(std::move(context)), _callback(std::move(callback)) {}

KRXJSParvelAuthContext::~KRXJSParvelAuthContext() = default;

pf::Ref<KRXJSParvelAuthContext> KRXJSParvelAuthContext::initWithContextCallback(JSContextRef js, JSObjectRef callback) {
    pf::Ref<KRXJSContext> context = KRXJSContext::jsContextFromJSContext(js);
    if (!context) return nullptr;
    // The callback is wrapped in a protected value because it is called long after the script call
    // that passed it has returned.
    auto request = pf::make<KRXJSParvelAuthContext>(context, pf::make<pf::JSProtectedValue>(js, callback));
    // Kept until it has answered: the script holds no reference to it.
    request->_keepAlive = request;
    if (GXAuthenticationManagerInterface* manager = cloudManager()) {
        // The notification centre keeps the block, so a strong reference here would hold the
        // request beyond the release of `_keepAlive`.
        pf::Weak<KRXJSParvelAuthContext> weak(request);
        request->_observation = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            kGXAuthenticationManagerAccountActivityNotification, manager->notificationObject(), nullptr,
            [weak](pf::Notification* notification) {
                if (auto self = weak.strongRef()) self->ParvelAuthChanged(notification);
            });
    }
    return request;
}

void KRXJSParvelAuthContext::retrieveParvelAuthToken() {
    pf::Ref<KRXJSParvelAuthContext> self(this);
    _context->addPostEvaluateBlock([self] {
        GXAuthenticationManagerInterface* manager = cloudManager();
        pf::Ref<GXAccount> account = manager ? manager->currentAccount() : nullptr;
        if (account) account->resetSession();
        pf::IRef<GXAuthenticatorInterface> authenticator = manager ? manager->authenticatorWithAccount(account.get()) : nullptr;
        pf::Ref<GXAuthenticationController> controller = authenticator ? authenticator->makeAuthenticationController() : nullptr;
        pf::Ref<GXControllerStack> stack = self->_context->applicationStack();
        if (!controller || !stack) {
            // No sign-in can end, so no activity will come: the script hears at once.
            self->answer();
            return;
        }
        stack->pushController(controller);
    });
}

void KRXJSParvelAuthContext::ParvelAuthChanged(pf::Notification*) { answer(); }

void KRXJSParvelAuthContext::answer() {
    // Test and mark are one atomic step, so an activity on one thread and a failed push on another
    // cannot both go on.
    if (_answered.exchange(true)) return;
    // The observation ends at the first activity: the callback is answered once.
    pf::Ref<pf::Object> observation;
    {
        // Only the move happens under the lock; the observer is removed after its release, so the
        // notification centre is not called with `_lock` held.
        std::lock_guard guard(_lock);
        observation = std::move(_observation);
    }
    if (observation) pf::NotificationCenter::defaultCenter()->removeObserver(observation.get());

    GXAuthenticationManagerInterface* manager = cloudManager();
    pf::Ref<GXAccount> account = manager ? manager->currentAccount() : nullptr;
    KRXChannelTokenIssuerInterface* issuer = KRXChannelTokenIssuerInterface::shared();
    pf::Ref<KRXMerchant> merchant = _context->merchant();
    const std::string identifier = merchant ? merchant->identifier().value_or("") : std::string();
    // A non-empty identifier also proves that `merchant` is set, which the lines after this check
    // rely on. A user who left the sign-in without an authenticated account ends here too.
    if (!account || !account->isAuthenticated() || !issuer || identifier.empty()) {
        reply(std::nullopt);
        return;
    }
    pf::Ref<GXMerchantInfo> info = merchant->info();
    const std::string name = info ? info->menuTitle().value_or(identifier) : identifier;
    // The channel gets a token of its own, never the account's.
    pf::Ref<KRXJSParvelAuthContext> self(this);
    issuer->requestTokenForAccountMerchant(*account, identifier, name,
                                           [self](std::optional<KRXChannelTokenIssuerInterface::ChannelToken> token) {
                                               self->reply(std::move(token));
                                           });
}

void KRXJSParvelAuthContext::reply(std::optional<KRXChannelTokenIssuerInterface::ChannelToken> token) {
    // The error is the starting point and only a token with text replaces it, so an empty token
    // counts as none. "personId" is present only if the issuer gave one.
    pf::Value reply = pf::Value::dictionary({{"error", "No auth token"}});
    if (token && !token->token.empty()) {
        reply = pf::Value::dictionary({{"authToken", token->token}});
        if (token->personId) reply.setObjectForKey(*token->personId, "personId");
    }
    pf::Ref<KRXJSParvelAuthContext> self(this);
    _context->evaluate([self, reply](JSContextRef js) {
        JSValueRef value = self->_callback->value();
        // The callback is first examined here, so a value that is not a function ends the request
        // without a call.
        if (!value || JSValueIsUndefined(js, value) || !JSValueIsObject(js, value)) return;
        JSObjectRef function = JSValueToObject(js, value, nullptr);
        if (!function || !JSObjectIsFunction(js, function)) return;
        JSValueRef argument = KRXJSValueFromYXObject(js, reply, nullptr);
        // The null exception pointer drops whatever the callback throws.
        JSObjectCallAsFunction(js, function, nullptr, argument ? 1 : 0, &argument, nullptr);
    });
    // `self` is declared before this guard and so outlives it. Without it, clearing `_keepAlive`
    // could destroy the object, and its mutex, while the mutex is still locked.
    std::lock_guard guard(_lock);
    _keepAlive = nullptr;
}
