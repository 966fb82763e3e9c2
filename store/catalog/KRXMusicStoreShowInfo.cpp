/*
 * Keeps the watched and unwatched marks of store episodes in one process-wide map and carries them
 * to and from the key-value store and the bookmarks. Marking changes the record in memory and
 * flags it dirty; the next commit gathers the flagged records, updates their bookmarks, posts the
 * change and writes them out. Marks come back in two ways: a lookup reads the store's file, and a
 * fetch merges what the store answers, both under the registry's lock. A batch of marks belongs
 * between a begin and a commit on one thread.
 */
#include "store/catalog/KRXMusicStoreShowInfo.h"

#include "media/model/GXMediaType.h"
#include "platform/base/Date.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/services/KRXBookmark.h"
#include "platform/services/KRXBookmarkKey.h"
#include "platform/services/KRXBookmarkService.h"
#include "platform/services/KRXDataType.h"
#include "platform/services/KRXMainThread.h"
#include "podcasts/kvstore/KRXKeyValueStore.h"
#include "store/catalog/KRXEpisodeBlueDotParameters.h"
#include "store/catalog/KRXMusicStoreCatalogAgent.h"

#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <utility>

namespace {

constexpr const char* kWatchedKey = "watched";
constexpr const char* kModifiedKey = "modified";

// A record without a date counts as 0, the start of 1970, so it loses to one dated later.
double modifiedSeconds(const pf::Value& record) {
    const pf::Value& modified = record[kModifiedKey];
    return modified.isDate() ? modified.dateValue().timeIntervalSince1970() : 0;
}

// Two boxes marked the same episode: the later mark stands.
pf::Value laterRecord(const std::string&, const pf::Value& yours, const pf::Value& theirs) {
    // A tie keeps yours: with 100 against 160 theirs is taken, with 100 against 100 yours stays.
    return modifiedSeconds(theirs) > modifiedSeconds(yours) ? theirs : yours;
}

void postShowDataChanged() {
    KRXPostNotificationOnMainThread(KRXMusicStoreShowDataChanged, nullptr);
}

}  // namespace

// The records in memory, by key-value store key, and the bulk-update lock.
struct ShowInfoRegistry {
    // Recursive, so that one thread may nest bulk updates. It does not protect the map; `lock`
    // does.
    std::recursive_mutex bulkLock;  // held from beginBulkUpdate to commitBulkUpdate
    // Not recursive: code holding it must not call keyValueStore(), isMarkedUnwatched() or
    // setMark(), which take it themselves.
    std::mutex lock;                // the map and every record's state
    std::map<std::string, pf::Ref<KRXMusicStoreShowInfo>> records;
    std::set<std::string> readFromFile;  // keys the key-value store's file was asked for once
    pf::Ref<KRXKeyValueStore> store;

    static ShowInfoRegistry& shared() {
        // Never deleted, so that a late queue block can still use it while the process exits.
        static auto* registry = new ShowInfoRegistry;
        return *registry;
    }

    pf::Ref<KRXKeyValueStore> keyValueStore() {
        std::lock_guard guard(lock);
        if (!store) store = KRXKeyValueStore::defaultStore();
        return store;
    }

    // The record of a key, made (without a mark) when asked to. Under `lock`.
    pf::Ref<KRXMusicStoreShowInfo> recordLocked(const std::string& itemID, const pf::Ref<GXMediaType>& type,
                                                bool create) {
        const std::string key = KRXMusicStoreShowInfo::keyValueStoreKey(itemID, *type);
        auto found = records.find(key);
        if (found != records.end()) return found->second;
        if (!create) return nullptr;
        auto record = pf::make<KRXMusicStoreShowInfo>(itemID, type);
        records.emplace(key, record);
        return record;
    }

    // Takes in what the key-value store answered; true when a mark changed. A record marked here
    // but not yet committed keeps the box's mark.
    bool mergeRemote(const std::vector<std::string>& itemIDs, const pf::Ref<GXMediaType>& type, const pf::Value& objects) {
        bool changed = false;
        std::lock_guard guard(lock);
        for (const auto& itemID : itemIDs) {
            const pf::Value& value = objects[KRXMusicStoreShowInfo::keyValueStoreKey(itemID, *type)];
            // An episode without a usable answer is skipped before a record is made for it, so a
            // missing remote mark does not clear one held here.
            if (!value.isDictionary() || !value[kWatchedKey].isNumber()) continue;
            auto record = recordLocked(itemID, type, true);
            if (record->_dirty) continue;
            // The store keeps "watched" while memory keeps the opposite: a stored true becomes
            // _unwatched false.
            const bool unwatched = !value[kWatchedKey].boolValue();
            // A record without a mark equals neither true nor false, so its first remote mark
            // counts as a change.
            if (record->_unwatched == unwatched) continue;
            record->_unwatched = unwatched;
            changed = true;
        }
        return changed;
    }
};

KRXMusicStoreShowInfo::KRXMusicStoreShowInfo(std::string itemID, pf::Ref<GXMediaType> mediaType)
    : _itemID(std::move(itemID)), _mediaType(std::move(mediaType)) {}

