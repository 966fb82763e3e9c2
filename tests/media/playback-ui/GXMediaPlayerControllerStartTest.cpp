// The playback screen's road to playback, driven through the headless UI with a scripted player
// and stand-ins for the parental controls, the passcode screen and the video cache.
#include "media/engine/KRXVideoCacheManager.h"
#include "media/model/GXMediaAssetDerivesMediaURL.h"
#include "media/model/GXParentalControlManagerInterface.h"
#include "media/model/GXPlayerDelegate.h"
#include "media/player/GXMediaPlayerPresentationOptions.h"
#include "media/playback-ui/GXMediaPlayerController.h"
#include "media/playback-ui/GXMediaPlayerWaitControl.h"
#include "media/playback-ui/GXResumeMenuControl.h"
#include "platform/foundation/Notification.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataProperties.h"
#include "settings/parental/GXParentalControlsPasscodeControllerInterface.h"
#include "ui/controls/GXAlertControl.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controllers/GXAuthenticationController.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/core/foundation/ErrorGXAdditions.h"
#include "ui/core/foundation/GXAuthenticatorInterface.h"
#include "ui/core/events/GXEventTypes.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/LayerFilter.h"
#include "platform/graphics/PFLayer.h"
#include "ui/controllers/GXContentController.h"
#include "ui/lists/GXInvocationSelectionHandler.h"
#include "ui/lists/GXListControl.h"
#include "ui/lists/GXMediatorProvider.h"
#include "ui/lists/GXMenuItem.h"

#include "tests/media/doubles/ParentalDoubles.h"
#include "tests/media/doubles/PlayableAssets.h"
#include "tests/media/doubles/PlayerDoubles.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "tests/ui/doubles/LogCapture.h"

#include <gtest/gtest.h>

namespace {

using State = GXMediaPlayerController::State;

// Counts sign-in attempts and never reports an outcome. A test decides how the sign-in ends by
// posting the succeeded or cancelled notification itself.
class Authenticator final : public pf::Object, public GXAuthenticatorInterface {
public:
    // Null means that there is no sign-in screen to show.
    pf::Ref<GXAuthenticationController> makeAuthenticationController() override { return nullptr; }
    void authenticate() override { ++attempts; }
    int attempts = 0;
};

// An item with what the start sequence reads: times, a data-server item, a media address to
// resolve and an account to sign in with, each when the test gives one.
class StartAsset final : public PlayableAsset,
                         public GXKRXMediaItem,
                         public GXMediaAssetDerivesMediaURL,
                         public GXSecureResource {
public:
    using PlayableAsset::PlayableAsset;
    uint32_t bookmarkTimeInSeconds() const override { return bookmark; }
    uint32_t startTimeInSeconds() const override { return start; }
    pf::Ref<KRXDataItem> mediaItemRef() const override { return item; }
    // Completes before it returns, so the start sequence never has to wait for an address. A null
    // resolutionError, the default, stands for success.
    void resolveMediaURL(Completion completion) override { completion(resolutionError); }
    // Null unless a test sets one, which is the case of an item that nobody can sign in for.
    pf::IRef<GXAuthenticatorInterface> secureResourceAuthenticator() override { return authenticator; }

    uint32_t bookmark = 0, start = 0;
    pf::Ref<KRXDataItem> item;
    pf::Ref<pf::Error> resolutionError;
    pf::IRef<GXAuthenticatorInterface> authenticator;
};

// A player that cues as players do (announcing it) and shows a plain control as its picture.
class CuePlayer final : public ScriptedPlayer {
public:
    // Keeps each value as it arrives from the screen, so a test can see what the screen did to the
    // position it was given.
    void setStartPosition(float p) override { startPositions.push_back(p); }
    bool isAssetReadyToPlay(const pf::IRef<GXMediaAsset>&) const override { return ready; }
    // The picture exists from the start, but it is handed out only while the visual flag is set.
    // Until then the player looks like one without a picture.
    pf::Ref<pf::Object> visuals() const override { return visual ? picture : nullptr; }
    std::vector<float> startPositions;
    bool ready = false;
    pf::Ref<GXControl> picture = pf::make<GXControl>();
};

// Gives the same scripted answers for any item and notes what it was told to do. A test moves a
// download along by changing the fields or by calling the screen's asset handlers directly.
class Cache final : public KRXVideoCacheManager {
public:
    bool isItemLoading(const KRXDataItem*) const override { return loading; }
    bool isItemReadyToPlay(const KRXDataItem*) const override { return ready; }
    // Held weakly, so the cache does not keep a screen alive, and the delegate reads as null once
    // that screen is gone.
    pf::IRef<KRXVideoCacheManagerDelegate> delegate() const override { return _delegate.strongRef(); }
    void setDelegate(pf::IWeak<KRXVideoCacheManagerDelegate> d) override { _delegate = d; }
    double videoStartTime() const override { return startTime; }
    double secondsUntilItemWillBeReadyToPlay(const KRXDataItem*) const override { return secondsLeft; }
    // Only the elapsed time is recorded, because the tests check from where caching starts, not
    // for which item.
    void startCachingItemWithElapsedTime(const pf::Ref<KRXDataItem>&, double t) override { started.push_back(t); }
    void stopCaching() override { ++stops; }

