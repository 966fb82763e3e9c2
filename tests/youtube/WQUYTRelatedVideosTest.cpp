/*
 * Drives the related-videos menu on a real controller stack against a scripted service, and checks
 * which command rows it shows and what it asks of the playback behind it. A test takes a video
 * from the featured feed, pushes a menu for it and waits until the menu's document loader is idle.
 * Rows are then read and chosen through the menu's list data source, where section 0 holds the
 * commands and section 1 the videos. The recording playback keeps its calls in order, so comparing
 * the whole vector also proves that nothing else was called.
 */
#include "tests/youtube/YouTubeScreenTestSupport.h"
#include "platform/base/Format.h"
#include "ui/controls/GXHeaderControl.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/controllers/GXViewController.h"
#include "ui/lists/GXListView.h"
#include "youtube/WQUYTCenteredMenuView.h"
#include "youtube/WQUYTOptionsMenuController.h"
#include "youtube/WQUYTPlayerControlling.h"
#include "youtube/WQUYTRelatedVideosSubMenuController.h"
#include "youtube/WQUYTVideosDocument.h"
#include "youtube/WQUYTVideosDocumentSpec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The playback behind the menu, telling what the menu asked of it.
class RecordingPlayback final : public pf::Object, public WQUYTPlayerControlling {
public:
    bool canResumePlayback() override { return resumable; }
    void resumeYTPlayback() override { calls.push_back("resume"); }
    void playYTAssetAgain(const pf::Ref<WQUYTMediaAsset>& asset) override {
        // The id is part of the entry, so a test can tell which asset was handed over; an asset
        // without an id leaves just the prefix.
        calls.push_back("again:" + asset->assetID().value_or(""));
    }
    void abandonYTPlayback() override { calls.push_back("abandon"); }

    // Decides the first command: true gives YTResume, false YTPlayAgain. The test that clears it
    // does so before making the menu.
    bool resumable = true;
    std::vector<std::string> calls;
};

class WQUYTRelatedVideosTest : public yttest::YouTubeScreenTest {
protected:
    // Puts a plain screen at the bottom of the stack, so that a menu that leaves still has one
    // beneath it.
    void SetUp() override {
        YouTubeScreenTest::SetUp();
        auto root = pf::make<GXViewController>();
        root->setIdentifier("yt-main");
        ui().pushController(root);
        ui().settle();
    }
    // Loads 20 videos of the featured feed through the same service the menu uses and returns the
    // first. An empty feed gives null. Tests that script failures or delays call this first, so
    // the script only meets the menu's own requests.
    pf::Ref<WQUYTMediaAsset> playedVideo() {
        auto document = WQUYTVideosDocumentSpec::videosDocumentSpecForType(WQUYTFeedTypeFeatured)->videosDocument();
        document->setCount(20);
        EXPECT_TRUE(load(document));
        return document->videos().empty() ? nullptr : document->videos().front();
    }
    // Returns once no document is loading any more, whether the lists arrived or failed. A test
    // that needs the state between the two answers has to push the menu itself.
    pf::Ref<WQUYTRelatedVideosSubMenuController> pushMenu(const pf::Ref<WQUYTMediaAsset>& asset,
                                                          const pf::Ref<RecordingPlayback>& playback) {
        auto menu = pf::make<WQUYTRelatedVideosSubMenuController>(asset, nullptr,
                                                                  pf::IRef<WQUYTPlayerControlling>(playback));
        ui().pushController(menu);
        EXPECT_TRUE(waitFor([&] { return menu->documentLoader()->documentsBeingLoaded().empty(); }));
        return menu;
    }
    static std::vector<std::string> commandRows(WQUYTRelatedVideosSubMenuController& menu) {
        std::vector<std::string> rows;
        GXListView& list = *menu.menuView()->list();
        int32_t count = *menu.listDataSourceAspect()->listNumberOfRowsInSection(list, 0);
        for (int32_t row = 0; row < count; ++row) {
            pf::Ref<GXControl> control = menu._itemForIndex(*pf::IndexPath::make(0, row));
            auto* item = dynamic_cast<GXMenuItem*>(control.get());
            // A control that is not a menu item still takes its place as "?", so the row numbers
            // hold and the comparison fails visibly.
            rows.push_back(item ? item->text() : "?");
        }
        return rows;
    }
    // The row counts within the commands of section 0, and its meaning shifts with what is shown:
    // the swap is row 2 without a search below and row 3 with one.
    static void choose(WQUYTRelatedVideosSubMenuController& menu, int32_t row) {
        menu.listDataSourceAspect()->listDidSelectItemAtIndexPath(*menu.menuView()->list(),
                                                                  pf::IndexPath::make(0, row).get());
    }

    // GoogleTest builds a new fixture for each test, so the calls start out empty every time.
    pf::Ref<RecordingPlayback> playback = pf::make<RecordingPlayback>();
};

