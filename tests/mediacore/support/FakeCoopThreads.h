#pragma once

#include "mediacore/runtime/LMCoopThreads.h"

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>

namespace mctest {

// Cooperative threads for tests: a test thread becomes one by calling enter(id); blocking and
// waking work per id, and calls to run on the main cooperative thread are counted and run
// inline. Installed for the object's life.
class FakeCoopThreads final : public LMCoopThreadServices {
public:
    FakeCoopThreads() { LMSetCoopThreadServices(this); }
    ~FakeCoopThreads() override { LMSetCoopThreadServices(nullptr); }

    static void enter(uint32_t id) { currentID() = id; }
    static void leave() { currentID() = 0; }

    uint32_t currentThreadID() override { return currentID(); }
    uint32_t mainThreadID() override { return 2; }
    OSStatus block() override {
        uint32_t id = currentID();
        if (!id) return kLMNotCoopThreadErr;
        std::unique_lock<std::mutex> lock(_mutex);
        _cond.wait(lock, [&] { return _woken[id]; });
        _woken[id] = false;
        return kLMNoErr;
    }
    // Notifies under the lock: a woken thread may end the test, and this object, right away.
    OSStatus wake(uint32_t id) override {
        std::lock_guard<std::mutex> lock(_mutex);
        _woken[id] = true;
        _cond.notify_all();
        return kLMNoErr;
    }
    OSStatus yield(uint32_t) override { return kLMNoErr; }
    OSStatus performOnMainThread(PerformProc proc, void* context) override {
        ++performs;
        proc(context);
        return kLMNoErr;
    }

    std::atomic<int> performs{0};

private:
    static uint32_t& currentID() {
        static thread_local uint32_t id = 0;
        return id;
    }
    std::mutex _mutex;
    std::condition_variable _cond;
    std::map<uint32_t, bool> _woken;
};

}  // namespace mctest