    bool loading = false, ready = false;
    double startTime = 0, secondsLeft = -1;
    std::vector<double> started;
    int stops = 0;
    pf::IWeak<KRXVideoCacheManagerDelegate> _delegate;
};

class Delegate final : public pf::Object, public GXPlayerDelegate {
public:
    // The comma operator counts the call first and then returns the scripted answer.
    bool retryPlaybackForPlayer(const pf::Ref<pf::Object>&, const pf::Ref<pf::Error>&) override { return ++retries, retry; }
    bool retry = true;
    int retries = 0;
};

// Unlike a presentation through the player manager, the screen is built and pushed by hand here,
// so a test can look at it between its construction and its first activation.
class GXMediaPlayerControllerStartTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        // The shell's screen under the playback screen: a stack keeps its last screen.
        ui().pushController(pf::make<GXController>());
        ui().settle();
        // These take addresses of fixture members, which is why TearDown sets all three back to
        // null.
        GXParentalControlManagerInterface::setShared(&parental);
        GXParentalControlsPasscodeControllerInterface::setShared(&passcodes);
        KRXVideoCacheManager::setShared(&cache);
        // An empty value clears the preference. The store is shared, so a setting written by an
        // earlier test would otherwise change the start sequence here.
        setPreference("DisableResume", pf::Value());
        setPreference("GXPreviewBandwidthHintPromptTime", pf::Value());
    }
    void TearDown() override {
        // Many tests end with the screen already off its stack, or never push one, so both are
        // checked before the removal.
        if (screen && screen->stack()) screen->stack()->removeController(screen);
        ui().settle();
        GXParentalControlManagerInterface::setShared(nullptr);
        GXParentalControlsPasscodeControllerInterface::setShared(nullptr);
        KRXVideoCacheManager::setShared(nullptr);
        vtest::UIHarnessTest::TearDown();
    }
    static void setPreference(const char* key, const pf::Value& value) {
        pf::PreferenceStore::sharedInstance()->setAppValue(key, value, "com.zelto.dorvane");
    }
    // Also attaches the new item to the current player. A test that replaces the player must
    // therefore do so before calling this, or the new player has no item.
    pf::Ref<StartAsset> asset(pf::Ref<GXMediaType> type, uint32_t bookmark = 0, uint32_t start = 0) {
        auto made = pf::make<StartAsset>(std::move(type), "asset-1");
        made->bookmark = bookmark, made->start = start;
        player->item = pf::IRef<GXMediaAsset>(made);
        return made;
    }
    // A rental needs a data-server item, since that is what the video cache is asked about. The
    // client behind it is kept in the fixture.
    pf::Ref<StartAsset> rental() {
        auto made = asset(GXMediaType::storeRentalMovie());
        made->video = true;
        client = pf::make<KRXDataClient>("store", 1);
        made->item = pf::make<KRXDataItem>(client);
        return made;
    }
    void present(std::function<void(GXMediaPlayerController&)> configure = {}) {
        screen = pf::make<GXMediaPlayerController>(pf::Ref<GXMediaPlayer>(player));
        // The configuration runs before the push because the start sequence begins once the screen
        // is active, and options set later would miss it.
        if (configure) configure(*screen);
        ui().pushController(screen);
        ui().settle();
    }
    // Gives the entries from top to bottom. The list is empty when there is no resume menu, and
    // rows that are not menu items are skipped.
    std::vector<std::string> resumeTexts() const {
        std::vector<std::string> texts;
        if (!screen->resumeMenu()) return texts;
        GXListControl* list = screen->resumeMenu()->list();
        for (int32_t i = 0; i < list->dataCount(); ++i)
            if (auto* item = dynamic_cast<GXMenuItem*>(list->rowAtIndex(i))) texts.push_back(item->text());
        return texts;
    }
    // Null whenever the screen shows something other than the wait content, so it also serves to
    // check that no waiting is shown.
    GXMediaPlayerWaitControl* wait() const { return dynamic_cast<GXMediaPlayerWaitControl*>(screen->content()); }

    ParentalModeForEveryAsset parental;
    PasscodeScreenMaker passcodes;
    Cache cache;
    pf::Ref<CuePlayer> player = pf::make<CuePlayer>();
    pf::Ref<KRXDataClient> client;
    pf::Ref<GXMediaPlayerController> screen;
};

}  // namespace

