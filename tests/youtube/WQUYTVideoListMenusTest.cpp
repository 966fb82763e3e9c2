/*
 * Pushes the video list screens against a scripted service and checks which requests reach it,
 * what the lists hold afterwards and which choices are recorded. Most tests build a document spec
 * for a feed type, make a screen from it, push it with show() and compare the request paths from
 * before and after an action. Paging shows in the query: a page of 20 starts at 1, so the next one
 * starts at 21. Tests of an account's own feeds sign in before they make the screen. The
 * most-viewed screen also reads a stored time filter, shared by all tests, which the fixture
 * clears around each one.
 */
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "tests/youtube/YouTubeScreenTestSupport.h"
#include "ui/controls/GXHeaderControl.h"
#include "ui/controls/GXTabControl.h"
#include "ui/controls/GXTabControlItem.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/lists/GXListView.h"
#include "ui/lists/GXMediaMenuView.h"
#include "youtube/WQUYTCollectionsDocumentSpec.h"
#include "youtube/WQUYTHeaderWithTabControl.h"
#include "youtube/WQUYTSortableVideosSubMenuController.h"
#include "youtube/WQUYTVideosCollectionMenuController.h"
#include "youtube/WQUYTVideosDocument.h"
#include "youtube/WQUYTVideosDocumentSpec.h"
#include "youtube/WQUYTVideosSubMenuController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Spec = WQUYTVideosDocumentSpec;
using Choice = yttest::RecordingVideoHandler::Choice;

class WQUYTVideoListMenusTest : public yttest::YouTubeScreenTest {
protected:
    void SetUp() override {
        YouTubeScreenTest::SetUp();
        // A null value stands for no stored filter. The preference outlives the screen that wrote
        // it, so a tab chosen in one test would otherwise decide the first request of the next.
        sharedDorvanePreferences()->setObjectForKey(pf::Value(), "YTMostViewedTimeFilterKey");
    }
    void TearDown() override {
        // Cleared here as well, so that the filter stored by the last test of this fixture does
        // not reach tests of other fixtures in the same run.
        sharedDorvanePreferences()->setObjectForKey(pf::Value(), "YTMostViewedTimeFilterKey");
        YouTubeScreenTest::TearDown();
    }
    // Pushes the screen and waits for its view, which comes with the first page or its failure.
    template <typename T> void show(const pf::Ref<T>& screen) {
        ui().pushController(screen);
        // The view alone is not enough: callers read rows and request paths straight after, so
        // section 0 must have stopped loading too. The view is tested first, so the aspect is
        // asked only once the screen has one.
        ASSERT_TRUE(waitFor([&] { return screen->view() && !screen->listDataSourceAspect()->isSectionBeingLoaded(0); }));
    }
    // A first page of the feed as an opener would hand it in.
    pf::Ref<WQUYTAssetsInfo> firstPageOf(const pf::Ref<Spec>& spec, std::optional<std::string> timeFilter = {}) {
        auto document = spec->videosDocument();
        // The same range a screen asks for by itself (start=1&max=20), so the page can take the
        // place of the screen's own first request.
        document->setStartIndex(1);
        document->setCount(20);
        document->setTimeFilter(std::move(timeFilter));
        // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function that
        // returns void. The load is a real request and shows up in pathsTo().
        EXPECT_TRUE(load(document));
        return WQUYTAssetsInfo::infoFromVideosDocumentTimeStamp(*document, std::nullopt);
    }
    static std::string selectedTab(WQUYTSortableVideosSubMenuController& screen) {
        // With no tab selected the result is "none", so a missing selection shows as a text
        // mismatch and not as a null dereference.
        GXTabControlItem* item = screen.headerWithTabControl()->tabControl()->selectedTabItem();
        return item ? item->opaqueIdentifier().stringValue() : "none";
    }
};

