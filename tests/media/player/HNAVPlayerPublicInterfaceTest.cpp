// The system player's play-list navigation with the delegate's veto, its modes and end actions,
// track switches, and the title and artist embedded in the item.
#include "media/player/HNAVPlayer.h"

#include "media/player/HNAVPlayerStateMachineTypes.h"
#include "media/player/HNAVPlaylist.h"
#include "media/images/GXImageProxy.h"
#include "media/model/GXMediaAsset.h"
#include "media/trickplay/HNVideoImageProxy.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/media/PFAssetTrack.h"
#include "platform/media/PFMetadataItem.h"
#include "platform/media/PFPlayerItem.h"
#include "platform/media/PFQueuePlayer.h"
#include "platform/media/PFURLAsset.h"
#include "ui/core/foundation/GXStateMachine.h"

#include "tests/media/doubles/KeyLoadingAsset.h"
#include "tests/media/doubles/ScriptedHNAVPlayer.h"
#include "tests/media/doubles/SystemPlayerSupport.h"
#include "tests/media/doubles/TestMediaObjects.h"
#include "tests/support/TestRoot.h"
#include "tests/support/media/FakeMediaPipeline.h"
#include "tests/support/net/MainLoopWait.h"
#include "tests/ui/doubles/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>

namespace E = HNAVEvent;
using vtest::songAsset;

namespace {

class HNAVPlayerPublicInterfaceTest : public testing::Test {
protected:
    void SetUp() override {
        player->_setPlaylist(HNAVPlaylist::initWithIndexInMediaList(0, {songAsset("a"), songAsset("b")}));
        log.clear();
    }
    void TearDown() override { player = nullptr; }
    std::vector<std::string> events() const { return vtest::postedEvents(log); }
    // The user info the machine handed to a handler of `event`, or "(not posted)".
    pf::Value userInfoOf(const char* event, const std::function<void()>& action) {
        pf::Value seen("(not posted)");
        player->stateMachine()->registerHandlerForEventOnStateWithBlock(
            event, player->stateMachine()->currentState().value_or(""),
            [&](GXStateMachine& machine, const std::string&, const pf::Value&, const pf::Value& userInfo) {
                seen = userInfo;
                return machine.currentState();
            });
        action();
        return seen;
    }

    vtest::TestRoot root;
    LogCapture log{"GXStateMachine"};
    vtest::FakeMediaPipeline::Install fakes;
    pf::Ref<ScriptedHNAVPlayer> player = HNAVPlayer::make<ScriptedHNAVPlayer>();
};

}  // namespace

TEST_F(HNAVPlayerPublicInterfaceTest, NavigationAsksTheDelegateAndModesGoThroughTheMachine) {
    auto delegate = pf::make<vtest::VetoingDelegate>();
    player->setPlayerDelegate(delegate);
    EXPECT_FALSE(player->previousMedia());
    player->nextMedia();
    EXPECT_EQ(delegate->asked, (std::vector<std::string>{"SkipPrevious", "SkipNext"}));
    EXPECT_TRUE(events().empty()) << "a declined skip posts nothing";
    delegate->allow = true;
    EXPECT_TRUE(player->previousMedia());
    player->nextMedia();
    player->externalPlayerDidHitEnd();
    player->externalPlayerDidHitBeginning();
    EXPECT_EQ(events(), (std::vector<std::string>{E::PreviousMedia, E::NextMedia, E::HitBeginningOrEnd,
                                                  E::HitBeginningOrEnd}));

    EXPECT_TRUE(userInfoOf(E::SetShufflePlayback, [&] { player->setShufflePlayback(true); })[HNShuffleKey].boolValue());
    EXPECT_EQ(userInfoOf(E::SetRepeatMode, [&] { player->setRepeatMode(2); })[HNRepeatModeKey].intValue(), 2);
    EXPECT_TRUE(player->supportsRepeatModes());
    EXPECT_TRUE(player->supportsShufflePlayback());
    player->setSkipExplicit(true);
    player->setIsPlaylistDynamic(true);
    EXPECT_TRUE(player->_playlist()->skipExplicit());
    EXPECT_TRUE(player->isPlaylistDynamic());
    EXPECT_TRUE(player->isPresentable());
    player->setIsPresentable(false);
    EXPECT_FALSE(player->isPresentable());
}

