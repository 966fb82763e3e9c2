#pragma once

#include "platform/base/Date.h"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace pf {

// One city of the city database: a line of the tz database's zone table. Its classic identifier
// is its zone's name ("Europe/Berlin"), its name the zone's last part with blanks for "_"
// ("Buenos Aires").
struct City {
    std::string classicIdentifier;
    std::string timeZoneName;
    std::string name;
    std::string countryCode;

    // "Berlin", or "Berlin, Germany" with the country's name in the system language (its code
    // when it has none).
    std::string displayNameIncludingCountry(bool includingCountry) const;
};

// The cities the box's time zone is chosen by, read once from "zone.tab" in the zone folder
// ("/usr/share/zoneinfo" unless a test points it elsewhere). A line whose zone name is not a
// plain tz name (letters, digits, "_", "+", "-" in parts that do not start with a dot) is left
// out, so no city ever names a path outside the zone folder. Any thread.
class CityDatabase {
public:
    static CityDatabase& shared();
    // Reads the table again from the folder; "" is the machine's own.
    static void setZoneInfoRootForTesting(std::string root);
    static std::string zoneInfoRoot();

    std::optional<City> cityForClassicIdentifier(const std::string& identifier);
    // A zone's own city (its line of the table); nullopt for a zone the table does not list.
    std::optional<City> defaultCityForTimeZone(const std::string& zoneName);
    // The cities whose name starts with the text, ignoring case and accents, ordered by their
    // names with country, then by identifier. Nothing for an empty text.
    std::vector<City> citiesMatchingName(const std::string& text);
    std::vector<City> allCities();

    static bool isPlainTimeZoneName(const std::string& zoneName);
    // The cities of a zone table's text, in its order.
    static std::vector<City> citiesFromZoneTable(const std::string& table);

private:
    CityDatabase() = default;
    void loadIfNeeded();

    std::mutex _lock;
    bool _loaded = false;
    std::vector<City> _cities;
};

// The long name of a zone in a language ("Central European Standard Time"), in its daylight-saving
// form when the zone keeps daylight-saving time at that moment; the zone's name when ICU has none.
std::string timeZoneDisplayName(const std::string& zoneName, Date at, const std::string& language);

}  // namespace pf