// The next start comes from the number of results asked for, not from the rows shown. If 18 of 20
// videos were kept, the more row would be row 18, yet the request would still start at 21.
TEST_F(WQUYTVideoListMenusTest, AVideosScreenLoadsItsFirstPageAndTheMoreRowAsksForTheNextResults) {
    auto screen = WQUYTVideosSubMenuController::controllerWithSpec(Spec::videosDocumentSpecForType(WQUYTFeedTypeFeatured));
    EXPECT_EQ(screen->identifier(), "yt-featured");
    show(screen);
    EXPECT_EQ(screen->view(), screen->mediaMenuView().get());
    // The whole vector is compared, so a second request for the first page would fail here too.
    EXPECT_EQ(pathsTo("/v1/feeds/featured"), std::vector<std::string>{"/v1/feeds/featured?start=1&max=20"});
    WQUYTAssetsInfo* info = infoOf(screen->listDataSourceAspect().get());
    ASSERT_TRUE(info);
    EXPECT_EQ(info->count(), 20);
    // Restricted videos are left out of the rows but not out of the results asked for.
    size_t held = assetCount(screen->listDataSourceAspect().get());
    EXPECT_LT(held, 20u);
    EXPECT_EQ(screen->mediaMenuView()->list()->identifier(), "yt-featured");
    // Rows 0 to held - 1 are videos, which makes row held the more row. Selecting it goes through
    // the same callback as a choice made in the list.
    screen->listDataSourceAspect()->listDidSelectItemAtIndexPath(*screen->mediaMenuView()->list(),
                                                                 pf::IndexPath::make(0, int32_t(held)).get());
    ASSERT_TRUE(waitFor([&] { return !screen->listDataSourceAspect()->isSectionBeingLoaded(0); }));
    EXPECT_EQ(pathsTo("/v1/feeds/featured").back(), "/v1/feeds/featured?start=21&max=20");
    // The count grows by the 20 results of the second page, whatever number of them became rows.
    EXPECT_EQ(infoOf(screen->listDataSourceAspect().get())->count(), 40);
}

TEST_F(WQUYTVideoListMenusTest, OnlyAPlaylistFeedPlaysOnAndAFailedFirstPageStillShowsTheScreen) {
    signIn("alice");
    struct Case {
        int32_t type;
        bool playlist;
    };
    // Both feeds are loaded for real, so the playlist flag is read from the section the screen
    // built. Paging is expected of both; only treatAsPlaylist tells them apart.
    for (Case c : {Case{WQUYTFeedTypeWatchLater, true}, Case{WQUYTFeedTypeFeatured, false}}) {
        auto screen = WQUYTVideosSubMenuController::controllerWithSpec(Spec::videosDocumentSpecForType(c.type));
        show(screen);
        auto* section = dynamic_cast<WQUYTAssetsListSection*>(screen->listDataSourceAspect()->sections()[0].get());
        ASSERT_TRUE(section);
        EXPECT_EQ(section->treatAsPlaylist(), c.playlist) << c.type;
        EXPECT_TRUE(section->requestsPageLoad());
        EXPECT_GT(assetCount(screen->listDataSourceAspect().get()), 0u) << c.type;
    }
    // Set after the loop because the feeds above have to load. From here the most recent feed
    // answers with status 500.
    service.setScript(scriptWith(pf::Value::dictionary({{"GET /v1/feeds/recent", pf::Value::dictionary({{"status", 500}})}})));
    auto failing = WQUYTVideosSubMenuController::controllerWithSpec(Spec::videosDocumentSpecForType(WQUYTFeedTypeMostRecent));
    // The failure has to bring the view as well, otherwise show() would wait for it in vain.
    show(failing);
    EXPECT_EQ(failing->view(), failing->mediaMenuView().get());
    EXPECT_EQ(alerts(), std::vector<std::string>{"300/YTServerError"});
}

TEST_F(WQUYTVideoListMenusTest, PlayWhenPushedStartsTheFirstVideoOnlyWithAFirstPage) {
    auto spec = Spec::videosDocumentSpecForType(WQUYTFeedTypeFeatured);
    auto withoutPage = WQUYTVideosSubMenuController::controllerWithSpec(spec);
    // The flag alone starts nothing: this screen has to load its own page, and choices stays empty
    // even though rows arrive.
    withoutPage->setPlayWhenPushed(true);
    show(withoutPage);
    EXPECT_GT(assetCount(withoutPage->listDataSourceAspect().get()), 0u);
    EXPECT_TRUE(choices.empty());

    // Taken before firstPageOf() runs, so its request is the one extra counted at the end. A
    // screen that loaded the page again would make it two.
    size_t requests = pathsTo("/v1/feeds/featured").size();
    auto withPage = WQUYTVideosSubMenuController::controllerWithSpecAssetsInfo(spec, firstPageOf(spec));
    withPage->setPlayWhenPushed(true);
    // Pushed without show(), since the page is already there and settling the stack is enough.
    ui().pushController(withPage);
    ui().settle();
    EXPECT_EQ(withPage->view(), withPage->mediaMenuView().get());
    EXPECT_EQ(choices, (std::vector<Choice>{Choice{0, 0, kWQUYTActionPlay}}));
    EXPECT_EQ(pathsTo("/v1/feeds/featured").size(), requests + 1);  // the opener's page only
}

