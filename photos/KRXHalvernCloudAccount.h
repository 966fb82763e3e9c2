#pragma once

#include "platform/base/Object.h"

#include <string>

namespace pf {
class SystemAccount;
}
class KRXParvelAccount;

// The signed-in cloud account, as the cloud photo service sees it: the current account of the
// authentication manager of the cloud account type.
namespace KRXHalvernCloudAccount {

pf::Ref<KRXParvelAccount> currentAccount();
// The current account's platform record when its person identifier is `personID`; else null.
pf::Ref<pf::SystemAccount> matchingAccount(const std::string& personID);

}  // namespace KRXHalvernCloudAccount
