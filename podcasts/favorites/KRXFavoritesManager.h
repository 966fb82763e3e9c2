#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "podcasts/kvstore/KRXKeyValueStore.h"

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

class KRXFavorite;
class KRXStoreFavorite;
class KRXInternetRadioFavorite;
namespace pf {
class Notification;
class Timer;
}  // namespace pf

inline constexpr const char* KRXFavoriteItemInsertedNotification = "KRXFavoriteItemInsertedNotification";
inline constexpr const char* KRXFavoriteItemRemovedNotification = "KRXFavoriteItemRemovedNotification";
inline constexpr const char* KRXFavoriteNotificationFavoriteKey = "KRXFavoriteNotificationFavoriteKey";

// Merges two stored favourites lists by item ID: all of yours, then those only theirs has, less
// the ones this box's user removed. Used with every write and synchronising read of "favorites".
pf::Value KRXFavoritesConflictResolver(const std::string& key, const pf::Value& yours, const pf::Value& theirs,
                                       const std::set<std::string>& removedItemIDs = {});

// Owns the user's favourites list, in the order they were added. The list is one value, the array
// of the favourites' dictionaries under "favorites" of the key-value store, kept in step with the
// key-value service. Everything here runs on the main thread; results of the store arrive on a
// global queue and are moved there.
//
// The item IDs the user removed are kept in a local file, so that a removal is not undone by a
// merge with another box's list that still holds it; an ID leaves that set when the user saves it
// again or when a list read from the service no longer holds it.
class KRXFavoritesManager final : public pf::Object {
public:
    static constexpr const char* kFavoritesKey = "favorites";
    static constexpr double kSaveDelay = 30;
    static constexpr const char* kRemovedFileName = "FavoritesRemoved.plist";

    // The installed shared manager, or null before start-up made it.
    static pf::Ref<KRXFavoritesManager> sharedInstance() { return singleton(); }
    static pf::Ref<KRXFavoritesManager> singleton();
    static void setSingleton(pf::Ref<KRXFavoritesManager> manager);
    // Makes the shared manager on the default store (once).
    static void start();

    // Reads the stored list (waiting for it) and starts following the store's account.
    explicit KRXFavoritesManager(pf::Ref<KRXKeyValueStore> store);

    std::vector<pf::Ref<KRXFavorite>> favorites() const;
    pf::Ref<KRXFavorite> favoriteForItemID(const std::string& itemID) const;
    bool favoriteExistsForItemID(const std::string& itemID) const;
    void saveFavorite(const pf::Ref<KRXFavorite>& favorite);
    void removeFavorite(const pf::Ref<KRXFavorite>& favorite);
    void removeFavorites(const std::vector<pf::Ref<KRXFavorite>>& favorites);
    void saveFavorites();
    void setNeedsSave();
    bool hasPendingSave() const { return _saveTimer != nullptr; }
    void updateFromKeyValueStore(std::function<void()> completion);

    std::vector<pf::Ref<KRXInternetRadioFavorite>> radioFavorites() const;
    std::vector<pf::Ref<KRXStoreFavorite>> favoritesForType(int64_t itemType) const;
    std::vector<pf::Ref<KRXStoreFavorite>> orderedFavoritesForType(int64_t itemType) const;
    std::vector<pf::Ref<KRXStoreFavorite>> _orderedFavoritesForTypeOrderedBy(int64_t itemType, int64_t mode) const;
    uint32_t _nextUserOrderForType(int64_t itemType) const;
    void sortModeChangedFromTo(int64_t oldMode, int64_t newMode);
    static int64_t _normalizeItemType(int64_t itemType) { return itemType == 25 ? 3 : itemType; }

    // While the stored list cannot be read, nothing is written over it.
    bool isHoldingUnreadableList() const { return _holdingUnreadable; }
    const std::set<std::string>& removedItemIDs() const { return _removedItemIDs; }
    // The resolver over the removals known now.
    KRXKeyValueStore::ConflictResolver conflictResolver() const;
    // Called on the main thread after each write of the list the store has finished (and the
    // re-read of a merged write); for whoever must know the list is down.
    void setWriteObserver(std::function<void()> observer) { _writeObserver = std::move(observer); }

private:
    ~KRXFavoritesManager() override;

    void _loadFavorites();
    void _saveFavorites();
    void _removeFavorites(const std::vector<pf::Ref<KRXFavorite>>& favorites);
    void _updateFromKeyValueStoreIfAvailable(std::function<void()> completion);
    void _updateFromKeyValueStoreInternal(std::function<void()> completion);
    // objects, unreadable: one read of "favorites"; answers whether the list may be used.
    void _takeStoredValue(const pf::Value& objects, const std::set<std::string>& unreadable, bool fromService);
    void _updateFavoritesFromDictionaryRepresentations(const pf::Value& value);
    void _keyValueStoreIsAvailable(pf::Notification* notification);
    void _keyValueStoreAccountDidSignOut(pf::Notification* notification);
    void _musicStoreItemAcquired(pf::Notification* notification);
    void _stationFoundInCategory(pf::Notification* notification);
    bool _refuseWhileHolding();

    std::vector<pf::Ref<KRXFavorite>> _favoritesFromValue(const pf::Value& value) const;
    void _postInserted(const pf::Ref<KRXFavorite>& favorite);
    void _loadRemovedItemIDs();
    void _storeRemovedItemIDs();
    void _forgetRemovedItemIDs(const std::set<std::string>& ids);

    const pf::Ref<KRXKeyValueStore> _store;
    std::vector<pf::Ref<KRXFavorite>> _favorites;
    pf::Ref<pf::Timer> _saveTimer;
    bool _holdingUnreadable = false;
    bool _holdLogged = false;
    std::set<std::string> _removedItemIDs;
    std::function<void()> _writeObserver;
    // Counts the writes started: only the latest takes the merged list back, and a read from the
    // service that a write overtook takes nothing.
    uint64_t _saveGeneration = 0;
};