// Mode 0 lets playback go on, 1 refuses and 2 asks for a passcode. The presenter's two switches
// only lift mode 2: with mode 1 each of them still ends in an error.
TEST_F(GXMediaPlayerControllerStartTest, ParentalAccessModesLeadToPlaybackThePasscodeOrError1100) {
    std::vector<int64_t> errors;
    auto token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        GXMediaPlayerContentAcquisitionError, nullptr, nullptr, [&](pf::Notification* n) {
            pf::Ref<pf::Error> error = n->userInfo()[pf::PFUnderlyingErrorKey].objectValueAs<pf::Error>();
            // A notification without an error is recorded as -1, so it fails the final comparison
            // instead of crashing here.
            errors.push_back(error ? error->code() : -1);
        });
    using Configure = std::function<void(GXMediaPlayerController&)>;
    const Configure none;
    const Configure switchedOff = [](GXMediaPlayerController& c) { c.setParentalControlsDisabled(true); };
    const Configure askedAlready = [](GXMediaPlayerController& c) { c.setIgnoreParentalControlSettings(true); };
    // A script's options lose both switches on their way.
    const Configure fromAScript = [](GXMediaPlayerController& c) {
        GXMediaPlayerPresentationOptions::applyToController(
            GXMediaPlayerPresentationOptions::filteredForUntrustedSource(
                pf::Value::dictionary({{"parentalControlsDisabled", true}, {"ignoreParentalControlSettings", true}})),
            c);
    };
    struct Case {
        const char* what;
        int32_t mode;
        Configure configure;
        bool passcodeMaker;
        State expected;  // ResumeMenu: on to playback (a part-watched movie); Error: error 1100
    };
    const Case cases[] = {
        {"allowed", 0, none, true, State::ResumeMenu},
        {"hidden", 1, none, true, State::Error},
        {"hidden, the presenter switched the controls off", 1, switchedOff, true, State::Error},
        {"hidden, the presenter asked for the passcode already", 1, askedAlready, true, State::Error},
        {"hidden, a script asked for both", 1, fromAScript, true, State::Error},
        {"asks, the presenter asked for the passcode already", 2, askedAlready, true, State::ResumeMenu},
        {"asks, the presenter switched the controls off", 2, switchedOff, true, State::ResumeMenu},
        {"asks, a script asked for both", 2, fromAScript, true, State::PINEntry},
        {"asks, but no passcode screen can be made", 2, none, false, State::Error},
    };
    // One player and one item serve all the cases. The bookmark of 100 seconds is what makes an
    // allowed start stop at the resume menu, where it is easy to tell from a refused one.
    asset(GXMediaType::movie(), 100);
    size_t refused = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        parental.mode = c.mode;
        passcodes.screen = nullptr;
        GXParentalControlsPasscodeControllerInterface::setShared(c.passcodeMaker ? &passcodes : nullptr);
        // The player is shared between the cases, so its log is emptied to make "never played"
        // speak for this case alone.
        player->statesSet.clear();
        present(c.configure);
        EXPECT_EQ(screen->state(), c.expected);
        if (c.expected == State::Error) {
            ++refused;
            EXPECT_TRUE(dynamic_cast<GXAlertControl*>(screen->content()));
            EXPECT_TRUE(player->statesSet.empty()) << "never played";
        }
        // Asking puts the passcode screen in the playback screen's place.
        EXPECT_EQ(bool(passcodes.screen), c.expected == State::PINEntry);
        if (passcodes.screen) {
            EXPECT_EQ(ui().stack().peekController(), passcodes.screen.get());
            // The playback screen was swapped out for this one, so the removal below would not
            // find it on a stack and would leave the passcode screen behind.
            ui().stack().removeController(passcodes.screen);
        }
        if (screen->stack()) screen->stack()->removeController(screen);
        ui().settle();
    }
    pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
    // Builds a vector of as many 1100s as there were refused cases. The table has five of them, so
    // exactly five errors are expected, one for each.
    EXPECT_EQ(errors, std::vector<int64_t>(refused, 1100));
}

TEST_F(GXMediaPlayerControllerStartTest, APlayingPlayerIsShownAtOnceAndPlayedOnFirstActivation) {
    // With a bookmark of 100 a normal start would show the resume menu, so its absence below shows
    // that the start sequence was skipped.
    asset(GXMediaType::movie(), 100)->video = true;
    player->visual = true;
    // Must be set before the screen is made, as its state is already checked right after
    // construction.
    player->state = kGXMediaPlayerStatePlaying;
    screen = pf::make<GXMediaPlayerController>(pf::Ref<GXMediaPlayer>(player));
    EXPECT_EQ(screen->state(), State::Playing) << "no start sequence, no resume menu";
    EXPECT_TRUE(player->statesSet.empty()) << "told to play only once on screen";
    ui().pushController(screen);
    ui().settle();
    // Exactly one entry: activation tells the player to play once, even though it is playing
    // already.
    EXPECT_EQ(player->statesSet, std::vector<int32_t>({kGXMediaPlayerStatePlaying}));
    EXPECT_EQ(screen->content(), player->picture.get());
    EXPECT_EQ(player->picture->frame(), pf::Rect(0, 0, 1280, 720));
    EXPECT_FALSE(screen->resumeMenu());
    // Stopping the player takes the screen away.
    EXPECT_EQ(screen->state(), State::Playing);
    // The stop comes from the player and not from the user. The screen has to follow it and leave
    // its stack.
    player->setStateWithError(kGXMediaPlayerStateStopped, nullptr);
    ui().settle();
    EXPECT_FALSE(screen->stack());
}

