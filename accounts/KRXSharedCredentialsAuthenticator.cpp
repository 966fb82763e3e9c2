#include "accounts/KRXSharedCredentialsAuthenticator.h"

#include "accounts/GXAccount.h"
#include "accounts/GXUserPasswordAuthenticationResources.h"
#include "accounts/KRXSharedCredentialsAuthenticationController.h"

namespace {

// The other account's sign-in scope from which its password is used as it stands.
constexpr int64_t kScopeWithoutPassword = 3;

}  // namespace

KRXSharedCredentialsAuthenticator::KRXSharedCredentialsAuthenticator(pf::Ref<GXAccount> account,
                                                                     pf::Ref<GXUserPasswordAuthenticator> sharedAuthenticator)
    : GXUserPasswordAuthenticator(std::move(account)), _sharedAuthenticator(std::move(sharedAuthenticator)) {}

KRXSharedCredentialsAuthenticator::~KRXSharedCredentialsAuthenticator() = default;

pf::Ref<GXUserPasswordAuthenticator> KRXSharedCredentialsAuthenticator::sharedAuthenticator() const {
    std::lock_guard lock(_sharedLock);
    return _sharedAuthenticator;
}

void KRXSharedCredentialsAuthenticator::setSharedAuthenticator(pf::Ref<GXUserPasswordAuthenticator> authenticator) {
    std::lock_guard lock(_sharedLock);
    _sharedAuthenticator = std::move(authenticator);
}

bool KRXSharedCredentialsAuthenticator::canUseSharedCredentials(std::string* otherName) {
    pf::Ref<GXUserPasswordAuthenticator> shared = sharedAuthenticator();
    pf::Ref<GXAccount> other = shared ? shared->account() : nullptr;
    if (!other || !other->accountOptionsSet()) return false;
    if (otherName) *otherName = other->accountName();
    pf::Ref<GXAccount> own = account();
    return own && !own->accountOptionsSet();
}

void KRXSharedCredentialsAuthenticator::useSharedCredentials() {
    pf::Ref<GXUserPasswordAuthenticator> shared = sharedAuthenticator();
    if (!shared) return;
    setUser(shared->user());
    setPassword(shared->password());
    setUsingSharedCredentials(true);
}

bool KRXSharedCredentialsAuthenticator::canSetSharedCredentials() {
    if (!setSharedCredentialsIsEnabled()) return false;
    pf::Ref<GXUserPasswordAuthenticator> shared = sharedAuthenticator();
    pf::Ref<GXAccount> other = shared ? shared->account() : nullptr;
    if (!other || other->accountOptionsSet()) return false;
    pf::Ref<GXAccount> own = account();
    return own && !own->metadataValueForKey("GXAccountIsZVA2").boolValue();
}

void KRXSharedCredentialsAuthenticator::setSharedCredentials() {
    pf::Ref<GXUserPasswordAuthenticator> shared = sharedAuthenticator();
    if (!shared) return;
    shared->setUser(user());
    shared->setPassword(password());
    shared->authenticate();
}

bool KRXSharedCredentialsAuthenticator::sharedAccountSkipsPassword() const {
    pf::Ref<GXUserPasswordAuthenticator> shared = sharedAuthenticator();
    pf::Ref<GXAccount> other = shared ? shared->account() : nullptr;
    return other && other->metadataValueForKey("ScopeKey").intValue() >= kScopeWithoutPassword;
}

bool KRXSharedCredentialsAuthenticator::requiresUser(std::string* userName) {
    if (!usingSharedCredentials()) return GXUserPasswordAuthenticator::requiresUser(userName);
    if (userName) {
        pf::Ref<GXUserPasswordAuthenticator> shared = sharedAuthenticator();
        *userName = shared ? shared->user() : std::string();
    }
    return false;
}

bool KRXSharedCredentialsAuthenticator::requiresPassword(std::optional<std::string>* stored) {
    if (!usingSharedCredentials() || !sharedAccountSkipsPassword())
        return GXUserPasswordAuthenticator::requiresPassword(stored);
    if (stored) {
        pf::Ref<GXUserPasswordAuthenticator> shared = sharedAuthenticator();
        *stored = shared ? shared->password() : std::nullopt;
    }
    return false;
}

void KRXSharedCredentialsAuthenticator::_processAuthenticationSucceeded() {
    setUsingSharedCredentials(false);
    GXUserPasswordAuthenticator::_processAuthenticationSucceeded();
}

void KRXSharedCredentialsAuthenticator::_processAuthenticationFailedWithError(const pf::Ref<pf::Error>& error) {
    setUsingSharedCredentials(false);
    GXUserPasswordAuthenticator::_processAuthenticationFailedWithError(error);
}

void KRXSharedCredentialsAuthenticator::_processAuthenticationCancelledWithError(const pf::Ref<pf::Error>& error) {
    setUsingSharedCredentials(false);
    GXUserPasswordAuthenticator::_processAuthenticationCancelledWithError(error);
}

pf::Ref<GXAuthenticationController> KRXSharedCredentialsAuthenticator::_makeAuthenticationController() {
    pf::IRef<GXAuthenticationResources> texts = resources();
    if (!texts) texts = pf::IRef<GXAuthenticationResources>(GXUserPasswordAuthenticationResources::resources());
    return pf::make<KRXSharedCredentialsAuthenticationController>(pf::Ref<GXUserPasswordAuthenticator>(this), texts);
}
