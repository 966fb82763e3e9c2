#include "platform/foundation/RunLoop.h"

#include "platform/base/Check.h"
#include "platform/foundation/FileDescriptorSource.h"
#include "platform/foundation/RunLoopObserver.h"
#include "platform/foundation/RunLoopSource.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/Timer.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <utility>
#include <chrono>
#include <thread>
#include <cerrno>
#include <climits>
#include <cmath>
#include <limits>
#include <cstdio>
#include <unordered_set>

namespace pf {

namespace {

// Asked on every perform and wake; a system call each time would be most of their cost.
pid_t currentThreadId() {
    thread_local pid_t tid = gettid();
    return tid;
}

bool onMainThread() { return Thread::isMainThread(); }

void destroyOnMainThread(const Object* object) {
    if (onMainThread()) {
        destroyObjectNow(object);
        return;
    }
    RunLoop::main()->perform([object] { destroyObjectNow(object); });
}

// Installed as soon as the run loop code is part of the program, so that main-thread objects
// never die on a worker even before anyone asked for the main loop.
struct MainThreadDestroyerInstaller {
    MainThreadDestroyerInstaller() { Object::setMainThreadDestroyer(&destroyOnMainThread); }
} s_installMainThreadDestroyer;

std::mutex& mainLoopMutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}

// Mode names of queued performs, kept once each for the life of the process (there are a handful),
// so that a perform neither copies its mode name nor compares it as text.
const std::string* internedMode(const std::string& mode) {
    // A loop's passes ask for the same mode over and over: no lock and no hashing for that.
    thread_local const std::string* last = nullptr;
    if (last && *last == mode) return last;
    static std::mutex* mutex = new std::mutex;
    static auto* modes = new std::unordered_set<std::string>;
    std::lock_guard lock(*mutex);
    last = &*modes->insert(mode).first;
    return last;
}

const std::string* commonModesName() {
    static const std::string* name = internedMode(kRunLoopCommonModes);
    return name;
}

// An item added in a mode and in the common modes is met twice; keeps the first, in order.
template <typename T> const T* identity(const Ref<T>& item) { return item.get(); }
template <typename T, typename Extra> const T* identity(const std::pair<Extra, Ref<T>>& item) {
    return item.second.get();
}
template <typename Item> void removeDuplicates(std::vector<Item>& list) {
    if (list.size() < 2) return;
    std::unordered_set<const void*> seen;
    std::vector<Item> unique;
    for (auto& item : list)
        if (seen.insert(identity(item)).second) unique.push_back(std::move(item));
    list.swap(unique);
}

}  // namespace

// MARK: - Making and finding loops

RunLoop::RunLoop() : _threadId(currentThreadId()) {
    _commonModes.insert(kRunLoopDefaultMode);
    _wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // Without its wake descriptor a loop could sleep through every signal.
    PF_CHECK(_wakeFd >= 0);
    Clock::addSleeper(this);
}

RunLoop::~RunLoop() {
    Clock::removeSleeper(this);
    close(_wakeFd);
}

Ref<RunLoop> RunLoop::current() {
    if (onMainThread()) return main();
    thread_local Ref<RunLoop> loop = make<RunLoop>();
    return loop;
}

Ref<RunLoop> RunLoop::main() {
    std::lock_guard lock(mainLoopMutex());
    // Lives until exit, like the main thread.
    static RunLoop* loop = [] {
        Ref<RunLoop> made = make<RunLoop>();
        made->_threadId = getpid();
        Object::setMainThreadDestroyer(&destroyOnMainThread);
        return made.leakRef();
    }();
    return Ref<RunLoop>(loop);
}

bool RunLoop::isCurrent() const { return currentThreadId() == _threadId; }

std::string RunLoop::description() const {
    char text[96];
    std::snprintf(text, sizeof text, "<RunLoop %p thread %d>", static_cast<const void*>(this),
                  int(_threadId));
    return text;
}

// MARK: - Modes and items

bool RunLoop::inMode(const std::string& itemMode, const std::string& mode) const {
    if (itemMode == mode) return true;
    return itemMode == kRunLoopCommonModes && _commonModes.count(mode) != 0;
}

void RunLoop::addCommonMode(const std::string& mode) {
    Ref<RunLoop> protectedThis(this);  // see stop()
    {
        std::lock_guard lock(_mutex);
        _commonModes.insert(mode);
    }
    wakeUp();
}

std::set<std::string> RunLoop::commonModes() const {
    std::lock_guard lock(_mutex);
    return _commonModes;
}

