/*
 * Refreshes the store data of the favourites one after another as a periodic background task. Each
 * run takes a list from the installed source, and each refresh ends by its callback or by a timer,
 * whichever comes first, which starts the next one. A step number ties both endings to their
 * refresh, so that late ones are ignored.
 */
#include "store/catalog/KRXRedDotCachingTask.h"

#include "platform/foundation/Timer.h"
#include "platform/services/KRXBackgroundTaskManager.h"
#include "platform/services/KRXMainThread.h"
#include "store/catalog/KRXRedDotCachingTaskInterface.h"
#include "store/catalog/KRXBlueDotUtilities.h"

#include <algorithm>
#include <mutex>

namespace {

pf::Ref<KRXRedDotCachingTask>& sharedSlot() {
    static auto* task = new pf::Ref<KRXRedDotCachingTask>;
    return *task;
}

std::mutex& sharedLock() {
    static auto* lock = new std::mutex;
    return *lock;
}

}  // namespace

KRXRedDotCachingTask::KRXRedDotCachingTask(double interval, double delay, double refreshTimeout)
    : KRXBackgroundTask(0, interval, delay, true), _refreshTimeout(refreshTimeout) {}

KRXRedDotCachingTask::~KRXRedDotCachingTask() = default;

void KRXRedDotCachingTask::startPeriodicUpdateTaskIfNeeded() {
    pf::Ref<KRXRedDotCachingTask> task;
    {
        std::lock_guard guard(sharedLock());
        // The slot is filled under the lock, so of several callers only one registers a task.
        if (sharedSlot()) return;
        sharedSlot() = pf::make<KRXRedDotCachingTask>(kInterval, kDelay, kRefreshTimeout);
        task = sharedSlot();
    }
    // Done outside the lock, which is not recursive, so that sharedTask() can be called during the
    // registration.
    KRXBackgroundTaskManager::sharedInstance()->registerBackgroundTask(task.get());
}

pf::Ref<KRXRedDotCachingTask> KRXRedDotCachingTask::sharedTask() {
    std::lock_guard guard(sharedLock());
    return sharedSlot();
}

void KRXRedDotCachingTask::installStartupService() {
    struct Service final : KRXRedDotCachingTaskInterface {
        void startPeriodicUpdateTaskIfNeeded() override { KRXRedDotCachingTask::startPeriodicUpdateTaskIfNeeded(); }
    };
    // Static because setShared() is given its address, which must outlive this call.
    static Service service;
    KRXRedDotCachingTaskInterface::setShared(&service);
}

bool KRXRedDotCachingTask::perform() {
    auto* source = KRXRedDotFavoritesSource::shared();
    if (!source || !isEnabled()) return false;
    _pending = source->storeFavoritesForRedDots();
    // Null entries go first, as refreshNext() calls each favourite without a check.
    _pending.erase(std::remove(_pending.begin(), _pending.end(), nullptr), _pending.end());
    if (_pending.empty()) return false;
    // refreshNext() takes from the back, so A, B, C is turned into C, B, A and A is still
    // refreshed first.
    std::reverse(_pending.begin(), _pending.end());
    refreshNext();
    return true;
}

void KRXRedDotCachingTask::stop() {
    ++_step;  // a refresh still under way ends unheard
    _pending.clear();
    if (_timeout) _timeout->invalidate();
    _timeout = nullptr;
    KRXBackgroundTask::stop();
}

void KRXRedDotCachingTask::refreshNext() {
    // Also reached between two refreshes: a task disabled meanwhile drops the rest of its list and
    // reports itself finished.
    if (_pending.empty() || !isEnabled()) {
        _pending.clear();
        performFinishedForTask(this);
        return;
    }
    auto favorite = _pending.back();
    _pending.pop_back();
    // The first refresh gets step 1. Its end moves _step to 2 and the next refresh gets 3, so a
    // callback still carrying 1 no longer matches.
    const uint64_t step = ++_step;
    pf::Weak<KRXRedDotCachingTask> weakThis(this);
    _timeout = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(_refreshTimeout, false, [weakThis, step](pf::Timer*) {
        if (auto task = weakThis.strongRef()) task->refreshEnded(step);
    });
    favorite->refreshStoreData([weakThis, step] {
        // The end is handled on the main thread whichever thread calls back, since _step and
        // _pending have no lock.
        KRXPerformBlockOnMainThread([weakThis, step] {
            if (auto task = weakThis.strongRef()) task->refreshEnded(step);
        });
    });
}

void KRXRedDotCachingTask::refreshEnded(uint64_t step) {
    if (step != _step) return;  // late, or after the time-out or a stop
    // Moved on at once, so that the other ending of this refresh is ignored even when no further
    // one starts.
    ++_step;
    if (_timeout) _timeout->invalidate();
    _timeout = nullptr;
    // Reporting the finish in refreshNext() may release the last other reference to the task.
    pf::Ref<KRXRedDotCachingTask> protectedThis(this);
    refreshNext();
}
