/*
 * Runs an account's sign-in by asking the channel's script. _sendAuthenticationRequest enters the
 * merchant's context and calls "krx.onAuthenticate" with the user, the password and a callback;
 * the callback's answer reaches the base class through _authenticationFinishedWithFailureMessage.
 * Failures to reach the script end the attempt as well, so the base is not left waiting.
 */
#include "channels/script/KRXJSUserPasswordAuthenticator.h"

#include "accounts/GXAccount.h"
#include "channels/script/KRXFeedMerchant.h"
#include "channels/script/KRXJSContext.h"
#include "platform/base/Error.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/services/KRXJSCallback.h"
#include "platform/services/KRXJavaScriptValue.h"

pf::Ref<KRXJSUserPasswordAuthenticator> KRXJSUserPasswordAuthenticator::initWithAccountMerchant(
    pf::Ref<GXAccount> account, pf::Ref<KRXFeedMerchant> merchant) {
    // _sendAuthenticationRequest uses _merchant unchecked, so a null one is stopped here.
    if (!merchant) return nullptr;
    return pf::make<KRXJSUserPasswordAuthenticator>(std::move(account), std::move(merchant));
}

KRXJSUserPasswordAuthenticator::KRXJSUserPasswordAuthenticator(pf::Ref<GXAccount> account, pf::Ref<KRXFeedMerchant> merchant)
    : GXUserPasswordAuthenticator(std::move(account)), _merchant(std::move(merchant)) {}

KRXJSUserPasswordAuthenticator::~KRXJSUserPasswordAuthenticator() = default;

void KRXJSUserPasswordAuthenticator::_sendAuthenticationRequest() {
    pf::Ref<KRXJSContext> context = _merchant->javaScriptContext();
    if (!context) {
        _handleAuthenticationFailedWithError(nullptr);
        return;
    }
    pf::Ref<KRXJSUserPasswordAuthenticator> self(this);
    // Every way the script cannot be asked ends the attempt; the base counts only the first end.
    auto failed = [self](bool success) {
        // Success only means that the script was called, not that it accepted the user; that
        // verdict comes through the callback. A failure is moved to the main queue, where the
        // callback's answers arrive too.
        if (!success) pf::DispatchQueue::main()->async([self] { self->_handleAuthenticationFailedWithError(nullptr); });
    };
    // Both are copied before entering the context, so the evaluation does not read the
    // authenticator's fields.
    const std::string user = this->user();
    const std::optional<std::string> password = this->password();
    context->evaluateCompletionHandler(
        [self, context, user, password, failed](JSContextRef js) {
            auto callback = pf::make<KRXJSCallback>(
                js, pf::DispatchQueue::main(),
                [self](const pf::Value&) { self->_authenticationFinishedWithFailureMessage(true, std::nullopt); }, 0,
                [self](const std::optional<std::string>& message) { self->_authenticationFinishedWithFailureMessage(false, message); });
            // A script that never answers would hold the account's sign-in for good.
            callback->setTimeout(kAnswerTimeout);
            // A missing password is passed as an empty pf::Value, which keeps it distinct from a
            // password that is an empty string.
            pf::Value arguments = pf::Value::array({pf::Value(user), password ? pf::Value(*password) : pf::Value(),
                                                    pf::Value(pf::Ref<pf::Object>(callback))});
            context->callFunctionWithArgumentsCompletionHandler("krx.onAuthenticate", arguments, failed);
        },
        failed);
}

void KRXJSUserPasswordAuthenticator::_authenticationFinishedWithFailureMessage(bool success,
                                                                              const std::optional<std::string>& message) {
    if (success) return _handleAuthenticationSucceeded();
    // No message gives a failure without an error object, while an empty message still makes one
    // in KRXJSAuthenticationErrorDomain.
    if (!message) return _handleAuthenticationFailedWithError(nullptr);
    _handleAuthenticationFailedWithError(pf::Error::withDescription(KRXJSAuthenticationErrorDomain, 0, *message));
}
