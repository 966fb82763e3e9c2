// A channel page's video played on the shell's real system player through GStreamer, with the
// channel's application script following the playback through krx.player.
#include "channels/pages/KRXFeedElementFactory.h"
#include "channels/pages/KRXFeedVideoPlayerElement.h"
#include "channels/pages/KRXVideoAsset.h"
#include "channels/script/KRXJSPlayer.h"
#include "media/player/HNAVPlayer.h"
#include "media/player/HNAVPlaylist.h"
#include "platform/media/PFPlayerItem.h"
#include "platform/media/PFQueuePlayer.h"
#include "platform/services/KRXXMLDocument.h"
#include "tests/channels/script/ScriptTestSupport.h"
#include "tests/media/doubles/HNAVPlayerEngineSupport.h"
#include "tests/support/media/MediaFileServer.h"
#include "tests/support/media/TestMedia.h"
#include "tests/support/net/MainLoopWait.h"

using namespace vtest;

namespace {

// Records the script player's state and stop calls in `calls`.
constexpr const char* kFollower = R"(
var calls = [];
krx.player.willStartPlaying = function () { calls.push('willStartPlaying'); };
krx.player.playerStateChanged = function (state) { calls.push(state); };
krx.player.didStopPlaying = function () { calls.push('didStopPlaying'); };
)";

// The members are built in declaration order, so the player exists before the scope that is given
// it, and they are destroyed in reverse, so that scope goes away while the player reference is
// still held.
class KRXJSPlayerSystemPlayerTest : public ScriptContextTest {
protected:
    // Runs before a test body can call make(), because kFollower assigns to krx.player as soon as
    // it runs.
    KRXJSPlayerSystemPlayerTest() { KRXInstallScriptPlayer(); }

    enginetest::RecordingSpeakers speakers;
    enginetest::RecordingDeviceManager devices;
    pf::Ref<enginetest::EnginePlayer> system = HNAVPlayer::make<enginetest::EnginePlayer>();
    enginetest::RegisteredPlayerScope players{system};
};

}  // namespace

TEST_F(KRXJSPlayerSystemPlayerTest, APagesVideoPlaysOnTheSystemPlayerAndTheScriptFollowsIt) {
    // An empty path means no clip was made, which would leave the server nothing to deliver under
    // /clip.mp4.
    ASSERT_NE(TestMedia::mp4(root.path(), "clip.mp4", 2), "");
    MediaFileServer server(root.path());
    auto context = make(KRXJSContext::kKRXJSContextConfigurationApplication);
    // The callbacks have to be in place before playback starts, or willStartPlaying would go
    // unrecorded.
    ASSERT_TRUE(run(context, kFollower));

    const std::string xml = "<videoPlayer id=\"v\"><httpFileVideoAsset id=\"a\"><mediaURL>" + server.url("/clip.mp4") +
                            "</mediaURL><title>Clip</title></httpFileVideoAsset></videoPlayer>";
    auto document = KRXXMLDocument::initWithDataError(xml, nullptr);
    ASSERT_TRUE(document);
    // The cast gives null for an element of another class, so the assertion below checks page
    // before it calls video().
    auto page = pf::dynamicCast<KRXFeedVideoPlayerElement>(
        KRXFeedElementFactory::elementWithXMLElementMerchantParent(*document->rootElement(), merchant, nullptr));
    ASSERT_TRUE(page && page->video());
    auto asset = pf::make<KRXVideoAsset>(page->video());

    pf::Ref<pf::Error> error;
    pf::Ref<GXMediaPlayer> player = players.manager->playerForMediaAsset(asset, &error);
    // The manager has to choose this very player, since the track list, cue and states below are
    // set on it directly.
    ASSERT_EQ(player, pf::Ref<GXMediaPlayer>(system)) << (error ? error->localizedDescription() : "");
    ASSERT_TRUE(system->setMediaAtIndexInTrackList(0, {asset}, &error));
    ASSERT_TRUE(system->cueMediaWithError(&error));
    ASSERT_TRUE(system->setStateWithError(kGXMediaPlayerStatePlaying, &error));
    // Polls the script's own array instead of the player's state, so the test goes on only when
    // the call has arrived in JavaScript.
    ASSERT_TRUE(runMainLoopUntil([&] { return json(context, "calls.indexOf('Playing') >= 0") == "true"; }, 20))
        << json(context, "calls");
    // The script sees the page's own element as the playing asset.
    EXPECT_EQ(json(context, "krx.player.asset && krx.player.asset.getAttribute('id')"), "\"a\"");

    ASSERT_TRUE(system->setStateWithError(kGXMediaPlayerStateStopped, &error));
    // Waits for the last expected call, so the array is complete when it is compared.
    ASSERT_TRUE(runMainLoopUntil([&] { return json(context, "calls.indexOf('didStopPlaying') >= 0") == "true"; }, 20))
        << json(context, "calls");
    // Started once, then played, then stopped, in that order.
    const std::string calls = json(context, "calls.filter(function (c) { return c !== 'Loading' && c !== 'Paused'; })");
    // Loading and Paused are filtered out, so their number does not matter, but a second
    // willStartPlaying or Playing would still fail.
    EXPECT_EQ(calls, R"(["willStartPlaying","Playing","Stopped","didStopPlaying"])");
}
