/*
 * Keeps timer records in a list under one mutex, each backed by a platform timer whose block
 * carries only the record's id. A firing looks the id up, calls the callback with the mutex
 * released, then looks the id up again to set the next fire date. The service must be initialised
 * first: until then creating a timer fails and a firing does nothing. Initialisation also installs
 * the one-shot timers that run-loop threads use for their work. Separate from the timers are a
 * callback record that limits how often idle messages go out, and small comparison helpers.
 */
#include "mediacore/runtime/LMRunLoopTimer.h"

#include "mediacore/runtime/LMMutex.h"
#include "mediacore/runtime/LMRunLoopTimerServices.h"
#include "mediacore/runtime/LMRuntime.h"
#include "mediacore/runtime/LMUpTime.h"
#include "mediacore/runtime/YBAppEvent.h"
#include "platform/base/Date.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"

#include <cstdlib>
#include <new>
#include <utility>

namespace {

constexpr uint32_t kTimerTag = LMFourCC("timr");
// The largest single-precision value: a fire date that never comes.
constexpr double kFarFuture = 3.4028234663852886e38;

// Owned by the service's list once linked. `tag` holds kTimerTag while the record is live, and a
// lookup needs both tag and id to match.
struct TimerRecord {
    TimerRecord* next;
    uint32_t tag;
    uint32_t id;
    LMRunLoopTimerProc callback;
    void* userValue;
    double firstDelay;
    double interval;
    // Keeps the loop alive, because disposal still has to remove the timer from it.
    pf::Ref<pf::RunLoop> runLoop;
    pf::Ref<pf::Timer> timer;
    // Cleared just before each callback and set by LMRunLoopTimerSetNextFire, so afterwards it
    // tells whether a new date was set in the meantime.
    bool rescheduled;
};

struct Service {
    LMMutex mutex{};
    TimerRecord* head = nullptr;
    // Last id given out. It is raised before use, so the first timer gets 1 and 0 can stand for no
    // timer. A later initialisation does not reset it.
    uint32_t counter = 0;
};

Service& service() {
    // Allocated once and never deleted, so static destruction at process exit does not take it
    // from a late firing.
    static Service* s = new Service();
    return *s;
}

// An interval of 0.5 repeats; 0 and -1 both make a one-shot.
bool repeats(double interval) { return interval != 0 && interval != -1; }

double absoluteNow() { return pf::Clock::currentDate().timeIntervalSinceReferenceDate(); }

// Caller holds the service mutex.
TimerRecord* findLocked(uint32_t id) {
    for (TimerRecord* record = service().head; record; record = record->next) {
        if (record->id == id && record->tag == kTimerTag) return record;
    }
    return nullptr;
}

// Caller holds the service mutex.
OSStatus scheduleLocked(TimerRecord* record) {
    // The block captures the id and not the record, so a firing after disposal finds nothing
    // instead of following a dangling pointer.
    uint32_t id = record->id;
    double interval = repeats(record->interval) ? record->interval : kFarFuture;
    // The platform timer always repeats, so a fired one-shot stays valid to be armed again.
    // Counted on the monotonic clock; the dates below only say how far off the next firing is.
    record->timer = pf::Timer::monotonicTimerWithTimeIntervalRepeatsBlock(interval, true,
                                                                          [id](pf::Timer*) { LMRunLoopTimerFired(id); });
    if (!record->timer) return kLMMemFullErr;
    // Parked in the far future while it is added; a first delay of -1 leaves it there, and a delay
    // of 0 makes it due at once.
    record->timer->setFireDate(pf::Date(kFarFuture));
    record->runLoop->addTimer(record->timer.get(), pf::kRunLoopCommonModes);
    if (record->firstDelay != kLMTimerNever) record->timer->setFireDate(pf::Date(absoluteNow() + record->firstDelay));
    // The loop may be asleep on another thread; waking it lets it take the new fire date into
    // account.
    record->runLoop->wakeUp();
    return kLMNoErr;
}

void removeTimer(TimerRecord* record) {
    // A record whose platform timer could not be made has nothing to undo.
    if (!record->timer) return;
    record->timer->invalidate();
    record->runLoop->removeTimer(record->timer.get(), pf::kRunLoopCommonModes);
}

void endTimerService(void*, void*, void*) { (void)YBAppEventTerminate(); }

// Stands behind the runtime's one-shot timers (run-loop threads) once the service runs.
class OneShotTimers final : public LMRunLoopTimerServices {
public:
    OSStatus scheduleOneShot(pf::RunLoop* runLoop, double delaySeconds, std::function<void()> fire) override {
        if (!runLoop || !fire) return kLMParamErr;
        // The timer callback carries a single void*, so the function moves to the heap. `fired`
        // deletes it after the call; if creation fails it is deleted here.
        auto* pending = new (std::nothrow) std::function<void()>(std::move(fire));
        if (!pending) return kLMMemFullErr;
        uint32_t id = 0;
        // The delay is clamped because -1 would mean never: a caller's -1 becomes 0 and fires as
        // soon as the loop gets to it.
        OSStatus status = LMRunLoopTimerCreate(runLoop, delaySeconds > 0 ? delaySeconds : 0, 0, fired, pending, &id);
        if (status != kLMNoErr) delete pending;
        return status;
    }

private:
    static void fired(uint32_t id, void* userValue) {
        auto* pending = static_cast<std::function<void()>*>(userValue);
        // Disposed before the function runs, so LMRunLoopTimerFired finds no record on its second
        // lookup and sets no new date. `pending` is separate from the record and outlives it.
        LMRunLoopTimerDispose(&id);
        (*pending)();
        delete pending;
    }
};

}  // namespace

