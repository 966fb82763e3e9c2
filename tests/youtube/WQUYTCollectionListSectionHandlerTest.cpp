/*
 * Checks how a list of feeds preloads, caches and opens its rows. Focus and selection go through
 * the list aspect to the section handler, which loads a feed's first page, keeps it in a small
 * cache and hands out a preview; a choice then uses that page, waits for it or shows an alert. The
 * fixture joins the UI harness, which supplies the controller stack and the clock, with the fake
 * YouTube service. Loading is asynchronous, so a test focuses a row, waits for its item ID to stop
 * loading, and then looks at the cache, the requests or the top controller.
 */
#include "tests/support/ui/UIHarnessTest.h"
#include "tests/youtube/YouTubeTestSupport.h"
#include "ui/controls/GXAlertController.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controllers/GXViewController.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"
#include "youtube/WQUYTAssetsInfo.h"
#include "youtube/WQUYTCollectionListSectionHandler.h"
#include "youtube/WQUYTListCacheItem.h"
#include "youtube/WQUYTListDataSourceAspect.h"
#include "youtube/WQUYTScreenMakers.h"
#include "youtube/WQUYTCollectionsDocumentSpec.h"
#include "youtube/WQUYTSortableVideosSubMenuController.h"
#include "youtube/WQUYTVideosCollectionMenuController.h"
#include "youtube/WQUYTVideosDocumentSpec.h"
#include "youtube/WQUYTVideosSubMenuController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Spec = WQUYTVideosDocumentSpec;

// Feed rows as the root shows them, their handler preloading from the stand-in.
class WQUYTCollectionListSectionHandlerTest : public yttest::YouTubeTestOn<vtest::UIHarnessTest> {
protected:
    void SetUp() override {
        // The harness first: starting it sets up the shell's own merchants and store front.
        ui();
        YouTubeTestOn::SetUp();
        // The feed screens opened here show their page; none of their videos plays.
        WQUYTScreenMakers::shared().videoSectionHandler = [](const pf::Ref<WQUYTListDataSourceAspect>&,
                                                             const pf::Ref<GXControllerStack>&) {
            // The maker is shared by the whole process, so TearDown has to take this function out
            // again.
            return pf::IRef<WQUYTListSectionHandling>();
        };
        view = pf::make<GXMediaMenuView>();
        auto screen = pf::make<GXViewController>();
        screen->setView(view);
        // The screen is pushed for real, so the list gets its own focus and selection, which the
        // preview checks depend on.
        ui().pushController(screen);
        aspect = pf::make<WQUYTListDataSourceAspect>(pf::Ref<GXListView>(view->list()),
                                                     pf::Ref<GXControllerStack>(&ui().stack()));
        handler = pf::make<WQUYTCollectionListSectionHandler>(aspect, pf::Ref<GXControllerStack>(&ui().stack()));
        // Section 0 is the one section with a handler; for any other index the aspect gets null.
        aspect->setSectionHandlerSelecting([this](int32_t section) -> pf::IRef<WQUYTListSectionHandling> {
            return section == 0 ? pf::IRef<WQUYTListSectionHandling>(handler) : nullptr;
        });
        // A control of its own, compared by identity, lets a test tell the default preview from no
        // preview and from a feed's own.
        defaultPreview = pf::make<GXControl>();
        aspect->setDefaultPreviewControl(defaultPreview);
        // Records the previews in the order they are set, null ones included, so a test can look
        // at the last or search them all.
        aspect->setPreviewSetting([this](const pf::Ref<GXControl>& preview) { previews.push_back(preview); });
    }
    bool needsMerchant() const override { return false; }
    void TearDown() override {
        WQUYTScreenMakers::shared().videoSectionHandler = nullptr;
        // The handler and aspect hold the harness's stack, so they are let go before the base
        // teardown.
        handler = nullptr;
        aspect = nullptr;
        YouTubeTestOn::TearDown();
    }

