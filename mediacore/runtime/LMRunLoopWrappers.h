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

pf::Ref<pf::RunLoop> LMPFRunLoopGetCurrent();
pf::Ref<pf::RunLoop> LMPFRunLoopGetMain();
// Runs the current loop in the default mode until it is stopped.
void LMPFRunLoopRun();
int32_t LMPFRunLoopRunInMode(const char* mode, double seconds, bool returnAfterSourceHandled);
void LMPFRunLoopWakeUp(pf::RunLoop* loop);
void LMPFRunLoopStop(pf::RunLoop* loop);
void LMPFRunLoopAddSource(pf::RunLoop* loop, pf::RunLoopSource* source, const char* mode);
void LMPFRunLoopRemoveSource(pf::RunLoop* loop, pf::RunLoopSource* source, const char* mode);
void LMPFRunLoopAddObserver(pf::RunLoop* loop, pf::RunLoopObserver* observer, const char* mode);
void LMPFRunLoopRemoveObserver(pf::RunLoop* loop, pf::RunLoopObserver* observer, const char* mode);
void LMPFRunLoopAddTimer(pf::RunLoop* loop, pf::Timer* timer, const char* mode);
void LMPFRunLoopRemoveTimer(pf::RunLoop* loop, pf::Timer* timer, const char* mode);

pf::Ref<pf::RunLoopSource> LMPFRunLoopSourceCreate(std::function<void()> perform);
void LMPFRunLoopSourceInvalidate(pf::RunLoopSource* source);
void LMPFRunLoopSourceSignal(pf::RunLoopSource* source);
pf::Ref<pf::RunLoopObserver> LMPFRunLoopObserverCreate(uint32_t activities, bool repeats,
                                                       std::function<void(uint32_t activity)> callback);
// The fire date is an absolute time (seconds since 2001); an interval of 0 makes a one-shot timer.
pf::Ref<pf::Timer> LMPFRunLoopTimerCreate(double fireDate, double interval, std::function<void(pf::Timer*)> callback);
void LMPFRunLoopTimerSetNextFireDate(pf::Timer* timer, double fireDate);
bool LMPFRunLoopTimerIsValid(const pf::Timer* timer);

// Sockets: a native descriptor watched by a run loop. The socket object is its own run-loop
// source; its callback runs on the loop's thread when the descriptor becomes readable. It never
// closes the descriptor (its flags are 0): the owner closes it after invalidating the socket.
pf::Ref<pf::FileDescriptorSource> LMPFSocketCreateWithNative(int descriptor, std::function<void(int descriptor)> readable);
void LMPFSocketInvalidate(pf::FileDescriptorSource* socket);
pf::Ref<pf::FileDescriptorSource> LMPFSocketCreateRunLoopSource(pf::FileDescriptorSource* socket);
uint32_t LMPFSocketGetSocketFlags(const pf::FileDescriptorSource* socket);
void LMPFRunLoopAddSocketSource(pf::RunLoop* loop, pf::FileDescriptorSource* socket, const char* mode);
void LMPFRunLoopRemoveSocketSource(pf::RunLoop* loop, pf::FileDescriptorSource* socket, const char* mode);
