// A title opened through the facade as the channel opens it: the real bridge against the ZADO
// stand-in, the title's streams on three nginx CDNs as ffmpeg-made fragmented MP4 files, the real
// playlist builder, and the box's player reading the playlists through the "dzhls" scheme.
#include "Duzuraz/DuzurazAccountBridge.h"
#include "Duzuraz/DuzurazPlaybackManager.h"
#include "Duzuraz/DuzurazStartup.h"
#include "Duzuraz/PlaylistBuilder.h"
#include "vaz/vurozu-device/velorn/DuzurazPlaylistHost.h"
#include "platform/foundation/HTTPCookieStorage.h"
#include "platform/media/MediaLoadContext.h"
#include "platform/media/PFPlayerItem.h"
#include "platform/media/PFQueuePlayer.h"
#include "platform/media/PFURLAsset.h"
#include "tests/Duzuraz/support/FacadeFixture.h"
#include "tests/Duzuraz/support/MediaAssetFixture.h"
#include "tests/support/media/TestMedia.h"
#include "tests/vaz/support/LoopbackTitle.h"
#include "tests/vaz/support/RecordingListener.h"
#include "vaz/vurozu-core/src/ZADO/AuthHelpers.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace duzuraztest {
namespace {

class DuzurazPlaybackEndToEnd : public StubFacadeFixture {
public:
    static void SetUpTestSuite() { title_.start(); }
    static void TearDownTestSuite() { title_.end(); }

protected:
    DuzurazPlaybackEndToEnd() {
        DuzurazAccountBridge::setShared(nullptr);
        store->removeAllCookies();
        // The hosts and services the box installs at start-up.
        DuzurazInstallStartupService();
        playback->resetForTesting();
        // One trust file for the stand-in, the account service and the CDNs.
        title_.joinTrustWith(trust, ca.rootFile());
        facade->setZadoCAFilePath(trust);
        // The player reads the segments from the CDNs itself.
        pf::MediaLoadContext::setExtraTrustAnchorFile(trust);
        facade->setServiceTrustAnchorFile(ca.rootFile());
        stub.setGroup(duzuraz::util::AuthHelpers::kDiffieHellmanParams);
        stub.script("deviceduzurazid", {vaztest::ZadoStub::deviceId("DuzurazId=dev-1; Path=/; Secure",
                                                                     "SecureDuzurazId=dev-2; Path=/; Secure")});
        stub.script("register", {vaztest::ZadoStub::registered("ct-1", 4102444800, "DuzurazId=acct-1; Path=/; Secure",
                                                                 "SecureDuzurazId=acct-2; Path=/; Secure")});
    }
    ~DuzurazPlaybackEndToEnd() override {
        if (auto control = playback->mediaControl()) control->removeListener(listener);
        if (facade->runtimeState() != 0) {
            facade->stop();
            EXPECT_TRUE(runUntil([&] { return facade->runtimeState() == 0; }));
        }
        playback->resetForTesting();
        pf::MediaLoadContext::setExtraTrustAnchorFile({});
        facade->purgeIdentity();
        facade->setServiceTrustAnchorFile(std::nullopt);
        store->removeAllCookies();
        duzuraz::PlaylistBuilder::sharedInstance().setSettingsSource(nullptr);
        duzuraz::DuzurazPlaybackHost::setSharedInstance(nullptr);
        duzuraz::DuzurazPlaylistHost::setSharedInstance(nullptr);
    }
    void SetUp() override { ASSERT_TRUE(title_.cdns) << title_.failure; }

    std::string apiHost() const { return api->url("").substr(std::string("https://").size()); }

