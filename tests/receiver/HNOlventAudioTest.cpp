/*
 * Checks how the agent's audio stream shares the sound with other players, by making the calls a
 * sender would cause and looking at what becomes of the players. Tests register the streamed-audio
 * class, put music, a slideshow or a movie into a chosen state, and then start or stop the stream.
 * Results are read from the states of the other players, from the calls the streamed player
 * recorded and from the events meant for the sender. Events are drained as they are read and
 * gathered in the fixture, so their counts run over a whole test.
 */
#include "tests/receiver/OlventScreenFixture.h"
#include "tests/receiver/OlventSessionPlayers.h"

using namespace olventagenttest;

namespace {

class HNOlventAudio : public OlventScreenTest {
protected:
    void TearDown() override {
        // Both sessions are ended while the base fixture is still up, so a test that left early on
        // a failed ASSERT leaves no stream or video running.
        agent->olventUIStopAudio(pf::Value::dictionary());
        agent->olventUIStopVideo(pf::Value::dictionary());
        OlventScreenTest::TearDown();
    }
    int32_t startAudio() { return call(pf::kOlventStartAudio, {pf::Value::dictionary()}).status; }
    int32_t stopAudio() { return call(pf::kOlventStopAudio, {pf::Value::dictionary()}).status; }
    // Plays `player` on the player manager's screen.
    void present(const pf::Ref<GXMediaPlayer>& player) {
        players.scope.manager->presentPlayer(player);
        ui().settle();
    }
    // Moves the new events into heardSoFar and counts exact matches there, so the result is a
    // running total: after one "stopAudio" it stays 1 until another comes.
    size_t heard(const std::string& event) {
        auto all = takeEvents();
        heardSoFar.insert(heardSoFar.end(), all.begin(), all.end());
        return size_t(std::count(heardSoFar.begin(), heardSoFar.end(), event));
    }

    SessionPlayers players;
    std::vector<std::string> heardSoFar;
};

}  // namespace

TEST_F(HNOlventAudio, TheStreamStopsLibraryMusicAndTakesTheSoundFromASlideshow) {
    players.registerStreamedAudio();
    auto music = players.playing<SongPlayer>(GXMediaType::song());
    auto slideshow = players.playing<SlideshowPlayer>(GXMediaType::photo());
    slideshow->visual = true;
    present(slideshow);
    // Unless the slideshow is really the active player here, the checks below would say nothing
    // about how the stream treats it.
    ASSERT_EQ(players.scope.manager->activePlayer(), slideshow);

    EXPECT_EQ(startAudio(), 0);
    EXPECT_TRUE(logHolds("Olvent starting audio"));
    EXPECT_EQ(music->state, kGXMediaPlayerStateStopped) << "the library's music gives way";
    EXPECT_EQ(slideshow->state, kGXMediaPlayerStatePlaying) << "the pictures go on";
    EXPECT_EQ(players.scope.manager->presentedPlayer(), slideshow) << "a slideshow has no video to end";
    ASSERT_TRUE(slideshow->options.isDictionary());
    // The slideshow gives up its sound through this option alone; unlike the music, it isn't
    // stopped.
    EXPECT_EQ(slideshow->options[kGXOstrelPhotoPlayerOwnsMusicPlaybackKey], pf::Value(false));
    EXPECT_EQ(players.streamed()->calls, std::vector<std::string>{"started"});
}

TEST_F(HNOlventAudio, TheStreamEndsThePresentationOnlyOfVideoOrOfNothingOutsideAVideoSession) {
    players.registerStreamedAudio();
    struct Case {
        const char* what;
        bool videoSession;
        int32_t presentedState;  // of a presented movie player; -1: nothing presented
        bool videoItem;
        bool ends;
    };
    // The presentation ends only for a video item outside a video session. The player's state
    // makes no difference: rows one and three differ only in it, and both end.
    const Case cases[] = {
        {"a movie playing", false, kGXMediaPlayerStatePlaying, true, true},
        {"a movie of the session playing", true, kGXMediaPlayerStatePlaying, true, false},
        {"a stopped player's screen", false, kGXMediaPlayerStateStopped, true, true},
        {"a stopped player's screen beside a session", true, kGXMediaPlayerStateStopped, true, false},
        {"pictures without video", false, kGXMediaPlayerStatePlaying, false, false},
    };
    for (const Case& c : cases) {
        auto movie = players.playing<MoviePlayer>(GXMediaType::movie(), c.videoItem, c.presentedState);
        movie->visual = true;
        present(movie);
        ASSERT_TRUE(players.scope.manager->playerBeingPresented()) << c.what;
        // Being the agent's video player is what makes the movie part of a session. The explicit
        // Ref gives both branches of the conditional one type.
        agent->setVideoPlayer(c.videoSession ? pf::Ref<GXMediaPlayer>(movie) : nullptr);
        EXPECT_EQ(startAudio(), 0) << c.what;
        ui().settle();
        EXPECT_EQ(!players.scope.manager->playerBeingPresented(), c.ends) << c.what;
        EXPECT_EQ(movie->state, c.presentedState) << c.what << ": the stream stops no video";
        // Stream, video player and presentation are all undone, so the next row doesn't inherit
        // them.
        stopAudio();
        agent->setVideoPlayer(nullptr);
        players.scope.manager->endPresentation();
        ui().settle();
    }
}

