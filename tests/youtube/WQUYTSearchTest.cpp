/*
 * Exercises the video search screen from typed text to listed results, again over a scripted
 * service and a simulated clock. Text given to the screen starts a search only after a pause; its
 * loader asks for videos and playlists, which fill sections 0 and 1 of the list data source. Later
 * pages go through the screen's document loader instead, so the tests wait on the search loader
 * for a new term and on the document loader or the section for more rows.
 */
#include "tests/youtube/YouTubeScreenTestSupport.h"
#include "ui/controllers/GXViewController.h"
#include "ui/lists/GXListView.h"
#include "ui/textentry/GXTextEntryControl.h"
#include "ui/widgets/KRXSearchView.h"
#include "youtube/WQUYTAuthenticator.h"
#include "youtube/WQUYTCollectionsDocumentSpec.h"
#include "youtube/WQUYTRelatedVideosSubMenuController.h"
#include "youtube/WQUYTSearchController.h"
#include "youtube/WQUYTSearchResultsLoader.h"
#include "youtube/WQUYTVideosDocumentSpec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Choice = yttest::RecordingVideoHandler::Choice;

class WQUYTSearchTest : public yttest::YouTubeScreenTest {
protected:
    void SetUp() override {
        YouTubeScreenTest::SetUp();
        screen = pf::make<WQUYTSearchController>();
        ui().pushController(screen);
        ui().settle();
    }
    void TearDown() override {
        // Lets go of the screen before the base class takes down what it ran on.
        screen = nullptr;
        YouTubeScreenTest::TearDown();
    }
    // Types the text, after the screen's pause: the search it starts is answered.
    void search(const std::string& text) {
        screen->searchWithString(text);
        ui().advance(WQUYTSearchController::kDelayedLoadInterval);
        // The loader is null once the search has finished. A failed ASSERT leaves only this
        // helper, and the calling test runs on.
        ASSERT_TRUE(waitFor([&] { return !screen->searchResultsLoader(); }));
    }
    // Groups the paths by endpoint, videos first, so the result does not depend on which of the
    // two requests went out first.
    std::vector<std::string> searchPaths() {
        std::vector<std::string> paths = pathsTo("/v1/search/videos");
        for (const auto& path : pathsTo("/v1/search/playlists")) paths.push_back(path);
        return paths;
    }

    pf::Ref<WQUYTSearchController> screen;
};

TEST_F(WQUYTSearchTest, AScreenForTheRelatedMenuToFindWithTheChannelsTypingHistory) {
    EXPECT_TRUE(screen->isLabelled(kYTSearchMenuLabel));
    EXPECT_TRUE(screen->isNetworkDependent());
    GXTextEntryControl* editor = screen->searchView()->editor();
    EXPECT_EQ(editor->textEntryHistoryClient(), YTTextHistoryClient);
}

TEST_F(WQUYTSearchTest, TypingSearchesOnceAfterThePauseForTenVideosAndTenPlaylists) {
    for (const char* text : {"v", "vi", "vid"}) {
        screen->searchWithString(text);
        // Shorter than the pause, so each new text arrives while the previous one is still
        // waiting.
        ui().advance(0.05);
    }
    // By now 0.15 has passed since "v" but only 0.05 since "vid". No request yet shows that each
    // text restarts the pause; the next 0.06 brings "vid" to 0.11, and it alone is searched.
    EXPECT_TRUE(searchPaths().empty());
    ui().advance(0.06);
    ASSERT_TRUE(waitFor([&] { return !screen->searchResultsLoader(); }));
    EXPECT_EQ(searchPaths(), (std::vector<std::string>{"/v1/search/videos?q=vid&start=1&max=10",
                                                       "/v1/search/playlists?q=vid&start=1&max=10"}));
    auto aspect = screen->listDataSourceAspect();
    ASSERT_EQ(aspect->sections().size(), 2u);
    EXPECT_GT(assetCount(aspect.get(), 0), 0u);
    EXPECT_EQ(assetCount(aspect.get(), 1), 3u);
    auto* videos = dynamic_cast<WQUYTAssetsListSection*>(aspect->sections()[0].get());
    auto* playlists = dynamic_cast<WQUYTAssetsListSection*>(aspect->sections()[1].get());
    EXPECT_FALSE(videos->treatAsPlaylist());  // a video row plays only that video
    EXPECT_FALSE(videos->shouldDisplaySectionDivderHint());
    EXPECT_TRUE(playlists->shouldDisplaySectionDivderHint());
    EXPECT_TRUE(videos->requestsPageLoad() && playlists->requestsPageLoad());
    // One notification covers both lists together, not one for each.
    EXPECT_EQ(count(WQUYTSearchResultsDidLoadNotification), 1u);

    aspect->selectItemAtIndexAction(*pf::IndexPath::make(0, 1), kWQUYTActionSelect);
    EXPECT_EQ(choices, (std::vector<Choice>{Choice{0, 1, kWQUYTActionSelect}}));
}

