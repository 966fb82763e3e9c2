/*
 * Reads and changes the time zone through one of two services behind shared(): one keeps the zone
 * in memory, the other talks to the machine's time-and-date service over D-Bus. Both check a new
 * name against the tz database table first, announce the change inside the program only once it is
 * accepted, and report the outcome through the completion. The automatic-zone and location
 * switches are stored preferences that setTimeZone does not consult.
 */
#include "platform/services/TimeZoneService.h"

#include "platform/base/Error.h"
#include "platform/base/Value.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/network/DBusClient.h"
#include "platform/network/SystemFiles.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/services/KRXLog.h"

#include <unicode/timezone.h>

#include <algorithm>
#include <atomic>
#include <sstream>

#include <time.h>

namespace pf {
namespace {

// Not owned: whoever installs a service keeps it alive while it is installed.
std::atomic<TimeZoneService*> installed{nullptr};

constexpr const char* kTimedate = "org.freedesktop.timedate1";
constexpr const char* kTimedatePath = "/org/freedesktop/timedate1";

constexpr const char* kFlagsDomain = "com.zelto.timezone";

// A flag not stored, or stored as something other than a boolean, reads as false.
bool flag(const char* key) {
    Value value = PreferenceStore::sharedInstance()->copyAppValue(key, kFlagsDomain);
    return value.isBool() ? value.boolValue() : false;
}

void setFlag(const char* key, bool on) {
    auto store = PreferenceStore::sharedInstance();
    store->setAppValue(key, Value(on), kFlagsDomain);
    Ref<Error> error;
    if (!store->appSynchronize(kFlagsDomain, &error)) _KRXLog(3, kKRXSystemLog, "Time zone: cannot store %@ (%@)", key, error);
}

// Hands done to the main run loop instead of calling it inside setTimeZone. It must hold a
// callable, as it is invoked unchecked.
void later(TimeZoneService::Done done, std::string error) {
    RunLoop::main()->perform([done = std::move(done), error = std::move(error)] { done(error); });
}

}  // namespace

std::vector<std::string> TimeZoneService::knownTimeZones() {
    std::vector<std::string> zones;
    auto table = SystemFiles::read("/usr/share/zoneinfo/zone1970.tab");
    if (!table) table = SystemFiles::read("/usr/share/zoneinfo/zone.tab");
    if (!table) return zones;
    std::istringstream lines(*table);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string codes, coordinates, zone;
        // The columns are country codes, coordinates and zone name; a line with fewer than three
        // fields is dropped.
        if (fields >> codes >> coordinates >> zone) zones.push_back(zone);
    }
    // The table is not ordered by zone name, while unique needs equal names side by side and
    // binary_search needs sorted input.
    std::sort(zones.begin(), zones.end());
    zones.erase(std::unique(zones.begin(), zones.end()), zones.end());
    // UTC belongs to no country, so the table does not list it; lower_bound finds the slot that
    // keeps the list sorted.
    if (!std::binary_search(zones.begin(), zones.end(), "UTC")) zones.insert(std::lower_bound(zones.begin(), zones.end(), "UTC"), "UTC");
    return zones;
}

bool TimeZoneService::isKnownTimeZone(const std::string& name) {
    // The cheap checks come first because the table is read again on every call. Without a table
    // no name is known, not even UTC.
    if (name.empty() || name.size() > 64) return false;
    for (char c : name) {
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '/' || c == '_' || c == '-' || c == '+')) return false;
    }
    auto zones = knownTimeZones();
    return std::binary_search(zones.begin(), zones.end(), name);
}

bool TimeZoneService::isAutomaticTimeZoneEnabled() { return flag("AutomaticTimeZone"); }
void TimeZoneService::setAutomaticTimeZoneEnabled(bool enabled) { setFlag("AutomaticTimeZone", enabled); }
bool TimeZoneService::areLocationServicesEnabled() { return flag("LocationServicesEnabled"); }
void TimeZoneService::setLocationServicesEnabled(bool enabled) { setFlag("LocationServicesEnabled", enabled); }

