/*
 * Turns hand-built store pages into favourites and checks what comes out: bookmark keys, feed URL,
 * start day, red-dot value and which object a lookup returns. Pages go in through
 * KRXPodcastFavorite or the lookup on KRXStoreFavorite, and played state goes in separately
 * through the shared bookmark service. The catalog has to be installed before a page is handed
 * over. Catalog, favourites manager and podcast cache are shared by the whole process, so the
 * fixture and the last test put them back.
 */
#include "platform/services/KRXBookmark.h"
#include "platform/services/KRXBookmarkKey.h"
#include "platform/services/KRXBookmarkService.h"
#include "platform/services/KRXDataType.h"
#include "podcasts/favorites/KRXFavoritesManager.h"
#include "podcasts/kvstore/KRXKeyValueStore.h"
#include "podcasts/subscriptions/KRXPodcastFavorite.h"
#include "podcasts/subscriptions/KRXPodcastMetadataBookmarkKey.h"
#include "store/catalog/KRXMusicStoreShowInfo.h"
#include "store/catalog/KRXStoreFavoritesCatalog.h"
#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The show fields are fixed, so two calls describe the same podcast and differ only in their
// episodes. Episodes stay in the order given, which lets a test list them out of date order.
pf::Value podcastPage(std::initializer_list<std::pair<const char*, const char*>> episodes) {
    pf::Value items = pf::Value::array();
    for (const auto& [id, released] : episodes)
        items.append(pf::Value::dictionary({{"type", "podcast-episode"}, {"id", id}, {"release-date", released}, {"duration-hd", 600}}));
    return pf::Value::dictionary({{"type", "podcast"},
                                  {"item-id", 4242},
                                  {"feed-url", "https://feeds.test/4242"},
                                  {"podcast-guid", "pg"},
                                  {"krx-favorite-link-20", pf::Value::dictionary({{"title", "Talk"}, {"url", "https://s.test/4242"}})},
                                  {"items", items}});
}

// The podcast favourite with the store catalog the box installs.
class KRXPodcastFavoriteCatalogTest : public testing::Test {
protected:
    void SetUp() override {
        KRXStoreFavoritesCatalog::install();
        // The pages here all carry item id 4242, so a favourite cached by an earlier test could
        // answer with that test's episodes.
        KRXPodcastFavorite::_clearPodcastFavoriteCache();
    }
    void TearDown() override {
        KRXFavoritesCatalogInterface::setShared(nullptr);
        KRXRedDotFavoritesSource::setShared(nullptr);
        KRXMusicStoreShowInfo::resetForTesting();
    }
    // Stores a position of 120 against the page's duration of 600, so the episode is started but
    // not finished. The id must be the one used in the page, since the bookmark is found by id and
    // data type.
    void partlyPlay(const std::string& episode) {
        auto service = KRXBookmarkService::sharedInstance();
        auto mark = service->bookmarkForKey(pf::make<KRXBookmarkKey>(episode, kKRXDataTypePodcast));
        mark->setBookmarkTime(120);
        service->updateBookmark(mark);
    }
    vtest::TestRoot root;
};

