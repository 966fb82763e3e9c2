/*
 * Runs media-core threads one at a time: each is a real pthread, but one run token, passed as a
 * message between their ports, decides whose code proceeds. A running thread that blocks, yields
 * or asks for work on the main thread puts itself in a queue and calls scheduleNext, which
 * promotes due sleepers, picks a successor, sends it the token and waits for its own port. Wakes
 * and creations by other threads post an event, and LMCoopYieldIfRequested turns that into a
 * yield. LMCoopManagerInitialize must come first and makes its caller the main thread. Queues,
 * records and the running pointer are guarded by the manager mutex.
 */
#include "mediacore/runtime/LMCoopManager.h"

#include "mediacore/runtime/LMCompletion.h"
#include "mediacore/runtime/LMCoopThreads.h"
#include "mediacore/runtime/LMRunLoopTimer.h"
#include "mediacore/runtime/LMThread.h"
#include "mediacore/runtime/LMUpTime.h"
#include "mediacore/runtime/YBAppEvent.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/RunLoopObserver.h"
#include "platform/services/KRXLog.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

// Thread states and queues:
//
//   create ──► 'redy' ─────────────┐            (created waiting: 'blkd')
//                ▲                 ▼
//   yield, slice used,        running ──► block, timed yield, perform-on-main ──► 'blkd'
//   main's turn  ◄─────────────┘   │                                   │
//                                  │   wake ──► 'ltcy' ◄───────────────┘
//                                  ▼           (time came ──► 'redy')
//                                'dead' ──► freed by the next thread that gets the token
//
// Only the running thread changes the queues (under the manager mutex); wakes and creations from
// other threads only set flags and add ready threads, then post the wake event.

namespace {

// Upper limit of one slice, in seconds.
constexpr double kMaxSlice = 0.256;
constexpr LMFourCharCode kReady = LMFourCC("redy");
constexpr LMFourCharCode kLatency = LMFourCC("ltcy");
constexpr LMFourCharCode kBlocked = LMFourCC("blkd");
constexpr LMFourCharCode kDead = LMFourCC("dead");
// States of a record, kept apart from the queue tags: a waiting thread sits in the blocked queue,
// a ready one in the ready or latency queue, and the running one in no queue.
constexpr int kWaiting = 0, kStateReady = 1, kRunning = 2, kStateDead = 3;

// The run token travels as a message to a thread's port. A closed port fails its waiter.
struct Port {
    // Has its own lock, so a thread can wait for its token without holding the manager mutex,
    // which the token's holder needs.
    std::mutex mutex;
    std::condition_variable condition;
    // Counted rather than flagged by the condition alone: a token that comes back before its owner
    // has begun to wait is still found.
    int messages = 0;
    bool closed = false;

