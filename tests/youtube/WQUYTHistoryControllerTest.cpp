/*
 * Drives the history screen against a scripted service: plays are posted as notifications, the
 * history manager records them, and the controller fetches the videos for the recorded IDs and
 * lists them in section 1 below the clear row of section 0. The manager must exist before a play
 * is posted, or nothing records it. Tests change the service's script before a push to hold or
 * fail the request, then wait until the document loader has nothing left to load.
 */
#include "platform/base/Format.h"
#include "platform/foundation/FileSystem.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "tests/youtube/YouTubeScreenTestSupport.h"
#include "ui/controllers/GXViewController.h"
#include "ui/controls/GXAlertControl.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/lists/GXListView.h"
#include "ui/lists/GXMediaMenuView.h"
#include "youtube/WQUYTHistoryController.h"
#include "youtube/WQUYTHistoryManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using IDs = std::vector<std::string>;

class WQUYTHistoryControllerTest : public yttest::YouTubeScreenTest {
protected:
    // The cache directory is removed before the manager is made, so that no history of an earlier
    // run can be read. The root's identifier matters as well: the list's identifier is expected to
    // be the root's and the screen's joined by a dot, "yt-main.yt-history".
    void SetUp() override {
        YouTubeScreenTest::SetUp();
        (void)pf::removeItem(WQUYTHistoryManager::historyCacheDirectory());
        history = pf::make<WQUYTHistoryManager>();
        auto root = pf::make<GXViewController>();
        root->setIdentifier("yt-main");
        ui().pushController(root);
        ui().settle();
    }
    // The references to the screen and the manager are dropped before the directory is removed, so
    // that a save made as the manager goes cannot write files afterwards. The empty value takes
    // back a history size set by a test.
    void TearDown() override {
        screen = nullptr;
        history = nullptr;
        sharedDorvanePreferences()->setObjectForKey(pf::Value(), "YouTubeHistorySize");
        (void)pf::removeItem(WQUYTHistoryManager::historyCacheDirectory());
        YouTubeScreenTest::TearDown();
    }
    static pf::Ref<WQUYTMediaAsset> video(const std::string& id) {
        auto asset = pf::make<WQUYTMediaAsset>();
        asset->setObjectForKey(pf::Value(id), "id");
        return asset;
    }
    // The temporary Ref keeps the asset alive until the post call has returned. The asset carries
    // an id and no title.
    static void play(const std::string& id) {
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(WQUYTVideoWasPlayedNotification, video(id).get());
    }
    // Plays the videos oldest first, so the history holds them newest first.
    void played(const IDs& newestFirst) {
        for (auto id = newestFirst.rbegin(); id != newestFirst.rend(); ++id) play(*id);
    }
    // Builds a new screen on each call and waits until its loader is idle. A failed assertion here
    // returns from show() only; the calling test goes on.
    void show() {
        screen = pf::make<WQUYTHistoryController>(history);
        ui().pushController(screen);
        ASSERT_TRUE(waitFor([&] { return screen->documentLoader()->documentsBeingLoaded().empty(); }));
    }
    // Missing assets and an empty list both give an empty result, so a test that must tell them
    // apart looks at screen->assets() itself.
    IDs listed() const {
        IDs ids;
        if (screen->assets())
            for (const auto& asset : *screen->assets()) ids.push_back(asset->assetID().value_or(""));
        return ids;
    }
    // Asks the data source for the row and does not read the drawn one. An absent row, or one that
    // is no GXMenuItem, gives "", which matches none of the expected texts.
    std::string clearRow() {
        GXListView& list = *screen->mediaMenuView()->list();
        auto row = screen->listDataSourceAspect()->listMenuItemForRowAtIndexPath(list, *pf::IndexPath::make(0, 0));
        auto* item = row ? dynamic_cast<GXMenuItem*>(row->get()) : nullptr;
        return item ? item->text() : "";
    }

    pf::Ref<WQUYTHistoryManager> history;
    pf::Ref<WQUYTHistoryController> screen;
};

TEST_F(WQUYTHistoryControllerTest, AnEmptyHistoryShowsTheClearRowAtOnceWithoutARequest) {
    screen = pf::make<WQUYTHistoryController>(history);
    EXPECT_EQ(screen->identifier(), "yt-history");
    ui().pushController(screen);
    // Only settles and does not wait for the loader as show() does, because the clear row must be
    // there without any answer.
    ui().settle();
    EXPECT_EQ(screen->view(), screen->mediaMenuView().get());
    EXPECT_TRUE(pathsTo("/v1/videos").empty());
    EXPECT_EQ(assetCount(screen->listDataSourceAspect().get(), 1), 0u);
    EXPECT_EQ(clearRow(), "YTClearHistory");
    EXPECT_EQ(screen->mediaMenuView()->list()->identifier(), "yt-main.yt-history");
}

TEST_F(WQUYTHistoryControllerTest, TheVideosComeNewestFirstAndIdentifiersTheServiceLacksLeaveTheHistory) {
    // The service does not know "gone", so its answer holds two of the three videos. The order
    // must still be that of the history, and the missing ID must leave the manager's list too.
    played({"most-viewed-3", "gone", "most-viewed-1"});
    show();
    // The three IDs travel in a single request.
    EXPECT_EQ(pathsTo("/v1/videos").size(), 1u);
    EXPECT_EQ(listed(), (IDs{"most-viewed-3", "most-viewed-1"}));
    EXPECT_EQ(history->historyForCurrentAccount(), (IDs{"most-viewed-3", "most-viewed-1"}));
    EXPECT_EQ(screen->view(), screen->mediaMenuView().get());
    GXListView& list = *screen->mediaMenuView()->list();
    ASSERT_TRUE(list.selectedIndexPath());
    // The selection starts on the first video and not on the clear row above it.
    EXPECT_EQ(list.selectedIndexPath()->section(), 1);
    EXPECT_EQ(list.selectedIndexPath()->row(), 0);
    // Shown again later, the screen keeps what it loaded.
    ui().pushController(pf::make<GXViewController>());
    ui().settle();
    ui().stack().popController();
    ui().settle();
    EXPECT_EQ(pathsTo("/v1/videos").size(), 1u);
}

