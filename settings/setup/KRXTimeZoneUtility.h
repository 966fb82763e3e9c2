#pragma once

#include <functional>
#include <optional>
#include <string>

// The box's time zone kept as a city: setting the zone from a city of the city database, whether
// a zone was set, automatic selection as the user allowed it, and the current city's name. The
// chosen city is "TimeZoneCityID" of the shell's domain. Main thread.
class KRXTimeZoneUtility {
public:
    static constexpr const char* kTimeZoneCityIDKey = "TimeZoneCityID";
    static constexpr const char* kAllowedAutoTimeZoneKey = "AllowedAutoTimeZone";
    static constexpr const char* kDateTimeDomain = "com.zelto.preferences.datetime";
    static constexpr const char* kTimeZoneSetKey = "timezoneset";

    // The system zone's name ("Europe/Berlin").
    static std::string timeZone();
    // Asks the time service for the city's zone. NO at once (logged, nothing stored) for a city
    // the database does not list or a zone the service does not know; YES once asked. The city
    // is stored, and the process's zone reset, only when the service has set the zone; a refusal
    // is logged and stores nothing. `done` hears the outcome on the main loop.
    [[nodiscard]] static bool setTimeZoneFromCityID(const std::string& cityID, std::function<void(bool set)> done = {});
    // The location service set the zone, or a city is stored.
    static bool isTimeZoneSet();
    static bool userAllowedAutomaticTimeZoneSelection();
    static void setUserAllowedAutomaticTimeZoneSelection(bool allowed);
    // "timezoneset" of the date-time domain, read fresh from disk.
    static bool timeZoneWasSetByLocation();
    static bool isAutomaticTimeZoneSelectionEnabled();
    // Enabling needs the user's permission (NO, nothing changed, without it) and forgets the
    // chosen city; the location services and the automatic flag follow.
    static bool setAutomaticTimeZoneSelectionEnabled(bool enabled);
    // The current city: the stored one when it lies in the system zone, else the zone's own
    // city (logged when a stored one was passed over); none without either.
    static std::optional<std::string> timeZoneCityDisplayNameIncludingCountry(bool includingCountry);
    static std::optional<std::string> timeZoneCityID();

    // Makes this the time-zone utility of the layers below (scripts, channels, start-up).
    static void installStartupService();
};
