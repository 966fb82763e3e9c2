#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pf {

// Posted on the main thread (no object) after the box's time zone changed; the user info holds
// the new zone's name under "timeZone".
inline constexpr const char* kTimeZoneChangedNotification = "PFTimeZoneChangedNotification";

// The box's time zone: the current one, the tz database's zones, and setting one. Completions
// arrive on the main run loop. Main thread.
class TimeZoneService {
public:
    // An empty error on success.
    using Done = std::function<void(const std::string& error)>;

    virtual ~TimeZoneService() = default;
    virtual std::string currentTimeZone() = 0;
    virtual void setTimeZone(const std::string& name, Done done) = 0;
    // Whether the machine's clock is synchronised with network time.
    virtual bool isNTPSynchronized() = 0;
    // Drops what this process keeps of the zone (the C library's and ICU's), so that times are
    // shown in the machine's zone as it is now.
    virtual void resetSystemTimeZone();

    // The zone names of the tz database (zone1970.tab, else zone.tab), sorted; empty without one.
    static std::vector<std::string> knownTimeZones();
    // A name the database knows, made only of its own characters.
    static bool isKnownTimeZone(const std::string& name);

    // Automatic selection of the zone and the location services it rests on: two flags of the
    // preferences "com.zelto.timezone" under the box root. Nothing here moves the zone by
    // location; the flags only record what the user switched.
    static bool isAutomaticTimeZoneEnabled();
    static void setAutomaticTimeZoneEnabled(bool enabled);
    static bool areLocationServicesEnabled();
    static void setLocationServicesEnabled(bool enabled);

    static TimeZoneService& shared();
    static void setShared(TimeZoneService* service);

protected:
    // Posts kTimeZoneChangedNotification.
    static void announce(const std::string& name);
};

// The zone kept in the program: logs what it is asked and announces the change.
class InMemoryTimeZoneService final : public TimeZoneService {
public:
    explicit InMemoryTimeZoneService(std::string current = "UTC") : _current(std::move(current)) {}
    const std::vector<std::string>& calls() const { return _calls; }
    std::string currentTimeZone() override { return _current; }
    void setTimeZone(const std::string& name, Done done) override;
    bool isNTPSynchronized() override { return _synchronized; }
    void setNTPSynchronized(bool synchronized) { _synchronized = synchronized; }
    void resetSystemTimeZone() override;

private:
    std::string _current;
    bool _synchronized = false;
    std::vector<std::string> _calls;
};

class DBusClient;

// The machine's zone through its time-and-date service on the system bus.
class SystemTimeZoneService final : public TimeZoneService {
public:
    SystemTimeZoneService();
    ~SystemTimeZoneService() override;
    bool isConnected() const { return _bus != nullptr; }
    std::string currentTimeZone() override;
    void setTimeZone(const std::string& name, Done done) override;
    // The time-and-date service's "NTPSynchronized"; no without the bus.
    bool isNTPSynchronized() override;

private:
    std::unique_ptr<DBusClient> _bus;
};

}  // namespace pf