KRXMusicStoreShowInfo::~KRXMusicStoreShowInfo() = default;

pf::Ref<KRXDataType> KRXMusicStoreShowInfo::dataTypeForMediaType(const GXMediaType* type) {
    if (!type) return nullptr;
    // Types are compared by address, so only the shared TV show and podcast objects match.
    if (type == GXMediaType::TVShow().get()) return kKRXDataTypeTVShow;
    if (type == GXMediaType::podcast().get()) return kKRXDataTypePodcast;
    return nullptr;
}

std::string KRXMusicStoreShowInfo::keyValueStoreKey(const std::string& itemID, const GXMediaType& mediaType) {
    auto dataType = dataTypeForMediaType(&mediaType);
    // Item "42" gives "showinfo/", the type's name and "/42". With the type in the key, equal ids
    // of a TV episode and a podcast episode keep separate records.
    return "showinfo/" + (dataType ? dataType->name() : mediaType.canonicalName()) + "/" + itemID;
}

void KRXMusicStoreShowInfo::setKeyValueStore(pf::Ref<KRXKeyValueStore> store) {
    auto& registry = ShowInfoRegistry::shared();
    std::lock_guard guard(registry.lock);
    // Null empties the slot, and the next keyValueStore() fills it with the default. Records
    // already in memory stay.
    registry.store = std::move(store);
}

void KRXMusicStoreShowInfo::resetForTesting() {
    auto& registry = ShowInfoRegistry::shared();
    std::lock_guard guard(registry.lock);
    registry.records.clear();
    // Cleared along with the records; otherwise a later lookup would not read the file again and
    // would miss the marks kept there.
    registry.readFromFile.clear();
}

std::optional<bool> KRXMusicStoreShowInfo::isMarkedUnwatched() const {
    std::lock_guard guard(ShowInfoRegistry::shared().lock);
    return _unwatched;
}

void KRXMusicStoreShowInfo::setMark(bool unwatched) {
    std::lock_guard guard(ShowInfoRegistry::shared().lock);
    // An unmarked record differs from both values, so a first mark as watched is taken too.
    // Repeating the current mark does not flag the record, which spares a write.
    if (_unwatched == unwatched) return;
    _unwatched = unwatched;
    _dirty = true;
}

void KRXMusicStoreShowInfo::markAsWatched() { setMark(false); }
void KRXMusicStoreShowInfo::markAsUnwatched() { setMark(true); }

pf::Ref<KRXMusicStoreShowInfo> KRXMusicStoreShowInfo::lookupShowInfoForItemIDMediaTypeInitIfNotFound(
    const std::string& itemID, const pf::Ref<GXMediaType>& mediaType, bool initIfNotFound) {
    if (itemID.empty() || !dataTypeForMediaType(mediaType.get())) return nullptr;
    auto& registry = ShowInfoRegistry::shared();
    const std::string key = keyValueStoreKey(itemID, *mediaType);
    bool readFile = false;
    {
        std::lock_guard guard(registry.lock);
        if (auto found = registry.recordLocked(itemID, mediaType, false)) return found;
        // insert() reports true for the first lookup of a key only, so later misses leave the file
        // alone.
        readFile = registry.readFromFile.insert(key).second;
    }
    // A mark made before the shell last started is in the file, not yet in memory. The file is
    // read once per record; the service is not asked here.
    pf::Value stored;
    // The lock is free here because keyValueStore() takes it, and because a file read under it
    // would hold up the use of every other record.
    if (readFile)
        if (auto store = registry.keyValueStore()) stored = store->objectForKey(key);
    std::lock_guard guard(registry.lock);
    const bool known = stored.isDictionary() && stored[kWatchedKey].isNumber();
    // The map is searched again, since another thread may have made the record while the lock was
    // free. A stored mark brings a record into being even without initIfNotFound.
    auto record = registry.recordLocked(itemID, mediaType, initIfNotFound || known);
    // The test is for having no mark yet, not for a mark of false: one set in the meantime wins
    // over the file's. The record is not flagged dirty, as the store already has this mark.
    if (record && known && !record->_unwatched) record->_unwatched = !stored[kWatchedKey].boolValue();
    return record;
}

namespace {
// How deep this thread is in bulk updates, so that a commit without a begin releases nothing.
thread_local int bulkDepth = 0;
}  // namespace

void KRXMusicStoreShowInfo::beginBulkUpdate() {
    // Waits while another thread is in a bulk update; a nested begin on the same thread passes.
    ShowInfoRegistry::shared().bulkLock.lock();
    ++bulkDepth;
}