OSStatus LMRunLoopTimerServiceInit() {
    OSStatus status = YBAppEventInitialize();
    if (status != kLMNoErr) return status;
    Service& s = service();
    // The mutex stays valid from one initialisation to the next, so it is set up only once.
    if (!LMMutexIsValid(&s.mutex)) {
        status = LMMutexInit(&s.mutex);
        if (status != kLMNoErr) return status;
    }
    (void)LMMutexLock(&s.mutex);
    // The list is detached under the mutex and taken apart outside it; a late firing of one of
    // these ids finds nothing.
    TimerRecord* record = s.head;
    s.head = nullptr;
    (void)LMMutexUnlock(&s.mutex);
    while (record) {  // timers of an earlier run of the runtime
        TimerRecord* next = record->next;
        removeTimer(record);
        delete record;
        record = next;
    }
    // Static because LMSetRunLoopTimerServices stores only the pointer.
    static OneShotTimers oneShots;
    LMSetRunLoopTimerServices(&oneShots);
    // Without a free slot the queue is ended by hand (YBAppEventTerminate).
    (void)LMRegisterCleanup(endTimerService, nullptr, nullptr, nullptr);
    return kLMNoErr;
}

OSStatus LMRunLoopTimerCreate(pf::RunLoop* runLoop, double firstDelay, double repeatInterval,
                              LMRunLoopTimerProc callback, void* userValue, uint32_t* timerID) {
    if (timerID) *timerID = 0;
    Service& s = service();
    if (!LMMutexIsValid(&s.mutex)) return kLMParamErr;
    auto* record = new (std::nothrow) TimerRecord{nullptr, kTimerTag, 0, callback, userValue, firstDelay,
                                                  repeatInterval, nullptr, nullptr, false};
    if (!record) return kLMMemFullErr;
    record->runLoop = runLoop ? pf::Ref<pf::RunLoop>(runLoop) : pf::RunLoop::main();

    (void)LMMutexLock(&s.mutex);
    // Id, platform timer and list link are made in one locked stretch. Should the timer fire at
    // once on another thread, its lookup waits for the mutex, then finds the record linked and
    // *timerID already written.
    record->id = ++s.counter;
    OSStatus status = scheduleLocked(record);
    if (status != kLMNoErr) {
        (void)LMMutexUnlock(&s.mutex);
        delete record;
        return status;
    }
    if (timerID) *timerID = record->id;
    TimerRecord** tail = &s.head;
    while (*tail) tail = &(*tail)->next;
    *tail = record;
    (void)LMMutexUnlock(&s.mutex);
    return kLMNoErr;
}

OSStatus LMRunLoopTimerDispose(uint32_t* timerID) {
    if (!timerID) return kLMParamErr;
    Service& s = service();
    // An id of 0, or one no longer in the list, is not an error: a second dispose also returns
    // kLMNoErr.
    if (*timerID != 0 && LMMutexIsValid(&s.mutex)) {
        TimerRecord* found = nullptr;
        (void)LMMutexLock(&s.mutex);
        for (TimerRecord** link = &s.head; *link; link = &(*link)->next) {
            if ((*link)->id == *timerID) {
                found = *link;
                *link = found->next;
                break;
            }
        }
        if (found) {
            removeTimer(found);
            found->tag = 0;
        }
        (void)LMMutexUnlock(&s.mutex);
        delete found;
    }
    *timerID = 0;
    return kLMNoErr;
}

