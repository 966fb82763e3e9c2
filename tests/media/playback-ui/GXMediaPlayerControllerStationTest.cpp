// The playback screen over the real system player starting internet radio stations: the
// stations' addresses resolve when the test says, their streams come from a loopback server and
// their items' engines are fakes the test makes fail.
#include "media/model/GXBaseMediaAsset.h"
#include "media/model/GXMediaAssetDerivesMediaURL.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/model/GXMediaType.h"
#include "media/playback-ui/GXMediaPlayerController.h"
#include "media/player/HNAVPlayer.h"
#include "media/player/HNAVPlaylist.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/media/PFAsset.h"
#include "platform/media/PFPlayerItem.h"
#include "platform/media/PFQueuePlayer.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/foundation/GXStateMachine.h"
#include "platform/services/NetworkUtilities.h"
#include "ui/controls/GXAlertControl.h"
#include "ui/controls/GXWaitSpinnerControl.h"

#include "tests/media/doubles/HNAVPlayerEngineSupport.h"
#include "tests/support/media/FakeMediaPipeline.h"
#include "tests/support/media/MediaFileServer.h"
#include "tests/support/media/TestMedia.h"
#include "tests/support/ui/UIHarnessTest.h"

#include <gtest/gtest.h>

using namespace enginetest;

namespace {

using State = GXMediaPlayerController::State;

// A station whose address is known only once the test lets its resolution finish.
class Station final : public GXBaseMediaAsset, public GXMediaAssetDerivesMediaURL {
public:
    Station(std::string id, std::string url) : GXBaseMediaAsset(nullptr), _id(std::move(id)), _url(std::move(url)) {}
    std::optional<std::string> assetID() const override { return _id; }
    std::optional<std::string> mediaURL() const override { return _url; }
    pf::Ref<GXMediaType> mediaType() const override { return GXMediaType::radioStation(); }
    void resolveMediaURL(Completion completion) override { _pending = std::move(completion); }

    bool resolving() const { return bool(_pending); }
    void resolve() { std::exchange(_pending, nullptr)(nullptr); }

private:
    std::string _id, _url;
    Completion _pending;
};

class GXMediaPlayerControllerStationTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        pf::NetworkUtilities::setAvailabilityForTesting(true, true);
        ui().pushController(pf::make<GXController>());
        ui().settle();
        ASSERT_FALSE(vtest::TestMedia::adts(folder, "a.aac", 2).empty());
        ASSERT_FALSE(vtest::TestMedia::adts(folder, "b.aac", 2).empty());
    }
    void TearDown() override {
        if (screen && screen->stack()) screen->stack()->removeController(screen);
        ui().settle();
        player->setStateWithError(kGXMediaPlayerStateStopped, nullptr);
        ui().settle();
        pf::NetworkUtilities::setAvailabilityForTesting(std::nullopt, std::nullopt);
        vtest::UIHarnessTest::TearDown();
    }
    // The station at `index` of the list is set and its screen put up, as choosing it in a list does.
    void choose(int64_t index) {
        pf::Ref<pf::Error> error;
        ASSERT_TRUE(player->setMediaAtIndexInTrackList(index, stations, &error));
        screen = pf::make<GXMediaPlayerController>(pf::Ref<GXMediaPlayer>(player));
        ui().pushController(screen);
        ui().settle();
    }
    // Runs until the player has made its item's engine (its keys loaded from the server).
    bool engineMade(size_t count) {
        return vtest::runHarnessUntil(ui(), [&] { return fakes.made().size() >= count; });
    }
    Station& station(size_t index) { return dynamic_cast<Station&>(*stations[index].object()); }

    std::string folder = root().path();
    vtest::MediaFileServer server{folder};
    vtest::FakeMediaPipeline::Install fakes;
    RecordingSpeakers speakers;
    RecordingDeviceManager devices;
    pf::Ref<EnginePlayer> player = HNAVPlayer::make<EnginePlayer>();
    std::vector<pf::IRef<GXMediaAsset>> stations{pf::IRef<GXMediaAsset>(pf::make<Station>("a", server.url("/a.aac"))),
                                                 pf::IRef<GXMediaAsset>(pf::make<Station>("b", server.url("/b.aac")))};
    pf::Ref<GXMediaPlayerController> screen;
};

}  // namespace

// The start of a station after another played: the new station's stream opens but its engine
// finds nothing it can play. The failure reaches the screen, which shows it in place of its wait.
TEST_F(GXMediaPlayerControllerStationTest, AChangedStationThatCannotPlayShowsTheErrorInPlaceOfTheWait) {
    choose(0);
    ASSERT_EQ(screen->state(), State::MediaResolution);
    station(0).resolve();
    ui().settle();
    ASSERT_TRUE(engineMade(1));
    fakes.made().back()->becomeReady(pf::MediaTime::indefinite());
    ui().settle();
    ASSERT_EQ(screen->state(), State::Playing);
    ASSERT_EQ(player->playerState(), kGXMediaPlayerStatePlaying);
    // The screen goes, the station plays on behind the list.
    screen->stack()->removeController(screen);
    ui().settle();
    ASSERT_EQ(player->playerState(), kGXMediaPlayerStatePlaying);

    choose(1);
    EXPECT_EQ(screen->state(), State::MediaResolution);
    station(1).resolve();
    ui().settle();
    ASSERT_TRUE(engineMade(2));
    ASSERT_TRUE(dynamic_cast<GXWaitPromptControl*>(screen->content())) << "waiting for the stream";
    std::vector<int64_t> errors;
    auto token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        GXMediaPlayerPlaybackError, player.get(), nullptr, [&](pf::Notification* n) {
            pf::Ref<pf::Error> error = n->userInfo()[GXMediaPlayerPlaybackErrorErrorKey].objectValueAs<pf::Error>();
            errors.push_back(error ? error->code() : -1);
        });
    fakes.made().back()->fail(pf::Error::withDescription(PFMediaErrorDomain, PFMediaErrorNotPlayable, "type not found"));
    ui().settle();
    pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(player->playerState(), kGXMediaPlayerStateStopped);
    EXPECT_EQ(screen->state(), State::Error);
    EXPECT_TRUE(screen->stack());
    EXPECT_TRUE(dynamic_cast<GXAlertControl*>(screen->content())) << "the failure is shown, not a wait without end";
}

// A player stopped while the station's address is still being resolved (from elsewhere, or by
// a failure) does not leave the screen waiting once the address comes.
TEST_F(GXMediaPlayerControllerStationTest, APlayerStoppedWhileTheAddressResolvesLeavesNoWait) {
    choose(0);
    ASSERT_EQ(screen->state(), State::MediaResolution);
    ui().advance(2);
    ASSERT_TRUE(dynamic_cast<GXWaitPromptControl*>(screen->content())) << "the spinner after its delay";
    player->setStateWithError(kGXMediaPlayerStateStopped, nullptr);
    ui().settle();
    station(0).resolve();
    ui().settle();
    EXPECT_FALSE(screen->stack() && dynamic_cast<GXWaitPromptControl*>(screen->content()))
        << "state " << int(screen->state());
    EXPECT_NE(screen->state(), State::MediaCueing);
    EXPECT_EQ(fakes.made().size(), 0u) << "nothing of the stopped station is loaded";
}