// Two pages are loaded first to make the reload visible: the count falls from 40 back to 20 and
// the last path starts at 1 again.
TEST_F(WQUYTVideoListMenusTest, OpeningASecondFavouritesScreenReloadsTheFirstFromPageOne) {
    signIn("alice");
    auto spec = Spec::videosDocumentSpecForType(WQUYTFeedTypeFavorites);
    auto first = WQUYTVideosSubMenuController::controllerWithSpec(spec);
    // Making the screen is enough to raise the count; it has not been pushed yet.
    EXPECT_EQ(count("YTFavoriteWasChangedNotification"), 1u);
    show(first);
    first->listDataSourceAspect()->loadMoreItemsForSection(0);
    ASSERT_TRUE(waitFor([&] { return !first->listDataSourceAspect()->isSectionBeingLoaded(0); }));
    ASSERT_EQ(infoOf(first->listDataSourceAspect().get())->count(), 40);
    size_t before = pathsTo("/v1/me/favorites").size();

    // This screen is never pushed, so the one request that follows belongs to the first screen.
    auto second = WQUYTVideosSubMenuController::controllerWithSpec(spec);
    EXPECT_EQ(count("YTFavoriteWasChangedNotification"), 2u);
    ASSERT_TRUE(waitFor([&] { return !first->listDataSourceAspect()->isSectionBeingLoaded(0); }));
    std::vector<std::string> paths = pathsTo("/v1/me/favorites");
    ASSERT_EQ(paths.size(), before + 1);  // the first screen's reload; the new one heard nothing
    EXPECT_EQ(paths.back(), "/v1/me/favorites?start=1&max=20");
    EXPECT_EQ(infoOf(first->listDataSourceAspect().get())->count(), 20);
}

TEST_F(WQUYTVideoListMenusTest, TheSortableScreenStartsAtTheStoredFilter) {
    // The tab and the requested filter are kept apart because they can differ: for "last_year" the
    // bar shows today while the request carries time=last_year.
    struct Case {
        pf::Value stored;
        std::string tab, requested;
    };
    // The stored value may be a number or a name. Here 2 stands for all_time, while 3 gives today,
    // the same as no value at all.
    const std::vector<Case> cases = {
        {pf::Value(), "today", "today"},
        {pf::Value(int64_t(3)), "today", "today"},
        {pf::Value(int64_t(2)), "all_time", "all_time"},
        {pf::Value("this_week"), "this_week", "this_week"},
        // The bar always shows a tab; the screen keeps the stored filter all the same.
        {pf::Value("last_year"), "today", "last_year"},
    };
    auto spec = Spec::videosDocumentSpecForType(WQUYTFeedTypeMostViewed);
    // The opener's page is of all time; it shows only when that is the filter.
    pf::Ref<WQUYTAssetsInfo> allTime = firstPageOf(spec);
    for (const Case& c : cases) {
        // Written before the screen is made: the screen gets no filter of its own (std::nullopt)
        // and so starts from the stored one.
        sharedDorvanePreferences()->setObjectForKey(c.stored, "YTMostViewedTimeFilterKey");
        // Counted anew in each round, after the opener's page was loaded, so the difference is
        // what this screen alone asked for.
        size_t before = pathsTo("/v1/feeds/most-viewed").size();
        auto screen = WQUYTSortableVideosSubMenuController::controllerWithSpecTimeFilterAssetsInfoDictionary(
            spec, std::nullopt, {{"all_time", allTime}});
        EXPECT_EQ(screen->identifier(), "yt-most-viewed");
        show(screen);
        EXPECT_EQ(selectedTab(*screen), c.tab) << c.requested;
        std::vector<std::string> paths = pathsTo("/v1/feeds/most-viewed");
        // The page handed in is used as it is: no request goes out and the section holds the very
        // same object. With any other filter that page is passed over and one request is made.
        if (c.requested == "all_time") {
            EXPECT_EQ(paths.size(), before);
            EXPECT_EQ(infoOf(screen->listDataSourceAspect().get()), allTime.get());
        } else {
            ASSERT_EQ(paths.size(), before + 1);
            EXPECT_EQ(paths.back(), "/v1/feeds/most-viewed?start=1&max=20&time=" + c.requested);
        }
        // Each round pushes a screen of its own, so this one leaves the stack before the next
        // filter is stored.
        ui().stack().popController();
        ui().settle();
    }
}

