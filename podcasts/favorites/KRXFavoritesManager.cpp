/*
 * Keeps the favourites in memory and writes them to the key-value store as one whole array. A
 * change goes through _saveFavorites(), which hands the store a conflict resolver; when the store
 * reports a merge, the list is read back and passes through _takeStoredValue(), which updates
 * memory and announces what came and went. Three pieces of state steer this: the hold on an
 * unreadable list stops writes, the removed IDs filter lists from elsewhere, and _saveGeneration
 * exposes results that a newer write has overtaken. Removed IDs must be loaded before the list and
 * changed before a write takes its resolver.
 */
#include "podcasts/favorites/KRXFavoritesManager.h"

#include "platform/foundation/FileSystem.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/NotificationQueue.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Timer.h"
#include "platform/base/Strings.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXMainThread.h"
#include "podcasts/favorites/KRXFavorite.h"
#include "podcasts/favorites/KRXFavoriteValues.h"
#include "podcasts/favorites/KRXInternetRadioFavorite.h"
#include "podcasts/favorites/KRXStoreFavorite.h"
#include "podcasts/kvstore/KRXKeyValueStoreUtilities.h"
#include "settings/store/KRXSettingsFacade.h"
#include "ui/core/foundation/FileManagerGXAdditions.h"

#include <algorithm>
#include <future>
#include <mutex>

namespace {

// The names the store catalog posts when the user has bought or rented an item.
constexpr const char* kPurchaseAcquired = "KRXMusicStorePurchaseAcquired";
constexpr const char* kRentalAcquired = "KRXMusicStoreRentalAcquired";
constexpr const char* kStationFoundInCategory = "KRXStationFoundInCategoryNotification";
constexpr size_t kMaximumRemovedFileBytes = 1 << 20;

std::mutex& singletonLock() {
    static std::mutex lock;
    return lock;
}

// Read and replaced only under singletonLock().
pf::Ref<KRXFavoritesManager>& singletonSlot() {
    static pf::Ref<KRXFavoritesManager>& slot = pf::neverDestroyed<KRXFavoritesManager>();
    return slot;
}

// Rows that do not decode or have no item ID are skipped, so they are also missing from the next
// list encoded from the result. Duplicate IDs stay as they are.
std::vector<pf::Ref<KRXFavorite>> favoritesOf(const pf::Value& value) {
    std::vector<pf::Ref<KRXFavorite>> favorites;
    for (const pf::Value& dictionary : value.arrayValue())
        if (auto favorite = KRXFavorite::favoriteFromDictionary(dictionary); favorite && favorite->hasItemID())
            favorites.push_back(std::move(favorite));
    return favorites;
}

pf::Value encoded(const std::vector<pf::Ref<KRXFavorite>>& favorites) {
    pf::Value list = pf::Value::array();
    for (const auto& favorite : favorites) list.append(favorite->dictionaryRepresentation());
    return list;
}

std::set<std::string> itemIDsOf(const std::vector<pf::Ref<KRXFavorite>>& favorites) {
    std::set<std::string> ids;
    for (const auto& favorite : favorites) ids.insert(favorite->itemID());
    return ids;
}

std::string removedFilePath() {
    return ourApplicationSupportPath() + "/" + KRXFavoritesManager::kRemovedFileName;
}

}  // namespace

pf::Value KRXFavoritesConflictResolver(const std::string&, const pf::Value& yours, const pf::Value& theirs,
                                       const std::set<std::string>& removedItemIDs) {
    // With yours [a, b], theirs [b, c, d] and removed {d} the result is [a, b, c]: b keeps your
    // dictionary, and theirs are appended in their own order. Your own rows are not checked
    // against the removed IDs.
    std::vector<pf::Ref<KRXFavorite>> merged = favoritesOf(yours);
    std::set<std::string> known = itemIDsOf(merged);
    for (auto& favorite : favoritesOf(theirs)) {
        const std::string id = favorite->itemID();
        if (known.count(id) || removedItemIDs.count(id)) continue;
        // Marks the ID at once, so a second row with the same ID in their list is dropped too.
        known.insert(id);
        merged.push_back(std::move(favorite));
    }
    return encoded(merged);
}