TEST_F(HNAVPlayerPublicInterfaceTest, EndActionsAreStoredAndTracksSwitchedByTheirID) {
    player->setPlaylistEndAction(2);
    player->setMediaAssetEndAction(1);
    EXPECT_EQ(player->playlistEndAction(), 2);
    EXPECT_EQ(player->mediaAssetEndAction(), 1);

    auto item = PFPlayerItem::playerItemWithAsset(
        PFURLAsset::URLAssetWithURLOptions(pf::URL::URLWithString("http://127.0.0.1:9/media.m4a")));
    auto queue = PFQueuePlayer::queuePlayerWithItems({item});
    fakes.made().back()->becomeReady(pf::MediaTime::makeWithSeconds(10),
                                     {pf::MediaTrackInfo{PFMediaTypeAudio, "mp4a", "en"}});
    player->handOver(queue, item);
    ASSERT_FALSE(item->tracks().empty());
    int32_t id = item->tracks()[0]->assetTrack()->trackID();
    EXPECT_TRUE(player->isTrackEnabled(id));
    player->setTrackEnabledForTrackID(false, id);
    EXPECT_FALSE(player->isTrackEnabled(id));
    EXPECT_FALSE(player->isTrackEnabled(id + 100)) << "no such track";
}

TEST_F(HNAVPlayerPublicInterfaceTest, AnEmbeddedTitleFoundByItsCodeComesOnceItHasLoaded) {
    std::atomic<int> loads{0};
    auto asset = pf::make<enginetest::KeyLoadingAsset>();
    asset->values.metadata.append(PFMetadataItem::metadataItemWithKeyKeySpaceValueLoader(
        pf::Value(int64_t(0x406E616D)), PFMetadataKeySpaceStore, [&loads] {
            ++loads;
            return pf::Value("Embedded");
        }));
    asset->values.metadata.append(
        pf::make<PFMetadataItem>(pf::Value("covr"), PFMetadataKeySpaceStore, pf::Value("picture")));
    asset->loadValuesAsynchronouslyForKeysCompletionHandler({"metadata"}, [] {});
    asset->finishLoadingKeys();
    auto item = PFPlayerItem::playerItemWithAsset(asset);
    auto queue = PFQueuePlayer::queuePlayerWithItems({item});
    fakes.made().back()->becomeReady(pf::MediaTime::makeWithSeconds(10));
    player->handOver(queue, item);
    player->_playerItemStatus = 1;

    int notices = 0;
    pf::Ref<pf::Object> token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        HNLumoraPlaybackMetadataChanged, player.get(), nullptr, [&](pf::Notification*) { ++notices; });
    EXPECT_EQ(player->lumoraMetadataTitle(), std::nullopt) << "not loaded yet";
    EXPECT_EQ(player->lumoraMetadataTitle(), std::nullopt) << "still loading: no second load";
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return notices > 0; }, 10));
    for (int i = 0; i < 3; ++i) pf::RunLoop::main()->runOnce(0);
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(loads.load(), 1);
    EXPECT_EQ(player->lumoraMetadataTitle(), "Embedded");
    EXPECT_EQ(player->lumoraMetadataArtist(), std::nullopt) << "no artist item";
    std::string pictured;
    HNVideoImageProxy::setMaker([&](const std::string& identifier, const pf::Ref<PFMetadataItem>& item) {
        pictured = identifier + " " + item->stringValue();
        return pf::IRef<GXImageProxy>();
    });
    player->lumoraMetadataCoverArtImageProxy();
    HNVideoImageProxy::setMaker(nullptr);
    EXPECT_EQ(pictured, player->media()->assetID().value_or("") + "_cover_art picture");
    pf::NotificationCenter::defaultCenter()->removeObserver(token.get());

    // The stream's title is its timed metadata's, and nothing while the item is not ready.
    auto title = pf::make<PFMetadataItem>(pf::Value("TIT2"), PFMetadataKeySpaceID3, pf::Value("Now"));
    title->setCommonKey(PFMetadataCommonKeyTitle);
    player->timedMetadataOverride = pf::Value::array({pf::Value(title)});
    EXPECT_EQ(player->periodicMetadataTitle(), "Now");
    player->_playerItemStatus = 0;
    EXPECT_EQ(player->periodicMetadataTitle(), std::nullopt);
    EXPECT_EQ(player->lumoraMetadataTitle(), std::nullopt);
}
