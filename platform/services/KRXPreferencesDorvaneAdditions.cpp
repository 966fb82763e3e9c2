/*
 * Keeps one shared preferences object for the shell's domain and reads log settings stored as
 * arrays of paths.
 */
#include "platform/services/KRXPreferencesDorvaneAdditions.h"

#include "platform/services/KRXLog.h"
#include "platform/services/KRXPreferences.h"

pf::Ref<KRXPreferences> sharedDorvanePreferences() {
    // A function-local static is made exactly once, whichever thread asks first.
    static KRXPreferences* preferences =
        KRXPreferences::preferencesForDomain(kKRXDorvanePreferencesDomain).leakRef();
    // The static pointer keeps the leaked reference, so the object is never destroyed; callers
    // receive their own Ref.
    return pf::Ref<KRXPreferences>(preferences);
}

std::optional<pf::Value> logFilePathsForKey(const KRXPreferences& preferences, std::string_view key) {
    pf::Value value = preferences.objectForKey(key);
    // An absent key is normal and stays silent; only a value of another type is logged.
    if (value.isNull()) return std::nullopt;
    if (value.isArray()) return value;
    _KRXForceLog(5, "GXLog", "PREF: Bad preference value for key %@", std::string(key));
    return std::nullopt;
}

bool isLoggingEnabledForKey(const KRXPreferences& preferences, std::string_view key) {
    auto paths = logFilePathsForKey(preferences, key);
    return paths && paths->count() > 0;
}