    void showFeeds(const std::vector<int32_t>& types) {
        std::vector<pf::Ref<pf::Object>> specs;
        for (int32_t type : types) specs.push_back(Spec::videosDocumentSpecForType(type));
        auto section = pf::make<WQUYTAssetsListSection>();
        // Both numbers are the length of the given list, so the section counts as complete and has
        // no further rows to load.
        section->setAssetsInfo(WQUYTAssetsInfo::infoWithTypeAssetsCountTotalQueryResultsTimeStamp(
            WQUYTAssetsInfoTypeFeeds, specs, int32_t(specs.size()), int32_t(specs.size()), std::nullopt));
        aspect->setSections({section});
        // Settling lets the list build its rows and take focus, which may set previews of its own.
        // The record is cleared afterwards so that it starts with the test's own steps.
        ui().settle();
        previews.clear();
    }
    static pf::Ref<pf::IndexPath> at(int32_t row) { return pf::IndexPath::make(0, row); }
    // Calls the aspect as the list would, without moving the list's own selection. A test that
    // needs another row truly selected presses the remote button instead.
    void focus(int32_t row) { aspect->listDidFocusItemAtIndexPath(*view->list(), at(row).get()); }
    void select(int32_t row) { aspect->listDidSelectItemAtIndexPath(*view->list(), at(row).get()); }
    bool preloaded(const std::string& itemID) {
        // True as soon as nothing is loading under this ID, which also holds after a failed load
        // or when none was started. Tests therefore go on to check the cache item or the requests.
        return vtest::runMainLoopUntil([&] { return !handler->isBeingLoaded(itemID); });
    }
    std::vector<std::string> alerts() {
        std::vector<std::string> texts;
        // Walks the whole stack, so two alerts for one failure would show up as two entries and
        // break the exact comparisons.
        for (const auto& controller : ui().stack().controllers())
            if (auto* alert = dynamic_cast<GXAlertController*>(controller.get()))
                texts.push_back(alert->primaryText() + "/" + alert->secondaryText());
        return texts;
    }

    pf::Ref<GXMediaMenuView> view;
    pf::Ref<WQUYTListDataSourceAspect> aspect;
    pf::Ref<WQUYTCollectionListSectionHandler> handler;
    pf::Ref<GXControl> defaultPreview;
    std::vector<pf::Ref<GXControl>> previews;

    static WQUYTAssetsInfo* infoOf(const WQUYTListDataSourceAspect* shown) {
        // The screen must already have a section, since the first one is read without a check. A
        // first section of another kind gives null.
        auto* assets = dynamic_cast<WQUYTAssetsListSection*>(shown->sections()[0].get());
        return assets ? assets->assetsInfo().get() : nullptr;
    }
};

TEST_F(WQUYTCollectionListSectionHandlerTest, FeedRowsShowTheirTitlesWithArrowsAndOnlyAPlaylistPlays) {
    // Rows are positions and the numbers are feed types: row 0 is type 0, row 1 is type 1 and row
    // 2 is type 6, the playable one.
    showFeeds({0, 1, 6});
    pf::Ref<GXControl> row = handler->itemForIndex(*at(0));
    auto* first = dynamic_cast<GXMenuItem*>(row.get());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->text(), Spec::videosDocumentSpecForType(0)->title().value_or(""));
    EXPECT_TRUE(first->accessories().count(kWQUYTAccessoryMenuArrow));
    EXPECT_EQ(handler->itemIDForIndex(*at(1)), "yt-most-viewed");
    EXPECT_FALSE(handler->isItemPlayableAtIndex(*at(0)));
    EXPECT_TRUE(handler->isItemPlayableAtIndex(*at(2)));
    // Row 3 lies past the three rows shown. The check passes if either the item or the ID is
    // missing there.
    EXPECT_FALSE(handler->itemForIndex(*at(3)).get() && handler->itemIDForIndex(*at(3)));
}

TEST_F(WQUYTCollectionListSectionHandlerTest, FocusPreloadsTheFirstPageOnceAndThePreviewComesWithIt) {
    showFeeds({0, 1});
    focus(0);
    // The second focus comes while the first page may still be on its way and must join that load,
    // not start another.
    focus(0);
    // Waiting shows nothing, not the logo (the list's own focus may come on the way too).
    EXPECT_TRUE(std::find(previews.begin(), previews.end(), defaultPreview) == previews.end());
    ASSERT_TRUE(preloaded("yt-featured"));
    ui().settle();
    // Comparing the whole list proves two things: one request for two focus events, and no request
    // for a second page.
    EXPECT_EQ(pathsTo("/v1/feeds/featured"), std::vector<std::string>{"/v1/feeds/featured?start=1&max=20"});
    ASSERT_TRUE(handler->_cacheItemForItem(*at(0)));
    auto results = pf::dynamicCast<WQUYTAssetsInfo>(handler->_cacheItemForItem(*at(0))->results());
    ASSERT_TRUE(results);
    EXPECT_EQ(results->count(), 20);  // the videos restricted in France are left out of the assets
    ASSERT_FALSE(previews.empty());  // the row is the list's selected one
    EXPECT_TRUE(previews.back() && previews.back() != defaultPreview);
    // By now the page is cached, so a third focus must leave the request count at 1.
    focus(0);
    EXPECT_EQ(pathsTo("/v1/feeds/featured").size(), 1u);
}

