/*
 * Keeps the account's podcast subscriptions as two lists guarded by _lock, the full stored records
 * and the shown ones, and mirrors them to a key-value store. Sign-in loads the lists and migrates
 * old podcast favourites behind a gate that holds other loads back; sign-out empties the lists and
 * raises the account generation, which asynchronous steps compare to drop late answers. Edits set
 * an in-flight status that queries answer from at once, then run one after another through _edits:
 * reload, change both lists, save, notify. Fetches reload the subscriptions, ask other services
 * and answer on the main thread.
 */
#include "podcasts/subscriptions/KRXPodcastManager.h"

#include "platform/base/Format.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXBookmarkService.h"
#include "platform/services/KRXDevice.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXMainThread.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "platform/store/QVAccount.h"
#include "platform/store/QVLookupItem.h"
#include "platform/store/QVLookupResponse.h"
#include "platform/store/RadioItemLookupRequestUtilities.h"
#include "podcasts/favorites/KRXFavoritesCatalogInterface.h"
#include "podcasts/favorites/KRXFavoritesManager.h"
#include "podcasts/favorites/KRXStoreFavorite.h"
#include "podcasts/kvstore/KRXKeyValueStore.h"
#include "podcasts/kvstore/KRXKeyValueStoreUtilities.h"
#include "podcasts/subscriptions/KRXPodcastFavorite.h"
#include "podcasts/subscriptions/KRXPodcastStations.h"
#include "podcasts/subscriptions/KRXPodcastStoreRequests.h"
#include "ui/core/foundation/GXThreadNotificationManager.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace {

constexpr const char* kLog = "PODCASTS";

std::mutex& sharedLock() {
    static std::mutex lock;
    return lock;
}

pf::Ref<KRXPodcastManager>& sharedSlot() {
    static pf::Ref<KRXPodcastManager>& shared = pf::neverDestroyed<KRXPodcastManager>();
    return shared;
}

std::optional<int64_t> numberOf(const pf::Value& value) {
    if (value.isNumber() && !value.isBool()) return value.intValue();
    return std::nullopt;
}

// A record the box shows: subscribed, with a store ID.
bool isShown(const pf::Value& record) {
    if (!record.isDictionary()) return false;
    auto pid = numberOf(record["podcastPID"]);
    return record["subscribed"].isNumber() && record["subscribed"].intValue() == 1 && pid && *pid != 0;
}

bool isTombstone(const pf::Value& record) {
    // Not the opposite of isShown: a record subscribed with ID 0, or one with no subscribed
    // number, is neither shown nor a tombstone.
    return record.isDictionary() && record["subscribed"].isNumber() && record["subscribed"].intValue() == 0;
}

pf::Value shownOf(const pf::Value& all) {
    pf::Value shown = pf::Value::array();
    for (const auto& record : all.arrayValue())
        if (isShown(record)) shown.append(record);
    return shown;
}

bool hasPID(const pf::Value& record, int64_t pid) {
    auto own = record.isDictionary() ? numberOf(record["podcastPID"]) : std::nullopt;
    return own && *own == pid;
}

std::optional<pf::Date> dateOf(const pf::Value& value) {
    if (value.isDate()) return value.dateValue();
    return std::nullopt;
}

// The text under which a stored value keeps its list: its "DataVersion" as text.
std::string versionTextOf(const pf::Value& value) {
    // The number 3 and the text "3" both name the list kept under "3".
    const pf::Value& version = value["DataVersion"];
    if (version.isString()) return version.stringValue();
    if (version.isNumber() && !version.isBool()) return std::to_string(version.intValue());
    return "";
}

std::optional<int64_t> versionNumberOf(const std::string& text) {
    int64_t number = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // The whole text has to be a number: "3" gives 3, while "3b" and an empty text give none.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return number;
}

// Loads and saves share this one resolver, so a conflict found by either is merged by the same
// rules.
KRXKeyValueStore::ConflictResolver subscriptionsResolver() {
    return [](const std::string& key, const pf::Value& yours, const pf::Value& theirs) {
        return KRXPodcastManager::_resolveSubscriptionsYoursTheirs(key, yours, theirs);
    };
}

void onMain(std::function<void()> block) { KRXPerformBlockOnMainThread(std::move(block)); }

}  // namespace

std::optional<int64_t> KRXPodcastItemIDNumber(const std::string& itemID) {
    const char* begin = itemID.data();
    const char* end = begin + itemID.size();
    // from_chars takes no leading plus, so one is skipped here: "+42" and "42" both give 42, while
    // "+", "42x" and a number too large for 64 bits give none.
    if (begin != end && *begin == '+') ++begin;
    int64_t number = 0;
    auto [stop, error] = std::from_chars(begin, end, number);
    if (begin == end || error != std::errc() || stop != end) return std::nullopt;
    return number;
}

std::set<int64_t> KRXPodcastItemIDNumbersFromFavorites(const std::vector<pf::Ref<KRXFavorite>>& favorites) {
    std::set<int64_t> numbers;
    for (const auto& favorite : favorites)
        if (favorite)
            if (auto number = KRXPodcastItemIDNumber(favorite->itemID())) numbers.insert(*number);
    return numbers;
}

