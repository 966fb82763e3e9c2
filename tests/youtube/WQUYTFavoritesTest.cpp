/*
 * Exercises the shared set of favourites and the documents that change it. A reload fetches the
 * signed-in account's favourites page by page and posts one update at the end; the dirty flag says
 * that the set must be loaded again. Pages of videos take their assets from that set, waiting for
 * it if it is dirty. Adding and removing go to the service first and reach the set afterwards,
 * with a change notification on success and a dirty set on refusal. Most tests therefore sign in
 * and reload before they count requests or notifications.
 */
#include "tests/youtube/YouTubeTestSupport.h"
#include "youtube/WQUYTCommunityFeaturesDocument.h"
#include "youtube/WQUYTFavoritesManager.h"
#include "youtube/WQUYTMediaAsset.h"
#include "youtube/WQUYTVideosDocument.h"
#include "youtube/WQUYTVideosDocumentSpec.h"

namespace {

class WQUYTFavoritesTest : public yttest::YouTubeTest {
protected:
    // This is the shared instance, not one made for the test, so the documents under test act on
    // the same set.
    pf::Ref<WQUYTFavoritesManager> favorites = WQUYTFavoritesManager::sharedInstance();

    // Waits for the dirty flag to clear, which a reload ended by a failed page does as well.
    // Signed out, the flag stays set and the wait would run out.
    bool reloaded() {
        favorites->reload();
        return vtest::runMainLoopUntil([&] { return !favorites->isDirty(); });
    }
    // Fetches one video by its ID and gives null when the service returns none. On a dirty set the
    // page would first load the favourites, so callers reload beforehand to keep their request
    // counts simple.
    pf::Ref<WQUYTMediaAsset> featuredAsset(const std::string& id) {
        auto document = WQUYTVideosDocumentSpec::fetchDocumentSpecWithAssetIDs({id})->videosDocument();
        EXPECT_TRUE(load(document));
        return document->videos().empty() ? nullptr : document->videos().front();
    }
};

TEST_F(WQUYTFavoritesTest, FortyFiveFavoritesLoadInThreePagesAndOneUpdate) {
    signIn("alice");
    ASSERT_TRUE(reloaded());
    // With 20 to a page, 45 favourites start at 1, 21 and 41, and the last page holds 5.
    EXPECT_EQ(pathsTo("/v1/me/favorites"),
              (std::vector<std::string>{"/v1/me/favorites?start=1&max=20", "/v1/me/favorites?start=21&max=20",
                                        "/v1/me/favorites?start=41&max=20"}));
    ASSERT_TRUE(favorites->favorites());
    EXPECT_EQ(favorites->favorites()->size(), 45u);
    EXPECT_EQ(count(WQUYTFavoritesUpdatedNotification), 1u);
    auto one = favorites->findAssetWithID("alice-favorites-7");
    ASSERT_TRUE(one);
    EXPECT_TRUE(one->isFavorite());
    EXPECT_FALSE(favorites->findAssetWithID("manyViews"));
}

TEST_F(WQUYTFavoritesTest, SignedOutAReloadOnlyPostsTheUpdate) {
    favorites->reload();
    EXPECT_EQ(count(WQUYTFavoritesUpdatedNotification), 1u);
    // Nothing was loaded, so the set stays dirty and null, as distinct from the empty set that a
    // failed page leaves. The update is posted all the same, so that nobody waits in vain.
    EXPECT_TRUE(favorites->isDirty());
    EXPECT_FALSE(favorites->favorites());
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(WQUYTFavoritesTest, APageWaitsForADirtySetAndReusesItsAssets) {
    signIn("alice");
    service.setScript(scriptWith(pf::Value::dictionary()));
    auto featured = WQUYTVideosDocumentSpec::fetchDocumentSpecWithAssetIDs({"alice-favorites-3", "manyViews"})->videosDocument();
    ASSERT_TRUE(load(featured));
    // The page was answered first, and completed only once the set had loaded.
    auto sent = service.requests();
    // Four requests are one for the two videos and three for the pages of 45 favourites.
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0].path.substr(0, 10), "/v1/videos");
    EXPECT_EQ(count(WQUYTFavoritesUpdatedNotification), 1u);
    ASSERT_EQ(featured->videos().size(), 2u);
    // Same object, not an equal one: a later change to the favourite mark is then seen by the page
    // and the set alike.
    EXPECT_EQ(featured->videos()[0].get(), favorites->findAssetWithID("alice-favorites-3").get());
    EXPECT_TRUE(featured->videos()[0]->isFavorite());
    EXPECT_FALSE(featured->videos()[1]->isFavorite());