TEST_F(HNOlventAudio, AnotherPlayerTakingTheSoundAsksTheSenderToStop) {
    players.registerStreamedAudio();
    // The music starts out stopped, so the stream has nothing to silence and the states set below
    // are real changes.
    auto music = players.playing<SongPlayer>(GXMediaType::song(), false, kGXMediaPlayerStateStopped);
    ASSERT_EQ(startAudio(), 0);
    music->setStateWithError(kGXMediaPlayerStatePaused, nullptr);
    EXPECT_EQ(heard("stopAudio"), 0u) << "a paused player takes no sound";
    music->setStateWithError(kGXMediaPlayerStatePlaying, nullptr);
    EXPECT_EQ(heard("stopAudio"), 1u);

    auto slideshow = players.playing<SlideshowPlayer>(GXMediaType::photo(), false, kGXMediaPlayerStateStopped);
    slideshow->setStateWithError(kGXMediaPlayerStatePlaying, nullptr);
    EXPECT_EQ(heard("stopAudio"), 1u) << "a slideshow leaves other sound alone";

    // Back to stopped first, so that playing again below is a new state change, this time with no
    // stream running.
    music->setStateWithError(kGXMediaPlayerStateStopped, nullptr);
    ASSERT_EQ(stopAudio(), 0);
    EXPECT_TRUE(logHolds("Olvent stopping audio"));
    // One stop in all: the music taking the sound earlier only asked the sender, and the player's
    // own stop is recorded once.
    EXPECT_EQ(players.streamed()->calls, (std::vector<std::string>{"started", "stopped"}));
    music->setStateWithError(kGXMediaPlayerStatePlaying, nullptr);
    EXPECT_EQ(heard("stopAudio"), 1u) << "after the stream nobody is asked";
}

TEST_F(HNOlventAudio, TheStreamedPlayerStoppingAsksTheSenderToStopAlsoWithoutAnAudioSession) {
    players.registerStreamedAudio();
    StreamedAudioPlayer* streamed = players.streamed();
    // The streamed player is set playing directly, without startAudio(), so there is no audio
    // session.
    streamed->setStateWithError(kGXMediaPlayerStatePlaying, nullptr);
    // An audio-only video session is what the agent watches players for then.
    pf::Value parameters = pf::Value::dictionary(
        {{"uuid", "a1"}, {"Content-Location", "http://127.0.0.1:1/a.m4a"}, {"audioOnly", true}});
    ASSERT_EQ(call(pf::kOlventStartVideo, {parameters, pf::Value::dictionary()}).status, 0);
    heard("");
    streamed->setStateWithError(kGXMediaPlayerStatePaused, nullptr);
    // The total covers the whole test, so this also shows that starting the video asked for no
    // stop.
    EXPECT_EQ(heard("stopAudio"), 0u);
    streamed->setStateWithError(kGXMediaPlayerStateStopped, nullptr);
    EXPECT_EQ(heard("stopAudio"), 1u);
}

TEST_F(HNOlventAudio, MetadataAndProgressReachTheStreamedPlayerOnceThereIsOne) {
    const pf::Value metadata = pf::Value::dictionary({{"title", "Song"}, {"artist", "Band"}});
    // Before its class is registered there is no streamed-audio player; every call still succeeds.
    EXPECT_EQ(startAudio(), 0);
    EXPECT_EQ(call(pf::kOlventUpdateAudioMetaData, {metadata}).status, 0);
    EXPECT_EQ(call(pf::kOlventUpdateAudioProgress, {12.5, 200.0}).status, 0);
    EXPECT_EQ(stopAudio(), 0);

    players.registerStreamedAudio();
    EXPECT_EQ(startAudio(), 0);
    EXPECT_EQ(call(pf::kOlventUpdateAudioMetaData, {metadata}).status, 0);
    EXPECT_EQ(call(pf::kOlventUpdateAudioProgress, {12.5, 200.0}).status, 0);
    EXPECT_EQ(stopAudio(), 0);
    // The list must match exactly: the four calls made before registration are not replayed to the
    // player, or "started" would stand here twice.
    EXPECT_EQ(players.streamed()->calls,
              (std::vector<std::string>{"started", "metadata Song", "progress 12.5 of 200.0", "stopped"}));
}
