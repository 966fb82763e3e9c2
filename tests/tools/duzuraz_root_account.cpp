// duzuraz_root_account ROOT NAME: leaves in the box root ROOT the Duzuraz channel's account NAME
// with the password read from the first line of stdin, stored as a finished sign-in screen stores
// them (the password encrypted in the account's record, the account the type's preferred one), so
// that the channel's sign-in page signs in without asking. For scripts/run-box, which hands it a
// stand-in account. The password never goes on the command line. Exit 0; 1 when the root cannot be
// written; 2 on bad arguments or no password.

#include "Duzuraz/KRXCarrowAccount.h"
#include "accounts/GXAccount.h"
#include "accounts/GXAccountClass.h"
#include "accounts/GXAccountManager.h"
#include "accounts/GXAccountType.h"
#include "app/startup/AccountServices.h"
#include "platform/base/Error.h"
#include "platform/services/KRXPreferences.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3 || !*argv[1] || !*argv[2]) {
        std::fprintf(stderr, "usage: duzuraz_root_account ROOT NAME < PASSWORD\n");
        return 2;
    }
    std::string password;
    if (!std::getline(std::cin, password) || password.empty()) {
        std::fprintf(stderr, "duzuraz_root_account: no password on stdin\n");
        return 2;
    }
    setenv("VIMMERA_ROOT", argv[1], 1);
    vimmera::installAccountServices();
    GXAccountManager::registerAccountClassName(KRXCarrowAccount::kArchiveClassName, GXAccountClass::of<KRXCarrowAccount>());
    auto accounts = GXAccountManager::sharedInstance();
    accounts->registerClassNamedForType(KRXCarrowAccount::kArchiveClassName, GXAccountType::carrow()->typeString());
    auto account = accounts->accountWithNameOfTypeCreate(argv[2], GXAccountType::carrow().get(), true);
    auto* stored = dynamic_cast<KRXCarrowAccount*>(account.get());
    if (!stored) {
        std::fprintf(stderr, "duzuraz_root_account: no account could be made\n");
        return 1;
    }
    // Set before the account is managed, which is when it is written.
    stored->setPassword(password);
    stored->markAccountOptionsAsSet();
    accounts->manageAccount(stored);
    accounts->markAsPreferredAccount(stored);
    pf::Ref<pf::Error> error;
    if (!KRXPreferences::synchronizeAllDomains(&error)) {
        std::fprintf(stderr, "duzuraz_root_account: the preferences could not be written\n");
        return 1;
    }
    return 0;
}