// Follows the timing log through one whole playback, then through the start of a second one, and
// last with the log level lowered.
TEST_F(GXMediaPlayerControllerStartTest, PlayerStatesAreTimedFromThePlaybacksFirstUntilThePlayerStops) {
    LogCapture log({"PlaybackTimingLogs"});
    // The seconds a timing line gives since its playback's first line.
    auto secondsOf = [](const std::string& line) {
        // Looks for the last "(+" in the line and reads the number after it; stod stops at the
        // blank, so "(+5.000 s)" gives 5. A line without a time gives -1, which fails the check
        // for at least five seconds.
        const size_t at = line.rfind("(+");
        return at == std::string::npos ? -1.0 : std::stod(line.substr(at + 2));
    };
    const std::string playing = "Player state changed: kGXMediaPlayerStatePlaying";
    const std::string paused = "Player state changed: kGXMediaPlayerStatePaused";
    asset(GXMediaType::movie())->video = true;
    present();
    ASSERT_EQ(screen->state(), State::Playing);
    // Puts a known gap between the first line and the pause, so that the pause line has to read
    // five seconds or a little more.
    ui().advance(5);
    player->setStateWithError(kGXMediaPlayerStatePaused, nullptr);
    player->setStateWithError(kGXMediaPlayerStateStopped, nullptr);
    ui().settle();
    ASSERT_FALSE(screen->stack());
    std::vector<std::string> lines = log.linesOf("PlaybackTimingLogs");
    // At least three, for playing, paused and stopped. Further lines in between are allowed, which
    // is why the pause is searched for and not taken by its index.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.front(), playing + " (+0.000 s)");
    const auto pause = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(paused); });
    ASSERT_NE(pause, lines.end());
    EXPECT_GE(secondsOf(*pause), 5.0);
    EXPECT_TRUE(lines.back().starts_with("Player state changed: kGXMediaPlayerStateStopped (+")) << lines.back();

    // The stop ended that playback's timing: the next one counts from its own start.
    log.clear();
    // The player comes first and then the item, because asset() attaches to whichever player is
    // current.
    player = pf::make<CuePlayer>();
    asset(GXMediaType::movie())->video = true;
    present();
    lines = log.linesOf("PlaybackTimingLogs");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), playing + " (+0.000 s)");

    // Below the most verbose level nothing is timed.
    log.clear();
    // The second screen is still up and its player still changes state, so an empty log can only
    // come from the lower level.
    KRXLogSetLevel(5);
    player->setStateWithError(kGXMediaPlayerStatePaused, nullptr);
    EXPECT_TRUE(log.linesOf("PlaybackTimingLogs").empty());
}

// Follows the playback screen while the passcode screen has its place, and checks that the time
// spent there is reported to the player as startup dwell.
TEST_F(GXMediaPlayerControllerStartTest, ThePasscodeScreenStandsInAndItsReturnCountsTheDwell) {
    parental.mode = 2;
    asset(GXMediaType::movie(), 100);
    present();
    ASSERT_TRUE(passcodes.screen);
    // The guarded controller is the playback screen itself, so handing it back needs nothing but a
    // swap on the stack.
    EXPECT_EQ(passcodes.guarded, pf::Ref<GXController>(screen));
    EXPECT_TRUE(passcodes.hidden);
    EXPECT_EQ(ui().stack().controllers().back(), passcodes.screen) << "swapped in";
    EXPECT_EQ(screen->state(), State::PINEntry);

    ui().advance(3);
    // Plays the accepted passcode. The mode still asks for one at this point, yet the returning
    // screen goes on to the resume menu and does not ask again.
    ui().stack().swapController(screen);
    ui().settle();
    EXPECT_EQ(screen->state(), State::ResumeMenu);
    // The three seconds, and the fades of the screens coming and going around them.
    EXPECT_GE(player->playbackStartupDwellSeconds(), 3);
    // The upper bound catches a dwell that keeps counting after the return or that is added twice,
    // since either would reach four seconds or more.
    EXPECT_LT(player->playbackStartupDwellSeconds(), 4);
}

