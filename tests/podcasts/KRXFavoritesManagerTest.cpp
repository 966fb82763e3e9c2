/*
 * Drives a favourites manager over a real store file while scripted replies answer for the
 * service, then compares the manager's list, its notifications, the stored value and the requests
 * sent. A test seeds the store file first if it needs old data and builds the manager after that,
 * because the list is taken from what the store holds at that point. Inserts show up within the
 * saving call, while removals and finished writes arrive through the main run loop, so the tests
 * spin it before checking those.
 */
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/base/Strings.h"
#include "platform/foundation/PropertyList.h"
#include "platform/services/AggregateDictionary.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/store/QVAccount.h"
#include "platform/store/QVAccountStore.h"
#include "podcasts/favorites/KRXFavorite.h"
#include "podcasts/favorites/KRXFavoritesManager.h"
#include "podcasts/favorites/KRXInternetRadioFavorite.h"
#include "podcasts/favorites/KRXStoreFavorite.h"
#include "podcasts/favorites/KRXWishListFavorite.h"
#include "podcasts/kvstore/KRXKeyValueStoreUtilities.h"
#include "settings/store/KRXSettingsFacade.h"
#include "tests/podcasts/FavoritesTestSupport.h"
#include "tests/podcasts/KeyValueStoreTestSupport.h"
#include "tests/support/fakestore/FakeStoreTest.h"
#include "tests/ui/doubles/ManualClockScope.h"

#include <sys/stat.h>

using namespace favtest;
using namespace kvstest;

namespace {

// The manager on a real store file, writing to the stand-in key-value service.
class KRXFavoritesManagerTest : public FakeStoreTest {
protected:
    void SetUp() override {
        FakeStoreTest::SetUp();
        kvs = KRXKeyValueStore::initWithDomain("com.zelto.vimmera");
        ASSERT_TRUE(kvs);
        // Lets a test save without scripting anything. The single reply serves repeated puts, as
        // the manual order test makes four of them; a test that needs a different answer scripts
        // the route again.
        script("kvs-putall", {reply({taken("favorites", "2")})});
        auto center = pf::NotificationCenter::defaultCenter();
        // The manager does not exist yet, so the observers cannot be tied to it as their object;
        // the block compares against the current manager on every post instead. Without a queue
        // the block runs inside the posting call, which is why an insert can be checked right
        // after a save.
        for (const char* name : {KRXFavoriteItemInsertedNotification, KRXFavoriteItemRemovedNotification})
            tokens.push_back(center->addObserverForNameObjectQueueUsingBlock(
                name, nullptr, nullptr, [this](pf::Notification* notification) {
                    // Only ours: an earlier test's manager may still have removals queued.
                    if (!manager || notification->object() != manager.get()) return;
                    auto favorite = notification->userInfo()[KRXFavoriteNotificationFavoriteKey].objectValueAs<KRXFavorite>();
                    const bool in = notification->name() == KRXFavoriteItemInsertedNotification;
                    // Inserting item 1 is recorded as "+1" and removing it as "-1". A post without
                    // a favourite in its user info becomes "?", so it fails a comparison instead
                    // of dereferencing null.
                    posts.push_back((in ? "+" : "-") + (favorite ? favorite->itemID() : "?"));
                }));
    }
    void TearDown() override {
        // The blocks capture this fixture, so they have to be gone before it is destroyed.
        for (auto& token : tokens) pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
        KRXFavoritesManager::setSingleton(nullptr);
        manager = nullptr;
        // The account store and the utilities are shared by the whole process. Unbinding takes
        // effect through the run loop, so the wait keeps a signed-in state from leaking into the
        // next test.
        if (signedIn) {
            QVAccountStore::defaultStore()->resetForTesting();
            KRXKeyValueStoreUtilities::sharedInstance()->updateBoundActiveStoreAccount();
            EXPECT_TRUE(spinMainUntil([] { return !KRXKeyValueStoreUtilities::sharedInstance()->isKeyValueStoreAvailable(); }));
        }
    }

