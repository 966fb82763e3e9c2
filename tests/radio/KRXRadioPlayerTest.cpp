#include "radio/service/KRXRadioPlayer.h"

#include "platform/advertising/AdmoraStandIn.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/HTTPCookie.h"
#include "platform/foundation/HTTPCookieStorage.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/MediaLoadContext.h"
#include "platform/media/PFURLAsset.h"
#include "platform/radio/RadioRecords.h"
#include "platform/services/HTTPCookieStorageDownloadKey.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/store/QVAccountStore.h"
#include "platform/store/QVURLBag.h"
#include "radio/service/KRXRadioAdItem.h"
#include "radio/service/KRXRadioDataClient.h"
#include "radio/service/KRXRadioItem.h"
#include "tests/media/doubles/PlayerDoubles.h"
#include "tests/radio/RadioMonitorTestSupport.h"
#include "tests/radio/RadioTestSupport.h"
#include "tests/support/TestRoot.h"
#include "tests/support/fakestore/FakeStore.h"
#include "tests/support/media/FakeMediaPipeline.h"
#include "tests/support/media/MediaFileServer.h"
#include "tests/support/media/TestMedia.h"
#include "tests/ui/doubles/ManualClockScope.h"
#include "ui/core/foundation/GXStateMachine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using V = pf::Value;

// The states a machine passes through, in order.
class StateRecorder {
public:
    // Listens to one machine, from construction on: the state it is in at that moment is not
    // recorded, so a player that starts idle yields loading as its first entry.
    explicit StateRecorder(GXStateMachine* machine) {
        _token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            GXStateMachineStateChanged, machine, nullptr, [this](pf::Notification* notification) {
                states.push_back(notification->userInfo()[GXStateMachineNewState].stringValue());
            });
    }
    // The block holds a bare `this`, so a change after the recorder is gone would write into freed
    // memory unless the observer is removed.
    ~StateRecorder() { pf::NotificationCenter::defaultCenter()->removeObserver(_token.get()); }
    std::vector<std::string> states;

private:
    pf::Ref<pf::Object> _token;
};

// Counts the changes of an observed key.
class ChangeCounter final : public pf::Object, public pf::KeyValueObserver {
public:
    // Ignores which key changed and to what, so an instance gives a meaningful count when it is
    // registered for one key.
    void observeValueForKeyPathOfObjectChangeContext(const std::string&, pf::Object*, const pf::Value&, void*) override {
        ++changes;
    }
    int changes = 0;

protected:
    // Protected because the object is reference counted: it ends when its last reference goes, and
    // cannot be put on the stack.
    ~ChangeCounter() override = default;
};

// Previews and ads played from clips ffmpeg makes, served over TLS by a server whose certificate
// the fake store's test CA signed, on the host the store's bag names. The shared player is a
// scripted song player.
class KRXRadioPlayerTest : public testing::Test {
protected:
    // The verifier reads the store's CA path, so `store` has to be declared before `verifier`. Bag
    // requests and media loads take their trust from separate settings, and both need the test CA.
    KRXRadioPlayerTest() : verifier(store.caPath()) {
        QVURLBag::setVerifier(&verifier);
        pf::MediaLoadContext::setExtraTrustAnchorFile(store.caPath());
        pf::AdmoraStandIn::shared().reset();
        // The class is registered before the manager is asked for its audio player, so that the
        // player it returns is a MonitoredPlayer and the cast succeeds.
        players.manager->registerPlayerClass<radiotest::MonitoredPlayer>();
        shared = pf::dynamicCast<radiotest::MonitoredPlayer>(players.manager->audioPlayer());
        // Made in the body and not as a member initialiser, so that the scripted player is already
        // registered when the client appears.
        client = pf::make<KRXRadioDataClient>();
    }
    // The bag keeps a pointer to a member of this fixture, so it is cleared here, before the
    // members are destroyed.
    ~KRXRadioPlayerTest() override {
        pf::MediaLoadContext::setExtraTrustAnchorFile({});
        QVURLBag::setVerifier(nullptr);
        QVAccountStore::defaultStore()->resetForTesting();
        pf::AdmoraStandIn::shared().reset();
        radiotest::expectClientFreed(client);
    }
    // This is not in the constructor because ASSERT needs a function it can return from, and a
    // fatal failure in SetUp keeps the test body from running. The bag is loaded before any item
    // is played, since it names the store's host.
    void SetUp() override {
        ASSERT_TRUE(store.isRunning());
        ASSERT_TRUE(QVURLBag::URLBagForContext()->loadSynchronously());
        // The server's certificate and key lie in the same directory as the CA file.
        std::string certificates = std::filesystem::path(store.caPath()).parent_path().string();
        server = std::make_unique<vtest::MediaFileServer>(root.path(), certificates + "/server.pem",
                                                          certificates + "/server.key");
    }

