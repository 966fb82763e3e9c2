#include "tests/channels/markupapps/KRXAppDocumentScreenTestSupport.h"

#include "channels/markupapps/KRXAppMarkupControlFactory.h"
#include "channels/markupapps/KRXAppPlayerViewController.h"
#include "channels/script/KRXAppAVAsset.h"
#include "platform/markupkit/LKElementClasses.h"
#include "tests/media/doubles/PlayerDoubles.h"
#include "ui/controls/GXAlertController.h"
#include "platform/foundation/Notification.h"
#include "tests/ui/doubles/LogCapture.h"

namespace {

using vtest::RecordingPlayer;

// The box's video player as the manager hands it out: one instance for every video type.
class VideoPlayer final : public ScriptedPlayer {
public:
    static std::vector<pf::Ref<GXMediaType>> contentTypesOfClass() {
        return {GXMediaType::movie(), GXMediaType::streamingVideo()};
    }
    static bool allowMultiplePlayers() { return false; }
    static bool handlesVideoForType(const pf::Ref<GXMediaType>&) { return true; }

    bool setMediaAtIndexInTrackList(int64_t index, const AssetList& assets, pf::Ref<pf::Error>*) override {
        list = assets;
        item = assets.empty() ? nullptr : assets[size_t(std::max<int64_t>(index, 0))];
        // A cued player is loading its item, no longer stopped.
        state = kGXMediaPlayerStateLoading;
        return true;
    }
    // Where the player is and what it does, as a progress report or a skip tells it.
    void report(const char* name, int32_t at, double t) {
        state = at;
        elapsed = t;
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(name, this);
    }
    void moveToSecond() {
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXMPCurrentAssetWillChange, this);
        item = list.size() > 1 ? list[1] : nullptr;
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXMPCurrentAssetChanged, this);
    }
};

// A manager of its own whose video player is one VideoPlayer.
struct VideoManager {
    VideoManager() {
        scope->manager->registerPlayerClass<VideoPlayer>([player = video] { return pf::Ref<GXMediaPlayer>(player); });
    }
    std::unique_ptr<ManagerScope> scope = std::make_unique<ManagerScope>();
    pf::Ref<VideoPlayer> video = pf::make<VideoPlayer>();
};

const char* kVideo = "<video src=\"https://127.0.0.1/one.m4v\"><title>One</title></video>";

std::string scene(int start, int end, const std::string& title) {
    return "<timelineEvent startTime=\"" + std::to_string(start) + "\" endTime=\"" + std::to_string(end) +
           "\"><relatedContent><lockup><title>" + title + "</title><subtitle>sub " + title +
           "</subtitle></lockup></relatedContent></timelineEvent>";
}
std::string scenedVideo(const std::vector<std::pair<int, int>>& scenes) {
    std::string text = "<video src=\"https://127.0.0.1/scenes.m4v\"><timeline timelineType=\"1\">";
    for (size_t i = 0; i < scenes.size(); ++i) text += scene(scenes[i].first, scenes[i].second, "S" + std::to_string(i));
    return text + "</timeline></video>";
}
std::string playlist(const std::string& items) { return "<document><playlist>" + items + "</playlist></document>"; }
const char* kStoreVideo = "<video src=\"https://127.0.0.1/store.m4v\" adamID=\"42\"><asset actionParams=\"buy=1\"/></video>";

class KRXAppPlayerScreenTest : public vtest::KRXAppDocumentScreenTest {
protected:
    void SetUp() override {
        KRXAppDocumentScreenTest::SetUp();
        freshPlayer();
    }
    // A manager and video player of their own for each case.
    void freshPlayer() {
        videos.reset();
        videos = std::make_unique<VideoManager>();
        video = videos->video;
    }
    void TearDown() override {
        ui().stack()._removeAllControllersForTesting();
        videos.reset();
        KRXAppDocumentScreenTest::TearDown();
    }
    static KRXAppPlayerViewController* screenOf(const KRXAppDocumentController& controller) {
        return dynamic_cast<KRXAppPlayerViewController*>(controller.templateControl().get());
    }
    pf::Ref<KRXAppAVAsset> playing() const { return pf::dynamicCast<KRXAppAVAsset>(video->item.object()); }
    std::unique_ptr<VideoManager> videos;
    pf::Ref<VideoPlayer> video;
};

