/*
 * Checks podcast favourites built from three kinds of input: a catalog item, a store lookup item
 * and a stored dictionary. The small builders make that input, so each test varies only what it is
 * about. Catalog favourites pass through a cache shared by the whole process, which is why that
 * test empties it before and after. Lookup items carry child episodes, and the favourite takes its
 * episode order, feed and starting date from them. The stored form has no children, so the same
 * questions get empty or distant-future answers there.
 */
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXPodcastGUID.h"
#include "platform/store/QVLookupItem.h"
#include "podcasts/favorites/KRXFavorite.h"
#include "podcasts/subscriptions/KRXPodcastFavorite.h"
#include "podcasts/subscriptions/KRXPodcastMetadataBookmarkKey.h"
#include "tests/podcasts/FavoritesTestSupport.h"
#include "tests/podcasts/KeyValueStoreTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Two calls with one id give equal content in separate values, so a favourite that comes back a
// second time was found by what the item says, not by which object was passed.
pf::Value catalogPodcast(int64_t id) {
    return pf::Value::dictionary(
        {{"type", "podcast"},
         {"item-id", id},
         {"krx-favorite-link-20", pf::Value::dictionary({{"title", "Show " + std::to_string(id)}, {"url", "https://s.test/p"}})}});
}

// The five heights are the pool from which the artwork expectations are picked. The kind can be
// overridden so that a test can offer an item that is no podcast.
pf::Ref<QVLookupItem> lookupItem(pf::Value children, const char* kind = "podcast") {
    pf::Value artwork = pf::Value::array();
    for (int64_t height : {170, 255, 326, 489, 600})
        artwork.append(pf::Value::dictionary({{"height", height}, {"url", "https://art.test/" + std::to_string(height)}}));
    return pf::make<QVLookupItem>(pf::Value::dictionary({{"id", 123},
                                                         {"kind", kind},
                                                         {"displayName", "Show"},
                                                         {"url", "https://s.test/podcast/123"},
                                                         {"artwork", artwork},
                                                         {"children", children}}));
}

// Each child names the same feed, so the favourite's feed does not depend on which child it is
// read from. The GUID follows from the id: "e1" gives "guid-e1".
pf::Value child(const char* id, const char* released, double duration = 0) {
    pf::Value entry = pf::Value::dictionary({{"id", id},
                                             {"feedUrl", "https://feeds.test/123"},
                                             {"podcastEpisodeGuid", std::string("guid-") + id},
                                             {"releaseDate", released}});
    // A duration sits deep in the entry, at offers[0].assets[0].duration. With the default of 0
    // the entry has no "offers" at all, so most callers also cover an episode without offers.
    if (duration > 0)
        entry.setObjectForKey(pf::Value::array({pf::Value::dictionary({{"assets", pf::Value::array({pf::Value::dictionary({{"duration", duration}})})}})}),
                              "offers");
    return entry;
}