// Gives null when the favourite is missing, its ID is no number or no feed can be found, and
// callers add nothing then. Both callers build the record before they take _lock, since finding
// the feed can mean asking for the podcast's page.
pf::Value KRXPodcastSubscriptionFromFavorite(const pf::Ref<KRXFavorite>& favorite) {
    if (!favorite) return {};
    auto number = KRXPodcastItemIDNumber(favorite->itemID());
    if (!number) return {};
    std::string feed;
    if (auto podcast = pf::dynamicCast<KRXPodcastFavorite>(favorite)) feed = podcast->podcastFeedURL().absoluteString();
    // A favourite read from its stored form knows no feed; its podcast's page does.
    if (feed.empty()) {
        pf::Value page = KRXPodcastPageForPodcastPID(*number);
        const pf::Value& url = page["items"][0]["podcast-feed-url"];
        if (url.isString()) feed = url.stringValue();
    }
    if (feed.empty()) return {};
    // One clock reading for the record, so a new one's update and touch times are equal.
    const pf::Date now = pf::Date::now();
    return pf::Value::dictionary({
        {"addedDate", favorite->dateAdded().value_or(now)},
        {"autoDownload", int64_t(1)},
        {"feedURL", feed},
        {"playbackNewestToOldest", int64_t(0)},
        {"podcastPID", *number},
        {"sortAscending", int64_t(0)},
        {"storeCollectionId", *number},
        {"subscribed", int64_t(1)},
        {"title", favorite->title()},
        {"updatedDate", now},
        {"authenticated", false},
        {"darkCount", int64_t(0)},
        {"lastTouchDate", now},
        {"updateInterval", int64_t(std::numeric_limits<uint32_t>::max())},
        {"darkEpisodes", pf::Value::array()},
    });
}

// Lifecycle -------------------------------------------------------------------------------------

pf::Ref<KRXPodcastManager> KRXPodcastManager::sharedInstance() {
    // Held through the whole set-up so that two first callers cannot make two managers. start runs
    // under it too, so what start runs on this thread must not ask for sharedInstance or
    // singleton: the mutex is not recursive.
    std::lock_guard guard(sharedLock());
    if (!sharedSlot()) {
        auto store = KRXKeyValueStore::initWithDomain(kDomain);
        // Nothing is put in the slot, so the next call tries again.
        if (!store) return nullptr;
        store->setUsesCompression(true);
        KRXKeyValueStoreUtilities::sharedInstance()->startMonitoringStore(store);
        sharedSlot() = pf::make<KRXPodcastManager>(store, KRXKeyValueStore::defaultStore());
        sharedSlot()->start();
    }
    return sharedSlot();
}

pf::Ref<KRXPodcastManager> KRXPodcastManager::singleton() {
    std::lock_guard guard(sharedLock());
    return sharedSlot();
}

void KRXPodcastManager::setSingleton(pf::Ref<KRXPodcastManager> manager) {
    std::lock_guard guard(sharedLock());
    sharedSlot() = std::move(manager);
}

KRXPodcastManager::KRXPodcastManager(pf::Ref<KRXKeyValueStore> store, pf::Ref<KRXKeyValueStore> defaultStore,
                                     pf::Ref<KRXKeyValueStoreUtilities> utilities)
    : _kvStore(std::move(store)),
      _defaultStore(std::move(defaultStore)),
      _utilities(utilities ? std::move(utilities) : KRXKeyValueStoreUtilities::sharedInstance()),
      _edits(pf::make<KRXOneAtATime>()) {}

KRXPodcastManager::~KRXPodcastManager() {
    for (const auto& observer : _observers) pf::NotificationCenter::defaultCenter()->removeObserver(observer.get());
}

void KRXPodcastManager::start() {
    auto center = pf::NotificationCenter::defaultCenter();
    // The observers hold the manager weakly; a strong reference would keep it alive, and its
    // destructor, which removes them, would never run.
    pf::Weak<KRXPodcastManager> weakThis(this);
    _observers.push_back(center->addObserverForNameObjectQueueUsingBlock(
        kKeyValueStoreAccountDidSignInNotification, _kvStore.get(), nullptr, [weakThis](pf::Notification*) {
            if (auto self = weakThis.strongRef()) self->_kvsStoreAccountDidSignIn();
        }));
    _observers.push_back(center->addObserverForNameObjectQueueUsingBlock(
        kKeyValueStoreAccountDidSignOutNotification, _kvStore.get(), nullptr, [weakThis](pf::Notification*) {
            if (auto self = weakThis.strongRef()) self->_kvsStoreAccountDidSignOut();
        }));
    // Checked after the observers are in place, so a sign-in cannot fall between the two. If both
    // report it, didAccountPreload turns the second away.
    if (hasActiveAccount()) _kvsStoreAccountDidSignIn();
}

bool KRXPodcastManager::hasActiveAccount() const { return _utilities->isKeyValueStoreAvailable(); }

void KRXPodcastManager::_kvsStoreAccountDidSignIn() { _preloadSubscriptions(); }

void KRXPodcastManager::_kvsStoreAccountDidSignOut() {
    // Raised before the lists are cleared. A late answer that takes _lock first is wiped below,
    // and one that takes it afterwards sees the new generation; the other way round it could
    // refill the cleared lists.
    ++_accountGeneration;
    {
        std::lock_guard guard(_lock);
        _krxSubscriptions = pf::Value::array();
        _allSubscriptions = pf::Value::array();
        _inflightSubscriptionStatus.clear();
        _holdingWrites = false;
    }
    // Releases the completions the gate still held. The edits among them find the old generation
    // and only call done, which lets _edits move on.
    setMigrating(false);
    setDidAccountPreload(false);
}

void KRXPodcastManager::_preloadSubscriptions() {
    if (!hasActiveAccount()) return;
    if (didAccountPreload()) {
        _KRXLog(5, kLog, "Attempted to _preloadSubscriptions but they've already been loaded");
        return;
    }
    setDidAccountPreload(true);
    // The gate shuts before the load begins, so loads asked for meanwhile wait for the migrated
    // list.
    setMigrating(true);
    // Whatever an earlier account still had in flight is dropped when it arrives. A sign-in notice
    // for the account already loaded changes nothing: it would drop this account's own first
    // load, and the gate it holds shut would never open.
    const uint64_t generation = ++_accountGeneration;
    pf::Ref<KRXPodcastManager> self(this);
    // Goes round the gate: _updateSubscriptionsFromKVSWithCompletion would park this completion
    // behind the very gate it is meant to open.
    _reallyUpdateSubscriptionsFromKVSWithCompletion([self, generation] { self->migrate(generation); });
}

