#include "platform/foundation/Clock.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include <time.h>

namespace pf {

namespace {

// These live until exit and are never destroyed: threads still running while the process ends
// (workers, run-loop threads) go on reading the clock.
std::mutex& clockMutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}

std::shared_ptr<Clock>& currentClockSlot() {
    static auto* clock = new std::shared_ptr<Clock>(std::make_shared<SystemClock>());
    return *clock;
}

// Guarded by its own mutex, never held while a sleeper takes its own lock in clockDidChange's
// caller, so registering (done without the sleeper's lock) cannot deadlock against a wake.
std::mutex& sleepersMutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}

std::vector<ClockSleeper*>& sleepers() {
    static auto* list = new std::vector<ClockSleeper*>;
    return *list;
}

}  // namespace

std::shared_ptr<Clock> Clock::current() {
    std::lock_guard lock(clockMutex());
    return currentClockSlot();
}

void Clock::setCurrent(std::shared_ptr<Clock> clock) {
    if (!clock) clock = std::make_shared<SystemClock>();
    {
        std::lock_guard lock(clockMutex());
        currentClockSlot() = std::move(clock);
    }
    wakeSleepers();
}

void Clock::addSleeper(ClockSleeper* sleeper) {
    std::lock_guard lock(sleepersMutex());
    sleepers().push_back(sleeper);
}

void Clock::removeSleeper(ClockSleeper* sleeper) {
    std::lock_guard lock(sleepersMutex());
    auto& list = sleepers();
    list.erase(std::remove(list.begin(), list.end(), sleeper), list.end());
}

void Clock::wakeSleepers() {
    // Held while waking so that a sleeper cannot be removed and destroyed mid-call.
    std::lock_guard lock(sleepersMutex());
    for (ClockSleeper* sleeper : sleepers()) sleeper->clockDidChange();
}

Date SystemClock::date() const {
    using namespace std::chrono;
    double unix = duration<double>(system_clock::now().time_since_epoch()).count();
    return Date::dateWithTimeIntervalSince1970(unix);
}

double SystemClock::uptime() const {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double SystemClock::bootTime() const {
    timespec now{};
    if (clock_gettime(CLOCK_BOOTTIME, &now) != 0) return uptime();
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

ManualClock::ManualClock(Date start, double uptime) : _date(start), _uptime(uptime) {}

std::shared_ptr<ManualClock> ManualClock::install(Date start) {
    auto clock = std::make_shared<ManualClock>(start);
    Clock::setCurrent(clock);
    return clock;
}

Date ManualClock::date() const {
    std::lock_guard lock(_mutex);
    return _date;
}

double ManualClock::uptime() const {
    std::lock_guard lock(_mutex);
    return _uptime;
}

void ManualClock::advance(double seconds) {
    {
        std::lock_guard lock(_mutex);
        if (seconds > 0) {
            _date = _date.dateByAddingTimeInterval(seconds);
            _uptime += seconds;
        }
    }
    wakeSleepers();
}

ClockCondition::ClockCondition() { Clock::addSleeper(this); }
ClockCondition::~ClockCondition() { Clock::removeSleeper(this); }

void ClockCondition::clockDidChange() {
    // Taking the mutex orders the wake after a waiter's check of the time, so it is not lost.
    std::lock_guard lock(_mutex);
    _condition.notify_all();
}

void ClockCondition::waitFor(std::unique_lock<std::mutex>& lock, const Clock& clock,
                             double seconds) {
    if (!clock.advancesOnItsOwn()) {
        _condition.wait(lock);
        return;
    }
    _condition.wait_for(lock, std::chrono::duration<double>(std::min(seconds, 86400.0)));
}

}  // namespace pf
