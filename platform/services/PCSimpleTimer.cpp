#include "platform/services/PCSimpleTimer.h"

#include "platform/base/Format.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"

PCSimpleTimer::PCSimpleTimer(pf::Date fireDate, std::string serviceIdentifier, Block block)
    : _fireDate(fireDate), _serviceIdentifier(std::move(serviceIdentifier)), _block(std::move(block)) {}

PCSimpleTimer::~PCSimpleTimer() {
    if (_timer) _timer->invalidate();
}

void PCSimpleTimer::scheduleInMainRunLoop() {
    if (_timer || !_valid) return;
    pf::Weak<PCSimpleTimer> weak(this);
    // A calendar time (a night-time check some days on): it stays on the wall date, so that a
    // clock the network sets moves it with the date.
    _timer = pf::make<pf::Timer>(_fireDate, 0, false, [weak](pf::Timer*) {
        pf::Ref<PCSimpleTimer> timer = weak.strongRef();
        if (!timer || !timer->_valid) return;
        timer->_valid = false;
        timer->_timer = nullptr;
        if (auto block = std::move(timer->_block)) block(timer.get());
    });
    pf::RunLoop::main()->addTimer(_timer.get(), pf::kRunLoopDefaultMode);
}

void PCSimpleTimer::invalidate() {
    _valid = false;
    _block = nullptr;
    if (_timer) _timer->invalidate();
    _timer = nullptr;
}

bool PCSimpleTimer::isValid() const { return _valid; }

std::string PCSimpleTimer::description() const {
    return pf::format("<PCSimpleTimer %@ fire:%@%@>", _serviceIdentifier, _fireDate.iso8601String(),
                      std::string(_valid ? "" : " invalid"));
}