// A bookmark of 14 seconds is ignored and playback starts at the item's start time of 30, while 15
// brings up the menu. A start position or start time from the presenter beats the bookmark and
// needs no menu. A song or a podcast held paused goes to its bookmark of 100 without asking.
TEST_F(GXMediaPlayerControllerStartTest, TheStartTimeComesFromTheOptionsTheBookmarkOrTheMenu) {
    struct Case {
        const char* name;
        pf::Ref<GXMediaType> type;
        uint32_t bookmark, start;
        bool video, paused, disableResume;
        // In startPosition and startTime a negative value means that the presenter sets nothing.
        // The field elapsed is where the player must stand once the screen has settled, so it is 0
        // while the menu waits for a choice.
        float startPosition;
        double startTime;
        double elapsed;
        bool menu;
    };
    const Case cases[] = {
        {"short bookmark", GXMediaType::movie(), 14, 30, true, false, false, -1, -1, 30, false},
        {"bookmark", GXMediaType::movie(), 15, 30, true, false, false, -1, -1, 0, true},
        {"resume off", GXMediaType::movie(), 100, 30, true, false, true, -1, -1, 30, false},
        {"start position", GXMediaType::movie(), 100, 30, true, false, false, 1.7f, -1, 0, false},
        {"start time", GXMediaType::movie(), 100, 30, true, false, false, -1, 42, 42, false},
        {"podcast held paused", GXMediaType::podcast(), 100, 0, true, true, false, -1, -1, 100, false},
        {"podcast", GXMediaType::podcast(), 100, 0, true, false, false, -1, -1, 0, true},
        {"song", GXMediaType::song(), 100, 0, false, false, false, -1, -1, 100, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new player for each case, so neither the elapsed time nor the recorded positions carry
        // over.
        player = pf::make<CuePlayer>();
        auto item = asset(c.type, c.bookmark, c.start);
        item->video = c.video;
        // Set before present(), because the screen reads the player's state as it starts.
        if (c.paused) player->state = kGXMediaPlayerStatePaused;
        setPreference("DisableResume", c.disableResume ? pf::Value(true) : pf::Value());
        present([&](GXMediaPlayerController& s) {
            if (c.startPosition >= 0) s.setStartPosition(c.startPosition);
            if (c.startTime >= 0) s.setStartTime(c.startTime);
        });
        EXPECT_EQ(player->elapsed, c.elapsed);
        EXPECT_EQ(screen->state() == State::ResumeMenu, c.menu);
        if (c.menu) {
            // The order matters: resume is first and so highlighted, which is what Play chooses.
            EXPECT_EQ(resumeTexts(), std::vector<std::string>({"ResumeMenuResumeItem", "ResumeMenuStartFromBeginningItem"}));
        }
        if (c.startPosition >= 0) {
            // The position 1.7 reaches the player as 1.0, the end of the range, and it is passed
            // on just once.
            EXPECT_EQ(player->startPositions, std::vector<float>({1.0f}));
        }
        screen->stack()->removeController(screen);
        ui().settle();
    }
}

// Has three parts, each with its own player: choosing from the menu, a stop while the menu is up,
// and a stop while an error is shown.
TEST_F(GXMediaPlayerControllerStartTest, PlayOnTheResumeMenuResumesAndAStopRemovesTheScreen) {
    asset(GXMediaType::movie(), 100)->video = true;
    present();
    ASSERT_EQ(screen->state(), State::ResumeMenu);
    // Time spent on the menu counts as startup dwell, so the two seconds here must appear in the
    // player's figure below.
    ui().advance(2);
    ui().press(kGXRemotePlayPauseButton);
    ui().settle();
    EXPECT_EQ(player->elapsed, 100) << "the highlighted entry, resume, was chosen";
    EXPECT_FALSE(screen->resumeMenu());
    EXPECT_GE(player->playbackStartupDwellSeconds(), 2);
    EXPECT_LT(player->playbackStartupDwellSeconds(), 3);
    // Zero means that no dwell is being measured. A start time left behind would add the menu's
    // time again later.
    EXPECT_EQ(screen->menuDwellStartTime(), 0);
    EXPECT_EQ(screen->state(), State::Playing);
    EXPECT_EQ(player->state, kGXMediaPlayerStatePlaying);

    // A player stopped under the resume menu takes the screen away; under an error it stays.
    screen->stack()->removeController(screen);
    ui().settle();
    player = pf::make<CuePlayer>();
    asset(GXMediaType::movie(), 100);
    present();
    ASSERT_EQ(screen->state(), State::ResumeMenu);
    player->setStateWithError(kGXMediaPlayerStateStopped, nullptr);
    ui().settle();
    EXPECT_FALSE(screen->stack());

    player = pf::make<CuePlayer>();
    asset(GXMediaType::movie());
    present();
    // The error must be on screen before the stop arrives. In the other order the stop would take
    // the screen away and leave no place for the error.
    screen->stopWithError(errorWithGXError(300));
    player->setStateWithError(kGXMediaPlayerStateStopped, nullptr);
    ui().settle();
    EXPECT_TRUE(screen->stack());
    EXPECT_TRUE(screen->isErrorPresented());
}

// Follows a rental past the first minute. Until then the wait shows no remaining time, and after
// it a finished download no longer starts the movie by itself.
TEST_F(GXMediaPlayerControllerStartTest, ARentalWaitsForItsDownloadAndAfterAMinuteForPlay) {
    rental();
    // 3725 seconds are 62 full minutes, that is one hour and some minutes, which selects the text
    // with a single hour and a number of minutes.
    cache.secondsLeft = 3725;
    present();
    ASSERT_EQ(screen->state(), State::DownloadWait);
    // No start time was chosen, so caching begins at 0, and it is asked for only once.
    EXPECT_EQ(cache.started, std::vector<double>({0}));
    ASSERT_TRUE(wait());
    // The line exists from the beginning and is shown or hidden through its alpha, so the checks
    // read alpha and not whether the control is there.
    EXPECT_EQ(wait()->readyToPlayInNMinsControl()->alpha(), 0);

    ui().advance(60);
    EXPECT_EQ(wait()->readyToPlayInNMinsControl()->alpha(), 1);
    EXPECT_EQ(wait()->readyToPlayInNMinsControl()->text(), "ReadyToPlayIn1HourXMinutes");
    EXPECT_EQ(wait()->bandwidthHintControl()->alpha(), 1) << "over ten minutes away";

    // Ready after the first minute: the user must press play.
    screen->handleAssetReadyToPlay(nullptr);
    ui().settle();
    // The state stays the same although the item is ready: only the text changes, and the key
    // press below is what starts playback.
    EXPECT_EQ(screen->state(), State::DownloadWait);
    EXPECT_EQ(wait()->readyToPlayControl()->alpha(), 1);
    EXPECT_EQ(wait()->readyToPlayControl()->text(), "PressPlayToGoThereNow");
    ui().press(kGXRemotePlay);
    ui().settle();
    EXPECT_EQ(screen->state(), State::Playing);
}

TEST_F(GXMediaPlayerControllerStartTest, ARentalReadyWithinTheMinuteStartsByItselfAndAFailureIsError361) {
    rental();
    cache.secondsLeft = 600;
    present();
    // Fifty seconds lie within the first minute, so the readiness reported next starts the movie
    // without a key press.
    ui().advance(50);
    screen->handleAssetReadyToPlay(nullptr);
    ui().settle();
    EXPECT_EQ(screen->state(), State::Playing);
    screen->stack()->removeController(screen);
    ui().settle();

    // The hint comes only past ten minutes.
    for (const auto& [seconds, hint] : {std::pair{601.0, true}, std::pair{600.0, false}}) {
        player = pf::make<CuePlayer>();
        rental();
        // 601 and 600 seconds sit on either side of the limit. Both are still announced in
        // minutes, so only the hint tells them apart.
        cache.secondsLeft = seconds;
        present();
        ui().advance(60);
        ASSERT_TRUE(wait());
        EXPECT_EQ(wait()->readyToPlayInNMinsControl()->text(), "ReadyToPlayInXMinutes") << seconds;
        EXPECT_EQ(wait()->bandwidthHintControl()->alpha(), hint ? 1 : 0) << seconds;
        // Only the first pass removes its screen. The second one stays up, because the failure
        // below is reported to it.
        if (hint) {
            screen->stack()->removeController(screen);
            ui().settle();
        }
    }
    screen->handleAssetFailedToLoad(nullptr);
    EXPECT_EQ(screen->state(), State::Error);
    // A lower bound, since the count runs over the whole test and not only over this screen. What
    // matters is that a failed download is not left caching.
    EXPECT_GE(cache.stops, 1);
    screen->stack()->removeController(screen);
    ui().settle();

    // Cached from another time: cached again from the chosen one.
    player = pf::make<CuePlayer>();
    rental();
    // Drops the starts recorded by the screens above, so that the comparison below sees only this
    // one.
    cache.started.clear();
    // The cache is already loading, but from 12 seconds, while the presenter asks for 40. What is
    // loaded does not fit, so caching has to begin again at 40.
    cache.loading = true, cache.startTime = 12;
    present([](GXMediaPlayerController& s) { s.setStartTime(40); });
    EXPECT_EQ(cache.started, std::vector<double>({40}));
}

TEST(GXMediaPlayerWaitControlText, ReadyInMinutesByHoursAndMinutes) {
    using R = GXMediaPlayerWaitControl::ReadyText;
    // Each entry pairs the minutes with a text key and the numbers to fill in. Singular hours and
    // minutes are part of the key, so 62 minutes carries only {2}, while 125 is 2 times 60 plus 5
    // and carries {2, 5}. Zero reads as one minute.
    const std::pair<int64_t, R> cases[] = {
        {0, {"ReadyToPlayInOneMinute", {}}},        {1, {"ReadyToPlayInOneMinute", {}}},
        {59, {"ReadyToPlayInXMinutes", {59}}},      {60, {"ReadyToPlayInOneHour", {}}},
        {61, {"ReadyToPlayIn1Hour1Minute", {}}},    {62, {"ReadyToPlayIn1HourXMinutes", {2}}},
        {120, {"ReadyToPlayInXHours", {2}}},        {121, {"ReadyToPlayInXHours1Minute", {2}}},
        {125, {"ReadyToPlayInXHoursXMinutes", {2, 5}}},
    };
    for (const auto& [minutes, text] : cases) EXPECT_EQ(GXMediaPlayerWaitControl::readyTextForMinutes(minutes), text) << minutes;
}

// The hint is tried at three moments: after playback has begun, with a player that is ready from
// the start, and while the player is still cueing. Only the last one may show it.
TEST_F(GXMediaPlayerControllerStartTest, APreviewShowsTheBandwidthHintAtThePromptTimeAndWaitsForTheBuffer) {
    setPreference("GXPreviewBandwidthHintPromptTime", 5.0);
    asset(GXMediaType::moviePreview())->video = true;
    present();
    ASSERT_EQ(screen->state(), State::Playing) << "cued";
    // Goes past the prompt time of five seconds, so a hint that was still planned would have
    // appeared by now.
    ui().advance(6);
    EXPECT_EQ(screen->state(), State::Playing) << "a hint due after playback began does not take the picture";
    screen->stack()->removeController(screen);
    ui().settle();

    // Ready from the start: no hint is even planned.
    player = pf::make<CuePlayer>();
    // Set before present(), since the screen decides while starting whether a hint is needed at
    // all.
    player->ready = true;
    asset(GXMediaType::moviePreview())->video = true;
    present();
    ui().advance(6);
    EXPECT_EQ(screen->state(), State::Playing);
    EXPECT_FALSE(wait());
    screen->stack()->removeController(screen);
    ui().settle();

    // Not yet cued when the hint is due.
    class SlowPlayer final : public ScriptedPlayer {
    public:
        // Reports success but never announces that the media is cued, so the screen stays in
        // MediaCueing until something else moves it on.
        bool cueMediaWithError(pf::Ref<pf::Error>*) override { return true; }
    };
    auto slow = pf::make<SlowPlayer>();
    auto item = pf::make<StartAsset>(GXMediaType::moviePreview());
    // asset() and present() work on the fixture's player, so this one gets its item and its screen
    // by hand.
    slow->item = pf::IRef<GXMediaAsset>(item);
    screen = pf::make<GXMediaPlayerController>(pf::Ref<GXMediaPlayer>(slow));
    ui().pushController(screen);
    ui().runUntilIdle();
    ASSERT_EQ(screen->state(), State::MediaCueing);
    // 4.9 seconds and the following 0.1 add up to the prompt time of 5, which shows that the hint
    // comes neither early nor late.
    ui().advance(4.9);
    EXPECT_EQ(screen->state(), State::MediaCueing);
    ui().advance(0.1);
    EXPECT_EQ(screen->state(), State::BandwidthHintWait);
    ASSERT_TRUE(wait());
    EXPECT_EQ(wait()->bandwidthHintControl()->alpha(), 1);
    // Sent with the slow player as its object, the way a player reports on itself. This report
    // alone ends the wait, with no key press.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXMediaPlayerBufferSufficientToPlay, slow.get());
    ui().settle();
    EXPECT_EQ(screen->state(), State::Playing);
}

// Each error code takes its own path: 365 goes to the delegate, 369 to the sign-in, and 326 stops
// the player as well. What cannot be handled ends as an error on the screen.
TEST_F(GXMediaPlayerControllerStartTest, ErrorsAreOfferedForRetrySignInOrShownInPlace) {
    auto item = asset(GXMediaType::movie());
    auto delegate = pf::make<Delegate>();
    // The delegate is in place before the screen is pushed, so it could also answer for an error
    // during the start.
    present([&](GXMediaPlayerController& s) { s.setPlayerDelegate(pf::IRef<GXPlayerDelegate>(delegate)); });
    ASSERT_EQ(screen->state(), State::Playing);
    // 365 the delegate retries: no alert.
    screen->stopWithError(errorWithGXError(365));
    EXPECT_EQ(delegate->retries, 1);
    EXPECT_FALSE(dynamic_cast<GXAlertControl*>(screen->content()));

    // 369 signs in once; success resolves the address again; a second 369 is shown.
    auto authenticator = pf::make<Authenticator>();
    // The item gets its authenticator only now, so the first 369 finds one to sign in with.
    item->authenticator = pf::IRef<GXAuthenticatorInterface>(authenticator);
    screen->stopWithError(errorWithGXError(369));
    EXPECT_EQ(screen->state(), State::Authentication);
    EXPECT_EQ(authenticator->attempts, 1);
    // The authenticator only counts, so the test announces the success in its place.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject("GXAccountAuthenticationSucceededNotification",
                                                                        nullptr);
    ui().settle();
    EXPECT_NE(screen->state(), State::Authentication);
    screen->stopWithError(errorWithGXError(369));
    EXPECT_EQ(screen->state(), State::Error);
    // Still one attempt: the second 369 must not start another sign-in, or an account that keeps
    // being refused would loop without end.
    EXPECT_EQ(authenticator->attempts, 1);
    screen->stack()->removeController(screen);
    ui().settle();

    // A cancelled sign-in is error 370; no authenticator at all is 369 in place.
    player = pf::make<CuePlayer>();
    item = asset(GXMediaType::movie());
    item->authenticator = pf::IRef<GXAuthenticatorInterface>(pf::make<Authenticator>());
    // The observer is added only here, so the errors of the first part are not in the list.
    std::vector<int64_t> posted;
    auto token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        GXMediaPlayerContentAcquisitionError, nullptr, nullptr, [&](pf::Notification* n) {
            pf::Ref<pf::Error> error = n->userInfo()[pf::PFUnderlyingErrorKey].objectValueAs<pf::Error>();
            posted.push_back(error ? error->code() : -1);
        });
    present();
    screen->stopWithError(errorWithGXError(369));
    // Cancelling turns the pending 369 into 370, which is the code the list below expects first.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject("GXAccountAuthenticationCancelledNotification",
                                                                        nullptr);
    EXPECT_EQ(screen->state(), State::Error);
    screen->stack()->removeController(screen);
    ui().settle();
    // This item has no authenticator, so the same 369 has no sign-in to wait for.
    player = pf::make<CuePlayer>();
    asset(GXMediaType::movie());
    present();
    screen->stopWithError(errorWithGXError(369));
    EXPECT_EQ(screen->state(), State::Error) << "nothing can sign in: shown, not an endless wait";
    // 326 also stops the player.
    player->setStateWithError(kGXMediaPlayerStatePlaying, nullptr);
    // The player was set to playing just before, so finding it stopped afterwards is the work of
    // this error.
    screen->stopWithError(errorWithGXError(326));
    EXPECT_EQ(player->state, kGXMediaPlayerStateStopped);
    EXPECT_TRUE(screen->stack()) << "the error stays until the user leaves";
    pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
    // One entry for each of the three failures, in the order they happened: the cancelled sign-in,
    // the missing authenticator and the error that stops the player.
    EXPECT_EQ(posted, std::vector<int64_t>({370, 369, 326}));
}