TEST(KRXPodcastFavorite, CatalogFavouritesAreCachedByItemIDAtMostFourAndDroppedOnRequest) {
    favtest::CatalogTypes types;
    // Entries left by an earlier test would otherwise count towards the limit of four.
    KRXPodcastFavorite::_clearPodcastFavoriteCache();
    auto first = KRXPodcastFavorite::podcastFavoriteWithCatalogItem(catalogPodcast(7));
    ASSERT_TRUE(first);
    EXPECT_EQ(KRXPodcastFavorite::podcastFavoriteWithCatalogItem(catalogPodcast(7)), first);
    // With 7 already cached, these make five ids, one more than the cache holds, so 7, the oldest,
    // has to go. The test still holds the first favourite, so a new one is a different object.
    for (int64_t id : {8, 9, 10, 11}) (void)KRXPodcastFavorite::podcastFavoriteWithCatalogItem(catalogPodcast(id));
    EXPECT_NE(KRXPodcastFavorite::podcastFavoriteWithCatalogItem(catalogPodcast(7)), first);
    // The line above made and cached a new favourite for 7; this call picks that one up, and the
    // next confirms that it stays.
    auto again = KRXPodcastFavorite::podcastFavoriteWithCatalogItem(catalogPodcast(7));
    EXPECT_EQ(KRXPodcastFavorite::podcastFavoriteWithCatalogItem(catalogPodcast(7)), again);
    // The next line asks at once, so the cache must already be empty when the post returns.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(KRXShouldClearCachedFavoritesNotification, nullptr);
    EXPECT_NE(KRXPodcastFavorite::podcastFavoriteWithCatalogItem(catalogPodcast(7)), again);
    // Without a favourite link no favourite is made, and nothing is cached.
    EXPECT_FALSE(KRXPodcastFavorite::podcastFavoriteWithCatalogItem(pf::Value::dictionary({{"type", "podcast"}, {"item-id", 5}})));
    // The item ID's number is what the podcast manager is asked about.
    EXPECT_EQ(again->itemIDNumber(), std::optional<int64_t>(7));
    // The same number appears as "store.item-type" in the stored form used further down.
    EXPECT_EQ(again->itemType(), 6);
    // The cache is the process's: a later test's item of one of these ids would find them.
    KRXPodcastFavorite::_clearPodcastFavoriteCache();
}

TEST(KRXPodcastFavorite, ALookupItemGivesArtworkByHeightEpisodesNewestFirstAndItsFeed) {
    // The children come dated the 1st, the 15th and the 8th, so neither their keys nor the order
    // given here would yield newest first; only sorting by date does.
    auto favorite = KRXPodcastFavorite::initWithStoreItem(
        lookupItem(pf::Value::dictionary({{"a", child("e1", "2013-05-01", 1800)}, {"b", child("e3", "2013-05-15")},
                                          {"c", child("e2", "2013-05-08")}})));
    ASSERT_TRUE(favorite);
    EXPECT_EQ(favorite->description(), "KRXPodcastFavorite: 123, Show");
    EXPECT_EQ(favorite->itemIDNumber(), std::optional<int64_t>(123));
    EXPECT_EQ(favorite->latestContentURLString(), std::optional<std::string>("https://s.test/podcast/123"));
    // An image of height 600 is on offer too, so the choice is not simply the largest.
    EXPECT_EQ(favorite->artworkURL(), std::optional<std::string>("https://art.test/489"));
    EXPECT_EQ(favorite->thumbnailArtworkURL(), std::optional<std::string>("https://art.test/255"));
    const pf::Value& art = favorite->multiResolutionArtworkURLs();
    EXPECT_EQ(art["1080"], pf::Value::dictionary({{"box-width", 489}, {"box-height", 489}, {"url", "https://art.test/489"}}));
    EXPECT_EQ(art["720"], pf::Value::dictionary({{"box-width", 326}, {"box-height", 326}, {"url", "https://art.test/326"}}));
    // Besides its entries by resolution, the dictionary repeats the fields of its "1080" entry at
    // the top level, here 489 and its address.
    EXPECT_EQ(art["box-width"], pf::Value(489));
    EXPECT_EQ(art["url"], pf::Value("https://art.test/489"));
    const pf::Value& thumbs = favorite->multiResolutionThumbnailArtworkURLs();
    EXPECT_EQ(thumbs["1080"]["box-height"], pf::Value(255));
    EXPECT_EQ(thumbs["720"], pf::Value::dictionary({{"box-width", 170}, {"box-height", 170}, {"url", "https://art.test/170"}}));

    std::vector<std::string> ids;
    for (const auto& key : favorite->childrenBookmarkKeys()) ids.push_back(key->identifier());
    EXPECT_EQ(ids, (std::vector<std::string>{"e3", "e2", "e1"}));
    // Newest first puts e1 last, and e1 is the one child that was given a duration.
    const auto& oldest = favorite->childrenBookmarkKeys().back();
    EXPECT_EQ(oldest->duration(), 1800);
    // A release date has no time of day; it is read as midnight UTC.
    EXPECT_EQ(oldest->podcastDate(), *pf::Date::fromISO8601("2013-05-01T00:00:00Z"));
    EXPECT_EQ(oldest->podcastEpisodeGUID()->guid(), "guid-e1");
    EXPECT_EQ(favorite->podcastFeedURL().absoluteString(), "https://feeds.test/123");
    // Not subscribed (no manager): dated the distant future, so the newest episode starts the marks.
    EXPECT_EQ(favorite->dateAdded(), pf::Date::distantFuture());
    EXPECT_EQ(favorite->autoBlueDotStartDate(), *pf::Date::fromISO8601("2013-05-15T00:00:00Z"));
    EXPECT_FALSE(favorite->isSaved());

    EXPECT_FALSE(KRXPodcastFavorite::initWithStoreItem(lookupItem(pf::Value::dictionary(), "song")));
    // Without episodes there is no feed, so no subscription can be made from it.
    EXPECT_TRUE(KRXPodcastFavorite::initWithStoreItem(lookupItem(pf::Value::dictionary()))->podcastFeedURL().isNull());
}

