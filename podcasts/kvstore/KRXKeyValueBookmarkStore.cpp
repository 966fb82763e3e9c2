/*
 * Holds synchronising reads back until earlier writes have been answered. A write raises _writing
 * until the store calls back, and a read asked for meanwhile waits in _afterWrites. Both fields
 * are guarded by _lock; single reads and the reset go straight to the store.
 */
#include "podcasts/kvstore/KRXKeyValueBookmarkStore.h"

#include "podcasts/kvstore/KRXKeyValueStore.h"

KRXKeyValueBookmarkStore::KRXKeyValueBookmarkStore(pf::Ref<KRXKeyValueStore> store) : _store(std::move(store)) {}

KRXKeyValueBookmarkStore::~KRXKeyValueBookmarkStore() = default;

pf::Value KRXKeyValueBookmarkStore::recordForKey(const std::string& key) { return _store->objectForKey(key); }

void KRXKeyValueBookmarkStore::setRecordForKey(const pf::Value& record, const std::string& key) {
    {
        // Counted before the store is called, and with the lock released again, because a value
        // that can't be encoded is answered within that very call, and _writeEnded takes the same
        // lock.
        std::lock_guard<std::mutex> guard(_lock);
        ++_writing;
    }
    pf::Ref<KRXKeyValueBookmarkStore> self(this);
    _store->setObjectForKeyWithConflictResolverCompletionHandler(
        record, key, kKRXConflictResolverAcceptYours, [self](std::set<std::string>) { self->_writeEnded(); });
}

void KRXKeyValueBookmarkStore::_writeEnded() {
    std::vector<std::function<void()>> ready;
    {
        std::lock_guard<std::mutex> guard(_lock);
        // With two writes out, the first answer leaves 1 and returns; the second reaches 0 and
        // takes the waiting reads.
        if (--_writing > 0) return;
        ready.swap(_afterWrites);
    }
    // Run outside the lock, which isn't recursive.
    for (auto& block : ready) block();
}

void KRXKeyValueBookmarkStore::synchronizeRecordsForKeys(const std::vector<std::string>& keys,
                                                         std::function<void(pf::Value records)> completion) {
    pf::Ref<KRXKeyValueStore> store = _store;
    auto read = [store, keys, completion = std::move(completion)] {
        store->objectsForKeysOptionWithConflictResolverCompletionHandler(
            keys, 1, kKRXConflictResolverAcceptYours,
            [completion](pf::Value objects, std::set<std::string>, std::set<std::string>) {
                if (completion) completion(std::move(objects));
            });
    };
    {
        std::lock_guard<std::mutex> guard(_lock);
        if (_writing > 0) {
            _afterWrites.push_back(std::move(read));
            return;
        }
    }
    read();
}

void KRXKeyValueBookmarkStore::removeAllRecords(std::function<void()> completion) {
    _store->resetForRetailWithCompletionHandler(std::move(completion));
}