TEST_F(WQUYTRelatedVideosTest, WithoutASearchBelowTheRowsAreResumeOptionsAndTheSwapOnceBothListsAreIn) {
    pf::Ref<WQUYTMediaAsset> asset = playedVideo();
    ASSERT_TRUE(asset);
    auto menu = pf::make<WQUYTRelatedVideosSubMenuController>(asset, nullptr, pf::IRef<WQUYTPlayerControlling>(playback));
    EXPECT_EQ(menu->identifier(), "yt-related");
    EXPECT_EQ(menu->depthLimitLabel(), kYTRelatedVideosDepthLimitLabel);
    // The author's page comes late: only the command rows show until it is in.
    service.setScript(scriptWith(pf::Value::dictionary(
        {{"GET /v1/users/" + asset->authorName().value_or("") + "/videos", pf::Value::dictionary({{"delay", 0.5}})}})));
    ui().pushController(menu);
    // Exactly one document left means the related list has been answered while the author's page
    // is still held back by its 0.5 delay.
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return menu->documentLoader()->documentsBeingLoaded().size() == 1; }));
    EXPECT_EQ(commandRows(*menu), (std::vector<std::string>{"YTResume", "YTOptions"}));
    // The related videos are in by now, yet section 1 stays empty until the second list has
    // arrived too.
    EXPECT_EQ(assetCount(menu->listDataSourceAspect().get(), 1), 0u);
    ASSERT_TRUE(waitFor([&] { return menu->documentLoader()->documentsBeingLoaded().empty(); }));
    const std::string swap = pf::format(std::string("YTShowMoreFromThisUserFormat"), asset->authorName().value_or(""));
    EXPECT_EQ(commandRows(*menu), (std::vector<std::string>{"YTResume", "YTOptions", swap}));
    EXPECT_EQ(service.requestsTo("/v1/videos/" + *asset->assetID() + "/related").size(), 1u);
    EXPECT_GT(assetCount(menu->listDataSourceAspect().get(), 1), 0u);
    // Kept to compare by address: the swap must put another info object into section 1, not merely
    // relabel the row.
    auto* related = infoOf(menu->listDataSourceAspect().get(), 1);

    choose(*menu, 2);
    EXPECT_TRUE(menu->isShowingMoreFromAuthor());
    EXPECT_EQ(commandRows(*menu).back(), "YTShowRelatedVideos");
    EXPECT_NE(infoOf(menu->listDataSourceAspect().get(), 1), related);

    choose(*menu, 1);
    ui().settle();
    auto options = pf::dynamicCast<WQUYTOptionsMenuController>(pf::Ref<GXController>(ui().stack().peekController()));
    ASSERT_TRUE(options);
    EXPECT_EQ(options->asset(), asset);
    // Neither swapping the lists nor opening the options may touch the playback.
    EXPECT_TRUE(playback->calls.empty());

    // Back from the options, Resume keeps the playback going.
    ui().stack().popController();
    ui().settle();
    choose(*menu, 0);
    ui().settle();
    EXPECT_TRUE(screensOf<WQUYTRelatedVideosSubMenuController>().empty());
    // One entry only: leaving by Resume must not abandon the playback as well.
    EXPECT_EQ(playback->calls, std::vector<std::string>{"resume"});
}

TEST_F(WQUYTRelatedVideosTest, OverASearchTheMenuReturnsToItAndLeavingByMenuEndsThePlayback) {
    auto search = pf::make<GXViewController>();
    // The label alone makes this plain controller count as the search; no real search screen is
    // needed.
    search->addLabel(kYTSearchMenuLabel);
    ui().pushController(search);
    // A screen between the search and the menu, so returning has to go back past more than the
    // menu itself.
    ui().pushController(pf::make<GXViewController>());
    pf::Ref<WQUYTMediaAsset> asset = playedVideo();
    auto menu = pushMenu(asset, playback);
    const std::string swap = pf::format(std::string("YTShowMoreFromThisUserFormat"), asset->authorName().value_or(""));
    // The return row comes in at index 1 and pushes the options to 2 and the swap to 3.
    EXPECT_EQ(commandRows(*menu), (std::vector<std::string>{"YTResume", "YTReturnToSearch", "YTOptions", swap}));
    choose(*menu, 1);
    ui().settle();
    EXPECT_EQ(ui().stack().peekController(), search.get());
    EXPECT_EQ(playback->calls, std::vector<std::string>{"abandon"});

    // A fresh recorder, since the first already holds an "abandon" that would hide whether the
    // Menu button caused one.
    auto second = pf::make<RecordingPlayback>();
    auto again = pushMenu(asset, second);
    ui().press(kGXRemoteMenuButton);
    ui().settle();
    EXPECT_EQ(ui().stack().peekController(), search.get());
    EXPECT_EQ(second->calls, std::vector<std::string>{"abandon"});
}