    bool send() {
        std::lock_guard<std::mutex> lock(mutex);
        if (closed) return false;
        ++messages;
        condition.notify_one();
        return true;
    }
    // A message already sent is taken even if the port has closed since; false means closed with
    // nothing left to take.
    bool wait() {
        std::unique_lock<std::mutex> lock(mutex);
        condition.wait(lock, [this] { return messages > 0 || closed; });
        if (messages == 0) return false;
        --messages;
        return true;
    }
    void close() {
        std::lock_guard<std::mutex> lock(mutex);
        closed = true;
        condition.notify_all();
    }
};

struct CoopQueue;

// One cooperative thread. It is reached only under the manager mutex once queued, and can be
// deleted by LMCoopManagerTerminate while its pthread still waits or runs, so code that crosses a
// wait must copy what it needs beforehand.
struct CoopThread {
    CoopQueue* queue = nullptr;
    CoopThread* next = nullptr;
    CoopThread* previous = nullptr;
    // 0 until create has started the pthread and numbers the record.
    uint32_t id = 0;
    int state = kWaiting;
    double weight = 100;
    // Seconds left of the current slice; it survives a yield, and makeRunning grants a new slice
    // only when it is 0 or less.
    double timeLeft = 0;
    double lastSlice = 0;
    double startTime = 0;
    // Uptime in seconds at which a blocked thread becomes ready by itself; -1 means that only a
    // wake or a direct choice brings it back.
    double wakeTime = -1;
    // 1 draws the next slice from the latency queue's budget, 0 from the ready queue's. A wake
    // sets 1; using up the slice, blocking or a plain yield sets 0.
    int klass = 0;
    // Stays set when the thread is not blocked at the time of the wake, so that its next block
    // ends at once instead of losing the wake.
    bool wakeRequested = false;
    LMCoopThreadFunction function;
    LMCoopThreadProc proc = nullptr;
    void* argument = nullptr;
    pthread_t thread{};
    // Shared, because the waiting thread and a sender hold it beyond the life of the record.
    std::shared_ptr<Port> port;
    LMCompletion started{};
    char name[64] = {};
};

// A doubly linked list in arrival order, with the seconds its members share out as slices by
// weight.
struct CoopQueue {
    LMFourCharCode tag;
    double budget;
    CoopThread* head = nullptr;
    CoopThread* tail = nullptr;
    uint32_t count = 0;
    double weightSum = 0;
};

// The single slot for a call to be run on the main thread. One is enough for the hand-over, since
// the requester gives up the token right after filling it and choose puts the main thread first.
struct PerformRequest {
    bool pending = false;
    LMCoopPerformProc function = nullptr;
    void* argument = nullptr;
    uint32_t requester = 0;
};

struct Manager {
    std::mutex mutex;
    // Changed under the mutex; read without it by the thread-identity test, which every
    // main-context check makes.
    std::atomic<bool> initialized{false};
    // Raised at each start and each end. Thread IDs begin anew with each start, so an ID held in
    // thread-local storage counts only together with the generation it came from.
    std::atomic<uint64_t> generation{0};
    uint32_t nextID = 0;
    // Thread that choose must take next, ahead of both queues; 0 for none.
    uint32_t requestedID = 0;
    // Requester whose call has just been run on the main thread; its start time is left alone when
    // it resumes.
    uint32_t performedFor = 0;
    CoopThread* main = nullptr;
    CoopThread* running = nullptr;
    CoopQueue ready{kReady, 0.256};
    CoopQueue latency{kLatency, 0.032};
    CoopQueue blocked{kBlocked, 0};
    CoopQueue dead{kDead, 0};
    // Wakes flagged since the last promote. It makes LMCoopYieldIfSliceUsed give way even when the
    // caller has time left.
    std::atomic<uint32_t> pendingWakes{0};
    double earliestWake = -1;
    uint32_t wakeTimer = 0;
    bool wakeTimerArmed = false;
    PerformRequest perform;
    pf::Ref<pf::RunLoopObserver> observer;
    // True from the posting of a wake event until LMCoopYieldIfRequested handles it, so a burst of
    // wakes puts one event in the queue.
    std::atomic<bool> wakeEventPending{false};
};

Manager& manager() {
    // Allocated and never deleted, so threads still waiting or running while the process exits
    // find the mutex intact.
    static Manager* m = new Manager();
    return *m;
}

thread_local uint32_t tlsID = 0;
thread_local uint64_t tlsGeneration = 0;

void logFailure(const char* what) { _KRXLog(1, "LMCoop", "Cooperative threads: %s", what); }

// A scheduler that has lost its run token cannot go on: two threads would run media-core code at
// once, or none ever again. Written whatever the log settings, then the process stops.
[[noreturn]] void fail(const char* what) {
    _KRXForceLog(1, "LMCoop", "Cooperative threads: %s", what);
    std::abort();
}

// A thread whose manager ended while it waited for its turn: no token will come, and running on
// would run media-core code beside the thread that ended the manager. It never runs again.
[[noreturn]] void parkForever() {
    _KRXForceLog(1, "LMCoop", "Cooperative threads: a thread waiting when the manager ended stays parked");
    std::mutex mutex;
    std::condition_variable never;
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) never.wait(lock);
}

// Whether the manager that was `generation` has ended. The end closes the ports under the mutex,
// so a port found closed is explained once the mutex is taken.
bool managerEnded(uint64_t generation) {
    Manager& m = manager();
    std::lock_guard<std::mutex> lock(m.mutex);
    return !m.initialized || m.generation != generation;
}

// The token was not handed over or did not come back. Only the end of the manager explains that,
// and only for a thread other than the main one, which must go on to finish the clean-up.
[[noreturn]] void tokenLost(const char* what, bool isMain, uint64_t generation) {
    if (!isMain && managerEnded(generation)) parkForever();
    fail(what);
}

// The thread must be in no queue: its links are overwritten without a look at the old ones.
void append(CoopQueue& queue, CoopThread* thread) {
    thread->queue = &queue;
    thread->next = nullptr;
    thread->previous = queue.tail;
    if (queue.tail) {
        queue.tail->next = thread;
    } else {
        queue.head = thread;
    }
    queue.tail = thread;
    ++queue.count;
    queue.weightSum += thread->weight;
}

