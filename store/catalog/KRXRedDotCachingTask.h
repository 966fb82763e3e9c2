#pragma once

#include "platform/base/Object.h"
#include "platform/services/KRXBackgroundTask.h"

#include <atomic>
#include <cstdint>
#include <vector>

class KRXBlueDotStoreFavorite;
namespace pf {
class Timer;
}

// The store favourites whose new-episode counts are kept fresh. The favourites manager installs
// it; while none is, the periodic task has nothing to do.
class KRXRedDotFavoritesSource {
public:
    virtual ~KRXRedDotFavoritesSource() = default;
    virtual std::vector<pf::IRef<KRXBlueDotStoreFavorite>> storeFavoritesForRedDots() = 0;

    // Not owned.
    static KRXRedDotFavoritesSource* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(KRXRedDotFavoritesSource* source) { sharedSlot().store(source, std::memory_order_release); }

private:
    static std::atomic<KRXRedDotFavoritesSource*>& sharedSlot() {
        static std::atomic<KRXRedDotFavoritesSource*> slot{nullptr};
        return slot;
    }
};

// While the user is away, refreshes every store favourite's store data, one favourite at a time,
// so that the counts of new episodes the favourites show are current. A favourite that does not
// call back within kRefreshTimeout is left behind and the next one starts.
class KRXRedDotCachingTask final : public KRXBackgroundTask {
public:
    static constexpr double kInterval = 21600;  // six hours
    static constexpr double kDelay = 300;
    static constexpr double kRefreshTimeout = 60;

    // Registers the shared task with the background task manager, once per process.
    static void startPeriodicUpdateTaskIfNeeded();
    // Null until started.
    static pf::Ref<KRXRedDotCachingTask> sharedTask();
    // Puts the task where the shell's start-up asks for it.
    static void installStartupService();

    KRXRedDotCachingTask(double interval, double delay, double refreshTimeout);

    bool perform() override;
    void stop() override;

private:
    ~KRXRedDotCachingTask() override;
    void refreshNext();
    void refreshEnded(uint64_t step);

    const double _refreshTimeout;
    std::vector<pf::IRef<KRXBlueDotStoreFavorite>> _pending;  // last refreshed first
    uint64_t _step = 0;                                       // the refresh whose end counts
    pf::Ref<pf::Timer> _timeout;
};