    void makeManager() {
        // Call this after seeding. The manager also becomes the singleton because a favourite's
        // own save and the static feed lookup are given no manager. The write observer is set
        // after construction, so a write during construction would not be counted.
        manager = pf::make<KRXFavoritesManager>(kvs);
        KRXFavoritesManager::setSingleton(manager);
        manager->setWriteObserver([this] { ++writes; });
    }
    void seed(const pf::Value& value) {
        // The row goes straight into the file, past the store object and the manager, so seeding
        // causes no post and no counted write. The encoded result is dereferenced unchecked, so
        // the value must be one that encodes.
        insertRow(storeFile(), "favorites", *KRXKeyValueStore::encodeValue(value, false, nullptr), "1", false);
    }
    // What the account binding does for a monitored store, without binding this test's store to the
    // process-wide monitor that later tests share.
    void signIn() {
        QVAccountStore::defaultStore()->setActiveAccount(pf::make<QVAccount>("anna@example.com", 1));
        KRXKeyValueStoreUtilities::sharedInstance()->updateBoundActiveStoreAccount();
        // Set before the wait, so that TearDown undoes the binding even when the service never
        // becomes available.
        signedIn = true;
        ASSERT_TRUE(spinMainUntil([] { return KRXKeyValueStoreUtilities::sharedInstance()->isKeyValueStoreAvailable(); }));
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kKeyValueStoreAccountDidSignInNotification, kvs.get());
    }
    // The count runs from the start of the test and is not reset: after three saves, the next
    // write is waited for with 4. Extra writes also satisfy it, so a test that forbids them has to
    // check the count or the requests itself.
    bool waitForWrites(int count) { return spinMainUntil([&] { return writes >= count; }); }
    // The loop pass after this one, where queued notifications are posted.
    void runPendingPasses() {
        // More than one pass, so that work queued by a queued block also gets its turn.
        for (int i = 0; i < 3; ++i) pf::RunLoop::main()->runOnce(0);
    }
    // Reads the value held by the store, whereas listIDs reads the manager's list in memory. The
    // two can differ until a save has gone through.
    std::vector<std::string> storedIDs() {
        std::vector<std::string> ids;
        for (const auto& d : kvs->objectForKey("favorites").arrayValue()) ids.push_back(d["fav.itemID"].stringValue());
        return ids;
    }
    std::vector<std::string> listIDs() {
        std::vector<std::string> ids;
        for (const auto& favorite : manager->favorites()) ids.push_back(favorite->itemID());
        return ids;
    }
    static std::vector<std::string> idsOf(const std::vector<pf::Ref<KRXStoreFavorite>>& favorites) {
        std::vector<std::string> ids;
        for (const auto& favorite : favorites) ids.push_back(favorite->itemID());
        return ids;
    }
    // An order of 0 means no place has been chosen yet, so saving may assign one; any other order
    // given here is kept.
    static pf::Ref<KRXStoreFavorite> show(const std::string& id, int64_t type = 4, int64_t order = 0,
                                         const std::string& title = "") {
        return pf::make<KRXStoreFavorite>(storeFavoriteDictionary(id, type, order, title));
    }

    void script(const char* route, std::vector<pf::Value> answers) { scriptReplies(store, scripted, route, std::move(answers)); }

    CatalogTypes types;
    pf::Value scripted = pf::Value::dictionary();
    pf::Ref<KRXKeyValueStore> kvs;
    pf::Ref<KRXFavoritesManager> manager;
    std::vector<pf::Ref<pf::Object>> tokens;
    std::vector<std::string> posts;
    int writes = 0;
    bool signedIn = false;
};

