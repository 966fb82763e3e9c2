// The station on the shell's real system player (over the media platform's fake backend): the
// player takes the radio's list from its first item, keeps the radio's configuration and asks
// the radio client before the user's actions.
#include "media/player/HNAVPlayer.h"
#include "media/player/HNAVPlaylist.h"
#include "platform/media/PFPlayerItem.h"
#include "platform/media/PFQueuePlayer.h"
#include "platform/services/NetworkUtilities.h"
#include "tests/media/doubles/HNAVPlayerEngineSupport.h"
#include "tests/radio/RadioPlaybackSupport.h"
#include "tests/support/media/FakeMediaPipeline.h"

#include <gtest/gtest.h>

namespace {

class KRXRadioSystemPlayerTest : public radiotest::PlaybackTest {
protected:
    KRXRadioSystemPlayerTest() {
        pf::NetworkUtilities::setAvailabilityForTesting(true, true);
        manager->_resetForTesting();
        pf::Ref<enginetest::EnginePlayer> shared = system;
        manager->registerPlayerClass<HNAVPlayer>([shared] { return pf::Ref<GXMediaPlayer>(shared); });
    }
    ~KRXRadioSystemPlayerTest() override {
        client->_shutDownPlayback();
        system->setStateWithError(kGXMediaPlayerStateStopped, nullptr);
        drain();
        pf::NetworkUtilities::setAvailabilityForTesting(std::nullopt, std::nullopt);
    }

    vtest::FakeMediaPipeline::Install fakes;
    enginetest::RecordingSpeakers speakers;
    enginetest::RecordingDeviceManager devices;
    pf::Ref<enginetest::EnginePlayer> system = HNAVPlayer::make<enginetest::EnginePlayer>();
};

TEST_F(KRXRadioSystemPlayerTest, TheSystemPlayerPlaysTheStationUnderTheRadiosRules) {
    auto s17 = station(17);
    auto a = track(1001), b = track(1002);
    Completion completion;
    start(s17, items({a, b}), completion);
    ASSERT_TRUE(spinMainUntil([&] { return !completion.calls.empty(); }));
    EXPECT_EQ(completion.calls[0].first, 1);
    ASSERT_GE(system->trackList().size(), 2u);
    EXPECT_EQ(system->mediaIndex(), 0);
    ASSERT_TRUE(system->playerDelegate());
    EXPECT_EQ(system->playerDelegate().get(), static_cast<GXPlayerDelegate*>(client.get()));
    EXPECT_TRUE(system->delegateAllowsEvent("Pause"));
    EXPECT_FALSE(system->delegateAllowsEvent("FFwd"));
    EXPECT_FALSE(system->delegateAllowsEvent("SkipPrevious"));
    EXPECT_EQ(system->errorBehavior(), 1u) << "a track that fails is passed over";
    EXPECT_EQ(system->playlistEndAction(), 1) << "the list waits for more tracks";
    // The player is the shell's: nothing else of the radio's recording double was used.
    EXPECT_EQ(player->listsSet, 0);
}

}  // namespace