pf::Ref<KRXFavoritesManager> KRXFavoritesManager::singleton() {
    std::lock_guard lock(singletonLock());
    return singletonSlot();
}

void KRXFavoritesManager::setSingleton(pf::Ref<KRXFavoritesManager> manager) {
    // Declared outside the locked block, so the last reference to the old manager may go only
    // after the lock is released. Its destructor then cannot block on this non-recursive mutex.
    pf::Ref<KRXFavoritesManager> old;
    {
        std::lock_guard lock(singletonLock());
        old = std::exchange(singletonSlot(), std::move(manager));
    }
}

void KRXFavoritesManager::start() {
    if (singleton()) return;
    // The constructor runs to its end before the slot is filled, so sharedInstance() still answers
    // null to code called from it.
    setSingleton(pf::make<KRXFavoritesManager>(KRXKeyValueStore::defaultStore()));
}

KRXFavoritesManager::KRXFavoritesManager(pf::Ref<KRXKeyValueStore> store) : _store(std::move(store)) {
    // Must come before _loadFavorites(), which filters the stored rows by these IDs; otherwise a
    // removed favourite could reappear at start-up.
    _loadRemovedItemIDs();
    _loadFavorites();
    auto center = pf::NotificationCenter::defaultCenter();
    center->addObserverSelectorNameObject(this, &KRXFavoritesManager::_keyValueStoreIsAvailable,
                                          kKeyValueStoreAccountDidSignInNotification, _store.get());
    center->addObserverSelectorNameObject(this, &KRXFavoritesManager::_keyValueStoreAccountDidSignOut,
                                          kKeyValueStoreAccountDidSignOutNotification, _store.get());
    center->addObserverSelectorNameObject(this, &KRXFavoritesManager::_musicStoreItemAcquired, kPurchaseAcquired,
                                          nullptr);
    center->addObserverSelectorNameObject(this, &KRXFavoritesManager::_musicStoreItemAcquired, kRentalAcquired,
                                          nullptr);
    // The radio directory tells what it learns of a station, which completes older favourites.
    center->addObserverSelectorNameObject(this, &KRXFavoritesManager::_stationFoundInCategory, kStationFoundInCategory,
                                          nullptr);
}

KRXFavoritesManager::~KRXFavoritesManager() {
    // The centre was given a plain pointer to this object, so the registration has to end here.
    // Invalidating the timer drops a delayed save without writing it; call saveFavorites() first
    // when pending changes must be kept.
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    if (_saveTimer) _saveTimer->invalidate();
}

KRXKeyValueStore::ConflictResolver KRXFavoritesManager::conflictResolver() const {
    // Captures a copy of the set, so the resolver can run on another thread without touching the
    // manager. Removals made later are unknown to it, which is why the set is updated before a
    // write starts.
    return [removed = _removedItemIDs](const std::string& key, const pf::Value& yours, const pf::Value& theirs) {
        return KRXFavoritesConflictResolver(key, yours, theirs, removed);
    };
}

void KRXFavoritesManager::_loadFavorites() {
    // The objects form tells an unreadable row (too big, undecodable) from a missing one; the
    // read is local, so waiting for it blocks on the store's queue only.
    struct Read {
        pf::Value objects;
        std::set<std::string> unreadable;
    };
    // Shared, because the completion handler is copied around and a promise itself can only be
    // moved.
    auto promise = std::make_shared<std::promise<Read>>();
    auto future = promise->get_future();
    _store->objectsForKeysOptionCompletionHandler(
        {kFavoritesKey}, 0, [promise](pf::Value objects, std::set<std::string>, std::set<std::string> unreadable) {
            promise->set_value({std::move(objects), std::move(unreadable)});
        });
    // Blocks until the handler has run, so the store must not deliver it on the thread waiting
    // here.
    Read read = future.get();
    _takeStoredValue(read.objects, read.unreadable, false);
    _updateFromKeyValueStoreIfAvailable(nullptr);
}

