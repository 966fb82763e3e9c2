#pragma once

#include "platform/base/Date.h"
#include "platform/base/Object.h"
#include "platform/foundation/BriefLock.h"
#include "platform/foundation/Clock.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <sys/types.h>
#include <string>
#include <vector>

namespace pf {

class FileDescriptorSource;
class RunLoopObserver;
class RunLoopSource;
class Timer;

// The mode a loop runs in when nobody names one, and the name that stands for every common mode.
inline constexpr const char* kRunLoopDefaultMode = "kPFRunLoopDefaultMode";
inline constexpr const char* kRunLoopCommonModes = "kPFRunLoopCommonModes";

// One thread's event loop: it fires due timers, runs queued blocks and signalled sources, calls
// back file descriptors that became readable, and otherwise sleeps until one of those can happen.
// Everything is added in a mode; a loop running in one mode leaves the others' items alone, so a
// nested run in a private mode (a modal dialog, a synchronous load) holds the rest back.
//
// Adding, removing, signalling, performing, waking and stopping may be done from any thread;
// running is done only by the loop's own thread.
class RunLoop final : public Object, private ClockSleeper {
public:
    enum class RunResult {
        Stopped,        // stop() ended the run
        TimedOut,       // its time was up
        HandledSource,  // a run asked to return after handling something did so
    };

    // The calling thread's loop, made on first use.
    static Ref<RunLoop> current();
    // The main thread's loop (from any thread).
    static Ref<RunLoop> main();

    bool isCurrent() const;

    // Runs in `mode` until stopped or `seconds` of the clock's monotonic time have passed; with
    // `returnAfterSourceHandled` it returns after the first pass that did any work.
    RunResult runInMode(const std::string& mode, double seconds, bool returnAfterSourceHandled);
    // Runs in the default mode until the date or until stopped.
    void runUntilDate(Date limit);
    // Handles one batch of whatever is ready (waiting for it up to `timeout` seconds).
    RunResult runOnce(double timeout = 0, const std::string& mode = kRunLoopDefaultMode);
    // Ends the innermost run; a stop made while the loop does not run ends its next run.
    void stop();
    bool isRunning() const;
    // The mode of the innermost run, or empty.
    std::string currentMode() const;

    // Makes a waiting loop look again at its timers and sources.
    void wakeUp();

    // Queues a block to run once on this loop's thread, in the given mode or the common modes.
    // Posts from other threads wake the loop only when it sleeps, and queued blocks run in
    // batches, so a stream of posts costs no system call each.
    void perform(std::function<void()> block);
    void perform(std::function<void()> block, const std::string& mode);
    static void performOnMainThread(std::function<void()> block);
    // Runs the block on this loop's thread once `seconds` of the clock's monotonic time have
    // passed, in the default mode (a one-shot timer).
    void performAfterDelay(double seconds, std::function<void()> block);

    void addCommonMode(const std::string& mode);
    std::set<std::string> commonModes() const;

    void addTimer(Timer* timer, const std::string& mode);
    void removeTimer(Timer* timer, const std::string& mode);
    bool containsTimer(const Timer* timer, const std::string& mode) const;
    void addSource(RunLoopSource* source, const std::string& mode);
    void removeSource(RunLoopSource* source, const std::string& mode);
    void addFileDescriptorSource(FileDescriptorSource* source, const std::string& mode);
    void removeFileDescriptorSource(FileDescriptorSource* source, const std::string& mode);
    void addObserver(RunLoopObserver* observer, const std::string& mode);
    void removeObserver(RunLoopObserver* observer, const std::string& mode);

    // The earliest fire date among the valid timers of `mode`, or distantFuture.
    Date nextFireDateForMode(const std::string& mode) const;
    // Seconds until the earliest of them fires (zero or less when one is due), or infinity:
    // what a waiter sleeps, each timer counted on its own clock.
    double secondsUntilNextTimer(const std::string& mode) const;

    std::string description() const override;

private:
    template <typename T, typename... Args> friend Ref<T> make(Args&&... args);
    friend class LoopSet;
    RunLoop();
    ~RunLoop() override;

    template <typename T> struct Item {
        Ref<T> object;
        std::string mode;  // a mode name or kRunLoopCommonModes
    };
    struct Perform {
        std::function<void()> block;
        const std::string* mode;  // interned: compared by address
    };
    struct Frame {
        std::string mode;
        bool stopped = false;
    };

    // Takes an invalidated timer, source or observer off every mode of this loop.
    void removeEverywhere(const Object* item);
    bool inMode(const std::string& itemMode, const std::string& mode) const;
    bool firesTimers(const std::string& mode);
    bool runsPerforms(const std::string& mode);
    void enqueuePerform(std::function<void()> block, const std::string* mode);
    bool runsSources(const std::string& mode);
    // `limit` is an uptime of the clock.
    bool waitAndRunFileDescriptors(const std::string& mode, double limit, bool mayWait);
    void notifyObservers(const std::string& mode, uint32_t activity);
    void drainWakeFd();
    void clockDidChange() override { wakeUp(); }

    mutable std::mutex _mutex;
    std::set<std::string> _commonModes;
    std::vector<Item<Timer>> _timers;
    std::vector<Item<RunLoopSource>> _sources;
    std::vector<Item<FileDescriptorSource>> _fdSources;
    std::vector<Item<RunLoopObserver>> _observers;
    // The performs have a lock of their own: a thread posting many blocks then never waits
    // for the loop's passes over its timers, sources and observers.
    BriefLock _performsMutex;
    std::deque<Perform> _performs;  // a deque: a burst of posts grows it without moving what is queued
    std::vector<Frame*> _frames;  // the runs in progress, innermost last
    // Counts the takings-out, so that a pass only looks its copy of a list over when it is stale.
    uint64_t _removals = 0;
    bool _stopPending = false;
    std::atomic<bool> _wakePending{false};
    // Set by perform() under _performsMutex, cleared when a pass takes the performs; looked at before
    // sleeping so that a post the pass missed never waits for the next wake-up.
    std::atomic<bool> _performsArrived{false};
    // True from just before the loop sleeps in poll() until it wakes: only then must a post from
    // another thread write the wake descriptor.
    std::atomic<bool> _sleeping{false};
    int _wakeFd = -1;
    pid_t _threadId = 0;
};

}  // namespace pf