// Migration -------------------------------------------------------------------------------------

void KRXPodcastManager::finishPreload() {
    // Counts only: the records name what the account listens to.
    _KRXLog(3, kKRXSystemLog, "podcasts: %lu subscriptions", (unsigned long)shownSubscriptions().count());
    // Opens the gate; completions parked meanwhile now run against the loaded list.
    setMigrating(false);
}

bool KRXPodcastManager::migratedValue(const pf::Value& stored) const {
    bool migrated = stored.boolValue();
    // On an internal build a preference can turn the answer either way; without one the stored
    // value stands.
    if (KRXDevice::runningAnInternalBuild())
        migrated = sharedDorvanePreferences()->boolForKeyDefaultValue("PodcastHasMigratedDataOverride", migrated);
    return migrated;
}

void KRXPodcastManager::migrate(uint64_t generation) {
    if (generation != accountGeneration()) return;
    if (migratedValue(_defaultStore->objectForKey(kMigratedKey))) {
        finishPreload();
        return;
    }
    pf::Ref<KRXPodcastManager> self(this);
    _defaultStore->objectForKeyOptionCompletionHandler(kMigratedKey, 1, [self, generation](pf::Value value, bool) {
        // The account may have changed while the store answered; the gate is then no longer this
        // migration's to open, so it just stops.
        if (generation != self->accountGeneration()) return;
        if (self->migratedValue(value)) {
            self->finishPreload();
            return;
        }
        // The favourites list belongs to the main thread.
        onMain([self, generation] {
            auto favorites = KRXFavoritesManager::sharedInstance();
            if (!favorites) {
                pf::DispatchQueue::global()->async([self, generation] { self->migrateFavorites(generation); });
                return;
            }
            // The walk starts once the favourites have been updated. It leaves the main thread,
            // because making a record can mean asking for a podcast's page.
            favorites->updateFromKeyValueStore([self, generation] {
                pf::DispatchQueue::global()->async([self, generation] { self->migrateFavorites(generation); });
            });
        });
    });
}

void KRXPodcastManager::migrateFavorites(uint64_t generation) {
    std::vector<pf::Ref<KRXFavorite>> podcasts;
    if (auto favorites = KRXFavoritesManager::sharedInstance())
        for (const auto& favorite : favorites->favoritesForType(KRXPodcastFavorite::kItemType)) podcasts.push_back(favorite);

    // Checked once, before the walk: two favourites of one podcast both become records.
    std::set<int64_t> wanted = KRXPodcastItemIDNumbersFromFavorites(podcasts);
    {
        // Leaves the podcasts the list does not show yet. With favourites 11, 12 and 12 and 11 in
        // the list, wanted is {12}, and both favourites of 12 pass the test in the loop.
        std::lock_guard guard(_lock);
        for (const auto& record : _krxSubscriptions.arrayValue())
            wanted.erase(numberOf(record["podcastPID"]).value_or(0));
    }
    pf::Value records = pf::Value::array();
    std::vector<pf::Ref<KRXFavorite>> added;
    for (const auto& favorite : podcasts) {
        auto number = KRXPodcastItemIDNumber(favorite->itemID());
        if (!number || !wanted.count(*number)) continue;
        pf::Value record = KRXPodcastSubscriptionFromFavorite(favorite);
        if (record.isNull()) continue;
        records.append(record);
        added.push_back(pf::make<KRXPodcastFavorite>(favorite->dictionaryRepresentation()));
    }

    pf::Ref<KRXPodcastManager> self(this);
    {
        // The generation is compared under the lock that sign-out clears the lists with, so an old
        // account's records cannot land in the next one's list. finishPreload is skipped then, as
        // the gate has passed to the sign-out or a newer preload.
        std::lock_guard guard(_lock);
        if (generation != accountGeneration()) {
            _KRXLog(5, kLog, "Dropped the migration of an account that has signed out");
            return;
        }
        for (const auto& record : records.arrayValue()) {
            _krxSubscriptions.append(record);
            _allSubscriptions.append(record);
        }
    }
    // The flag follows the list: a migration cut short is done again at the next sign-in.
    (void)_saveSubscriptionsToKVS([self, generation] {
        // Not reached when writes are held back, so the flag stays unset. The generation is
        // checked again because the save lands later.
        if (generation == self->accountGeneration()) self->_defaultStore->setObjectForKey(true, kMigratedKey);
    });
    _KRXLog(5, kLog, "Migrated %lu podcast favorites to subscriptions", (unsigned long)added.size());
    finishPreload();
    if (!added.empty()) post(KRXPodcastItemAddedNotification, added);
}

// Storage ---------------------------------------------------------------------------------------

bool KRXPodcastManager::isMigrating() const {
    std::lock_guard guard(_lock);
    return _migrating;
}

void KRXPodcastManager::setMigrating(bool migrating) {
    // Swapped out under the lock and run outside it, in the order they came, so a completion is
    // free to take _lock or load again.
    std::vector<std::function<void()>> released;
    {
        std::lock_guard guard(_lock);
        _migrating = migrating;
        if (!migrating) released = std::exchange(_migrationCompletionBlocks, {});
    }
    if (released.empty()) return;
    pf::DispatchQueue::global()->async([released] {
        for (const auto& completion : released) completion();
    });
}

void KRXPodcastManager::_updateSubscriptionsFromKVSWithCompletion(std::function<void()> completion) {
    // With the gate open this is a plain load. With it shut the completion waits and no second
    // load is made, as the preload fills the lists.
    if (!isMigrating()) return _reallyUpdateSubscriptionsFromKVSWithCompletion(std::move(completion));
    if (!completion) return;
    {
        std::lock_guard guard(_lock);
        // The gate may have opened since isMigrating was asked; a completion parked now would wait
        // for an opening that has already happened.
        if (_migrating) {
            _migrationCompletionBlocks.push_back(std::move(completion));
            return;
        }
    }
    pf::DispatchQueue::global()->async(std::move(completion));
}