void KRXFavoritesManager::_takeStoredValue(const pf::Value& objects, const std::set<std::string>& unreadable,
                                           bool fromService) {
    // An unreadable list starts the hold: memory is emptied and each favourite is announced as
    // removed, once per hold. Later unreadable results change nothing.
    if (unreadable.count(kFavoritesKey)) {
        // Writing now would replace a list we could not read, so everything waits for a readable one.
        if (!_holdingUnreadable) {
            _holdingUnreadable = true;
            _holdLogged = false;
            // The list is emptied before the notifications go out, so observers that ask the
            // manager already see no favourites, while this vector keeps the objects alive.
            std::vector<pf::Ref<KRXFavorite>> old = std::move(_favorites);
            _favorites.clear();
            for (const auto& favorite : old)
                pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
                    KRXFavoriteItemRemovedNotification, this,
                    pf::Value::dictionary({{KRXFavoriteNotificationFavoriteKey, favorite}}));
        }
        return;
    }
    const pf::Value& value = objects[kFavoritesKey];
    // A result that is not marked unreadable ends the hold, even when it contains no list.
    const bool wasHolding = std::exchange(_holdingUnreadable, false);
    if (fromService && value.isArray()) {
        // A removal that the service's list no longer holds has arrived everywhere.
        std::set<std::string> arrived;
        // With removed IDs {a, b} and a service list [b, c], a is forgotten, while b stays
        // remembered and is filtered out of the list taken below. A purely local read proves
        // nothing about the service, hence the fromService condition.
        std::set<std::string> present = itemIDsOf(favoritesOf(value));
        for (const auto& id : _removedItemIDs)
            if (!present.count(id)) arrived.insert(id);
        _forgetRemovedItemIDs(arrived);
    }
    if (!value.isArray()) {
        // Not a list: the next save writes ours over it.
        (void)wasHolding;
        return;
    }
    // The first load fills the list without notifications. After a hold the favourites had been
    // announced as removed, so they take the path below and are announced as inserted again.
    if (!fromService && _favorites.empty() && !wasHolding) {
        _favorites = _favoritesFromValue(value);
        return;
    }
    _updateFavoritesFromDictionaryRepresentations(value);
}

std::vector<pf::Ref<KRXFavorite>> KRXFavoritesManager::_favoritesFromValue(const pf::Value& value) const {
    std::vector<pf::Ref<KRXFavorite>> favorites;
    for (auto& favorite : favoritesOf(value))
        if (!_removedItemIDs.count(favorite->itemID())) favorites.push_back(std::move(favorite));
    return favorites;
}

// Replaces the list with the stored one and announces the difference by item ID alone. A favourite
// present before and after posts nothing, even if its other values changed.
void KRXFavoritesManager::_updateFavoritesFromDictionaryRepresentations(const pf::Value& value) {
    if (!value.isArray()) return;
    // An observer may release the last outside reference to the manager during the posts below.
    pf::Ref<KRXFavoritesManager> protectedThis(this);
    std::vector<pf::Ref<KRXFavorite>> old = std::move(_favorites);
    _favorites = _favoritesFromValue(value);
    const std::set<std::string> oldIDs = itemIDsOf(old);
    const std::set<std::string> newIDs = itemIDsOf(_favorites);
    // Iterates over a copy, since an observer may add or remove favourites and so change
    // _favorites in the middle of the loop.
    const std::vector<pf::Ref<KRXFavorite>> current = _favorites;
    for (const auto& favorite : current)
        if (!oldIDs.count(favorite->itemID())) _postInserted(favorite);
    for (const auto& favorite : old)
        if (!newIDs.count(favorite->itemID()))
            pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
                KRXFavoriteItemRemovedNotification, this,
                pf::Value::dictionary({{KRXFavoriteNotificationFavoriteKey, favorite}}));
}

void KRXFavoritesManager::_postInserted(const pf::Ref<KRXFavorite>& favorite) {
    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
        KRXFavoriteItemInsertedNotification, this,
        pf::Value::dictionary({{KRXFavoriteNotificationFavoriteKey, favorite}}));
}

// Returns a copy of the vector, so callers can loop over it while adding or removing favourites;
// the favourites themselves are shared.
std::vector<pf::Ref<KRXFavorite>> KRXFavoritesManager::favorites() const { return _favorites; }

pf::Ref<KRXFavorite> KRXFavoritesManager::favoriteForItemID(const std::string& itemID) const {
    for (const auto& favorite : _favorites)
        if (favorite->itemID() == itemID) return favorite;
    return nullptr;
}

