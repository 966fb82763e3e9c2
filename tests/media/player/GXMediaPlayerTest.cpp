/*
 * Exercises the base media player through a subclass that supplies just a collection and a track
 * list, so what the tests see is the base class's own behaviour. They cover the names of states,
 * the state stack, the default answers, the media count, the cue notice and the delegate's veto.
 * Each test makes its own player, but the shared settings facade and the default notification
 * center belong to the whole process. The tests that touch those two put null back or remove their
 * observer before they return.
 */
#include "media/model/GXMediaPlayer.h"

#include "media/model/GXMediaPlayerTypes.h"
#include "media/model/GXMediaType.h"
#include "media/model/GXPlayerDelegate.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "tests/support/net/MainLoopWait.h"
#include "ui/core/foundation/KRXSettingsFacadeInterface.h"

#include "tests/media/doubles/TestMediaObjects.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Overrides nothing but the two getters, so an expectation on it is one on the base class. Tests
// fill the public fields directly.
class BarePlayer final : public GXMediaPlayer {
public:
    pf::IRef<GXMediaCollection> collection() const override { return held; }
    AssetList trackList() const override { return tracks; }

    pf::IRef<GXMediaCollection> held;
    AssetList tracks;

private:
    // Being private, this rules out a BarePlayer on the stack or a delete by hand; tests hold it
    // by the reference from pf::make.
    ~BarePlayer() override = default;
};

// Its volume of 0.25 differs from the 1.0 the player gives without a facade, which shows where a
// reading came from.
class StoredVolume final : public KRXSettingsFacadeInterface {
public:
    std::string resourceDisplayHeight() override { return "720"; }
    void setUISoundsEnabled(bool) override {}
    bool runningAnInternalBuild() override { return false; }
    float musicVolume() override { return 0.25f; }
};

GXMediaPlayer::AssetList assets(int count) {
    GXMediaPlayer::AssetList list;
    for (int i = 0; i < count; ++i) list.push_back(pf::make<TestAsset>());
    return list;
}

}  // namespace

TEST(GXMediaPlayer, DebugStringsNameEachStateAndNothingElse) {
    struct Case {
        int32_t state;
        const char* name;
    } cases[] = {
        {0, "kGXMediaPlayerStateStopped"},          {3, "kGXMediaPlayerStatePlaying"},
        {6, "kGXMediaPlayerStateFastForwardLevel3"}, {12, "kGXMediaPlayerStateSlowForwardLevel3"},
        {15, "kGXMediaPlayerStateSlowRewindLevel3"}, {16, "!! UNKNOWN !!"},
        {-1, "!! UNKNOWN !!"},
    };
    // 16 and -1 lie one step beyond the highest and lowest named values in the table, so a bound
    // that is off by one shows up.
    for (const Case& c : cases) EXPECT_EQ(GXMediaPlayer::debugStringForState(c.state), c.name) << c.state;
}

TEST(GXMediaPlayer, StateStackStartsAnewOnceEmptied) {
    auto player = pf::make<BarePlayer>();
    // Popping an empty stack reads as Stopped and must not take the depth below zero.
    EXPECT_EQ(player->popState(), kGXMediaPlayerStateStopped);
    EXPECT_EQ(player->stateStackDepth(), 0u);

    // With nothing to replace, the swap pushes: it returns 0 and the depth becomes 1.
    EXPECT_EQ(player->swapState(kGXMediaPlayerStateLoading), 0);
    EXPECT_EQ(player->stateStackDepth(), 1u);
    EXPECT_EQ(player->peekState(), kGXMediaPlayerStateLoading);

    player->pushState(kGXMediaPlayerStatePlaying);
    // The stack is Loading, Playing. The swap replaces just the top and returns the old one, so
    // the pops give Paused, Loading and then 0 for empty.
    EXPECT_EQ(player->swapState(kGXMediaPlayerStatePaused), kGXMediaPlayerStatePlaying);
    EXPECT_EQ(player->popState(), kGXMediaPlayerStatePaused);
    EXPECT_EQ(player->popState(), kGXMediaPlayerStateLoading);
    EXPECT_EQ(player->popState(), 0);
    EXPECT_EQ(player->stateStackDepth(), 0u);

    player->pushState(4);
    player->pushState(5);
    player->clearStack();
    EXPECT_EQ(player->peekState(), 0);
    EXPECT_EQ(player->stateStackDepth(), 0u);
}

