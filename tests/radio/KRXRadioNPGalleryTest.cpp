/*
 * Plays five tracks on the now-playing screen and takes two pictures, one of the track view and
 * one of the history strip, at 1080 and at 720 lines. The hook sets up the screens, the artwork
 * and the first track before the station starts; the others are played by changing the player's
 * asset and posting the change. The history query must be over and the interface settled before a
 * picture is taken, hence the waits.
 */
#include "media/images/GXImageManager.h"
#include "media/playback-ui/GXMediaPlayerController.h"
#include "platform/graphics/Image.h"
#include "radio/screens/KRXRadioNPHistoryView.h"
#include "radio/screens/KRXRadioNPTrackView.h"
#include "radio/screens/KRXRadioNPView.h"
#include "radio/screens/KRXRadioScreens.h"
#include "tests/radio/RadioNowPlayingTestSupport.h"
#include "tests/radio/RadioScreensTestSupport.h"
#include "tests/support/ArtServer.h"
#include "tests/support/TestImages.h"
#include "ui/controls/GXPosterControl.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using V = pf::Value;

// The now-playing screen of the stand-in's station 17 with artwork from the art server, its
// track view and its history strip, drawn to test-artifacts/ for a look by eye.
class KRXRadioNPGalleryTest : public radiotest::ScreensNowPlayingTest, public testing::WithParamInterface<int> {
protected:
    void shoot(const std::string& name) {
        // A directory that already exists is no error; the path is relative to the working
        // directory.
        std::filesystem::create_directories("test-artifacts");
        EXPECT_TRUE(ui().screenshot()->writePNGToFile("test-artifacts/" + name));
    }

    vtest::ArtServer art;
};

TEST_P(KRXRadioNPGalleryTest, TrackViewAndHistoryStrip) {
    const int lines = GetParam();
    const char* titles[] = {"Harbour Lights", "Paper Moons", "Slow Signal", "Northern Line", "Lanterns"};
    std::vector<pf::Ref<KRXDataItem>> tracks;
    auto asset = [](const pf::Ref<KRXDataItem>& item) {
        return pf::IRef<GXMediaAsset>(pf::make<DataBackedAsset>(GXMediaType::song(), item));
    };
    // The program's screens are in place and the box's audio player is on the station's first
    // track when the station starts: the playback screen comes up for it.
    beforePlaying = [&] {
        GXImageManager::_resetSharedManagersForTesting();
        GXMediaPlayerController::install();
        KRXRadioScreensInstall();
        // Each track has its own picture path and its own ID, from 9000 to 9004, so no two can be
        // taken for the same entry.
        for (int i = 0; i < 5; ++i) {
            std::string path = "/art" + std::to_string(i) + ".png";
            art.serve(path, vtest::markedPNG(600, 600));
            tracks.push_back(named(titles[i], V::dictionary({{kKRXDataPropertyArtistName, "Nadia Row"},
                                                             {kKRXDataPropertyCollectionName, "Quiet Harbour"},
                                                             {kKRXDataPropertyArtworkURL, art.url(path)},
                                                             {kKRXDataPropertyID, 9000 + i}})));
        }
        player->asset = asset(tracks[0]);
    };
    withBoard = false;
    // 720 lines go with a width of 1280; the other size, 1080, takes 1920.
    ASSERT_NO_FATAL_FAILURE(start(lines == 720 ? 1280 : 1920, lines));
    ui().settle();
    GXMediaPlayerController* screen = manager->presentedController();
    ASSERT_TRUE(screen) << ui().dump();
    pf::Ref<KRXRadioNPView> view(dynamic_cast<KRXRadioNPView*>(screen->audioVisualizer()));
    ASSERT_TRUE(view) << ui().dump();
    EXPECT_TRUE(view->active());
    EXPECT_EQ(view->frame().size.width, double(lines == 720 ? 1280 : 1920));
    // Track 0 is already playing, so the loop starts at 1. The asset is set before the notice,
    // which names the player but not the new track.
    for (size_t i = 1; i < tracks.size(); ++i) {
        player->asset = asset(tracks[i]);
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXMPCurrentAssetChanged, player.get());
    }
    EXPECT_EQ(names(view->historyItems().value_or(KRXRadioNPView::Items{})).back(), "Lanterns");
    // A query that ended later could still change the history between the two pictures.
    ASSERT_TRUE(spinUntil([&] { return !view->historyQuery(); }));
    ui().settle();
    // The condition is never true, so this spins for its full limit and gives pending artwork time
    // to arrive.
    radiotest::spinMainLoop([] { return false; }, 300);
    ui().settle();
    shoot("radio-np-track-" + std::to_string(lines) + ".png");

    // Up takes the screen from the track view to the history strip.
    ui().press(kGXRemoteUpButton);
    ui().settle();
    radiotest::spinMainLoop([] { return false; }, 300);
    ui().settle();
    EXPECT_EQ(view->activeView(), KRXRadioNPView::kActiveViewHistory);
    EXPECT_EQ(view->historyView()->parent(), view.get());
    shoot("radio-np-history-" + std::to_string(lines) + ".png");
}

INSTANTIATE_TEST_SUITE_P(Sizes, KRXRadioNPGalleryTest, testing::Values(1080, 720));

}  // namespace