void KRXPodcastManager::_reallyUpdateSubscriptionsFromKVSWithCompletion(std::function<void()> completion) {
    _KRXLog(5, kLog, "Starting %s", "-[KRXPodcastManager _reallyUpdateSubscriptionsFromKVSWithCompletion:]");
    // Taken before the request, so that the answer is matched to the account that asked.
    const uint64_t generation = accountGeneration();
    pf::Ref<KRXPodcastManager> self(this);
    _kvStore->objectForKeyOptionWithConflictResolverCompletionHandler(
        kSubscriptionsKey, 1, subscriptionsResolver(), [self, generation, completion](pf::Value value, bool) {
            // Anything but a dictionary counts as an empty store and empties both lists.
            const pf::Value stored = value.isDictionary() ? value : pf::Value::dictionary();
            const std::string version = versionTextOf(stored);
            // The list is read under the version the value itself names, so a value of a newer
            // version is still shown.
            pf::Value all = stored[version].isArray() ? stored[version] : pf::Value::array();
            pf::Value shown = shownOf(all);
            _KRXLog(5, kLog, "Unfiltered KVS Values for podcasts = %lu records", (unsigned long)all.count());
            const auto number = versionNumberOf(version);
            // A version above kDataVersion holds writes back, since a save would write the value
            // in this version's layout. The hold ends at sign-out or with the next load that finds
            // no newer version.
            const bool newer = number && *number > kDataVersion;
            {
                std::lock_guard guard(self->_lock);
                // An answer for an account that has gone since reaches no list.
                if (generation == self->accountGeneration()) {
                    if (newer && !self->_holdingWrites)
                        _KRXLog(3, kLog, "Podcast subscriptions are stored as version %@; changes stay on this box",
                                version);
                    // Flag and both lists change together, so a reader under the lock does not see
                    // parts of two loads.
                    self->_holdingWrites = newer;
                    self->_allSubscriptions = all;
                    self->_krxSubscriptions = shown;
                }
            }
            // Runs even when the answer was dropped, because waiting edits and fetches must
            // finish; they compare the generation themselves.
            if (completion) completion();
        });
}

// False means writes are held back and saved will not be called, so the caller has to do what
// should follow the save. True means only that the save was handed to the store.
bool KRXPodcastManager::_saveSubscriptionsToKVS(std::function<void()> saved) {
    pf::Value value;
    {
        std::lock_guard guard(_lock);
        if (_holdingWrites) return false;
        // The full list goes out, tombstones and other hidden records included; saving only the
        // shown ones would lose the unsubscriptions that other devices need to see.
        value = pf::Value::dictionary({{"DataVersion", kDataVersion}, {std::to_string(kDataVersion), _allSubscriptions}});
    }
    _kvStore->setObjectForKeyWithConflictResolverCompletionHandler(value, kSubscriptionsKey, subscriptionsResolver(),
                                                                   [saved](std::set<std::string>) {
                                                                       // The reported set is not looked at, so an edit
                                                                       // waiting for this save moves on whatever it holds.
                                                                       if (saved) saved();
                                                                   });
    return true;
}

bool KRXPodcastManager::isHoldingWrites() const {
    std::lock_guard guard(_lock);
    return _holdingWrites;
}

pf::Value KRXPodcastManager::_resolveSubscriptionsYoursTheirs(const std::string& key, const pf::Value& yours,
                                                             const pf::Value& theirs) {
    if (key != kSubscriptionsKey || !yours.isDictionary() || !theirs.isDictionary()) return theirs;
    const std::string listKey = std::to_string(kDataVersion);
    const pf::Value& mine = yours[listKey];
    const pf::Value& other = theirs[listKey];
    // Both sides need a list of this version. When theirs holds only another version's list, it is
    // kept untouched.
    if (!mine.isArray() || !other.isArray()) return theirs;
    _KRXLog(5, kLog, "Resolve Subscriptions, key=%@, yours=%lu, theirs=%lu", key, (unsigned long)mine.count(),
            (unsigned long)other.count());

    // Theirs first, in their order. For a feed both hold, theirs wins whole unless one side is an
    // unsubscription and ours is the later change: a removal (or a subscribe again after one)
    // must not be undone by the older record.
    pf::Value merged = pf::Value::array();
    // First place of each feed in theirs; emplace leaves it alone when the feed turns up again.
    // Records without a feed are kept but cannot be matched.
    std::map<std::string, size_t> placeOfFeed;
    for (const auto& record : other.arrayValue()) {
        if (record.isDictionary() && record["feedURL"].isString())
            placeOfFeed.emplace(record["feedURL"].stringValue(), merged.count());
        merged.append(record);
    }
    std::set<std::string> replaced;
    for (const auto& record : mine.arrayValue()) {
        if (!record.isDictionary() || !record["feedURL"].isString()) continue;
        const std::string& feed = record["feedURL"].stringValue();
        auto place = placeOfFeed.find(feed);
        // A feed only we hold is added at the end. It is not entered in placeOfFeed, so a second
        // record of ours for it is added too.
        if (place == placeOfFeed.end()) {
            merged.append(record);
            continue;
        }
        const pf::Value& theirsRecord = merged[place->second];
        // Once ours has won a feed, further records of ours for it are skipped. Two live records
        // leave theirs in place whatever their dates.
        if (replaced.count(feed) || (!isTombstone(record) && !isTombstone(theirsRecord))) continue;
        auto ours = dateOf(record["updatedDate"]), their = dateOf(theirsRecord["updatedDate"]);
        // Ours unsubscribed at 10:05 against theirs updated at 10:00 takes over its place; at 9:55
        // theirs stays, as it does on a tie or when ours has no date. A dated record of ours beats
        // an undated one.
        if (ours && (!their || *ours > *their)) {
            merged.setAt(place->second, record);
            replaced.insert(feed);
        }
    }
    // Starts from theirs so that its other entries, DataVersion among them, survive the merge.
    pf::Value result = theirs;
    result.setObjectForKey(merged, listKey);
    _KRXLog(5, kLog, "Finished Resolve with mergedDictionary=%lu records", (unsigned long)merged.count());
    return result;
}