// Does nothing for a thread that is in no queue, which lets makeRunning call it for whatever
// choose returns.
void unlink(CoopThread* thread) {
    CoopQueue* queue = thread->queue;
    if (!queue) return;
    (thread->previous ? thread->previous->next : queue->head) = thread->next;
    (thread->next ? thread->next->previous : queue->tail) = thread->previous;
    --queue->count;
    queue->weightSum -= thread->weight;
    thread->queue = nullptr;
    thread->next = thread->previous = nullptr;
}

CoopQueue& classQueue(Manager& m, int klass) { return klass == 1 ? m.latency : m.ready; }

CoopThread* findIn(CoopQueue& queue, uint32_t id) {
    for (CoopThread* t = queue.head; t; t = t->next) {
        if (t->id == id) return t;
    }
    return nullptr;
}

// The running thread is tested separately because it is in no queue. Dead threads are not found,
// so waking one reports no such thread.
CoopThread* findLiving(Manager& m, uint32_t id) {
    if (id == 0) return nullptr;
    if (m.running && m.running->id == id) return m.running;
    for (CoopQueue* queue : {&m.latency, &m.ready, &m.blocked}) {
        if (CoopThread* t = findIn(*queue, id)) return t;
    }
    return nullptr;
}

void destroy(CoopThread* thread) {
    if (LMCompletionIsValid(&thread->started)) (void)LMCompletionDispose(&thread->started);
    delete thread;
}

// A thread cannot free its own record while ending on it, so it goes to the dead queue and the
// next thread to return from a switch deletes it here.
void freeDead(Manager& m) {
    while (CoopThread* t = m.dead.head) {
        unlink(t);
        destroy(t);
    }
}

void postWakeEvent() {
    Manager& m = manager();
    bool expected = false;
    if (!m.wakeEventPending.compare_exchange_strong(expected, true)) return;
    // Without the event queue nothing can deliver the wake; a later post tries again.
    if (YBAppEventPost(kYBAppEventClassUtility, kYBAppEventLetCoopThreadsRun, nullptr) != kLMNoErr) {
        m.wakeEventPending.store(false);
    }
}

// Moves blocked threads that were woken or whose time has come to a queue choose looks at, then
// works out the next wake time. Must run before choose, or such threads would miss this switch.
void promote(Manager& m, double now) {
    for (CoopThread* t = m.blocked.head; t;) {
        // The thread a finished main-thread call returns to is left where it is, because choose
        // takes it directly; its wake stays flagged for its next block.
        if (t->wakeRequested && t->id != m.requestedID) {
            t->klass = 1;
            // Drops what was left of the old slice, so makeRunning gives the woken thread a fresh
            // one from the latency budget.
            t->timeLeft = 0;
        } else if (t->wakeTime == -1 || t->wakeTime > now) {
            t = t->next;
            continue;
        } else {
            t->klass = 0;
        }
        t->wakeRequested = false;
        t->wakeTime = -1;
        unlink(t);
        t->state = kStateReady;
        append(classQueue(m, t->klass), t);
        // unlink has cleared the links of t, so the walk starts again at the head; each restart
        // leaves one thread fewer, so it ends.
        t = m.blocked.head;
    }
    double earliest = -1;
    for (CoopThread* t = m.blocked.head; t; t = t->next) {
        if (t->wakeTime != -1 && (earliest == -1 || t->wakeTime < earliest)) earliest = t->wakeTime;
    }
    // Held to one day ahead. For a yield of 100000 s the first wake time is now + 86400; nobody is
    // due then, and the next promote sets the remaining 13600 s.
    m.earliestWake = earliest == -1 ? -1 : std::min(earliest, now + 86400);
    m.pendingWakes.store(0);
}

// Order of choice: a pending main-thread call, the thread such a call returns to, woken threads,
// ready threads, and last the main thread even if it is blocked. A block or timed yield on the
// main thread can therefore return early when nothing else can run.
CoopThread* choose(Manager& m) {
    if (m.perform.pending) return m.main;
    if (uint32_t id = std::exchange(m.requestedID, 0)) {
        CoopThread* t = findLiving(m, id);
        if (t && t->queue == &m.blocked) t->wakeTime = -1;
        if (t) return t;
    }
    if (m.latency.head) return m.latency.head;
    if (m.ready.head) return m.ready.head;
    return m.main;
}

