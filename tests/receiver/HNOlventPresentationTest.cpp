#include "media/player/GXMediaPlayerManager.h"
#include "media/player/GXScreenSaverNotifications.h"
#include "platform/graphics/PFLayer.h"
#include "receiver/HNOlventPresentationController.h"
#include "tests/receiver/OlventScreenFixture.h"
#include "tests/receiver/OlventSessionPlayers.h"
#include "ui/controllers/GXApplicationStackManager.h"
#include "ui/controllers/GXContentController.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXBackgroundTaskManager.h"

using namespace olventagenttest;

namespace {

class HNOlventPresentationTestBase : public OlventScreenTest {
protected:
    // The main menu stands at the root; the presentation comes over it.
    void SetUp() override {
        OlventScreenTest::SetUp();
        stack().pushController(pf::make<GXContentController>());
        ui().settle();
    }
    void TearDown() override {
        agent->olventUIStopAudio(pf::Value::dictionary());
        OlventScreenTest::TearDown();
    }
    GXControllerStack& stack() const { return *GXApplicationStackManager::sharedInstance()->stack(); }
    std::vector<pf::Ref<GXController>> screens() const {
        return stack().controllersLabeled("kOlventPresentationControllerLabel");
    }
    HNOlventPresentationController* screen() const {
        auto all = screens();
        return all.empty() ? nullptr : dynamic_cast<HNOlventPresentationController*>(all.back().get());
    }
    // Starts a presentation straight on the agent, as the service does, and answers its layer.
    pf::Value start(const pf::Value& parameters = pf::Value::dictionary(), int32_t* status = nullptr) {
        pf::Value output = pf::Value::dictionary();
        int32_t result = agent->olventUIStartPresentationOutputParams(parameters, &output).value_or(-1);
        if (status) *status = result;
        ui().settle();
        return output["presentationLayer"];
    }
};

using HNOlventPresentation = HNOlventPresentationTestBase;

}  // namespace

TEST_F(HNOlventPresentation, TwoStartsPushOneScreenAndAnswerTheSameLayer) {
    auto reply = call(pf::kOlventStartPresentation, {pf::Value::dictionary()});
    ui().settle();
    EXPECT_EQ(reply.status, 0);
    ASSERT_EQ(screens().size(), 1u);
    EXPECT_TRUE(screen()->topOfStack());
    EXPECT_TRUE(logHolds("Olvent starting presentation"));
    EXPECT_EQ(ui().notificationCount(kGXScreenSaverDismiss), 1u);

    int32_t status = -1;
    pf::Value layer = start(pf::Value::dictionary(), &status);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(screens().size(), 1u) << "the second start reuses the screen";
    ASSERT_TRUE(layer.isObject());
    EXPECT_EQ(layer.objectValue().get(), screen()->presentationLayer());
    EXPECT_EQ(start().objectValue().get(), screen()->presentationLayer());
    EXPECT_EQ(screen()->presentationLayer()->bounds().size, ui().stack().bounds().size) << "it fills the screen";
}

TEST_F(HNOlventPresentation, StoppingTakesTheScreenAwayWithoutAUserStop) {
    EXPECT_EQ(call(pf::kOlventStopPresentation, {pf::Value::dictionary()}).status, 0) << "none to stop";
    start();
    ASSERT_NE(screen(), nullptr);
    takeEvents();
    EXPECT_EQ(call(pf::kOlventStopPresentation, {pf::Value::dictionary()}).status, 0);
    ui().settle();
    EXPECT_EQ(screen(), nullptr);
    EXPECT_TRUE(logHolds("Olvent stopping presentation"));
    EXPECT_EQ(takeEvents(), std::vector<std::string>{});
}

TEST_F(HNOlventPresentation, APurchaseOnScreenRefusesIt) {
    stack().pushController(pf::make<KRXMusicStoreAcquisitionController>());
    ui().settle();
    EXPECT_EQ(call(pf::kOlventStartPresentation, {pf::Value::dictionary()}).status, 200453);
    EXPECT_TRUE(screens().empty());
    EXPECT_TRUE(logHolds("Olvent interruption for presentation denied: 200453"));
}

TEST_F(HNOlventPresentation, HasAudioStopsTheBoxsOwnSoundButNotTheSendersOrTheSessions) {
    SessionPlayers players;
    players.registerStreamedAudio();
    struct Case {
        const char* what;
        pf::Value hasAudio;
        int playing;  // 0 library music (a slideshow's), 1 the sender's stream, 2 the session's player
        bool stops;
    };
    const Case cases[] = {
        {"hasAudio true", true, 0, true},
        {"hasAudio false", false, 0, false},
        {"hasAudio absent", pf::Value(), 0, false},
        {"hasAudio as a number", 1, 0, false},
        {"the stream", true, 1, false},
        {"the session's player", true, 2, false},
    };
    for (const Case& c : cases) {
        pf::Ref<GXMediaPlayer> player;
        if (c.playing == 1) {
            players.streamed()->setStateWithError(kGXMediaPlayerStatePlaying, nullptr);
            player = players.scope.manager->melviraAudioPlayer();
        } else {
            player = players.playing<SongPlayer>(GXMediaType::song());
        }
        if (c.playing == 2) agent->setVideoPlayer(player);
        ASSERT_EQ(players.scope.manager->activePlayer(), player) << c.what;
        pf::Value parameters = pf::Value::dictionary();
        if (!c.hasAudio.isNull()) parameters.setObjectForKey(c.hasAudio, "hasAudio");
        int32_t status = -1;
        start(parameters, &status);
        EXPECT_EQ(status, 0) << c.what;
        EXPECT_EQ(player->playerState() == kGXMediaPlayerStateStopped, c.stops) << c.what;
        agent->olventUIStopPresentation(pf::Value());
        agent->setVideoPlayer(nullptr);
        (void)player->setStateWithError(kGXMediaPlayerStateStopped, nullptr);
        ui().settle();
    }
}