// Editing ---------------------------------------------------------------------------------------

void KRXPodcastManager::endInflight(int64_t itemID, bool subscribing) {
    // After a subscribe and then an unsubscribe in quick succession the status is false: the end
    // of the subscribe finds false and leaves it, and the end of the unsubscribe removes it.
    std::lock_guard guard(_lock);
    auto found = _inflightSubscriptionStatus.find(itemID);
    if (found == _inflightSubscriptionStatus.end()) return;
    // The later of two opposite operations decides: each ends only its own status.
    if (found->second == subscribing) _inflightSubscriptionStatus.erase(found);
}

std::optional<int64_t> KRXPodcastManager::beginEdit(const pf::Ref<KRXFavorite>& favorite, bool subscribing) {
    auto store = pf::dynamicCast<KRXStoreFavorite>(favorite);
    // Refused edits leave no status behind, so the queries keep answering from the list.
    if (!hasActiveAccount() || !store || store->itemType() != KRXPodcastFavorite::kItemType) return std::nullopt;
    auto number = KRXPodcastItemIDNumber(favorite->itemID());
    if (!number) return std::nullopt;
    // From now on the queries answer from this status.
    std::lock_guard guard(_lock);
    // Overwrites an earlier edit's status. The queued jobs look at it again before they change a
    // list, so the last wish decides.
    _inflightSubscriptionStatus[*number] = subscribing;
    return number;
}

void KRXPodcastManager::finishEdit(const char* changeNotification, const pf::Ref<KRXFavorite>& favorite, int64_t pid,
                                   bool subscribing, uint64_t generation, const std::function<void()>& done) {
    // The next edit waits for this save to land, so that it reads the list with this change.
    bool saving = false;
    if (changeNotification) {
        // done passes to the save here; if writes are held back the save does not take it and it
        // is called below. Either way it is handed on once.
        saving = _saveSubscriptionsToKVS(done);
        post(changeNotification, {favorite});
    }
    // Ended only after the lists have changed, so the queries pass from the status to the list
    // without a gap. Another account's status for the same podcast is not touched.
    if (generation == accountGeneration()) endInflight(pid, subscribing);
    if (!saving) done();
}

void KRXPodcastManager::subscribe(const pf::Ref<KRXFavorite>& favorite) {
    auto number = beginEdit(favorite, true);
    if (!number) return;
    const int64_t pid = *number;
    // Taken when the edit is asked for, not when the job runs: an edit still waiting at sign-out
    // must not reach the next account.
    const uint64_t generation = accountGeneration();
    pf::Ref<KRXPodcastManager> self(this);
    _edits->run([self, favorite, pid, generation](std::function<void()> done) {
        self->_updateSubscriptionsFromKVSWithCompletion([self, favorite, pid, generation, done] {
            // Even a dropped edit has to call done, or _edits would hold back the ones after it.
            if (generation != self->accountGeneration()) return done();
            bool added = false;
            // Already subscribed: no record and no notification, but finishEdit still ends the
            // status.
            if (!self->_subscriptionForItemID(pid).isDictionary()) {
                pf::Value record = KRXPodcastSubscriptionFromFavorite(favorite);
                std::lock_guard guard(self->_lock);
                // The conditions are checked again under the lock, because a sign-out, another
                // load or an unsubscribe may have come while the record was being made.
                auto status = self->_inflightSubscriptionStatus.find(pid);
                if (!record.isNull() && generation == self->accountGeneration() &&
                    !self->_subscriptionForItemID(pid).isDictionary() &&
                    status != self->_inflightSubscriptionStatus.end() && status->second) {
                    // Subscribing again replaces the record the unsubscription left.
                    pf::Value all = pf::Value::array();
                    all.append(record);
                    for (const auto& kept : self->_allSubscriptions.arrayValue())
                        if (!(isTombstone(kept) && hasPID(kept, pid))) all.append(kept);
                    self->_allSubscriptions = all;
                    pf::Value shown = pf::Value::array();
                    shown.append(record);
                    for (const auto& kept : self->_krxSubscriptions.arrayValue()) shown.append(kept);
                    self->_krxSubscriptions = shown;
                    added = true;
                }
            }
            self->finishEdit(added ? KRXPodcastItemAddedNotification : nullptr, favorite, pid, true, generation, done);
        });
    });
}

void KRXPodcastManager::unsubscribe(const pf::Ref<KRXFavorite>& favorite) {
    auto number = beginEdit(favorite, false);
    if (!number) return;
    const int64_t pid = *number;
    const uint64_t generation = accountGeneration();
    pf::Ref<KRXPodcastManager> self(this);
    _edits->run([self, favorite, pid, generation](std::function<void()> done) {
        self->_updateSubscriptionsFromKVSWithCompletion([self, favorite, pid, generation, done] {
            if (generation != self->accountGeneration()) return done();
            bool removed = false;
            {
                std::lock_guard guard(self->_lock);
                auto status = self->_inflightSubscriptionStatus.find(pid);
                // If a subscribe and this unsubscribe were both waiting, the subscribe added
                // nothing and there is nothing to remove here either, so neither saves.
                if (self->_subscriptionForItemID(pid).isDictionary() && status != self->_inflightSubscriptionStatus.end() &&
                    !status->second) {
                    pf::Value shown = pf::Value::array();
                    for (const auto& kept : self->_krxSubscriptions.arrayValue())
                        if (!hasPID(kept, pid)) shown.append(kept);
                    self->_krxSubscriptions = shown;
                    // The record stays, unsubscribed and dated, so that the other devices' copies of
                    // it do not bring the subscription back.
                    pf::Value all = self->_allSubscriptions;
                    // The shown records of the podcast turn into tombstones, duplicates included.
                    // Hidden ones are passed over, so an older tombstone keeps its date.
                    for (size_t i = 0; i < all.count(); ++i) {
                        if (!isShown(all[i]) || !hasPID(all[i], pid)) continue;
                        pf::Value tombstone = all[i];
                        tombstone.setObjectForKey(int64_t(0), "subscribed");
                        // _resolveSubscriptionsYoursTheirs compares this date; with the old one
                        // the removal could lose to another device's copy.
                        tombstone.setObjectForKey(pf::Date::now(), "updatedDate");
                        all.setAt(i, tombstone);
                    }
                    self->_allSubscriptions = all;
                    removed = true;
                }
            }
            self->finishEdit(removed ? KRXPodcastItemRemovedNotification : nullptr, favorite, pid, false, generation, done);
        });
    });
}