bool KRXFavoritesManager::favoriteExistsForItemID(const std::string& itemID) const {
    return favoriteForItemID(itemID) != nullptr;
}

// Answers true when the change must be dropped. Refused changes are not queued for later, and the
// log gets one line per hold, because _holdLogged is reset only when a new hold begins.
bool KRXFavoritesManager::_refuseWhileHolding() {
    if (!_holdingUnreadable) return false;
    if (!std::exchange(_holdLogged, true)) _KRXForceLog(3, "GXLog", "Stored favorites are unreadable; not saving");
    return true;
}

// Does nothing for null, a missing item ID, an ID already in the list, or during a hold; in these
// cases neither a write nor a notification follows.
void KRXFavoritesManager::saveFavorite(const pf::Ref<KRXFavorite>& favorite) {
    if (!favorite || !favorite->hasItemID()) return;
    if (_refuseWhileHolding()) return;
    if (favoriteExistsForItemID(favorite->itemID())) return;
    pf::Ref<KRXFavoritesManager> protectedThis(this);
    // Has to precede the save: the resolver copies the removed IDs, and one that still held this
    // ID would leave the favourite out when merging another list.
    _forgetRemovedItemIDs({favorite->itemID()});
    favorite->setDateAdded(pf::Date::now());
    _favorites.push_back(favorite);
    _saveFavorites();
    _postInserted(favorite);
}

void KRXFavoritesManager::removeFavorite(const pf::Ref<KRXFavorite>& favorite) {
    if (favorite) removeFavorites({favorite});
}

void KRXFavoritesManager::removeFavorites(const std::vector<pf::Ref<KRXFavorite>>& favorites) {
    if (_refuseWhileHolding()) return;
    std::set<std::string> ids;
    for (const auto& favorite : favorites)
        if (favorite) ids.insert(favorite->itemID());
    // Remembered first, so the merge of the write below already leaves them out.
    bool added = false;
    // The file is rewritten only if at least one ID is new to the set. IDs that are not in the
    // current list are remembered as well.
    for (const auto& id : ids) added |= _removedItemIDs.insert(id).second;
    if (added) _storeRemovedItemIDs();
    _removeFavorites(favorites);
    _saveFavorites();
}

// Changes memory and queues the notifications, but neither remembers the IDs nor saves;
// removeFavorites() adds both.
void KRXFavoritesManager::_removeFavorites(const std::vector<pf::Ref<KRXFavorite>>& favorites) {
    // The IDs are collected before anything is moved, because the argument may be _favorites
    // itself, as on sign-out, and its references are moved out below.
    std::set<std::string> ids;
    for (const auto& favorite : favorites)
        if (favorite) ids.insert(favorite->itemID());
    std::vector<pf::Ref<KRXFavorite>> kept;
    std::vector<pf::Ref<KRXFavorite>> removed;
    for (auto& favorite : _favorites) (ids.count(favorite->itemID()) ? removed : kept).push_back(std::move(favorite));
    _favorites = std::move(kept);
    // Each removal must reach the screens, so none is folded into another.
    for (const auto& favorite : removed)
        pf::NotificationQueue::defaultQueue()->enqueueNotificationWithoutCoalescing(
            pf::Notification::notificationWithNameObjectUserInfo(
                KRXFavoriteItemRemovedNotification, pf::Ref<pf::Object>(this),
                pf::Value::dictionary({{KRXFavoriteNotificationFavoriteKey, favorite}})));
}

void KRXFavoritesManager::saveFavorites() { _saveFavorites(); }

void KRXFavoritesManager::setNeedsSave() {
    // Further calls join the pending save without postponing it: calls at 0, 10 and 25 seconds
    // lead to one write at about 30 seconds.
    if (_saveTimer) return;
    // A weak reference, so a pending timer does not keep the manager alive.
    pf::Weak<KRXFavoritesManager> weakThis(this);
    _saveTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(kSaveDelay, false, [weakThis](pf::Timer*) {
        if (auto self = weakThis.strongRef()) {
            self->_saveTimer = nullptr;
            self->_saveFavorites();
        }
    });
}