TEST_F(HNOlventPresentation, ASlideshowWithMusicGivesWayToAPresentationWithSound) {
    SessionPlayers players;
    for (bool hasAudio : {false, true}) {
        SCOPED_TRACE(hasAudio ? "with sound" : "without sound");
        auto music = players.playing<SongPlayer>(GXMediaType::song());
        auto slideshow = players.playing<SlideshowPlayer>(GXMediaType::photo());
        slideshow->visual = true;
        players.scope.manager->presentPlayer(slideshow);
        ui().settle();
        ASSERT_NE(players.scope.lastController(), nullptr);
        // A slideshow's screen ends its player when it goes.
        players.scope.lastController()->stopsWhenPopped = true;

        start(pf::Value::dictionary({{"hasAudio", hasAudio}}));
        EXPECT_FALSE(players.scope.manager->playerBeingPresented());
        EXPECT_EQ(slideshow->state, kGXMediaPlayerStateStopped);
        EXPECT_EQ(music->state, hasAudio ? kGXMediaPlayerStateStopped : kGXMediaPlayerStatePlaying);
        EXPECT_NE(screen(), nullptr);
        agent->olventUIStopPresentation(pf::Value());
        ui().settle();
    }
}

TEST_F(HNOlventPresentation, ThePresentationsSoundComesBackFromTheChosenSpeakers) {
    Speakers speakers;
    start();
    EXPECT_EQ(speakers.disables, 0) << "the box's own output needs no change";
    agent->olventUIStopPresentation(pf::Value());
    ui().settle();
    speakers.alternates = true;
    start();
    EXPECT_EQ(speakers.disables, 1);
}

TEST_F(HNOlventPresentation, ProgressShowsOneSpinnerOverThePresentation) {
    EXPECT_EQ(call(pf::kOlventShowProgress, {}).status, 0) << "nothing to show it over";
    start();
    ASSERT_NE(screen(), nullptr);
    EXPECT_EQ(call(pf::kOlventShowProgress, {}).status, 0);
    EXPECT_EQ(call(pf::kOlventShowProgress, {}).status, 0);
    ui().settle();
    size_t spinners = 0;
    for (const auto& child : screen()->subviews()) spinners += dynamic_cast<GXWaitPromptControl*>(child.get()) != nullptr;
    EXPECT_EQ(spinners, 1u);
    ASSERT_NE(screen()->waitPrompt(), nullptr);
    EXPECT_EQ(screen()->waitPrompt()->frame(), screen()->bounds()) << "it covers the screen";
    EXPECT_EQ(call(pf::kOlventHideProgress, {}).status, 0);
    EXPECT_EQ(screen()->waitPrompt(), nullptr);
    EXPECT_EQ(find<GXWaitPromptControl>(screen()), nullptr);
}

// The screen itself, driven by the remote.
using HNOlventPresentationScreen = HNOlventPresentationTestBase;

TEST_F(HNOlventPresentationScreen, MenuAsksTheSenderToStopAndTheFifthLeaves) {
    start();
    takeEvents();
    const std::string userExit = "userStop {\"userExit\":true}";
    for (int press = 1; press <= 4; ++press) {
        ui().press(kGXRemoteMenuButton);
        ui().settle();
        ASSERT_NE(screen(), nullptr) << "press " << press;
        EXPECT_TRUE(screen()->topOfStack());
        EXPECT_EQ(takeEvents(), std::vector<std::string>{userExit}) << "press " << press;
    }
    ui().press(kGXRemoteMenuButton);
    ui().settle();
    EXPECT_EQ(screen(), nullptr);
    EXPECT_EQ(takeEvents(), std::vector<std::string>{userExit}) << "no plain userStop after the user's";
}