TEST_F(WQUYTCollectionListSectionHandlerTest, AFeedReopensFromTheCacheWithinItsRefreshIntervalAndReloadsAfter) {
    showFeeds({0});
    focus(0);
    ASSERT_TRUE(preloaded("yt-featured"));
    // The clock is moved to both sides of the limit: at 299 the page is still served, and one step
    // later, at 300, it has already expired.
    ui().advance(299);
    EXPECT_TRUE(handler->_cacheItemForItem(*at(0)));
    ui().advance(1);
    EXPECT_FALSE(handler->_cacheItemForItem(*at(0)));
    focus(0);
    ASSERT_TRUE(preloaded("yt-featured"));
    EXPECT_EQ(pathsTo("/v1/feeds/featured").size(), 2u);
}

TEST_F(WQUYTCollectionListSectionHandlerTest, ChoosingAnAccountFeedWaitsForItsPageAndAnEmptyOneTellsItsMessage) {
    signIn("bob");  // bob keeps no favourites
    showFeeds({0, 4});
    // Moves the list's real selection to row 1, the favourites, which starts that row's preload on
    // the way.
    ui().press(kGXRemoteDownButton);
    ui().settle();
    ASSERT_TRUE(preloaded("yt-favorite"));
    // The cache is emptied, so the choice itself has to wait for the page.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject("YTFavoriteWasChangedNotification", nullptr);
    // Checked without running the main loop in between: the cache is emptied during the post
    // itself.
    EXPECT_EQ(handler->cachedCount(), 0u);
    select(1);
    // With nothing cached, the row spins until the page arrives. It must stop whichever way the
    // wait ends, here with a message in place of a screen.
    EXPECT_TRUE(aspect->spinningRow());
    ASSERT_TRUE(preloaded("yt-favorite"));
    ui().settle();
    EXPECT_FALSE(aspect->spinningRow());
    EXPECT_EQ(alerts(), std::vector<std::string>{"300/YTNoFavoritesFound"});
}

TEST_F(WQUYTCollectionListSectionHandlerTest, AFailedPreloadShowsTheServerErrorOnceAndTheNextChoiceLoadsAgain) {
    service.setScript(scriptWith(pf::Value::dictionary({{"GET /v1/feeds/featured", pf::Value::dictionary({{"status", 500}})}})));
    showFeeds({0});
    focus(0);
    ASSERT_TRUE(preloaded("yt-featured"));
    // A failed load leaves a cache item too, one without results. It records the failure, so
    // choosing the row can report the error straight away.
    ASSERT_TRUE(handler->_cacheItemForItem(*at(0)));
    EXPECT_FALSE(handler->_cacheItemForItem(*at(0))->results());
    select(0);
    ui().settle();
    EXPECT_EQ(alerts(), std::vector<std::string>{"300/YTServerError"});
    // Showing the error uses the failed item up. If it stayed, later choices would repeat the old
    // error and not ask the service again.
    EXPECT_EQ(handler->cachedCount(), 0u);
}

