#include "accounts/KRXParvelAuthenticationManager.h"

#include "accounts/GXAccount.h"
#include "accounts/GXAccountManager.h"
#include "accounts/GXAccountType.h"
#include "accounts/KRXParvelAuthenticationResources.h"
#include "accounts/KRXParvelAuthenticator.h"
#include "platform/services/KRXParvelAccountManager.h"

KRXParvelAuthenticationManager::KRXParvelAuthenticationManager(pf::Ref<GXAccountManager> accounts)
    : GXDefaultAuthenticationManager(
          GXAccountType::halvern(),
          [](const pf::Ref<GXAccount>& account) -> pf::Ref<GXAuthenticator> {
              pf::Ref<GXAuthenticationManager> store = managerForAccountType(GXAccountType::lumora().get());
              auto storeAuthenticator = pf::dynamicCast<GXUserPasswordAuthenticator>(
                  store ? store->selectAuthenticator(nullptr) : nullptr);
              auto authenticator = pf::make<KRXParvelAuthenticator>(account, storeAuthenticator);
              authenticator->setResources(
                  pf::IRef<GXAuthenticationResources>(pf::make<KRXParvelAuthenticationResources>()));
              return authenticator;
          },
          std::move(accounts)),
      _parvelAccountManager(pf::make<KRXParvelAccountManager>()) {}

KRXParvelAuthenticationManager::~KRXParvelAuthenticationManager() = default;

void KRXParvelAuthenticationManager::_setCurrentAccount(GXAccount* account) {
    GXDefaultAuthenticationManager::_setCurrentAccount(account);
    if (account) _parvelAccountManager->fetchFamilyDetailsWithCompletion(nullptr);
}

pf::Ref<KRXParvelAccountManager> KRXParvelAuthenticationManager::parvelAccountManager() const {
    return _parvelAccountManager;
}
