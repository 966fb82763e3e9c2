/*
 * Drives a GXMediaPlayerManager through presenting, removing, ending and idly bringing back player
 * screens, with scripted players and recorded controllers standing where playback and real screens
 * would be. A test registers player classes, takes a player from the manager through playerFor,
 * then presents it, posts a notification or changes its state, and lets the harness clock run.
 * Presentation is partly deferred, so the checks are placed around runUntilIdle, settle and
 * advance, often just before and just after a delay ends. The number of recorded controllers tells
 * how many screens have been put up so far.
 */
#include "media/player/GXMediaPlayerManager.h"

#include "media/player/GXMediaPlayerPresentationOptions.h"
#include "media/player/GXMusicContextMenuUtility.h"
#include "media/player/GXScreenSaverNotifications.h"
#include "platform/base/Error.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/AggregateDictionary.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataServer.h"
#include "platform/services/KRXPhysicalNetwork.h"
#include "platform/services/NetworkUtilities.h"
#include "ui/controllers/GXApplicationStackManager.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/foundation/GXBackgroundTaskManager.h"
#include "ui/core/window/GXWindow.h"

#include "tests/media/doubles/PlayableAssets.h"
#include "tests/media/doubles/PlayerDoubles.h"
#include "tests/support/JumpingClock.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "tests/ui/doubles/MainStackScope.h"

#include <gtest/gtest.h>

namespace {

// The media types that a TaggedPlayer with this tag is registered for. cdSong is not among them,
// and ExtrasAndUnplayableItemsPresentNothing depends on that to be refused a player.
struct EveryMediaTag {
    static std::vector<pf::Ref<GXMediaType>> types() {
        return {GXMediaType::movie(), GXMediaType::song(), GXMediaType::musicVideo(), GXMediaType::podcast(),
                GXMediaType::movieTrailer()};
    }
    static constexpr bool multiple = false, video = true;
};
struct SongTag {
    static std::vector<pf::Ref<GXMediaType>> types() { return {GXMediaType::song()}; }
    static constexpr bool multiple = false, video = false;
};
struct MovieTag {
    static std::vector<pf::Ref<GXMediaType>> types() { return {GXMediaType::movie()}; }
    static constexpr bool multiple = false, video = true;
};
using EveryMediaPlayer = TaggedPlayer<EveryMediaTag>;
using SongPlayer = TaggedPlayer<SongTag>;
using MoviePlayer = TaggedPlayer<MovieTag>;

// The video flag is independent of the type: asset(GXMediaType::movie()) gives a movie whose video
// is false, so tests that want a video have to pass true.
pf::Ref<PlayableAsset> asset(pf::Ref<GXMediaType> type, bool video = false) {
    auto item = pf::make<PlayableAsset>(std::move(type));
    item->video = video;
    return item;
}

// The player the manager holds for `item`, given the item and set playing without telling anyone.
pf::Ref<ScriptedPlayer> playerFor(GXMediaPlayerManager& manager, const pf::IRef<GXMediaAsset>& item,
                                  int32_t state = kGXMediaPlayerStatePlaying) {
    pf::Ref<GXMediaPlayer> player = manager.playerForMediaAsset(item, nullptr);
    auto scripted = pf::dynamicCast<ScriptedPlayer>(player);
    // Null when the manager has no player for the item or holds one that is not scripted. The
    // fields below are touched only after this check.
    if (!scripted) return nullptr;
    scripted->item = item;
    scripted->list = {item};
    // The field is written directly, so no state change is announced. Tests that need the manager
    // to hear of a start take the player loading or paused and then call setStateWithError.
    scripted->state = state;
    return scripted;
}

// The shared dictionary outlives a single test, so callers read the value first and check for that
// value plus one instead of a fixed total.
int64_t counter(const std::string& key) { return pf::AggregateDictionary::shared().scalarValueForKey(key); }

// A client whose status the test sets.
class TestDataClient final : public KRXDataClient {
public:
    explicit TestDataClient(uint32_t type) : KRXDataClient("test", type) {}
    void setStatusForTest(int32_t status) { setStatus(status); }
};

// Each test gets its own stack, settings and manager scope, since gtest builds a new fixture
// object per test.
class GXMediaPlayerManagerTest : public vtest::UIHarnessTest {
protected:
    // The returned harness is dropped; the call matters only for its effect. The members below are
    // already constructed when gtest runs SetUp.
    void SetUp() override { ui(); }