void KRXPodcastManager::touchFavorite(const pf::Ref<KRXFavorite>& favorite) {
    if (!hasActiveAccount() || !favorite) return;
    auto number = KRXPodcastItemIDNumber(favorite->itemID());
    // Held to the end of the method. _subscriptionForItemID and _saveSubscriptionsToKVS take it
    // again on this thread, so _lock has to be recursive.
    std::lock_guard guard(_lock);
    pf::Value record = number ? _subscriptionForItemID(*number) : pf::Value();
    if (!record.isDictionary()) {
        _KRXLog(5, kLog, "Could not update touch timestamp for subscription: %@", favorite->title());
        return;
    }
    // Stored dates, as the other devices write them: the wall clock.
    const pf::Date now = pf::Date::now();
    auto last = dateOf(record["lastTouchDate"]);
    // A record touched within the threshold is left alone, which keeps repeated touches from each
    // causing a save. The absolute value lets a clock that was set back by more than the threshold
    // count as well; a record without a date is not touched.
    if (!last || std::abs(now.timeIntervalSinceDate(*last)) <= kTouchThresholdSeconds) return;
    // updatedDate stays as it was, so a touch carries no weight against an unsubscription in a
    // merge.
    record.setObjectForKey(now, "lastTouchDate");
    record.setObjectForKey(int64_t(0), "darkCount");
    // Both lists hold an entry for the podcast, so the first shown record in each is replaced.
    for (pf::Value* list : {&_krxSubscriptions, &_allSubscriptions}) {
        for (size_t i = 0; i < list->count(); ++i) {
            if (!isShown((*list)[i]) || !hasPID((*list)[i], *number)) continue;
            list->setAt(i, record);
            break;
        }
    }
    _KRXLog(5, kLog, "Touched KRX Subscriptions = %lu", (unsigned long)_krxSubscriptions.count());
    _KRXLog(5, kLog, "Touched All Subscriptions = %lu", (unsigned long)_allSubscriptions.count());
    (void)_saveSubscriptionsToKVS();
}

// Puts the shown records in the given order and tells whether some were not named in it; gives
// none when the account has changed. Favourites with no shown record are collected in missing.
std::optional<bool> KRXPodcastManager::_applyOrder(const std::vector<pf::Ref<KRXFavorite>>& order, uint64_t generation,
                                                   std::vector<pf::Ref<KRXFavorite>>& missing) {
    std::lock_guard guard(_lock);
    if (generation != accountGeneration()) return std::nullopt;
    // Hidden records have no place in the order; they are set aside and go back at the end of the
    // full list, since dropping them would lose the tombstones.
    pf::Value hidden = pf::Value::array();
    for (const auto& record : _allSubscriptions.arrayValue())
        if (!isShown(record)) hidden.append(record);
    // Keyed by the ID's text, which is what favourites carry. Of two records of one podcast the
    // later one is kept, so ordering also removes duplicates.
    std::map<std::string, pf::Value> byID;
    for (const auto& record : _krxSubscriptions.arrayValue())
        if (record.isDictionary()) byID[record["podcastPID"].description()] = record;

    pf::Value ordered = pf::Value::array();
    for (const auto& favorite : order) {
        if (!favorite) continue;
        auto found = byID.find(favorite->itemID());
        if (found != byID.end()) {
            ordered.append(found->second);
            byID.erase(found);
        } else {
            missing.push_back(favorite);
        }
    }
    // Shown records the order did not name (made on another device meanwhile) come first,
    // newest first; undated ones count as the oldest and ties keep the list's order.
    std::vector<pf::Value> rest;
    // Walks the list and not byID, whose text order would otherwise decide ties.
    for (const auto& record : _krxSubscriptions.arrayValue()) {
        if (!record.isDictionary()) continue;
        auto found = byID.find(record["podcastPID"].description());
        if (found == byID.end()) continue;
        rest.push_back(found->second);
        byID.erase(found);
    }
    // With 11, 12, 13 and 14 shown, the order 13, 11 and 14 added after 12, the result is 14, 12,
    // 13, 11.
    std::stable_sort(rest.begin(), rest.end(), [](const pf::Value& a, const pf::Value& b) {
        return dateOf(a["addedDate"]).value_or(pf::Date::distantPast()) >
               dateOf(b["addedDate"]).value_or(pf::Date::distantPast());
    });
    const bool leftOver = !rest.empty();
    pf::Value shown = pf::Value::array();
    for (const auto& record : rest) shown.append(record);
    for (const auto& record : ordered.arrayValue()) shown.append(record);
    pf::Value all = shown;
    for (const auto& record : hidden.arrayValue()) all.append(record);
    _krxSubscriptions = shown;
    _allSubscriptions = all;
    return leftOver;
}

