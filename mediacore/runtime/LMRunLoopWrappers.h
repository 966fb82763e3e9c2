#pragma once

#include "platform/base/Object.h"

#include <cstdint>
#include <functional>

namespace pf {
class FileDescriptorSource;
class RunLoop;
class RunLoopObserver;
class RunLoopSource;
class Timer;
}  // namespace pf

// The media core's null-safe calls on the platform's run loops, sources, observers and timers.
// A null object or mode makes a call do nothing and answer 0, false or null; the getters take
// no object and always answer.
enum : int32_t {
    kLMRunLoopRunFinished = 1,
    kLMRunLoopRunStopped = 2,
    kLMRunLoopRunTimedOut = 3,
    kLMRunLoopRunHandledSource = 4,
};

pf::Ref<pf::RunLoop> LMCFRunLoopGetCurrent();
pf::Ref<pf::RunLoop> LMCFRunLoopGetMain();
// Runs the current loop in the default mode until it is stopped.
void LMCFRunLoopRun();
int32_t LMCFRunLoopRunInMode(const char* mode, double seconds, bool returnAfterSourceHandled);
void LMCFRunLoopWakeUp(pf::RunLoop* loop);
void LMCFRunLoopStop(pf::RunLoop* loop);
void LMCFRunLoopAddSource(pf::RunLoop* loop, pf::RunLoopSource* source, const char* mode);
void LMCFRunLoopRemoveSource(pf::RunLoop* loop, pf::RunLoopSource* source, const char* mode);
void LMCFRunLoopAddObserver(pf::RunLoop* loop, pf::RunLoopObserver* observer, const char* mode);
void LMCFRunLoopRemoveObserver(pf::RunLoop* loop, pf::RunLoopObserver* observer, const char* mode);
void LMCFRunLoopAddTimer(pf::RunLoop* loop, pf::Timer* timer, const char* mode);
void LMCFRunLoopRemoveTimer(pf::RunLoop* loop, pf::Timer* timer, const char* mode);

pf::Ref<pf::RunLoopSource> LMCFRunLoopSourceCreate(std::function<void()> perform);
void LMCFRunLoopSourceInvalidate(pf::RunLoopSource* source);
void LMCFRunLoopSourceSignal(pf::RunLoopSource* source);
pf::Ref<pf::RunLoopObserver> LMCFRunLoopObserverCreate(uint32_t activities, bool repeats,
                                                       std::function<void(uint32_t activity)> callback);
// The fire date is an absolute time (seconds since 2001); an interval of 0 makes a one-shot timer.
pf::Ref<pf::Timer> LMCFRunLoopTimerCreate(double fireDate, double interval, std::function<void(pf::Timer*)> callback);
void LMCFRunLoopTimerSetNextFireDate(pf::Timer* timer, double fireDate);
bool LMCFRunLoopTimerIsValid(const pf::Timer* timer);

// Sockets: a native descriptor watched by a run loop. The socket object is its own run-loop
// source; its callback runs on the loop's thread when the descriptor becomes readable. It never
// closes the descriptor (its flags are 0): the owner closes it after invalidating the socket.
pf::Ref<pf::FileDescriptorSource> LMCFSocketCreateWithNative(int descriptor, std::function<void(int descriptor)> readable);
void LMCFSocketInvalidate(pf::FileDescriptorSource* socket);
pf::Ref<pf::FileDescriptorSource> LMCFSocketCreateRunLoopSource(pf::FileDescriptorSource* socket);
uint32_t LMCFSocketGetSocketFlags(const pf::FileDescriptorSource* socket);
void LMCFRunLoopAddSocketSource(pf::RunLoop* loop, pf::FileDescriptorSource* socket, const char* mode);
void LMCFRunLoopRemoveSocketSource(pf::RunLoop* loop, pf::FileDescriptorSource* socket, const char* mode);
