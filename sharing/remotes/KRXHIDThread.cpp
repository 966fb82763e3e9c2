#include "sharing/remotes/KRXHIDThread.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"

// One call handed over: answered once, by its block on the loop or by the loop's end.
struct KRXLoopThread::HandOver {
    const std::function<void()>* call;
    std::promise<bool> answer;  // whether the call ran; what it threw, when it did
};

KRXLoopThread::KRXLoopThread(const std::string& name) {
    std::promise<pf::Ref<pf::RunLoop>> started;
    std::future<pf::Ref<pf::RunLoop>> loop = started.get_future();
    _thread = pf::make<pf::Thread>(name, [this, &started] { _run(started); });
    _thread->start();
    // The loop is there, with room for calls, once the thread is made: a hand-over right after
    // creation is not lost.
    _runLoop = loop.get();
}

KRXLoopThread::~KRXLoopThread() {
    end();
    _thread->join();
}

void KRXLoopThread::_run(std::promise<pf::Ref<pf::RunLoop>>& started) {
    pf::Ref<pf::RunLoop> loop = pf::RunLoop::current();
    started.set_value(loop);  // `started` is gone once the constructor has it
    while (true) {
        {
            std::lock_guard lock(_stateLock);
            if (_ended) break;
        }
        loop->runInMode(pf::kRunLoopDefaultMode, 1e10, false);
    }
    // A call handed over before the end whose block never ran would otherwise wait for ever.
    std::shared_ptr<HandOver> unanswered;
    {
        std::lock_guard lock(_stateLock);
        unanswered = std::move(_waiting);
    }
    if (unanswered) unanswered->answer.set_value(false);
}

void KRXLoopThread::end() {
    {
        std::lock_guard lock(_stateLock);
        _ended = true;
    }
    // A stop while the loop is between runs ends its next one.
    _runLoop->stop();
}

bool KRXLoopThread::isCurrent() const { return _runLoop->isCurrent(); }

pf::Ref<pf::RunLoop> KRXLoopThread::runLoop() const { return _runLoop; }

bool KRXLoopThread::_invoke(const std::function<void()>& call) {
    if (isCurrent()) {
        call();
        return true;
    }
    std::lock_guard handOver(_handOverLock);
    auto state = std::make_shared<HandOver>();
    state->call = &call;
    std::future<bool> answered = state->answer.get_future();
    {
        std::lock_guard lock(_stateLock);
        if (_ended) return false;
        _waiting = state;
    }
    _runLoop->perform([this, state] {
        {
            std::lock_guard lock(_stateLock);
            // Answered by the loop's end already (its caller, and the call, may be gone), or
            // queued behind the end: the call does not run.
            if (_waiting != state) return;
            if (_ended) {
                _waiting = nullptr;
                state->answer.set_value(false);
                return;
            }
        }
        // Nothing a call throws may end the loop or leave its caller waiting.
        std::exception_ptr thrown;
        try {
            (*state->call)();
        } catch (...) {
            thrown = std::current_exception();
        }
        {
            // Cleared before the answer, so that the next caller's hand-over is never taken for it.
            std::lock_guard lock(_stateLock);
            _waiting = nullptr;
        }
        if (thrown) state->answer.set_exception(thrown);
        else state->answer.set_value(true);
    });
    return answered.get();
}

KRXHIDThread::KRXHIDThread(SingletonKey) : _thread("KRXHIDThread") {}

KRXHIDThread::~KRXHIDThread() = default;

pf::Ref<pf::RunLoop> KRXHIDThread::runLoop() const { return _thread.runLoop(); }
