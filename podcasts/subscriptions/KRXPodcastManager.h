#pragma once

#include "platform/base/Date.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "podcasts/kvstore/KRXOneAtATime.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

class KRXFavorite;
class KRXKeyValueStore;
class KRXKeyValueStoreUtilities;
class KRXPodcastFavorite;

inline constexpr const char* KRXPodcastItemAddedNotification = "KRXPodcastItemAddedNotification";
inline constexpr const char* KRXPodcastItemRemovedNotification = "KRXPodcastItemRemovedNotification";
inline constexpr const char* KRXPodcastSubscriptionsUpdatedNotification = "KRXPodcastSubscriptionsUpdatedNotification";
inline constexpr const char* KRXPodcastSubscriptionsChangedKey = "KRXPodcastSubscriptionsChangedKey";
inline constexpr const char* KRXPodcastStationEpisodeFavoriteKey = "KRXPodcastStationEpisodeFavoriteKey";
inline constexpr const char* KRXPodcastStationPlaylistKey = "KRXPodcastStationPlaylistKey";

// The podcast subscriptions of the signed-in store account: one list of records in the podcast
// key-value store, shared with the account's other devices. Every edit writes the whole list.
// State is guarded by one re-entrant lock; the steps after a store read run on the global queue;
// completions and notifications arrive on the main thread.
class KRXPodcastManager final : public pf::Object {
public:
    static constexpr const char* kDomain = "com.zelto.podcasts";
    static constexpr const char* kSubscriptionsKey = "podcastSubscriptions-2012-09-04";
    static constexpr const char* kStationsKey = "playlists-10";
    static constexpr const char* kMigratedKey = "KRXHasMigratedPodcastFavoritesToSubscriptions";
    static constexpr int64_t kDataVersion = 2;
    static constexpr double kTouchThresholdSeconds = 60;
    static constexpr int64_t kStationArtworkHeight = 450;

    // The shared manager, made (with its monitored store) on first use.
    static pf::Ref<KRXPodcastManager> sharedInstance();
    // The shared manager if there is one; never makes it.
    static pf::Ref<KRXPodcastManager> singleton();
    static void setSingleton(pf::Ref<KRXPodcastManager> manager);

    // `store`: the podcast store; `defaultStore`: the one that keeps the migration flag and the
    // favourites; `utilities`: the account binding that monitors `store` (the shared one when
    // null). Nothing happens until start().
    KRXPodcastManager(pf::Ref<KRXKeyValueStore> store, pf::Ref<KRXKeyValueStore> defaultStore,
                      pf::Ref<KRXKeyValueStoreUtilities> utilities = nullptr);
    // Observes the store's sign-in and sign-out, and loads at once when an account is active.
    void start();

    void subscribe(const pf::Ref<KRXFavorite>& favorite);
    void unsubscribe(const pf::Ref<KRXFavorite>& favorite);
    void touchFavorite(const pf::Ref<KRXFavorite>& favorite);
    void saveWithOrder(std::vector<pf::Ref<KRXFavorite>> order);
    bool isSubscribedToItemID(int64_t itemID);
    pf::Date subscribedDateForItemID(int64_t itemID);

    using FavoritesCompletion = std::function<void(std::vector<pf::Ref<KRXPodcastFavorite>>)>;
    using ArtworkCompletion = std::function<void(std::map<int64_t, std::string>)>;
    using ArrayCompletion = std::function<void(pf::Value)>;
    void fetchSubscriptions(FavoritesCompletion completion);
    void fetchSubscriptionImageUrls(ArtworkCompletion completion);
    void fetchStations(ArrayCompletion completion);
    void fetchSubscriptionsForStationCompletionBlock(const pf::Value& station, ArrayCompletion completion);

    bool isMigrating() const;
    void setMigrating(bool migrating);
    bool didAccountPreload() const { return _didAccountPreload.load(); }
    void setDidAccountPreload(bool loaded) { _didAccountPreload.store(loaded); }

    // Copies of the lists, for the screens' tools and the tests.
    pf::Value shownSubscriptions() const;
    pf::Value allSubscriptions() const;
    bool hasInflightStatusForItemID(int64_t itemID) const;
    // Whether edits are kept in memory only (the service holds a newer list format).
    bool isHoldingWrites() const;
    // One more at each sign-out and at each sign-in that starts a load.
    uint64_t accountGeneration() const { return _accountGeneration.load(); }

