// The system player between the start of an item's key loading and its completion: where the
// item starts, what a completion that comes too late does, and the queue player's rate watched
// once the item is queued.
#include "media/player/HNAVPlayer.h"

#include "media/player/HNAVPlayerStateMachineTypes.h"
#include "media/player/HNAVPlaylist.h"
#include "platform/media/PFMetadataItem.h"
#include "platform/media/PFPlayerItem.h"
#include "platform/media/PFQueuePlayer.h"
#include "ui/core/foundation/GXStateMachine.h"

#include "tests/media/doubles/HNAVPlayerEngineSupport.h"
#include "tests/media/doubles/KeyLoadingAsset.h"
#include "tests/support/TestRoot.h"
#include "tests/support/media/FakeMediaPipeline.h"
#include "tests/ui/doubles/ManualClockScope.h"

#include <gtest/gtest.h>

#include <cmath>

namespace E = HNAVEvent;
using namespace enginetest;

namespace {

class HNAVPlayerKeyLoadingTest : public testing::Test {
protected:
    // Sets one song as the media (which tears down what was there), cues it, and has the
    // queue player's first item load `asset` in place of the song's own.
    pf::Ref<PFPlayerItem> startLoading(const pf::Ref<KeyLoadingAsset>& asset, bool during = true) {
        pf::Ref<pf::Error> error;
        EXPECT_TRUE(player->setMediaAtIndexInTrackList(0, {song()}, &error));
        EXPECT_TRUE(player->cueMediaWithError(&error));
        auto item = PFPlayerItem::playerItemWithAsset(asset);
        player->_playerItemBeingLoaded = item;
        player->_loadKeysAsynchronouslyDuringInitialization(during);
        return item;
    }
    // The named events that reach the machine in its present state, from now on.
    std::vector<std::string>& record(std::initializer_list<const char*> events) {
        std::string state = player->stateMachine()->currentState().value_or("");
        for (const char* event : events)
            player->stateMachine()->registerHandlerForEventOnStateWithBlock(
                event, state, [this](GXStateMachine& machine, const std::string& name, const pf::Value&, const pf::Value& userInfo) {
                    seen.push_back(name);
                    seenUserInfo.push_back(userInfo);
                    return machine.currentState();
                });
        return seen;
    }
    bool queued(const pf::Ref<PFPlayerItem>& item) const {
        if (!player->_playerRef) return false;
        for (const auto& queuedItem : player->_playerRef->items())
            if (queuedItem == item) return true;
        return false;
    }

    vtest::TestRoot root;
    ManualClockScope clock;
    vtest::FakeMediaPipeline::Install fakes;
    RecordingSpeakers speakers;
    RecordingDeviceManager devices;
    pf::Ref<EnginePlayer> player = HNAVPlayer::make<EnginePlayer>();
    std::vector<std::string> seen;
    std::vector<pf::Value> seenUserInfo;
};

}  // namespace

TEST_F(HNAVPlayerKeyLoadingTest, AStartPositionIsAFractionOfAUsableDurationElseTheStart) {
    struct Case {
        const char* name;
        pf::MediaTime duration;
        double expectedStart;
    };
    for (const Case& c : {Case{"usable", pf::MediaTime::makeWithSeconds(100), 50},
                          Case{"indefinite", pf::MediaTime::indefinite(), 0},
                          Case{"invalid", pf::MediaTime::invalid(), 0}}) {
        SCOPED_TRACE(c.name);
        player = HNAVPlayer::make<EnginePlayer>();
        auto asset = pf::make<KeyLoadingAsset>();
        asset->values.duration = c.duration;
        auto item = startLoading(asset);
        player->setStartPosition(0.5f);
        player->_setCachedPlayerTime(pf::MediaTime::makeWithSeconds(7));
        asset->finishLoadingKeys();
        drain();
        ASSERT_EQ(player->_currentItemRef, item);
        EXPECT_TRUE(queued(item));
        EXPECT_DOUBLE_EQ(player->_cachedPlayerTime().seconds(), c.expectedStart);
        EXPECT_EQ(player->_cachedPlayerTime().timescale, 1000);
        EXPECT_EQ(player->startPosition(), 0.0f) << "the position is used once";
    }
}

