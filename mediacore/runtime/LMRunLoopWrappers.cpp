/*
 * Wraps the platform's run loops, sources, observers, timers and descriptor sources in free
 * functions that check their arguments before forwarding. Nothing is stored here: objects are
 * created and returned as references, then added to a loop under a mode name by a separate call.
 * Creation functions refuse an empty callback, so an object made here has something to call when
 * it fires. Run results are translated into the header's own constants.
 */
#include "mediacore/runtime/LMRunLoopWrappers.h"

#include "platform/foundation/FileDescriptorSource.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/RunLoopObserver.h"
#include "platform/foundation/RunLoopSource.h"
#include "platform/foundation/Timer.h"

pf::Ref<pf::RunLoop> LMPFRunLoopGetCurrent() { return pf::RunLoop::current(); }
pf::Ref<pf::RunLoop> LMPFRunLoopGetMain() { return pf::RunLoop::main(); }

void LMPFRunLoopRun() {
    pf::Ref<pf::RunLoop> loop = pf::RunLoop::current();
    // The time limit only bounds a single pass. A timeout or a handled source starts another, and
    // just a stop ends the loop.
    while (loop->runInMode(pf::kRunLoopDefaultMode, 1e10, false) != pf::RunLoop::RunResult::Stopped) {
    }
}

int32_t LMPFRunLoopRunInMode(const char* mode, double seconds, bool returnAfterSourceHandled) {
    // 0 is none of the four result constants, so a caller can tell a missing mode from a real run.
    if (!mode) return 0;
    // Translated case by case, so the values callers see do not depend on the numbering of the
    // platform enum.
    switch (pf::RunLoop::current()->runInMode(mode, seconds, returnAfterSourceHandled)) {
    case pf::RunLoop::RunResult::Stopped: return kLMRunLoopRunStopped;
    case pf::RunLoop::RunResult::TimedOut: return kLMRunLoopRunTimedOut;
    case pf::RunLoop::RunResult::HandledSource: return kLMRunLoopRunHandledSource;
    }
    // Reached for a result not named above, which is reported as finished.
    return kLMRunLoopRunFinished;
}

void LMPFRunLoopWakeUp(pf::RunLoop* loop) {
    if (loop) loop->wakeUp();
}

void LMPFRunLoopStop(pf::RunLoop* loop) {
    if (loop) loop->stop();
}

void LMPFRunLoopAddSource(pf::RunLoop* loop, pf::RunLoopSource* source, const char* mode) {
    if (loop && source && mode) loop->addSource(source, mode);
}

void LMPFRunLoopRemoveSource(pf::RunLoop* loop, pf::RunLoopSource* source, const char* mode) {
    if (loop && source && mode) loop->removeSource(source, mode);
}

void LMPFRunLoopAddObserver(pf::RunLoop* loop, pf::RunLoopObserver* observer, const char* mode) {
    if (loop && observer && mode) loop->addObserver(observer, mode);
}

void LMPFRunLoopRemoveObserver(pf::RunLoop* loop, pf::RunLoopObserver* observer, const char* mode) {
    if (loop && observer && mode) loop->removeObserver(observer, mode);
}

void LMPFRunLoopAddTimer(pf::RunLoop* loop, pf::Timer* timer, const char* mode) {
    if (loop && timer && mode) loop->addTimer(timer, mode);
}

void LMPFRunLoopRemoveTimer(pf::RunLoop* loop, pf::Timer* timer, const char* mode) {
    if (loop && timer && mode) loop->removeTimer(timer, mode);
}

pf::Ref<pf::RunLoopSource> LMPFRunLoopSourceCreate(std::function<void()> perform) {
    // An empty std::function throws when called, so it is turned away here and not when the source
    // fires.
    if (!perform) return nullptr;
    return pf::make<pf::RunLoopSource>(std::move(perform));
}

void LMPFRunLoopSourceInvalidate(pf::RunLoopSource* source) {
    if (source) source->invalidate();
}

void LMPFRunLoopSourceSignal(pf::RunLoopSource* source) {
    if (source) source->signal();
}

pf::Ref<pf::RunLoopObserver> LMPFRunLoopObserverCreate(uint32_t activities, bool repeats,
                                                       std::function<void(uint32_t activity)> callback) {
    if (!callback) return nullptr;
    return pf::make<pf::RunLoopObserver>(activities, repeats, std::move(callback));
}

pf::Ref<pf::Timer> LMPFRunLoopTimerCreate(double fireDate, double interval, std::function<void(pf::Timer*)> callback) {
    // Whether the timer repeats is derived from the interval: 0.5 repeats, while 0 or a negative
    // interval gives a one-shot.
    if (!callback) return nullptr;
    // Its caller names an absolute date, a calendar time: the timer stays on the wall date.
    return pf::make<pf::Timer>(pf::Date(fireDate), interval, interval > 0, std::move(callback));
}

void LMPFRunLoopTimerSetNextFireDate(pf::Timer* timer, double fireDate) {
    if (timer) timer->setFireDate(pf::Date(fireDate));
}

bool LMPFRunLoopTimerIsValid(const pf::Timer* timer) { return timer && timer->isValid(); }

pf::Ref<pf::FileDescriptorSource> LMPFSocketCreateWithNative(int descriptor, std::function<void(int descriptor)> readable) {
    // Native descriptors start at 0, so 0 is accepted and a negative value, as a failed socket
    // call returns, is not.
    if (descriptor < 0 || !readable) return nullptr;
    return pf::make<pf::FileDescriptorSource>(descriptor, std::move(readable));
}

void LMPFSocketInvalidate(pf::FileDescriptorSource* socket) {
    if (socket) socket->invalidate();
}

pf::Ref<pf::FileDescriptorSource> LMPFSocketCreateRunLoopSource(pf::FileDescriptorSource* socket) {
    // After LMPFSocketInvalidate the socket yields no source, so callers must be ready for null
    // here even with a socket in hand.
    if (!socket || !socket->isValid()) return nullptr;
    // This is another reference to the same object and not a new source, so invalidating the
    // socket also ends what was added to a loop through it.
    return pf::Ref<pf::FileDescriptorSource>(socket);
}

// The answer is the same for each socket, null included, so the argument is not looked at.
uint32_t LMPFSocketGetSocketFlags(const pf::FileDescriptorSource*) { return 0; }

// Sockets have their own add and remove calls because the platform takes a FileDescriptorSource
// through a different method from a RunLoopSource.
void LMPFRunLoopAddSocketSource(pf::RunLoop* loop, pf::FileDescriptorSource* socket, const char* mode) {
    if (loop && socket && mode) loop->addFileDescriptorSource(socket, mode);
}

void LMPFRunLoopRemoveSocketSource(pf::RunLoop* loop, pf::FileDescriptorSource* socket, const char* mode) {
    if (loop && socket && mode) loop->removeFileDescriptorSource(socket, mode);
}
