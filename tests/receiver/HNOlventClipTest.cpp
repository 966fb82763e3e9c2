// A sender's clip played for real: made with ffmpeg, served on the loopback, played by the
// system player through GStreamer, its doings heard by the sender.
#include "media/playback-ui/GXMediaPlayerController.h"
#include "media/playback-ui/GXTransportControl.h"
#include "media/player/GXMediaPlayerManager.h"
#include "media/player/HNAVPlayer.h"
#include "media/player/HNAVPlayerRegistration.h"
#include "media/player/HNAVPlaylist.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/FileSystem.h"
#include "platform/media/PFPlayerItem.h"
#include "platform/media/PFQueuePlayer.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXStateMachine.h"
#include "tests/receiver/OlventAgentFixture.h"
#include "tests/support/LoopbackHTTPServer.h"
#include "tests/support/media/MediaFileServer.h"
#include "tests/support/media/TestMedia.h"

using namespace olventagenttest;

namespace {

// The clip plays in real time, so the fixture's manual clock gives way to the system's.
class HNOlventClip : public OlventAgentTest {
protected:
    void SetUp() override {
        pf::Clock::setCurrent(nullptr);
        OlventAgentTest::SetUp();
        folder = root.path() + "/clips";
        ASSERT_TRUE(pf::createDirectory(folder, true));
        // The manager is shared by the whole process, so what earlier tests left is cleared first.
        // Registration has to follow the reset, which would otherwise act on the new registration
        // as well.
        GXMediaPlayerManager::sharedInstance()->_resetForTesting();
        HNAVPlayerRegisterWithPlayerManager();
        GXMediaPlayerController::install();
    }
    void TearDown() override {
        agent->olventUIStopVideo(pf::Value::dictionary({{"closeAll", true}}));
        GXMediaPlayerManager::sharedInstance()->endPresentation();
        // The condition is never true, so this just runs the loop for a tenth of a second. Work
        // still pending from the stop gets done before the screen factory and the manager's state
        // are taken away.
        olventtest::runUntil([] { return false; }, 0.1);
        GXMediaPlayerController::setFactory(nullptr);
        GXMediaPlayerManager::sharedInstance()->_resetForTesting();
        OlventAgentTest::TearDown();
    }
    // Finds the first event that begins with the prefix, since events carry a JSON payload after
    // their name. With no match it returns events.size(), so "less than size" means "heard", and
    // an order check fails when its earlier event is missing.
    size_t indexOf(const std::string& prefix) const {
        for (size_t i = 0; i < events.size(); ++i)
            if (events[i].rfind(prefix, 0) == 0) return i;
        return events.size();
    }

    std::string folder;
    GXMediaPlayerController* screen() const { return GXMediaPlayerManager::sharedInstance()->presentedController(); }
};

}  // namespace

