/*
 * Asks one store to purge what was not updated within the threshold, and returns true without
 * waiting for the outcome.
 */
#include "podcasts/kvstore/KRXKeyValueStoreCleanupTask.h"

#include "platform/base/Date.h"
#include "podcasts/kvstore/KRXKeyValueStore.h"

KRXKeyValueStoreCleanupTask::~KRXKeyValueStoreCleanupTask() = default;

void KRXKeyValueStoreCleanupTask::setKeyValueStore(pf::Ref<KRXKeyValueStore> store) {
    _keyValueStore = std::move(store);
}

bool KRXKeyValueStoreCleanupTask::perform() {
    // With no store set there is nothing to purge, and the run still returns true.
    if (_keyValueStore)
        _keyValueStore->purgeCacheDataNotUpdatedSinceCompletionHandler(
            pf::Value(pf::Date::now().dateByAddingTimeInterval(-_lastModifiedThreshold)), nullptr);
    return true;
}
