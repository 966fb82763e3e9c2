/*
 * Keeps one store and an age in seconds for a background task. Type, interval and delay go
 * straight to the base class, so kInterval and kDelay count only when the creator passes them.
 */
#pragma once

#include "platform/services/KRXBackgroundTask.h"

class KRXKeyValueStore;

// Removes the clean rows of one store that nobody has written for the threshold.
class KRXKeyValueStoreCleanupTask final : public KRXBackgroundTask {
public:
    static constexpr double kInterval = 604800;          // a week
    static constexpr double kDelay = 600;
    // 180 * 86400 = 15552000 seconds; used until setLastModifiedThreshold replaces it.
    static constexpr double kLastModifiedThreshold = 15552000;  // 180 days

    KRXKeyValueStoreCleanupTask(int type, double interval, double delay, bool async)
        : KRXBackgroundTask(type, interval, delay, async) {}

    void setKeyValueStore(pf::Ref<KRXKeyValueStore> store);
    const pf::Ref<KRXKeyValueStore>& keyValueStore() const { return _keyValueStore; }
    void setLastModifiedThreshold(double seconds) { _lastModifiedThreshold = seconds; }
    double lastModifiedThreshold() const { return _lastModifiedThreshold; }

    bool perform() override;

private:
    ~KRXKeyValueStoreCleanupTask() override;
    // A strong reference, so the task keeps its store alive; null until setKeyValueStore is
    // called.
    pf::Ref<KRXKeyValueStore> _keyValueStore;
    double _lastModifiedThreshold = kLastModifiedThreshold;
};
