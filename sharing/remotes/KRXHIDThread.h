#pragma once

#include "ui/core/foundation/GXSingleton.h"

#include <exception>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <type_traits>

namespace pf {
class RunLoop;
class Thread;
}

// One thread with its own run loop for the network remotes' sockets: whatever a call handed over
// here adds to the current run loop (listening sockets, connections) is then serviced on this
// thread, away from the main one. A caller on another thread waits until its call has run and
// gets its result, or the exception it threw; the loop goes on either way. Any thread.
class KRXHIDThread final : public GXSingleton<KRXHIDThread> {
public:
    explicit KRXHIDThread(SingletonKey);

    // Runs `call` on the HID thread and answers what it returned. From the HID thread itself the
    // call runs at once; from any other, one hand-over at a time.
    template <typename Call> auto invokeOnHIDThread(Call&& call) -> std::invoke_result_t<Call> {
        using Result = std::invoke_result_t<Call>;
        if constexpr (std::is_void_v<Result>) {
            _invoke(std::function<void()>(std::forward<Call>(call)));
        } else {
            std::optional<Result> result;
            _invoke([&] { result.emplace(call()); });
            return std::move(*result);
        }
    }

    bool isHIDThread() const;
    pf::Ref<pf::RunLoop> runLoop() const;

private:
    ~KRXHIDThread() override;
    void _invoke(const std::function<void()>& call);

    pf::Ref<pf::Thread> _hidThread;
    pf::Ref<pf::RunLoop> _runLoop;
    std::mutex _handOverLock;  // one call in flight
};
