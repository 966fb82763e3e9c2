/*
 * Gives season dictionaries straight to a show favourite, without a server, and checks what it
 * keeps, when it posts a change and how a refresh ends. The favourite starts with little more than
 * an id and a content URL, so the first season fills in dates, seasons and artwork. The number of
 * notifications tells a change from a repeat, and the captured log shows what is written about a
 * refused URL. Refreshes are started with refreshStoreData and then stepped by hand through
 * refreshTask().
 */
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/KRXBackgroundTaskManager.h"
#include "platform/services/KRXLog.h"
#include "podcasts/favorites/KRXStoreFavorite.h"
#include "store/catalog/KRXEpisodeBlueDotParameters.h"
#include "store/catalog/KRXStoreFavoriteRefreshTask.h"
#include "store/catalog/KRXStoreFavoritesCatalog.h"
#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

#include <mutex>

namespace {

pf::Value episode(const char* id, const char* released) {
    return pf::Value::dictionary({{"type", "tv-episode"}, {"id", id}, {"release-date", released}});
}

pf::Value thumbnail(const char* url) { return pf::Value::dictionary({{"url", url}}); }

// The latest season of a show's page: two episodes, a week apart.
pf::Value latestSeason(pf::Value thumb = thumbnail("https://art.test/t1")) {
    // Built anew on each call, so a repeated page is equal in content without being the same
    // object.
    pf::Value items = pf::Value::array();
    items.append(episode("e1", "2013-05-01T07:00:00Z"));
    items.append(episode("e2", "2013-05-08T07:00:00Z"));
    // This list does not depend on the thumbnail argument, so a test can change the thumbnail and
    // leave the other artwork as it was.
    pf::Value artwork = pf::Value::array();
    artwork.append(pf::Value::dictionary({{"url", "https://art.test/a1"}}));
    return pf::Value::dictionary({{"type", "tv-season"},
                                  {"item-id", 55},
                                  {"latest-season", true},
                                  {"items", items},
                                  {"krx-favorite-link-20",
                                   pf::Value::dictionary({{"artwork-urls", artwork}, {"thumbnail-artwork", thumb}})}});
}

class KRXStoreFavoriteRefreshTest : public testing::Test {
protected:
    void SetUp() override {
        KRXStoreFavoritesCatalog::install();
        token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            KRXStoreFavoriteItemsChangedNotification, nullptr, nullptr, [this](pf::Notification* n) {
                // The observer hears all senders; posts of other favourites are not counted.
                if (n->object() == favorite.get()) ++changes;
            });
        KRXLogSetTestSink([this](const KRXLogLine& line) {
            // logText() takes the same lock, so a line logged on another thread cannot be read
            // half added.
            std::lock_guard lock(logMutex);
            log += line.message + "\n";
        });
        favorite = pf::make<KRXStoreFavorite>(pf::Value::dictionary(
            {{"fav.class", "KRXStoreFavorite"}, {"fav.itemID", "77"}, {"store.item-type", 4},
             {"store.latest-content-url", "https://store.test/show/77?dsid=secret"}}));
    }
    void TearDown() override {
        // The sink and the observer both capture this fixture, so they are detached before its
        // members are destroyed.
        KRXLogSetTestSink(nullptr);
        pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
        KRXFavoritesCatalogInterface::setShared(nullptr);
        KRXRedDotFavoritesSource::setShared(nullptr);
    }
    // Returns a copy made under the lock, so the caller can search it while further lines arrive.
    std::string logText() {
        std::lock_guard lock(logMutex);
        return log;
    }

    vtest::TestRoot root;
    pf::Ref<KRXStoreFavorite> favorite;
    pf::Ref<pf::Object> token;
    int changes = 0;
    std::mutex logMutex;
    std::string log;
};

TEST_F(KRXStoreFavoriteRefreshTest, FirstPageSetsTheStartDateAndSeasonAndAnUnchangedOnePostsNothing) {
    favorite->updateWithPageDictionaryFromLatestSeason(latestSeason());
    ASSERT_TRUE(favorite->autoBlueDotStartDate());
    // e1 is from 1 May and e2 from 8 May; the later date is taken as the start date.
    EXPECT_EQ(*favorite->autoBlueDotStartDate(), *pf::Date::fromISO8601("2013-05-08T07:00:00Z"));
    EXPECT_EQ(favorite->autoBlueDotSeasons(), (std::set<int64_t>{55}));
    EXPECT_EQ(favorite->latestSeasonID(), std::optional<int64_t>(55));
    EXPECT_EQ(favorite->episodeBlueDotParametersForLatestSeason().size(), 2u);
    EXPECT_EQ(favorite->thumbnailArtworkURL(), std::optional<std::string>("https://art.test/t1"));
    // Date, season, episodes and thumbnail all changed, yet one update posts once.
    EXPECT_EQ(changes, 1);

    favorite->updateWithPageDictionaryFromLatestSeason(latestSeason());
    // The second page is a different object with equal content, so the favourite compares values
    // before it posts.
    EXPECT_EQ(changes, 1);

    // Only new thumbnail artwork: the thumbnail fields change and nothing else.
    const auto artwork = favorite->artworkURL();
    favorite->updateWithPageDictionaryFromLatestSeason(latestSeason(thumbnail("https://art.test/t2")));
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(favorite->thumbnailArtworkURL(), std::optional<std::string>("https://art.test/t2"));
    EXPECT_EQ(favorite->artworkURL(), artwork);
    EXPECT_EQ(favorite->autoBlueDotSeasons(), (std::set<int64_t>{55}));
}