TEST_F(KRXAppPlayerScreenTest, APlaylistPlaysItsVideosWithoutAViewAndItsStopLeavesTheDocument) {
    auto controller = show(playlist(std::string(kVideo) + "<video src=\"https://127.0.0.1/two.m4v\"/>"));
    auto* screen = screenOf(*controller);
    ASSERT_TRUE(screen);
    EXPECT_FALSE(controller->view()) << "the player has no view of its own";
    EXPECT_FALSE(screen->backgroundAudio());
    ASSERT_EQ(video->list.size(), 2u);
    ASSERT_TRUE(playing());
    EXPECT_EQ(playing()->avElement()->url().absoluteString(), "https://127.0.0.1/one.m4v");
    video->setStateWithError(kGXMediaPlayerStatePlaying, nullptr);
    EXPECT_EQ(screen->currentAVMediaElementForPlayer(nullptr), playing()->avElement())
        << "the script learns which element plays";
    EXPECT_TRUE(screen->playerHooksConfigured());
    video->setStateWithError(kGXMediaPlayerStatePlaying, nullptr);
    EXPECT_TRUE(onStack(controller));
    video->setStateWithError(kGXMediaPlayerStateStopped, nullptr);
    ui().runUntilIdle();
    EXPECT_FALSE(onStack(controller)) << "the stop takes the document off the stack";
    EXPECT_FALSE(screen->playerHooksConfigured());
}

TEST_F(KRXAppPlayerScreenTest, NothingToPlayShowsTheErrorAlertInsteadOfABlankDocument) {
    struct Case {
        const char* what;
        std::string items;
        bool logged;
    };
    const Case cases[] = {
        {"no items", "", true},
        {"a video without any address", "<video/>", true},
        {"an audio item", "<audio src=\"https://127.0.0.1/a.mp3\"/>", true},
        {"a store item first", std::string(kStoreVideo) + kVideo, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshPlayer();
        LogCapture log({"CPAPP"});
        auto controller = show(playlist(c.items));
        ASSERT_TRUE(screenOf(*controller));
        EXPECT_TRUE(video->list.empty()) << "nothing is played, not even a later playable item";
        EXPECT_TRUE(pf::dynamicCast<GXAlertController>(controller->view())) << "the document's error alert";
        EXPECT_EQ(log.contains(4, "CPAPP", "Items not supported for playback"), c.logged);
        ui().stack()._removeAllControllersForTesting();
    }
}

TEST_F(KRXAppPlayerScreenTest, AStoreItemAfterAPlayableOneIsLeftOut) {
    show(playlist(std::string(kVideo) + kStoreVideo));
    ASSERT_EQ(video->list.size(), 1u);
    EXPECT_EQ(playing()->avElement()->url().absoluteString(), "https://127.0.0.1/one.m4v");
}

// Timeline 0-60, 60-120, 120-150 s.
TEST_F(KRXAppPlayerScreenTest, ScenesFollowPlayFastForwardAndRewind) {
    struct Step {
        const char* what;
        int32_t state;
        double at;
        size_t scene;          // active afterwards
        int32_t stateAfter;    // the player's state afterwards
        double elapsedAfter;   // the player's position afterwards
        bool popup;            // the new scene's information shows
    };
    const Step steps[] = {
        {"playing inside scene 0", kGXMediaPlayerStatePlaying, 30, 0, kGXMediaPlayerStatePlaying, 30, false},
        {"playing past scene 0", kGXMediaPlayerStatePlaying, 60.5, 1, kGXMediaPlayerStatePlaying, 60, true},
        {"rewinding near scene 1's start", kGXMediaPlayerStateRewindLevel1, 64, 0, kGXMediaPlayerStatePlaying, 0, true},
        {"rewinding into scene 0's start", kGXMediaPlayerStateRewindLevel2, 4, 0, kGXMediaPlayerStatePlaying, 0, false},
        {"fast-forward near scene 0's end", kGXMediaPlayerStateFastForwardLevel1, 56, 1, kGXMediaPlayerStatePlaying, 60, true},
        {"playing past scene 1", kGXMediaPlayerStatePlaying, 121, 2, kGXMediaPlayerStatePlaying, 120, true},
        {"fast-forward near the last end", kGXMediaPlayerStateFastForwardLevel2, 145.5, 2, kGXMediaPlayerStatePlaying, 145.5, false},
        {"again: no second switch", kGXMediaPlayerStateFastForwardLevel1, 146, 2, kGXMediaPlayerStateFastForwardLevel1, 146, false},
        {"a rewind clears it", kGXMediaPlayerStateRewindLevel1, 140, 2, kGXMediaPlayerStateRewindLevel1, 140, false},
        {"so it switches again", kGXMediaPlayerStateFastForwardLevel1, 146, 2, kGXMediaPlayerStatePlaying, 146, false},
    };
    auto controller = show(playlist(scenedVideo({{0, 60}, {60, 120}, {120, 150}})));
    auto* screen = screenOf(*controller);
    ASSERT_TRUE(screen);
    ASSERT_TRUE(playing());
    int popups = 0;
    double timeout = 0;
    bool hidesTransport = false;
    auto token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        GXMediaPlayerTrackPopUpWillShowNotification, nullptr, nullptr, [&](pf::Notification* n) {
            ++popups;
            timeout = n->userInfo()[GXMediaPlayerTrackPopUpTimeout].doubleValue();
            hidesTransport = n->userInfo()[GXMediaPlayerTrackPopUpHidesTransport].boolValue();
        });
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        popups = 0;
        video->report(GXMPPlaybackProgressChanged, s.state, s.at);
        EXPECT_EQ(screen->activeSceneIndex(), s.scene);
        EXPECT_EQ(video->state, s.stateAfter);
        EXPECT_EQ(video->elapsed, s.elapsedAfter);
        EXPECT_EQ(popups > 0, s.popup);
        if (s.popup) {
            EXPECT_EQ(timeout, 3.0);
            EXPECT_TRUE(hidesTransport);
            EXPECT_EQ(playing()->sceneTitle().value_or(""), "S" + std::to_string(s.scene));
        }
    }
    pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
    video->report(GXMPPlaybackProgressChanged, kGXMediaPlayerStatePlaying, 150.5);
    EXPECT_EQ(video->state, kGXMediaPlayerStateStopped) << "playing past the last scene stops";
    ui().runUntilIdle();
    EXPECT_FALSE(onStack(controller));
}