TEST_F(HNOlventClip, AClipSentByURLPlaysFullScreenToItsEnd) {
    // Three seconds leave time to pause the clip after "playing" is heard and before it ends.
    ASSERT_NE(vtest::TestMedia::mp4(folder, "clip.mp4", 3), "");
    vtest::MediaFileServer server(folder);

    auto reply = call(pf::kOlventStartVideo,
                      {pf::Value::dictionary({{"uuid", "clip-1"}, {"Content-Location", server.url("/clip.mp4?t=secret")}}),
                       pf::Value::dictionary()});
    ASSERT_EQ(reply.status, 0);
    auto player = agent->videoPlayer();
    ASSERT_TRUE(pf::dynamicCast<HNAVPlayer>(pf::Ref<pf::Object>(player))) << "the system player plays it";
    // screen() returns a bare pointer; the reference keeps the controller alive for the checks
    // that run up to the end of the clip.
    pf::Ref<GXMediaPlayerController> shown(screen());
    ASSERT_TRUE(shown) << "presented full screen";
    EXPECT_EQ(shown->player(), player);
    EXPECT_TRUE(logHolds("Olvent starting video: " + server.url("/clip.mp4")));
    EXPECT_FALSE(logHolds("secret")) << "the query stays out of the log";

    // The sender pauses once it hears the clip play, and plays on.
    ASSERT_TRUE(olventtest::runUntil([&] { return indexOf("playing") < events.size(); }, 60))
        << "heard: " << ::testing::PrintToString(events);
    ASSERT_FALSE(shown->subviews().empty());
    EXPECT_EQ(shown->subviews().front().get(), shown->content()) << "the player's picture, under its controls";
    // Up brings the transport bar over the sender's clip.
    ASSERT_TRUE(shown->transport());
    // Hidden explicitly first, so a visible bar afterwards can only come from the button.
    shown->transport()->hideTransport();
    shown->gxEventAction(*GXEvent::eventWithActionValue(kGXRemoteUpButton, kGXEventValueButtonDown));
    EXPECT_FALSE(shown->transport()->isTransportHidden());
    // The pause must be reported before the rate goes back to 1; otherwise the order check below
    // might have no "paused" to find.
    EXPECT_EQ(set("rate", 0), 0);
    ASSERT_TRUE(olventtest::runUntil([&] { return indexOf("paused") < events.size(); }, 30));
    EXPECT_EQ(set("rate", 1), 0);
    ASSERT_TRUE(olventtest::runUntil([&] { return indexOf("ended") < events.size(); }, 60))
        << "heard: " << ::testing::PrintToString(events) << " engine: "
        << pf::dynamicCast<HNAVPlayer>(pf::Ref<pf::Object>(player))->stateMachine()->currentState().value_or("");
    // These are first occurrences, so a second "playing" after the pause doesn't upset the
    // expected order of loading, playing, paused, ended.
    const size_t loading = indexOf("loading"), playing = indexOf("playing"), paused = indexOf("paused");
    const size_t ended = indexOf("ended");
    EXPECT_LT(loading, playing);
    EXPECT_LT(playing, paused);
    EXPECT_LT(paused, ended);
    EXPECT_EQ(events[loading], "loading {\"uuid\":\"clip-1\"}");
    EXPECT_EQ(events[ended], "ended {\"uuid\":\"clip-1\"}");
    EXPECT_NE(events[playing].find("\"uuid\":\"clip-1\""), std::string::npos) << events[playing];
    EXPECT_TRUE(shown->transportControlDisabled()) << "the transport waits for the sender at the end";
    EXPECT_FALSE(server.requests().empty());

    // The player takes the list from the start again; the sender, told of the end, hears no
    // more of its states until it decides.
    ASSERT_TRUE(olventtest::runUntil([&] { return player->playerState() == kGXMediaPlayerStatePlaying; }, 30));
    // Starting at the "ended" event itself does no harm, as it begins with none of the three
    // names. A result of 0 from rfind would mean that the event starts with that state.
    for (size_t i = ended; i < events.size(); ++i)
        for (const char* state : {"loading", "playing", "paused"})
            EXPECT_NE(events[i].rfind(state, 0), 0u) << events[i];
    // The end of the clip didn't close the session: the sender's stop still reaches the player,
    // which has begun again.
    EXPECT_EQ(call(pf::kOlventStopVideo, {pf::Value::dictionary()}).status, 0);
    EXPECT_EQ(player->playerState(), kGXMediaPlayerStateStopped) << "the sender's stop ends the playback";
}

TEST_F(HNOlventClip, ARedirectIsFollowedOnlyToTheWeb) {
    const std::string clip = vtest::TestMedia::mp4(folder, "clip.mp4", 1);
    ASSERT_NE(clip, "");
    vtest::MediaFileServer files(folder);
    struct Case {
        std::string location;
        bool plays;
    };
    // Both rows lead to the same playable file, once over HTTP and once by a file URL, so only the
    // scheme of the redirect can explain a different outcome.
    const Case cases[] = {
        {files.url("/clip.mp4"), true},
        {"file://" + clip, false},
    };
    for (const auto& c : cases) {
        // Answers any request with a 302 to the row's location. It lives for one pass of the loop,
        // and the playback is stopped before it goes.
        vtest::LoopbackHTTPServer mover([&](const vtest::HTTPRequestRecord&) {
            vtest::HTTPReply reply;
            reply.status = 302;
            reply.headers.push_back({"Location", c.location});
            return reply;
        });
        // Without this, the "playing" of the first row would still be found in the second and
        // count as its result.
        events.clear();
        ASSERT_EQ(call(pf::kOlventStartVideo,
                       {pf::Value::dictionary({{"uuid", "moved"}, {"Content-Location", mover.url("/moved.mp4")}}),
                        pf::Value::dictionary()})
                      .status,
                  0);
        // Waiting for either outcome lets the refused redirect finish as soon as it is reported,
        // not after the full minute.
        ASSERT_TRUE(olventtest::runUntil(
            [&] { return indexOf("playing") < events.size() || indexOf("stopped") < events.size(); }, 60))
            << c.location;
        EXPECT_EQ(indexOf("playing") < events.size(), c.plays) << c.location << ": " << ::testing::PrintToString(events);
        if (!c.plays) {
            EXPECT_LT(indexOf("error"), indexOf("stopped")) << "the sender hears why";
        }
        agent->olventUIStopVideo(pf::Value::dictionary({{"closeAll", true}}));
        GXMediaPlayerManager::sharedInstance()->endPresentation();
    }
}