void KRXFavoritesManager::_saveFavorites() {
    // This write carries the changes the delayed save was waiting for, so the timer is no longer
    // needed.
    if (_saveTimer) {
        _saveTimer->invalidate();
        _saveTimer = nullptr;
    }
    // Refused before the generation is raised, so a save that never starts cannot make a read in
    // progress look overtaken.
    if (_refuseWhileHolding()) return;
    pf::Weak<KRXFavoritesManager> weakThis(this);
    // Held by the completion handler, so the merged list can be read back even if the manager has
    // gone by then.
    pf::Ref<KRXKeyValueStore> store = _store;
    // If write 3 comes back merged after write 4 has begun, 3 no longer equals _saveGeneration and
    // its list is ignored, though the write observer is still called.
    const uint64_t generation = ++_saveGeneration;
    _store->setObjectForKeyWithConflictResolverCompletionHandler(
        encoded(_favorites), kFavoritesKey, conflictResolver(), [weakThis, store, generation](std::set<std::string> resolved) {
            // The key is missing from the resolved set when no merge took place; the stored list
            // is then the one in memory, and only the observer needs to be told.
            if (!resolved.count(kFavoritesKey)) {
                KRXPerformBlockOnMainThread([weakThis] {
                    if (auto self = weakThis.strongRef(); self && self->_writeObserver) self->_writeObserver();
                });
                return;
            }
            // The service held another list and the two were merged: take the merged one.
            store->objectsForKeysOptionCompletionHandler(
                {kFavoritesKey}, 0,
                [weakThis, generation](pf::Value objects, std::set<std::string>, std::set<std::string> unreadable) {
                    // The list belongs to the main thread, so the result is carried there. It is
                    // taken as a local read, which leaves the remembered removals alone.
                    KRXPerformBlockOnMainThread([weakThis, objects, unreadable, generation] {
                        auto self = weakThis.strongRef();
                        if (!self) return;
                        // A later save has started from the list as it is now (with favourites
                        // added since): this older merge would take them away again. The later
                        // write merges with the service's list itself and takes the result back.
                        if (self->_saveGeneration == generation) self->_takeStoredValue(objects, unreadable, false);
                        if (self->_writeObserver) self->_writeObserver();
                    });
                });
        });
}

void KRXFavoritesManager::updateFromKeyValueStore(std::function<void()> completion) {
    _updateFromKeyValueStoreIfAvailable(std::move(completion));
}

void KRXFavoritesManager::_updateFromKeyValueStoreIfAvailable(std::function<void()> completion) {
    // Without an available store the completion runs immediately, inside this call; otherwise it
    // comes later on the main thread. Callers must cope with both.
    if (!KRXKeyValueStoreUtilities::sharedInstance()->isKeyValueStoreAvailable()) {
        if (completion) completion();
        return;
    }
    _updateFromKeyValueStoreInternal(std::move(completion));
}

void KRXFavoritesManager::_updateFromKeyValueStoreInternal(std::function<void()> completion) {
    pf::Weak<KRXFavoritesManager> weakThis(this);
    // Only noted, not raised: a read is no write, but it must notice one that starts meanwhile. A
    // read begun at 4 that finds 5 on return leaves the list alone.
    const uint64_t generation = _saveGeneration;
    _store->objectsForKeysOptionWithConflictResolverCompletionHandler(
        {kFavoritesKey}, 1, conflictResolver(),
        [weakThis, completion, generation](pf::Value objects, std::set<std::string> newKeys,
                                           std::set<std::string> unreadable) {
            KRXPerformBlockOnMainThread([weakThis, completion, objects, newKeys, unreadable, generation] {
                if (auto self = weakThis.strongRef()) {
                    // A save that started after this read holds favourites the service's list may
                    // not have yet; that write merges with the service and takes the result back.
                    const bool overtaken = self->_saveGeneration != generation && !unreadable.count(kFavoritesKey);
                    // Otherwise a result counts only if it brings a new list, reports an
                    // unreadable one, or arrives during a hold, which any readable answer must be
                    // able to end.
                    if (!overtaken &&
                        (newKeys.count(kFavoritesKey) || unreadable.count(kFavoritesKey) || self->_holdingUnreadable))
                        self->_takeStoredValue(objects, unreadable, newKeys.count(kFavoritesKey) > 0);
                }
                // Runs even if the manager is gone or the result was ignored, so a waiting caller
                // is always answered.
                if (completion) completion();
            });
        });
}