template <typename T>
static bool containsItem(const std::vector<T>& items, const void* object, const std::string& mode) {
    for (auto& item : items)
        if (item.object.get() == object && item.mode == mode) return true;
    return false;
}

// Takes the matching items out under the lock; the caller lets them go after unlocking, since
// the last reference may run a destructor that calls back into this loop.
template <typename T>
static std::vector<T> takeItems(std::vector<T>& items, const void* object, const std::string* mode) {
    std::vector<T> taken, kept;
    for (auto& item : items) {
        bool matches = item.object.get() == object && (!mode || item.mode == *mode);
        (matches ? taken : kept).push_back(std::move(item));
    }
    items.swap(kept);
    return taken;
}

// Whether `object` is still in the loop for `mode`. Each pass works on a copy of its list, and an
// earlier callback of the same pass may have taken a later item out: that one must not run.
template <typename T>
static bool scheduledIn(const std::vector<T>& items, const void* object, const std::string& mode,
                        const std::set<std::string>& commonModes) {
    for (auto& item : items)
        if (item.object.get() == object &&
            (item.mode == mode || (item.mode == kRunLoopCommonModes && commonModes.count(mode))))
            return true;
    return false;
}

void RunLoop::addTimer(Timer* timer, const std::string& mode) {
    if (!timer || !timer->isValid()) return;
    Ref<RunLoop> protectedThis(this);  // see stop()
    {
        std::lock_guard lock(_mutex);
        if (containsItem(_timers, timer, mode)) return;
        _timers.push_back({Ref<Timer>(timer), mode});
    }
    timer->_loops.add(this);
    // An invalidate racing with the add must not leave the timer behind.
    if (!timer->isValid()) removeTimer(timer, mode);
    wakeUp();
}

void RunLoop::removeTimer(Timer* timer, const std::string& mode) {
    std::vector<Item<Timer>> taken;
    {
        std::lock_guard lock(_mutex);
        taken = takeItems(_timers, timer, &mode);
        if (!taken.empty()) ++_removals;
    }
}

bool RunLoop::containsTimer(const Timer* timer, const std::string& mode) const {
    std::lock_guard lock(_mutex);
    return containsItem(_timers, timer, mode);
}

void RunLoop::addSource(RunLoopSource* source, const std::string& mode) {
    if (!source || !source->isValid()) return;
    Ref<RunLoop> protectedThis(this);  // see stop()
    {
        std::lock_guard lock(_mutex);
        if (containsItem(_sources, source, mode)) return;
        _sources.push_back({Ref<RunLoopSource>(source), mode});
    }
    source->_loops.add(this);
    if (!source->isValid()) removeSource(source, mode);
    wakeUp();
}

void RunLoop::removeSource(RunLoopSource* source, const std::string& mode) {
    std::vector<Item<RunLoopSource>> taken;
    {
        std::lock_guard lock(_mutex);
        taken = takeItems(_sources, source, &mode);
        if (!taken.empty()) ++_removals;
    }
}

void RunLoop::addFileDescriptorSource(FileDescriptorSource* source, const std::string& mode) {
    if (!source || !source->isValid()) return;
    Ref<RunLoop> protectedThis(this);  // see stop()
    {
        std::lock_guard lock(_mutex);
        if (containsItem(_fdSources, source, mode)) return;
        _fdSources.push_back({Ref<FileDescriptorSource>(source), mode});
    }
    source->_loops.add(this);
    if (!source->isValid()) removeFileDescriptorSource(source, mode);
    wakeUp();
}

void RunLoop::removeFileDescriptorSource(FileDescriptorSource* source, const std::string& mode) {
    std::vector<Item<FileDescriptorSource>> taken;
    {
        std::lock_guard lock(_mutex);
        taken = takeItems(_fdSources, source, &mode);
        if (!taken.empty()) ++_removals;
    }
    wakeUp();
}

void RunLoop::addObserver(RunLoopObserver* observer, const std::string& mode) {
    if (!observer || !observer->isValid()) return;
    Ref<RunLoop> protectedThis(this);  // see stop()
    {
        std::lock_guard lock(_mutex);
        if (containsItem(_observers, observer, mode)) return;
        _observers.push_back({Ref<RunLoopObserver>(observer), mode});
    }
    observer->_loops.add(this);
    if (!observer->isValid()) removeObserver(observer, mode);
}

void RunLoop::removeObserver(RunLoopObserver* observer, const std::string& mode) {
    std::vector<Item<RunLoopObserver>> taken;
    {
        std::lock_guard lock(_mutex);
        taken = takeItems(_observers, observer, &mode);
        if (!taken.empty()) ++_removals;
    }
}

