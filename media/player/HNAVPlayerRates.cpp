/*
 * Loads three fast and three slow rates from preferences by key and serves them through six static
 * getters. The getters go through shared(), whose function-local static is filled on the first
 * call, so a preference changed after that has no effect until the process restarts.
 */
#include "media/player/HNAVPlayerRates.h"

#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"

HNAVPlayerRates HNAVPlayerRates::readFromPreferences(const KRXPreferences& preferences) {
    HNAVPlayerRates rates;
    const char* fastKeys[] = {"FastSpeedLevel1", "FastSpeedLevel2", "FastSpeedLevel3"};
    const char* slowKeys[] = {"SlowSpeedLevel1", "SlowSpeedLevel2", "SlowSpeedLevel3"};
    for (int i = 0; i < 3; ++i) {
        // The member initialiser is the fallback: with no stored FastSpeedLevel2, fast[1] keeps
        // 16.
        rates.fast[i] = preferences.doubleForKeyDefaultValue(fastKeys[i], rates.fast[i]);
        rates.slow[i] = preferences.doubleForKeyDefaultValue(slowKeys[i], rates.slow[i]);
    }
    return rates;
}

const HNAVPlayerRates& HNAVPlayerRates::shared() {
    static const HNAVPlayerRates rates = readFromPreferences(*sharedDorvanePreferences());
    return rates;
}

double HNAVPlayerRates::fastSpeedLevel1() { return shared().fast[0]; }
double HNAVPlayerRates::fastSpeedLevel2() { return shared().fast[1]; }
double HNAVPlayerRates::fastSpeedLevel3() { return shared().fast[2]; }
double HNAVPlayerRates::slowSpeedLevel1() { return shared().slow[0]; }
double HNAVPlayerRates::slowSpeedLevel2() { return shared().slow[1]; }
double HNAVPlayerRates::slowSpeedLevel3() { return shared().slow[2]; }