TEST_F(GXMediaPlayerControllerStartTest, TheResumeMenuFillsTheScreenAndMoviesStopWhenItGoes) {
    asset(GXMediaType::movie(), 100)->video = true;
    present();
    ASSERT_TRUE(screen->resumeMenu());
    EXPECT_EQ(screen->resumeMenu()->frame(), pf::Rect(0, 0, 1280, 720));
    // Movies stop when their screen goes; music videos play on.
    player->visual = true;
    EXPECT_TRUE(screen->alwaysStopPlaybackWhenPopped());
    // The type is changed on the item already in the player, so the answer has to follow the
    // current item and cannot have been fixed when the screen opened.
    pf::dynamicCast<StartAsset>(player->item.object())->type = GXMediaType::musicVideo();
    EXPECT_FALSE(screen->alwaysStopPlaybackWhenPopped());
}

namespace {

// Shows the resume menu alone, without a playback screen or a player, with two entries that note
// their own text when chosen.
class GXResumeMenuControlTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        ui().pushController(pf::make<GXController>());
        menu = pf::make<GXResumeMenuControl>();
        for (const char* text : {"First", "Second"}) {
            auto item = pf::make<GXMenuItem>();
            item->setText(std::string(text));
            // The captured text points to a string literal and so outlives the loop. The handler
            // stores the text and then returns true through the comma operator.
            item->setSelectionHandler(pf::IRef<GXSelectionHandler>(GXInvocationSelectionHandler::handlerWithInvocation(
                [this, text](GXControl&) { return chosen.push_back(text), true; })));
            items.push_back(item);
        }
        menu->list()->setProvider(pf::IRef<GXProvider>(GXMediatorProvider::providerWithControls(items)));
        // The control is wrapped in a controller because only controllers go on the stack, and the
        // key presses of the tests have to reach the menu through it.
        ui().pushController(pf::Ref<GXControl>(GXController::controllerWithContentControl(menu)));
        ui().settle();
    }
    pf::Ref<GXResumeMenuControl> menu;
    std::vector<pf::Ref<GXControl>> items;
    std::vector<std::string> chosen;
};

}  // namespace

