#pragma once

#include "platform/base/Date.h"
#include "platform/base/Object.h"

#include <functional>
#include <optional>
#include <string>

namespace pf {
class Timer;
}  // namespace pf

// A one-shot timer named by the service that owns it, for a wall-clock date (a calendar time: a
// date the network sets moves it with the date) or after an interval counted on the boot-time
// clock (it runs on while the machine is suspended, and a change of the wall date neither hastens
// nor delays it). It fires on the main run loop also while the box counts as asleep, and firing
// does not wake the picture: what it starts decides that itself. Main thread.
class PCSimpleTimer final : public pf::Object {
public:
    using Block = std::function<void(PCSimpleTimer* timer)>;

    PCSimpleTimer(pf::Date fireDate, std::string serviceIdentifier, Block block);
    // Fires `seconds` of boot time from now.
    static pf::Ref<PCSimpleTimer> afterInterval(double seconds, std::string serviceIdentifier, Block block);

    // Adds the timer to the main run loop; a second call does nothing.
    void scheduleInMainRunLoop();
    void invalidate();
    bool isValid() const;

    // For an interval, where the wall date will stand when it fires.
    pf::Date fireDate() const;
    bool countsBootTime() const { return _fireBootTime.has_value(); }
    const std::string& serviceIdentifier() const { return _serviceIdentifier; }
    std::string description() const override;

private:
    ~PCSimpleTimer() override;
    void armForBootTime();
    void fire();

    pf::Date _fireDate;
    std::optional<double> _fireBootTime;
    const std::string _serviceIdentifier;
    Block _block;
    bool _valid = true;
    pf::Ref<pf::Timer> _timer;
};
