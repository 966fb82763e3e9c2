/*
 * Takes the podcast manager through its life against a scripted store: first load, edits,
 * ordering, touches, migration and sign-out. A test usually signs in, writes a list as another
 * device, starts the manager, makes an edit and waits for it to settle. It then compares up to
 * three lists: the one shown, the full one that also keeps unsubscribed records, and the one
 * stored at the service. The stored list can lag behind a settled edit, so it is waited for
 * separately. Announcements are collected as text, "+1001 " for an addition, "-1001 " for a
 * removal and "updated" for a new order.
 */
#include "platform/base/Strings.h"
#include "platform/foundation/Thread.h"

#include <algorithm>
#include <atomic>
#include "platform/services/KRXBookmarkService.h"
#include "podcasts/favorites/KRXFavoritesManager.h"
#include "tests/podcasts/PodcastTestSupport.h"
#include "tests/ui/doubles/ManualClockScope.h"

using namespace podtest;

namespace {

// Added and last touched share one date, so a test sets both with one number. The dark count
// starts at 3 so that a reset to 0 can be seen. With 0 for subscribed, the record is in the list
// but not shown.
pf::Value record(int64_t pid, const std::string& feed, double addedSince1970, int64_t subscribed = 1) {
    return pf::Value::dictionary({{"podcastPID", pid},
                                  {"feedURL", feed},
                                  {"subscribed", subscribed},
                                  {"title", "P" + std::to_string(pid)},
                                  {"addedDate", pf::Date::dateWithTimeIntervalSince1970(addedSince1970)},
                                  {"lastTouchDate", pf::Date::dateWithTimeIntervalSince1970(addedSince1970)},
                                  {"darkCount", 3}});
}

// Raises the log level for each test, because several tests look for lines in the log or print it
// when a wait fails.
class KRXPodcastManagerTest : public PodcastManagerTest {
protected:
    void SetUp() override {
        PodcastManagerTest::SetUp();
        level = KRXLogLevel();
        KRXLogSetLevel(6);
        KRXLogEnableComponent("PODCASTS");
    }
    void TearDown() override {
        // The base is torn down first, so whatever it logs still comes out at the raised level;
        // only then is the old level put back.
        PodcastManagerTest::TearDown();
        KRXLogSetLevel(level);
    }
    int level = 3;
};

TEST_F(KRXPodcastManagerTest, AFavouriteBecomesAFullRecordStoredUnderVersionTwo) {
    makeReadyManager();
    manager->subscribe(podcastFavorite("1001", "Morning"));
    ASSERT_TRUE(waitUntilSettled(1001));
    ASSERT_EQ(shownIDs(), (std::vector<int64_t>{1001}));
    // Settling concerns the manager's own list. The save reaches the service on its own time, so
    // this has to be waited for as well.
    ASSERT_TRUE(spinUntil([this] { return storedList()["2"].count() == 1; })) << allLogText();
    const pf::Value stored = storedList();
    ASSERT_TRUE(stored.isDictionary()) << allLogText();
    EXPECT_EQ(stored["DataVersion"], pf::Value(int64_t(2)));
    ASSERT_EQ(stored["2"].count(), 1u);
    const pf::Value r = stored["2"][0];
    // The twelve values and three dates checked below make up these fifteen fields, so the count
    // rules out any extra one.
    EXPECT_EQ(r.dictionaryValue().size(), 15u) << r.description();
    EXPECT_EQ(r["feedURL"], pf::Value(feed("1001")));
    EXPECT_EQ(r["podcastPID"], pf::Value(int64_t(1001)));
    EXPECT_EQ(r["storeCollectionId"], pf::Value(int64_t(1001)));
    EXPECT_EQ(r["title"], pf::Value("Morning"));
    // The type is checked apart from the value, because the flags are not stored alike:
    // autoDownload and subscribed are integers, authenticated is a boolean.
    EXPECT_TRUE(r["autoDownload"].isInteger());
    EXPECT_EQ(r["autoDownload"].intValue(), 1);
    EXPECT_TRUE(r["authenticated"].isBool());
    EXPECT_FALSE(r["authenticated"].boolValue());
    EXPECT_TRUE(r["subscribed"].isInteger());
    EXPECT_EQ(r["subscribed"].intValue(), 1);
    // This is 2^32 - 1, too large for a signed 32-bit integer, so it has to be kept and compared
    // as 64 bits.
    EXPECT_EQ(r["updateInterval"], pf::Value(int64_t(4294967295)));
    EXPECT_EQ(r["darkCount"], pf::Value(int64_t(0)));
    EXPECT_EQ(r["darkEpisodes"], pf::Value::array());
    EXPECT_EQ(r["playbackNewestToOldest"], pf::Value(int64_t(0)));
    EXPECT_EQ(r["sortAscending"], pf::Value(int64_t(0)));
    for (const char* date : {"addedDate", "updatedDate", "lastTouchDate"}) EXPECT_TRUE(r[date].isDate()) << date;
    EXPECT_EQ(store.requestsTo("/viewPodcast?id=1001").size(), 1u);
    EXPECT_EQ(postsSoFar(), (std::vector<std::string>{"+1001 "}));
    // Subscribing again changes nothing and posts nothing.
    manager->subscribe(podcastFavorite("1001", "Morning"));
    ASSERT_TRUE(waitUntilSettled(1001));
    EXPECT_EQ(manager->allSubscriptions().count(), 1u);
    EXPECT_EQ(postsSoFar().size(), 1u);
}

TEST_F(KRXPodcastManagerTest, SubscriptionsMadeOneRightAfterAnotherAreAllKept) {
    // Each edit reads the stored list before it adds to it; a read answered before the last
    // edit's save has landed must not take that edit back.
    pf::Value podcasts = scripted["podcasts"];
    // Adds the two further podcasts to the script, so that the store can answer for all four ids.
    for (const char* id : {"1003", "1004"}) podcasts.setObjectForKey(podcast(id, feed(id)), id);
    scripted.setObjectForKey(podcasts, "podcasts");
    store.setScript(scripted);
    makeReadyManager();
    // Nothing is waited for between the calls, so later edits are made while earlier ones may
    // still be under way.
    for (const char* id : {"1001", "1002", "1003", "1004"}) manager->subscribe(podcastFavorite(id));
    for (int64_t id : {1001, 1002, 1003, 1004}) ASSERT_TRUE(waitUntilSettled(id)) << id;
    std::vector<int64_t> shown = shownIDs();
    // Sorted because the test is about losing records, not about their order.
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (std::vector<int64_t>{1001, 1002, 1003, 1004})) << allLogText();
    ASSERT_TRUE(spinUntil([this] { return storedList()["2"].count() == 4; })) << storedList().description();
}

