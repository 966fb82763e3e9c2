#include "tests/channels/markupapps/KRXAppDocumentScreenTestSupport.h"

#include "channels/markupapps/KRXAppMarkupControlFactory.h"
#include "channels/markupapps/KRXAppPlayerViewController.h"
#include "channels/markupapps/KRXAppStoreAcquisitionInterface.h"
#include "channels/script/KRXAppAVAsset.h"
#include "platform/markupkit/LKElementClasses.h"
#include "tests/media/doubles/ParentalDoubles.h"
#include "tests/media/doubles/PlayerDoubles.h"
#include "ui/controls/GXAlertController.h"
#include "platform/foundation/Notification.h"
#include "tests/ui/doubles/LogCapture.h"
#include "media/model/GXStreamingMediaAsset.h"
#include "media/playback-ui/GXMediaPlayerController.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "ui/controllers/GXViewController.h"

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
std::string scenesTimeline(const std::vector<std::pair<int, int>>& scenes) {
    std::string text = "<timeline timelineType=\"1\">";
    for (size_t i = 0; i < scenes.size(); ++i) text += scene(scenes[i].first, scenes[i].second, "S" + std::to_string(i));
    return text + "</timeline>";
}
std::string scenedVideo(const std::vector<std::pair<int, int>>& scenes) {
    return "<video src=\"https://127.0.0.1/scenes.m4v\">" + scenesTimeline(scenes) + "</video>";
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

namespace {

class KRXAppPlayerParentalTest : public KRXAppPlayerScreenTest {
protected:
    void SetUp() override {
        KRXAppPlayerScreenTest::SetUp();
        GXParentalControlManagerInterface::setShared(&parental);
        GXParentalControlsPasscodeControllerInterface::setShared(&passcodes);
    }
    void TearDown() override {
        KRXAppPlayerScreenTest::TearDown();
        GXParentalControlsPasscodeControllerInterface::setShared(nullptr);
        GXParentalControlManagerInterface::setShared(nullptr);
    }
    ParentalModeForEveryAsset parental;
    PasscodeScreenMaker passcodes;
};

}  // namespace

TEST_F(KRXAppPlayerParentalTest, AChannelsVideosAreHiddenOrAskForThePasscodeAsTheParentSet) {
    struct Case {
        const char* what;
        int32_t mode;
        bool asks;
    };
    for (const Case& c : {Case{"hidden", 1, false}, Case{"asks", 2, true}}) {
        SCOPED_TRACE(c.what);
        freshPlayer();
        // The box's own playback screen, which makes the parental decision.
        GXMediaPlayerController::setFactory(nullptr);
        parental.mode = c.mode;
        passcodes.screen = nullptr;
        show(playlist(kVideo));
        ASSERT_EQ(video->list.size(), 1u);
        if (c.asks) {
            ASSERT_TRUE(passcodes.screen);
            EXPECT_TRUE(passcodes.screen->stack()) << "the passcode screen stands in the player's place";
            auto* guarded = dynamic_cast<GXMediaPlayerController*>(passcodes.guarded.get());
            ASSERT_TRUE(guarded);
            EXPECT_FALSE(guarded->stack());
        } else {
            // The player has a window of its own, and its screen there.
            GXMediaPlayerController* screen = videos->scope->manager->presentedController();
            ASSERT_TRUE(screen);
            EXPECT_EQ(screen->state(), GXMediaPlayerController::State::Error);
            EXPECT_FALSE(passcodes.screen);
        }
        EXPECT_TRUE(video->statesSet.empty()) << "never played";
        ui().stack()._removeAllControllersForTesting();
    }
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
        // The alert names the application, never a blank or a store screen that is not there.
        EXPECT_NE(ui().dump().find("Flix failed"), std::string::npos) << ui().dump();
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

// The store's acquisition screen as the store would run it: it asks its delegate before it
// presents the player for the item it acquired, and tells its end when it is freed.
class AcquisitionScreen final : public GXViewController {
public:
    AcquisitionScreen(pf::IWeak<KRXMusicStoreAcquisitionControllerDelegate> delegate, std::function<void()> freed)
        : _delegate(std::move(delegate)), _freed(std::move(freed)) {}
    pf::Value willPresentPlayer(const pf::Ref<KRXDataItem>& item, const pf::Value& options) {
        auto delegate = _delegate.strongRef();
        return delegate ? delegate->acquisitionControllerWillPresentPlayerWithItemPlayerOptions(*this, item, options)
                        : options;
    }

private:
    ~AcquisitionScreen() override {
        if (_freed) _freed();
    }
    pf::IWeak<KRXMusicStoreAcquisitionControllerDelegate> _delegate;
    std::function<void()> _freed;
};

class StoreDouble final : public KRXAppStoreAcquisitionInterface {
public:
    pf::Ref<GXController> acquisitionControllerForOffer(const pf::Value& offer, bool initiatePlayback,
                                                        pf::IWeak<KRXMusicStoreAcquisitionControllerDelegate> delegate,
                                                        std::function<void()> freed) override {
        offers.push_back(offer);
        playsWhenDone = initiatePlayback;
        if (refuses) return nullptr;
        auto made = pf::make<AcquisitionScreen>(std::move(delegate), [this, freed = std::move(freed)] {
            ++freedCount;
            freed();
        });
        screen = made.get();
        return made;
    }
    std::vector<pf::Value> offers;
    bool playsWhenDone = false;
    bool refuses = false;
    int freedCount = 0;
    pf::Weak<AcquisitionScreen> screen;
};

// A store video: a plain asset, then the one that names the store's offer, with the identifier
// when one is given.
std::string storeVideo(const std::string& adamID, const std::string& inside) {
    return "<video src=\"https://127.0.0.1/store.m4v\"><asset src=\"https://127.0.0.1/trailer.m4v\"/>"
           "<asset src=\"https://127.0.0.1/buy.m4v\" actionParams=\"buy=1&amp;id=9\"" +
           (adamID.empty() ? std::string() : " adamID=\"" + adamID + "\"") + "/>" + inside + "</video>";
}
const char* kStoreLockup =
    "<relatedContent><lockup><title>Feature</title><subtitle>The film</subtitle>"
    "<description>All of it</description><img src=\"https://127.0.0.1/feature.png\"/></lockup></relatedContent>";

class KRXAppStoreItemTest : public KRXAppPlayerScreenTest {
protected:
    void SetUp() override {
        KRXAppPlayerScreenTest::SetUp();
        KRXAppStoreAcquisitionInterface::setShared(&store);
    }
    void TearDown() override {
        KRXAppPlayerScreenTest::TearDown();
        ui().runUntilIdle();
        KRXAppStoreAcquisitionInterface::setShared(nullptr);
    }
    pf::Ref<AcquisitionScreen> screen() const { return store.screen.strongRef(); }
    // What the store does once the item is acquired: it asks, then presents the player on the
    // store's own item, as the store's streaming asset.
    pf::Value presentStoreItem(const pf::Ref<KRXDataItem>& item, const pf::Value& options) {
        pf::Value presented = screen()->willPresentPlayer(item, options);
        video->setMediaAtIndexInTrackList(0, {pf::IRef<GXMediaAsset>(pf::make<GXStreamingMediaAsset>(item))}, nullptr);
        GXMediaPlayerManager::sharedInstance()->presentPlayer(pf::Ref<GXMediaPlayer>(video), presented);
        return presented;
    }
    StoreDouble store;
    pf::Ref<KRXDataItem> item = pf::make<KRXDataItem>(pf::make<KRXDataClient>("Store", 0));
};

TEST_F(KRXAppStoreItemTest, TheOfferNamesTheStoreItemWithItsFirstScenesOrItsOwnTexts) {
    struct Case {
        const char* what;
        std::string video;
        const char* title;
        const char* subtitle;
        const char* description;
        const char* imageURL;
        pf::Value itemID;  // null: left out
    };
    const std::string firstScene =
        "<timeline timelineType=\"1\"><timelineEvent startTime=\"5\" endTime=\"60\"><relatedContent><lockup>"
        "<title>Opening</title><subtitle>Dawn</subtitle><img src=\"https://127.0.0.1/dawn.png\"/></lockup>"
        "</relatedContent></timelineEvent>" + scene(60, 120, "Second") + "</timeline>";
    const Case cases[] = {
        {"its own texts", storeVideo("42", kStoreLockup), "Feature", "The film", "All of it",
         "https://127.0.0.1/feature.png", pf::Value(int64_t(42))},
        {"no texts, no identifier", storeVideo("", ""), "", "", "", "", pf::Value(int64_t(0))},
        {"the first scene's, the item's description where the scene has none",
         storeVideo("7", std::string(kStoreLockup) + firstScene), "Opening", "Dawn", "All of it",
         "https://127.0.0.1/dawn.png", pf::Value(int64_t(7))},
        {"an identifier that is no number", storeVideo("x42", ""), "", "", "", "", pf::Value()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store.offers.clear();
        auto controller = show(playlist(c.video + kVideo));
        ASSERT_TRUE(screen()) << "the store's screen is made";
        EXPECT_EQ(ui().stack().peekController(), screen().get()) << "and pushed on the application's stack";
        EXPECT_TRUE(video->list.empty()) << "nothing plays before the store says so, not even the next item";
        ASSERT_EQ(store.offers.size(), 1u) << "only the store item is acquired";
        EXPECT_TRUE(store.playsWhenDone);
        const pf::Value& offer = store.offers[0];
        EXPECT_EQ(offer.count(), 9u) << offer.description();
        EXPECT_EQ(offer["title"].stringValue(), c.title);
        EXPECT_EQ(offer["subtitle"].stringValue(), c.subtitle);
        EXPECT_EQ(offer["type"].stringValue(), "dorvane-item-store-offer");
        EXPECT_EQ(offer["rating"], pf::Value::dictionary({{"label", ""}}));
        EXPECT_EQ(offer["artwork-urls"], pf::Value::array({pf::Value::dictionary({{"url", c.imageURL}})}));
        EXPECT_EQ(offer["KRXMusicStoreParentRef"]["description"].stringValue(), c.description);
        EXPECT_EQ(offer["KRXMusicStoreParentRef"]["item-id"], c.itemID);
        EXPECT_EQ(offer["KRXMusicStoreItemActionStoreOffer"].stringValue(), "HDRDL");
        EXPECT_EQ(offer["KRXMusicStoreItemActionType"], pf::Value(int64_t(4)));
        EXPECT_EQ(offer["KRXMusicStoreItemActionParams"].stringValue(), "buy=1&id=9");
        ui().stack()._removeAllControllersForTesting();
        ui().runUntilIdle();
    }
}

// Scenes 5-60 ("S0"), 60-120 ("S1").
TEST_F(KRXAppStoreItemTest, TheAcquiredItemPlaysFromItsFirstSceneAndCarriesEachScene) {
    auto controller = show(playlist(storeVideo("42", scenesTimeline({{5, 60}, {60, 120}}))));
    auto* player = screenOf(*controller);
    ASSERT_TRUE(player && screen());
    item->setValueWithoutTransactionForProperty(true, kKRXDataPropertyBookmarksEnabled);
    int posted = 0;
    auto center = pf::NotificationCenter::defaultCenter();
    std::vector<pf::Ref<pf::Object>> tokens;
    for (const char* name : {kKRXDataItemPropertySetNotification, kKRXDataItemUpdatedNotification})
        tokens.push_back(center->addObserverForNameObjectQueueUsingBlock(name, nullptr, nullptr,
                                                                         [&](pf::Notification*) { ++posted; }));
    pf::Value options = presentStoreItem(item, pf::Value::dictionary({{"fromStore", "kept"}}));
    ui().runUntilIdle();
    EXPECT_EQ(options, pf::Value::dictionary({{"fromStore", "kept"},
                                              {"ignoreParentalControlSettings", true},
                                              {"resumeMenuDisabled", true},
                                              {"startTime", 5.0}}));
    EXPECT_FALSE(item->valueForProperty(kKRXDataPropertyBookmarksEnabled).boolValue());
    EXPECT_FALSE(item->objectForKey(kKRXDataPropertyShouldShowChapters).isNull());
    EXPECT_FALSE(item->objectForKey(kKRXDataPropertyShouldShowChapters).boolValue());
    EXPECT_EQ(item->valueForProperty(kKRXDataPropertyMovieSceneName).stringValue(), "S0");
    EXPECT_EQ(item->valueForProperty(kKRXDataPropertyMovieSceneSummary).stringValue(), "sub S0");
    EXPECT_EQ(item->valueForProperty(kKRXDataPropertySceneStartTime).doubleValue(), 5);
    EXPECT_EQ(item->valueForProperty(kKRXDataPropertySceneEndTime).doubleValue(), 60);
    EXPECT_EQ(posted, 0) << "the item's changes are made quietly";
    EXPECT_FALSE(player->lumoraAssetBeingAcquired());
    EXPECT_TRUE(player->playerHooksConfigured());
    auto asset = item->objectForKey("DataItemAppAVAssetKey").objectValueAs<KRXAppAVAsset>();
    ASSERT_TRUE(asset) << "the store's item leads back to the application's asset";
    EXPECT_EQ(asset->sceneTitle().value_or(""), "S0");
    EXPECT_EQ(player->currentAVMediaElementForPlayer(nullptr), asset->avElement())
        << "the store's streaming asset answers for the element that plays";

    video->report(GXMPPlaybackProgressChanged, kGXMediaPlayerStatePlaying, 60.5);
    EXPECT_EQ(player->activeSceneIndex(), 1u);
    EXPECT_EQ(video->elapsed, 60);
    EXPECT_EQ(item->valueForProperty(kKRXDataPropertyMovieSceneName).stringValue(), "S1");
    EXPECT_EQ(item->valueForProperty(kKRXDataPropertySceneStartTime).doubleValue(), 60);
    EXPECT_EQ(item->valueForProperty(kKRXDataPropertySceneEndTime).doubleValue(), 120);
    video->report(kGXMediaPlayerTimeSkipped, kGXMediaPlayerStatePlaying, 30);
    EXPECT_EQ(item->valueForProperty(kKRXDataPropertyMovieSceneName).stringValue(), "S0") << "a skip back into scene 0";
    EXPECT_EQ(posted, 0);
    for (const auto& token : tokens) center->removeObserver(token.get());

    // The store's screen ends after it presented the player: the document stays with the video.
    ui().stack().removeController(screen());
    ui().runUntilIdle();
    EXPECT_EQ(store.freedCount, 1);
    EXPECT_TRUE(onStack(controller));
    video->setStateWithError(kGXMediaPlayerStateStopped, nullptr);
    ui().runUntilIdle();
    EXPECT_FALSE(onStack(controller)) << "the video's stop takes the document off";
}

TEST_F(KRXAppStoreItemTest, AnItemWithoutScenesKeepsItsBookmarksAndStartsWhereTheStoreSays) {
    auto controller = show(playlist(storeVideo("42", kStoreLockup)));
    auto* player = screenOf(*controller);
    ASSERT_TRUE(player && screen());
    pf::Value options = presentStoreItem(item, pf::Value());
    EXPECT_EQ(options, pf::Value::dictionary({{"ignoreParentalControlSettings", true}}));
    EXPECT_TRUE(item->valueForProperty(kKRXDataPropertyBookmarksEnabled).isNull());
    EXPECT_TRUE(item->objectForKey(kKRXDataPropertyShouldShowChapters).isNull());
    EXPECT_TRUE(item->valueForProperty(kKRXDataPropertyMovieSceneName).isNull());
    EXPECT_TRUE(player->playerHooksConfigured());
    video->setStateWithError(kGXMediaPlayerStatePlaying, nullptr);
    auto element = player->currentAVMediaElementForPlayer(nullptr);
    ASSERT_TRUE(element) << "the store's streaming asset answers for the element that plays";
    EXPECT_EQ(element->url().absoluteString(), "https://127.0.0.1/store.m4v");
}

TEST_F(KRXAppStoreItemTest, TheStoresScreenEndingWithoutThePlayerTakesTheDocumentOff) {
    auto controller = show(playlist(storeVideo("42", "")));
    auto* player = screenOf(*controller);
    ASSERT_TRUE(player && screen());
    EXPECT_EQ(player->acquisitionController().get(), screen().get());
    EXPECT_TRUE(player->lumoraAssetBeingAcquired());
    ui().stack().removeController(screen());  // cancelled, or the purchase failed
    ui().runUntilIdle();
    EXPECT_EQ(store.freedCount, 1) << "its end is told once";
    EXPECT_FALSE(onStack(controller));
    EXPECT_TRUE(video->list.empty());
}

TEST_F(KRXAppStoreItemTest, LeavingTheDocumentTakesTheStoresScreenAwayToo) {
    auto controller = show(playlist(storeVideo("42", "")));
    ASSERT_TRUE(screen());
    pf::Weak<AcquisitionScreen> acquisition(screen().get());
    ui().stack().removeController(controller);
    controller = nullptr;
    ui().runUntilIdle();
    EXPECT_FALSE(acquisition.strongRef()) << "the store's screen is off the stack and freed";
    EXPECT_EQ(store.freedCount, 1);
}

TEST_F(KRXAppStoreItemTest, AStoreThatCannotMakeItsScreenShowsTheErrorAlert) {
    store.refuses = true;
    auto controller = show(playlist(storeVideo("42", "")));
    EXPECT_EQ(store.offers.size(), 1u);
    EXPECT_TRUE(pf::dynamicCast<GXAlertController>(controller->view()));
    EXPECT_TRUE(onStack(controller)) << "Menu leaves it, as any document";
}

}  // namespace
