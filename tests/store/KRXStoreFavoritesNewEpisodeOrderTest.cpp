/*
 * Runs the favourites manager, the store catalog, the key-value store and the fake store together.
 * One test saves shows with hand-made episodes and bookmarks and compares the order the manager
 * returns. The other saves a new show, lets its page load and follows the two writes that result,
 * one for the save and a delayed one for the loaded fields. Much of what is used here is shared by
 * the process, so TearDown resets it between tests.
 */
#include "media/model/GXMediaType.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/KRXBookmark.h"
#include "platform/services/KRXBookmarkKey.h"
#include "platform/services/KRXBookmarkService.h"
#include "platform/services/KRXDataType.h"
#include "podcasts/favorites/KRXFavoritesManager.h"
#include "podcasts/favorites/KRXStoreFavorite.h"
#include "podcasts/kvstore/KRXKeyValueStore.h"
#include "settings/store/KRXSettingsFacade.h"
#include "store/catalog/KRXEpisodeBlueDotParameters.h"
#include "store/catalog/KRXMusicStoreShowInfo.h"
#include "store/catalog/KRXStoreFavoriteRefreshTask.h"
#include "store/catalog/KRXStoreFavoritesCatalog.h"
#include "tests/podcasts/KeyValueStoreTestSupport.h"
#include "tests/support/fakestore/FakeStoreTest.h"
#include "tests/ui/doubles/ManualClockScope.h"

using namespace kvstest;

namespace {

// A fixed instant, so that the order of releases does not depend on the day the tests run.
const pf::Date kStart = pf::Date::dateWithTimeIntervalSince1970(1700000000);

// Takes fractions and negative numbers: -3 gives the moment 259200 seconds before kStart.
pf::Date daysAfterStart(double days) { return kStart.dateByAddingTimeInterval(days * 86400); }

// The favourites manager and the store catalog together, as the box runs them, on a real store
// file and the stand-in store.
class KRXStoreFavoritesWithCatalogTest : public FakeStoreTest {
protected:
    void SetUp() override {
        FakeStoreTest::SetUp();
        KRXStoreFavoritesCatalog::install();
        kvs = KRXKeyValueStore::initWithDomain("com.zelto.vimmera");
        ASSERT_TRUE(kvs);
        // Set before the manager exists, so that a reply is ready for the first write it sends.
        scriptReplies(store, scripted, "kvs-putall", {reply({taken("favorites", "2")})});
        manager = pf::make<KRXFavoritesManager>(kvs);
        KRXFavoritesManager::setSingleton(manager);
        // Counts writes, which is how the load test tells the first write from the delayed one.
        manager->setWriteObserver([this] { ++writes; });
    }
    void TearDown() override {
        KRXFavoritesManager::setSingleton(nullptr);
        // The observer captures this fixture, so the manager is let go here, ahead of the
        // fixture's members.
        manager = nullptr;
        KRXFavoritesCatalogInterface::setShared(nullptr);
        KRXRedDotFavoritesSource::setShared(nullptr);
        KRXMusicStoreShowInfo::resetForTesting();
        // Episode ids start again at ep1 in every test, so bookmarks left behind would mark
        // another test's episodes as watched.
        KRXBookmarkService::sharedInstance()->resetForRetailWithCompletion();
        KRXSettingsFacade::sharedInstance()->setFavoritesSortMode(0);
    }

