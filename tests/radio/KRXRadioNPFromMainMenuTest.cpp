/*
 * Walks from the main menu's radio entry to a playing station and checks that the playback screen
 * shows the radio's view of it. The hook prepares managers, screens and the recording player; then
 * the entry's controller is pushed, the remote moves the focus to the first station and Select
 * starts it. Screens and items arrive over the run loop, so the steps wait on a condition and let
 * the interface settle before reading it.
 */
#include "merchants/KRXVendorBag.h"
#include "channels/script/KRXNativeMerchant.h"
#include "media/images/GXImageManager.h"
#include "media/playback-ui/GXMediaPlayerController.h"
#include "radio/screens/KRXRadioNPView.h"
#include "radio/screens/KRXRadioNavigationBarController.h"
#include "radio/screens/KRXRadioScreens.h"
#include "radio/screens/KRXRadioStationsController.h"
#include "radio/screens/KRXRadioStationsView.h"
#include "radio/service/KRXRadioUtilites.h"
#include "merchants/GXMerchantInfo.h"
#include "tests/radio/RadioNowPlayingTestSupport.h"
#include "tests/radio/RadioPlaybackSupport.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/lists/GXGridView.h"
#include "ui/lists/GXMenuSavedState.h"
#include "ui/widgets/KRXNavigationBarController.h"

#include <string>

#include <gtest/gtest.h>

namespace {

// The user's way to a station: the radio's entry of the main menu, its Stations tab, Select on
// the first station; the playback screen then shows the radio's now-playing view.
class KRXRadioNPFromMainMenuTest : public radiotest::ScreensNowPlayingTest {
protected:
    void TearDown() override {
        radiotest::ScreensNowPlayingTest::TearDown();
        // Registered screens and the saved menu selection are shared beyond the fixture; left in
        // place they would reach the next test.
        KRXNativeMerchant::unregisterAllScreensForTesting();
        GXMenuSavedState::clearSavedSelectionForOwnerKey(KRXRadioNavigationBarController::kSavedStateOwnerKey);
    }

    // The box's audio player, which holds the list the radio gives it, as the real one does.
    pf::Ref<radiotest::RecordingRadioPlayer> audio = pf::make<radiotest::RecordingRadioPlayer>();
};

TEST_F(KRXRadioNPFromMainMenuTest, SelectingTheFirstStationShowsItsTrackInTheNowPlayingView) {
    beforePlaying = [&] {
        manager->_resetForTesting();
        // The factory hands out the fixture's own player, so what the manager plays can be read
        // from audio later. The reference captured in the lambda keeps that player alive as long
        // as the factory exists.
        manager->registerPlayerClass<radiotest::RecordingRadioPlayer>([p = audio] { return pf::Ref<GXMediaPlayer>(p); });
        (void)manager->audioPlayer();
        GXImageManager::_resetSharedManagersForTesting();
        GXMediaPlayerController::install();
        KRXRadioUtilites::install();
        KRXRadioMetricsController::setMaker(&radiotest::RecordingRadioMetrics::make);
        KRXRadioScreensInstall();
        // A selection saved earlier could open another tab than the first.
        GXMenuSavedState::clearSavedSelectionForOwnerKey(KRXRadioNavigationBarController::kSavedStateOwnerKey);
    };
    // Nothing may play yet, or the presented screen would not be the doing of the Select press.
    playsStation17 = false;
    withBoard = false;
    ASSERT_NO_FATAL_FAILURE(start());

    // The main menu's radio entry opens the radio channel's root screen.
    auto bag = pf::make<KRXVendorBag>(pf::Value::dictionary({{"merchant", "quenby"}}), false);
    auto radio = pf::make<KRXNativeMerchant>(GXMerchantInfo::infoWithVendorBag(bag));
    pf::Ref<GXController> entry = radio->rootController();
    ASSERT_TRUE(entry);
    ui().stack().pushController(entry);
    // The navigation bar may reach the top of the stack later than the push; until then the cast
    // gives null.
    ASSERT_TRUE(spinUntil([&] { return dynamic_cast<KRXRadioNavigationBarController*>(ui().stack().peekController()); }))
        << ui().dump();
    ui().settle();
    auto* root = dynamic_cast<KRXRadioNavigationBarController*>(ui().stack().peekController());
    auto* tab = dynamic_cast<KRXRadioStationsController*>(root->navigationBarController()->selectedViewController());
    ASSERT_TRUE(tab) << "the Stations tab comes first: " << ui().dump();
    GXGridView& grid = *tab->stationsView()->stationsGridView();
    // The stations may arrive after the screen does, and the walk below needs the tiles in place.
    ASSERT_TRUE(spinUntil([&] { return grid.visibleControlsWithRange(nullptr).size() == 4; })) << ui().dump();

    // Down from the tab bar past the featured shelf to the first of the user's stations.
    auto firstTile = [&] {
        GXControl* first = grid.visibleControlsWithRange(nullptr).front().get();
        // Focus may sit on a control inside the tile, so the parents are searched up to the root.
        for (GXControl* control = ui().focusedControl(); control; control = control->parent())
            if (control == first) return true;
        return false;
    };
    // The limit of 3 presses ends the loop if the focus never gets there, and the assertion after
    // it reports that.
    for (int press = 0; press < 3 && !firstTile(); ++press) {
        ui().press(kGXRemoteDownButton);
        ui().settle();
    }
    ASSERT_TRUE(firstTile()) << ui().dump();
    ui().press(kGXRemotePlayPauseSelectButton);
    ASSERT_TRUE(spinUntil([&] { return manager->presentedController() && audio->currentItem(); })) << ui().dump();
    ui().settle();

    // The playback screen shows the radio's view over the station's first track.
    GXMediaPlayerController* screen = manager->presentedController();
    EXPECT_EQ(ui().stack().peekController(), screen);
    auto* view = dynamic_cast<KRXRadioNPView*>(screen->audioVisualizer());
    ASSERT_TRUE(view) << ui().dump();
    EXPECT_TRUE(view->active());
    EXPECT_EQ(view->activeView(), KRXRadioNPView::kActiveViewTrack);
    ASSERT_TRUE(view->playbackStation());
    EXPECT_EQ(view->playbackStation()->valueForProperty(kKRXDataPropertyName).stringValue(), "Seventeen");
    EXPECT_EQ(audio->currentItem()->valueForProperty(kKRXDataPropertyName).stringValue(), "a");
    ASSERT_TRUE(view->historyItems()) << ui().dump();
    EXPECT_EQ(names(*view->historyItems()).back(), "a") << "the track playing ends the list";
    // The dump holds the texts of the interface, so this checks that the names are shown and not
    // just held by the view.
    const std::string shown = ui().dump();
    EXPECT_NE(shown.find("text=\"a\""), std::string::npos) << shown;
    EXPECT_NE(shown.find("text=\"Seventeen\""), std::string::npos) << shown;
}

}  // namespace