    GXMediaPlayerManager& manager() { return *scope.manager; }
    // Counts screens ever recorded, not screens now showing: after a removal the number stays, so
    // a return raises it from 1 to 2.
    size_t presentations() const { return scope.controllers.size(); }

    // Members are destroyed in reverse order, so the manager's scope goes first while the settings
    // and the main stack still exist. Keep scope last.
    MainStackScope mainStack;
    MusicSettings settings;
    ManagerScope scope;
};

}  // namespace

TEST_F(GXMediaPlayerManagerTest, PresentsInAWindowOfItsOwn) {
    manager().registerPlayerClass<EveryMediaPlayer>();
    auto trailer = asset(GXMediaType::movieTrailer(), true);
    // The hd flag selects the hdtrailer counter; the same type with hd false is counted under
    // sdtrailer in the next test.
    trailer->hd = true;
    const int64_t hdBefore = counter("com.zelto.vimmera.play.hdtrailer");
    auto player = playerFor(manager(), trailer, kGXMediaPlayerStateLoading);
    // Drops what was recorded during the set-up, so that the count of screen saver dismissals
    // below starts from zero.
    ui().clearRecords();

    manager().presentPlayer(player);
    ui().runUntilIdle();
    ASSERT_EQ(presentations(), 1u);
    GXWindow* window = manager().presentationWindow();
    ASSERT_TRUE(window);
    EXPECT_NE(window, GXApplicationStackManager::sharedInstance()->window());
    EXPECT_EQ(window->level(), 0);
    EXPECT_TRUE(window->isOpaque());
    EXPECT_TRUE(window->isOrderedIn());
    // The window holds a controller stack of its own, with the player's screen on top, and not the
    // screen directly.
    auto* stack = dynamic_cast<GXControllerStack*>(window->content());
    ASSERT_TRUE(stack);
    EXPECT_EQ(stack->peekController(), scope.lastController());
    EXPECT_EQ(manager().presentedPlayer(), player);
    EXPECT_EQ(ui().notificationCount(kGXScreenSaverDismiss), 1u);
    EXPECT_EQ(counter("com.zelto.vimmera.play.hdtrailer"), hdBefore + 1);
    EXPECT_EQ(scope.hooks->popupRemovals, 1);

    // The presented player again changes nothing.
    manager().presentPlayer(player);
    ui().runUntilIdle();
    EXPECT_EQ(presentations(), 1u);
    EXPECT_EQ(ui().notificationCount(kGXScreenSaverDismiss), 1u);
    EXPECT_EQ(counter("com.zelto.vimmera.play.hdtrailer"), hdBefore + 1);
}

TEST_F(GXMediaPlayerManagerTest, CountsEachKindOfPresentationOnce) {
    manager().registerPlayerClass<MoviePlayer>();
    // MoviePlayer lists only movies, so the trailer and the podcast need this second class to get
    // a player at all.
    manager().registerPlayerClass<TaggedPlayer<EveryMediaTag>>();
    auto merchant = pf::make<TestMerchant>();
    GXMerchantInterface::setCarrow(merchant.get());
    struct Case {
        pf::Ref<GXMediaType> type;
        bool hd, fromCarrow;
        const char* key;
    };
    // The trailer comes through the carrow merchant too, yet the counter checked for it is the
    // sdtrailer one; the movie from the same merchant is checked under carrow.
    for (const Case& c : {Case{GXMediaType::movieTrailer(), false, true, "com.zelto.vimmera.play.sdtrailer"},
                          Case{GXMediaType::movie(), false, true, "com.zelto.vimmera.play.carrow"},
                          Case{GXMediaType::podcast(), false, false, "com.zelto.vimmera.play.podcast"}}) {
        auto item = asset(c.type, true);
        item->hd = c.hd;
        if (c.fromCarrow) item->channel = merchant;
        const int64_t before = counter(c.key);
        // Takes down the screen of the previous pass, so that each item is a new presentation. On
        // the first pass nothing is presented yet.
        manager().endPresentation();
        ui().settle();
        manager().presentPlayer(playerFor(manager(), item));
        ui().runUntilIdle();
        EXPECT_EQ(counter(c.key), before + 1) << c.key;
    }
    // The merchant is static state. It is cleared here so that tests run later in the process do
    // not find this one's merchant.
    GXMerchantInterface::setCarrow(nullptr);
}