TEST_F(KRXPodcastFavoriteCatalogTest, APagesEpisodesBecomeBookmarkKeysUpToTheSubscriptionDay) {
    // Not subscribed: the distant future is its date, so only the newest episode is walked.
    auto favorite = KRXPodcastFavorite::initWithCatalogItem(
        podcastPage({{"p1", "2013-05-01T07:00:00Z"}, {"p3", "2013-05-15T07:00:00Z"}, {"p2", "2013-05-08T07:00:00Z"}}));
    ASSERT_TRUE(favorite);
    ASSERT_EQ(favorite->childrenBookmarkKeys().size(), 1u);
    const auto& key = favorite->childrenBookmarkKeys()[0];
    // p3 stands second in the page but has the latest date, 15 May against 1 and 8 May, so the
    // pick goes by date and not by position.
    EXPECT_EQ(key->identifier(), "p3");
    EXPECT_EQ(key->duration(), 600);
    EXPECT_EQ(key->podcastDate(), *pf::Date::fromISO8601("2013-05-15T07:00:00Z"));
    EXPECT_EQ(favorite->podcastFeedURL().absoluteString(), "https://feeds.test/4242");
    ASSERT_TRUE(favorite->autoBlueDotStartDate());
    // The release's day, taken as midnight at offset 0 from GMT.
    const double day = favorite->autoBlueDotStartDate()->timeIntervalSince1970();
    // No remainder means a whole number of 86400-second days since 1970, that is, midnight GMT.
    EXPECT_EQ(std::fmod(day, 86400.0), 0.0);
    // One day of slack covers the local time zone: 07:00 GMT on 15 May is still 14 May in a zone
    // more than seven hours behind.
    EXPECT_LE(std::fabs(day - pf::Date::fromISO8601("2013-05-15T00:00:00Z")->timeIntervalSince1970()), 86400.0);
}

TEST_F(KRXPodcastFavoriteCatalogTest, TheRedDotIsAFlagRaisedByAnyEpisodeNotFullyWatched) {
    auto favorite = KRXPodcastFavorite::initWithCatalogItem(podcastPage({{"q1", "2013-05-15T07:00:00Z"}}));
    ASSERT_TRUE(favorite);
    // With no bookmark stored the value is 0, so an untouched episode does not raise the flag
    // here.
    EXPECT_EQ(favorite->redDotCount(), 0);
    partlyPlay("q1");
    // One episode gives the largest signed 32-bit number, so callers must not read this as a
    // number of episodes.
    EXPECT_EQ(favorite->redDotCount(), 2147483647);
}

TEST_F(KRXPodcastFavoriteCatalogTest, AStorePagesItemFindsItsFavourite) {
    auto kvs = KRXKeyValueStore::initWithDomain("com.zelto.vimmera");
    ASSERT_TRUE(kvs);
    auto manager = pf::make<KRXFavoritesManager>(kvs);
    KRXFavoritesManager::setSingleton(manager);
    // A podcast answers its (cached) podcast favourite.
    auto podcast = KRXStoreFavorite::lookupStoreFavoriteFromFeedInitIfNotFound(podcastPage({}), false);
    ASSERT_TRUE(pf::dynamicCast<KRXPodcastFavorite>(podcast));
    // The second page is a new value with the same content, so the favourite is found by what the
    // page says. Passing false does not keep a podcast from getting a favourite, unlike the show
    // below.
    EXPECT_EQ(KRXStoreFavorite::lookupStoreFavoriteFromFeedInitIfNotFound(podcastPage({}), false), podcast);

    // An episode of a season finds the show's favourite through its parent collection.
    pf::Value season = pf::Value::dictionary(
        {{"type", "tv-season"}, {"tv-show-id", 77}, {"tv-show-url", "https://s.test/show/77"},
         {"krx-favorite-link-20", pf::Value::dictionary({{"title", "The Show"}, {"url", "https://s.test/link"}})}});
    pf::Value episode = pf::Value::dictionary({{"type", "tv-episode"}, {"KRXMusicStoreParentCollection", season}});
    // Nothing is saved for show 77 yet: false then gives null, and true makes a new favourite.
    EXPECT_FALSE(KRXStoreFavorite::lookupStoreFavoriteFromFeedInitIfNotFound(episode, false));
    auto made = KRXStoreFavorite::lookupStoreFavoriteFromFeedInitIfNotFound(episode, true);
    ASSERT_TRUE(made);
    // The id is the season's number 77 turned into text; the episode has no id of its own.
    EXPECT_EQ(made->itemID(), "77");
    manager->saveFavorite(made);
    // After the save, the season leads to the very object made from its episode, so both share one
    // favourite.
    EXPECT_EQ(KRXStoreFavorite::lookupStoreFavoriteFromFeedInitIfNotFound(season, false), made);
    KRXFavoritesManager::setSingleton(nullptr);
}

}  // namespace
