#include "media/images/GXImageManager.h"
#include "platform/graphics/Image.h"
#include "radio/screens/KRXRadioNPHistoryView.h"
#include "radio/screens/KRXRadioNPTrackView.h"
#include "radio/screens/KRXRadioNPView.h"
#include "radio/screens/KRXRadioScreens.h"
#include "radio/service/KRXRadioScreensInterface.h"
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
class KRXRadioNPGalleryTest : public radiotest::NowPlayingTest, public testing::WithParamInterface<int> {
protected:
    void TearDown() override {
        KRXRadioScreensInterface::setShared(nullptr);
        radiotest::NowPlayingTest::TearDown();
        GXImageManager::_resetSharedManagersForTesting();
    }
    void shoot(const std::string& name) {
        std::filesystem::create_directories("test-artifacts");
        EXPECT_TRUE(ui().screenshot()->writePNGToFile("test-artifacts/" + name));
    }

    vtest::ArtServer art;
};

TEST_P(KRXRadioNPGalleryTest, TrackViewAndHistoryStrip) {
    const int lines = GetParam();
    ASSERT_NO_FATAL_FAILURE(start(lines == 720 ? 1280 : 1920, lines));
    GXImageManager::_resetSharedManagersForTesting();
    KRXRadioScreensInstall();
    const char* titles[] = {"Harbour Lights", "Paper Moons", "Slow Signal", "Northern Line", "Lanterns"};
    std::vector<pf::Ref<KRXDataItem>> tracks;
    for (int i = 0; i < 5; ++i) {
        std::string path = "/art" + std::to_string(i) + ".png";
        art.serve(path, vtest::markedPNG(600, 600));
        tracks.push_back(named(titles[i], V::dictionary({{kKRXDataPropertyArtistName, "Nadia Row"},
                                                         {kKRXDataPropertyCollectionName, "Quiet Harbour"},
                                                         {kKRXDataPropertyArtworkURL, art.url(path)},
                                                         {kKRXDataPropertyID, 9000 + i}})));
    }
    playItem(tracks[0]);
    np->state = kGXMediaPlayerStatePlaying;
    np->length = 200;
    np->elapsed = 64;
    auto view = pf::make<KRXRadioNPView>();
    view->setPlayer(np);
    view->setFrame(board->bounds());
    board->addSubview(view);
    for (size_t i = 1; i < tracks.size(); ++i) playItem(tracks[i]);
    ASSERT_TRUE(spinUntil([&] { return !view->historyQuery(); }));
    ui().settle();
    radiotest::spinMainLoop([] { return false; }, 300);
    ui().settle();
    shoot("radio-np-track-" + std::to_string(lines) + ".png");

    ASSERT_TRUE(view->gxEventAction(*GXEvent::eventWithActionValue(kGXRemoteUpButton, 1)));
    ui().settle();
    radiotest::spinMainLoop([] { return false; }, 300);
    ui().settle();
    EXPECT_EQ(view->activeView(), KRXRadioNPView::kActiveViewHistory);
    EXPECT_EQ(view->historyView()->parent(), view.get());
    shoot("radio-np-history-" + std::to_string(lines) + ".png");
}

INSTANTIATE_TEST_SUITE_P(Sizes, KRXRadioNPGalleryTest, testing::Values(1080, 720));

}  // namespace