// Gives `next` a new slice when its time is used up and makes it the running thread.
void makeRunning(Manager& m, CoopThread* next) {
    if (next->timeLeft <= 0) {
        CoopQueue& queue = classQueue(m, next->klass);
        // A thread's share is its weight over the queue's total, counting its own weight once.
        // With two threads of weight 100 and the main thread of weight 1 all in the ready queue,
        // the sum is 201, so an ordinary thread gets 100 * 0.256 / 201, about 0.127 s, and the
        // main thread about 0.0013 s.
        double sum = queue.weightSum + (next->queue == &queue ? 0 : next->weight);
        next->timeLeft = std::min(next->weight * queue.budget / sum, kMaxSlice);
        next->lastSlice = next->timeLeft;
    }
    unlink(next);
    next->state = kRunning;
    m.running = next;
}

// The switch. The caller holds the mutex and is the running thread; it returns holding the
// mutex, and only once it holds the token again.
void scheduleNext(std::unique_lock<std::mutex>& lock, double now) {
    Manager& m = manager();
    for (;;) {
        // A caller that has already read the clock passes its value; 0 asks for a reading here.
        if (now == 0) now = LMUpTimeSeconds();
        CoopThread* self = m.running;
        if (self) {
            self->timeLeft -= now - self->startTime;
            // A woken thread keeps its latency class only as long as its slice lasts, so it cannot
            // stay ahead of ready threads by computing on.
            if (self->timeLeft <= 0) self->klass = 0;
        }
        promote(m, now);
        CoopThread* next = choose(m);
        if (!next) fail("no main thread to hand the run token to");
        // Keeping the old start time makes the seconds spent in the main-thread call count against
        // the thread that asked for it.
        bool keepStart = next->id == std::exchange(m.performedFor, 0);
        makeRunning(m, next);
        if (next != self) {
            if (!keepStart) next->startTime = now;
            // Ports and generation are copied while the mutex is held: once it is released, the
            // end of the manager may delete both records, and the steps up to the relock must not
            // touch them.
            std::shared_ptr<Port> theirs = next->port;
            std::shared_ptr<Port> mine = self ? self->port : nullptr;
            const bool isMain = self == m.main;
            const uint64_t generation = m.generation;
            // The mutex has to be free before the token goes out, since the receiver takes it as
            // its first step.
            lock.unlock();
            if (!theirs->send()) tokenLost("the run token could not be handed over", isMain, generation);
            if (!mine || !mine->wait()) tokenLost("the run token did not come back", isMain, generation);
            lock.lock();
        } else if (!keepStart) {
            next->startTime = now;
        }
        freeDead(m);
        // Only the main thread serves the slot, on getting the token back. A thread other than the
        // main one can hold the token only while the main thread waits in this function, so a
        // request always finds it here.
        if (self == m.main && m.perform.pending) {
            PerformRequest request = std::exchange(m.perform, PerformRequest{});
            // The call runs without the mutex because it may itself use functions that take it;
            // the main thread still holds the token meanwhile.
            lock.unlock();
            (void)request.function(request.argument);
            lock.lock();
            self->state = kStateReady;
            append(classQueue(m, self->klass), self);
            // Makes the next round hand the token straight back to the requester, before any woken
            // or ready thread.
            m.requestedID = request.requester;
            m.performedFor = request.requester;
            now = 0;
            continue;
        }
        return;
    }
}

// The calling thread's record when it holds the token.
CoopThread* runningCaller(Manager& m) {
    if (!m.initialized || tlsGeneration != m.generation || tlsID == 0) return nullptr;
    return m.running && m.running->id == tlsID ? m.running : nullptr;
}