TimeZoneService& TimeZoneService::shared() {
    // Kept for the whole run, so setShared(nullptr) falls back to the same instance with its zone
    // and recorded calls.
    static auto* kept = new InMemoryTimeZoneService();
    TimeZoneService* service = installed.load();
    return service ? *service : *kept;
}

void TimeZoneService::setShared(TimeZoneService* service) { installed.store(service); }

void TimeZoneService::announce(const std::string& name) {
    NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
        kTimeZoneChangedNotification, nullptr, Value::dictionary({{"timeZone", name}}));
}

void TimeZoneService::resetSystemTimeZone() {
    tzset();
    icu::TimeZone::adoptDefault(icu::TimeZone::detectHostTimeZone());
}

void InMemoryTimeZoneService::resetSystemTimeZone() {
    _calls.push_back("reset");
    TimeZoneService::resetSystemTimeZone();
}

void InMemoryTimeZoneService::setTimeZone(const std::string& name, Done done) {
    _KRXLog(3, kKRXSystemLog, "Time zone (kept in the program): %@", name);
    // Recorded before the check, so calls() lists refused names too.
    _calls.push_back("set " + name);
    if (!isKnownTimeZone(name)) return later(std::move(done), "unknown time zone");
    _current = name;
    announce(name);
    later(std::move(done), "");
}

SystemTimeZoneService::SystemTimeZoneService() {
    std::string reason;
    _bus = DBusClient::connectToSystemBus(&reason);
    if (!_bus) _KRXLog(3, kKRXSystemLog, "Time zone: no system bus (%@)", reason);
}

// Defined here, where DBusClient is a complete type: the header only declares it, and unique_ptr
// needs the full type to delete it.
SystemTimeZoneService::~SystemTimeZoneService() = default;

// Asks the bus first, then /etc/timezone without its trailing newlines and spaces, then settles
// for UTC, so the answer is not empty.
std::string SystemTimeZoneService::currentTimeZone() {
    if (_bus) {
        if (GVariant* zone = _bus->property(kTimedate, kTimedatePath, "org.freedesktop.timedate1", "Timezone")) {
            std::string name = DBusValues::string(zone);
            g_variant_unref(zone);
            if (!name.empty()) return name;
        }
    }
    auto file = SystemFiles::read("/etc/timezone", 256);
    std::string name = file ? *file : "";
    while (!name.empty() && (name.back() == '\n' || name.back() == ' ')) name.pop_back();
    return name.empty() ? "UTC" : name;
}

bool SystemTimeZoneService::isNTPSynchronized() {
    if (!_bus) return false;
    GVariant* synchronized = _bus->property(kTimedate, kTimedatePath, "org.freedesktop.timedate1", "NTPSynchronized");
    if (!synchronized) return false;
    bool answer = DBusValues::boolean(synchronized);
    g_variant_unref(synchronized);
    return answer;
}

void SystemTimeZoneService::setTimeZone(const std::string& name, Done done) {
    if (!isKnownTimeZone(name)) return later(std::move(done), "unknown time zone");
    if (!_bus) return later(std::move(done), "no system bus");
    // Not interactive: the box has nobody to answer an authentication prompt.
    _bus->call(kTimedate, kTimedatePath, "org.freedesktop.timedate1", "SetTimezone",
               g_variant_new("(sb)", name.c_str(), FALSE), 10, [name, done = std::move(done)](GVariant*, const std::string& error) {
                   // Listeners hear of the change before done runs, and a failed call announces
                   // nothing.
                   if (error.empty()) announce(name);
                   else _KRXLog(3, kKRXSystemLog, "Time zone: setting %@ failed (%@)", name, error);
                   done(error);
               });
}

}  // namespace pf
