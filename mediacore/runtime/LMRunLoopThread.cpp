/*
 * Starts a thread that runs its own run loop, and lets other threads run functions on it and stop
 * it. Creation blocks until the new thread has filled in its run loop and logical thread; later
 * calls read both without a lock. Work reaches the loop as zero-delay one-shot timers from
 * LMRunLoopTimers(). After a stop the thread runs the exit callback and frees the record, so the
 * pointer must not be used once a stop has been asked for.
 */
#include "mediacore/runtime/LMRunLoopThread.h"

#include "mediacore/runtime/LMCompletion.h"
#include "mediacore/runtime/LMMemory.h"
#include "mediacore/runtime/LMRunLoopTimerServices.h"
#include "mediacore/runtime/LMThread.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/RunLoopSource.h"

#include <cstring>

namespace {

// Lives on the creator's stack, which stays in place because the creator waits for `ready` before
// it returns.
struct StartContext {
    LMRunLoopThread* thread;
    LMCompletion ready;
};

// On the heap so that it outlives a caller that does not wait. A waiting caller frees it after
// reading `result`; with no waiter the scheduled function frees it.
struct PerformRequest {
    LMRunLoopThreadFunction function;
    void* data;
    LMCompletion* completion;  // null when nobody waits
    OSStatus result;
};

void* runLoopThreadMain(void* argument) {
    auto* start = static_cast<StartContext*>(argument);
    LMRunLoopThread* thread = start->thread;
    pf::Ref<pf::RunLoop> loop = pf::RunLoop::current();
    thread->runLoop = loop.get();
    // The record is plain cleared memory with a raw pointer, so its reference is counted by hand
    // and dropped just before the record is freed.
    thread->runLoop->ref();
    thread->logicalThread = LMThreadGetCurrentLogical();
    (void)LMCompletionSignal(&start->ready);  // `start` belongs to the creator from here on

    // A source that never fires keeps the loop from running out of things to wait for.
    pf::Ref<pf::RunLoopSource> keepAlive = pf::make<pf::RunLoopSource>([] {});
    loop->addSource(keepAlive.get(), pf::kRunLoopDefaultMode);
    // A timeout or any other result runs the loop again; only a stop leads on to the exit steps.
    while (loop->runInMode(pf::kRunLoopDefaultMode, 1e9, false) != pf::RunLoop::RunResult::Stopped) {
    }
    keepAlive->invalidate();

    if (thread->exitCallback) thread->exitCallback(thread->exitArgument);
    // Read before the record is freed. The signal comes last, so a waiting stop returns only when
    // the exit callback has run and the record is gone.
    LMCompletion* stopped = thread->stopCompletion;
    thread->runLoop->deref();
    LMMemFree(thread);
    if (stopped) (void)LMCompletionSignal(stopped);
    return nullptr;
}

}  // namespace

LMRunLoopThread* LMRunLoopThreadCreate(intptr_t key, const char* name) {
    auto* thread = static_cast<LMRunLoopThread*>(LMMemAllocClear(sizeof(LMRunLoopThread)));
    if (!thread) return nullptr;
    thread->key = key;
    StartContext start{thread, {}};
    if (LMCompletionInit(&start.ready, nullptr, nullptr) != kLMNoErr) {
        LMMemFree(thread);
        return nullptr;
    }
    if (LMThreadCreate(runLoopThreadMain, &start, 0, 0, nullptr, name) != kLMNoErr) {
        (void)LMCompletionDispose(&start.ready);
        LMMemFree(thread);
        return nullptr;
    }
    (void)LMCompletionWait(&start.ready);
    (void)LMCompletionDispose(&start.ready);
    return thread;
}

void LMRunLoopThreadSetExitCallback(LMRunLoopThread* thread, LMRunLoopThreadExitProc callback, void* argument) {
    if (!thread) return;
    thread->exitCallback = callback;
    thread->exitArgument = argument;
}

OSStatus LMRunLoopThreadPerform(LMRunLoopThread* thread, LMRunLoopThreadFunction function, void* data, bool wait) {
    if (!thread || !function) return kLMParamErr;
    // Waiting here would block the very loop that has to run the request, so the function is
    // called directly.
    if (wait && pthread_equal(thread->logicalThread, LMThreadGetCurrentLogical())) return function(data);
    auto* request = static_cast<PerformRequest*>(LMMemAllocClear(sizeof(PerformRequest)));
    if (!request) return kLMMemFullErr;
    request->function = function;
    request->data = data;
    LMCompletion done;
    if (wait) {
        OSStatus status = LMCompletionInit(&done, nullptr, nullptr);
        if (status) {
            LMMemFree(request);
            return status;
        }
        request->completion = &done;
    }
    OSStatus status = LMRunLoopTimers().scheduleOneShot(thread->runLoop, 0, [request] {
        request->result = request->function(request->data);
        // Once signalled, the waiter may free the request, so nothing touches it after that.
        if (request->completion)
            (void)LMCompletionSignal(request->completion);
        else
            LMMemFree(request);
    });
    // The function will not run, so the request still belongs to this call.
    if (status) {
        if (wait) (void)LMCompletionDispose(&done);
        LMMemFree(request);
        return status;
    }
    if (!wait) return kLMNoErr;
    (void)LMCompletionWait(&done);
    (void)LMCompletionDispose(&done);
    OSStatus result = request->result;
    LMMemFree(request);
    return result;
}

void LMRunLoopThreadStop(LMRunLoopThread* thread, bool wait) {
    if (!thread) return;
    // Waiting from the thread itself would never end: the loop stops only after this returns.
    if (pthread_equal(thread->logicalThread, LMThreadGetCurrentLogical())) wait = false;
    if (!wait) {
        thread->runLoop->stop();
        return;
    }
    LMCompletion stopped;
    // Without a completion the loop is still stopped, but the call returns without waiting.
    if (LMCompletionInit(&stopped, nullptr, nullptr) != kLMNoErr) {
        thread->runLoop->stop();
        return;
    }
    // Set before the stop, since the thread reads this field once its loop has ended.
    thread->stopCompletion = &stopped;
    thread->runLoop->stop();
    (void)LMCompletionWait(&stopped);
    (void)LMCompletionDispose(&stopped);
}