    // The file is written to the directory the server serves, so its name doubles as the path of
    // the URL returned.
    std::string clip(const std::string& name, double seconds) {
        std::string path = vtest::TestMedia::m4a(root.path(), name, seconds, "Preview");
        EXPECT_FALSE(path.empty());
        return server->url("/" + name);
    }
    // The URL goes in as the preview's; an empty one makes an item with nothing to play.
    pf::Ref<KRXDataItem> track(const std::string& url) {
        return pf::make<KRXRadioItem>(client, RadioTrack::trackWithDictionary(
                                                  V::dictionary({{"storeID", 42}, {"title", "Song"}, {"previewURL", url}})));
    }
    // The identifier "ad-1" is what the expected journal lines repeat.
    pf::Ref<KRXDataItem> ad(const std::string& url) {
        return pf::make<KRXRadioAdItem>(client, V::dictionary({{"PXAdIdentifier", "ad-1"}, {"audioURL", url}}),
                                        KRXRadioAdItem::kAudioAd);
    }
    // Plays the item to its completion; the outcomes the completion was given.
    std::vector<bool> play(const pf::Ref<KRXRadioPlayer>& player) {
        // A vector and not a flag, so that a completion called twice before the loop ends shows as
        // two entries.
        std::vector<bool> outcomes;
        player->playWithCompletionBlock([&](bool finished) { outcomes.push_back(finished); });
        EXPECT_TRUE(vtest::runMainLoopUntil([&] { return !outcomes.empty(); }));
        return outcomes;
    }
    // Polls the current state, so use it for states that last; one passed through between two
    // checks can be missed. StateRecorder sees those.
    bool waitForState(const pf::Ref<KRXRadioPlayer>& player, const char* state) {
        return vtest::runMainLoopUntil([&] { return player->currentState() == std::string(state); });
    }
    // Runs the main loop without waiting in it, so also on a manual clock, until `done`.
    static bool spin(const std::function<bool()>& done) {
        // At most 5000 turns with a millisecond's sleep each, so at least five real seconds pass
        // before it gives up, whatever the loop's own clock says.
        for (int i = 0; i < 5000 && !done(); ++i) {
            pf::RunLoop::main()->runOnce(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    std::vector<std::string> adJournal() const {
        // `rfind` from position 0 tests for a prefix. Keeping just these two families of lines
        // lets the tests compare exact lists even if the journal holds other entries.
        std::vector<std::string> lines;
        for (const std::string& line : pf::AdmoraStandIn::shared().journal())
            if (line.rfind("PXAdPolicyEngine_Ad", 0) == 0 || line.rfind("PXAdServerDid", 0) == 0) lines.push_back(line);
        return lines;
    }

    // The order matters: the server writes and serves below `root`, the verifier depends on
    // `store`, and reverse destruction takes the server away first.
    vtest::TestRoot root;
    vtest::FakeStore store;
    vtest::TestBagVerifier verifier;
    ManagerScope players;
    pf::Ref<radiotest::MonitoredPlayer> shared;
    pf::Ref<KRXRadioDataClient> client;
    std::unique_ptr<vtest::MediaFileServer> server;
};

TEST_F(KRXRadioPlayerTest, AReadyPreviewPausesTheSharedPlayerAndPlaysToItsEnd) {
    // This call is itself recorded, which is why the expected list below starts with playing.
    shared->setStateWithError(kGXMediaPlayerStatePlaying, nullptr);
    auto player = pf::make<KRXRadioPlayer>(track(clip("song.m4a", 1)));
    // Attached before the start, so that the change from idle to loading is caught.
    StateRecorder recorder(player->stateMachine().get());
    auto progress = pf::make<ChangeCounter>();
    // The observer is passed as a weak reference; the local `progress` is what keeps it alive
    // until it is removed.
    player->addObserverForKeyPathOptionsContext(pf::IWeak<pf::KeyValueObserver>(progress), "progress",
                                                pf::KeyValueObservingOptionNew, nullptr);
    EXPECT_EQ(play(player), std::vector<bool>{true});
    EXPECT_GT(progress->changes, 0) << "the progress views bound to it follow it";
    player->removeObserverForKeyPath(progress.get(), "progress");
    // Loading, playing and completed make three; other states may lie between them without failing
    // the test.
    ASSERT_GE(recorder.states.size(), 3u);
    EXPECT_EQ(recorder.states.front(), KRXRadioPlayer::kLoadingAssetTracksState);
    EXPECT_EQ(recorder.states.back(), KRXRadioPlayer::kCompletedState);
    EXPECT_NE(std::find(recorder.states.begin(), recorder.states.end(), KRXRadioPlayer::kPlayingState),
              recorder.states.end());
    EXPECT_EQ(shared->statesSet, (std::vector<int32_t>{kGXMediaPlayerStatePlaying, kGXMediaPlayerStatePaused}))
        << "the shared player is paused and, unasked, stays so";
    EXPECT_GT(player->progress(), 0.0f);
    EXPECT_TRUE(adJournal().empty()) << "a track is nothing the advertising framework hears of";
}

// Follows an ad to its natural end and compares the journal line by line, the last line with a
// digest worked out separately from the file.
TEST_F(KRXRadioPlayerTest, AnAdIsReportedStartedShownHiddenAndFinishedWithItsDigest) {
    std::string url = clip("ad.m4a", 3);
    auto player = pf::make<KRXRadioPlayer>(ad(url));
    EXPECT_EQ(play(player), std::vector<bool>{true});
    // The completion may run before the finished report is written, so the journal is waited for
    // on its own.
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return adJournal().size() == 4; })) << adJournal().size();
    std::vector<std::string> lines = adJournal();
    EXPECT_EQ(lines[0], "PXAdPolicyEngine_AdStarted com.zelto.vimmera ad-1");
    EXPECT_EQ(lines[1], "PXAdServerDidShowAd ad-1");
    EXPECT_EQ(lines[2], "PXAdServerDidHideAd ad-1");
    EXPECT_EQ(lines[3].rfind("PXAdPolicyEngine_AdFinished com.zelto.vimmera ad-1 ", 0), 0u) << lines[3];
    // The digest the framework is told is the clip's own.
    auto file = PFURLAsset::URLAssetWithURLOptions(pf::URL::fileURLWithPath(root.path() + "/ad.m4a"));
    bool loaded = false;
    // The expected digest comes from the file on disk, not from the server, so it does not depend
    // on the player's own download.
    file->loadValuesAsynchronouslyForKeysCompletionHandler({"SHA1Digest"}, [&] { loaded = true; });
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return loaded; }));
    V digest = file->valueForKey("SHA1Digest");
    ASSERT_TRUE(digest.isData());
    // The digest is written as JSON where that is possible, and as its description otherwise.
    EXPECT_EQ(lines[3], "PXAdPolicyEngine_AdFinished com.zelto.vimmera ad-1 " +
                            pf::JSONStringWithObject(digest).value_or(digest.description()));
}