void RunLoop::perform(std::function<void()> block) { enqueuePerform(std::move(block), commonModesName()); }

void RunLoop::perform(std::function<void()> block, const std::string& mode) {
    enqueuePerform(std::move(block), internedMode(mode));
}

void RunLoop::enqueuePerform(std::function<void()> block, const std::string* mode) {
    if (!block) return;
    if (isCurrent()) {
        // The loop's own thread holds it and is not asleep: no wake-up and no reference needed.
        std::lock_guard lock(_performsMutex);
        _performs.push_back({std::move(block), mode});
        _performsArrived = true;
        return;
    }
    Ref<RunLoop> protectedThis(this);  // see stop()
    {
        std::lock_guard lock(_performsMutex);
        _performs.push_back({std::move(block), mode});
        // Written once per pass, not per post: the loop reads this line while it looks.
        if (!_performsArrived.load(std::memory_order_relaxed)) _performsArrived = true;
    }
    // Read after the queue's lock is let go: a loop that checked the queue before this post
    // had already said it sleeps, so one of the two sides always sees the other. Only the first
    // post to find it asleep writes the wake-up: on a busy machine the loop may take long to get
    // a core back, and every post meanwhile would otherwise pay a system call for nothing.
    if (_sleeping.load() && _sleeping.exchange(false)) wakeUp();
}

void RunLoop::performOnMainThread(std::function<void()> block) { main()->perform(std::move(block)); }

void RunLoop::performAfterDelay(double seconds, std::function<void()> block) {
    if (!block) return;
    auto timer = Timer::monotonicTimerWithTimeIntervalRepeatsBlock(seconds, false,
                                                                  [block = std::move(block)](Timer*) { block(); });
    addTimer(timer.get(), kRunLoopDefaultMode);
}

Date RunLoop::nextFireDateForMode(const std::string& mode) const {
    const double seconds = secondsUntilNextTimer(mode);
    if (!std::isfinite(seconds)) return Date::distantFuture();
    return Clock::currentDate().dateByAddingTimeInterval(seconds);
}

double RunLoop::secondsUntilNextTimer(const std::string& mode) const {
    const auto clock = Clock::current();
    const Date now = clock->date();
    const double uptime = clock->uptime();
    double next = std::numeric_limits<double>::infinity();
    std::lock_guard lock(_mutex);
    for (auto& item : _timers) {
        if (!inMode(item.mode, mode) || !item.object->isValid() || item.object->isFiring()) continue;
        next = std::min(next, item.object->secondsUntilFire(now, uptime));
    }
    return next;
}

// MARK: - Running

void RunLoop::wakeUp() {
    // The loop's own thread is not asleep in poll(): a flag is enough, looked at before sleeping.
    if (isCurrent()) {
        _wakePending.store(true, std::memory_order_relaxed);
        return;
    }
    uint64_t one = 1;
    // A full counter (EAGAIN) already means "wake up"; nothing is lost by ignoring it.
    (void)!write(_wakeFd, &one, sizeof one);
}

void RunLoop::drainWakeFd() {
    uint64_t count;
    // Non-blocking: an empty counter answers EAGAIN, which is all we need to know.
    (void)!read(_wakeFd, &count, sizeof count);
}

void RunLoop::stop() {
    // Called from other threads on a loop that only its own thread may hold: once the stop is
    // seen, that thread can end and let the loop go while this call still has the wake to send.
    Ref<RunLoop> protectedThis(this);
    {
        std::lock_guard lock(_mutex);
        if (_frames.empty())
            _stopPending = true;
        else
            _frames.back()->stopped = true;
    }
    wakeUp();
}

bool RunLoop::isRunning() const {
    std::lock_guard lock(_mutex);
    return !_frames.empty();
}

std::string RunLoop::currentMode() const {
    std::lock_guard lock(_mutex);
    return _frames.empty() ? std::string() : _frames.back()->mode;
}

void RunLoop::runUntilDate(Date limit) {
    double seconds = limit.timeIntervalSinceDate(Clock::currentDate());
    runInMode(kRunLoopDefaultMode, seconds, false);
}

RunLoop::RunResult RunLoop::runOnce(double timeout, const std::string& mode) {
    return runInMode(mode, timeout, true);
}