    // The facade started and signed in, so the library is registered, and the title's
    // authorization scripted.
    void startSignedIn() {
        pf::Value params = startParams();
        params.setObjectForKey(apiHost(), DuzurazStartParamAPIServerHostname);
        facade->startNewUidParams("abc", "vendor", params);
        ASSERT_TRUE(runUntil([&] {
            return indexOf(DuzurazDidStartNotification) >= 0 || indexOf(DuzurazDidFailStartNotification) >= 0;
        }));
        ASSERT_GE(indexOf(DuzurazDidStartNotification), 0) << errorOf(first(DuzurazDidFailStartNotification))->description();
        facade->loginPassword("a@b.c", "pw");
        ASSERT_TRUE(runUntil([&] {
            return indexOf(DuzurazDidLoginNotification) >= 0 || indexOf(DuzurazDidFailLoginNotification) >= 0;
        }));
        ASSERT_GE(indexOf(DuzurazDidLoginNotification), 0) << errorOf(first(DuzurazDidFailLoginNotification))->description();
        stub.script("authorization", {*pf::JSONObjectWithData(vaztest::loopbackTitleAnswer(*title_.cdns, 42))});
        ASSERT_TRUE(playback->mediaControl());
        playback->mediaControl()->addListener(listener);
        clearPosted();
    }
    bool openEnded() {
        return indexOf(DuzurazDidMediaOpenNotification) >= 0 || indexOf(DuzurazDidFailMediaOpenNotification) >= 0;
    }
    // The facade's notifications among `wanted`, in the order they came.
    std::vector<std::string> namesAmong(const std::vector<std::string>& wanted) {
        std::vector<std::string> out;
        for (const std::string& name : names())
            if (std::find(wanted.begin(), wanted.end(), name) != wanted.end()) out.push_back(name);
        return out;
    }
    // The last position the library's listeners heard, in milliseconds; -1 for none.
    int64_t lastHeardPts() {
        int64_t last = -1;
        for (const std::string& call : listener.calls())
            if (call.starts_with("updatePts ")) last = std::stoll(call.substr(10));
        return last;
    }

    static inline vaztest::SuiteTitle title_;