TEST_F(HNAVPlayerKeyLoadingTest, AKeyThatFailsIsReportedAndNothingIsQueued) {
    struct Case {
        bool during;
        int code;
        const char* event;
    };
    // An item that cannot load is passed over; only the first item's reset of the media
    // services is handled as one.
    for (const Case& c : {Case{true, PFMediaErrorCannotOpen, E::GenericFailureForceAdvance},
                          Case{false, PFMediaErrorCannotOpen, E::GenericFailureForceAdvance},
                          Case{true, PFMediaErrorMediaServicesWereReset, E::MediaServicesReset},
                          Case{false, PFMediaErrorMediaServicesWereReset, E::GenericFailureForceAdvance}}) {
        SCOPED_TRACE(testing::Message() << c.during << " " << c.code);
        player = HNAVPlayer::make<EnginePlayer>();
        seen.clear();
        seenUserInfo.clear();
        auto asset = pf::make<KeyLoadingAsset>();
        asset->failing = {"duration"};
        asset->failureCode = c.code;
        auto item = startLoading(asset, c.during);
        record({E::GenericFailure, E::GenericFailureForceAdvance, E::MediaServicesReset, E::MediaResourceLoaded});
        asset->finishLoadingKeys();
        drain();
        ASSERT_EQ(seen, std::vector<std::string>{c.event});
        auto error = seenUserInfo[0][HNErrorKey].objectValueAs<pf::Error>();
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), c.code);
        EXPECT_FALSE(player->_playerItemBeingLoaded);
        EXPECT_FALSE(player->_currentItemRef);
        EXPECT_FALSE(queued(item));
    }
}

TEST_F(HNAVPlayerKeyLoadingTest, ACompletionAfterItsItemWasDroppedDoesNothing) {
    auto first = pf::make<KeyLoadingAsset>();
    startLoading(first);
    player->_stopAndTearDownEverythingWithReasonNotifyListeners(7, false);
    record({E::GenericFailure, E::GenericFailureForceAdvance, E::MediaResourceLoaded});
    first->finishLoadingKeys();
    drain();
    EXPECT_TRUE(seen.empty());
    EXPECT_FALSE(player->_currentItemRef);
    EXPECT_FALSE(player->_playerRef);

    // Media set anew while the old item's keys still load: the old completion must not judge
    // the new item's keys, which have not loaded yet.
    auto old = pf::make<KeyLoadingAsset>();
    auto oldItem = startLoading(old);
    auto next = pf::make<KeyLoadingAsset>();
    auto nextItem = startLoading(next);
    seen.clear();
    record({E::GenericFailure, E::GenericFailureForceAdvance, E::MediaResourceLoaded});
    old->finishLoadingKeys();
    drain();
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(player->_playerItemBeingLoaded, nextItem);
    EXPECT_FALSE(player->_currentItemRef);
    EXPECT_FALSE(queued(oldItem));
    next->finishLoadingKeys();
    drain();
    EXPECT_EQ(player->_currentItemRef, nextItem);
    EXPECT_TRUE(queued(nextItem));
    EXPECT_TRUE(seen.empty());
}

TEST_F(HNAVPlayerKeyLoadingTest, TheQueuePlayersPositionIsReadEveryFifthOfASecond) {
    auto asset = pf::make<KeyLoadingAsset>();
    startLoading(asset);
    asset->finishLoadingKeys();
    drain();
    ASSERT_TRUE(player->_currentItemRef);
    fakes.made().back()->becomeReady(pf::MediaTime::makeWithSeconds(60));
    player->_setAVPlayerRate(1);
    drain();
    EXPECT_DOUBLE_EQ(player->_cachedPlayerTime().seconds(), 0);
    for (double expected : {0.0, 0.2, 0.2, 0.4}) {
        clock.advance(0.1);
        drain();
        EXPECT_NEAR(player->_cachedPlayerTime().seconds(), expected, 1e-3);
    }
}

TEST_F(HNAVPlayerKeyLoadingTest, ARateThatFallsToZeroByItselfPausesASecondLater) {
    auto asset = pf::make<KeyLoadingAsset>();
    startLoading(asset);
    asset->finishLoadingKeys();
    drain();
    ASSERT_TRUE(player->_currentItemRef);
    record({E::Pause, E::BufferEmpty});
    auto advance = [&](double seconds) {
        clock.advance(seconds);
        drain();
    };

    // The player's own stop is expected.
    player->_setAVPlayerRate(1);
    player->_setAVPlayerRate(0);
    advance(2);
    EXPECT_TRUE(seen.empty());

    // The platform's: one timer, however often the rate falls while it runs.
    player->_setAVPlayerRate(1);
    player->_playerRef->setRate(0);
    advance(0.5);
    player->_playerRef->setRate(1);
    player->_playerRef->setRate(0);
    advance(0.25);
    EXPECT_TRUE(seen.empty());
    advance(0.25);
    EXPECT_EQ(seen, std::vector<std::string>{E::Pause});
    advance(2);
    EXPECT_EQ(seen, std::vector<std::string>{E::Pause});

    // An empty buffer explains the stop: its own event, and no pause.
    seen.clear();
    player->_setAVPlayerRate(1);
    player->_playerRef->setRate(0);
    player->_playbackBufferEmptyDidChange(true);
    advance(2);
    EXPECT_EQ(seen, std::vector<std::string>{E::BufferEmpty});
}