void* threadBody(void* argument) {
    auto* self = static_cast<CoopThread*>(argument);
    // Copied first, as the record may be deleted while this thread waits for its first turn.
    std::shared_ptr<Port> port = self->port;
    // Set before the signal, so that LMCoopIsCooperativeThread can compare it as soon as create
    // queues the record.
    self->thread = pthread_self();
    (void)LMCompletionSignal(&self->started);
    if (!port->wait()) return nullptr;  // ended before it ever ran

    Manager& m = manager();
    uint64_t generation;
    {
        std::lock_guard<std::mutex> lock(m.mutex);
        // The ID is read only now: create assigns it after the thread has started, but before
        // queueing it, and the token cannot arrive earlier.
        tlsID = self->id;
        tlsGeneration = generation = m.generation;
    }
    // The body is the thread's own from here on: a manager that ends while the body still runs
    // frees the record, not what the body captured.
    LMCoopThreadFunction function = std::move(self->function);
    LMCoopThreadProc proc = self->proc;
    void* procArgument = self->argument;
    uint32_t id = self->id;
    if (function) {
        function(id);
    } else if (proc) {
        proc(procArgument);
    }
    function = nullptr;  // destroyed while this thread still holds the token

    std::unique_lock<std::mutex> lock(m.mutex);
    // A manager that ended meanwhile has freed this record; there is no token to pass on.
    if (!m.initialized || m.generation != generation) return nullptr;
    double now = LMUpTimeSeconds();
    self->state = kStateDead;
    m.running = nullptr;
    // From the unlock below, another thread may delete this record, so nothing after it uses self.
    append(m.dead, self);
    promote(m, now);
    CoopThread* next = choose(m);
    if (!next) fail("a thread ended with no main thread to hand the run token to");
    makeRunning(m, next);
    next->startTime = now;
    std::shared_ptr<Port> theirs = next->port;
    lock.unlock();
    // Only a manager that ended meanwhile leaves nobody to take the token.
    if (!theirs->send() && !managerEnded(generation)) fail("an ending thread could not hand over the run token");
    return nullptr;
}

class Services final : public LMCoopThreadServices {
public:
    OSStatus initialize() override { return LMCoopManagerInitialize(); }
    void terminate() override { LMCoopManagerTerminate(); }
    uint32_t currentThreadID() override { return LMCoopGetCurrentThreadID(); }
    uint32_t mainThreadID() override { return LMCoopGetMainThreadID(); }
    OSStatus block() override { return LMCoopThreadBlock(); }
    OSStatus wake(uint32_t threadID) override { return LMCoopThreadWake(threadID); }
    // The delay is in milliseconds here and in seconds below: 250 becomes 0.25. A caller without
    // the token has nothing to hand on, so it gives up the processor once and its delay is
    // ignored.
    OSStatus yield(uint32_t delayMilliseconds) override {
        if (!runningCaller(manager())) {
            sched_yield();
            return kLMNoErr;
        }
        return LMCoopThreadYield(delayMilliseconds / 1000.0);
    }
    OSStatus performOnMainThread(PerformProc proc, void* context) override {
        if (!proc) return kLMParamErr;
        struct Call {
            PerformProc proc;
            void* context;
            static int32_t run(void* argument) {
                auto* call = static_cast<Call*>(argument);
                call->proc(call->context);
                return 0;
            }
        } call{proc, context};
        (void)LMCoopPerformOnMainThread(Call::run, &call);
        return kLMNoErr;
    }
};

// Runs on the main run loop around its sleep. Before the sleep it charges the main thread's slice
// and sees to it that waiting threads get their turn, by an event if some are due, else by a timer
// for the earliest wake time.
void observe(uint32_t activity) {
    Manager& m = manager();
    std::unique_lock<std::mutex> lock(m.mutex);
    if (!m.initialized || !m.main) return;
    double now = LMUpTimeSeconds();
    if (activity == pf::RunLoopObserver::AfterWaiting) {
        // Restarts the clock, so time asleep is not charged to the main thread.
        m.main->startTime = now;
        return;
    }
    m.main->timeLeft -= now - m.main->startTime;
    m.main->startTime = now;
    bool due = m.ready.count > 0 || m.latency.count > 0 || m.pendingWakes.load() > 0 ||
               (m.earliestWake != -1 && m.earliestWake <= now);
    if (due) {
        lock.unlock();
        // Posts an event instead of switching here; the switch happens when the event is handled
        // and LMCoopYieldIfRequested is called.
        postWakeEvent();
        return;
    }
    if (m.earliestWake == -1 || m.wakeTimerArmed) return;
    // Set before the mutex is released, so another pass during the timer's creation does not make
    // a second one.
    m.wakeTimerArmed = true;
    double delay = m.earliestWake - now;
    uint32_t timer = m.wakeTimer;
    lock.unlock();
    if (timer != 0) {
        (void)LMRunLoopTimerSetNextFire(timer, delay);
        return;
    }
    auto fired = [](uint32_t, void*) {
        postWakeEvent();
        Manager& m = manager();
        std::lock_guard<std::mutex> lock(m.mutex);
        m.wakeTimerArmed = false;
    };
    OSStatus status = LMRunLoopTimerCreate(nullptr, delay, 0, fired, nullptr, &timer);
    lock.lock();
    if (status != kLMNoErr) {
        // Cleared again so the next pass before a sleep retries.
        m.wakeTimerArmed = false;
        logFailure("the wake timer could not be made");
        return;
    }
    m.wakeTimer = timer;
}

}  // namespace

