/*
 * Turns a jump of the wall clock into a system-wide notification. setUpTime opens a cancellable
 * timerfd and hands it to the main run loop; when the clock is set, reading the timer fails with
 * ECANCELED, which posts the notification and arms the timer again. The stored source time is
 * separate state under its own lock, and isSynchronized asks the shared TimeZoneService.
 */
#include "platform/services/TimeService.h"

#include "platform/base/Error.h"
#include "platform/foundation/FileDescriptorSource.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SystemNotifications.h"
#include "platform/services/KRXLog.h"
#include "platform/services/TimeZoneService.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#include <sys/timerfd.h>
#include <unistd.h>

namespace pf {

TimeService& TimeService::shared() {
    static auto* service = new TimeService;
    return *service;
}

void TimeService::setSourceTime(const std::string& source, double secondsSinceReferenceDate, double uncertainty) {
    std::lock_guard lock(_lock);
    _source = SourceTime{source, secondsSinceReferenceDate, uncertainty};
}

std::optional<TimeService::SourceTime> TimeService::lastSourceTime() const {
    std::lock_guard lock(_lock);
    return _source;
}

void TimeService::setUpTime(double timeout, Done done) {
    (void)timeout;
    std::string reason;
    bool watching = startWatching(&reason);
    // Queued rather than called in place, so success and failure reach the caller the same way.
    RunLoop::main()->perform([done = std::move(done), error = watching ? std::string() : reason] {
        if (done) done(error);
    });
}

void TimeService::setUpTimeZone(Done done) {
    RunLoop::main()->perform([done = std::move(done)] {
        if (done) done("");
    });
}

bool TimeService::isSynchronized() { return TimeZoneService::shared().isNTPSynchronized(); }

// A timer on the realtime clock that never expires but is cancelled whenever the clock is set:
// the kernel's own way of telling that the wall time jumped.
bool TimeService::startWatching(std::string* reason) {
    // _watch is set only once a descriptor exists, so a second set-up keeps the first watch and
    // one that failed is tried anew.
    if (_watch) return true;
    int fd = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd < 0) {
        *reason = std::string("no clock watch: ") + std::strerror(errno);
        return false;
    }
    // rearm() reads _timer, so it has to be stored first.
    _timer = fd;
    rearm();
    // Capturing this bare is enough because shared() never deletes the one instance.
    _watch = make<FileDescriptorSource>(fd, [this](int descriptor) {
        uint64_t expirations = 0;
        ssize_t got = ::read(descriptor, &expirations, sizeof expirations);
        // ECANCELED is how the read reports that the clock was set; EAGAIN means nothing happened,
        // so the timer is left as it is.
        if (got < 0 && errno == ECANCELED) clockWasSet();
        else if (got < 0 && errno == EAGAIN) return;
        rearm();
    });
    RunLoop::main()->addFileDescriptorSource(_watch.get(), kRunLoopCommonModes);
    return true;
}

void TimeService::rearm() {
    if (_timer < 0) return;
    itimerspec never{};
    never.it_value.tv_sec = INT32_MAX;  // 2038: far enough, and valid with a 32-bit time_t
    if (timerfd_settime(_timer, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &never, nullptr) != 0)
        _KRXLog(3, kKRXSystemLog, "Cannot watch the clock: %@", std::string(std::strerror(errno)));
}

void TimeService::clockWasSet() {
    Ref<Error> error;
    if (!SystemNotifications::postNotificationName(kSignificantTimeChangeSystemNotification, &error))
        _KRXLog(3, kKRXSystemLog, "Cannot announce the time change: %@", error);
}

}  // namespace pf