TEST_F(KRXPodcastManagerTest, AVersionWrittenAsTextReadsTheSame) {
    signIn();
    // The version is passed as the text "2" instead of a number. The second record has subscribed
    // 0, so the full list counts two while the shown list, and the number in the log line, count
    // one.
    writeAsOtherDevice(KRXPodcastManager::kSubscriptionsKey,
                       listOf({record(1001, feed("1001"), 1.7e9), record(1002, feed("1002"), 1.7e9, 0)}, pf::Value("2")));
    startManager();
    EXPECT_EQ(shownIDs(), (std::vector<int64_t>{1001}));
    EXPECT_EQ(manager->allSubscriptions().count(), 2u);
    EXPECT_NE(allLogText().find("podcasts: 1 subscriptions"), std::string::npos) << allLogText();
}

TEST_F(KRXPodcastManagerTest, PendingEditsAnswerTheQueriesAndTheLaterOfTwoOppositeOnesDecides) {
    // The clock stands still, so the date given to the edit can be compared for equality with the
    // present time further down.
    ManualClockScope clock;
    makeReadyManager();
    // Reads wait at the service until released, so both edits stay pending.
    scripted.setObjectForKey(pf::Value::array({pf::Value::dictionary({{"hold", "read"}})}), "kvs-getall");
    store.setScript(scripted);
    auto favorite = podcastFavorite("1001");
    manager->subscribe(favorite);
    // The read is still held, so no record exists yet; the answer can only come from the waiting
    // edit.
    EXPECT_TRUE(manager->isSubscribedToItemID(1001));
    EXPECT_EQ(manager->subscribedDateForItemID(1001), pf::Date::now());
    manager->unsubscribe(favorite);
    EXPECT_FALSE(manager->isSubscribedToItemID(1001));
    // The distant future stands for "not subscribed", so callers get a date either way.
    EXPECT_EQ(manager->subscribedDateForItemID(1001), pf::Date::distantFuture());
    store.release("read");
    ASSERT_TRUE(waitUntilSettled(1001));
    // Once both edits have run, the pair cancels out: nothing is shown and nothing was announced,
    // not even an addition followed by a removal.
    EXPECT_TRUE(manager->shownSubscriptions().arrayValue().empty());
    EXPECT_FALSE(manager->isSubscribedToItemID(1001));
    EXPECT_TRUE(postsSoFar().empty());
}

