#include "accounts/GXUserPasswordAuthenticator.h"

#include "accounts/GXUserPasswordAccount.h"
#include "accounts/GXUserPasswordAuthenticationController.h"
#include "accounts/GXUserPasswordAuthenticationResources.h"

GXUserPasswordAuthenticator::~GXUserPasswordAuthenticator() = default;

GXUserPasswordAccount* GXUserPasswordAuthenticator::userPasswordAccount() const {
    return dynamic_cast<GXUserPasswordAccount*>(account().get());
}

void GXUserPasswordAuthenticator::setUser(std::string user) {
    if (GXUserPasswordAccount* target = userPasswordAccount()) target->setAccountName(std::move(user));
}

std::string GXUserPasswordAuthenticator::user() const {
    GXUserPasswordAccount* source = userPasswordAccount();
    return source ? source->accountName() : std::string();
}

void GXUserPasswordAuthenticator::setPassword(std::optional<std::string> password) {
    if (GXUserPasswordAccount* target = userPasswordAccount()) target->setPassword(std::move(password));
}

std::optional<std::string> GXUserPasswordAuthenticator::password() const {
    GXUserPasswordAccount* source = userPasswordAccount();
    std::optional<std::string> stored = source ? source->password() : std::nullopt;
    std::optional<std::string> decoration = passwordDecoration();
    if (!decoration) return stored;
    return stored.value_or(std::string()) + *decoration;
}

std::optional<std::string> GXUserPasswordAuthenticator::passwordDecoration() const {
    std::lock_guard lock(_decorationLock);
    return _passwordDecoration;
}

void GXUserPasswordAuthenticator::setPasswordDecoration(std::optional<std::string> decoration) {
    std::lock_guard lock(_decorationLock);
    _passwordDecoration = std::move(decoration);
}

bool GXUserPasswordAuthenticator::requiresUser(std::string* userName) {
    if (userName) *userName = user();
    pf::Ref<GXAccount> current = account();
    if (!current || current->accountOptionsSet()) return false;
    return !current->metadataValueForKey(GXAccountHasEverAuthenticated).boolValue() || failedOnce();
}

bool GXUserPasswordAuthenticator::requiresPassword(std::optional<std::string>* stored) {
    pf::Ref<GXAccount> current = account();
    if (!current || !current->accountOptionsSet() || _isAuthorizing()) {
        if (stored) *stored = std::nullopt;
        return true;
    }
    if (stored) *stored = password();
    return false;
}

bool GXUserPasswordAuthenticator::shouldResetPasswordOnAuthenticationError(const pf::Error* error) {
    return errorRejectsCredentials(error);
}

void GXUserPasswordAuthenticator::_resetPassword() { setPassword(std::nullopt); }

void GXUserPasswordAuthenticator::_processAuthenticationSucceeded() {
    pf::Ref<GXAccount> current = account();
    bool signedInBefore = current && current->metadataValueForKey(GXAccountHasEverAuthenticated).boolValue();
    _setAccountChangedState(signedInBefore ? 2 : 1);
    // A code sent with the password belongs to this attempt alone.
    setPasswordDecoration(std::nullopt);
    GXAuthenticator::_processAuthenticationSucceeded();
}

void GXUserPasswordAuthenticator::_processAuthenticationFailedWithError(const pf::Ref<pf::Error>& error) {
    setPasswordDecoration(std::nullopt);
    if (shouldResetPasswordOnAuthenticationError(error.get())) _resetPassword();
    GXAuthenticator::_processAuthenticationFailedWithError(error);
}

void GXUserPasswordAuthenticator::_processAuthenticationCancelledWithError(const pf::Ref<pf::Error>& error) {
    setPasswordDecoration(std::nullopt);
    GXAuthenticator::_processAuthenticationCancelledWithError(error);
}

pf::Ref<GXAuthenticationController> GXUserPasswordAuthenticator::_makeAuthenticationController() {
    pf::IRef<GXAuthenticationResources> texts = resources();
    if (!texts) texts = pf::IRef<GXAuthenticationResources>(GXUserPasswordAuthenticationResources::resources());
    return pf::make<GXUserPasswordAuthenticationController>(pf::Ref<GXUserPasswordAuthenticator>(this), texts);
}

pf::Ref<pf::Error> GXUserPasswordAuthenticator::notSupportedError() {
    return pf::make<pf::Error>(kGXAuthenticationErrorDomain, kGXAuthenticationErrorNotSupported);
}

void GXUserPasswordAuthenticator::_loadTOCWithCompletionHandler(TOCHandler handler) {
    if (handler) handler(std::string(), std::string(), pf::Value(), notSupportedError());
}

void GXUserPasswordAuthenticator::_loadZVADevicesWithCompletionHandler(ZVAHandler handler) {
    GXZVAAnswer answer;
    answer.error = notSupportedError();
    if (handler) handler(answer);
}

void GXUserPasswordAuthenticator::_sendZVACodeToDeviceWithCompletionHandler(const pf::Value& device,
                                                                           ZVAHandler handler) {
    (void)device;
    _loadZVADevicesWithCompletionHandler(std::move(handler));
}

void GXUserPasswordAuthenticator::_verifyZVACodeFromDeviceWithCompletionHandler(const std::string& code,
                                                                               const pf::Value& device,
                                                                               ZVAHandler handler) {
    (void)code;
    (void)device;
    _loadZVADevicesWithCompletionHandler(std::move(handler));
}