void KRXFavoritesManager::_keyValueStoreIsAvailable(pf::Notification*) { _updateFromKeyValueStoreIfAvailable(nullptr); }

void KRXFavoritesManager::_keyValueStoreAccountDidSignOut(pf::Notification*) {
    // The account binding has emptied the store already: nothing to save, nothing held.
    _holdingUnreadable = false;
    _forgetRemovedItemIDs(_removedItemIDs);
    // Uses the inner method on purpose: removeFavorites() would remember these IDs as removed by
    // the user and write an empty list.
    _removeFavorites(_favorites);
}

void KRXFavoritesManager::_musicStoreItemAcquired(pf::Notification* notification) {
    auto* item = notification ? dynamic_cast<KRXDataItem*>(notification->object()) : nullptr;
    if (!item) return;
    // Item IDs are compared as text, so an ID delivered as the number 42 finds the favourite
    // stored under "42".
    auto id = KRXFavoriteValues::textOf(item->valueForProperty(kKRXDataPropertyID));
    if (!id) return;
    // An acquired item leaves the list only if its favourite asks for that; others stay.
    if (auto favorite = favoriteForItemID(*id); favorite && favorite->removeUponAcquisition()) favorite->remove();
}

void KRXFavoritesManager::_stationFoundInCategory(pf::Notification* notification) {
    if (!notification) return;
    const pf::Value& info = notification->userInfo();
    auto stationID = KRXFavoriteValues::stringOf(info["stationID"]);
    auto title = KRXFavoriteValues::stringOf(info["title"]);
    auto category = KRXFavoriteValues::stringOf(info["category"]);
    // A notification without a category, or with neither station ID nor title to match by, is
    // ignored.
    if (!category || (!stationID && !title)) return;
    for (const auto& radio : radioFavorites()) {
        // Compares the exact class name, so favourites of derived classes, which radioFavorites()
        // also returns, are passed over.
        if (radio->className() != "KRXInternetRadioFavorite") continue;
        // Either match is enough: a favourite that has no station ID yet is found by its title and
        // then receives the ID.
        if (!((stationID && radio->stationID() == *stationID) || (title && radio->title() == *title))) continue;
        bool changed = false;
        if (radio->stationID().empty() && stationID) {
            radio->setStationID(*stationID);
            changed = true;
        }
        // Only gaps are filled; a category already set is kept.
        if ((!radio->category() || radio->category()->empty())) {
            radio->setCategory(category);
            changed = true;
        }
        if (changed) saveFavorites();
        // Stops at the first match, whether or not it needed completing.
        return;
    }
}

std::vector<pf::Ref<KRXInternetRadioFavorite>> KRXFavoritesManager::radioFavorites() const {
    std::vector<pf::Ref<KRXInternetRadioFavorite>> result;
    for (const auto& favorite : _favorites)
        if (auto radio = pf::dynamicCast<KRXInternetRadioFavorite>(favorite)) result.push_back(radio);
    return result;
}

std::vector<pf::Ref<KRXStoreFavorite>> KRXFavoritesManager::favoritesForType(int64_t itemType) const {
    std::vector<pf::Ref<KRXStoreFavorite>> result;
    // Both sides are normalised, so asking for 3 or for 25 returns the favourites of both types.
    const int64_t wanted = _normalizeItemType(itemType);
    for (const auto& favorite : _favorites)
        if (auto store = pf::dynamicCast<KRXStoreFavorite>(favorite); store && _normalizeItemType(store->itemType()) == wanted)
            result.push_back(store);
    return result;
}

std::vector<pf::Ref<KRXStoreFavorite>> KRXFavoritesManager::orderedFavoritesForType(int64_t itemType) const {
    // The sort setting applies to types 4 and 6 only; other types use mode 2, the user's own
    // order.
    const int64_t mode = (itemType == 4 || itemType == 6) ? KRXSettingsFacade::sharedInstance()->favoritesSortMode() : 2;
    return _orderedFavoritesForTypeOrderedBy(itemType, mode);
}