    pf::Ref<pf::HTTPCookieStorage> store = pf::HTTPCookieStorage::sharedHTTPCookieStorage();
    pf::Ref<DuzurazPlaybackManager> playback = DuzurazPlaybackManager::sharedInstance();
    vaztest::RecordingListener listener;
    std::string trust = root.pathFor("trust.pem");
    std::unique_ptr<vtest::LoopbackHTTPServer> api = ca.server("twoips", [](const vtest::HTTPRequestRecord& request) {
        const std::string path = request.target.substr(0, request.target.find('?'));
        if (path == "/apps/zeltotarnby/config") return vaztest::reply(200, "<config></config>");
        if (path == "/users/current") return vaztest::reply(200, R"({"self": "https://h/users/U1"})");
        if (path == "/users/U1") return vaztest::reply(200, R"({"user": {"preferred_languages": ["en"]}})");
        return vaztest::reply(401, "");
    });
};

TEST_F(DuzurazPlaybackEndToEnd, OpensPlaysOnTheBoxPlayerAndCloses) {
    ASSERT_NO_FATAL_FAILURE(startSignedIn());
    facade->mediaOpenParams("zide:///play?movieid=42&trkid=7", pf::Value::dictionary());
    ASSERT_TRUE(runUntil([&] { return openEnded(); }));
    ASSERT_GE(indexOf(DuzurazDidMediaOpenNotification), 0)
        << errorOf(first(DuzurazDidFailMediaOpenNotification))->description();
    EXPECT_EQ(namesAmong({DuzurazWillMediaAuthorizeNotification, DuzurazDidMediaAuthorizeNotification,
                          DuzurazWillMediaCdnSelectNotification, DuzurazWillMediaBuildPlaylistsNotification,
                          DuzurazDidMediaBuildPlaylistsNotification, DuzurazDidMediaOpenNotification}),
              (std::vector<std::string>{DuzurazWillMediaAuthorizeNotification, DuzurazDidMediaAuthorizeNotification,
                                        DuzurazWillMediaCdnSelectNotification, DuzurazWillMediaBuildPlaylistsNotification,
                                        DuzurazDidMediaBuildPlaylistsNotification, DuzurazDidMediaOpenNotification}));
    const pf::Value details = first(DuzurazDidMediaOpenNotification).userInfo;
    ASSERT_EQ(details["url"], pf::Value("dzhls://127.0.0.1/index.m3u8"));
    EXPECT_EQ(playback->state(), 2);

    // The box's player reads the master and a variant through the scheme; the asset reports
    // each position it reaches.
    facade->mediaPlay(0);
    auto item = PFPlayerItem::playerItemWithAsset(
        PFURLAsset::URLAssetWithURLOptions(pf::URL::URLWithString(details["url"].stringValue())));
    auto player = PFQueuePlayer::queuePlayerWithItems({item});
    player->setActionAtItemEnd(PFPlayerActionAtItemEndPause);
    player->play();
    double position = 0;
    const bool played = runUntil([&] {
        if (item->status() == PFPlayerItemStatusFailed) return true;
        const double now = player->currentTime().seconds();
        if (now > position) facade->mediaUpdatePts(position = now);
        return position >= 5.0 && lastHeardPts() >= 4000;
    });
    player->pause();
    ASSERT_TRUE(played && item->status() != PFPlayerItemStatusFailed)
        << (item->error() ? item->error()->description() : "the player stopped at " + std::to_string(position));
    EXPECT_GE(lastHeardPts(), 4000);
    // The player chose one of the title's two video streams.
    const uint32_t variant = playback->lastKnownMappedVideoBitrate();
    EXPECT_TRUE(variant == 800 || variant == 1500) << variant;
    // A variant is the builder's byte-range playlist of the stream's file on the chosen CDN.
    const std::optional<std::string> low = playback->playlistForRequestedM3u8("/video_800000_201.m3u8");
    ASSERT_TRUE(low);
    EXPECT_TRUE(low->starts_with("#EXTM3U\n")) << *low;
    EXPECT_NE(low->find("#EXT-X-BYTERANGE:"), std::string::npos) << *low;
    EXPECT_NE(low->find("/video.mp4"), std::string::npos) << *low;

    facade->mediaClose();
    ASSERT_TRUE(runUntil([&] {
        return indexOf(DuzurazDidMediaCloseNotification) >= 0 || indexOf(DuzurazDidFailMediaCloseNotification) >= 0;
    }));
    EXPECT_GE(indexOf(DuzurazDidMediaCloseNotification), 0);
    EXPECT_EQ(playback->state(), 0);

    // The stop takes the library down, and the manager lets go of its media control first (the
    // control, with the title's downloads, must not outlive the library).
    playback->mediaControl()->removeListener(listener);
    facade->stop();
    ASSERT_TRUE(runUntil([&] { return facade->runtimeState() == 0; }));
    EXPECT_FALSE(playback->mediaControl());
}

// A close right behind the open: whichever of the two the library meets first, the manager ends
// idle with one outcome of the open announced at most, and a later open plays. A close that found
// nothing (the open not admitted yet after its short look) leaves that open to run to its outcome.
TEST_F(DuzurazPlaybackEndToEnd, ACloseRacingAnOpenLeavesTheManagerIdleForTheNextOpen) {
    ASSERT_NO_FATAL_FAILURE(startSignedIn());
    facade->mediaOpenParams("zide:///play?movieid=42", pf::Value::dictionary());
    facade->mediaClose();
    const auto closeEnded = [&] {
        return indexOf(DuzurazDidMediaCloseNotification) >= 0 || indexOf(DuzurazDidFailMediaCloseNotification) >= 0;
    };
    ASSERT_TRUE(runUntil(closeEnded));
    if (indexOf(DuzurazDidFailMediaCloseNotification) >= 0 && indexOf(DuzurazDidMediaCloseNotification) < 0) {
        // The open may not even have been admitted yet (its thread not run within the close's
        // look): the manager is idle then too, so the test waits for the open's outcome itself.
        ASSERT_TRUE(runUntil([&] { return openEnded(); }));
        if (playback->state() == 2) {
            facade->mediaClose();
            ASSERT_TRUE(runUntil([&] { return indexOf(DuzurazDidMediaCloseNotification) >= 0; }));
        }
    }
    std::string seen;
    for (const std::string& name : names()) seen += name + " ";
    ASSERT_TRUE(runUntil([&] { return playback->state() == 0 && !playback->playbackCommandInProgress(); })) << seen;
    drainMainLoop();
    const std::vector<std::string> outcomes =
        namesAmong({DuzurazDidMediaOpenNotification, DuzurazDidFailMediaOpenNotification});
    EXPECT_LE(outcomes.size(), 1u) << seen;

    clearPosted();
    facade->mediaOpenParams("zide:///play?movieid=42", pf::Value::dictionary());
    ASSERT_TRUE(runUntil([&] { return openEnded(); }));
    ASSERT_GE(indexOf(DuzurazDidMediaOpenNotification), 0)
        << errorOf(first(DuzurazDidFailMediaOpenNotification))->description();
    facade->mediaClose();
    ASSERT_TRUE(runUntil([&] { return indexOf(DuzurazDidMediaCloseNotification) >= 0; }));
    EXPECT_EQ(playback->state(), 0);

    // The process's end takes the library down on the spot; the manager lets go of its media
    // control first here too.
    playback->mediaControl()->removeListener(listener);
    facade->stopToTerminate(false);
    EXPECT_EQ(facade->runtimeState(), 0);
    EXPECT_FALSE(playback->mediaControl());
}

// A second open while the first fetches its title's headers is refused, and the first still plays:
// the refusal leaves the playlist builder and the header downloads of the open under way alone.
TEST_F(DuzurazPlaybackEndToEnd, AnOpenRefusedWhileAnotherRunsLeavesThatOpenToPlay) {
    ASSERT_NO_FATAL_FAILURE(startSignedIn());
    facade->mediaOpenParams("zide:///play?movieid=42", pf::Value::dictionary());
    ASSERT_TRUE(waitFor(DuzurazDidMediaAuthorizeNotification));
    facade->mediaOpenParams("zide:///play?movieid=42", pf::Value::dictionary());
    const std::vector<std::string> both{DuzurazDidMediaOpenNotification, DuzurazDidFailMediaOpenNotification};
    ASSERT_TRUE(runUntil([&] { return namesAmong(both).size() >= 2; }));
    ASSERT_GE(indexOf(DuzurazDidFailMediaOpenNotification), 0);
    const pf::Ref<pf::Error> refusal = errorOf(first(DuzurazDidFailMediaOpenNotification));
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->code(), 147) << refusal->description();
    EXPECT_GE(indexOf(DuzurazDidMediaOpenNotification), 0) << refusal->description();
    EXPECT_EQ(playback->state(), 2);
    facade->mediaClose();
    ASSERT_TRUE(runUntil([&] { return indexOf(DuzurazDidMediaCloseNotification) >= 0; }));
    EXPECT_EQ(playback->state(), 0);
}

// The process ends with the library running and a title open, as when the box is switched off:
// nothing the manager holds is torn down at the exit.
TEST_F(DuzurazPlaybackEndToEnd, TheProcessEndsCleanlyWhileATitleIsOpen) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            startSignedIn();
            facade->mediaOpenParams("zide:///play?movieid=42", pf::Value::dictionary());
            (void)runUntil([&] { return openEnded(); });
            std::exit(indexOf(DuzurazDidMediaOpenNotification) >= 0 ? 0 : 3);
        },
        testing::ExitedWithCode(0), "");
}

