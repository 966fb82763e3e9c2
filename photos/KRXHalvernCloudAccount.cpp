/*
 * Finds the account that the cloud type's authentication manager holds now, and gives out its
 * platform record only for a matching person identifier.
 */
#include "photos/KRXHalvernCloudAccount.h"

#include "accounts/GXAccountType.h"
#include "accounts/KRXParvelAccount.h"
#include "media/model/GXAuthenticationManagerInterface.h"
#include "platform/accounts/SystemAccount.h"

namespace KRXHalvernCloudAccount {

pf::Ref<KRXParvelAccount> currentAccount() {
    GXAuthenticationManagerInterface* manager =
        GXAuthenticationManagerInterface::managerForAccountType(GXAccountType::halvern().get());
    if (!manager) return nullptr;
    return pf::dynamicCast<KRXParvelAccount>(manager->currentAccount());
}

pf::Ref<pf::SystemAccount> matchingAccount(const std::string& personID) {
    pf::Ref<KRXParvelAccount> account = currentAccount();
    pf::Ref<pf::SystemAccount> record = account ? account->zeltoAccount() : nullptr;
    // An empty identifier is refused outright, so it cannot match a record that has none either.
    if (!record || personID.empty() || record->personID() != personID) return nullptr;
    return record;
}

}  // namespace KRXHalvernCloudAccount