namespace {
Services& services() {
    static Services* s = new Services();
    return *s;
}
}  // namespace

void LMCoopManagerInstall() { LMSetCoopThreadServices(&services()); }

// Makes the calling thread the main cooperative thread, already holding the token. A second start
// without an end in between gives kLMParamErr and changes nothing.
OSStatus LMCoopManagerInitialize() {
    LMCoopManagerInstall();  // so that a direct start serves the runtime too
    Manager& m = manager();
    std::unique_lock<std::mutex> lock(m.mutex);
    if (m.initialized) return kLMParamErr;
    auto* main = new (std::nothrow) CoopThread();
    if (!main) return kLMMemFullErr;
    main->port = std::make_shared<Port>();
    main->id = kLMCoopMainThreadID;
    std::strcpy(main->name, "main");
    main->thread = pthread_self();
    main->state = kRunning;
    // Against the 100 of other threads, this gives the main thread only a small share when it
    // competes with them.
    main->weight = 1;
    main->startTime = LMUpTimeSeconds();
    m.ready = CoopQueue{kReady, 0.256};
    m.latency = CoopQueue{kLatency, 0.032};
    m.blocked = CoopQueue{kBlocked, 0};
    m.dead = CoopQueue{kDead, 0};
    m.nextID = kLMCoopMainThreadID + 1;
    m.requestedID = m.performedFor = 0;
    m.earliestWake = -1;
    m.pendingWakes.store(0);
    m.wakeTimer = 0;
    m.wakeTimerArmed = false;
    m.perform = {};
    m.wakeEventPending.store(false);
    m.main = main;
    m.running = main;
    ++m.generation;
    tlsID = main->id;
    tlsGeneration = m.generation;
    m.initialized = true;
    lock.unlock();

    m.observer = pf::make<pf::RunLoopObserver>(pf::RunLoopObserver::BeforeWaiting | pf::RunLoopObserver::AfterWaiting,
                                               true, observe);
    if (!m.observer) {
        // The manager is already marked started here, so the full termination undoes it.
        LMCoopManagerTerminate();
        return kLMMemFullErr;
    }
    pf::RunLoop::main()->addObserver(m.observer.get(), pf::kRunLoopCommonModes);
    return kLMNoErr;
}

// Ends the manager; without one it does nothing. Timer and observer go first, with the mutex free,
// as both their callbacks take it.
void LMCoopManagerTerminate() {
    Manager& m = manager();
    uint32_t timer;
    {
        std::lock_guard<std::mutex> lock(m.mutex);
        if (!m.initialized) return;
        timer = std::exchange(m.wakeTimer, 0);
        m.wakeTimerArmed = false;
    }
    (void)LMRunLoopTimerDispose(&timer);
    if (m.observer) {
        m.observer->invalidate();
        m.observer = nullptr;
    }
    std::lock_guard<std::mutex> lock(m.mutex);
    for (CoopQueue* queue : {&m.ready, &m.latency, &m.blocked, &m.dead}) {
        while (CoopThread* t = queue->head) {
            unlink(t);
            // The main thread may be in a queue too; its record is left for the end so that it is
            // deleted exactly once.
            if (t != m.main) {
                t->port->close();  // its thread fails its wait and ends
                destroy(t);
            }
        }
    }
    if (m.running && m.running != m.main) {
        // A running body is not stopped. It goes on with its own copies, and the changed
        // generation tells it at its end to leave the deleted record alone.
        m.running->port->close();
        destroy(m.running);
    }
    if (m.main) {
        m.main->port->close();
        destroy(m.main);
    }
    m.main = m.running = nullptr;
    m.initialized = false;
    // Disowns the IDs that threads still keep in thread-local storage; they now read as 0.
    ++m.generation;
}

