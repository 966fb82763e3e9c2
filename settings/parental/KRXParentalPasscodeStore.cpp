/*
 * Reads and writes one keychain item through a shared KRXKeychainSecret; a read also passes the
 * two older preference keys, so that a passcode still kept there is found.
 */
#include "settings/parental/KRXParentalPasscodeStore.h"

#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "settings/store/KRXKeychainSecret.h"

namespace {
const KRXKeychainSecret& item() {
    // Built on first use, then shared by both calls.
    static const KRXKeychainSecret secret(KRXParentalPasscodeStore::kService, KRXParentalPasscodeStore::kAccount);
    return secret;
}
}  // namespace

std::optional<std::string> KRXParentalPasscodeStore::passcode() {
    return item().secretMovingLegacyKeys(*sharedDorvanePreferences(), {kLegacyPasscodeKey, kLegacyAccessPinKey});
}

bool KRXParentalPasscodeStore::setPasscode(const std::optional<std::string>& passcode) {
    return item().setSecret(passcode);
}