// The box starts signed in: the account store has its account before the key-value stores'
// binding has looked at it, and the default store, the podcast store and the manager are all made
// in one turn of the main loop. The binding's first look then tells the podcast store's owners
// that the account signed in; or a sign-in notice comes again while the first load is out. Either
// way the first load opens the gate, and an edit, which waits at the gate, lands.
TEST_F(KRXPodcastManagerTest, TheFirstLoadOfABoxThatStartsSignedInOpensTheGate) {
    const struct {
        const char* name;
        bool freshBinding;  // else the binding has the account, and its notice comes again
    } cases[] = {{"the binding's first look comes after the manager", true},
                 {"a second sign-in notice during the first load", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Stays null in the second case, which is why later uses check it first.
        pf::Ref<KRXKeyValueStoreUtilities> binding;
        if (c.freshBinding) {
            QVAccountStore::defaultStore()->setActiveAccount(pf::make<QVAccount>("anna@example.com", 1));
            // Set by hand, because this case does not go through signIn().
            signedIn = true;
            binding = pf::make<KRXKeyValueStoreUtilities>();
            binding->startMonitoringStore(defaults);
            binding->startMonitoringStore(kvs);
        } else {
            signIn();
        }
        // Made in the same turn as the account and the bindings above. Spinning the loop before
        // this point would let the binding's first look come too early and miss the case.
        manager = pf::make<KRXPodcastManager>(kvs, defaults, binding);
        KRXPodcastManager::setSingleton(manager);
        manager->start();
        // Posted straight after the start, with no spinning in between, so that the first load is
        // still out when the notice arrives.
        if (!c.freshBinding)
            pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kKeyValueStoreAccountDidSignInNotification,
                                                                                kvs.get());
        ASSERT_TRUE(spinUntil([this] { return manager->didAccountPreload() && !manager->isMigrating(); })) << allLogText();
        // No longer migrating does not by itself mean that the migration succeeded, since a
        // sign-out ends it too. The stored mark shows that it did.
        ASSERT_TRUE(spinUntil([this] { return defaults->objectForKey(KRXPodcastManager::kMigratedKey).boolValue(); }));
        manager->subscribe(podcastFavorite("1001"));
        ASSERT_TRUE(waitUntilSettled(1001));
        EXPECT_EQ(shownIDs(), (std::vector<int64_t>{1001}));
        // Leaves nothing shown for the next case, which runs against the same store.
        manager->unsubscribe(podcastFavorite("1001"));
        ASSERT_TRUE(waitUntilSettled(1001));
        EXPECT_TRUE(shownIDs().empty());
        // The two cases share one fixture, so the first must be undone completely: singleton,
        // manager, account, then the bindings. The wait at the end makes sure that both bindings
        // have noticed the sign-out before the next case signs in.
        KRXPodcastManager::setSingleton(nullptr);
        manager = nullptr;
        QVAccountStore::defaultStore()->resetForTesting();
        KRXKeyValueStoreUtilities::sharedInstance()->updateBoundActiveStoreAccount();
        if (binding) binding->updateBoundActiveStoreAccount();
        ASSERT_TRUE(spinUntil([&] {
            return !KRXKeyValueStoreUtilities::sharedInstance()->isKeyValueStoreAvailable() &&
                   (!binding || !binding->isKeyValueStoreAvailable());
        }));
    }
}

TEST_F(KRXPodcastManagerTest, WithoutAnAccountFetchesAnswerEmptyOnTheMainThreadAndAskNobody) {
    // No signIn() comes before this, so the manager has no account to load from.
    makeManager();
    bool favorites = false, artwork = false, stations = false, episodes = false;
    manager->fetchSubscriptions([&](std::vector<pf::Ref<KRXPodcastFavorite>> result) {
        EXPECT_TRUE(pf::Thread::isMainThread());
        EXPECT_TRUE(result.empty());
        favorites = true;
    });
    manager->fetchSubscriptionImageUrls([&](std::map<int64_t, std::string> result) {
        EXPECT_TRUE(result.empty());
        artwork = true;
    });
    manager->fetchStations([&](pf::Value result) {
        EXPECT_EQ(result, pf::Value::array());
        stations = true;
    });
    manager->fetchSubscriptionsForStationCompletionBlock(pf::Value::dictionary({{"uuid", "PlaylistMostRecent"}}),
                                                        [&](pf::Value result) {
                                                            EXPECT_EQ(result, pf::Value::array());
                                                            episodes = true;
                                                        });
    // All four callbacks must come even though there is nothing to fetch; a caller waiting for one
    // is not left hanging.
    ASSERT_TRUE(spinUntil([&] { return favorites && artwork && stations && episodes; }));
    // With an account, a pending subscription is reported at once. Without one the edit is not
    // kept, so the query still says no.
    manager->subscribe(podcastFavorite("1001"));
    EXPECT_FALSE(manager->isSubscribedToItemID(1001));
    EXPECT_EQ(manager->subscribedDateForItemID(1001), pf::Date::distantFuture());
    // Covers reading and writing the key-value store, lookups and pages, so neither the fetches
    // nor the edit reached the service.
    for (const char* route : {"/kvs-getall", "/kvs-putall", "/lookup", "/viewPodcast"})
        EXPECT_TRUE(store.requestsTo(route).empty()) << route;
}

