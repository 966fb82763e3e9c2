#include "youtube/WQUYTAuthenticationManager.h"

#include "accounts/GXAccountClass.h"
#include "accounts/GXAccountManager.h"
#include "accounts/GXAccountType.h"
#include "ui/core/controllers/GXApplicationStackManager.h"
#include "ui/core/controllers/GXControllerStack.h"
#include "ui/core/controllers/GXAuthenticationController.h"
#include "youtube/WQUYTAccount.h"
#include "youtube/WQUYTAuthenticator.h"

namespace {

pf::Ref<GXAuthenticator> authenticatorFor(const pf::Ref<GXAccount>& account) {
    if (!dynamic_cast<WQUYTUserPasswordAccount*>(account.get())) return nullptr;
    auto made = pf::make<WQUYTAuthenticator>(account, YTAuthenticator::sharedAuthenticator());
    made->setResources(pf::IRef<GXAuthenticationResources>(WQUYTAuthenticationResources::resources()));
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
}

pf::Ref<GXAccount> WQUYTAuthenticationManager::_currentAccount() {
    pf::Ref<GXAccount> account = GXDefaultAuthenticationManager::_currentAccount();
    if (account && account->accountOptionsSet() &&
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