RunLoop::RunResult RunLoop::runInMode(const std::string& mode, double seconds,
                                      bool returnAfterSourceHandled) {
    PF_CHECK(isCurrent());
    Ref<RunLoop> protectedThis(this);
    // Counted on the monotonic clock: setting the wall date neither ends a run early nor stretches it.
    const double limit = Clock::currentUptime() + std::max(seconds, 0.0);
    Frame frame{mode};
    {
        std::lock_guard lock(_mutex);
        frame.stopped = std::exchange(_stopPending, false);
        _frames.push_back(&frame);
    }
    auto stopped = [&] {
        std::lock_guard lock(_mutex);
        return frame.stopped;
    };

    notifyObservers(mode, RunLoopObserver::Entry);
    RunResult result;
    while (true) {
        if (stopped()) {
            result = RunResult::Stopped;
            break;
        }
        bool didWork = firesTimers(mode);
        didWork = runsPerforms(mode) || didWork;
        didWork = runsSources(mode) || didWork;
        if (stopped()) {
            result = RunResult::Stopped;
            break;
        }
        didWork = waitAndRunFileDescriptors(mode, limit, !didWork) || didWork;
        if (stopped()) {
            result = RunResult::Stopped;
            break;
        }
        if (didWork && returnAfterSourceHandled) {
            result = RunResult::HandledSource;
            break;
        }
        if (Clock::currentUptime() >= limit) {
            result = RunResult::TimedOut;
            break;
        }
    }
    {
        std::lock_guard lock(_mutex);
        _frames.pop_back();
    }
    notifyObservers(mode, RunLoopObserver::Exit);
    return result;
}

bool RunLoop::firesTimers(const std::string& mode) {
    const auto clock = Clock::current();
    const Date now = clock->date();
    const double uptime = clock->uptime();
    // Each due timer with how long ago it fell due, which also orders them: another thread may
    // move a timer meanwhile, so times read during the sort could contradict one another, and a
    // sort given contradicting answers reads past its range. A monotonic timer is due by uptime
    // alone: far from the epoch a date cannot tell a wait of a fraction of a microsecond from
    // none, and a timer fired that early by a date would find its wait not over, set itself
    // again for the rest, and fire again at once, round after round, without the clock moving.
    std::vector<std::pair<double, Ref<Timer>>> due;
    uint64_t removals;
    {
        std::lock_guard lock(_mutex);
        removals = _removals;
        for (auto& item : _timers) {
            if (!inMode(item.mode, mode) || !item.object->isValid() || item.object->isFiring()) continue;
            const double left = item.object->secondsUntilFire(now, uptime);
            if (left <= 0) due.emplace_back(left, item.object);
        }
    }
    if (due.empty()) return false;
    removeDuplicates(due);
    std::stable_sort(due.begin(), due.end(), [](auto& a, auto& b) { return a.first < b.first; });
    bool fired = false;
    for (auto& [left, timer] : due) {
        // An earlier timer's block may have moved or invalidated this one, or stopped the run.
        if (!timer->isValid() || timer->secondsUntilFire(now, uptime) > 0) continue;
        {
            std::lock_guard lock(_mutex);
            if (_removals != removals && !scheduledIn(_timers, timer.get(), mode, _commonModes))
                continue;
        }
        timer->fireFromLoop(now);
        fired = true;
        std::lock_guard lock(_mutex);
        if (!_frames.empty() && _frames.back()->stopped) break;
    }
    return fired;
}

bool RunLoop::runsPerforms(const std::string& mode) {
    std::deque<Perform> ready;
    const std::string* current = internedMode(mode);
    bool common;
    {
        std::lock_guard lock(_mutex);
        common = _commonModes.count(mode) != 0;
    }
    {
        std::lock_guard lock(_performsMutex);
        _performsArrived = false;
        if (_performs.empty()) return false;
        auto runnable = [&](const Perform& perform) {
            return perform.mode == current || (common && perform.mode == commonModesName());
        };
        if (std::all_of(_performs.begin(), _performs.end(), runnable)) {
            ready.swap(_performs);
        } else {
            std::deque<Perform> kept;
            for (auto& perform : _performs)
                (runnable(perform) ? ready : kept).push_back(std::move(perform));
            _performs.swap(kept);
        }
    }
    for (auto& perform : ready) perform.block();
    return !ready.empty();
}