// On a 1280 by 720 screen the list is 512 wide, which leaves 384 on either side, and at most 288
// high around the middle at 360.
TEST_F(GXResumeMenuControlTest, TheListIsCentredOverAnOversizeBackgroundWithItsFootnoteBelow) {
    menu->setFrame({0, 0, 1280, 720});
    menu->layoutIfNeeded();
    const pf::Rect list = menu->list()->frame();
    EXPECT_EQ(list.origin.x, 384);
    EXPECT_EQ(list.size.width, 512);
    EXPECT_LE(list.size.height, 288);
    EXPECT_NEAR(list.origin.y + list.size.height / 2, 360, 1) << "centred";
    menu->setBlurOversizeFactor(1.2f);
    menu->setFootnote("Footnote");
    // The new factor and the footnote take effect in the next layout, so it is run again before
    // the frames are read.
    menu->layoutIfNeeded();
    const pf::Rect background = menu->blurControl()->frame();
    // A factor of 1.2 makes the background 1536 by 864. The extra 256 and 144 are split evenly, so
    // it begins at -128 and -72.
    EXPECT_NEAR(background.origin.x, -128, 0.01);
    EXPECT_NEAR(background.origin.y, -72, 0.01);
    EXPECT_NEAR(background.size.width, 1536, 0.01);
    EXPECT_NEAR(background.size.height, 864, 0.01);
    EXPECT_EQ(menu->footnoteControl()->frame().origin, pf::Point(128, 72));
    EXPECT_EQ(menu->footnoteControl()->frame().size.width, 1024);
    EXPECT_EQ(menu->footnote(), std::optional<std::string>("Footnote"));
    EXPECT_EQ(menu->title(), std::nullopt);
    // A picture behind it is blurred by 9 points.
    std::vector<uint32_t> pixels(16, 0xff808080u);
    // The image is 4 by 4, which uses exactly the 16 pixels of the buffer.
    menu->setImage(pf::Image::imageWithPixels(4, 4, pixels.data()));
    pf::Value filters = menu->blurControl()->layer()->filters();
    ASSERT_EQ(filters.count(), 1u);
    auto blur = filters[size_t(0)].objectValueAs<pf::LayerFilter>();
    ASSERT_TRUE(blur);
    EXPECT_EQ(blur->type(), pf::LayerFilter::kGaussianBlur);
    EXPECT_EQ(blur->valueForKey("inputRadius").doubleValue(), 9.0);
}

