#include "platform/services/PCSimpleTimer.h"

#include "platform/base/Format.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"

#include <algorithm>

namespace {

// The run loop waits on the monotonic count, which stands still while the machine is suspended:
// an interval looks at the boot-time count again at least this often, so that a suspend delays
// it by less than this.
constexpr double kBootTimeRecheck = 60;
// Left over from rounding once the wait has run out.
constexpr double kDueWithin = 0.001;

}  // namespace

PCSimpleTimer::PCSimpleTimer(pf::Date fireDate, std::string serviceIdentifier, Block block)
    : _fireDate(fireDate), _serviceIdentifier(std::move(serviceIdentifier)), _block(std::move(block)) {}

pf::Ref<PCSimpleTimer> PCSimpleTimer::afterInterval(double seconds, std::string serviceIdentifier, Block block) {
    auto clock = pf::Clock::current();
    auto timer = pf::make<PCSimpleTimer>(clock->date().dateByAddingTimeInterval(seconds), std::move(serviceIdentifier),
                                         std::move(block));
    timer->_fireBootTime = clock->bootTime() + seconds;
    return timer;
}

PCSimpleTimer::~PCSimpleTimer() {
    if (_timer) _timer->invalidate();
}

void PCSimpleTimer::scheduleInMainRunLoop() {
    if (_timer || !_valid) return;
    if (_fireBootTime) {
        armForBootTime();
        return;
    }
    pf::Weak<PCSimpleTimer> weak(this);
    _timer = pf::make<pf::Timer>(_fireDate, 0, false, [weak](pf::Timer*) {
        if (pf::Ref<PCSimpleTimer> timer = weak.strongRef()) timer->fire();
    });
    pf::RunLoop::main()->addTimer(_timer.get(), pf::kRunLoopDefaultMode);
}

void PCSimpleTimer::armForBootTime() {
    double left = *_fireBootTime - pf::Clock::currentBootTime();
    pf::Weak<PCSimpleTimer> weak(this);
    _timer = pf::Timer::monotonicTimerWithTimeIntervalRepeatsBlock(
        std::clamp(left, 0.0, kBootTimeRecheck), false, [weak](pf::Timer*) {
            pf::Ref<PCSimpleTimer> timer = weak.strongRef();
            if (!timer || !timer->_valid) return;
            if (*timer->_fireBootTime - pf::Clock::currentBootTime() > kDueWithin)
                timer->armForBootTime();
            else
                timer->fire();
        });
    pf::RunLoop::main()->addTimer(_timer.get(), pf::kRunLoopDefaultMode);
}

void PCSimpleTimer::fire() {
    if (!_valid) return;
    pf::Ref<PCSimpleTimer> protect(this);
    _valid = false;
    _timer = nullptr;
    if (auto block = std::move(_block)) block(this);
}

void PCSimpleTimer::invalidate() {
    _valid = false;
    _block = nullptr;
    if (_timer) _timer->invalidate();
    _timer = nullptr;
}

bool PCSimpleTimer::isValid() const { return _valid; }

pf::Date PCSimpleTimer::fireDate() const {
    if (!_fireBootTime) return _fireDate;
    auto clock = pf::Clock::current();
    return clock->date().dateByAddingTimeInterval(*_fireBootTime - clock->bootTime());
}

std::string PCSimpleTimer::description() const {
    return pf::format("<PCSimpleTimer %@ fire:%@%@%@>", _serviceIdentifier, fireDate().iso8601String(),
                      std::string(_fireBootTime ? " (boot time)" : ""), std::string(_valid ? "" : " invalid"));
}