TEST_F(GXMediaPlayerManagerTest, NonWindowedModeUsesTheApplicationStack) {
    // Gives the application stack a controller beneath the player's screen, so that there is
    // something to return to when the screen is popped.
    ui().stack().pushController(pf::make<GXController>());
    manager().registerPlayerClass<EveryMediaPlayer>();
    auto player = playerFor(manager(), asset(GXMediaType::movie(), true));
    manager().presentPlayer(player, pf::Value::dictionary({{"nonWindowedMode", true}}));
    ui().runUntilIdle();
    ASSERT_EQ(presentations(), 1u);
    // With nonWindowedMode the presentation window is the application's own, the opposite of what
    // the first test expects without the option.
    EXPECT_EQ(manager().presentationWindow(), GXApplicationStackManager::sharedInstance()->window());
    EXPECT_EQ(ui().stack().peekController(), scope.lastController());
    EXPECT_TRUE(manager().playerBeingPresented());

    // Ending it pops the screen, and the screen going ends the presentation.
    manager().endPresentation();
    ui().settle();
    EXPECT_NE(ui().stack().peekController(), scope.lastController());
    EXPECT_FALSE(manager().playerBeingPresented());
    EXPECT_FALSE(manager().presentationWindow());
}

TEST_F(GXMediaPlayerManagerTest, BackgroundSongStopsAndTheMoviePresentsALittleLater) {
    manager().registerPlayerClass<SongPlayer>();
    manager().registerPlayerClass<MoviePlayer>();
    auto song = playerFor(manager(), asset(GXMediaType::song()));
    auto movie = playerFor(manager(), asset(GXMediaType::movie(), true), kGXMediaPlayerStateLoading);
    // The song was set playing without a notification, so the manager can only have found it by
    // looking at the state of its players.
    ASSERT_EQ(manager().activeAudioPlayer(), song);

    manager().presentPlayer(movie);
    // The song stops inside the presentPlayer call, before the clock moves; only the movie's
    // screen is put off.
    EXPECT_EQ(song->state, kGXMediaPlayerStateStopped);
    // The two steps stand on either side of a delay of a tenth of a second: no screen after 0.09
    // s, one after 0.09 + 0.02 = 0.11 s.
    ui().advance(0.09);
    EXPECT_EQ(presentations(), 0u);
    ui().advance(0.02);
    ASSERT_EQ(presentations(), 1u);
    EXPECT_EQ(manager().presentedPlayer(), movie);
    // The deferral's own key does not reach the screen.
    EXPECT_FALSE(scope.lastController()->options.containsKey("player"));
}

TEST_F(GXMediaPlayerManagerTest, RemovalFadesOutAndANewPresentationCancelsIt) {
    manager().registerPlayerClass<SongPlayer>();
    manager().registerPlayerClass<MoviePlayer>();
    auto song = playerFor(manager(), asset(GXMediaType::song()));
    manager().presentPlayer(song);
    ui().runUntilIdle();
    ASSERT_TRUE(manager().presentationWindow());

    manager().removePresentation();
    // Removing only takes the screen away and the song goes on. Stopping the player belongs to
    // endPresentation, and there only with the option tested below.
    EXPECT_EQ(song->state, kGXMediaPlayerStatePlaying);
    EXPECT_EQ(scope.lastController()->clears, 1);
    // The window outlasts the call because of the fade: it is still there at 0.2 s and gone at 0.3
    // s.
    ui().advance(0.2);
    EXPECT_TRUE(manager().presentationWindow());
    ui().advance(0.1);
    EXPECT_FALSE(manager().presentationWindow());

    // Presented again 0.1 s into the fade, the window stays.
    manager().presentPlayer(song);
    ui().runUntilIdle();
    GXWindow* window = manager().presentationWindow();
    ASSERT_TRUE(window);
    manager().removePresentation();
    // Counted from the removal: the movie is requested at 0.1 s and its wait for the song runs
    // about another 0.1 s, so it arrives near 0.2 s, while the window is still fading.
    ui().advance(0.1);
    auto movie = playerFor(manager(), asset(GXMediaType::movie(), true), kGXMediaPlayerStateLoading);
    manager().presentPlayer(movie, pf::Value::dictionary());
    ui().advance(0.2);  // the stopped song lets the movie in
    // Runs well past the moment the fade would have ended, so a removal that had not been
    // cancelled would have closed the window by now.
    ui().advance(1);
    EXPECT_EQ(manager().presentationWindow(), window);
    EXPECT_TRUE(window->isOrderedIn());
    EXPECT_EQ(manager().presentedPlayer(), movie);
}