TEST_F(KRXRadioPlayerTest, AMissingClipCompletesNoAndTheAdIsReportedFailed) {
    // No clip of this name is made, so the server has nothing to give for it.
    std::string url = server->url("/missing.m4a");
    struct {
        const char* name;
        bool isAd;
    } cases[] = {{"track", false}, {"ad", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pf::AdmoraStandIn::shared().reset();
        auto player = pf::make<KRXRadioPlayer>(c.isAd ? ad(url) : track(url));
        EXPECT_EQ(play(player), std::vector<bool>{false});
        EXPECT_EQ(player->currentState(), KRXRadioPlayer::kCompletedState);
        std::vector<std::string> expected;
        if (c.isAd)
            expected = {"PXAdPolicyEngine_AdStarted com.zelto.vimmera ad-1", "PXAdServerDidShowAd ad-1",
                        "PXAdServerDidHideAd ad-1", "PXAdPolicyEngine_AdFailed com.zelto.vimmera ad-1 " + url};
        // For the track the expected list is empty. The ad is still reported shown and hidden, and
        // its last line ends with the URL where a finished ad has its digest.
        EXPECT_EQ(adJournal(), expected);
    }
}

TEST_F(KRXRadioPlayerTest, AStopFinishesNoOnceAndResumesTheSharedPlayerWhenAsked) {
    // Twenty seconds are long enough that the clip does not reach its own end during the toggles.
    std::string url = clip("long.m4a", 20);
    for (bool resume : {true, false}) {
        SCOPED_TRACE(resume ? "resumed" : "left paused");
        shared->statesSet.clear();
        shared->setStateWithError(kGXMediaPlayerStatePlaying, nullptr);
        auto player = pf::make<KRXRadioPlayer>(ad(url));
        player->setResumeActivePlayerPlayback(resume);
        std::vector<bool> outcomes;
        player->playWithCompletionBlock([&](bool finished) { outcomes.push_back(finished); });
        ASSERT_TRUE(waitForState(player, KRXRadioPlayer::kPlayingState));
        // Starting from playing, three toggles give paused, playing, paused, so the stop below
        // meets a paused player. The loop is not turned between a toggle and its check: the state
        // changes within the call.
        for (const char* state : {KRXRadioPlayer::kPausedState, KRXRadioPlayer::kPlayingState, KRXRadioPlayer::kPausedState}) {
            player->togglePlayPause();
            EXPECT_EQ(player->currentState(), state);
        }
        // The second stop and the toggle reach a completed player. They must add no outcome, no
        // journal line and no change of state, which the exact comparisons below verify.
        player->stop();
        player->stop();
        player->togglePlayPause();
        for (int i = 0; i < 10; ++i) pf::RunLoop::main()->runOnce(0.01);
        EXPECT_EQ(outcomes, std::vector<bool>{false});
        EXPECT_EQ(player->currentState(), KRXRadioPlayer::kCompletedState);
        // The shared player was playing before the ad and was paused for it; whether it plays
        // again depends on the flag alone.
        EXPECT_EQ(shared->state, resume ? kGXMediaPlayerStatePlaying : kGXMediaPlayerStatePaused);
        std::vector<std::string> lines = adJournal();
        // Two pauses and one resume match the three toggles; the stop then adds the hiding and a
        // failure that carries the URL.
        EXPECT_EQ(lines, (std::vector<std::string>{
                             "PXAdPolicyEngine_AdStarted com.zelto.vimmera ad-1", "PXAdServerDidShowAd ad-1",
                             "PXAdPolicyEngine_AdPaused com.zelto.vimmera ad-1",
                             "PXAdPolicyEngine_AdResumed com.zelto.vimmera ad-1",
                             "PXAdPolicyEngine_AdPaused com.zelto.vimmera ad-1", "PXAdServerDidHideAd ad-1",
                             "PXAdPolicyEngine_AdFailed com.zelto.vimmera ad-1 " + url}));
        // The list above is exact, so the second pass needs an empty journal.
        pf::AdmoraStandIn::shared().reset();
    }
}

TEST_F(KRXRadioPlayerTest, RequestsOutsideTheirStatesAreDropped) {
    auto player = pf::make<KRXRadioPlayer>(track(clip("song.m4a", 1)));
    int completions = 0;
    // Idle: a stop or a toggle has nothing to act on.
    player->stop();
    player->togglePlayPause();
    EXPECT_EQ(player->currentState(), KRXRadioPlayer::kIdleState);
    player->playWithCompletionBlock([&](bool) { ++completions; });
    // Loading: a toggle is dropped, a second request too (its block never runs).
    EXPECT_EQ(player->currentState(), KRXRadioPlayer::kLoadingAssetTracksState);
    player->togglePlayPause();
    // Adds 100 and not 1, so if this block ran the total could not be the 1 expected below,
    // whichever block ran first.
    player->playWithCompletionBlock([&](bool) { completions += 100; });
    EXPECT_EQ(player->currentState(), KRXRadioPlayer::kLoadingAssetTracksState);
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return completions > 0; }));
    EXPECT_EQ(completions, 1);

    // An item without a URL finishes at once.
    auto empty = pf::make<KRXRadioPlayer>(track(""));
    // The loop is not turned between the request and the checks, so the completion has to come
    // from within the call itself.
    std::vector<bool> outcomes;
    empty->playWithCompletionBlock([&](bool finished) { outcomes.push_back(finished); });
    EXPECT_EQ(outcomes, std::vector<bool>{false});
    EXPECT_EQ(empty->currentState(), KRXRadioPlayer::kCompletedState);

    // A player stopped before it was asked to play never calls anything.
    auto unused = pf::make<KRXRadioPlayer>(track(clip("other.m4a", 1)));
    unused->stop();
    EXPECT_EQ(unused->currentState(), KRXRadioPlayer::kIdleState);
}