    // The merge of the box's list (yours) with the service's (theirs).
    static pf::Value _resolveSubscriptionsYoursTheirs(const std::string& key, const pf::Value& yours, const pf::Value& theirs);

    void _kvsStoreAccountDidSignIn();
    void _kvsStoreAccountDidSignOut();
    void _preloadSubscriptions();
    // Waits for a running migration; `completion` runs on the global queue.
    void _updateSubscriptionsFromKVSWithCompletion(std::function<void()> completion);
    void _reallyUpdateSubscriptionsFromKVSWithCompletion(std::function<void()> completion);
    // `saved` (optional) runs once the store has answered the write, on the global queue.
    // False (and nothing written) while writes are held.
    bool _saveSubscriptionsToKVS(std::function<void()> saved = {});
    pf::Value _subscriptionForItemID(int64_t itemID) const;

private:
    ~KRXPodcastManager() override;

    // Whether the store is bound to a signed-in account: the store's own account, which its
    // sign-in and sign-out notices follow, not the account store's, which runs ahead of them.
    bool hasActiveAccount() const;
    void migrate(uint64_t generation);
    void migrateFavorites(uint64_t generation);
    // Ends the first load after sign-in: opens the gate for the readers that waited.
    void finishPreload();
    bool migratedValue(const pf::Value& stored) const;
    void post(const char* name, const std::vector<pf::Ref<KRXFavorite>>& favorites);
    void postUpdated();
    // The podcast's number when the edit may go ahead, with its in-flight status set.
    std::optional<int64_t> beginEdit(const pf::Ref<KRXFavorite>& favorite, bool subscribing);
    void endInflight(int64_t itemID, bool subscribing);
    // Puts the shown records in the order given (ones it does not name first, newest first) and
    // answers whether there were such; none when the account has changed since `generation`.
    // Favourites of the order that name no record go to `missing`.
    std::optional<bool> _applyOrder(const std::vector<pf::Ref<KRXFavorite>>& order, uint64_t generation,
                                    std::vector<pf::Ref<KRXFavorite>>& missing);
    // An edit's end: a change (`changeNotification` set) is saved and posted; the in-flight status
    // ends; `done` runs once the save has landed, or at once without one.
    void finishEdit(const char* changeNotification, const pf::Ref<KRXFavorite>& favorite, int64_t pid, bool subscribing,
                    uint64_t generation, const std::function<void()>& done);

    const pf::Ref<KRXKeyValueStore> _kvStore;
    const pf::Ref<KRXKeyValueStore> _defaultStore;
    const pf::Ref<KRXKeyValueStoreUtilities> _utilities;
    mutable std::recursive_mutex _lock;
    pf::Value _krxSubscriptions = pf::Value::array();
    pf::Value _allSubscriptions = pf::Value::array();
    std::map<int64_t, bool> _inflightSubscriptionStatus;
    std::vector<std::function<void()>> _migrationCompletionBlocks;
    // Subscribes, unsubscribes and reorders, one at a time: each reads the stored list, changes it
    // and saves it, and the next reads only once that save has landed, or it would read the list
    // without the change and take it back.
    const pf::Ref<KRXOneAtATime> _edits;
    bool _migrating = false;
    bool _holdingWrites = false;
    std::atomic<bool> _didAccountPreload{false};
    std::atomic<uint64_t> _accountGeneration{0};
    std::vector<pf::Ref<pf::Object>> _observers;
};

// The item-ID number of a favourite's item ID: a plain decimal integer, else none.
std::optional<int64_t> KRXPodcastItemIDNumber(const std::string& itemID);
// The record a favourite subscribes with; null without a feed URL. For a favourite that is not a
// podcast favourite it asks the store for the podcast's page, which may block up to 13.37 s.
pf::Value KRXPodcastSubscriptionFromFavorite(const pf::Ref<KRXFavorite>& favorite);
std::set<int64_t> KRXPodcastItemIDNumbersFromFavorites(const std::vector<pf::Ref<KRXFavorite>>& favorites);
