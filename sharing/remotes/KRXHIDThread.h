#pragma once

#include "platform/base/Object.h"
#include "ui/core/foundation/GXSingleton.h"

#include <exception>
#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>

namespace pf {
class RunLoop;
class Thread;
}

// One thread with its own run loop that runs the calls handed to it. A caller on another thread
// waits until its call has run and gets its result, or the exception it threw; the loop goes on
// either way. Once the loop has ended every caller is answered at once, the waiting one too, with
// no result: the call did not run, and the caller goes on without it. Any thread.
class KRXLoopThread {
public:
    explicit KRXLoopThread(const std::string& name);
    // Ends the loop and waits for the thread.
    ~KRXLoopThread();
    KRXLoopThread(const KRXLoopThread&) = delete;
    KRXLoopThread& operator=(const KRXLoopThread&) = delete;

    // Runs `call` on the thread and answers what it returned, or nothing once the loop has ended
    // (for a call without a result: whether it ran). From the thread itself the call runs at once;
    // from any other, one hand-over at a time.
    template <typename Call> auto invoke(Call&& call) {
        using Result = std::invoke_result_t<Call>;
        if constexpr (std::is_void_v<Result>) {
            return _invoke(std::function<void()>(std::forward<Call>(call)));
        } else {
            std::optional<Result> result;
            if (!_invoke([&] { result.emplace(call()); })) return std::optional<Result>();
            return result;
        }
    }

    // Ends the loop once the call it is running, if any, returns; the calls queued behind it do
    // not run. From any thread, the loop's own among them.
    void end();
    bool isCurrent() const;
    pf::Ref<pf::RunLoop> runLoop() const;

private:
    struct HandOver;
    bool _invoke(const std::function<void()>& call);
    void _run(std::promise<pf::Ref<pf::RunLoop>>& started);

    std::mutex _handOverLock;  // one call in flight
    std::mutex _stateLock;
    bool _ended = false;  // set by end() and, last of all, by the thread
    std::shared_ptr<HandOver> _waiting;  // the call in flight, until it is answered
    pf::Ref<pf::RunLoop> _runLoop;
    pf::Ref<pf::Thread> _thread;
};

// The thread of the network remotes' sockets: whatever a call handed over here adds to the
// current run loop (listening sockets, connections) is then serviced on this thread, away from
// the main one. It lives until the program ends.
class KRXHIDThread final : public GXSingleton<KRXHIDThread> {
public:
    explicit KRXHIDThread(SingletonKey);

    // The call's result, or none when the thread's loop has ended (see KRXLoopThread::invoke).
    template <typename Call> auto invokeOnHIDThread(Call&& call) { return _thread.invoke(std::forward<Call>(call)); }

    bool isHIDThread() const { return _thread.isCurrent(); }
    pf::Ref<pf::RunLoop> runLoop() const;

private:
    ~KRXHIDThread() override;

    KRXLoopThread _thread;
};