// Season 55 arrives in each case. With a track count and nothing followed, the set stays empty;
// with 44 already followed it grows to 44 and 55. Without a track count, 55 is followed even from
// an empty set.
TEST_F(KRXStoreFavoriteRefreshTest, SeasonsAreFollowedUnlessCountedBeforeAnyWas) {
    struct Case {
        const char* name;
        bool trackCount;
        std::set<int64_t> before;
        std::set<int64_t> after;
    };
    const Case cases[] = {
        {"track count, none followed", true, {}, {}},
        {"no track count", false, {}, {55}},
        {"track count, some followed", true, {44}, {44, 55}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One favourite serves all cases, so the set is put back each time; otherwise the 55 added
        // by the second case would still be there in the third.
        favorite->setAutoBlueDotSeasons(c.before);
        pf::Value season = latestSeason();
        if (c.trackCount) season.setObjectForKey(10, "track-count");
        favorite->updateWithPageDictionaryFromLatestSeason(season);
        EXPECT_EQ(favorite->autoBlueDotSeasons(), c.after);
    }
}

TEST_F(KRXStoreFavoriteRefreshTest, ReleaseDatesOfNoEpisodesGiveNone) {
    // An empty list gives no date at all, not a very early one, so callers must check the result
    // before using it.
    EXPECT_FALSE(KRXLatestReleaseDateOfItems({}));
    auto undated = KRXEpisodeBlueDotParameters::episodeBlueDotParametersFromItemDictionary(
        pf::Value::dictionary({{"type", "tv-episode"}, {"id", "e3"}}));
    auto dated = KRXEpisodeBlueDotParameters::episodeBlueDotParametersFromItemDictionary(episode("e4", "2013-05-01T07:00:00Z"));
    ASSERT_TRUE(undated && dated);
    // An episode without a date is passed over and not treated as oldest or newest. Alone it gives
    // no date; beside e4, the date of e4 is the answer.
    EXPECT_FALSE(KRXLatestReleaseDateOfItems({undated}));
    EXPECT_EQ(KRXLatestReleaseDateOfItems({undated, dated}), dated->releaseDate());
    // A page without items is taken as a page with no episodes.
    EXPECT_TRUE(KRXEpisodeBlueDotParametersFromPage(pf::Value::dictionary()).empty());
}

TEST_F(KRXStoreFavoriteRefreshTest, AnHttpPageIsRefusedAndEveryWaitingBlockRunsOnce) {
    // The fixture's URL with http in place of https, so the scheme alone is what gets it refused.
    favorite->setLatestContentURL("http://store.test/show/77?dsid=secret");
    std::vector<int> ran;
    favorite->refreshStoreData([&] { ran.push_back(1); });
    // A second call during a refresh does not replace the first: its block joins those waiting,
    // and they run in the order they came.
    favorite->refreshStoreData([&] { ran.push_back(2); });
    ASSERT_TRUE(favorite->isRefreshing());
    auto task = favorite->refreshTask();
    ASSERT_TRUE(task->perform());
    // Both blocks have run by the time perform() returns, with no loop turn in between, because a
    // refused URL ends the refresh without a load.
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    EXPECT_FALSE(favorite->isRefreshing());
    EXPECT_FALSE(favorite->autoBlueDotStartDate());
    // The line break right after the path shows that the query was cut off before logging.
    EXPECT_NE(logText().find("Favorite refresh URL refused: http://store.test/show/77\n"), std::string::npos) << logText();
    EXPECT_EQ(logText().find("secret"), std::string::npos);
}

TEST_F(KRXStoreFavoriteRefreshTest, RemovingDuringARefreshUnregistersItsTaskAndRunsTheBlockOnce) {
    int ran = 0;
    favorite->refreshStoreData([&] { ++ran; });
    // Held in a local reference so that the pointer is still valid for isRegistered after the
    // favourite has let the task go.
    auto task = favorite->refreshTask();
    ASSERT_TRUE(task);
    favorite->remove();
    // Removing ends the refresh and runs the waiting block inside remove(), so whoever asked for
    // the refresh still gets an answer.
    EXPECT_EQ(ran, 1);
    EXPECT_FALSE(favorite->isRefreshing());
    // Lets work already queued on the main loop run, so that a late second call of the block would
    // show in the count below.
    for (int i = 0; i < 3; ++i) pf::RunLoop::main()->runOnce(0);
    EXPECT_FALSE(KRXBackgroundTaskManager::sharedInstance()->isRegistered(task.get()));
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(changes, 0);
}

}  // namespace