TEST_F(WQUYTHistoryControllerTest, TheWaitPromptComesOnlyWhenTheFetchTakesTwoSeconds) {
    played({"most-viewed-1"});
    show();
    // The answer is already in, so letting the delay pass must not put the prompt over the menu.
    ui().advance(WQUYTHistoryController::kWaitPromptDelay);
    EXPECT_EQ(screen->view(), screen->mediaMenuView().get());

    ui().stack().popController();
    ui().settle();
    // Held until the prompt has been looked at: a fixed delay of the service raced the test's own
    // pace, and a slow run saw the answer before the two seconds had passed on the screen's clock.
    service.setScript(scriptWith(pf::Value::dictionary({{"GET /v1/videos", pf::Value::dictionary({{"hold", true}})}})));
    screen = pf::make<WQUYTHistoryController>(history);
    ui().pushController(screen);
    ui().advance(WQUYTHistoryController::kWaitPromptDelay);
    EXPECT_TRUE(dynamic_cast<GXWaitPromptControl*>(screen->view()));
    // The empty script ends the hold; the waiting request is answered and the prompt gives way to
    // the menu.
    service.setScript(scriptWith({}));
    ASSERT_TRUE(waitFor([&] { return screen->documentLoader()->documentsBeingLoaded().empty(); }));
    EXPECT_EQ(screen->view(), screen->mediaMenuView().get());
}

TEST_F(WQUYTHistoryControllerTest, AFailedFetchShowsTheServerErrorKeepsTheHistoryAndTheNextPushAsksAgain) {
    played({"most-viewed-1", "gone"});
    service.setScript(scriptWith(pf::Value::dictionary({{"GET /v1/videos", pf::Value::dictionary({{"status", 500}})}})));
    show();
    auto* alert = dynamic_cast<GXAlertControl*>(screen->view());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->primaryText() + "/" + alert->secondaryText(), "300/YTServerError");
    EXPECT_FALSE(screen->assets());
    // The ID "gone" stays as well: only a successful answer shows that the service lacks a video,
    // so a failed one must remove nothing.
    EXPECT_EQ(history->historyForCurrentAccount(), (IDs{"most-viewed-1", "gone"}));
    service.setScript(scriptWith({}));
    ui().stack().popController();
    ui().settle();
    // Pushes the same screen again. The failed fetch left it without assets, so it asks once more,
    // and this answer lacks "gone", which leaves one video.
    ui().pushController(screen);
    ASSERT_TRUE(waitFor([&] { return screen->documentLoader()->documentsBeingLoaded().empty(); }));
    EXPECT_EQ(listed(), IDs{"most-viewed-1"});
}

TEST_F(WQUYTHistoryControllerTest, APlayedVideoComesToTheTopOnceAndTheOldestGoesPastTheSize) {
    // Three plays fill a size of 3 exactly, so the next new video has to push one out.
    sharedDorvanePreferences()->setObjectForKey(pf::Value(int64_t(3)), "YouTubeHistorySize");
    played({"most-viewed-3", "most-viewed-2", "most-viewed-1"});
    show();
    ASSERT_EQ(listed(), (IDs{"most-viewed-3", "most-viewed-2", "most-viewed-1"}));
    // Already listed in second place, so it moves to the top and is not added again.
    play("most-viewed-2");
    EXPECT_EQ(listed(), (IDs{"most-viewed-2", "most-viewed-3", "most-viewed-1"}));
    // A new video turns 2, 3, 1 into 4, 2, 3, and the oldest falls off the end. The test does not
    // wait for a fetch before it looks.
    play("most-viewed-4");
    EXPECT_EQ(listed(), (IDs{"most-viewed-4", "most-viewed-2", "most-viewed-3"}));
    EXPECT_EQ(assetCount(screen->listDataSourceAspect().get(), 1), 3u);
}

TEST_F(WQUYTHistoryControllerTest, ClearingEmptiesTheListAndTheRowNamesTheAccount) {
    // Comes before the plays, which go into the current account's history, and before the screen
    // is built, whose identifier ends in the account name.
    signIn("alice");
    played({"most-viewed-2", "most-viewed-1"});
    show();
    EXPECT_EQ(screen->identifier(), "yt-history/alice");
    EXPECT_EQ(clearRow(), pf::format(std::string("YTClearHistoryForUserFormat"), std::string("alice")));
    screen->listDataSourceAspect()->selectItemAtIndexAction(*pf::IndexPath::make(0, 0), kWQUYTActionSelect);
    EXPECT_EQ(listed(), IDs{});
    EXPECT_TRUE(history->historyForCurrentAccount().empty());
    EXPECT_EQ(assetCount(screen->listDataSourceAspect().get(), 1), 0u);
    // Clearing takes away the videos but not the clear row itself.
    EXPECT_EQ(*screen->listDataSourceAspect()->listNumberOfRowsInSection(*screen->mediaMenuView()->list(), 0), 1);
}

}  // namespace