TEST_F(WQUYTVideoListMenusTest, ATabRemembersItsPageAndRowAndTheChosenFilterIsStored) {
    auto spec = Spec::videosDocumentSpecForType(WQUYTFeedTypeMostViewed);
    auto screen = WQUYTSortableVideosSubMenuController::controllerWithSpecTimeFilter(spec, std::nullopt);
    show(screen);
    auto aspect = screen->listDataSourceAspect();
    GXListView& list = *screen->mediaMenuView()->list();
    // Row 3 is chosen so that coming back to the tab can be told from a list that starts at its
    // first row.
    aspect->selectItemAtIndex(*pf::IndexPath::make(0, 3));
    ui().settle();
    // The reference keeps today's page alive, so the pointer comparisons further down compare with
    // an object that still exists.
    pf::Ref<WQUYTAssetsInfo> today(infoOf(aspect.get()));

    GXTabControl& tabs = *screen->headerWithTabControl()->tabControl();
    // Tab 1 is this_week and tab 0 is today. Switching both stores the new filter and loads its
    // first page.
    tabs.selectTabItemAtIndex(1);
    ASSERT_TRUE(waitFor([&] { return !aspect->isSectionBeingLoaded(0); }));
    EXPECT_EQ(screen->selectedTimeFilter(), "this_week");
    EXPECT_EQ(sharedDorvanePreferences()->stringForKey("YTMostViewedTimeFilterKey"), "this_week");
    EXPECT_EQ(pathsTo("/v1/feeds/most-viewed").back(), "/v1/feeds/most-viewed?start=1&max=20&time=this_week");
    // One page for each filter visited so far: today and this_week.
    EXPECT_EQ(screen->assetsInfoDictionary().size(), 2u);

    size_t requests = pathsTo("/v1/feeds/most-viewed").size();
    // Going back is served from the dictionary: the same page object, row 3 selected again and no
    // further request.
    tabs.selectTabItemAtIndex(0);
    ui().settle();
    EXPECT_EQ(infoOf(aspect.get()), today.get());
    ASSERT_TRUE(list.selectedIndexPath());
    EXPECT_EQ(list.selectedIndexPath()->row(), 3);
    EXPECT_EQ(pathsTo("/v1/feeds/most-viewed").size(), requests);

    // A page of another filter arriving late is dropped.
    auto stray = spec->videosDocument();
    stray->setCount(20);
    stray->setTimeFilter(std::string("all_time"));
    // Loaded on its own, so the document is complete and its filter is the only reason to turn it
    // away.
    ASSERT_TRUE(load(stray));
    // The loader's callback is called by hand while the today tab is selected, which is how a late
    // answer would come in. The page must reach neither the list nor the dictionary.
    screen->documentLoaderDidLoadDocument(screen->documentLoader().get(), stray.get());
    EXPECT_EQ(infoOf(aspect.get()), today.get());
    EXPECT_EQ(screen->assetsInfoDictionary().count("all_time"), 0u);
}

TEST_F(WQUYTVideoListMenusTest, TheHeaderWithTabsHandsEveryEventToItsTabs) {
    auto header = pf::make<WQUYTHeaderWithTabControl>();
    ASSERT_EQ(header->subviews().size(), 3u);
    // The casts bring both sides to one base pointer type, so that the addresses can be compared.
    EXPECT_EQ(header->subviews()[0].get(), static_cast<GXControl*>(header->headerControl().get()));
    EXPECT_EQ(header->subviews()[1].get(), static_cast<GXControl*>(header->tabControl().get()));
    for (const char* label : {"a", "b"}) {
        auto item = pf::make<GXTabControlItem>();
        item->setLabel(std::string(label));
        header->tabControl()->addTabItem(item);
    }
    header->tabControl()->selectTabItemAtIndex(0);
    auto right = GXEvent::eventWithActionValue(kGXRemoteRightButton, 1);
    // The event is given to the header, not to the tab control. Only if it is passed on does the
    // selection move from tab 0 to tab 1.
    EXPECT_TRUE(header->gxEventAction(*right));
    EXPECT_EQ(header->tabControl()->selectedTabItemIndex(), 1);
}

TEST_F(WQUYTVideoListMenusTest, ACollectionScreenListsTheAccountsPlaylistsAndPagesThem) {
    signIn("alice");
    auto spec = WQUYTCollectionsDocumentSpec::collectionsDocumentSpecForType(WQUYTCollectionsTypePlaylists);
    // With no page handed in, the screen loads the first one itself, which is the single request
    // checked below.
    auto screen = WQUYTVideosCollectionMenuController::controllerWithSpecAssetsInfo(spec, nullptr);
    show(screen);
    ASSERT_GT(assetCount(screen->listDataSourceAspect().get()), 0u);
    EXPECT_EQ(pathsTo("/v1/me/playlists"), std::vector<std::string>{"/v1/me/playlists?start=1&max=20"});
    // The row is held: the list gives it by value and keeps no other.
    auto made = screen->listDataSourceAspect()->listMenuItemForRowAtIndexPath(*screen->mediaMenuView()->list(),
                                                                              *pf::IndexPath::make(0, 0));
    // Two checks: first that an item was given at all, then that it is a menu item, since the cast
    // yields null for any other class.
    ASSERT_TRUE(made);
    auto row = pf::dynamicCast<GXMenuItem>(*made);
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->accessories().count(kWQUYTAccessoryMenuArrow));
}

}  // namespace