    // The favourites feed itself completes at once, and finds a video the set lacks stale.
    favorites->markAsDirty();
    EXPECT_TRUE(favorites->isDirty());
    ASSERT_TRUE(reloaded());
    // Takes the video out of the local set without telling the service, which still lists it. The
    // feed's page then shows a video that the set lacks, and that turns the set dirty.
    favorites->removeAssetWithID("alice-favorites-1");
    auto page = WQUYTVideosDocumentSpec::videosDocumentSpecForType(4)->videosDocument();
    page->setCount(20);
    ASSERT_TRUE(load(page));
    EXPECT_TRUE(page->videos()[0]->isFavorite());
    EXPECT_TRUE(favorites->isDirty());
}

TEST_F(WQUYTFavoritesTest, MarkingDirtyDuringAReloadStartsItAgainFromTheFirstPage) {
    signIn("alice");
    // Each page is held back a moment, so that page 2 is surely still out when the set turns stale.
    service.setScript(scriptWith(pf::Value::dictionary({{"GET /v1/me/favorites", pf::Value::dictionary({{"delay", 0.3}})}})));
    favorites->reload();
    // A second request means that page 1 has been answered and page 2 is still out.
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return service.requestsTo("/v1/me/favorites").size() == 2; }));
    favorites->markAsDirty();
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return !favorites->isDirty(); }));
    auto paths = pathsTo("/v1/me/favorites");
    // Five requests are the two of the abandoned round plus a full round of three, so index 2 is
    // where page 1 is asked for again.
    ASSERT_EQ(paths.size(), 5u);
    EXPECT_EQ(paths[2], "/v1/me/favorites?start=1&max=20");
    EXPECT_EQ(paths[4], "/v1/me/favorites?start=41&max=20");
    EXPECT_EQ(count(WQUYTFavoritesUpdatedNotification), 1u);
    // Had the abandoned round's first page been kept, there would be 20 + 45 = 65. That round must
    // not post an update either, hence the single notification.
    EXPECT_EQ(favorites->favorites()->size(), 45u);
}

TEST_F(WQUYTFavoritesTest, AFailedPageEndsTheReloadWithWhatItHas) {
    signIn("alice");
    service.setScript(scriptWith(pf::Value::dictionary({{"GET /v1/me/favorites", pf::Value::dictionary({{"status", 500}})}})));
    ASSERT_TRUE(reloaded());
    // The first page failed, so the set is empty but no longer null, and it counts as loaded.
    EXPECT_TRUE(favorites->favorites()->empty());
    EXPECT_EQ(count(WQUYTFavoritesUpdatedNotification), 1u);
}

TEST_F(WQUYTFavoritesTest, AddingAFavoritePostsItAnnouncesItAndRefreshesTheAsset) {
    signIn("alice");
    ASSERT_TRUE(reloaded());
    auto asset = featuredAsset("manyViews");
    ASSERT_TRUE(asset);
    ASSERT_FALSE(asset->isFavorite());
    // Marks where the add's own requests begin: the POST at this index and the refetch of the
    // video right after it.
    size_t before = service.requests().size();
    auto add = pf::make<WQUYTMarkFavoriteDocument>(asset);
    ASSERT_TRUE(load(add));
    EXPECT_FALSE(add->error());
    auto sent = service.requests();
    ASSERT_GE(sent.size(), before + 2);
    EXPECT_EQ(sent[before].method, "POST");
    EXPECT_EQ(sent[before].path, "/v1/me/favorites");
    EXPECT_EQ(sent[before].body, "{\"id\":\"manyViews\"}");
    EXPECT_EQ(sent[before + 1].path, "/v1/videos?ids=manyViews");
    EXPECT_EQ(count(YTFavoriteWasChangedNotification), 1u);
    // The refetched data goes into the asset that was passed in, so a screen holding it sees the
    // change.
    EXPECT_TRUE(asset->isFavorite());
    EXPECT_TRUE(favorites->findAssetWithID("manyViews"));

    auto remove = pf::make<WQUYTRemoveFavoriteDocument>(asset);
    ASSERT_TRUE(load(remove));
    // The DELETE is the last request sent: unlike an add, a removal does not fetch the video
    // again.
    EXPECT_EQ(service.requests().back().method, "DELETE");
    EXPECT_EQ(service.requests().back().path, "/v1/me/favorites/manyViews");
    EXPECT_FALSE(asset->isFavorite());
    EXPECT_FALSE(favorites->findAssetWithID("manyViews"));
    EXPECT_EQ(count(YTFavoriteWasChangedNotification), 2u);
}