TEST_F(WQUYTSearchTest, ATermAmongTheLastSixShowsAtOnceAndAFailedPlaylistSearchAnEmptyList) {
    service.setScript(scriptWith(pf::Value::dictionary({{"GET /v1/search/playlists", pf::Value::dictionary({{"status", 500}})}})));
    search("video");
    auto aspect = screen->listDataSourceAspect();
    EXPECT_GT(assetCount(aspect.get(), 0), 0u);
    // The failed playlist search still leaves an info object in its section, just without assets,
    // and the videos are unaffected.
    ASSERT_TRUE(infoOf(aspect.get(), 1));
    EXPECT_EQ(assetCount(aspect.get(), 1), 0u);
    EXPECT_TRUE(alerts().empty());
    // Another term has to be on show first, or going back to "video" would change nothing.
    search("most");
    size_t requests = searchPaths().size();
    screen->searchWithString("video");
    ui().advance(WQUYTSearchController::kDelayedLoadInterval);
    ui().settle();
    // The same number of requests as before means the results of "video" came from those the
    // screen had kept.
    EXPECT_EQ(searchPaths().size(), requests);
    EXPECT_EQ(screen->latestSearchStringWithResults(), "video");
    EXPECT_GT(assetCount(aspect.get(), 0), 0u);
}

TEST_F(WQUYTSearchTest, FurtherPagesOfBothListsLoadAtOnceWithTheirSectionAndTimeStamp) {
    search("video");
    auto aspect = screen->listDataSourceAspect();
    WQUYTAssetsInfo* videos = infoOf(aspect.get(), 0);
    ASSERT_TRUE(videos && videos->timeStamp());
    // Further pages need results beyond the first page, so the test stops here if the service has
    // none.
    ASSERT_LT(videos->count(), videos->totalQueryResults());
    EXPECT_TRUE(screen->listDataSourceAspectLoadMoreItemsForSectionCount(*aspect, 0, 20));
    EXPECT_TRUE(screen->listDataSourceAspectLoadMoreItemsForSectionCount(*aspect, 1, 20));
    // There are two sections, so index 2 has no list to extend and the request is refused.
    EXPECT_FALSE(screen->listDataSourceAspectLoadMoreItemsForSectionCount(*aspect, 2, 20));
    const auto& pending = screen->documentLoader()->documentsBeingLoaded();
    ASSERT_EQ(pending.size(), 2u);
    for (int64_t section = 0; section < 2; ++section) {
        // The default of -1 matches no section, so missing metadata fails here instead of passing
        // as section 0.
        EXPECT_EQ(pending[size_t(section)]->metadataForKey("SectionIndex").intValue(-1), section);
        EXPECT_EQ(pending[size_t(section)]->metadataForKey("TimeStamp").dateValue(), *infoOf(aspect.get(), int32_t(section))->timeStamp());
    }
    ASSERT_TRUE(waitFor([&] { return screen->documentLoader()->documentsBeingLoaded().empty(); }));
    // The first page held results 1 to 10, so the next starts at 11, and the 20 passed in becomes
    // max.
    EXPECT_EQ(pathsTo("/v1/search/videos").back(), "/v1/search/videos?q=video&start=11&max=20");
    EXPECT_EQ(pathsTo("/v1/search/playlists").back(), "/v1/search/playlists?q=video&start=11&max=20");

    // Through the list: the more row of the videos.
    size_t held = assetCount(aspect.get(), 0);
    // Rows are numbered from 0, so the number of videos held is the index of the row after the
    // last one.
    aspect->listDidSelectItemAtIndexPath(*screen->searchView()->list(), pf::IndexPath::make(0, int32_t(held)).get());
    ASSERT_TRUE(waitFor([&] { return !aspect->isSectionBeingLoaded(0); }));
    EXPECT_EQ(infoOf(aspect.get(), 0)->count(), 30);
    EXPECT_GT(assetCount(aspect.get(), 0), held);
}

TEST_F(WQUYTSearchTest, BackOnTheKeyboardAWaitingPlaylistRowStopsWaiting) {
    signIn("alice");
    search("video");
    auto aspect = screen->listDataSourceAspect();
    // A playlist row has no preview to preload: choosing it waits for its first page.
    service.setScript(scriptWith(pf::Value::dictionary({{"GET /v1/playlists/videos", pf::Value::dictionary({{"delay", 0.5}})}})));
    aspect->selectItemAtIndexAction(*pf::IndexPath::make(1, 0), 16);
    // The delayed answer keeps the row waiting here; a quick one could end the wait before the
    // focus moves.
    ASSERT_TRUE(aspect->spinningRow());
    screen->searchViewFocusDidChangeToControl(*screen->searchView(), KRXSearchView::kEditorControl);
    // Checked without advancing the clock, so it is the focus change that ends the wait and not
    // the arrival of the page.
    EXPECT_FALSE(aspect->spinningRow());
}

}  // namespace