TEST_F(WQUYTRelatedVideosTest, ADroppedPlayerIsPlayedAgainAndAVideoWithoutTitleIsHeadedRelatedVideos) {
    pf::Ref<WQUYTMediaAsset> asset = playedVideo();
    playback->resumable = false;
    auto menu = pushMenu(asset, playback);
    EXPECT_EQ(commandRows(*menu).front(), "YTPlayAgain");
    choose(*menu, 0);
    ui().settle();
    EXPECT_EQ(playback->calls, std::vector<std::string>{"again:" + *asset->assetID()});
    EXPECT_TRUE(screensOf<WQUYTRelatedVideosSubMenuController>().empty());

    // Given an id and nothing else, so the header has no title to show and must fall back.
    auto untitled = pf::make<WQUYTMediaAsset>();
    untitled->setObjectForKey(pf::Value("no-title"), "id");
    // Never pushed: the header can be read as soon as the menu view is asked for.
    auto headed = pf::make<WQUYTRelatedVideosSubMenuController>(untitled, nullptr,
                                                                pf::IRef<WQUYTPlayerControlling>(playback));
    auto* header = dynamic_cast<GXHeaderControl*>(headed->menuView()->listHeader());
    ASSERT_TRUE(header);
    EXPECT_EQ(header->title(), "YTRelatedVideos");
}

TEST_F(WQUYTRelatedVideosTest, AFailedFirstPageOfEitherList) {
    pf::Ref<WQUYTMediaAsset> asset = playedVideo();
    const std::string relatedPath = "GET /v1/videos/" + *asset->assetID() + "/related";
    const std::string authorPath = "GET /v1/users/" + asset->authorName().value_or("") + "/videos";
    // What remains when one request fails. Without the related list there is no swap row and no
    // video, leaving 2 commands; without the author's list the related videos show and the swap
    // stays, making 3.
    struct Case {
        std::string failing;
        size_t commands;
        bool videos;
    };
    for (const Case& c : {Case{relatedPath, 2, false}, Case{authorPath, 3, true}}) {
        // Set anew on each turn, so the second case fails the author's request while the related
        // list loads again.
        service.setScript(scriptWith(pf::Value::dictionary({{c.failing, pf::Value::dictionary({{"status", 500}})}})));
        auto menu = pushMenu(asset, playback);
        EXPECT_EQ(commandRows(*menu).size(), c.commands) << c.failing;
        EXPECT_EQ(assetCount(menu->listDataSourceAspect().get(), 1) > 0, c.videos) << c.failing;
        EXPECT_TRUE(alerts().empty());
        if (c.videos) {
            choose(*menu, 2);  // the author's list is there, empty
            EXPECT_EQ(assetCount(menu->listDataSourceAspect().get(), 1), 0u);
        }
        // Takes the menu off the stack so that the next case starts from the same screens.
        ui().stack().removeController(menu);
        ui().settle();
    }
}

TEST_F(WQUYTRelatedVideosTest, TheMoreRowPagesTheShownListFromTheResultsAskedFor) {
    pf::Ref<WQUYTMediaAsset> asset = playedVideo();
    auto menu = pushMenu(asset, playback);
    choose(*menu, 2);  // the author's 30 videos
    WQUYTAssetsInfo* info = infoOf(menu->listDataSourceAspect().get(), 1);
    ASSERT_TRUE(info);
    ASSERT_EQ(info->count(), 20);
    // The more row sits one past the last video held, so its index comes from the number of
    // assets, not from the count asked for.
    menu->listDataSourceAspect()->listDidSelectItemAtIndexPath(*menu->menuView()->list(),
                                                               pf::IndexPath::make(1, int32_t(info->assets().size())).get());
    ASSERT_TRUE(waitFor([&] { return !menu->listDataSourceAspect()->isSectionBeingLoaded(1); }));
    const std::string path = "/v1/users/" + asset->authorName().value_or("") + "/videos";
    // Searching backwards from position 0 can only match at the start, so this is a prefix test
    // that leaves the rest of the query open. The first page asked for 20 results, hence the next
    // starts at 21, however many videos were kept.
    EXPECT_EQ(service.requestsTo(path).back().path.rfind(path + "?start=21&", 0), 0u);
    EXPECT_GT(infoOf(menu->listDataSourceAspect().get(), 1)->assets().size(), 20u);
}

TEST_F(WQUYTRelatedVideosTest, TheSixthMenuDeepRemovesTheOldestAndEndsItsPlayback) {
    pf::Ref<WQUYTMediaAsset> asset = playedVideo();
    std::vector<pf::Ref<RecordingPlayback>> playbacks;
    for (int i = 0; i < 6; ++i) {
        // Each menu gets its own playback, which shows whose was ended when the limit is passed.
        playbacks.push_back(pf::make<RecordingPlayback>());
        ui().pushController(pf::make<WQUYTRelatedVideosSubMenuController>(
            asset, nullptr, pf::IRef<WQUYTPlayerControlling>(playbacks.back())));
        ui().settle();
    }
    // Six menus went in and five remain: the limit removes the one at the bottom, not the
    // newcomer.
    EXPECT_EQ(screensOf<WQUYTRelatedVideosSubMenuController>().size(), 5u);
    EXPECT_EQ(playbacks.front()->calls, std::vector<std::string>{"abandon"});
    // The five menus still on the stack keep their playbacks untouched.
    for (size_t i = 1; i < playbacks.size(); ++i) EXPECT_TRUE(playbacks[i]->calls.empty()) << i;
}

}  // namespace