TEST_F(WQUYTFavoritesTest, ARefusedAddOrRemoveFailsAndLeavesTheFavoriteAsItWas) {
    signIn("alice");
    ASSERT_TRUE(reloaded());
    auto asset = featuredAsset("manyViews");
    auto favorite = favorites->findAssetWithID("alice-favorites-2");
    ASSERT_TRUE(asset && favorite);
    service.setScript(scriptWith(pf::Value::dictionary(
        {{"POST /v1/me/favorites", pf::Value::dictionary({{"status", 500}})},
         {"DELETE /v1/me/favorites/alice-favorites-2", pf::Value::dictionary({{"status", 500}})}})));
    // Pairs a refused document with its asset and the favourite mark that has to be unchanged
    // afterwards.
    struct Case {
        pf::Ref<WQUYTDocument> document;
        pf::Ref<WQUYTMediaAsset> asset;
        bool favoriteAfter;
    };
    const Case cases[] = {{pf::make<WQUYTMarkFavoriteDocument>(asset), asset, false},
                          {pf::make<WQUYTRemoveFavoriteDocument>(favorite), favorite, true}};
    for (const auto& c : cases) {
        // A refusal leaves the set dirty. Without a reload in each round, the second round's dirty
        // check would pass on the first one's leftovers.
        ASSERT_TRUE(reloaded());
        ASSERT_TRUE(load(c.document));
        ASSERT_TRUE(c.document->error());
        // The service's HTTP status is passed on as the error code.
        EXPECT_EQ(c.document->error()->code(), 500);
        EXPECT_EQ(c.asset->isFavorite(), c.favoriteAfter);
        EXPECT_TRUE(favorites->isDirty()) << "the next list reloads the set";
    }
    EXPECT_EQ(count(YTFavoriteWasChangedNotification), 0u);
}

TEST_F(WQUYTFavoritesTest, RatingAndFlaggingSendTheirPostAndPassRefusals) {
    signIn("alice");
    ASSERT_TRUE(reloaded());
    auto asset = featuredAsset("manyViews");
    ASSERT_TRUE(asset);
    auto rate = pf::make<WQUYTRateDocument>(asset, false);
    ASSERT_TRUE(load(rate));
    EXPECT_FALSE(rate->error());
    EXPECT_EQ(service.requests().back().path, "/v1/videos/manyViews/rating");
    EXPECT_EQ(service.requests().back().body, "{\"like\":false}");
    service.setScript(scriptWith(pf::Value::dictionary(
        {{"POST /v1/videos/manyViews/complaint", pf::Value::dictionary({{"status", 403}})}})));
    auto flag = pf::make<WQUYTFlagInappropriateDocument>(asset);
    ASSERT_TRUE(load(flag));
    ASSERT_TRUE(flag->error());
    EXPECT_EQ(flag->error()->code(), 403);
    // A refused complaint says nothing about the favourites, so unlike a refused add it must not
    // cause a reload.
    EXPECT_FALSE(favorites->isDirty());
}

TEST_F(WQUYTFavoritesTest, ACancelledAddStillUpdatesTheFavoritesButCallsNothing) {
    signIn("alice");
    ASSERT_TRUE(reloaded());
    auto asset = featuredAsset("manyViews");
    auto add = pf::make<WQUYTMarkFavoriteDocument>(asset);
    bool called = false;
    add->loadWithCompletionHandler([&](WQUYTDocument*) { called = true; });
    // Cancelling drops the completion handler but not the POST. The service may already have
    // stored the favourite, so the set has to follow and the change is still announced.
    add->cancelLoad();
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return count(YTFavoriteWasChangedNotification) == 1; }));
    // The reload may or may not have begun when the notification is seen, so either state is
    // accepted.
    EXPECT_TRUE(favorites->isDirty() || favorites->isReloading());
    EXPECT_FALSE(called);
}

}  // namespace
