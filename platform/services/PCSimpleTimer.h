#pragma once

#include "platform/base/Date.h"
#include "platform/base/Object.h"

#include <functional>
#include <string>

namespace pf {
class Timer;
}  // namespace pf

// A one-shot timer for a wall-clock date, named by the service that owns it. It fires on the main
// run loop also while the box counts as asleep, and firing does not wake the picture: what it
// starts decides that itself. Main thread.
class PCSimpleTimer final : public pf::Object {
public:
    using Block = std::function<void(PCSimpleTimer* timer)>;

    PCSimpleTimer(pf::Date fireDate, std::string serviceIdentifier, Block block);

    // Adds the timer to the main run loop; a second call does nothing.
    void scheduleInMainRunLoop();
    void invalidate();
    bool isValid() const;

    pf::Date fireDate() const { return _fireDate; }
    const std::string& serviceIdentifier() const { return _serviceIdentifier; }
    std::string description() const override;

private:
    ~PCSimpleTimer() override;

    const pf::Date _fireDate;
    const std::string _serviceIdentifier;
    Block _block;
    bool _valid = true;
    pf::Ref<pf::Timer> _timer;
};