TEST_F(WQUYTCollectionListSectionHandlerTest, ChoosingAFeedOpensItsScreenWithThePageWhenItMayBeReused) {
    signIn("alice");
    // Built by hand because showFeeds() makes video specs alone, and the last row is a collections
    // spec.
    std::vector<pf::Ref<pf::Object>> specs = {
        Spec::videosDocumentSpecForType(WQUYTFeedTypeFeatured), Spec::videosDocumentSpecForType(WQUYTFeedTypeMostViewed),
        Spec::videosDocumentSpecForType(WQUYTFeedTypeFavorites),
        WQUYTCollectionsDocumentSpec::collectionsDocumentSpecForType(WQUYTCollectionsTypePlaylists)};
    auto section = pf::make<WQUYTAssetsListSection>();
    section->setAssetsInfo(WQUYTAssetsInfo::infoWithTypeAssetsCountTotalQueryResultsTimeStamp(
        WQUYTAssetsInfoTypeFeeds, specs, int32_t(specs.size()), int32_t(specs.size()), std::nullopt));
    aspect->setSections({section});
    ui().settle();
    auto top = [&] { return pf::Ref<GXController>(ui().stack().peekController()); };
    auto open = [&](int32_t row, int32_t action) {
        focus(row);
        // A failed ASSERT inside this lambda leaves the lambda and not the test, so the checks
        // after open() still run.
        ASSERT_TRUE(preloaded(*handler->itemIDForIndex(*at(row))));
        aspect->selectItemAtIndexAction(*at(row), action);
        ui().settle();
    };
    // The row must have a cache item when this is called, as its results are read without a check.
    auto cached = [&](int32_t row) { return pf::dynamicCast<WQUYTAssetsInfo>(handler->_cacheItemForItem(*at(row))->results()); };

    // This action opens the same kind of screen as a plain selection but sets playWhenPushed(),
    // which the favourites below, opened with kWQUYTActionSelect, leave off.
    open(0, 16);
    auto featured = pf::dynamicCast<WQUYTVideosSubMenuController>(top());
    ASSERT_TRUE(featured);
    EXPECT_TRUE(featured->playWhenPushed());
    // Compares pointers: the screen has to show the very page that was preloaded, not one loaded
    // again with the same videos.
    EXPECT_EQ(infoOf(featured->listDataSourceAspect().get()), cached(0).get());
    ui().stack().popController();
    open(1, kWQUYTActionSelect);
    auto sortable = pf::dynamicCast<WQUYTSortableVideosSubMenuController>(top());
    ASSERT_TRUE(sortable);
    // This screen keeps its pages in a dictionary by period, and the preloaded one must land under
    // "all_time".
    EXPECT_EQ(sortable->assetsInfoDictionary().at("all_time"), cached(1));
    ui().stack().popController();
    // The steps of open() are written out here, because the preloaded page has to be picked up
    // between the preload and the choice.
    focus(2);
    ASSERT_TRUE(preloaded("yt-favorite"));
    // The reference keeps the page alive, so a newly loaded one cannot end up at the same address
    // and spoil the pointer comparison below.
    pf::Ref<WQUYTAssetsInfo> preloadedFavorites = cached(2);
    aspect->selectItemAtIndexAction(*at(2), kWQUYTActionSelect);
    ui().settle();
    auto favorites = pf::dynamicCast<WQUYTVideosSubMenuController>(top());
    ASSERT_TRUE(favorites);
    EXPECT_FALSE(favorites->playWhenPushed());
    // An account's feed is opened fresh: its screen loads its own first page.
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return favorites->view(); }));
    ASSERT_TRUE(infoOf(favorites->listDataSourceAspect().get()));
    EXPECT_NE(infoOf(favorites->listDataSourceAspect().get()), preloadedFavorites.get());
    ui().stack().popController();
    // Collections have no preview to preload: the choice waits for the page, then opens.
    open(3, kWQUYTActionSelect);
    EXPECT_TRUE(vtest::runMainLoopUntil([&] { return bool(pf::dynamicCast<WQUYTVideosCollectionMenuController>(top())); }));
}

TEST_F(WQUYTCollectionListSectionHandlerTest, AtMostFourFeedsStayCached) {
    showFeeds({0, 1, 2, 3, 6});
    // Five feeds are loaded one after the other into a cache for four. When row 4 comes in, row 0,
    // the one longest untouched, makes room.
    for (int32_t row = 0; row < 5; ++row) {
        focus(row);
        ASSERT_TRUE(preloaded(*handler->itemIDForIndex(*at(row))));
    }
    EXPECT_EQ(handler->cachedCount(), 4u);
    EXPECT_FALSE(handler->_cacheItemForItem(*at(0)));
    EXPECT_TRUE(handler->_cacheItemForItem(*at(4)));
}

}  // namespace