OSStatus LMRunLoopTimerSetNextFire(uint32_t timerID, double delay) {
    Service& s = service();
    if (!LMMutexIsValid(&s.mutex)) return kLMNoErr;
    (void)LMMutexLock(&s.mutex);
    OSStatus status = kLMNoErr;
    // An unknown id, such as that of a disposed timer, changes nothing and returns kLMNoErr.
    if (TimerRecord* record = findLocked(timerID)) {
        if (record->timer && record->timer->isValid()) {
            record->timer->setFireDate(pf::Date(delay == kLMTimerNever ? kFarFuture : absoluteNow() + delay));
        } else {
            status = kLMParamErr;
        }
        record->rescheduled = true;
    }
    (void)LMMutexUnlock(&s.mutex);
    return status;
}

void LMRunLoopTimerFired(uint32_t timerID) {
    Service& s = service();
    if (!LMMutexIsValid(&s.mutex)) return;
    (void)LMMutexLock(&s.mutex);
    TimerRecord* record = findLocked(timerID);
    if (!record) {
        (void)LMMutexUnlock(&s.mutex);
        return;
    }
    // Copied out because the callback runs without the mutex and may dispose its own record.
    LMRunLoopTimerProc callback = record->callback;
    void* userValue = record->userValue;
    // With an interval of 0.5, a firing at 100.0 whose callback takes 0.2 gets 100.5 as its next
    // date, not 100.7. A one-shot is parked in the far future again.
    bool again = repeats(record->interval);
    // A repeating timer counts its interval from the start of the callback.
    double next = again ? absoluteNow() + record->interval : kFarFuture;
    record->rescheduled = false;
    (void)LMMutexUnlock(&s.mutex);

    if (callback) callback(timerID, userValue);

    (void)LMMutexLock(&s.mutex);
    // Looked up anew, since the earlier pointer may no longer be valid after the callback.
    record = findLocked(timerID);
    // A callback that set its own next fire, or disposed its timer, takes precedence.
    if (record && !record->rescheduled && record->timer) record->timer->setFireDate(pf::Date(next));
    (void)LMMutexUnlock(&s.mutex);
}

void LMCallbackProcInit(LMCallbackProc* record, void* refCon, LMCallbackProcFunction function, void* user1,
                        void* user2, void* user3) {
    if (!record) return;
    record->function = function;
    record->refCon = refCon;
    record->userValues[0] = user1;
    record->userValues[1] = user2;
    record->userValues[2] = user3;
    // Set 1/30 s ahead, so the first idle message waits about 2/30 s. After a start at 10.00, a
    // call at 10.05 is 0.017 past lastIdle and is skipped; one at 10.07 is 0.037 past it and is
    // sent.
    record->lastIdle = LMUpTimeSeconds() + 1.0 / 30;
}

int32_t LMCallbackProcInvoke(LMCallbackProc* record, LMFourCharCode message, intptr_t argument1, intptr_t argument2,
                             intptr_t argument3, intptr_t argument4, intptr_t argument5) {
    if (!record || !record->function) return 0;
    return record->function(record, message, argument1, argument2, argument3, argument4, argument5);
}

int32_t LMCallbackProcIdle(LMCallbackProc* record, intptr_t argument1, intptr_t argument2, intptr_t argument3,
                           intptr_t argument4, intptr_t argument5) {
    if (!record || !record->function) return 0;
    double now = LMUpTimeSeconds();
    if (now - record->lastIdle <= 0.03333333333333333) return 0;
    // Stored only when a message goes out, so skipped calls do not push the next one back.
    record->lastIdle = now;
    return LMCallbackProcInvoke(record, kLMCallbackIdle, argument1, argument2, argument3, argument4, argument5);
}

// The box reports no key modifiers.
bool LMShiftKeyIsDown() { return false; }

// Compares instead of subtracting: for 1 and 4294967295 the unsigned difference wraps to 2, which
// has the wrong sign.
int LMCompareUInt32(uint32_t a, uint32_t b) { return a < b ? -1 : a > b ? 1 : 0; }

// 5 against 0 gives -1 and 0 against 5 gives 1, while 3 against 9 gives -1 as usual. Two zeros are
// equal.
int LMCompareUInt32ZerosLast(uint32_t a, uint32_t b) {
    if (a == b) return 0;
    if (a == 0) return 1;
    if (b == 0) return -1;
    return LMCompareUInt32(a, b);
}