// Plays one file from one server under two host names and looks at the cookie header the server
// received.
TEST_F(KRXRadioPlayerTest, AStoreDownloadKeyGoesOnlyToTheStoresHostAndIsRemovedAtTheEnd) {
    // Called for the file alone; the cases build their own URLs from the port.
    clip("bought.m4a", 1);
    // Cuts the scheme and host off the server's address and leaves the port with its colon, as in
    // ":8443", ready to follow another host name.
    std::string port = server->url("").substr(std::string("https://127.0.0.1").size());
    struct {
        const char* name;
        std::string url;
        bool keySent;
    } cases[] = {
        {"store host", server->url("/bought.m4a"), true},
        {"another host", "https://localhost" + port + "/bought.m4a", false},
    };
    auto cookies = pf::HTTPCookieStorage::sharedHTTPCookieStorage();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The server's record keeps growing, so this marks where the current case's requests
        // begin.
        size_t before = server->requests().size();
        // The preview URL names a path that must not be requested: seeing "/bought.m4a" in the
        // record proves that the item's playback URL is used instead.
        pf::Ref<KRXDataItem> item = track("https://127.0.0.1" + port + "/not-this-one.m4a");
        item->setObjectForKey(kKRXDataPropertyOfferTypeRedownload, kKRXDataPropertyOfferType);
        item->setObjectForKey(c.url, kKRXDataPropertyMediaItemPlaybackURL);
        item->setObjectForKey("K1", kKRXDataPropertyDownloadKey);
        auto player = pf::make<KRXRadioPlayer>(item);
        EXPECT_EQ(play(player), std::vector<bool>{true});
        std::vector<vtest::HTTPRequestRecord> requests = server->requests();
        ASSERT_GT(requests.size(), before);
        // A clip may be fetched in several requests, and each has to carry the key or lack it
        // alike. A missing Cookie header reads as an empty string, which counts as no key.
        for (size_t i = before; i < requests.size(); ++i) {
            EXPECT_EQ(requests[i].target, "/bought.m4a");
            EXPECT_EQ(requests[i].header("Cookie").value_or("").find("downloadKey=K1") != std::string::npos, c.keySent);
        }
        // Playback is over here, so the shared cookie storage must no longer hold a download key,
        // for whichever host it was meant.
        for (const auto& cookie : cookies->cookies()) EXPECT_NE(cookie->name(), kKRXDownloadKeyCookieName);
    }
}