    // A show whose latest season (10, followed from kStart) has these episodes.
    pf::Ref<KRXStoreFavorite> show(const std::string& id, std::vector<pf::Ref<pf::Object>> episodes) {
        auto favorite = pf::make<KRXStoreFavorite>(pf::Value::dictionary(
            {{"fav.class", "KRXStoreFavorite"}, {"fav.itemID", id}, {"fav.title", id}, {"store.item-type", 4},
             {"store.userindex", 1}, {"store.auto-blue-dot-seasons", pf::Value::array({10})}}));
        // These setters do what a loaded page would do. The dictionary has no content URL, so the
        // episodes come from the test alone.
        favorite->setAutoBlueDotStartDate(kStart);
        favorite->setLatestSeasonID(10);
        favorite->setEpisodeBlueDotParametersForLatestSeason(std::move(episodes));
        return favorite;
    }
    enum class Seen { No, Partly, Played };
    // Makes one episode under a new id and, unless it is unseen, stores a bookmark under that same
    // id. Partly sets a position of 300 and leaves the played flag alone; Played sets the flag and
    // no position. The bookmark is in place before the show is saved and sorted.
    pf::Ref<pf::Object> episode(double releasedDaysAfterStart, Seen seen) {
        auto parameters = pf::make<KRXEpisodeBlueDotParameters>();
        parameters->setItemID("ep" + std::to_string(++nextEpisode));
        parameters->setMediaType(GXMediaType::TVShow());
        parameters->setReleaseDate(daysAfterStart(releasedDaysAfterStart));
        if (seen != Seen::No) {
            auto service = KRXBookmarkService::sharedInstance();
            auto mark = service->bookmarkForKey(pf::make<KRXBookmarkKey>(parameters->itemID(), kKRXDataTypeTVShow));
            if (seen == Seen::Played) mark->setHasBeenPlayed(true);
            else mark->setBookmarkTime(300);
            service->updateBookmark(mark);
        }
        return parameters;
    }
    // Hands the mode to the manager directly, so the stored sort setting plays no part in this
    // list.
    std::vector<std::string> ordered(int64_t mode) {
        std::vector<std::string> ids;
        for (const auto& favorite : manager->_orderedFavoritesForTypeOrderedBy(4, mode)) ids.push_back(favorite->itemID());
        return ids;
    }