std::vector<pf::Ref<KRXStoreFavorite>> KRXFavoritesManager::_orderedFavoritesForTypeOrderedBy(int64_t itemType,
                                                                                               int64_t mode) const {
    std::vector<pf::Ref<KRXStoreFavorite>> favorites = favoritesForType(itemType);
    // Every order compares ties as equal and sorts stably, so equal keys keep list order.
    if (mode == 1) {
        std::stable_sort(favorites.begin(), favorites.end(), [](const auto& a, const auto& b) {
            return pf::localizedCaseInsensitiveCompare(a->title(), b->title()) < 0;
        });
    } else if (mode == 0) {
        // Each date is looked up once before sorting, not again in every comparison. Favourites
        // without such an episode get the distant past and so end up last, as newest comes first.
        std::vector<std::pair<pf::Date, pf::Ref<KRXStoreFavorite>>> keyed;
        for (auto& favorite : favorites)
            keyed.emplace_back(favorite->_dateOfMostRecentEpisodeWithBlueDot().value_or(pf::Date::distantPast()), favorite);
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
            return a.first.timeIntervalSinceReferenceDate() > b.first.timeIntervalSinceReferenceDate();
        });
        favorites.clear();
        for (auto& [date, favorite] : keyed) favorites.push_back(std::move(favorite));
    } else {
        // Ascending, so favourites still at 0, not placed yet, come before the numbered ones.
        std::stable_sort(favorites.begin(), favorites.end(),
                         [](const auto& a, const auto& b) { return a->userOrder() < b->userOrder(); });
    }
    return favorites;
}

uint32_t KRXFavoritesManager::_nextUserOrderForType(int64_t itemType) const {
    // Orders 1 and 4 give 5; gaps are not reused, and an empty list gives 1.
    uint32_t highest = 0;
    for (const auto& favorite : favoritesForType(itemType)) highest = std::max(highest, favorite->userOrder());
    return highest + 1;
}

void KRXFavoritesManager::sortModeChangedFromTo(int64_t oldMode, int64_t newMode) {
    // Switching to the user's own order starts from what the previous mode showed: if titles
    // sorted as A, B, C, they receive 1, 2, 3 and nothing moves on screen.
    if (newMode == 2) {
        for (int64_t type : {4, 6}) {
            // Numbered from 1: 0 is kept for "not placed yet".
            uint32_t position = 1;
            for (const auto& favorite : _orderedFavoritesForTypeOrderedBy(type, oldMode)) favorite->setUserOrder(position++);
        }
    }
    // Requested for every mode change, but delayed, so several quick changes share one write.
    setNeedsSave();
}

void KRXFavoritesManager::_loadRemovedItemIDs() {
    auto bytes = pf::readRegularFileNoFollow(removedFilePath(), kMaximumRemovedFileBytes);
    // Without a readable file the set stays empty and nothing is filtered.
    if (!bytes) return;
    pf::Value list = pf::propertyListWithData(*bytes);
    for (const pf::Value& id : list.arrayValue())
        if (id.isString()) _removedItemIDs.insert(id.stringValue());
}

void KRXFavoritesManager::_storeRemovedItemIDs() {
    pf::Value list = pf::Value::array();
    for (const auto& id : _removedItemIDs) list.append(id);
    auto bytes = pf::dataWithPropertyList(list, pf::PropertyListFormat::Binary);
    pf::Ref<pf::Error> error;
    // The directory must exist before the file can be written; both are open to the owner only. A
    // failure is just logged: the IDs still hold in memory for this run but may be missing after a
    // restart.
    if (!bytes || !pf::createDirectory(ourApplicationSupportPath(), true, &error, 0700) ||
        !pf::writeFileAtomically(removedFilePath(), *bytes, &error, 0600))
        _KRXForceLog(3, "GXLog", "Cannot keep the removed favorites: %@", error);
}

void KRXFavoritesManager::_forgetRemovedItemIDs(const std::set<std::string>& ids) {
    bool changed = false;
    // Loops over a copy, because sign-out passes _removedItemIDs itself and erasing from the set
    // being walked would invalidate the iteration.
    for (const auto& id : std::set<std::string>(ids)) changed |= _removedItemIDs.erase(id) > 0;
    if (changed) _storeRemovedItemIDs();
}