TEST(GXMediaPlayer, BarePlayerAnswersHarmlessDefaults) {
    auto player = pf::make<BarePlayer>();
    EXPECT_TRUE(player->setMediaAtIndexInTrackList(7, assets(2), nullptr));
    // The base accepts the state without taking it on: the next line still reads Stopped.
    EXPECT_TRUE(player->setStateWithError(kGXMediaPlayerStatePlaying, nullptr));
    EXPECT_EQ(player->playerState(), kGXMediaPlayerStateStopped);
    EXPECT_FLOAT_EQ(player->bufferingProgress(), -1.0f);
    EXPECT_EQ(player->currentInterstitialIndex(), -1);
    EXPECT_DOUBLE_EQ(player->keyframeTimeNearTime(12.5, true), 12.5);
    EXPECT_TRUE(player->isPresentable());
    EXPECT_TRUE(player->stopsActiveAudioPlayer());

    EXPECT_FLOAT_EQ(player->volume(), 1.0f);
    StoredVolume settings;
    KRXSettingsFacadeInterface::setShared(&settings);
    EXPECT_FLOAT_EQ(player->volume(), 0.25f);
    // The facade is a local of this test, so the shared pointer must be cleared before it goes out
    // of scope.
    KRXSettingsFacadeInterface::setShared(nullptr);
}

TEST(GXMediaPlayer, MediaCountPrefersTheCollection) {
    auto player = pf::make<BarePlayer>();
    player->tracks = assets(5);
    EXPECT_EQ(player->mediaCount(), 5);
    auto album = pf::make<TestCollection>();
    album->assets = assets(3);
    player->held = album;
    // Five tracks and a collection of three give 3, neither 5 nor the sum 8.
    EXPECT_EQ(player->mediaCount(), 3);
}

TEST(GXMediaPlayer, CuesInOnePassReachObserversOnce) {
    auto player = pf::make<BarePlayer>();
    int cued = 0;
    auto center = pf::NotificationCenter::defaultCenter();
    auto token = center->addObserverForNameObjectQueueUsingBlock(
        GXMediaPlayerMediaCued, player.get(), nullptr, [&](pf::Notification* n) {
            EXPECT_EQ(n->object(), player.get());
            ++cued;
        });
    EXPECT_TRUE(player->cueMediaWithError(nullptr));
    EXPECT_TRUE(player->cueMediaWithError(nullptr));
    // Cueing only schedules the notice, so nothing has arrived until the main loop runs; the two
    // calls then share one.
    EXPECT_EQ(cued, 0);
    vtest::runMainLoopUntil([&] { return cued != 0; });
    EXPECT_EQ(cued, 1);
    // The block holds a reference to the local count, so it must be gone before the test returns.
    center->removeObserver(token.get());
}

namespace {

// Overrides no delegate method, so the interface's default answer decides, and it allows the
// event.
class SeekOnlyDelegate final : public pf::Object, public GXPlayerDelegate {};

class VetoingDelegate final : public pf::Object, public GXPlayerDelegate {
public:
    bool playerShouldHandleEvent(const pf::Ref<pf::Object>&, const std::string& event, double) override {
        // Recorded before the answer, so refused events are listed too.
        asked.push_back(event);
        return event != "Pause";
    }
    std::vector<std::string> asked;
};

}  // namespace

TEST(GXMediaPlayer, OnlyADelegateThatVetoesBlocksAnAction) {
    auto player = pf::make<BarePlayer>();
    EXPECT_TRUE(player->delegateAllowsEvent("Play"));
    player->setPlayerDelegate(pf::make<SeekOnlyDelegate>());
    EXPECT_TRUE(player->delegateAllowsEvent("Pause"));

    auto veto = pf::make<VetoingDelegate>();
    player->setPlayerDelegate(veto);
    EXPECT_TRUE(player->delegateAllowsEvent("Play"));
    EXPECT_FALSE(player->delegateAllowsEvent("Pause"));
    EXPECT_EQ(veto->asked, (std::vector<std::string>{"Play", "Pause"}));
}