// The by-hand program: the same open and playing in a process of its own, told only the service,
// the trust file, the title and how long to play.
TEST_F(DuzurazPlaybackEndToEnd, TheProgramPlaysATitleAndPrintsWhatItSaw) {
    stub.script("authorization", {*pf::JSONObjectWithData(vaztest::loopbackTitleAnswer(*title_.cdns, 42))});
    const std::string program =
        std::filesystem::read_symlink("/proc/self/exe").parent_path() / "duzuraz_play";
    std::string output;
    const bool ok = vtest::TestMedia::run("'" + program + "' '" + stub.url("/zado/controller") + "' '" + trust +
                                              "' 42 3 --api-host " + apiHost() + " --login a@b.c pw 2>/dev/null",
                                          &output);
    EXPECT_TRUE(ok) << output;
    std::vector<std::string> lines;
    for (size_t start = 0, end; (end = output.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(output.substr(start, end - start));
    // The first line that begins so.
    const auto at = [&](const std::string& line) {
        return std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(line); }) -
               lines.begin();
    };
    const std::vector<std::string> wanted{"DuzurazDidStartNotification",
                                          "DuzurazDidLoginNotification",
                                          "DuzurazWillMediaAuthorizeNotification",
                                          "url dzhls://127.0.0.1/index.m3u8",
                                          "played 3.",
                                          "DuzurazDidMediaCloseNotification",
                                          "runtimeState 0 after the stop"};
    for (size_t i = 0; i < wanted.size(); ++i) {
        ASSERT_LT(at(wanted[i]), static_cast<long>(lines.size())) << wanted[i] << "\n" << output;
        if (i > 0) {
            EXPECT_LT(at(wanted[i - 1]), at(wanted[i])) << wanted[i] << "\n" << output;
        }
    }
    const long variant = at("variant ");
    ASSERT_LT(variant, static_cast<long>(lines.size())) << output;
    EXPECT_TRUE(lines[variant] == "variant 800" || lines[variant] == "variant 1500") << output;
}

