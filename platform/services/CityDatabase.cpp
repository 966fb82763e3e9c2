/*
 * Reads the cities of the zone table on first use, answers lookups by identifier, zone or typed
 * name, and words time zones for display through ICU. The lookups share one cached list under the
 * database's lock, while the table's root folder has a lock of its own. Name search works on a
 * copy of the list, matching loosely and then sorting strictly.
 */
#include "platform/services/CityDatabase.h"

#include "platform/base/Format.h"
#include "platform/services/Internationalization.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>

namespace pf {
namespace {

constexpr const char* kMachineZoneInfo = "/usr/share/zoneinfo";
// A zone table line is far shorter; a longer one is no table of ours.
constexpr size_t kLongestLine = 1024;
constexpr size_t kLargestTable = 1 << 20;

std::mutex rootLock;
std::string& rootSlot() {
    static std::string root;
    return root;
}

std::string cityNameOfZone(const std::string& zone) {
    // Without a slash rfind gives npos, and adding 1 wraps to 0, so the whole name is kept.
    // "America/New_York" gives "New York".
    std::string name = zone.substr(zone.rfind('/') + 1);
    std::replace(name.begin(), name.end(), '_', ' ');
    return name;
}

std::unique_ptr<icu::Collator> primaryCollator() {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale = icu::Locale::forLanguageTag(systemLanguage(), status);
    if (U_FAILURE(status)) locale = icu::Locale::getEnglish();
    status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(locale, status));
    if (U_FAILURE(status) || !collator) return nullptr;
    // Primary strength ignores case and, in most languages, accents: in English "zur" finds
    // "Zürich".
    collator->setStrength(icu::Collator::PRIMARY);
    return collator;
}

// Whether some start of the name equals the text at the collator's strength: prefixes are
// compared as a whole, since an accent may be one code point or two.
bool startsWith(const icu::Collator& collator, const icu::UnicodeString& name, const icu::UnicodeString& text) {
    for (int32_t length = 1; length <= name.length(); ++length) {
        UErrorCode status = U_ZERO_ERROR;
        if (collator.compare(name.tempSubString(0, length), text, status) == UCOL_EQUAL && U_SUCCESS(status)) return true;
    }
    return false;
}

}  // namespace

std::string City::displayNameIncludingCountry(bool includingCountry) const {
    if (!includingCountry) return name;
    // A country without a display name is shown by its code.
    std::string country = displayNameOfCountry(countryCode, systemLanguage()).value_or(countryCode);
    return format("%@, %@", name, country);
}

CityDatabase& CityDatabase::shared() {
    static auto* database = new CityDatabase();
    return *database;
}

void CityDatabase::setZoneInfoRootForTesting(std::string root) {
    {
        std::lock_guard lock(rootLock);
        rootSlot() = std::move(root);
    }
    CityDatabase& database = shared();
    std::lock_guard lock(database._lock);
    database._loaded = false;
    database._cities.clear();
}

std::string CityDatabase::zoneInfoRoot() {
    std::lock_guard lock(rootLock);
    return rootSlot().empty() ? kMachineZoneInfo : rootSlot();
}

bool CityDatabase::isPlainTimeZoneName(const std::string& zoneName) {
    if (zoneName.empty() || zoneName.size() > 64) return false;
    std::istringstream parts(zoneName);
    for (std::string part; std::getline(parts, part, '/');) {
        // An empty part rejects a leading or double slash, and the dot test rejects "..", so an
        // accepted name is relative and stays below its folder.
        if (part.empty() || part[0] == '.' || part[0] == '-') return false;
        for (char c : part) {
            // The cast matters because isalnum is undefined for negative char values, which UTF-8
            // bytes can be.
            if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '+' || c == '-')) return false;
        }
    }
    // getline yields no empty part after a final slash, so "Europe/" has to be caught here.
    return zoneName.back() != '/';
}

std::vector<City> CityDatabase::citiesFromZoneTable(const std::string& table) {
    std::vector<City> cities;
    std::istringstream lines(table);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == '#' || line.size() > kLongestLine) continue;
        std::istringstream fields(line);
        std::string country, coordinates, zone;
        // The line needs three tab-separated fields, and later ones are ignored: "CH", coordinates
        // and "Europe/Zurich" give the city Zurich in CH.
        if (!std::getline(fields, country, '\t') || !std::getline(fields, coordinates, '\t') ||
            !std::getline(fields, zone, '\t'))
            continue;
        if (country.size() != 2 || !isPlainTimeZoneName(zone)) continue;
        cities.push_back(City{zone, zone, cityNameOfZone(zone), country});
    }
    return cities;
}

