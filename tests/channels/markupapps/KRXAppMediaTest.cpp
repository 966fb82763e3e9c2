#include "channels/markupapps/KRXAppBackgroundPlayer.h"
#include "channels/markupapps/KRXAppPhotoAsset.h"
#include "channels/markupapps/KRXAppViewController.h"
#include "media/images/GXImageProxy.h"
#include "platform/markupkit/LKElementClasses.h"
#include "tests/channels/markupapps/KRXAppMarkupTestSupport.h"
#include "tests/media/doubles/PlayerDoubles.h"
#include "tests/support/ui/UIHarnessTest.h"

#include <gtest/gtest.h>

using namespace vtest;

namespace {

// The box's song player as the background audio gets it: one shared instance that records
// cues and settings; a test may make cueing fail or hold back the stopped state (a player that
// takes a while to stop).
class BackgroundAudioPlayer final : public ScriptedPlayer {
public:
    static std::vector<pf::Ref<GXMediaType>> contentTypesOfClass() { return {GXMediaType::song()}; }
    static bool allowMultiplePlayers() { return false; }
    static bool handlesVideoForType(const pf::Ref<GXMediaType>&) { return false; }

    bool cueMediaWithError(pf::Ref<pf::Error>* error) override {
        ++cues;
        if (failsCue) return false;
        return GXMediaPlayer::cueMediaWithError(error);
    }
    bool setStateWithError(int32_t s, pf::Ref<pf::Error>* error) override {
        if (s == kGXMediaPlayerStateStopped && slowStop) {
            statesSet.push_back(s);
            return true;
        }
        return ScriptedPlayer::setStateWithError(s, error);
    }
    void setShufflePlayback(bool on) override { shuffle = on; }
    void setRepeatMode(int32_t mode) override { repeat = mode; }
    void setIsPresentable(bool on) override { presentable = on; }

    int cues = 0;
    bool failsCue = false, slowStop = false, shuffle = true;
    int32_t repeat = -1;
};

class KRXAppBackgroundAudioTest : public UIHarnessTest {
protected:
    void SetUp() override {
        ui();
        scope = std::make_unique<ManagerScope>();
        scope->manager->registerPlayerClass<BackgroundAudioPlayer>();
        document = markupDocument("<stackTemplate><background><audio src=\"https://127.0.0.1/a.mp3\"/></background>"
                                  "<audio src=\"https://127.0.0.1/a.mp3\"/><audio src=\"https://127.0.0.1/b.mp3\"/>"
                                  "<audio/></stackTemplate>");
        background = pf::make<KRXAppBackgroundPlayer>();
    }
    void TearDown() override {
        background = nullptr;
        scope.reset();
        UIHarnessTest::TearDown();
    }
    pf::Ref<pf::Object> audio(int index) { return findElement(document, "audio", index); }
    BackgroundAudioPlayer* player() const { return dynamic_cast<BackgroundAudioPlayer*>(background->mediaPlayer().get()); }
    // Plays the first audio to its playing state: cued, then the cue notification delivered.
    BackgroundAudioPlayer* playing() {
        background->playItem(audio(0));
        BackgroundAudioPlayer* made = player();
        EXPECT_TRUE(made);
        turn();
        EXPECT_EQ(made ? made->state : -1, kGXMediaPlayerStatePlaying);
        return made;
    }
    // One pass of the main run loop: queued notifications and deferred work run, the clock stays.
    void turn() { ui().runUntilIdle(); }