TEST_F(KRXFavoritesManagerTest, SavingAddsOnceWritesTheListAndPostsOneInsert) {
    makeManager();
    auto favorite = show("1");
    manager->saveFavorite(favorite);
    EXPECT_EQ(posts, (std::vector<std::string>{"+1"}));
    ASSERT_TRUE(waitForWrites(1));
    EXPECT_EQ(storedIDs(), (std::vector<std::string>{"1"}));
    EXPECT_TRUE(favorite->dateAdded());

    // This is a different object with the same ID, so the ID decides what is already in the list.
    // The passes give an unwanted write or post time to appear before the counts are checked.
    manager->saveFavorite(show("1"));
    runPendingPasses();
    EXPECT_EQ(posts, (std::vector<std::string>{"+1"}));
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(store.requestsTo("/kvs-putall").size(), 1u);
}

TEST_F(KRXFavoritesManagerTest, RemovingTakesEveryEntryOfTheIDAndPostsEachAfterThisPass) {
    // Loading does not merge duplicates: both entries of "2" stay in the list, in stored order.
    seed(listOf({storeFavoriteDictionary("2"), storeFavoriteDictionary("3"), storeFavoriteDictionary("2")}));
    makeManager();
    ASSERT_EQ(listIDs(), (std::vector<std::string>{"2", "3", "2"}));
    // The favourite passed in is not one of the loaded objects, so entries are matched by ID. The
    // list shrinks within the call, but the posts wait for a later pass, one for each entry taken
    // out.
    manager->removeFavorite(show("2"));
    EXPECT_TRUE(posts.empty());
    EXPECT_EQ(listIDs(), (std::vector<std::string>{"3"}));
    runPendingPasses();
    EXPECT_EQ(posts, (std::vector<std::string>{"-2", "-2"}));
    ASSERT_TRUE(waitForWrites(1));
    EXPECT_EQ(storedIDs(), (std::vector<std::string>{"3"}));
    // The removal is kept on the box, out of the shared value.
    EXPECT_EQ(manager->removedItemIDs(), (std::set<std::string>{"2"}));
    struct stat info {};
    ASSERT_EQ(stat((ourApplicationSupportPath() + "/FavoritesRemoved.plist").c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions: the owner may read and write,
    // and nobody else has access.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(KRXFavoritesManagerTest, LoadingKeepsReadableRecordsAndDiscardsAStoredDictionary) {
    // The second record names a class that is not a favourite and the third has no item ID. Both
    // are skipped without stopping the load, and the readable ones around them keep their order.
    seed(listOf({storeFavoriteDictionary("1"), pf::Value::dictionary({{"fav.class", "PFObject"}, {"fav.itemID", "x"}}),
                 pf::Value::dictionary({{"fav.class", "KRXStoreFavorite"}}), storeFavoriteDictionary("2")}));
    makeManager();
    EXPECT_EQ(listIDs(), (std::vector<std::string>{"1", "2"}));
    // The fixture and the singleton each hold a reference, so both are dropped before the file is
    // seeded again for a fresh manager.
    manager = nullptr;
    KRXFavoritesManager::setSingleton(nullptr);

    seed(pf::Value::dictionary({{"not", "a list"}}));
    makeManager();
    EXPECT_TRUE(manager->favorites().empty());
    // A stored value of the wrong kind counts as an empty list, so this save replaces it with an
    // array. That differs from a value too long to read, which blocks saving.
    manager->saveFavorite(show("5"));
    ASSERT_TRUE(waitForWrites(1));
    EXPECT_TRUE(kvs->objectForKey("favorites").isArray());
    EXPECT_EQ(storedIDs(), (std::vector<std::string>{"5"}));
}

TEST_F(KRXFavoritesManagerTest, StoreFavouritesTakeTheNextPlaceOfTheirType) {
    makeManager();
    auto first = show("a");
    auto second = show("b");
    // Neither has a place, so the first gets 1 and the second, finding 1 in use, gets 2.
    first->save();
    second->save();
    EXPECT_EQ(first->userOrder(), 1u);
    EXPECT_EQ(second->userOrder(), 2u);
    manager->saveFavorite(show("m", 3, 1));
    manager->saveFavorite(show("n", 25, 4));
    // Type 25 shares its places with type 3. Places 1 and 4 are taken, so the next is one past the
    // highest, 5; the gap at 2 and 3 is not filled.
    EXPECT_EQ(manager->_nextUserOrderForType(3), 5u);
    auto placed = show("c", 4, 9);
    placed->save();
    EXPECT_EQ(placed->userOrder(), 9u);
    // A bundle counts as a movie.
    EXPECT_EQ(idsOf(manager->favoritesForType(3)), (std::vector<std::string>{"m", "n"}));
}

TEST_F(KRXFavoritesManagerTest, OrdersCompareTiesEquallyAndKeepListOrder) {
    makeManager();
    manager->saveFavorite(show("x", 4, 3, "c"));
    manager->saveFavorite(show("y", 4, 1, "A"));
    manager->saveFavorite(show("z", 4, 2, "b"));
    manager->saveFavorite(show("w", 4, 2, "d"));
    manager->saveFavorite(show("m1", 3, 2));
    manager->saveFavorite(show("m2", 3, 1));
    // Mode 2 goes by place: y has 1, z and w tie at 2, and x has 3. z was saved before w, so a
    // stable sort puts it first.
    EXPECT_EQ(idsOf(manager->_orderedFavoritesForTypeOrderedBy(4, 2)), (std::vector<std::string>{"y", "z", "w", "x"}));
    // Mode 1 goes by title: A, b, c, d belong to y, z, x and w.
    EXPECT_EQ(idsOf(manager->_orderedFavoritesForTypeOrderedBy(4, 1)), (std::vector<std::string>{"y", "z", "x", "w"}));
    // Without store data no favourite has a dated episode, so all tie and keep list order.
    EXPECT_EQ(idsOf(manager->_orderedFavoritesForTypeOrderedBy(4, 0)), (std::vector<std::string>{"x", "y", "z", "w"}));
    // m1 has place 2 and m2 place 1. The result follows the places although the mode set is by
    // title, so the setting does not govern type 3.
    KRXSettingsFacade::sharedInstance()->setFavoritesSortMode(1);
    EXPECT_EQ(idsOf(manager->orderedFavoritesForType(3)), (std::vector<std::string>{"m2", "m1"}));
    // The settings object is shared across tests, so the mode is put back.
    KRXSettingsFacade::sharedInstance()->setFavoritesSortMode(0);
}

TEST_F(KRXFavoritesManagerTest, SwitchingToManualNumbersShowsFromOneAndWritesOnceAfterThirtySeconds) {
    // Created before the manager so that its delayed save is timed by this clock and the test need
    // not wait thirty real seconds.
    ManualClockScope clock;
    makeManager();
    manager->saveFavorite(show("c", 4, 0, "c"));
    manager->saveFavorite(show("A", 4, 0, "A"));
    manager->saveFavorite(show("b", 4, 0, "b"));
    ASSERT_TRUE(waitForWrites(3));
    // The new places follow the order of the mode being left, by title, and not the order of
    // saving, which was c, A, b.
    manager->sortModeChangedFromTo(1, 2);
    std::vector<std::pair<std::string, uint32_t>> orders;
    for (const auto& favorite : manager->_orderedFavoritesForTypeOrderedBy(4, 2)) orders.emplace_back(favorite->title(), favorite->userOrder());
    EXPECT_EQ(orders, (std::vector<std::pair<std::string, uint32_t>>{{"A", 1}, {"b", 2}, {"c", 3}}));
    // One second short of the delay: the renumbering is still pending and the three requests are
    // those of the saves.
    clock.advance(29);
    runPendingPasses();
    EXPECT_EQ(store.requestsTo("/kvs-putall").size(), 3u);
    EXPECT_TRUE(manager->hasPendingSave());
    // Brings the total to 31 seconds. All three new places go out in a single fourth request.
    clock.advance(2);
    ASSERT_TRUE(waitForWrites(4));
    EXPECT_EQ(store.requestsTo("/kvs-putall").size(), 4u);
    // Renumbering leaves the list in the order of saving, so "A" is still at index 1 and now
    // carries place 1.
    EXPECT_EQ(kvs->objectForKey("favorites")[1]["store.userindex"], pf::Value(1));
}

TEST_F(KRXFavoritesManagerTest, ResolverKeepsYoursAndAddsTheirsLessRemovals) {
    const pf::Value yours = listOf({storeFavoriteDictionary("1", 4, 0, "mine"), storeFavoriteDictionary("2", 4, 0, "mine")});
    const pf::Value theirs = listOf({storeFavoriteDictionary("2", 4, 0, "theirs"), storeFavoriteDictionary("3")});
    // Yours holds 1 and 2, theirs 2 and 3. The merge starts from yours and appends only IDs it
    // lacks, giving 1, 2, 3, with your title kept for the shared 2.
    pf::Value merged = KRXFavoritesConflictResolver("favorites", yours, theirs);
    ASSERT_EQ(merged.count(), 3u);
    EXPECT_EQ(merged[0]["fav.itemID"], pf::Value("1"));
    EXPECT_EQ(merged[1]["fav.title"], pf::Value("mine"));
    EXPECT_EQ(merged[2]["fav.itemID"], pf::Value("3"));
    // A value that is not a list adds nothing, so both of their records remain.
    EXPECT_EQ(KRXFavoritesConflictResolver("favorites", pf::Value("junk"), theirs).count(), 2u);

    seed(listOf({storeFavoriteDictionary("1"), storeFavoriteDictionary("4")}));
    makeManager();
    manager->removeFavorite(show("4"));
    // The manager's own resolver also leaves out the IDs it has removed. Without that, the 4 still
    // present in their list would come back after its removal here.
    pf::Value resolved = manager->conflictResolver()("favorites", listOf({storeFavoriteDictionary("1")}),
                                                     listOf({storeFavoriteDictionary("1"), storeFavoriteDictionary("4")}));
    ASSERT_EQ(resolved.count(), 1u);
    EXPECT_EQ(resolved[0]["fav.itemID"], pf::Value("1"));
}

TEST_F(KRXFavoritesManagerTest, MergedWriteAppendsTheOtherBoxsFavouriteWithOneInsert) {
    // The first put is refused with a newer list holding 1 and 3; the second answer accepts the
    // merged value.
    script("kvs-putall", {reply({conflict("favorites", "5", listOf({storeFavoriteDictionary("1"), storeFavoriteDictionary("3")}))}),
                          reply({taken("favorites", "6")})});
    makeManager();
    manager->saveFavorite(show("1"));
    // By the time the first write is reported the list already holds 3, so a write is reported
    // after the merge and not for the refused put.
    ASSERT_TRUE(waitForWrites(1));
    EXPECT_EQ(listIDs(), (std::vector<std::string>{"1", "3"}));
    EXPECT_EQ(posts, (std::vector<std::string>{"+1", "+3"}));
    EXPECT_EQ(storedIDs(), (std::vector<std::string>{"1", "3"}));
}

TEST_F(KRXFavoritesManagerTest, AcquiringAWishListedMovieRemovesItAndCountsItDown) {
    makeManager();
    auto wish = KRXWishListFavorite::initWithCatalogItem(pf::Value::dictionary({{"type", "movie"}, {"item-id", 123}}));
    ASSERT_TRUE(wish);
    const char* key = KRXWishListFavorite::kUsageKey;
    // The counter belongs to the process and may already hold a value, so the test compares
    // against this reading and not against fixed numbers.
    const int64_t before = pf::AggregateDictionary::shared().scalarValueForKey(key);
    wish->save();
    EXPECT_EQ(pf::AggregateDictionary::shared().scalarValueForKey(key), before + 1);
    // An ordinary store favourite whose ID is also acquired below. It must stay, since acquiring
    // takes out wish-list entries only.
    manager->saveFavorite(show("77"));
    auto rented = KRXWishListFavorite::initWithCatalogItem(pf::Value::dictionary({{"type", "movie"}, {"item-id", 124}}));
    rented->save();
    for (auto [name, id] : {std::pair{"KRXMusicStorePurchaseAcquired", 123}, std::pair{"KRXMusicStoreRentalAcquired", 124},
                            std::pair{"KRXMusicStorePurchaseAcquired", 77}}) {
        auto item = pf::make<KRXDataItem>(pf::make<KRXDataClient>("Store", 0));
        item->setValueWithoutTransactionForProperty(int64_t(id), kKRXDataPropertyID);
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(name, item.get());
    }
    EXPECT_EQ(listIDs(), (std::vector<std::string>{"77"}));
    // Two wishes raised the count by two; one purchase and one rental bring it back. The purchase
    // of 77 must not lower it further.
    EXPECT_EQ(pf::AggregateDictionary::shared().scalarValueForKey(key), before);
}

TEST_F(KRXFavoritesManagerTest, SignOutEmptiesTheListWithoutWritingAndSignInFillsItFromTheService) {
    seed(listOf({storeFavoriteDictionary("1"), storeFavoriteDictionary("2")}));
    makeManager();
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kKeyValueStoreAccountDidSignOutNotification, kvs.get());
    EXPECT_TRUE(manager->favorites().empty());
    runPendingPasses();
    EXPECT_EQ(posts, (std::vector<std::string>{"-1", "-2"}));
    // Emptying the list on sign-out must not be saved, or the empty list would be sent to the
    // service in place of the user's favourites.
    EXPECT_TRUE(store.requestsTo("/kvs-putall").empty());

    // Scripted before signing in, because the sign-in is what makes the store fetch.
    script("kvs-getall", {reply({pf::Value::dictionary({{"key", "favorites"}, {"version", "9"},
                                                        {"value64", value64(listOf({storeFavoriteDictionary("5")}))}})})});
    signIn();
    ASSERT_TRUE(spinMainUntil([&] { return listIDs() == std::vector<std::string>{"5"}; })) << allLogText();
    EXPECT_EQ(posts.back(), "+5");
}

TEST_F(KRXFavoritesManagerTest, AFoundStationCompletesTheFirstRadioFavouriteOfItsTitleAndIsSaved) {
    auto radio = [](const char* title, const char* station) {
        pf::Value d = pf::Value::dictionary({{"fav.class", "KRXInternetRadioFavorite"}, {"fav.itemID", std::string("(null)-") + title},
                                             {"fav.title", title}});
        // An empty station leaves the key out altogether, which is how a favourite whose station
        // is not yet known is stored.
        if (*station) d.setObjectForKey(station, "internetRadio.stationID");
        return d;
    };
    seed(listOf({radio("Smooth", ""), radio("Smooth", ""), radio("Jazz FM", "st-1")}));
    makeManager();
    auto post = [](pf::Value info) {
        pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo("KRXStationFoundInCategoryNotification",
                                                                                    nullptr, info);
    };
    // Without a category nothing is learnt.
    post(pf::Value::dictionary({{"stationID", "st-9"}, {"title", "Smooth"}}));
    runPendingPasses();
    EXPECT_EQ(writes, 0);
    // Two favourites carry this title and neither has a station. The first one takes the ID and
    // category, and the second stays as it was.
    post(pf::Value::dictionary({{"stationID", "st-9"}, {"title", "Smooth"}, {"category", "Jazz"}}));
    ASSERT_TRUE(waitForWrites(1));
    auto list = manager->radioFavorites();
    EXPECT_EQ(list[0]->stationID(), "st-9");
    EXPECT_EQ(list[0]->category(), std::optional<std::string>("Jazz"));
    EXPECT_EQ(list[1]->stationID(), "");
    // The stored item ID stays what other boxes know it by.
    EXPECT_EQ(kvs->objectForKey("favorites")[0]["fav.itemID"], pf::Value("(null)-Smooth"));
    EXPECT_EQ(kvs->objectForKey("favorites")[0]["internetRadio.collectionTitle"], pf::Value("Jazz"));
}

TEST_F(KRXFavoritesManagerTest, AFeedItemFindsItsFavouriteOrMakesOne) {
    makeManager();
    manager->saveFavorite(show("42"));
    // The feed gives the ID as a number here and as text below; both forms match item IDs, which
    // are strings. The title stays "Show 42", so the saved favourite is returned without taking
    // over the feed's title.
    const pf::Value feedItem = pf::Value::dictionary({{"item-id", 42}, {"title", "Feed"}, {"latest-content", "https://store.test/42"}});
    EXPECT_EQ(KRXStoreFavorite::lookupStoreFavoriteFromKRXFeedDictionaryInitIfNotFound(feedItem, false)->title(), "Show 42");
    const pf::Value other = pf::Value::dictionary({{"item-id", "43"}, {"title", "New"}, {"type", "tv-season"}});
    EXPECT_FALSE(KRXStoreFavorite::lookupStoreFavoriteFromKRXFeedDictionaryInitIfNotFound(other, false));
    // The flag decides whether a miss returns null or a new favourite. The new one is not put in
    // the list; the caller has to save it.
    auto made = KRXStoreFavorite::lookupStoreFavoriteFromKRXFeedDictionaryInitIfNotFound(other, true);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->itemID(), "43");
    EXPECT_EQ(made->itemType(), 4);
    EXPECT_FALSE(made->isSaved());
}

