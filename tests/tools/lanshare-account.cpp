// lanshare-account ROOT ACCOUNT GROUP: leaves in the box root ROOT a signed-in Lanshare account
// ACCOUNT and its group GROUP, as a finished Lanshare sign-in stores them, so that the box browses
// the group's libraries from start-up. For scripts/make-demo-root --lanshare. Exit 0; 1 when the
// root cannot be written; 2 on bad arguments.

#include "accounts/GXAccount.h"
#include "accounts/GXAccountManager.h"
#include "accounts/GXAccountType.h"
#include "app/startup/AccountServices.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "sharing/library/KRXLNSManager.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc != 4 || !*argv[1] || !*argv[2] || !*argv[3]) {
        std::fprintf(stderr, "usage: lanshare-account ROOT ACCOUNT GROUP\n");
        return 2;
    }
    setenv("VIMMERA_ROOT", argv[1], 1);
    vimmera::installAccountServices();
    auto accounts = GXAccountManager::sharedInstance();
    accounts->registerClassNamedForType("VQLumoraLanshareAccount", GXAccountType::lanshare()->typeString());
    auto account = accounts->accountWithNameOfTypeCreate(argv[2], GXAccountType::lanshare().get(), true);
    if (!account) {
        std::fprintf(stderr, "lanshare-account: no account could be made\n");
        return 1;
    }
    // Set before the account is managed, which is when it is written.
    account->markAccountOptionsAsSet();
    accounts->manageAccount(account.get());
    accounts->markAsPreferredAccount(account.get());
    auto preferences = sharedDorvanePreferences();
    preferences->setObjectForKey(pf::Value(std::string(argv[3])), kKRXLanshareGroupIDPreference);
    pf::Ref<pf::Error> error;
    if (!preferences->synchronize(&error) || !KRXPreferences::synchronizeAllDomains(&error)) {
        std::fprintf(stderr, "lanshare-account: the preferences could not be written\n");
        return 1;
    }
    return 0;
}
