/*
 * Keeps one process-wide list of calls, sorted by priority, that other code posts and a later run
 * drains. A post inserts under the mutex and sends a utility event only if no wake-up is already
 * marked; the run clears that mark, then takes out due calls one by one and runs them with the
 * mutex released. Keys are compared at posting time, owners and delays when the call is taken out.
 */
#include "mediacore/runtime/LMDeferredCall.h"

#include "mediacore/runtime/LMUpTime.h"
#include "mediacore/runtime/YBAppEvent.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <vector>

namespace {

struct DeferredCall {
    std::function<void()> function;
    int32_t priority;
    uint32_t tag;
    double notBefore;  // up-time seconds; 0: no delay
    std::string key;
    bool hasOwner;
    pf::Weak<pf::Object> owner;
};

struct Queue {
    std::mutex mutex;
    std::vector<DeferredCall> calls;  // descending priority, FIFO among equals
    // 1 from the post that sends the wake-up event until the mark is cleared, so a burst of posts
    // sends one event.
    std::atomic<uint32_t> wake{0};
    std::atomic<int> runs{0};
};

Queue& queue() {
    static Queue* q = new Queue();
    return *q;
}

std::string keyOf(std::initializer_list<const void*> parts) {
    std::string key;
    char text[2 + 2 * sizeof(void*) + 1];
    for (const void* part : parts) {
        std::snprintf(text, sizeof text, "%p", part);
        key += text;
        // The separator keeps neighbouring pointers apart, so different argument lists do not run
        // together into one key.
        key += ';';
    }
    return key;
}

}  // namespace

std::string LMDeferredCallMakeKey1(const void* function, const void* argument) {
    return keyOf({function, argument});
}

std::string LMDeferredCallMakeKey2(const void* function, const void* argument1, const void* argument2) {
    return keyOf({function, argument1, argument2});
}

std::string LMDeferredCallMakeKey4(const void* function, const void* argument1, const void* argument2,
                                   const void* argument3, const void* argument4) {
    return keyOf({function, argument1, argument2, argument3, argument4});
}

int LMDeferredCallPost(const LMDeferredCallDescriptor& descriptor) {
    if (!descriptor.function) return 0;
    // The delay becomes an absolute up-time here, counted from posting; 0 stays the mark for no
    // delay.
    DeferredCall call{descriptor.function, descriptor.priority, descriptor.tag,
                      descriptor.delay != 0 ? LMUpTimeSeconds() + descriptor.delay : 0, descriptor.key,
                      descriptor.hasOwner, descriptor.owner};
    Queue& q = queue();
    {
        std::lock_guard<std::mutex> lock(q.mutex);
        // Only queued calls are compared. A running call has already left the list, so it can post
        // itself again under the same key.
        if (!call.key.empty() &&
            std::any_of(q.calls.begin(), q.calls.end(), [&](const DeferredCall& c) { return c.key == call.key; })) {
            return 0;
        }
        // upper_bound places the call behind its equals: a new priority 3 in 5, 3, 3, 1 goes
        // between the last 3 and the 1.
        auto at = std::upper_bound(q.calls.begin(), q.calls.end(), call.priority,
                                   [](int32_t priority, const DeferredCall& c) { return priority > c.priority; });
        q.calls.insert(at, std::move(call));
    }
    uint32_t expected = 0;
    if (q.wake.compare_exchange_strong(expected, 1)) {
        // Without the event queue the calls still run at the context's next idle tick.
        (void)YBAppEventPostWithData(kYBAppEventClassUtility, kYBAppEventRunDeferredCalls, nullptr, 0, nullptr);
    }
    return 1;
}

void LMDeferredCallClearPending() {
    uint32_t expected = 1;
    (void)queue().wake.compare_exchange_strong(expected, 0);
}

void LMDeferredCallRunPending(int) {
    Queue& q = queue();
    if (q.runs.load() > 0) return;
    // Draining here makes any wake-up already posted redundant; clearing the mark lets the next
    // post wake the queue again even when that wake-up is never delivered (an event queue torn
    // down with it, or a caller draining directly).
    LMDeferredCallClearPending();
    double deadline = LMUpTimeSeconds() + 1.0;
    q.runs.fetch_add(1);
    std::unique_lock<std::mutex> lock(q.mutex);
    for (;;) {
        double now = LMUpTimeSeconds();
        // The first due entry has the highest priority among those due. The search restarts on
        // each pass because the call just run may have changed the list.
        auto due = std::find_if(q.calls.begin(), q.calls.end(),
                                [now](const DeferredCall& c) { return c.notBefore == 0 || c.notBefore <= now; });
        if (due == q.calls.end()) break;
        DeferredCall call = std::move(*due);
        q.calls.erase(due);
        bool ownerGone = call.hasOwner && !call.owner.strongRef();
        if (!ownerGone) {
            // The mutex is not recursive, so a function that posts another call would deadlock if
            // it were still held.
            lock.unlock();
            call.function();
            call = DeferredCall{};  // destroyed before the queue is taken again
            lock.lock();
        }
        if (LMUpTimeSeconds() >= deadline) break;
    }
    lock.unlock();
    q.runs.fetch_sub(1);
}

void LMDeferredCallDiscardAll() {
    Queue& q = queue();
    // Destroyed on return, after the lock is released, so destructors of captured objects may use
    // the queue.
    std::vector<DeferredCall> dropped;
    {
        std::lock_guard<std::mutex> lock(q.mutex);
        dropped.swap(q.calls);
    }
    q.wake.store(0);
}
