#include "accounts/VQLumoraLanshareAuthenticationManager.h"

#include "accounts/GXAccount.h"
#include "accounts/GXAccountManager.h"
#include "accounts/GXAccountType.h"
#include "accounts/GXUserPasswordAuthenticationResources.h"
#include "accounts/VQLumoraLanshareAuthenticator.h"

VQLumoraLanshareAuthenticationManager::VQLumoraLanshareAuthenticationManager(pf::Ref<GXAccountManager> accounts)
    : GXDefaultAuthenticationManager(
          GXAccountType::lanshare(),
          [](const pf::Ref<GXAccount>& account) -> pf::Ref<GXAuthenticator> {
              pf::Ref<GXAuthenticationManager> store = managerForAccountType(GXAccountType::lumora().get());
              auto storeAuthenticator = pf::dynamicCast<GXUserPasswordAuthenticator>(
                  store ? store->selectAuthenticator(nullptr) : nullptr);
              auto authenticator = pf::make<VQLumoraLanshareAuthenticator>(account, storeAuthenticator);
              authenticator->setSetSharedCredentialsIsEnabled(true);
              authenticator->setResources(
                  pf::IRef<GXAuthenticationResources>(pf::make<KRXLanshareAuthenticationResources>()));
              return authenticator;
          },
          std::move(accounts)) {}

VQLumoraLanshareAuthenticationManager::~VQLumoraLanshareAuthenticationManager() = default;
