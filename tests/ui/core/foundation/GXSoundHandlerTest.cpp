#include "ui/core/foundation/GXSoundHandler.h"

#include "platform/media/AudioServices.h"
#include "platform/prefs/PreferenceStore.h"
#include "tests/ui/doubles/FakeSettingsFacade.h"
#include "tests/ui/doubles/SoundRecorder.h"
#include "VimmeraBuildPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

class GXSoundHandlerTest : public testing::Test {
protected:
    void SetUp() override {
        // The handler outlives every test; what earlier tests (of any suite) made it load must
        // not answer for this test's bundle.
        GXSoundHandler::sharedInstance()->_disposeSounds();
    }

    // Also waits until the sounds earlier tests started have finished, so only this test's are heard.
    SoundRecorder played;
};

}  // namespace

TEST_F(GXSoundHandlerTest, IndicesWithoutASoundNeverPlay) {
    auto handler = GXSoundHandler::sharedInstance();
    for (int32_t index : {24, 0, 20, 21, -1, 25, 1000}) GXSoundHandler::playSound(index);
    GXSoundHandler::playSound(2);  // the one sound that should be heard
    EXPECT_EQ(played.waitFor(1), std::vector<uint32_t>{handler->_actionIDForAlertSound(2)});
    EXPECT_EQ(handler->_actionIDForAlertSound(0), 0u);
    EXPECT_EQ(handler->_actionIDForAlertSound(20), 0u);
}

TEST_F(GXSoundHandlerTest, SuppressionSilencesEverySoundUntilCleared) {
    auto handler = GXSoundHandler::sharedInstance();
    GXSoundHandler::setSoundSuppressed(true);
    for (int32_t index = 0; index < GXSoundHandler::kSoundCount; ++index) GXSoundHandler::playSound(index);
    GXSoundHandler::setSoundSuppressed(false);
    GXSoundHandler::playSound(15);
    EXPECT_EQ(played.waitFor(1), std::vector<uint32_t>{handler->_actionIDForAlertSound(15)});
}

TEST_F(GXSoundHandlerTest, SlotsSharingAFileKeepTheirOwnSounds) {
    auto handler = GXSoundHandler::sharedInstance();
    uint32_t one = handler->_actionIDForAlertSound(1);
    uint32_t three = handler->_actionIDForAlertSound(3);
    EXPECT_NE(one, 0u);
    EXPECT_NE(three, 0u);
    EXPECT_NE(one, three);
    EXPECT_EQ(handler->_actionIDForAlertSound(1), one);
}

TEST_F(GXSoundHandlerTest, AMissingFileIsLookedForAgain) {
    std::filesystem::remove(played.bundlePath() + "/Limit.aif");
    auto handler = GXSoundHandler::sharedInstance();
    EXPECT_EQ(handler->_actionIDForAlertSound(16), 0u);
    std::filesystem::copy_file(std::string(VIMMERA_TEST_SOUNDS_DIR) + "/Limit.aif", played.bundlePath() + "/Limit.aif");
    EXPECT_NE(handler->_actionIDForAlertSound(16), 0u);
}

TEST_F(GXSoundHandlerTest, ThePreferenceSwitchesSoundsOffAndTheSettingsSwitchThemOn) {
    auto store = pf::PreferenceStore::sharedInstance();
    store->setAppValue(GXSoundHandler::kPreferenceKey, pf::Value(false), GXSoundHandler::kPreferenceDomain);
    ASSERT_TRUE(store->appSynchronize(GXSoundHandler::kPreferenceDomain));
    GXSoundHandler::reloadSoundPreference();
    auto handler = GXSoundHandler::sharedInstance();
    GXSoundHandler::playSound(1);

    // The settings facade writes the preference and asks the handler to read it again.
    FakeSettingsFacade facade;
    facade.soundsWriter = [store](bool enabled) {
        store->setAppValue(GXSoundHandler::kPreferenceKey, pf::Value(enabled), GXSoundHandler::kPreferenceDomain);
        ASSERT_TRUE(store->appSynchronize(GXSoundHandler::kPreferenceDomain));
        GXSoundHandler::reloadSoundPreference();
    };
    facade.setUISoundsEnabled(true);
    GXSoundHandler::playSound(2);
    // Only the second request was heard: sound 1 was never even made.
    EXPECT_EQ(played.waitFor(1), std::vector<uint32_t>{handler->_actionIDForAlertSound(2)});
    GXSoundHandler::playSound(1);
    EXPECT_EQ(played.waitFor(2).size(), 2u);
}