void KRXPodcastManager::saveWithOrder(std::vector<pf::Ref<KRXFavorite>> order) {
    if (!hasActiveAccount()) return;
    const uint64_t generation = accountGeneration();
    pf::Ref<KRXPodcastManager> self(this);
    // Goes through _edits like a subscribe, so the reload inside comes after the earlier edits
    // have finished saving.
    _edits->run([self, order = std::move(order), generation](std::function<void()> done) {
        self->_updateSubscriptionsFromKVSWithCompletion([self, order, generation, done] {
            std::vector<pf::Ref<KRXFavorite>> missing;
            const std::optional<bool> leftOver = self->_applyOrder(order, generation, missing);
            if (!leftOver) return done();
            if (!missing.empty()) self->post(KRXPodcastItemRemovedNotification, missing);
            // The next edit waits for this save to land, as after a subscribe.
            const bool saving = self->_saveSubscriptionsToKVS(done);
            // The records placed in front were not in the caller's order, so listeners are told
            // that the list differs from it.
            if (*leftOver) self->postUpdated();
            if (!saving) done();
        });
    });
}

// Queries ---------------------------------------------------------------------------------------

pf::Value KRXPodcastManager::_subscriptionForItemID(int64_t itemID) const {
    // Also called with the lock already held, as in isSubscribedToItemID. The first match wins;
    // null when the podcast is not shown.
    std::lock_guard guard(_lock);
    for (const auto& record : _krxSubscriptions.arrayValue())
        if (hasPID(record, itemID)) return record;
    return {};
}

bool KRXPodcastManager::isSubscribedToItemID(int64_t itemID) {
    if (!hasActiveAccount()) return false;
    std::lock_guard guard(_lock);
    // A pending edit outranks the list, so a query right after an accepted subscribe already
    // answers true.
    auto status = _inflightSubscriptionStatus.find(itemID);
    if (status != _inflightSubscriptionStatus.end()) return status->second;
    return _subscriptionForItemID(itemID).isDictionary();
}

pf::Date KRXPodcastManager::subscribedDateForItemID(int64_t itemID) {
    if (!hasActiveAccount()) return pf::Date::distantFuture();
    std::lock_guard guard(_lock);
    auto status = _inflightSubscriptionStatus.find(itemID);
    // A pending subscribe has no record to date it yet, so the time of the call is given and two
    // calls can differ.
    if (status != _inflightSubscriptionStatus.end()) return status->second ? pf::Date::now() : pf::Date::distantFuture();
    return dateOf(_subscriptionForItemID(itemID)["addedDate"]).value_or(pf::Date::distantFuture());
}

pf::Value KRXPodcastManager::shownSubscriptions() const {
    std::lock_guard guard(_lock);
    return _krxSubscriptions;
}

pf::Value KRXPodcastManager::allSubscriptions() const {
    std::lock_guard guard(_lock);
    return _allSubscriptions;
}

bool KRXPodcastManager::hasInflightStatusForItemID(int64_t itemID) const {
    std::lock_guard guard(_lock);
    return _inflightSubscriptionStatus.count(itemID) != 0;
}

// Notifications ---------------------------------------------------------------------------------

void KRXPodcastManager::post(const char* name, const std::vector<pf::Ref<KRXFavorite>>& favorites) {
    pf::Value changed = pf::Value::array();
    for (const auto& favorite : favorites) changed.append(pf::Value(favorite));
    postNotificationOnMainThread(pf::make<pf::Notification>(
        name, pf::Ref<pf::Object>(this), pf::Value::dictionary({{KRXPodcastSubscriptionsChangedKey, changed}})));
}

void KRXPodcastManager::postUpdated() {
    postNotificationOnMainThread(
        pf::make<pf::Notification>(KRXPodcastSubscriptionsUpdatedNotification, pf::Ref<pf::Object>(this)));
}

// Fetches ---------------------------------------------------------------------------------------

namespace {

// Without an account a fetch answers its empty result on the main thread and asks nobody.
bool startFetch(bool hasAccount, const char* operation, std::function<void()> answerEmpty) {
    // False tells the caller to stop; the empty answer is already on its way if it gave a
    // completion.
    if (!hasAccount) {
        _KRXLog(5, kLog, "No user logged in; ignoring call to %s", operation);
        if (answerEmpty) onMain(std::move(answerEmpty));
        return false;
    }
    _KRXLog(5, kLog, "Starting %s", operation);
    return true;
}

std::vector<std::string> podcastIDsOf(const pf::Value& records, bool withoutZero) {
    std::vector<std::string> ids;
    for (const auto& record : records.arrayValue()) {
        auto pid = record.isDictionary() ? numberOf(record["podcastPID"]) : std::nullopt;
        if (!pid || (withoutZero && *pid == 0)) continue;
        ids.push_back(std::to_string(*pid));
    }
    return ids;
}

}  // namespace

void KRXPodcastManager::fetchSubscriptions(FavoritesCompletion completion) {
    static constexpr const char* kName = "-[KRXPodcastManager fetchSubscriptions:]";
    if (!startFetch(hasActiveAccount(), kName, completion ? std::function<void()>([completion] { completion({}); }) : nullptr))
        return;
    const uint64_t generation = accountGeneration();
    pf::Ref<KRXPodcastManager> self(this);
    _updateSubscriptionsFromKVSWithCompletion([self, completion, generation] {
        const pf::Value records = self->shownSubscriptions();
        _KRXLog(5, kLog, "Local Subscriptions = %lu", (unsigned long)records.count());
        const std::vector<std::string> ids = podcastIDsOf(records, false);
        KRXBookmarkService::sharedInstance()->synchronizeWithCompletion([self, completion, generation, ids] {
            pf::DispatchQueue::global()->async([self, completion, generation, ids] {
                KRXPodcastLookup::makeNonPersonalizedRequest(
                    ids, QVLookupKeyProfileProduct,
                    [self, completion, generation, ids](pf::Ref<QVLookupResponse> response, pf::Ref<pf::Error>) {
                        std::vector<pf::Ref<KRXPodcastFavorite>> result;
                        // A failed lookup or a changed account leaves the result empty; the
                        // completion is called all the same.
                        if (response && generation == self->accountGeneration()) {
                            // Indexed by ID so that the result follows the subscription order and
                            // not the response's. IDs the response lacks, or that are no podcasts,
                            // are left out.
                            std::map<std::string, pf::Ref<KRXPodcastFavorite>> byID;
                            for (const auto& item : response->allItems())
                                if (auto favorite = KRXPodcastFavorite::initWithStoreItem(item))
                                    byID[std::to_string(item->LumoraStoreIdentifier())] = favorite;
                            for (const auto& id : ids)
                                if (auto found = byID.find(id); found != byID.end()) result.push_back(found->second);
                        }
                        onMain([completion, result] {
                            _KRXLog(5, kLog, "Finish %s with = %lu", kName, (unsigned long)result.size());
                            if (completion) completion(result);
                        });
                    });
            });
        });
    });
}

