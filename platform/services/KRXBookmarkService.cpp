#include "platform/services/KRXBookmarkService.h"

#include "platform/services/KRXBookmark.h"
#include "platform/services/KRXBookmarkKey.h"
#include "platform/services/KRXBookmarkStore.h"
#include "platform/services/KRXMainThread.h"

#include <vector>

namespace {

constexpr const char* kTimeKey = "time";
constexpr const char* kTimestampKey = "timestamp";  // seconds since the reference date
constexpr const char* kPlayedKey = "played";

pf::Value recordOf(const KRXBookmark& bookmark) {
    return pf::Value::dictionary({{kTimeKey, bookmark.bookmarkTime()},
                                  {kTimestampKey, bookmark.bookmarkTimestamp().timeIntervalSinceReferenceDate()},
                                  {kPlayedKey, bookmark.hasBeenPlayed()}});
}

// Null for a record this service did not write: another program's value under the prefix is
// left alone rather than read as a position.
pf::Ref<KRXBookmark> bookmarkOf(const pf::Value& record, const pf::Ref<KRXBookmarkKey>& key) {
    if (!record.isDictionary() || !record[kTimeKey].isNumber()) return nullptr;
    auto bookmark = pf::make<KRXBookmark>(key);
    bookmark->setBookmarkTime(record[kTimeKey].doubleValue());
    if (record[kTimestampKey].isNumber()) bookmark->setBookmarkTimestamp(pf::Date(record[kTimestampKey].doubleValue()));
    bookmark->setHasBeenPlayed(record[kPlayedKey].boolValue());
    return bookmark;
}

}  // namespace

pf::Ref<KRXBookmarkService> KRXBookmarkService::sharedInstance() {
    static auto* service = new pf::Ref<KRXBookmarkService>(pf::make<KRXBookmarkService>());
    return *service;
}

KRXBookmarkService::KRXBookmarkService(pf::Ref<KRXBookmarkStore> store) : _store(std::move(store)) {}

KRXBookmarkService::~KRXBookmarkService() = default;

std::string KRXBookmarkService::recordKey(const KRXBookmarkKey& key) {
    return std::string(kKRXBookmarkServiceKeyPrefix) + "/" + key.storageKey();
}

void KRXBookmarkService::setStore(pf::Ref<KRXBookmarkStore> store) {
    std::vector<pf::Ref<KRXBookmark>> held;
    {
        std::lock_guard<std::mutex> guard(_lock);
        _store = store;
        _absent.clear();
        for (const auto& [storageKey, bookmark] : _bookmarks) held.push_back(bookmark);
    }
    // Positions kept before the store was open (none on the box, which sets it at start-up).
    if (store)
        for (const auto& bookmark : held) store->setRecordForKey(recordOf(*bookmark), recordKey(*bookmark->key()));
}

pf::Ref<KRXBookmarkStore> KRXBookmarkService::store() const {
    std::lock_guard<std::mutex> guard(_lock);
    return _store;
}

pf::Ref<KRXBookmark> KRXBookmarkService::_cached(const std::string& storageKey, const pf::Ref<KRXBookmarkKey>& key,
                                                 bool* known) const {
    auto it = _bookmarks.find(storageKey);
    *known = it != _bookmarks.end() || !_store || _absent.count(storageKey);
    if (it != _bookmarks.end()) return it->second->copy();
    return *known ? pf::make<KRXBookmark>(key) : nullptr;
}