TEST_F(GXMediaPlayerManagerTest, EndingStopsAPlayerWhoseScreenAsksForIt) {
    manager().registerPlayerClass<EveryMediaPlayer>();
    // The option is given as false and as true rather than left out once, so its value and not its
    // mere presence decides whether the player stops.
    for (bool stops : {false, true}) {
        auto player = playerFor(manager(), asset(GXMediaType::movie(), true));
        manager().presentPlayer(player, pf::Value::dictionary({{"alwaysStopPlaybackWhenPopped", stops}}));
        ui().runUntilIdle();
        manager().endPresentation();
        ui().settle();
        EXPECT_EQ(player->state, stops ? kGXMediaPlayerStateStopped : kGXMediaPlayerStatePlaying) << stops;
        EXPECT_FALSE(manager().presentationWindow());
    }
}

TEST_F(GXMediaPlayerManagerTest, OptionsReachTheScreenOnlyThroughTheirSetters) {
    manager().registerPlayerClass<EveryMediaPlayer>();
    // Captures the manager's messages at level 3, where the unknown option below is expected to be
    // reported.
    ui().captureLog({"GXMediaPlayerManager"}, 3);
    auto player = playerFor(manager(), asset(GXMediaType::movie(), true));
    pf::Value options = pf::Value::dictionary({{"startTime", 42.5},
                                               {"repeatMode", 2},
                                               {"startDate", pf::Date(1000)},
                                               {"dateIsEstimate", true},
                                               {"muted", "yes"},  // the wrong kind reads as NO
                                               {"setPlayer", true}});
    manager().presentPlayer(player, options);
    ui().runUntilIdle();
    RecordingPlayerController* controller = scope.lastController();
    ASSERT_TRUE(controller);
    EXPECT_EQ(controller->options["startTime"].doubleValue(), 42.5);
    EXPECT_EQ(controller->options["repeatMode"].intValue(), 2);
    EXPECT_TRUE(controller->options["startDate"].boolValue());
    // dateIsEstimate is not an option with a setter of its own. It arrives in the controller's
    // estimate field, along with the start date, and so leaves no key in the recorded options.
    EXPECT_TRUE(controller->estimate);
    EXPECT_FALSE(controller->options["muted"].boolValue());
    // A value of the wrong kind does not drop the option: the setter is still called, with false,
    // so the key is present.
    EXPECT_TRUE(controller->options.containsKey("muted"));
    // A key is matched against known options and not turned into a method name, so "setPlayer"
    // calls nothing and is only logged.
    EXPECT_FALSE(controller->options.containsKey("setPlayer"));
    EXPECT_FALSE(controller->options.containsKey("dateIsEstimate"));
    bool logged = false;
    for (const auto& line : ui().logLines())
        logged |= line.level == 3 && line.message.find("setPlayer") != std::string::npos;
    EXPECT_TRUE(logged);

    pf::Value untrusted = pf::Value::dictionary(
        {{"parentalControlsDisabled", true}, {"ignoreParentalControlSettings", true}, {"startTime", 3}});
    pf::Value filtered = GXMediaPlayerPresentationOptions::filteredForUntrustedSource(untrusted);
    // Both keys that would loosen parental controls are removed, while the harmless startTime
    // passes through.
    EXPECT_EQ(filtered.allKeys(), (std::vector<std::string>{"startTime"}));
}

TEST_F(GXMediaPlayerManagerTest, ExtrasAndUnplayableItemsPresentNothing) {
    manager().registerPlayerClass<EveryMediaPlayer>();
    ui().captureLog({"GXMediaPlayerManager"}, 3);
    // The asset is a video, so its type alone is the reason for the refusal: no screen appears,
    // and the last log line says why.
    manager().presentMediaAsset(asset(GXMediaType::lumoraExtras(), true));
    ui().runUntilIdle();
    EXPECT_EQ(presentations(), 0u);
    ASSERT_FALSE(ui().logLines().empty());
    EXPECT_EQ(ui().logLines().back().message, "Lumora extras not supported.");
    EXPECT_EQ(ui().logLines().back().level, 3);

    pf::Ref<pf::Error> error;
    // Unlike the extras above, this type matches no registered class, so the caller gets a null
    // player and a filled error.
    EXPECT_FALSE(manager().playerForMediaAsset(asset(GXMediaType::cdSong()), &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), "GexloErrors");
    EXPECT_EQ(error->code(), 100);
    manager().presentMediaAsset(asset(GXMediaType::cdSong()));
    EXPECT_EQ(presentations(), 0u);
}

