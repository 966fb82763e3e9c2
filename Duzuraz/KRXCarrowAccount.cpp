#include "Duzuraz/KRXCarrowAccount.h"

#include "Duzuraz/KRXCarrowFacadeCalls.h"
#include "accounts/GXAccountType.h"

pf::Ref<GXAccountType> KRXCarrowAccount::type() const { return GXAccountType::carrow(); }

void KRXCarrowAccount::_resetSession() {
    // Signed in or not, the service forgets the box.
    KRXCarrowFacadeCalls::shared()->logout();
    GXUserPasswordAccount::_resetSession();
}
