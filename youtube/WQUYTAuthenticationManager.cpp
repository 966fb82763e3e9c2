#include "youtube/WQUYTAuthenticationManager.h"

#include "accounts/GXAccountClass.h"
#include "accounts/GXAccountManager.h"
#include "accounts/GXAccountType.h"
#include "platform/videoservice/YTServiceConfiguration.h"
#include "ui/controllers/GXApplicationStackManager.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controllers/GXAuthenticationController.h"
#include "youtube/WQUYTAccount.h"
#include "youtube/WQUYTAuthenticator.h"

namespace {

pf::Ref<GXAuthenticator> authenticatorFor(const pf::Ref<GXAccount>& account) {
    pf::Ref<GXAuthenticator> made;
    if (dynamic_cast<WQUYTUserPasswordAccount*>(account.get()))
        made = pf::make<WQUYTAuthenticator>(account, YTAuthenticator::sharedAuthenticator());
    else if (dynamic_cast<WQUYTOAuth2Account*>(account.get()))
        made = pf::make<WQUYTOAuth2DPAuthenticator>(account);
    if (made) made->setResources(pf::IRef<GXAuthenticationResources>(WQUYTAuthenticationResources::resources()));
    return made;
}

}  // namespace

WQUYTAuthenticationManager::WQUYTAuthenticationManager()
    : GXDefaultAuthenticationManager(GXAccountType::youTube(), &authenticatorFor) {
    GXAccountManager::sharedInstance()->registerClassForType(GXAccountClass::of<WQUYTUserPasswordAccount>(),
                                                             GXAccountType::youTube().get());
    auto service = YTAuthenticator::sharedAuthenticator();
    service->setDelegate(this);
    service->loadStoredCredentials();
    // A current device-flow account signs the requests with its own access token.
    pf::Weak<WQUYTAuthenticationManager> weak(this);
    YTServiceConfiguration::setAccessTokenSource([weak]() -> std::string {
        auto manager = weak.strongRef();
        pf::Ref<GXAccount> account = manager ? manager->GXDefaultAuthenticationManager::_currentAccount() : nullptr;
        if (auto* oauth = dynamic_cast<WQUYTOAuth2Account*>(account.get())) return oauth->accessToken().value_or("");
        return YTAuthenticator::sharedAuthenticator()->accessToken();
    });
}

pf::Ref<GXAccount> WQUYTAuthenticationManager::_currentAccount() {
    pf::Ref<GXAccount> account = GXDefaultAuthenticationManager::_currentAccount();
    // Only user-name and password accounts hold the service sign-in's token; a device-flow
    // account renews its own.
    if (dynamic_cast<WQUYTUserPasswordAccount*>(account.get()) && account->accountOptionsSet() &&
        !account->metadataValueForKey(WQUYTAccountUpgradedToYTFramework).boolValue() &&
        !YTAuthenticator::sharedAuthenticator()->cachedCredentialsValid()) {
        account->setMetadataValueForKey(true, GXAccountHasResolutionError);
        account->resetAccountOptions();
        account->markAsDirty();
    }
    return account;
}

void WQUYTAuthenticationManager::_accountRemoved(GXAccount* account) {
    if (!account) return;
    if (!account->metadataValueForKey(GXAccountHasEverAuthenticated).boolValue())
        return GXDefaultAuthenticationManager::_accountRemoved(account);
    auto store = accountStore();
    for (const auto& other : store->accountsOfType(GXAccountType::youTube().get()))
        if (other.get() != account && other->accountName() == account->accountName()) store->removeAccount(other.get());
    if (dynamic_cast<WQUYTOAuth2Account*>(account)) return account->resetSession();
    account->resetAccountOptions();
    account->markAsDirty();
}

void WQUYTAuthenticationManager::authenticatorNeedsAccountAndPassword(YTAuthenticator*) {
    pf::Ref<GXAuthenticator> authenticator = selectAuthenticator(nullptr);
    if (!authenticator) return;
    pf::Ref<GXAccount> account = authenticator->account();
    if (account && account->accountOptionsSet()) return authenticator->authenticate();
    if (auto screen = authenticator->makeAuthenticationController())
        GXApplicationStackManager::sharedInstance()->stack()->pushController(screen);
}