TEST(KRXPodcastFavorite, AnEpisodeWithAnUnreadableDateIsLeftOutNotDatedNow) {
    kvstest::LogCapture log;
    // Enabled before the item is read, because the message checked at the end is logged while the
    // children's dates are parsed.
    KRXLogEnableComponent("KRXPodcastFavorite");
    // 2013-02-30 has the right shape but is no day in the calendar, and the last child is not a
    // dictionary at all. Neither may spoil the favourite or the good child e1.
    auto favorite = KRXPodcastFavorite::initWithStoreItem(lookupItem(pf::Value::dictionary(
        {{"a", child("e1", "2013-05-01")}, {"b", child("bad", "2013-02-30")}, {"c", child("empty", "")}, {"d", pf::Value("x")}})));
    ASSERT_TRUE(favorite);
    ASSERT_EQ(favorite->childrenBookmarkKeys().size(), 1u);
    EXPECT_EQ(favorite->childrenBookmarkKeys()[0]->identifier(), "e1");
    EXPECT_TRUE(log.contains("Expecting date in 'yyyy-MM-dd' format. Received: 2013-02-30"));
}

TEST(KRXPodcastFavorite, TheStoredFormIsAPodcastFavouriteWithoutNumberFeedOrEpisodes) {
    // "fav.class" decides which class is made. The factory returns the base type, so the cast
    // below is what proves the choice.
    auto decoded = KRXFavorite::favoriteFromDictionary(pf::Value::dictionary(
        {{"fav.class", "KRXPodcastFavorite"}, {"fav.itemID", "123"}, {"fav.title", "Show"}, {"store.item-type", 6}}));
    auto favorite = pf::dynamicCast<KRXPodcastFavorite>(decoded);
    ASSERT_TRUE(favorite);
    // The text "123" is stored as the item ID, yet no number is derived from it; favourites made
    // from catalog and lookup items do have one.
    EXPECT_FALSE(favorite->itemIDNumber());
    EXPECT_TRUE(favorite->podcastFeedURL().isNull());
    EXPECT_FALSE(favorite->isSaved());
    EXPECT_EQ(favorite->dateAdded(), pf::Date::distantFuture());
    // With no newest episode to start from, the date stays as far off as the date added.
    EXPECT_EQ(favorite->autoBlueDotStartDate(), pf::Date::distantFuture());
    EXPECT_EQ(favorite->redDotCount(), 0);
    EXPECT_EQ(favorite->dictionaryRepresentation()["fav.class"], pf::Value("KRXPodcastFavorite"));
    // It never refreshes from the store.
    bool ended = false;
    // The flag is checked without any waiting, so the completion must run before the call returns.
    favorite->refreshStoreData([&] { ended = true; });
    EXPECT_TRUE(ended);
    EXPECT_FALSE(favorite->isRefreshing());
}

}  // namespace
