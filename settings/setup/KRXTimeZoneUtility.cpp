/*
 * Reads and sets the time zone and keeps the chosen city beside it, since many cities share a zone
 * and the zone name alone cannot tell which was picked. The time zone service decides which zone
 * holds; the stored city identifier is believed only while its city lies in that zone. A choice by
 * hand writes the identifier after the service has taken the zone, and switching to automatic
 * selection clears it. A small forwarding object offers part of this through an interface once
 * installStartupService has run.
 */
#include "settings/setup/KRXTimeZoneUtility.h"

#include "platform/prefs/PreferenceStore.h"
#include "platform/services/CityDatabase.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "platform/services/TimeZoneService.h"
#include "settings/setup/KRXTimeZoneUtilityInterface.h"

namespace {

// Prefers the stored city over the zone's default one. If the stored city lies in Europe/Paris but
// the zone is now Asia/Tokyo, the mismatch is logged and Tokyo's default city is returned. The
// result is empty when that fallback is needed and the zone has no default city.
std::optional<pf::City> currentCity() {
    std::string zone = KRXTimeZoneUtility::timeZone();
    std::optional<pf::City> city = pf::CityDatabase::shared().defaultCityForTimeZone(zone);
    std::optional<std::string> stored = sharedDorvanePreferences()->stringForKey(KRXTimeZoneUtility::kTimeZoneCityIDKey);
    if (!stored) return city;
    std::optional<pf::City> chosen = pf::CityDatabase::shared().cityForClassicIdentifier(*stored);
    if (chosen && chosen->timeZoneName == zone) return chosen;
    _KRXLog(4, kKRXSystemLog, "SETTINGS: city (%@) does not match time zone (%@), using %@ instead.", *stored, zone,
            city ? city->classicIdentifier : std::string("none"));
    return city;
}

class InstalledUtility final : public KRXTimeZoneUtilityInterface {
public:
    bool isTimeZoneSet() override { return KRXTimeZoneUtility::isTimeZoneSet(); }
    std::string timeZone() override { return KRXTimeZoneUtility::timeZone(); }
    bool userAllowedAutomaticTimeZoneSelection() override {
        return KRXTimeZoneUtility::userAllowedAutomaticTimeZoneSelection();
    }
    void setAutomaticTimeZoneSelectionEnabled(bool enabled) override {
        // Refused only without the user's permission, which the callers asked first.
        (void)KRXTimeZoneUtility::setAutomaticTimeZoneSelectionEnabled(enabled);
    }
};

}  // namespace

std::string KRXTimeZoneUtility::timeZone() { return pf::TimeZoneService::shared().currentTimeZone(); }

// True means only that the request went to the service; the outcome comes through done. When this
// returns false, done is not called.
bool KRXTimeZoneUtility::setTimeZoneFromCityID(const std::string& cityID, std::function<void(bool set)> done) {
    std::optional<pf::City> city = pf::CityDatabase::shared().cityForClassicIdentifier(cityID);
    // For an unknown city the identifier stands in for the zone, just to have something to log.
    std::string zone = city ? city->timeZoneName : cityID;
    if (!city || !pf::TimeZoneService::isKnownTimeZone(zone)) {
        _KRXLog(3, kKRXSystemLog, "SETTINGS: TZ: failed to change timezone to %@: %s", zone, "unknown time zone");
        return false;
    }
    // The captures are copies, or moved in, because the block may run after this call has
    // returned.
    pf::TimeZoneService::shared().setTimeZone(zone, [cityID, zone, done = std::move(done)](const std::string& error) {
        if (!error.empty()) {
            _KRXLog(3, kKRXSystemLog, "SETTINGS: TZ: failed to change timezone to %@: %s", zone, error);
            if (done) done(false);
            return;
        }
        // Stored only on success, so a refused change leaves the earlier city matching the earlier
        // zone.
        sharedDorvanePreferences()->setObjectForKey(pf::Value(cityID), kTimeZoneCityIDKey);
        pf::TimeZoneService::shared().resetSystemTimeZone();
        if (done) done(true);
    });
    return true;
}

bool KRXTimeZoneUtility::isTimeZoneSet() {
    // Either source is enough. The mere presence of an identifier counts here, without the
    // comparison with the zone that currentCity makes.
    return timeZoneWasSetByLocation() || sharedDorvanePreferences()->stringForKey(kTimeZoneCityIDKey).has_value();
}

bool KRXTimeZoneUtility::userAllowedAutomaticTimeZoneSelection() {
    return sharedDorvanePreferences()->boolForKeyDefaultValue(kAllowedAutoTimeZoneKey, false);
}

void KRXTimeZoneUtility::setUserAllowedAutomaticTimeZoneSelection(bool allowed) {
    sharedDorvanePreferences()->setBoolForKey(allowed, kAllowedAutoTimeZoneKey);
}

bool KRXTimeZoneUtility::timeZoneWasSetByLocation() {
    auto store = pf::PreferenceStore::sharedInstance();
    // Another program writes the domain; a failed read leaves what this process saw last.
    (void)store->synchronize(kDateTimeDomain, pf::kPFPreferencesCurrentUser, pf::kPFPreferencesAnyHost);
    pf::Value set = store->copyValue(kTimeZoneSetKey, kDateTimeDomain, pf::kPFPreferencesCurrentUser,
                                     pf::kPFPreferencesAnyHost);
    return set.boolValue(false);
}

bool KRXTimeZoneUtility::isAutomaticTimeZoneSelectionEnabled() {
    return pf::TimeZoneService::isAutomaticTimeZoneEnabled();
}

bool KRXTimeZoneUtility::setAutomaticTimeZoneSelectionEnabled(bool enabled) {
    // Only switching on needs the user's permission; switching off goes through without it.
    if (enabled && !userAllowedAutomaticTimeZoneSelection()) return false;
    // Drops the city chosen by hand, so that it neither names the place nor counts as a set zone
    // once location decides.
    if (enabled) sharedDorvanePreferences()->setObjectForKey(pf::Value(), kTimeZoneCityIDKey);
    // Both switches get the same value: ending automatic selection turns location services off as
    // well.
    pf::TimeZoneService::setLocationServicesEnabled(enabled);
    pf::TimeZoneService::setAutomaticTimeZoneEnabled(enabled);
    return true;
}

std::optional<std::string> KRXTimeZoneUtility::timeZoneCityDisplayNameIncludingCountry(bool includingCountry) {
    std::optional<pf::City> city = currentCity();
    if (!city) return std::nullopt;
    return city->displayNameIncludingCountry(includingCountry);
}

std::optional<std::string> KRXTimeZoneUtility::timeZoneCityID() {
    std::optional<pf::City> city = currentCity();
    if (!city) return std::nullopt;
    return city->classicIdentifier;
}

void KRXTimeZoneUtility::installStartupService() {
    // A function-local static lives until the process ends, so the pointer handed over stays good,
    // and a repeated call installs the same object.
    static InstalledUtility utility;
    KRXTimeZoneUtilityInterface::setShared(&utility);
}