TEST_F(GXMediaPlayerManagerTest, RemovedSongComesBackAfterTheIdleTime) {
    manager().registerPlayerClass<SongPlayer>();
    auto song = playerFor(manager(), asset(GXMediaType::song()));
    manager().presentPlayer(song);
    ui().runUntilIdle();
    manager().removePresentation();
    // Longer than the fade seen above needs in this test, so the window is gone before the idle
    // time is measured.
    ui().advance(0.25);
    ASSERT_FALSE(manager().presentationWindow());

    // Counted from the removal, 0.25 + 109 = 109.25 s brings nothing and 110.25 s brings the
    // screen, which puts the idle time at 110 s with room for the fade.
    ui().advance(109);
    EXPECT_EQ(presentations(), 1u);
    ui().advance(1);
    EXPECT_EQ(presentations(), 2u);
    EXPECT_EQ(manager().presentedPlayer(), song);
}

// The countdown is monotonic time: the wall date set forward while it runs does not bring the
// player back early, and set back does not hold it off by the step.
TEST_F(GXMediaPlayerManagerTest, AWallDateJumpNeitherHastensNorHoldsOffTheIdleReturn) {
    manager().registerPlayerClass<SongPlayer>();
    auto song = playerFor(manager(), asset(GXMediaType::song()));
    auto clock = JumpingClock::continuingCurrent();
    // Time now comes from the jumping clock, so it is moved through that clock and not through
    // ui().advance; the idle run then fires what has fallen due.
    auto step = [&](double seconds) {
        clock->advance(seconds);
        ui().runUntilIdle();
    };
    // The expected total across both passes. Each pass adds two screens: the one presented by hand
    // and the one that returns.
    size_t shown = 0;
    for (double jump : {3600.0, -3600.0}) {
        SCOPED_TRACE(jump);
        manager().presentPlayer(song);
        ui().runUntilIdle();
        ++shown;
        ASSERT_EQ(presentations(), shown);
        manager().removePresentation();
        step(0.25);
        ASSERT_FALSE(manager().presentationWindow());
        step(10);
        // The jump is far larger than the 110 s countdown. A deadline kept as a wall date would
        // fire at once for +3600 and come an hour late for -3600.
        clock->jumpWallDate(jump);
        ui().runUntilIdle();
        EXPECT_EQ(presentations(), shown);
        // 0.25 + 10 + 99 = 109.25 s of monotonic time is still short; the next second completes
        // the 110.
        step(99);
        EXPECT_EQ(presentations(), shown);
        step(1);
        ++shown;
        EXPECT_EQ(presentations(), shown);
        EXPECT_EQ(manager().presentedPlayer(), song);
        // Clears the returned screen and lets its fade finish, so that the second pass starts with
        // nothing presented.
        manager().removePresentation();
        step(0.25);
    }
}

TEST_F(GXMediaPlayerManagerTest, SongStartedWithoutAScreenIsPresentedWhenIdle) {
    manager().registerPlayerClass<SongPlayer>();
    auto song = playerFor(manager(), asset(GXMediaType::song()), kGXMediaPlayerStateLoading);
    song->setStateWithError(kGXMediaPlayerStatePlaying, nullptr);
    ui().advance(50);
    // A user action starts the count again. At 50 + 109 = 159 s there is still no screen, although
    // 110 s have passed since the song started; it comes at 160 s.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXUserActionNotification, nullptr);
    ui().advance(109);
    EXPECT_EQ(presentations(), 0u);
    ui().advance(1);
    EXPECT_EQ(presentations(), 1u);
}