// The channel's asset over the same parts: it opens the title through the request queue and
// hands the box's player the playlist, tells the facade what the player does while it plays,
// and closes the title when the player stops.
TEST_F(DuzurazPlaybackEndToEnd, TheChannelsAssetOpensPlaysAndClosesATitle) {
    ASSERT_NO_FATAL_FAILURE(startSignedIn());
    KRXCarrowFacadeCalls::setShared(nullptr);
    pf::Ref<KRXCarrowMediaAPIHelper> queue = KRXCarrowMediaAPIHelper::sharedInstance();
    queue->_resetForTesting();
    KRXCarrowMediaAsset::_resetPlaylistProtocolForTesting();
    OnePlayerManager players;
    GXMediaPlayerManagerInterface* previous = GXMediaPlayerManagerInterface::shared();
    GXMediaPlayerManagerInterface::setShared(&players);
    std::vector<pf::Ref<KRXFeedDocument>> documents;
    auto asset = pf::make<KRXCarrowMediaAsset>(
        channelVideoElement("zide:///play?movieid=42&amp;trkid=7", pf::make<KRXFeedMerchant>(), documents));

    bool resolved = false;
    pf::Ref<pf::Error> failure;
    asset->resolveMediaURL([&](pf::Ref<pf::Error> error) {
        EXPECT_TRUE(pf::Thread::isMainThread());
        failure = error;
        resolved = true;
    });
    ASSERT_TRUE(runUntil([&] { return resolved; }));
    ASSERT_FALSE(failure) << failure->description();
    ASSERT_EQ(asset->mediaURL(), std::optional<std::string>("dzhls://127.0.0.1/index.m3u8"));
    // The title's length comes with the open, so playing to the end reports where the end is.
    EXPECT_GT(asset->durationFromDuzurazLibrary().value_or(0), 0);
    EXPECT_EQ(queue->state(), 1);

    // The box's player plays the playlist; the video player's notifications carry its position.
    players.player->item = asset;
    auto item = PFPlayerItem::playerItemWithAsset(
        PFURLAsset::URLAssetWithURLOptions(pf::URL::URLWithString(*asset->mediaURL())));
    auto player = PFQueuePlayer::queuePlayerWithItems({item});
    player->setActionAtItemEnd(PFPlayerActionAtItemEndPause);
    player->play();
    players.player->moveTo(kGXMediaPlayerStatePlaying, 0);
    const bool played = runUntil([&] {
        if (item->status() == PFPlayerItemStatusFailed) return true;
        players.player->elapsed = player->currentTime().seconds();
        players.player->post(GXMPPlaybackProgressChanged);
        return players.player->elapsed >= 4.0 && lastHeardPts() >= 3000;
    });
    player->pause();
    ASSERT_TRUE(played && item->status() != PFPlayerItemStatusFailed)
        << (item->error() ? item->error()->description() : "the player stopped at " + std::to_string(players.player->elapsed));

    players.player->post(GXMPWillStop);
    players.player->moveTo(kGXMediaPlayerStateStopped, players.player->elapsed);
    ASSERT_TRUE(runUntil([&] {
        return indexOf(DuzurazDidMediaCloseNotification) >= 0 || indexOf(DuzurazDidFailMediaCloseNotification) >= 0;
    }));
    EXPECT_GE(indexOf(DuzurazDidMediaCloseNotification), 0);
    EXPECT_EQ(queue->state(), 0);
    EXPECT_FALSE(queue->currentRequest());
    EXPECT_EQ(playback->state(), 0);
    EXPECT_EQ(asset->resolutionState(), KRXCarrowMediaAsset::kFinished);
    EXPECT_FALSE(KRXCarrowMediaAsset::playlistProtocolRegistered());
    players.player->item = nullptr;
    GXMediaPlayerManagerInterface::setShared(previous);
}

}  // namespace
}  // namespace duzuraztest