// One played second of ten gives 1 / 10 = 0.1; an indefinite duration offers nothing to divide by,
// and progress stays at 0.
TEST_F(KRXRadioPlayerTest, ProgressFollowsANumericDurationOnly) {
    std::string url = clip("song.m4a", 1);
    struct {
        const char* name;
        pf::MediaTime duration;
        float progressAfterOneSecond;
    } cases[] = {
        {"ten seconds", pf::MediaTime::makeWithSeconds(10), 0.1f},
        {"indefinite", pf::MediaTime::indefinite(), 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Installed before the player is made, so that the pipeline it asks for is a fake, and
        // once per case so that `made()` starts empty.
        vtest::FakeMediaPipeline::Install fakes;
        auto player = pf::make<KRXRadioPlayer>(track(url));
        player->playWithCompletionBlock([](bool) {});
        // This wait uses the normal clock; the manual one starts below, and from then on `spin` is
        // used because it does not wait in the loop.
        ASSERT_TRUE(vtest::runMainLoopUntil([&] { return !fakes.made().empty(); }));
        ManualClockScope clock;
        // Duration first, then enough buffered media for playback to begin and to last past the
        // second that is played.
        fakes.made().back()->becomeReady(c.duration);
        fakes.made().back()->buffer(100);
        ASSERT_TRUE(spin([&] { return player->currentState() == std::string(KRXRadioPlayer::kPlayingState); }));
        clock.advance(1);
        // The advance moves the clock at once; these turns let the player's progress update run.
        for (int i = 0; i < 20; ++i) pf::RunLoop::main()->runOnce(0);
        EXPECT_NEAR(player->progress(), c.progressAfterOneSecond, 0.01);
        player->stop();
    }
}

TEST_F(KRXRadioPlayerTest, APlayerLetGoWhileLoadingCallsNothingLater) {
    int completions = 0;
    {
        // The inner scope holds the test's only reference to the player, which goes while the clip
        // is still loading.
        auto player = pf::make<KRXRadioPlayer>(ad(clip("song.m4a", 1)));
        player->playWithCompletionBlock([&](bool) { ++completions; });
    }
    // Up to a second of loop time, in which a late answer from the load could still arrive; the
    // counter outlives the player, so a stray call would be seen.
    for (int i = 0; i < 50; ++i) pf::RunLoop::main()->runOnce(0.02);
    EXPECT_EQ(completions, 0);
}

}  // namespace
