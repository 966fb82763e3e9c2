#pragma once

#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/model/GXMediaType.h"
#include "media/player/GXMediaPlayerManager.h"
#include "media/playback-ui/GXMediaPlayerController.h"
#include "platform/radio/RadioRecords.h"
#include "platform/store/QVAccountStore.h"
#include "platform/store/QVURLBag.h"
#include "radio/screens/KRXRadioSubScreens.h"
#include "radio/service/KRXRadioItem.h"
#include "radio/service/KRXRadioScreensInterface.h"
#include "radio/service/KRXRadioStation.h"
#include "radio/service/KRXRadioUtilites.h"
#include "settings/parental/GXParentalControlManager.h"
#include "tests/radio/RadioClientRig.h"
#include "tests/radio/RadioSongPlayer.h"
#include "tests/support/fakestore/FakeStore.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controls/GXMessagePopupOptionContentControl.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/controllers/GXController.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controllers/GXDialog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace radiotest {

// Takes back what KRXRadioScreensInstall() left in process-wide places. The player screen's
// visualizer maker matters most: left in place, every later test that plays a radio item gets a
// now-playing view, which makes the process-wide radio client, and that client follows the screen
// saver in every test after.
inline void uninstallRadioScreens() {
    KRXRadioScreensInterface::setShared(nullptr);
    KRXRadioSubScreens::setAddMaker(nullptr);
    KRXRadioSubScreens::setEditMaker(nullptr);
    GXMediaPlayerController::setAudioVisualizerMaker(nullptr);
    KRXRadioSubScreens::setHistoryMaker(nullptr);
}

// The radio's entry points on screen: the UI headless under its manual clock, the fake store and
// the radio stand-in behind a connected (or not yet connected) radio client, and the real
// parental controls, which every test leaves switched off.
class RadioUtilitesTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        ui();
        ASSERT_TRUE(store.isRunning());
        QVURLBag::setVerifier(&verifier);
        manager->_resetForTesting();
        manager->registerPlayerClass<SongPlayer>([p = player] { return pf::Ref<GXMediaPlayer>(p); });
        (void)manager->audioPlayer();  // made now: the box's audio player exists before any station plays
        rig = std::make_unique<RadioClientRig>(store);
        // The main menu's place: the stack never gives up its root screen.
        ui().pushController(pf::make<GXController>());
        ui().settle();
    }
    void TearDown() override {
        // A failure dialog still on its way would come up in the next test: let it come, then go.
        rig->client->_shutDownPlayback();
        ui().advance(KRXRadioUtilites::kFailureDialogDelay + 0.1);
        for (const char* identifier :
             {KRXRadioUtilites::kServiceUnavailableDialogIdentifier, KRXRadioUtilites::kGenericDialogIdentifier,
              KRXRadioUtilites::kExplicitRestrictedDialogIdentifier, KRXRadioUtilites::kDictionaryDialogIdentifier,
              KRXRadioUtilites::kDeletionConfirmationDialogIdentifier, KRXRadioUtilites::kAddStationConfirmationDialogIdentifier,
              "confirm"})
            GXDialog::dismissDialogWithIdentifier(identifier);
        ui().settle();
        auto parental = GXParentalControlManager::sharedInstance();
        parental->setAccessControlEnabled(false);
        parental->setExplicitAccessModeForMediaType(0, *GXMediaType::song());
        (void)parental->setPin(std::nullopt);  // gone with the test's box root anyway
        rig->client->_shutDownPlayback();
        manager->_resetForTesting();
        rig.reset();
        QVURLBag::setVerifier(nullptr);
        QVAccountStore::defaultStore()->resetForTesting();
        vtest::UIHarnessTest::TearDown();
    }

    bool dialogUp(const std::string& identifier) const { return GXDialog::isDialogPostedWithIdentifier(identifier); }
    // Any of the radio's own dialogs.
    bool anyRadioDialogUp() const {
        for (const char* identifier :
             {KRXRadioUtilites::kServiceUnavailableDialogIdentifier, KRXRadioUtilites::kGenericDialogIdentifier,
              KRXRadioUtilites::kExplicitRestrictedDialogIdentifier, KRXRadioUtilites::kDictionaryDialogIdentifier,
              KRXRadioUtilites::kDeletionConfirmationDialogIdentifier, KRXRadioUtilites::kAddStationConfirmationDialogIdentifier})
            if (dialogUp(identifier)) return true;
        return false;
    }
    // The pop-up content the focus is in, if any.
    GXMessagePopupOptionContentControl* popupContent() {
        for (GXControl* control = ui().focusedControl(); control; control = control->parent())
            if (auto* content = dynamic_cast<GXMessagePopupOptionContentControl*>(control)) return content;
        return nullptr;
    }
    // Runs the loop (with the stand-in's answers in real time) until `done`, the clock standing.
    bool spinUntil(const std::function<bool()>& done) {
        return RadioClientRig::spin([&] {
            ui().runUntilIdle();
            return done();
        });
    }
    pf::Ref<KRXRadioStation> station(int64_t id, pf::Value extra = pf::Value::dictionary()) {
        pf::Value fields = pf::Value::dictionary(
            {{"stationID", id}, {"stationHash", "h" + std::to_string(id)}, {"name", "Station " + std::to_string(id)}});
        for (const auto& [key, value] : extra.dictionaryValue()) fields.setObjectForKey(value, key);
        return pf::make<KRXRadioStation>(rig->client, pf::make<RadioStation>(fields));
    }
    pf::Ref<KRXRadioItem> track(int64_t storeID) {
        return pf::make<KRXRadioItem>(rig->client, RadioTrack::trackWithDictionary(pf::Value::dictionary(
                                                       {{"storeID", storeID}, {"title", "T"}, {"duration", 200}})));
    }
    // Station 17 plays from a first track of its own.
    void playStation17() {
        std::optional<int64_t> started;
        rig->client->startPlaybackWithStationStartupTracksCompletionHandler(
            station(17), KRXRadioDataClient::Items{track(1701)},
            [&started](int64_t status, const pf::Ref<pf::Error>&) { started = status; });
        ASSERT_TRUE(spinUntil([&] { return started.has_value() && !rig->client->playbackItemsQuery(); }));
        ASSERT_EQ(started, std::optional<int64_t>(1));
        ASSERT_TRUE(rig->client->currentPlayingStation());
    }
    size_t waitPromptsOnStack() {
        size_t count = 0;
        for (const auto& controller : ui().stack().controllers())
            for (const auto& child : controller->subviews())
                if (dynamic_cast<GXWaitPromptControl*>(child.get())) ++count;
        return count;
    }

    vtest::FakeStore store;
    vtest::TestBagVerifier verifier{store.caPath()};
    pf::Ref<GXMediaPlayerManager> manager = GXMediaPlayerManager::sharedInstance();
    pf::Ref<SongPlayer> player = pf::make<SongPlayer>();
    std::unique_ptr<RadioClientRig> rig;
};

}  // namespace radiotest