TEST_F(HNOlventPresentationScreen, ButtonsAndSwipesBecomeTheSendersEvents) {
    start();
    takeEvents();
    struct Case {
        int32_t action;
        const char* event;
    };
    const Case cases[] = {
        {kGXRemoteTouchSwipeLeft, "userNext"},      {kGXRemoteRightButton, "userNext"},
        {kGXRemoteTouchMultiSwipeLeft, "userNext"}, {kGXRemoteTouchSwipeRight, "userPrevious"},
        {kGXRemoteLeftButton, "userPrevious"},      {kGXRemoteTouchMultiSwipeRight, "userPrevious"},
        {kGXRemoteUpButton, "userUp"},              {kGXRemoteTouchSwipeUp, "userUp"},
        {kGXRemoteTouchMultiSwipeUp, "userUp"},     {kGXRemoteDownButton, "userDown"},
        {kGXRemoteTouchSwipeDown, "userDown"},      {kGXRemoteTouchMultiSwipeDown, "userDown"},
        {kGXRemotePlayPauseSelectButton, "userSelect"}, {kGXRemotePlayPauseButton, "userPlayPause"},
    };
    for (const Case& c : cases) {
        for (int32_t value : {kGXEventValueButtonDown, kGXEventValueRepeat}) {
            ui().postEvent(GXEvent::eventWithActionValue(c.action, value));
            ui().runUntilIdle();
            EXPECT_EQ(takeEvents(), std::vector<std::string>{c.event}) << c.action << " value " << value;
        }
        ui().postEvent(GXEvent::eventWithActionValue(c.action, kGXEventValueButtonUp));
        ui().runUntilIdle();
        EXPECT_EQ(takeEvents(), std::vector<std::string>{}) << c.action << ": the release says nothing";
    }
    ui().postEvent(GXEvent::eventWithActionValue(kGXKeyEvent, kGXEventValueButtonDown));
    ui().runUntilIdle();
    EXPECT_EQ(takeEvents(), std::vector<std::string>{});
    ASSERT_NE(screen(), nullptr);
    EXPECT_TRUE(screen()->topOfStack());
}

TEST_F(HNOlventPresentationScreen, WhileItShowsThePlayerStaysAwayPlayPauseStaysHereAndBackgroundWorkWaits) {
    PlayPauseClients application;
    auto manager = GXMediaPlayerManager::sharedInstance();
    const double timeout = manager->autoPresentTimeout();
    ASSERT_NE(timeout, 0);
    start();
    EXPECT_EQ(manager->autoPresentTimeout(), 0);
    EXPECT_EQ(application.ignoring, std::set<std::string>{"HNOlventPresentationController"});
    for (int quarter = 0; quarter < 8; ++quarter) {
        ui().advance(15);
        EXPECT_FALSE(GXBackgroundTaskManager::okToDoBackgroundProcessing()) << "at " << (quarter + 1) * 15 << " s";
    }
    agent->olventUIStopPresentation(pf::Value());
    ui().settle();
    EXPECT_EQ(manager->autoPresentTimeout(), timeout);
    EXPECT_TRUE(application.ignoring.empty());
    ui().advance(31);
    EXPECT_TRUE(GXBackgroundTaskManager::okToDoBackgroundProcessing());
}

TEST_F(HNOlventPresentationScreen, ScreensTakingOverTellTheSenderUnlessAVideoPlaysOverIt) {
    start();
    takeEvents();
    screen()->suspend();
    stack().pushController(pf::make<GXContentController>());
    ui().settle();
    EXPECT_EQ(takeEvents(), std::vector<std::string>{}) << "the video is the sender's own";
    stack().popController();
    ui().settle();
    ASSERT_TRUE(screen()->topOfStack());
    screen()->resume();
    stack().pushController(pf::make<GXContentController>());
    ui().settle();
    EXPECT_EQ(takeEvents(), std::vector<std::string>{"userStop"});
}

TEST_F(HNOlventPresentationScreen, LeavingTheStackTellsTheSenderOnce) {
    for (bool suspended : {false, true}) {
        SCOPED_TRACE(suspended ? "under a video" : "on its own");
        start();
        takeEvents();
        if (suspended) screen()->suspend();
        stack().popController();
        ui().settle();
        EXPECT_EQ(screen(), nullptr);
        EXPECT_EQ(takeEvents(), std::vector<std::string>{"userStop"});
    }
    start();
    takeEvents();
    stack().pushController(pf::make<GXContentController>());
    ui().settle();
    EXPECT_EQ(takeEvents(), std::vector<std::string>{"userStop"}) << "covered";
    stack().removeController(screens().back());
    ui().settle();
    EXPECT_TRUE(screens().empty());
    EXPECT_EQ(takeEvents(), std::vector<std::string>{}) << "already told when it was covered";
}

TEST_F(HNOlventPresentationScreen, AVideoSessionOverThePresentationSuspendsItUntilTheSessionStops) {
    SessionPlayers players;
    start();
    ASSERT_NE(screen(), nullptr);
    pf::Value parameters = pf::Value::dictionary(
        {{"uuid", "a1"}, {"Content-Location", "http://127.0.0.1:1/a.m4a"}, {"audioOnly", true}});
    ASSERT_EQ(call(pf::kOlventStartVideo, {parameters, pf::Value::dictionary()}).status, 0);
    EXPECT_TRUE(screen()->isSuspended());
    EXPECT_EQ(call(pf::kOlventStopVideo, {pf::Value::dictionary()}).status, 0);
    ui().settle();
    ASSERT_NE(screen(), nullptr);
    EXPECT_FALSE(screen()->isSuspended());
}