TEST_F(KRXPodcastManagerTest, AnUnsubscriptionStaysStoredSoAnotherDevicesOlderCopyCannotUndoIt) {
    makeReadyManager();
    auto favorite = podcastFavorite("1001");
    manager->subscribe(favorite);
    ASSERT_TRUE(waitUntilSettled(1001));
    ASSERT_TRUE(spinUntil([this] { return storedList()["2"].count() == 1; }));
    // Kept as the other device's outdated copy, in which 1001 is still subscribed.
    const pf::Value before = storedList();
    manager->unsubscribe(favorite);
    ASSERT_TRUE(waitUntilSettled(1001));
    EXPECT_TRUE(shownIDs().empty());
    // The record is not deleted. It stays in the list with subscribed 0, so that a later merge has
    // something to weigh against an older copy.
    ASSERT_TRUE(spinUntil([this] { return storedList()["2"][0]["subscribed"] == pf::Value(int64_t(0)); }));
    EXPECT_EQ(storedList()["2"].count(), 1u);
    EXPECT_EQ(postsSoFar(), (std::vector<std::string>{"+1001 ", "-1001 "}));

    // Another device, which had not heard of the removal, subscribes to 1002 on top of its older
    // copy; its merge with the service's list keeps the later unsubscription.
    pf::Value older = before;
    pf::Value list = older["2"];
    list.append(pf::Value::dictionary({{"podcastPID", 1002}, {"feedURL", feed("1002")}, {"subscribed", 1},
                                       {"updatedDate", pf::Date::now()}, {"title", "Evening"}}));
    older.setObjectForKey(list, "2");
    // The manager's own merge rule is used for the other device's write. For 1001 it meets
    // "subscribed" in the older copy and a later "unsubscribed" in the service's list, and the
    // later one has to win.
    writeAsOtherDevice(KRXPodcastManager::kSubscriptionsKey, older, [](const std::string& key, const pf::Value& yours,
                                                                        const pf::Value& theirs) {
        return KRXPodcastManager::_resolveSubscriptionsYoursTheirs(key, yours, theirs);
    });
    // This edit makes the manager take in the merged list, which already has 1002. That is why the
    // count of announcements stays at two.
    manager->subscribe(podcastFavorite("1002"));
    ASSERT_TRUE(waitUntilSettled(1002));
    EXPECT_EQ(shownIDs(), (std::vector<int64_t>{1002})) << manager->allSubscriptions().description();
    EXPECT_EQ(postsSoFar().size(), 2u);
    // Subscribing again replaces the unsubscribed record rather than adding a second.
    manager->subscribe(favorite);
    ASSERT_TRUE(waitUntilSettled(1001));
    // 1001 takes its old place at the front again, and the count of two shows that its record was
    // reused.
    EXPECT_EQ(shownIDs(), (std::vector<int64_t>{1001, 1002}));
    EXPECT_EQ(manager->allSubscriptions().count(), 2u);
    ASSERT_TRUE(spinUntil([this] { return storedList()["2"][0]["subscribed"] == pf::Value(int64_t(1)); }));
}