// Takes every flagged record, whoever marked it, so marks made outside a bulk update go out too,
// and an inner commit also writes what the outer update has marked so far.
void KRXMusicStoreShowInfo::commitBulkUpdate(std::function<void()> completion) {
    auto& registry = ShowInfoRegistry::shared();
    std::vector<pf::Value> values;
    std::vector<std::string> keys;
    std::vector<std::pair<pf::Ref<KRXBookmarkKey>, bool>> bookmarks;
    {
        std::lock_guard guard(registry.lock);
        // One time for the whole batch, which laterRecord() compares when the store finds a
        // conflict.
        const pf::Value now(pf::Date::now());
        for (const auto& [key, record] : registry.records) {
            if (!record->_dirty || !record->_unwatched) continue;
            // Cleared under the lock setMark() takes, so a mark changed while the write is under
            // way is flagged anew and goes with the next commit.
            record->_dirty = false;
            const bool watched = !*record->_unwatched;
            keys.push_back(key);
            values.push_back(pf::Value::dictionary({{kWatchedKey, watched}, {kModifiedKey, now}}));
            bookmarks.emplace_back(pf::make<KRXBookmarkKey>(record->_itemID, dataTypeForMediaType(record->_mediaType.get())),
                                   watched);
        }
    }
    // Each commit gives back one level: after two begins the first takes bulkDepth from 2 to 1 and
    // other threads still wait, and the second lets them in. Unlocking a mutex this thread does
    // not hold would be undefined behaviour.
    if (bulkDepth > 0) {
        --bulkDepth;
        registry.bulkLock.unlock();
    }
    // Calling an empty std::function throws, so a missing completion becomes one that does
    // nothing.
    if (!completion) completion = [] {};
    if (keys.empty()) {
        completion();
        return;
    }
    // The bookmark says the same as the mark, so that playback resumes from the start of an
    // episode marked either way.
    auto bookmarkService = KRXBookmarkService::sharedInstance();
    for (const auto& [key, watched] : bookmarks) {
        auto bookmark = bookmarkService->bookmarkForKey(key);
        bookmark->setHasBeenPlayed(watched);
        bookmark->setBookmarkTime(0);
        bookmarkService->updateBookmark(bookmark);
    }
    // The registry's lock is free by now, so an observer can ask the records for their marks. The
    // write to the store has not been started yet.
    postShowDataChanged();
    auto store = registry.keyValueStore();
    if (!store) {
        completion();
        return;
    }
    store->setObjectsForKeysWithConflictResolverCompletionHandler(
        values, keys, laterRecord, [completion = std::move(completion)](std::set<std::string>) { completion(); });
}

void KRXMusicStoreShowInfo::fetchRemoteShowInfoForIDsOfTypeTimeoutHandler(const std::vector<std::string>& itemIDs,
                                                                          const pf::Ref<GXMediaType>& mediaType,
                                                                          double timeout, FetchHandler handler) {
    // The handler runs once: on the answer or at the time-out, whichever is first.
    struct Once {
        std::atomic<bool> called{false};
        FetchHandler handler;
        void call() {
            // exchange() returns the earlier value, so of two threads arriving together just one
            // goes on to the handler.
            if (called.exchange(true)) return;
            if (handler) handler();
        }
    };
    auto once = std::make_shared<Once>();
    once->handler = std::move(handler);
    std::vector<std::string> ids;
    for (const auto& id : itemIDs)
        if (!id.empty()) ids.push_back(id);
    // A media type without watch records gets no store and so ends the same way as an empty list.
    auto store = dataTypeForMediaType(mediaType.get()) ? ShowInfoRegistry::shared().keyValueStore() : nullptr;
    if (ids.empty() || !store) {
        // Even with nothing to fetch the handler goes through the queue, so callers meet the same
        // asynchronous behaviour in each case.
        pf::DispatchQueue::global()->async([once] { once->call(); });
        return;
    }
    // Set before the request goes out, so the time spent asking counts as well. It is not
    // cancelled by an answer; its call then finds the flag set and does nothing. A time-out of 0
    // or less is due at once.
    pf::DispatchQueue::global()->after(timeout > 0 ? timeout : 0, [once] { once->call(); });
    std::vector<std::string> keys;
    for (const auto& id : ids) keys.push_back(keyValueStoreKey(id, *mediaType));
    store->objectsForKeysOptionWithConflictResolverCompletionHandler(
        keys, 1, laterRecord, [once, ids, mediaType](pf::Value objects, std::set<std::string>, std::set<std::string>) {
            // Merging comes first, so that the handler finds the new marks in memory. An answer
            // after the time-out is still merged and posted, though the handler does not run
            // again.
            if (ShowInfoRegistry::shared().mergeRemote(ids, mediaType, objects)) postShowDataChanged();
            once->call();
        });
}

void KRXMusicStoreShowInfo::fetchRemoteShowInfoForEpisodeItemsOfTypeTimeoutHandler(const pf::Value& episodes,
                                                                                   const pf::Ref<GXMediaType>& mediaType,
                                                                                   double timeout,
                                                                                   FetchHandler handler) {
    // Items that yield no parameters are left out. If none remain, the call below still runs the
    // handler.
    std::vector<std::string> ids;
    for (const auto& episode : episodes.arrayValue())
        if (auto parameters = KRXEpisodeBlueDotParameters::episodeBlueDotParametersFromItemDictionary(episode))
            ids.push_back(parameters->itemID());
    fetchRemoteShowInfoForIDsOfTypeTimeoutHandler(ids, mediaType, timeout, std::move(handler));
}