namespace {

// Returns once the new pthread has filled in its handle and signalled; it then waits for its first
// token without running the body.
OSStatus startThread(CoopThread* record) {
    record->port = std::make_shared<Port>();
    OSStatus status = LMCompletionInit(&record->started, nullptr, nullptr);
    if (status != kLMNoErr) return status;
    pthread_t thread;
    status = LMThreadCreate(threadBody, record, 0, 0, &thread, record->name);
    if (status != kLMNoErr) return status;
    return LMCompletionWait(&record->started);
}

// Takes ownership of the record and deletes it on failure, with *threadID left at 0. It may be
// called from a thread that does not hold the token.
OSStatus create(CoopThread* record, const char* name, uint32_t* threadID, bool startWaiting) {
    if (threadID) *threadID = 0;
    // The record's name starts as zeros, so a name cut to 63 characters is still terminated.
    if (name) std::strncpy(record->name, name, sizeof record->name - 1);
    Manager& m = manager();
    {
        std::lock_guard<std::mutex> lock(m.mutex);
        if (!m.initialized) {
            delete record;
            return kLMParamErr;
        }
    }
    OSStatus status = startThread(record);
    if (status != kLMNoErr) {
        destroy(record);
        return status;
    }
    {
        std::lock_guard<std::mutex> lock(m.mutex);
        record->id = m.nextID++;
        record->klass = 0;
        record->state = startWaiting ? kWaiting : kStateReady;
        // A thread created waiting has no wake time, so it first runs when LMCoopThreadWake names
        // it.
        append(startWaiting ? m.blocked : m.ready, record);
        if (threadID) *threadID = record->id;
    }
    if (!startWaiting) postWakeEvent();
    return kLMNoErr;
}

}  // namespace

OSStatus LMCoopThreadCreate(LMCoopThreadProc function, void* argument, const char* name, uint32_t* threadID,
                            bool startWaiting) {
    if (!function) return kLMParamErr;
    auto* record = new (std::nothrow) CoopThread();
    if (!record) return kLMMemFullErr;
    record->proc = function;
    record->argument = argument;
    return create(record, name, threadID, startWaiting);
}

OSStatus LMCoopThreadCreateWithFunction(LMCoopThreadFunction function, const char* name, uint32_t* threadID,
                                        bool startWaiting) {
    if (!function) return kLMParamErr;
    auto* record = new (std::nothrow) CoopThread();
    if (!record) return kLMMemFullErr;
    record->function = std::move(function);
    return create(record, name, threadID, startWaiting);
}

// Sleeps until a wake. One that arrived while the caller was still running is honoured: promote
// moves the caller to the latency queue within the same switch.
OSStatus LMCoopThreadBlock() {
    Manager& m = manager();
    std::unique_lock<std::mutex> lock(m.mutex);
    CoopThread* self = runningCaller(m);
    if (!self) return kLMNotCoopThreadErr;
    self->wakeTime = -1;
    self->klass = 0;
    self->state = kWaiting;
    append(m.blocked, self);
    scheduleNext(lock, 0);
    return kLMNoErr;
}

// With a delay of 0 or less the caller queues behind the threads already ready. With a positive
// one it sleeps that many seconds at least, unless a wake ends it sooner or it is the main thread
// and nothing else can run.
OSStatus LMCoopThreadYield(double delay) {
    Manager& m = manager();
    std::unique_lock<std::mutex> lock(m.mutex);
    CoopThread* self = runningCaller(m);
    if (!self) return kLMNotCoopThreadErr;
    double now = LMUpTimeSeconds();
    self->klass = 0;
    if (delay <= 0) {
        self->state = kStateReady;
        append(m.ready, self);
    } else {
        self->wakeTime = now + delay;
        self->state = kWaiting;
        append(m.blocked, self);
        if (m.earliestWake == -1 || self->wakeTime < m.earliestWake) m.earliestWake = self->wakeTime;
    }
    scheduleNext(lock, now);
    return kLMNoErr;
}

// For long loops to call often. With 0.256 s left and 0.1 s used it returns at once with 0.156 s
// left; it switches when the slice is gone or a wake is pending.
OSStatus LMCoopYieldIfSliceUsed() {
    Manager& m = manager();
    std::unique_lock<std::mutex> lock(m.mutex);
    CoopThread* self = runningCaller(m);
    if (!self) return kLMNotCoopThreadErr;
    double now = LMUpTimeSeconds();
    double used = now - self->startTime;
    if (m.pendingWakes.load() == 0 && used < self->timeLeft) {
        self->timeLeft -= used;
        self->startTime = now;
        return kLMNoErr;
    }
    self->state = kStateReady;
    append(m.ready, self);
    scheduleNext(lock, now);
    return kLMNoErr;
}