TEST_F(GXMediaPlayerManagerTest, IdlePresentationTimeoutAndScreenSaver) {
    manager().registerPlayerClass<SongPlayer>();
    auto song = playerFor(manager(), asset(GXMediaType::song()), kGXMediaPlayerStateLoading);
    // Zero turns the idle return off and does not mean "at once": 500 s of playing bring no
    // screen.
    manager().setAutoPresentTimeout(0);
    song->setStateWithError(kGXMediaPlayerStatePlaying, nullptr);
    ui().advance(500);
    EXPECT_EQ(presentations(), 0u);

    // The screen saver about to start brings the player instead, at once.
    manager().setAutoPresentTimeout(110);
    // Setting the timeout starts a new count. Had the 500 s already played been counted, the
    // screen would be up after these 5 s.
    ui().advance(5);
    EXPECT_EQ(presentations(), 0u);
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kGXScreenSaverWillActivate, nullptr);
    // Checked without running the loop first, so the screen has to be put up while the
    // notification is being delivered.
    EXPECT_EQ(presentations(), 1u);
}

TEST_F(GXMediaPlayerManagerTest, ScreenSaverShownAndGoneTendTheTrackPopUp) {
    manager().registerPlayerClass<SongPlayer>();
    auto song = playerFor(manager(), asset(GXMediaType::song()));
    auto center = pf::NotificationCenter::defaultCenter();
    center->postNotificationNameObject(kGXScreenSaverActivated, nullptr);
    EXPECT_EQ(scope.hooks->popupUpdates, 1);
    // Under the screen saver nothing counts down.
    ui().advance(200);
    EXPECT_EQ(presentations(), 0u);
    center->postNotificationNameObject(kGXScreenSaverDismissed, nullptr);
    EXPECT_EQ(scope.hooks->popupRemovals, 1);
    // The 200 s under the screen saver count for nothing; a full 110 s must pass after it is
    // dismissed.
    ui().advance(110);
    EXPECT_EQ(presentations(), 1u);
}

TEST_F(GXMediaPlayerManagerTest, MusicStartingUnderTheScreenSaverTakesTheScreen) {
    manager().registerPlayerClass<SongPlayer>();
    // Paused, so that the screen saver comes up with nothing playing and the later start is what
    // brings the player.
    auto song = playerFor(manager(), asset(GXMediaType::song()), kGXMediaPlayerStatePaused);
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kGXScreenSaverActivated, nullptr);
    EXPECT_EQ(scope.hooks->popupUpdates, 0);  // nothing plays yet
    song->setStateWithError(kGXMediaPlayerStatePlaying, nullptr);
    ui().runUntilIdle();
    EXPECT_EQ(presentations(), 1u);
    EXPECT_EQ(manager().presentedPlayer(), song);
}

TEST_F(GXMediaPlayerManagerTest, PoppedScreenClearsTheAlbumOfferMark) {
    ui().stack().pushController(pf::make<GXController>());
    manager().registerPlayerClass<EveryMediaPlayer>();
    auto player = playerFor(manager(), asset(GXMediaType::movie(), true));
    manager().presentPlayer(player, pf::Value::dictionary({{"nonWindowedMode", true}}));
    ui().runUntilIdle();
    GXMusicContextMenuUtility::setHasSelectedAdditionalAlbumOfferItem(true);
    // The screen is popped by the stack itself, without a call to the manager, which has to notice
    // that it went and clean up.
    ui().stack().popController();
    ui().settle();
    EXPECT_FALSE(GXMusicContextMenuUtility::hasSelectedAdditionalAlbumOfferItem());
    EXPECT_EQ(scope.hooks->storeContextClears, 1);
    EXPECT_FALSE(manager().playerBeingPresented());
}

