#include "accounts/VQLumoraStoreAuthenticationManager.h"

#include "accounts/GXAccountManager.h"
#include "accounts/GXAccountType.h"
#include "accounts/GXUserPasswordAuthenticationResources.h"
#include "accounts/VQLumoraStoreAccount.h"
#include "accounts/VQLumoraStoreAuthenticator.h"
#include "platform/services/KRXStoreAccountManager.h"
#include "platform/store/QVAccount.h"

VQLumoraStoreAuthenticationManager::VQLumoraStoreAuthenticationManager()
    : GXDefaultAuthenticationManager(GXAccountType::lumora(), [](const pf::Ref<GXAccount>& account) {
          auto authenticator = pf::make<VQLumoraStoreAuthenticator>(account);
          authenticator->setResources(
              pf::IRef<GXAuthenticationResources>(pf::make<KRXMusicStoreAuthenticationResources>()));
          return pf::Ref<GXAuthenticator>(authenticator);
      }) {}

VQLumoraStoreAuthenticationManager::~VQLumoraStoreAuthenticationManager() = default;

pf::Ref<GXAccount> VQLumoraStoreAuthenticationManager::_currentAccount() {
    pf::Ref<QVAccount> active = KRXStoreAccountManager::sharedInstance()->activeAccount();
    // Read before the lock: the held authenticator is guarded by the base's own.
    pf::Ref<GXAuthenticator> held = _authenticator();
    std::lock_guard lock(_currentLock);
    if (!active) {
        _current = nullptr;
        return nullptr;
    }
    pf::Ref<QVAccount> record = _current ? _current->platformStoreAccount() : nullptr;
    // By identity: the platform keeps one record per account, so another object is another sign-in.
    if (record.get() == active.get()) return _current;
    // The account a sign-in just brought in already stands for the record: it stays the one the
    // sign-in and its screen know, rather than a second account of the same record.
    auto signedIn = pf::dynamicCast<VQLumoraStoreAccount>(held ? held->account() : nullptr);
    pf::Ref<QVAccount> signedInRecord = signedIn ? signedIn->platformStoreAccount() : nullptr;
    if (signedInRecord.get() == active.get())
        _current = signedIn;
    else
        _current = pf::make<VQLumoraStoreAccount>(active);
    return _current;
}

pf::Ref<GXAccount> VQLumoraStoreAuthenticationManager::_basicAccount() {
    return pf::make<VQLumoraStoreAccount>(pf::make<QVAccount>(std::string(), 0));
}