TEST_F(KRXPodcastManagerTest, ATouchWritesOnlyAMinuteAfterTheLastOne) {
    // Made before the record, so that its last touch and the manager's idea of the present come
    // from the same clock.
    ManualClockScope clock;
    signIn();
    const double now = pf::Date::now().timeIntervalSince1970();
    writeAsOtherDevice(KRXPodcastManager::kSubscriptionsKey, listOf({record(1001, feed("1001"), now)}));
    startManager();
    // Counted after the start, so that writes made until then do not blur the result.
    const size_t writes = store.requestsTo("/kvs-putall").size();
    // 30 s after the last touch is too soon, so the dark count stays at 3. Another 31 s makes 61 s
    // and the touch goes through. It also shows that the refused touch did not restart the minute,
    // or only 31 s would have passed.
    clock.advance(30);
    manager->touchFavorite(podcastFavorite("1001"));
    EXPECT_EQ(manager->shownSubscriptions()[0]["darkCount"], pf::Value(int64_t(3)));
    clock.advance(31);
    manager->touchFavorite(podcastFavorite("1001"));
    const pf::Value touched = manager->shownSubscriptions()[0];
    EXPECT_EQ(touched["darkCount"], pf::Value(int64_t(0)));
    EXPECT_EQ(touched["lastTouchDate"], pf::Value(pf::Date::now()));
    // The shown list and the full list must hold the same updated record.
    EXPECT_EQ(manager->allSubscriptions()[0], touched);
    // Two touches add exactly one write.
    ASSERT_TRUE(spinUntil([&] { return store.requestsTo("/kvs-putall").size() == writes + 1; }));
    // A podcast without a record is only logged.
    manager->touchFavorite(podcastFavorite("5", "Nowhere"));
    EXPECT_NE(allLogText().find("Could not update touch timestamp for subscription: Nowhere"), std::string::npos);
}

TEST_F(KRXPodcastManagerTest, AnOrderPutsUnnamedRecordsFirstNewestFirstAndAnnouncesTheMissing) {
    signIn();
    // The added dates, 100, 300, 50 and 200 seconds, follow neither the ids nor the stored order.
    // Record 9 is unsubscribed, so it is in the list without being shown.
    writeAsOtherDevice(KRXPodcastManager::kSubscriptionsKey,
                       listOf({record(1, feed("1"), 100), record(3, feed("3"), 300), record(9, feed("9"), 50, 0),
                               record(2, feed("2"), 200)}));
    startManager();
    // An empty order names nobody, so every shown record counts as unnamed and they sort by date:
    // 300, 200, 100 gives 3, 2, 1.
    manager->saveWithOrder({});
    ASSERT_TRUE(spinUntil([this] { return postsSoFar().size() == 1; }));
    EXPECT_EQ(shownIDs(), (std::vector<int64_t>{3, 2, 1}));
    EXPECT_EQ(postsSoFar(), (std::vector<std::string>{"updated"}));
    // The record that is not shown stays, at the end.
    ASSERT_EQ(manager->allSubscriptions().count(), 4u);
    EXPECT_EQ(manager->allSubscriptions()[3]["podcastPID"], pf::Value(int64_t(9)));

    // Podcast 4 has no record. It is skipped in the new order, which becomes 1, 2, 3, and is
    // announced as removed.
    manager->saveWithOrder({podcastFavorite("1"), podcastFavorite("4"), podcastFavorite("2"), podcastFavorite("3")});
    ASSERT_TRUE(spinUntil([this] { return postsSoFar().size() == 2; }));
    EXPECT_EQ(shownIDs(), (std::vector<int64_t>{1, 2, 3}));
    EXPECT_EQ(postsSoFar()[1], "-4 ");
    // The first order also saved four records, but with 3 in front, so the count alone would not
    // tell the two saves apart.
    ASSERT_TRUE(spinUntil([this] { return storedList()["2"].count() == 4 && storedList()["2"][0]["podcastPID"].intValue() == 1; }));
}

TEST_F(KRXPodcastManagerTest, ANewerStoredFormatIsReadButNeverWrittenOver) {
    signIn();
    // The records lie under the key that matches the version, "3" here, and the manager can still
    // read them from there.
    pf::Value newer = pf::Value::dictionary(
        {{"DataVersion", 3}, {"3", pf::Value::array({record(1001, feed("1001"), 1.7e9)})}});
    writeAsOtherDevice(KRXPodcastManager::kSubscriptionsKey, newer);
    startManager();
    EXPECT_EQ(shownIDs(), (std::vector<int64_t>{1001}));
    EXPECT_TRUE(manager->isHoldingWrites());
    const size_t writes = store.requestsTo("/kvs-putall").size();
    // The edit works on the manager's own list, where the new record goes to the front, but it is
    // not sent to the service.
    manager->subscribe(podcastFavorite("1002"));
    ASSERT_TRUE(waitUntilSettled(1002));
    EXPECT_EQ(shownIDs(), (std::vector<int64_t>{1002, 1001}));
    // Neither a write request nor a changed version: the newer list at the service is left as it
    // was.
    EXPECT_EQ(store.requestsTo("/kvs-putall").size(), writes);
    EXPECT_EQ(storedList()["DataVersion"], pf::Value(int64_t(3)));
}