TEST_F(KRXFavoritesManagerTest, AnUnreadableListIsHeldUntilAReadableOneArrives) {
    // One byte over what the store reads.
    pf::Bytes big(KRXKeyValueStore::kMaximumValueLength + 1, 'x');
    // Inserted raw, since the length itself is what is being tested. The store cannot read this
    // value, which the manager must not confuse with having no favourites.
    insertRow(storeFile(), "favorites", big, "1", false);
    makeManager();
    EXPECT_TRUE(manager->favorites().empty());
    EXPECT_TRUE(manager->isHoldingUnreadableList());
    // Three ways of causing a save are tried. While the list is held, none may change it, post or
    // send anything, because a write would replace favourites that could not be read.
    manager->saveFavorite(show("1"));
    manager->setNeedsSave();
    manager->saveFavorites();
    runPendingPasses();
    EXPECT_TRUE(manager->favorites().empty());
    EXPECT_TRUE(posts.empty());
    EXPECT_TRUE(store.requestsTo("/kvs-putall").empty());
    // Asks the database file directly, as the store itself cannot read the value. An unchanged
    // length shows the row was not overwritten; the tool ends its output with a newline.
    EXPECT_EQ(sqliteTool(storeFile(), "SELECT length(value) FROM cache WHERE key='favorites'"),
              std::to_string(big.size()) + "\n");
    EXPECT_TRUE(allLogText().find("Stored favorites are unreadable; not saving") != std::string::npos);

    script("kvs-getall", {reply({pf::Value::dictionary({{"key", "favorites"}, {"version", "9"},
                                                        {"value64", value64(listOf({storeFavoriteDictionary("5")}))}})})});
    // The list fetched on signing in is readable, so it takes the place of the held one and saving
    // is no longer blocked.
    signIn();
    ASSERT_TRUE(spinMainUntil([&] { return listIDs() == std::vector<std::string>{"5"}; })) << allLogText();
    EXPECT_FALSE(manager->isHoldingUnreadableList());
}

}  // namespace
