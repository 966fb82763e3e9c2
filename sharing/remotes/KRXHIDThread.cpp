#include "sharing/remotes/KRXHIDThread.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"

KRXHIDThread::KRXHIDThread(SingletonKey)
    // The loop is there, with room for calls, once the thread is made: a hand-over right after
    // creation is not lost.
    : _hidThread(pf::Thread::runLoopThreadWithName("KRXHIDThread")), _runLoop(_hidThread->runLoop()) {}

KRXHIDThread::~KRXHIDThread() = default;

bool KRXHIDThread::isHIDThread() const { return _runLoop->isCurrent(); }

pf::Ref<pf::RunLoop> KRXHIDThread::runLoop() const { return _runLoop; }

void KRXHIDThread::_invoke(const std::function<void()>& call) {
    if (isHIDThread()) {
        call();
        return;
    }
    std::lock_guard handOver(_handOverLock);
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    _runLoop->perform([&call, &done] {
        // Nothing a call throws may end the loop or leave its caller waiting.
        try {
            call();
            done.set_value();
        } catch (...) {
            done.set_exception(std::current_exception());
        }
    });
    finished.get();
}