TEST_F(KRXPodcastManagerTest, MigrationMakesARecordPerFavouriteOnceAndMarksItOnlyAfterTheSave) {
    signIn();
    auto favorites = pf::make<KRXFavoritesManager>(defaults);
    KRXFavoritesManager::setSingleton(favorites);
    std::atomic<int> written{0};
    favorites->setWriteObserver([&] { ++written; });
    // The ids "1001" and "+1001" differ as text, so the favourites manager keeps two entries, yet
    // both read as the number 1001. This lets the test tell one record per favourite from one
    // record per podcast.
    favorites->saveFavorite(podcastFavorite("1001", "Morning"));
    favorites->saveFavorite(pf::make<KRXStoreFavorite>(pf::Value::dictionary(
        {{"fav.class", "KRXStoreFavorite"}, {"fav.itemID", "+1001"}, {"fav.title", "Morning again"}, {"store.item-type", 6}})));
    // Both saves have reached the service before the migration reads the list from it.
    ASSERT_TRUE(spinUntil([&] { return written == 2; }));
    makeManager();
    ASSERT_TRUE(spinUntil([this] { return !manager->isMigrating(); })) << allLogText();
    EXPECT_EQ(shownIDs(), (std::vector<int64_t>{1001, 1001}));
    ASSERT_TRUE(spinUntil([this] { return defaults->objectForKey(KRXPodcastManager::kMigratedKey).boolValue(); }));
    // Both records are announced together in one post, not one by one.
    ASSERT_TRUE(spinUntil([this] { return postsSoFar().size() == 1; }));
    EXPECT_EQ(postsSoFar()[0], "+1001 +1001 ");
    // The favourites stay where they were.
    EXPECT_EQ(favorites->favoritesForType(6).size(), 2u);

    // Once per account: a manager made again migrates nothing.
    KRXPodcastManager::setSingleton(nullptr);
    // Released before the new manager is made, so the second start begins from what is stored,
    // including the mark that the migration was done.
    manager = nullptr;
    startManager();
    EXPECT_EQ(shownIDs(), (std::vector<int64_t>{1001, 1001}));
    // Still the single post from the first manager; the second start announced nothing.
    EXPECT_EQ(postsSoFar().size(), 1u);
    // The singleton would outlive this test's stores and be found by the next test.
    KRXFavoritesManager::setSingleton(nullptr);
}

TEST_F(KRXPodcastManagerTest, ASignOutDuringTheMigrationLeavesNothingOfTheAccount) {
    signIn();
    auto favorites = pf::make<KRXFavoritesManager>(defaults);
    KRXFavoritesManager::setSingleton(favorites);
    favorites->saveFavorite(podcastFavorite("1001", "Morning"));
    // The migration's page request waits at the store until the account has gone.
    scripted.setObjectForKey(pf::Value::dictionary({{"1001", pf::Value::dictionary({{"hold", "page"}})}}), "podcastPageHolds");
    store.setScript(scripted);
    makeManager();
    // Waits until the migration has really asked for the page, so that the sign-out falls in the
    // middle of it and not before.
    ASSERT_TRUE(spinUntil([this] { return !store.requestsTo("/viewPodcast").empty(); })) << allLogText();
    // Only the notice is posted; the test does not touch the account store here.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kKeyValueStoreAccountDidSignOutNotification, kvs.get());
    store.release("page");
    // Already false although the held answer has only just been let go: the sign-out itself ends
    // the migration, not the late result.
    EXPECT_FALSE(manager->isMigrating());
    // The migration's end arrives and is dropped.
    ASSERT_TRUE(spinUntil([this] {
        return allLogText().find("Dropped the migration of an account that has signed out") != std::string::npos;
    }));
    EXPECT_TRUE(manager->shownSubscriptions().arrayValue().empty());
    EXPECT_TRUE(manager->allSubscriptions().arrayValue().empty());
    // The mark stays unset, so this account does not count as migrated.
    EXPECT_FALSE(defaults->objectForKey(KRXPodcastManager::kMigratedKey).boolValue());
    EXPECT_TRUE(postsSoFar().empty());
    KRXFavoritesManager::setSingleton(nullptr);
}

}  // namespace