pf::Ref<KRXBookmark> KRXBookmarkService::bookmarkForKey(const pf::Ref<KRXBookmarkKey>& key) const {
    if (!key) return nullptr;
    const std::string storageKey = key->storageKey();
    pf::Ref<KRXBookmarkStore> store;
    {
        std::lock_guard<std::mutex> guard(_lock);
        bool known = false;
        if (pf::Ref<KRXBookmark> found = _cached(storageKey, key, &known); known) return found;
        store = _store;
    }
    // Read outside the lock: the store may take a moment, and other keys need not wait.
    pf::Ref<KRXBookmark> read = bookmarkOf(store->recordForKey(recordKey(*key)), key);
    std::lock_guard<std::mutex> guard(_lock);
    bool known = false;
    if (_store == store && !_bookmarks.count(storageKey)) {
        if (read)
            _bookmarks[storageKey] = read;
        else
            _absent.insert(storageKey);
    }
    pf::Ref<KRXBookmark> found = _cached(storageKey, key, &known);
    return found ? found : (read ? read->copy() : pf::make<KRXBookmark>(key));
}

void KRXBookmarkService::updateBookmark(const pf::Ref<KRXBookmark>& bookmark) {
    if (!bookmark || !bookmark->key()) return;
    pf::Ref<KRXBookmark> kept = bookmark->copy();
    pf::Ref<KRXBookmarkStore> store;
    {
        std::lock_guard<std::mutex> guard(_lock);
        const std::string storageKey = kept->key()->storageKey();
        _bookmarks[storageKey] = kept;
        _absent.erase(storageKey);
        ++_updates[storageKey];
        store = _store;
    }
    if (store) store->setRecordForKey(recordOf(*kept), recordKey(*kept->key()));
}

void KRXBookmarkService::synchronizeWithCompletion(std::function<void()> completion) {
    pf::Ref<KRXBookmarkService> protectedThis(this);
    auto announce = [protectedThis, completion = std::move(completion)] {
        KRXPerformBlockOnMainThread([protectedThis, completion] {
            KRXPostNotificationOnMainThread(KRXBookmarkServiceUpdatedNotification, protectedThis);
            if (completion) completion();
        });
    };
    pf::Ref<KRXBookmarkStore> store;
    std::vector<std::string> recordKeys;
    std::map<std::string, std::pair<pf::Ref<KRXBookmarkKey>, uint64_t>> asked;  // by record key
    uint64_t generation = 0;
    {
        std::lock_guard<std::mutex> guard(_lock);
        store = _store;
        generation = _generation;
        for (const auto& [storageKey, bookmark] : _bookmarks) {
            const std::string record = recordKey(*bookmark->key());
            recordKeys.push_back(record);
            asked[record] = {bookmark->key(), _updates[storageKey]};
        }
    }
    if (!store) {
        announce();
        return;
    }
    store->synchronizeRecordsForKeys(recordKeys, [protectedThis, store, generation, asked = std::move(asked),
                                                  announce = std::move(announce)](pf::Value records) {
        {
            std::lock_guard<std::mutex> guard(protectedThis->_lock);
            if (protectedThis->_store == store && protectedThis->_generation == generation) {
                // Keys not yet read may have arrived from another device: read them afresh.
                protectedThis->_absent.clear();
                for (const auto& [record, asking] : asked) {
                    const std::string storageKey = asking.first->storageKey();
                    if (protectedThis->_updates[storageKey] != asking.second) continue;
                    if (pf::Ref<KRXBookmark> bookmark = bookmarkOf(records[record], asking.first))
                        protectedThis->_bookmarks[storageKey] = bookmark;
                }
            }
        }
        announce();
    });
}

void KRXBookmarkService::forgetReadBookmarks() {
    std::lock_guard<std::mutex> guard(_lock);
    _bookmarks.clear();
    _absent.clear();
    _updates.clear();
    ++_generation;
}

void KRXBookmarkService::resetForRetailWithCompletion(std::function<void()> completion) {
    pf::Ref<KRXBookmarkStore> store;
    {
        std::lock_guard<std::mutex> guard(_lock);
        _bookmarks.clear();
        _absent.clear();
        _updates.clear();
        ++_generation;
        store = _store;
    }
    auto finish = [completion = std::move(completion)] {
        KRXPerformBlockOnMainThread([completion] {
            if (completion) completion();
        });
    };
    if (store)
        store->removeAllRecords(std::move(finish));
    else
        finish();
}