    std::unique_ptr<ManagerScope> scope;
    pf::Ref<LKAppDocument> document;
    pf::Ref<KRXAppBackgroundPlayer> background;
};

TEST_F(KRXAppBackgroundAudioTest, ThePlayerIsSetUpForUnseenRepeatingAudioAndPlaysOnceCued) {
    background->playItem(audio(0));
    BackgroundAudioPlayer* made = player();
    ASSERT_TRUE(made);
    EXPECT_FALSE(made->shuffle);
    EXPECT_EQ(made->repeat, 2);
    EXPECT_FALSE(made->presentable);
    EXPECT_EQ(made->cues, 1);
    EXPECT_EQ(background->currentPlayingItem().get(), audio(0).get());
    EXPECT_TRUE(made->statesSet.empty()) << "nothing plays before the media is cued";
    turn();
    EXPECT_EQ(made->statesSet, std::vector<int32_t>{kGXMediaPlayerStatePlaying});
}

// What the next documents hand the background player while the first audio plays, and what the
// player is told by the end of the next run-loop turn.
TEST_F(KRXAppBackgroundAudioTest, DocumentsAboveThePlayingAudio) {
    struct Case {
        const char* name;
        std::function<void(KRXAppBackgroundPlayer&)> act;
        int cues;                     // in all, the first one included
        std::vector<int32_t> states;  // told after the audio played
        bool stillPlaying;
    };
    const Case cases[] = {
        {"the same audio", [&](KRXAppBackgroundPlayer& b) { b.playItem(audio(1)); }, 1, {kGXMediaPlayerStatePlaying}, true},
        {"another audio", [&](KRXAppBackgroundPlayer& b) { b.playItem(audio(2)); }, 2, {kGXMediaPlayerStatePlaying}, true},
        {"no audio", [&](KRXAppBackgroundPlayer& b) { b.playItem(nullptr); }, 1, {kGXMediaPlayerStateStopped}, false},
        {"a bare control", [&](KRXAppBackgroundPlayer& b) { b.playItem(KRXAppNullAudio()); }, 1, {}, true},
        {"the application deactivated", [&](KRXAppBackgroundPlayer& b) { b.stop(); }, 1, {kGXMediaPlayerStateStopped}, false},
        {"a stop, then the same audio in that turn",
         [&](KRXAppBackgroundPlayer& b) { b.stop(), b.playItem(audio(1)); }, 1, {kGXMediaPlayerStatePlaying}, true},
        {"a stop, then a bare control in that turn",
         [&](KRXAppBackgroundPlayer& b) { b.stop(), b.playItem(KRXAppNullAudio()); }, 1, {kGXMediaPlayerStateStopped}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        background = pf::make<KRXAppBackgroundPlayer>();
        BackgroundAudioPlayer* made = playing();
        ASSERT_TRUE(made);
        const int cuesBefore = made->cues;
        made->statesSet.clear();
        c.act(*background);
        if (!c.stillPlaying) {
            EXPECT_NE(made->state, kGXMediaPlayerStateStopped) << "the stop waits for the next turn";
        }
        turn();
        EXPECT_EQ(made->cues - cuesBefore + 1, c.cues);
        EXPECT_EQ(made->statesSet, c.states);
        EXPECT_EQ(made->state == kGXMediaPlayerStatePlaying, c.stillPlaying);
        EXPECT_EQ(bool(background->currentPlayingItem()), c.stillPlaying);
        // The next case starts from a stopped player.
        made->state = kGXMediaPlayerStateStopped;
        background = nullptr;
    }
}

TEST_F(KRXAppBackgroundAudioTest, AnAudioWithoutAddressCuesAnewEachTime) {
    background->playItem(audio(3));
    BackgroundAudioPlayer* made = player();
    ASSERT_TRUE(made);
    turn();
    background->playItem(audio(3));
    turn();
    EXPECT_EQ(made->cues, 2);
}

TEST_F(KRXAppBackgroundAudioTest, TheSameAudioWhileStoppingIsToldToPlayAgain) {
    BackgroundAudioPlayer* made = playing();
    ASSERT_TRUE(made);
    made->slowStop = true;
    made->statesSet.clear();
    background->stop();
    turn();
    EXPECT_EQ(made->statesSet, std::vector<int32_t>{kGXMediaPlayerStateStopped});
    background->playItem(audio(1));
    EXPECT_EQ(made->statesSet, (std::vector<int32_t>{kGXMediaPlayerStateStopped, kGXMediaPlayerStatePlaying}));
    EXPECT_EQ(made->cues, 1);
}

TEST_F(KRXAppBackgroundAudioTest, ACueFailureStopsThePlayerAndLeavesNothingPlaying) {
    auto shared = pf::dynamicCast<BackgroundAudioPlayer>(scope->manager->audioPlayer());
    ASSERT_TRUE(shared);
    shared->failsCue = true;
    background->playItem(audio(0));
    EXPECT_EQ(shared->statesSet, std::vector<int32_t>{kGXMediaPlayerStateStopped});
    EXPECT_FALSE(background->mediaPlayer());
    EXPECT_FALSE(background->currentPlayingItem());
    // Back to idle: the next time it cues again.
    shared->failsCue = false;
    background->playItem(audio(0));
    turn();
    EXPECT_EQ(shared->cues, 2);
    EXPECT_EQ(shared->state, kGXMediaPlayerStatePlaying);
}

TEST_F(KRXAppBackgroundAudioTest, ThePlayerStoppingElsewhereLeavesItIdle) {
    BackgroundAudioPlayer* made = playing();
    ASSERT_TRUE(made);
    made->setStateWithError(kGXMediaPlayerStateStopped, nullptr);
    EXPECT_FALSE(background->currentPlayingItem());
    background->playItem(audio(1));
    EXPECT_EQ(made->cues, 2) << "a stopped audio is cued again, not just resumed";
}

TEST_F(KRXAppBackgroundAudioTest, FreeingThePlayerStopsItsAudioAtOnce) {
    BackgroundAudioPlayer* made = playing();
    ASSERT_TRUE(made);
    background = nullptr;
    EXPECT_EQ(made->state, kGXMediaPlayerStateStopped);
}

TEST(KRXAppPhotoAssetTest, TheArtIdentifierIsFixedWhenMadeAndThePhotoIsNotLocal) {
    auto document = markupDocument("<stackTemplate><img src=\"https://127.0.0.1/p/one.jpg\"/></stackTemplate>");
    auto image = pf::dynamicCast<LKImageElement>(findElement(document, "img"));
    ASSERT_TRUE(image);
    auto asset = pf::make<KRXAppPhotoAsset>(image);
    pf::IRef<GXImageProxy> proxy = asset->imageProxy();
    ASSERT_TRUE(proxy);
    const auto made = proxy->imageIDForImageSize(0);
    ASSERT_TRUE(made);
    EXPECT_EQ(asset->artID(), made);
    EXPECT_FALSE(asset->isLocal());

    LKViewElementContents contents{"img", image->elementType(), {{"src", "https://127.0.0.1/p/two.jpg"}}, "", {}, image->documentURL()};
    image->setContents(contents);
    ASSERT_NE(asset->imageProxy()->imageIDForImageSize(0), made) << "the element now names another picture";
    EXPECT_EQ(asset->artID(), made);

}

}  // namespace