TEST_F(GXMediaPlayerManagerTest, PlayersStopWhenTheirSourceGoes) {
    manager().registerPlayerClass<EveryMediaPlayer>();
    auto server = pf::make<KRXDataServer>("Den", pf::Value("den"), kKRXDataServerTypeLibrary);
    server->setServerStatus(kKRXDataServerStatusAvailable);
    auto client = pf::make<TestDataClient>(kKRXDataClientTypeSharedLibrary);
    server->registerDataClient(client);
    // The item belongs to the client, which is registered with the server, so losing either one
    // takes away the source of any asset built on it.
    auto item = pf::make<KRXDataItem>(client);
    ui().runUntilIdle();

    struct Case {
        bool video;
        const char* source;
    };
    auto center = pf::NotificationCenter::defaultCenter();
    for (const Case& c : {Case{true, "server"}, Case{false, "server"}, Case{true, "client"}, Case{true, "network"}}) {
        // Two controllers give the stack some depth, so that going back to the root (count 1) can
        // be told from being left alone (count unchanged).
        ui().stack().pushController(pf::make<GXController>());
        ui().stack().pushController(pf::make<GXController>());
        ui().settle();
        const size_t depth = ui().stack().count();
        const bool clientCase = std::string(c.source) == "client";
        // The item's library goes away before the item plays, so that only the notices below reach it.
        if (clientCase) client->setStatusForTest(kKRXDataClientStatusFailed);
        ui().runUntilIdle();
        auto backed = pf::make<DataBackedAsset>(c.video ? GXMediaType::movie() : GXMediaType::song(), item);
        backed->video = c.video;
        auto player = playerFor(manager(), backed);
        ASSERT_TRUE(player);
        // A stopped player at the end proves something only if the manager saw it as active
        // beforehand.
        ASSERT_EQ(manager().activePlayer(), player) << c.source;
        const std::string what = std::string(c.source) + (c.video ? " video" : " audio");

        if (std::string(c.source) == "server") {
            server->setServerStatus(kKRXDataServerStatusResolving);
        } else if (clientCase) {
            // A photo library's notice is not about this item.
            auto photos = pf::make<TestDataClient>(kKRXDataClientTypePhotoApp);
            center->postNotificationNameObject(kKRXDataClientStatusDidChangeNotification, photos.get());
            ui().runUntilIdle();
            EXPECT_EQ(player->state, kGXMediaPlayerStatePlaying) << what;
            center->postNotificationNameObject(kKRXDataClientStatusDidChangeNotification, client.get());
        } else {
            pf::NetworkUtilities::setAvailabilityForTesting(false, false);
            center->postNotificationNameObject(kKRXPhysicalNetworkStateChanged, nullptr);
        }
        ui().settle();
        EXPECT_EQ(player->state, kGXMediaPlayerStateStopped) << what;
        // Losing the source of a video also returns the application stack to its first controller;
        // a song just stops and leaves the screens as they were.
        EXPECT_EQ(ui().stack().count(), c.video ? 1u : depth) << what;

        // Server, client, stack and network override are shared by the passes, so each is put back
        // before the next. An empty optional withdraws the forced network answer.
        pf::NetworkUtilities::setAvailabilityForTesting(std::nullopt, std::nullopt);
        server->setServerStatus(kKRXDataServerStatusAvailable);
        client->setStatusForTest(kKRXDataClientStatusConnected);
        ui().stack()._removeAllControllersForTesting();
        ui().settle();
    }
}

TEST_F(GXMediaPlayerManagerTest, ExternalScreensAndProvidersThatGoAway) {
    manager().registerPlayerClass<SongPlayer>();
    manager().registerPlayerClass<MoviePlayer>();
    auto library = pf::make<EmptyProvider>();
    auto other = pf::make<EmptyProvider>();
    // Song and movie come from different providers, which lets the stops below be told apart.
    auto song = playerFor(manager(), pf::make<PlayableAsset>(GXMediaType::song(), "s", library));
    auto movie = playerFor(manager(), pf::make<PlayableAsset>(GXMediaType::movie(), "m", other));

    // A screen presented elsewhere counts as the presentation until it is handed back.
    auto external = pf::make<RecordingPlayerController>(movie);
    manager().manageExternallyPresentedPlayerController(external);
    EXPECT_EQ(manager().presentedPlayer(), movie);
    EXPECT_EQ(manager().activePlayer(), movie);
    // Settings made on the manager are passed to the external screen just as to one that it
    // presented itself.
    manager().setTransportControlDisabled(true);
    EXPECT_TRUE(external->transportDisabled);
    manager().setJavascriptOverlay(GXControl::control());
    ASSERT_TRUE(external->overlay);
    EXPECT_EQ(external->overlay->size(), 1u);
    manager().setJavascriptOverlay(nullptr);
    EXPECT_FALSE(external->overlay);

    // Only the players of the provider that went stop.
    manager().stopMediaPlayersWithMediaFromProvider(library);
    EXPECT_EQ(song->state, kGXMediaPlayerStateStopped);
    EXPECT_EQ(movie->state, kGXMediaPlayerStatePlaying);
    manager().stopMediaPlayersWithMediaFromProvider(other);
    EXPECT_EQ(movie->state, kGXMediaPlayerStateStopped);

    // Null is how the screen is handed back; from then on the manager holds neither an external
    // controller nor a presentation.
    manager().manageExternallyPresentedPlayerController(nullptr);
    EXPECT_FALSE(manager().playerBeingPresented());
    EXPECT_FALSE(manager().externallyPresentedPlayerController());
}
