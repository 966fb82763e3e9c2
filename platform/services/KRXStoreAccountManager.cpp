#include "platform/services/KRXStoreAccountManager.h"

#include "platform/store/QVPropertyListRequest.h"

#include "platform/services/KRXMainThread.h"
#include "platform/store/QVAccount.h"
#include "platform/store/QVAccountStore.h"
#include "platform/store/QVAuthenticateRequest.h"
#include "platform/store/QVErrors.h"

pf::Ref<KRXStoreAccountManager> KRXStoreAccountManager::sharedInstance() {
    static pf::Ref<KRXStoreAccountManager>& manager = pf::neverDestroyed(pf::make<KRXStoreAccountManager>());
    return manager;
}

std::vector<pf::Ref<QVAccount>> KRXStoreAccountManager::accounts() const { return QVAccountStore::defaultStore()->accounts(); }

pf::Ref<QVAccount> KRXStoreAccountManager::activeAccount() const { return QVAccountStore::defaultStore()->activeAccount(); }

std::optional<std::string> KRXStoreAccountManager::activeAccountName() const {
    auto account = activeAccount();
    if (!account) return std::nullopt;
    return account->accountName();
}

void KRXStoreAccountManager::authenticateAccountWithPasswordAllowPromptCompletion(const pf::Ref<QVAccount>& account,
                                                                                  std::optional<std::string> password,
                                                                                  bool allowPrompt, Completion completion) {
    if (!account || !password) {
        KRXPerformBlockOnMainThread([completion] {
            if (completion)
                completion(false, pf::Error::withDescription(JWErrorDomain, JWErrorCodeCredentialsError,
                                                             "A password is needed to sign in."));
        });
        return;
    }
    authenticateAccountNamePasswordCodeCompletion(account->accountName(), *password, {}, std::move(completion));
}

void KRXStoreAccountManager::authenticateAccountNamePasswordCodeCompletion(const std::string& accountName,
                                                                          const std::string& password,
                                                                          const std::string& code, Completion completion) {
    auto previous = activeAccount();
    auto request = pf::make<QVAuthenticateRequest>(accountName, password);
    if (!code.empty()) request->setVerificationCode(code);
    pf::Ref<KRXStoreAccountManager> protectedThis(this);
    request->startWithAuthenticateResponseBlock([protectedThis, previous, completion](pf::Ref<QVAccount> account,
                                                                                     pf::Ref<pf::Error> error) {
        if (account) {
            bool same = previous && previous->isEqual(*account);
            protectedThis->announce(!same, same);
        }
        if (completion) completion(account != nullptr, error);
    });
}

void KRXStoreAccountManager::signOutAccount(const pf::Ref<QVAccount>& account) {
    auto store = QVAccountStore::defaultStore();
    if (!account || store->activeAccount().get() != account.get()) return;
    account->setPasswordSet(false);
    store->setActiveAccount(nullptr);
    announce(true, false);
}

void KRXStoreAccountManager::removeAccount(const pf::Ref<QVAccount>& account) {
    if (!account) return;
    bool wasActive = activeAccount().get() == account.get();
    QVAccountStore::defaultStore()->removeAccount(account);
    if (wasActive) announce(true, false);
}

pf::Value KRXStoreAccountManager::valueForKey(const std::string& key) const {
    if (key != "activeAccount") return pf::KeyValueObserving::valueForKey(key);
    pf::Ref<QVAccount> active = activeAccount();
    return active ? pf::Value(pf::Ref<pf::Object>(active)) : pf::Value();
}

void KRXStoreAccountManager::announce(bool changed, bool reauthenticated) {
    if (changed) {
        pf::Ref<KRXStoreAccountManager> protectedThis(this);
        KRXPerformBlockOnMainThread([protectedThis] {
            protectedThis->willChangeValueForKey("activeAccount");
            protectedThis->didChangeValueForKey("activeAccount");
        });
    }
    KRXPostNotificationOnMainThread(kKRXStoreAccountActivityNotification, pf::Ref<pf::Object>(this),
                                    pf::Value::dictionary({{kKRXStoreAccountChangedKey, changed},
                                                           {kKRXStoreAccountReauthenticatedKey, reauthenticated}}));
}

void KRXStoreAccountManager::accountFamilyInfoWithCompletionHandler(
    std::function<void(pf::Value info, pf::Ref<pf::Error> error)> completion) {
    QVPostPropertyListToStore("familyDetails", pf::Value::dictionary(), [completion](pf::Value answer, pf::Ref<pf::Error> error) {
        if (error) return completion(pf::Value(), error);
        pf::Value info = pf::Value::dictionary();
        if (answer[kKRXStoreFamilyAskToBuy].isNumber()) info.setObjectForKey(answer[kKRXStoreFamilyAskToBuy], kKRXStoreFamilyAskToBuy);
        completion(info, nullptr);
    });
}