    pf::Value scripted = pf::Value::dictionary();
    pf::Ref<KRXKeyValueStore> kvs;
    pf::Ref<KRXFavoritesManager> manager;
    int writes = 0;
    int nextEpisode = 0;
};

TEST_F(KRXStoreFavoritesWithCatalogTest, ByNewEpisodeOrdersByTheNewestEpisodeNotFullyWatchedNewestFirst) {
    // Each show's key: the release of its newest episode in state 1 or 2; none counts as the
    // distant past, and equal keys keep list order.
    manager->saveFavorite(show("old", {episode(1, Seen::No)}));
    // The newest episode, day 9, is fully watched, so the key falls back to the partly watched one
    // of day 5. That puts the show behind "newest" with day 7 and ahead of "old" with day 1.
    manager->saveFavorite(show("played-newest", {episode(9, Seen::Played), episode(5, Seen::Partly)}));
    // Its one episode is played, which leaves nothing to sort by, so the show drops behind those
    // with a key.
    manager->saveFavorite(show("all-played", {episode(8, Seen::Played)}));
    // Unwatched, but released three days before the start date, so it does not count either. It
    // ties with "all-played" and follows it because it was saved later.
    manager->saveFavorite(show("before-start", {episode(-3, Seen::No)}));
    manager->saveFavorite(show("newest", {episode(7, Seen::No), episode(2, Seen::No)}));
    // Has the same key as "old", day 1, and stays behind it only because it was saved later.
    manager->saveFavorite(show("also-old", {episode(1, Seen::No)}));
    const std::vector<std::string> expected{"newest", "played-newest", "old", "also-old", "all-played", "before-start"};
    EXPECT_EQ(ordered(0), expected);
    // The setting's mode is used for shows.
    KRXSettingsFacade::sharedInstance()->setFavoritesSortMode(0);
    std::vector<std::string> bySetting;
    // This call takes no mode, so the order has to come from the setting made above.
    for (const auto& favorite : manager->orderedFavoritesForType(4)) bySetting.push_back(favorite->itemID());
    EXPECT_EQ(bySetting, expected);
}

TEST_F(KRXStoreFavoritesWithCatalogTest, ANewShowLoadsItsPageOnceAndIsWrittenWithinThirtySeconds) {
    const std::string www = store.caPath().substr(0, store.caPath().rfind('/')) + "/www";
    ASSERT_TRUE(pf::createDirectory(www, true));
    pf::Value episodes = pf::Value::array({
        pf::Value::dictionary({{"type", "tv-episode"}, {"id", "e1"}, {"release-date", "2013-05-01T07:00:00Z"}}),
        pf::Value::dictionary({{"type", "tv-episode"}, {"id", "e2"}, {"release-date", "2013-05-08T07:00:00Z"}}),
    });
    // The season is marked with the number 1 here instead of true, and must still be taken as the
    // latest one.
    pf::Value page = pf::Value::dictionary(
        {{"items", pf::Value::array({pf::Value::dictionary(
             {{"type", "tv-season"}, {"item-id", 55}, {"latest-season", 1}, {"items", episodes}})})}});
    ASSERT_TRUE(pf::writePropertyListToFile(page, www + "/show77.plist", pf::PropertyListFormat::XML));

    int changes = 0;
    auto token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        KRXStoreFavoriteItemsChangedNotification, nullptr, nullptr, [&](pf::Notification*) { ++changes; });
    // In place before the save, so the delay is measured on a clock that moves only when the test
    // advances it.
    ManualClockScope clock;
    auto favorite = pf::make<KRXStoreFavorite>(pf::Value::dictionary(
        {{"fav.class", "KRXStoreFavorite"}, {"fav.itemID", "77"}, {"fav.title", "The Show"}, {"store.item-type", 4},
         {"store.latest-content-url", store.url("/show77.plist")}}));
    // Saving is all the test does to start the load: the request for the page follows from it.
    favorite->save();
    // Waits for both the first write and the end of the refresh, as the checks below need the
    // loaded fields as well as the write count.
    ASSERT_TRUE(spinMainUntil([&] { return writes >= 1 && !favorite->isRefreshing(); })) << allLogText();
    EXPECT_EQ(store.requestsTo("/show77.plist").size(), 1u);
    ASSERT_TRUE(favorite->autoBlueDotStartDate());
    EXPECT_EQ(*favorite->autoBlueDotStartDate(), *pf::Date::fromISO8601("2013-05-08T07:00:00Z"));
    EXPECT_EQ(favorite->autoBlueDotSeasons(), (std::set<int64_t>{55}));
    EXPECT_EQ(changes, 1);
    // The new fields wait for the delayed save: one more write once 30 s have passed, not before.
    EXPECT_TRUE(manager->hasPendingSave());
    // The first write belongs to the save itself. The loaded fields have so far only asked for a
    // delayed one.
    EXPECT_EQ(writes, 1);
    // 29 seconds and then 2 more make 31, so the two checks stand on either side of the 30-second
    // mark.
    clock.advance(29);
    // Turns the loop so that a save that came due too early would have its chance to write and be
    // counted.
    for (int i = 0; i < 3; ++i) pf::RunLoop::main()->runOnce(0);
    EXPECT_EQ(writes, 1);
    clock.advance(2);
    ASSERT_TRUE(spinMainUntil([&] { return writes >= 2; }));
    // Read back from the key-value store and not from the favourite, so this checks what was
    // really written.
    pf::Value stored = kvs->objectForKey("favorites");
    ASSERT_EQ(stored.arrayValue().size(), 1u);
    EXPECT_EQ(stored[0]["store.auto-blue-dot-seasons"], pf::Value::array({55}));
    // The start date is stored as a date value, although the page gave the release as text.
    EXPECT_TRUE(stored[0]["store.auto-blue-dot-start-date"].isDate());

    // Refreshing again from the unchanged page posts and writes nothing.
    bool ended = false;
    favorite->refreshStoreData([&] { ended = true; });
    ASSERT_TRUE(spinMainUntil([&] { return ended; }));
    // The second request shows that the page was loaded again, so the missing change comes from
    // comparing its content and not from skipping the load.
    EXPECT_EQ(store.requestsTo("/show77.plist").size(), 2u);
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(manager->hasPendingSave());
    // The block refers to a local counter, so it is removed before the test returns.
    pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
}

}  // namespace
