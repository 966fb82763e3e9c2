#include "mediacore/runtime/LMRunLoopWrappers.h"

#include "platform/foundation/FileDescriptorSource.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/RunLoopObserver.h"
#include "platform/foundation/RunLoopSource.h"
#include "platform/foundation/Timer.h"

pf::Ref<pf::RunLoop> LMCFRunLoopGetCurrent() { return pf::RunLoop::current(); }
pf::Ref<pf::RunLoop> LMCFRunLoopGetMain() { return pf::RunLoop::main(); }

void LMCFRunLoopRun() {
    pf::Ref<pf::RunLoop> loop = pf::RunLoop::current();
    while (loop->runInMode(pf::kRunLoopDefaultMode, 1e10, false) != pf::RunLoop::RunResult::Stopped) {
    }
}

int32_t LMCFRunLoopRunInMode(const char* mode, double seconds, bool returnAfterSourceHandled) {
    if (!mode) return 0;
    switch (pf::RunLoop::current()->runInMode(mode, seconds, returnAfterSourceHandled)) {
    case pf::RunLoop::RunResult::Stopped: return kLMRunLoopRunStopped;
    case pf::RunLoop::RunResult::TimedOut: return kLMRunLoopRunTimedOut;
    case pf::RunLoop::RunResult::HandledSource: return kLMRunLoopRunHandledSource;
    }
    return kLMRunLoopRunFinished;
}

void LMCFRunLoopWakeUp(pf::RunLoop* loop) {
    if (loop) loop->wakeUp();
}

void LMCFRunLoopStop(pf::RunLoop* loop) {
    if (loop) loop->stop();
}

void LMCFRunLoopAddSource(pf::RunLoop* loop, pf::RunLoopSource* source, const char* mode) {
    if (loop && source && mode) loop->addSource(source, mode);
}

void LMCFRunLoopRemoveSource(pf::RunLoop* loop, pf::RunLoopSource* source, const char* mode) {
    if (loop && source && mode) loop->removeSource(source, mode);
}

void LMCFRunLoopAddObserver(pf::RunLoop* loop, pf::RunLoopObserver* observer, const char* mode) {
    if (loop && observer && mode) loop->addObserver(observer, mode);
}

void LMCFRunLoopRemoveObserver(pf::RunLoop* loop, pf::RunLoopObserver* observer, const char* mode) {
    if (loop && observer && mode) loop->removeObserver(observer, mode);
}

void LMCFRunLoopAddTimer(pf::RunLoop* loop, pf::Timer* timer, const char* mode) {
    if (loop && timer && mode) loop->addTimer(timer, mode);
}

void LMCFRunLoopRemoveTimer(pf::RunLoop* loop, pf::Timer* timer, const char* mode) {
    if (loop && timer && mode) loop->removeTimer(timer, mode);
}

pf::Ref<pf::RunLoopSource> LMCFRunLoopSourceCreate(std::function<void()> perform) {
    if (!perform) return nullptr;
    return pf::make<pf::RunLoopSource>(std::move(perform));
}

void LMCFRunLoopSourceInvalidate(pf::RunLoopSource* source) {
    if (source) source->invalidate();
}

void LMCFRunLoopSourceSignal(pf::RunLoopSource* source) {
    if (source) source->signal();
}

pf::Ref<pf::RunLoopObserver> LMCFRunLoopObserverCreate(uint32_t activities, bool repeats,
                                                       std::function<void(uint32_t activity)> callback) {
    if (!callback) return nullptr;
    return pf::make<pf::RunLoopObserver>(activities, repeats, std::move(callback));
}

pf::Ref<pf::Timer> LMCFRunLoopTimerCreate(double fireDate, double interval, std::function<void(pf::Timer*)> callback) {
    if (!callback) return nullptr;
    return pf::make<pf::Timer>(pf::Date(fireDate), interval, interval > 0, std::move(callback));
}

void LMCFRunLoopTimerSetNextFireDate(pf::Timer* timer, double fireDate) {
    if (timer) timer->setFireDate(pf::Date(fireDate));
}

bool LMCFRunLoopTimerIsValid(const pf::Timer* timer) { return timer && timer->isValid(); }

pf::Ref<pf::FileDescriptorSource> LMCFSocketCreateWithNative(int descriptor, std::function<void(int descriptor)> readable) {
    if (descriptor < 0 || !readable) return nullptr;
    return pf::make<pf::FileDescriptorSource>(descriptor, std::move(readable));
}

void LMCFSocketInvalidate(pf::FileDescriptorSource* socket) {
    if (socket) socket->invalidate();
}

pf::Ref<pf::FileDescriptorSource> LMCFSocketCreateRunLoopSource(pf::FileDescriptorSource* socket) {
    if (!socket || !socket->isValid()) return nullptr;
    return pf::Ref<pf::FileDescriptorSource>(socket);
}

uint32_t LMCFSocketGetSocketFlags(const pf::FileDescriptorSource*) { return 0; }

void LMCFRunLoopAddSocketSource(pf::RunLoop* loop, pf::FileDescriptorSource* socket, const char* mode) {
    if (loop && socket && mode) loop->addFileDescriptorSource(socket, mode);
}

void LMCFRunLoopRemoveSocketSource(pf::RunLoop* loop, pf::FileDescriptorSource* socket, const char* mode) {
    if (loop && socket && mode) loop->removeFileDescriptorSource(socket, mode);
}