// Timeline 10-20, 40-50, 100-110 s.
TEST_F(KRXAppPlayerScreenTest, ASkipLandsInTheSceneThatHoldsItOrOnTheNearestStart) {
    struct Case {
        const char* what;
        double before;   // where the skip started, inside the active scene
        size_t active;   // the active scene before the skip
        double to;
        double landsAt;
        size_t scene;
    };
    const Case cases[] = {
        {"into the gap after scene 0", 105, 2, 33, 40, 1},
        {"a tie goes to the earlier scene", 105, 2, 25, 10, 0},
        {"inside scene 0", 105, 2, 15, 15, 0},
        {"back to the active scene's position", 45, 1, 33, 45, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshPlayer();
        auto controller = show(playlist(scenedVideo({{10, 20}, {40, 50}, {100, 110}})));
        auto* screen = screenOf(*controller);
        ASSERT_TRUE(screen);
        // Reach the active scene by a skip into it, then play inside it.
        video->report(kGXMediaPlayerTimeSkipped, kGXMediaPlayerStatePlaying, c.before);
        ASSERT_EQ(screen->activeSceneIndex(), c.active);
        video->report(GXMPPlaybackProgressChanged, kGXMediaPlayerStatePlaying, c.before);
        video->report(kGXMediaPlayerTimeSkipped, kGXMediaPlayerStatePlaying, c.to);
        EXPECT_EQ(video->elapsed, c.landsAt);
        EXPECT_EQ(screen->activeSceneIndex(), c.scene);
        EXPECT_EQ(playing()->sceneTitle().value_or(""), "S" + std::to_string(c.scene));
        ui().stack()._removeAllControllersForTesting();
        controller = nullptr;
        ui().runUntilIdle();
        EXPECT_EQ(video->state, kGXMediaPlayerStateStopped) << "leaving the screen stops its video";
    }
}

TEST_F(KRXAppPlayerScreenTest, ScenesApplyToTheFirstVideoOnly) {
    auto controller = show(playlist(scenedVideo({{10, 20}, {40, 50}, {100, 110}}) + kVideo));
    auto* screen = screenOf(*controller);
    ASSERT_TRUE(screen);
    video->moveToSecond();
    video->report(kGXMediaPlayerTimeSkipped, kGXMediaPlayerStatePlaying, 33);
    EXPECT_EQ(video->elapsed, 33) << "the skip is left alone";
    EXPECT_EQ(screen->activeSceneIndex(), 0u);
}

const char* kEventsScript =
    "function log(x) { kit.localStorage.setItem('log', (kit.localStorage.getItem('log') || '') + x + ';'); }"
    "kit.onStart = function () {"
    "  var doc = kit.parse('<document><playlist id=\"list\">"
    "<video id=\"a\" src=\"https://127.0.0.1/a.m4v\"/><video id=\"b\" src=\"https://127.0.0.1/b.m4v\"/>"
    "</playlist></document>');"
    "  var list = doc.getElementsByTagName('playlist')[0];"
    "  list.addEventListener('playbackbegin', function () { log('begin'); });"
    "  list.addEventListener('playbackend', function () { log('end'); });"
    "  var videos = doc.getElementsByTagName('video');"
    "  for (var i = 0; i < videos.length; ++i) {"
    "    videos[i].addEventListener('statechange', function (e) {"
    "      log(e.target.getAttribute('id') + ':' + e.detail.state); });"
    "  }"
    "  kit.navigation.push(doc);"
    "};";

// The script of an application hears the player's states on the element that plays.
class KRXAppPlayerEventsTest : public vtest::KRXAppTest {
protected:
    void SetUp() override {
        KRXAppTest::SetUp();
        KRXAppControlFactory::setShared(KRXAppMarkupControlFactory::sharedInstance().get());
        videos = std::make_unique<VideoManager>();
        video = videos->video;
    }
    void TearDown() override {
        ui().stack()._removeAllControllersForTesting();
        videos.reset();
        KRXAppTest::TearDown();
    }
    std::string scriptLog(const pf::Ref<KRXAppController>& app) {
        return app->appInfo()->localStorage()->getItem("log").value_or("");
    }
    void post(const char* name) { pf::NotificationCenter::defaultCenter()->postNotificationNameObject(name, video.get()); }

    std::unique_ptr<VideoManager> videos;
    pf::Ref<VideoPlayer> video;
};

TEST_F(KRXAppPlayerEventsTest, StatesReachTheScriptAsCodesOnThePlayingElement) {
    auto app = channelApp(kEventsScript);
    ui().pushController(app);
    ASSERT_TRUE(spinUntil([&] { return app->documents().size() == 1; }));
    ASSERT_TRUE(spinUntil([&] { return video->list.size() == 2; })) << (app->documents()[0]->error() ? app->documents()[0]->error()->description() : "");
    struct Step {
        const char* what;
        std::function<void()> act;
        std::string heard;  // what the script heard afterwards, in all
    };
    auto state = [this](int32_t s) { return [this, s] { video->setStateWithError(s, nullptr); }; };
    const Step steps[] = {
        {"the first state begins the session, the element active first", state(kGXMediaPlayerStatePaused),
         "begin;a:active;a:paused;"},
        {"play", state(kGXMediaPlayerStatePlaying), "begin;a:active;a:paused;a:playing;"},
        {"pause again: active only once", state(kGXMediaPlayerStatePaused),
         "begin;a:active;a:paused;a:playing;a:paused;"},
        {"second-speed fast-forward says nothing", state(kGXMediaPlayerStateFastForwardLevel2),
         "begin;a:active;a:paused;a:playing;a:paused;"},
        {"first-speed fast-forward", state(kGXMediaPlayerStateFastForwardLevel1),
         "begin;a:active;a:paused;a:playing;a:paused;a:fastForwarding;"},
        {"the next video: the first inactive, the second active", [this] {
             video->moveToSecond();
             video->setStateWithError(kGXMediaPlayerStatePlaying, nullptr);
         },
         "begin;a:active;a:paused;a:playing;a:paused;a:fastForwarding;a:inactive;b:active;b:playing;"},
        {"inactive once, never for an element not active", [this] {
             post(GXMPWillStop);
             post(GXMPWillStop);
         },
         "begin;a:active;a:paused;a:playing;a:paused;a:fastForwarding;a:inactive;b:active;b:playing;b:inactive;"},
        {"the stop ends the session", state(kGXMediaPlayerStateStopped),
         "begin;a:active;a:paused;a:playing;a:paused;a:fastForwarding;a:inactive;b:active;b:playing;b:inactive;end;"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        EXPECT_TRUE(spinUntil([&] { return scriptLog(app) == s.heard; })) << scriptLog(app);
    }
}

}  // namespace