// For the main thread only. It queues behind the ready threads, so those ahead of it each get a
// turn before it continues.
OSStatus LMCoopYieldToReadyThreads() {
    Manager& m = manager();
    std::unique_lock<std::mutex> lock(m.mutex);
    CoopThread* self = runningCaller(m);
    if (!self || self != m.main) return kLMNotCoopThreadErr;
    self->state = kStateReady;
    append(m.ready, self);
    scheduleNext(lock, 0);
    return kLMNoErr;
}

OSStatus LMCoopYieldIfRequested(int flag) {
    Manager& m = manager();
    // Cleared before the switch and for other flag values too, so a wake arriving from here on
    // posts a new event.
    m.wakeEventPending.store(false);
    if (flag != 1) return kLMNoErr;
    std::unique_lock<std::mutex> lock(m.mutex);
    CoopThread* self = runningCaller(m);
    if (!self) return kLMNotCoopThreadErr;
    self->state = kStateReady;
    append(m.ready, self);
    scheduleNext(lock, 0);
    return kLMNoErr;
}

// Callable from threads outside the scheduler. It only flags the target; the move to the latency
// queue is made by promote at the next switch.
OSStatus LMCoopThreadWake(uint32_t threadID) {
    Manager& m = manager();
    {
        std::lock_guard<std::mutex> lock(m.mutex);
        CoopThread* t = m.initialized ? findLiving(m, threadID) : nullptr;
        if (!t) return kLMNoSuchThreadErr;
        t->wakeRequested = true;
        m.pendingWakes.fetch_add(1, std::memory_order_seq_cst);
    }
    postWakeEvent();
    return kLMNoErr;
}

// Runs the function on the main thread and waits for it. Its result is returned only when it is
// called directly, that is on the main thread or without a manager; the other two paths return 0.
int32_t LMCoopPerformOnMainThread(LMCoopPerformProc function, void* argument) {
    if (!function) return 0;
    Manager& m = manager();
    std::unique_lock<std::mutex> lock(m.mutex);
    CoopThread* self = runningCaller(m);
    if ((self && self == m.main) || (!m.running && !m.main) || !m.initialized) {
        lock.unlock();
        return function(argument);
    }
    if (!self) {
        // A thread outside the main context waits for the main run loop to run the call.
        lock.unlock();
        LMCompletion done{};
        if (LMCompletionInit(&done, nullptr, nullptr) != kLMNoErr) return 0;
        pf::RunLoop::main()->perform([&] {
            (void)function(argument);
            (void)LMCompletionSignal(&done);
        });
        (void)LMCompletionWait(&done);
        (void)LMCompletionDispose(&done);
        return 0;
    }
    // The caller blocks right after filling the slot. The switch goes to the main thread, which
    // runs the call and names this thread as the next to run.
    m.perform = {true, function, argument, self->id};
    self->wakeTime = -1;
    self->state = kWaiting;
    append(m.blocked, self);
    scheduleNext(lock, 0);
    return 0;
}

// Takes no mutex: the ID belongs to the calling thread, and the two shared values are atomic. 0
// means not a thread of the present manager.
uint32_t LMCoopGetCurrentThreadID() {
    Manager& m = manager();
    return m.initialized.load(std::memory_order_acquire) && tlsGeneration == m.generation.load() ? tlsID : 0;
}

uint32_t LMCoopGetMainThreadID() {
    Manager& m = manager();
    std::lock_guard<std::mutex> lock(m.mutex);
    return m.main ? m.main->id : 0;
}

// True for living threads whether running or waiting; a dead thread or one that create has not
// queued yet gives false.
bool LMCoopIsCooperativeThread(pthread_t thread) {
    Manager& m = manager();
    std::lock_guard<std::mutex> lock(m.mutex);
    if (m.running && pthread_equal(m.running->thread, thread)) return true;
    for (CoopQueue* queue : {&m.latency, &m.ready, &m.blocked}) {
        for (CoopThread* t = queue->head; t; t = t->next) {
            if (pthread_equal(t->thread, thread)) return true;
        }
    }
    return false;
}

// The last slice granted, in seconds: 0 for a thread that has never been given one, -1 for an
// unknown or dead thread.
double LMCoopThreadGetSliceLength(uint32_t threadID) {
    Manager& m = manager();
    std::lock_guard<std::mutex> lock(m.mutex);
    CoopThread* t = findLiving(m, threadID);
    return t ? t->lastSlice : -1;
}