// Both keys choose the first entry, one after the other, so choosing neither closes this menu nor
// moves the highlight. After one step down, Play chooses the second.
TEST_F(GXResumeMenuControlTest, PlayAndPlayPauseChooseTheHighlightedEntry) {
    for (int32_t action : {kGXRemotePlay, kGXRemotePlayPauseButton}) {
        ui().press(action);
        ui().settle();
    }
    ui().press(kGXRemoteDownButton);
    ui().settle();
    ui().press(kGXRemotePlay);
    ui().settle();
    EXPECT_EQ(chosen, std::vector<std::string>({"First", "First", "Second"}));
}

// Works without the UI harness: the frame is set and the layout is called directly, so the
// positions can be read at once.
TEST(GXMediaPlayerWaitControlLayout, LinesAndSpinnersSitAtTheirHeight) {
    auto waitControl = pf::make<GXMediaPlayerWaitControl>(pf::Value::dictionary());
    waitControl->setFrame({0, 0, 1280, 720});
    waitControl->layoutSubcontrols();
    EXPECT_EQ(waitControl->loadingControl()->frame().origin.y, 260);
    EXPECT_EQ(waitControl->loadingSpinner()->frame().origin.y, 254);
    // Only the order is checked here, the spinner ending before the text begins, because the width
    // of the text depends on the font.
    EXPECT_LT(waitControl->loadingSpinner()->frame().maxX(), waitControl->loadingControl()->frame().origin.x);
    // An offer that lacks the parent entry gives an empty identifier and does not fail.
    EXPECT_EQ(waitControl->_itemId(), "") << "an offer without a parent item";
    auto offer = pf::make<GXMediaPlayerWaitControl>(
        pf::Value::dictionary({{"KRXMusicStoreParentRef", pf::Value::dictionary({{"item-id", 12345}})}}));
    // The number inside the nested dictionary comes back as text, so 12345 is compared with
    // "12345".
    EXPECT_EQ(offer->_itemId(), "12345");
}