void CityDatabase::loadIfNeeded() {
    if (_loaded) return;
    // Set before reading, so a missing table leaves an empty list and isn't tried again until the
    // root is set anew. The caller holds the lock.
    _loaded = true;
    std::ifstream file(zoneInfoRoot() + "/zone.tab");
    // The machine's table is some 20 kB; a far larger file is no zone table.
    std::string table(kLargestTable, '\0');
    file.read(table.data(), std::streamsize(table.size()));
    // A read that meets the end of the file fails but still reports its count; trimming to it
    // removes the zero padding, and a missing file leaves an empty string.
    table.resize(size_t(file.gcount()));
    _cities = citiesFromZoneTable(table);
}

std::optional<City> CityDatabase::cityForClassicIdentifier(const std::string& identifier) {
    std::lock_guard lock(_lock);
    loadIfNeeded();
    for (const City& city : _cities)
        if (city.classicIdentifier == identifier) return city;
    return std::nullopt;
}

std::optional<City> CityDatabase::defaultCityForTimeZone(const std::string& zoneName) {
    std::lock_guard lock(_lock);
    loadIfNeeded();
    for (const City& city : _cities)
        if (city.timeZoneName == zoneName) return city;
    return std::nullopt;
}

std::vector<City> CityDatabase::allCities() {
    std::lock_guard lock(_lock);
    loadIfNeeded();
    return _cities;
}

std::vector<City> CityDatabase::citiesMatchingName(const std::string& text) {
    std::vector<City> matches;
    if (text.empty()) return matches;
    std::unique_ptr<icu::Collator> collator = primaryCollator();
    if (!collator) return matches;
    icu::UnicodeString wanted = icu::UnicodeString::fromUTF8(text);
    // allCities takes the lock itself, so it must not be held here.
    for (const City& city : allCities()) {
        if (startsWith(*collator, icu::UnicodeString::fromUTF8(city.name), wanted)) matches.push_back(city);
    }
    std::vector<std::pair<std::string, City>> named;
    // The display name is complete before emplace_back moves the city, as std::move alone moves
    // nothing.
    for (City& city : matches) named.emplace_back(city.displayNameIncludingCountry(true), std::move(city));
    // Sorting needs the finer strength, so that names differing only in accent or case get a fixed
    // order. Full ties fall back to the identifier.
    collator->setStrength(icu::Collator::TERTIARY);
    std::sort(named.begin(), named.end(), [&](const auto& a, const auto& b) {
        UErrorCode status = U_ZERO_ERROR;
        UCollationResult order = collator->compareUTF8(a.first, b.first, status);
        if (U_SUCCESS(status) && order != UCOL_EQUAL) return order == UCOL_LESS;
        return a.second.classicIdentifier < b.second.classicIdentifier;
    });
    matches.clear();
    for (auto& entry : named) matches.push_back(std::move(entry.second));
    return matches;
}

std::string timeZoneDisplayName(const std::string& zoneName, Date at, const std::string& language) {
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zoneName)));
    // ICU answers an unrecognised name with its unknown zone, not null; such a name is returned as
    // given.
    if (!zone || *zone == icu::TimeZone::getUnknown()) return zoneName;
    UErrorCode status = U_ZERO_ERROR;
    // ICU counts in milliseconds, hence the factor of 1000. The date picks the wording: in
    // English, Los Angeles is "Pacific Daylight Time" in July and "Pacific Standard Time" in
    // January.
    bool daylight = zone->inDaylightTime(at.timeIntervalSince1970() * 1000.0, status);
    if (U_FAILURE(status)) daylight = false;
    // ICU functions do nothing when handed a failed status, so it is reset before the next call.
    status = U_ZERO_ERROR;
    icu::Locale locale = icu::Locale::forLanguageTag(canonicalLanguageIdentifier(language), status);
    if (U_FAILURE(status)) locale = icu::Locale::getEnglish();
    icu::UnicodeString name;
    zone->getDisplayName(daylight, icu::TimeZone::LONG, locale, name);
    std::string text;
    name.toUTF8String(text);
    return text.empty() ? zoneName : text;
}

}  // namespace pf