bool RunLoop::runsSources(const std::string& mode) {
    std::vector<Ref<RunLoopSource>> sources;
    uint64_t removals;
    {
        std::lock_guard lock(_mutex);
        removals = _removals;
        for (auto& item : _sources)
            if (inMode(item.mode, mode) && item.object->isSignalled()) sources.push_back(item.object);
    }
    removeDuplicates(sources);
    bool handled = false;
    for (auto& source : sources) {
        {
            // Left signalled: a source taken out keeps its signal for when it is added again.
            std::lock_guard lock(_mutex);
            if (_removals != removals && !scheduledIn(_sources, source.get(), mode, _commonModes))
                continue;
        }
        if (!source->takeSignal()) continue;
        source->_perform();
        handled = true;
    }
    return handled;
}

bool RunLoop::waitAndRunFileDescriptors(const std::string& mode, double limit, bool mayWait) {
    std::vector<Ref<FileDescriptorSource>> sources;
    uint64_t removals;
    {
        std::lock_guard lock(_mutex);
        removals = _removals;
        for (auto& item : _fdSources)
            if (inMode(item.mode, mode) && item.object->isValid()) sources.push_back(item.object);
    }
    removeDuplicates(sources);

    int timeoutMs = 0;
    if (mayWait) {
        auto clock = Clock::current();
        double seconds = std::min(limit - clock->uptime(), secondsUntilNextTimer(mode));
        if (seconds <= 0)
            timeoutMs = 0;
        else if (!clock->advancesOnItsOwn())
            timeoutMs = -1;  // only an advance of the clock (or a signal) can make work due
        else
            timeoutMs = int(std::min(std::ceil(seconds * 1000), double(INT_MAX)));
    }

    std::vector<pollfd> fds;
    fds.push_back({_wakeFd, POLLIN, 0});
    for (auto& source : sources) fds.push_back({source->fileDescriptor(), POLLIN, 0});

    if (mayWait) notifyObservers(mode, RunLoopObserver::BeforeWaiting);
    // Work added on this thread since the pass began (also by the observers just called), or
    // performs posted since this pass took them.
    if (_wakePending.exchange(false, std::memory_order_relaxed)) timeoutMs = 0;
    if (timeoutMs != 0) {
        // A thread that posts here often posts again within microseconds: looking for a moment
        // first spares both sides the wake-up's system calls.
        auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(20);
        while (!_performsArrived.load(std::memory_order_relaxed) && std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
        // Said before the last look, and perform() sets its flag before reading this one, so
        // either this pass sees the post or the poster sees the sleep.
        _sleeping.store(true);
        if (_performsArrived.load()) timeoutMs = 0;
    }
    int ready = poll(fds.data(), fds.size(), timeoutMs);
    _sleeping.store(false);
    if (mayWait) notifyObservers(mode, RunLoopObserver::AfterWaiting);
    if (ready <= 0) return false;  // time-out, or EINTR: the next pass looks again

    if (fds[0].revents) drainWakeFd();
    bool handled = false;
    for (size_t i = 1; i < fds.size(); ++i) {
        if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        auto& source = sources[i - 1];
        if (!source->isValid()) continue;
        {
            std::lock_guard lock(_mutex);
            if (_removals != removals && !scheduledIn(_fdSources, source.get(), mode, _commonModes))
                continue;
        }
        source->_readable(source->fileDescriptor());
        handled = true;
    }
    return handled;
}

void RunLoop::notifyObservers(const std::string& mode, uint32_t activity) {
    std::vector<Ref<RunLoopObserver>> observers;
    uint64_t removals;
    {
        std::lock_guard lock(_mutex);
        removals = _removals;
        for (auto& item : _observers)
            if (inMode(item.mode, mode) && (item.object->activities() & activity))
                observers.push_back(item.object);
    }
    removeDuplicates(observers);
    for (auto& observer : observers) {
        if (!observer->isValid()) continue;
        {
            std::lock_guard lock(_mutex);
            if (_removals != removals && !scheduledIn(_observers, observer.get(), mode, _commonModes))
                continue;
        }
        if (!observer->_repeats) observer->invalidate();
        observer->_callback(activity);
    }
}

void RunLoop::removeEverywhere(const Object* item) {
    std::vector<Item<Timer>> timers;
    std::vector<Item<RunLoopSource>> sources;
    std::vector<Item<FileDescriptorSource>> fdSources;
    std::vector<Item<RunLoopObserver>> observers;
    {
        std::lock_guard lock(_mutex);
        timers = takeItems(_timers, item, nullptr);
        sources = takeItems(_sources, item, nullptr);
        fdSources = takeItems(_fdSources, item, nullptr);
        observers = takeItems(_observers, item, nullptr);
        // Not counted in _removals: only invalidation comes here, and every pass skips what is
        // invalid anyway.
    }
    wakeUp();
}

}  // namespace pf