void KRXPodcastManager::fetchSubscriptionImageUrls(ArtworkCompletion completion) {
    static constexpr const char* kName = "-[KRXPodcastManager fetchSubscriptionImageUrls:]";
    if (!startFetch(hasActiveAccount(), kName, completion ? std::function<void()>([completion] { completion({}); }) : nullptr))
        return;
    const uint64_t generation = accountGeneration();
    pf::Ref<KRXPodcastManager> self(this);
    _updateSubscriptionsFromKVSWithCompletion([self, completion, generation] {
        const std::vector<std::string> ids = podcastIDsOf(self->shownSubscriptions(), true);
        if (ids.empty()) {
            if (completion)
                onMain([completion] {
                    _KRXLog(5, kLog, "Finish %s with no image urls", kName);
                    completion({});
                });
            return;
        }
        KRXPodcastLookup::makeNonPersonalizedRequest(
            ids, kKRXLookupRequestArtworkProfileKey,
            [self, completion, generation](pf::Ref<QVLookupResponse> response, pf::Ref<pf::Error>) {
                // Items without artwork get no entry, so the map can be smaller than the list of
                // subscriptions.
                std::map<int64_t, std::string> urls;
                if (response && generation == self->accountGeneration())
                    for (const auto& item : response->allItems())
                        if (auto url = RadioItemLookupRequestUtilities::findArtworkWithClosestHeight(item->artwork(),
                                                                                                  kStationArtworkHeight))
                            urls[item->LumoraStoreIdentifier()] = *url;
                if (completion)
                    onMain([completion, urls] {
                        _KRXLog(5, kLog, "Finish %s with = %lu", kName, (unsigned long)urls.size());
                        completion(urls);
                    });
            });
    });
}

void KRXPodcastManager::fetchStations(ArrayCompletion completion) {
    static constexpr const char* kName = "-[KRXPodcastManager fetchStations:]";
    if (!startFetch(hasActiveAccount(), kName, completion ? std::function<void()>([completion] { completion(pf::Value::array()); }) : nullptr))
        return;
    const uint64_t generation = accountGeneration();
    pf::Ref<KRXPodcastManager> self(this);
    _kvStore->objectForKeyOptionCompletionHandler(kStationsKey, 1, [self, completion, generation](pf::Value value, bool) {
        std::vector<pf::Value> stations;
        if (value.isDictionary()) {
            for (const auto& station : value["2"].arrayValue()) stations.push_back(station);
            // Highest "sortOrder" first; ties keep the stored order.
            std::stable_sort(stations.begin(), stations.end(), [](const pf::Value& a, const pf::Value& b) {
                return a["sortOrder"].doubleValue() > b["sortOrder"].doubleValue();
            });
        } else {
            _KRXLog(4, kLog, "Station data stored in KVS expected to be a PFDictionary");
        }
        if (!completion) return;
        pf::Value result = pf::Value::array();
        for (const auto& station : stations) result.append(station);
        // The stations wait for the subscriptions to be reloaded, or for the gate to open, so the
        // lists are up to date when the caller gets them.
        self->_updateSubscriptionsFromKVSWithCompletion([self, completion, generation, result] {
            pf::Value answer = generation == self->accountGeneration() ? result : pf::Value::array();
            onMain([completion, answer] {
                _KRXLog(5, kLog, "Finished %s with = %lu stations", kName, (unsigned long)answer.count());
                completion(answer);
            });
        });
    });
}

void KRXPodcastManager::fetchSubscriptionsForStationCompletionBlock(const pf::Value& station, ArrayCompletion completion) {
    static constexpr const char* kName = "-[KRXPodcastManager fetchSubscriptionsForStation:completionBlock:]";
    if (!startFetch(hasActiveAccount(), kName, completion ? std::function<void()>([completion] { completion(pf::Value::array()); }) : nullptr))
        return;
    const uint64_t generation = accountGeneration();
    pf::Ref<KRXPodcastManager> self(this);
    _updateSubscriptionsFromKVSWithCompletion([self, station, completion, generation] {
        const pf::Value records = self->shownSubscriptions();
        KRXBookmarkService::sharedInstance()->synchronizeWithCompletion([self, station, completion, generation, records] {
            pf::DispatchQueue::global()->async([self, station, completion, generation, records] {
                pf::Value episodes = KRXPodcastStations::episodesOfStation(station, records, KRXPodcastStations::storeSources());
                // Checked last, so a sign-out during the sync or the gathering gives an empty
                // answer.
                if (generation != self->accountGeneration()) episodes = pf::Value::array();
                if (!completion) return;
                onMain([station, completion, episodes] {
                    _KRXLog(5, kLog, "Finished %s with station = %@ subscriptions = %lu", kName, station["title"],
                            (unsigned long)episodes.count());
                    completion(episodes);
                });
            });
        });
    });
}
