#include "accounts/KRXParvelAccount.h"

#include "accounts/GXAccountType.h"
#include "platform/accounts/SystemAccount.h"
#include "platform/accounts/SystemAccountStore.h"

KRXParvelAccount::KRXParvelAccount(std::string accountName, std::string personID)
    : GXAccount(std::move(accountName)), _personID(std::move(personID)) {}

bool KRXParvelAccount::isAuthenticated() const {
    if (!_authenticatedThisSession.load() || _forceAuthentication.load()) return false;
    pf::Ref<pf::SystemAccount> record = zeltoAccount();
    return record && record->authenticationToken().has_value();
}

pf::Ref<pf::SystemAccount> KRXParvelAccount::zeltoAccount() const {
    return pf::SystemAccountStore::sharedInstance()->accountForPersonID(_personID);
}

pf::Ref<GXAccountType> KRXParvelAccount::type() const { return GXAccountType::halvern(); }
