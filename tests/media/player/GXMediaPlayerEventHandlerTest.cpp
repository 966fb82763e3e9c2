/*
 * Drives a player event handler with made-up remote, touch and volume events and checks what it
 * does to a scripted player. The helpers build a player in a chosen state, wrap it in a handler
 * and send events; the boolean that comes back says whether the event was consumed. The player
 * records state changes, item steps and chapter steps, so a test can check the path taken as well
 * as the final state. Time-dependent behaviour is moved along with ui().advance, which makes the
 * order of events and advances part of each test.
 */
#include "media/player/GXMediaPlayerEventHandler.h"

#include "media/model/GXMediaType.h"
#include "platform/graphics/GeometryValue.h"
#include "platform/media/SystemAudioController.h"
#include "ui/core/accessibility/GXSayline.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXStringsTable.h"
#include "platform/base/Error.h"

#include "tests/media/doubles/PlayerDoubles.h"
#include "tests/media/doubles/PostsOf.h"
#include "tests/media/doubles/TestMediaObjects.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "VimmeraBuildPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

namespace {

// Short names keep the tables of expected states below readable; the values are the player's own
// constants.
constexpr int32_t Paused = kGXMediaPlayerStatePaused;
constexpr int32_t Playing = kGXMediaPlayerStatePlaying;
constexpr int32_t FF1 = kGXMediaPlayerStateFastForwardLevel1;
constexpr int32_t FF2 = kGXMediaPlayerStateFastForwardLevel2;
constexpr int32_t FF3 = kGXMediaPlayerStateFastForwardLevel3;
constexpr int32_t REW1 = kGXMediaPlayerStateRewindLevel1;
constexpr int32_t REW2 = kGXMediaPlayerStateRewindLevel2;
constexpr int32_t REW3 = kGXMediaPlayerStateRewindLevel3;

pf::IRef<GXMediaAsset> itemOfType(pf::Ref<GXMediaType> type) {
    auto asset = pf::make<TestAsset>();
    asset->type = std::move(type);
    return asset;
}

// The list holds just the one item, so tests about previous and next tracks must enlarge it. The
// state is written straight to the field, which leaves statesSet empty until the handler itself
// changes something.
pf::Ref<ScriptedPlayer> playerWith(pf::Ref<GXMediaType> type, int32_t state) {
    auto player = pf::make<ScriptedPlayer>();
    player->item = itemOfType(std::move(type));
    player->list = {player->item};
    player->state = state;
    return player;
}

// The event time is fixed at 0, so tests that depend on elapsed time move the harness clock
// instead. The originator matters for play/pause after a shuttle, where a network remote is told
// apart by the value 3.
pf::Ref<GXEvent> event(int32_t action, int32_t value, uint32_t originator = 1, pf::Value dictionary = {}) {
    return GXEvent::eventWithActionValueAtTimeOriginatorEventDictionary(action, value, 0, originator,
                                                                        std::move(dictionary));
}

bool send(GXMediaPlayerEventHandler& handler, int32_t action, int32_t value, uint32_t originator = 1) {
    return handler.gxEventAction(*event(action, value, originator));
}

// Sends a full down and up but returns only the answer to the down. Tests that care whether the
// release was consumed call send twice instead.
bool press(GXMediaPlayerEventHandler& handler, int32_t action) {
    bool down = send(handler, action, kGXEventValueButtonDown);
    send(handler, action, kGXEventValueButtonUp);
    return down;
}

// Packs one finger position into the event dictionary, with y fixed at 100 because these tests
// move sideways only. Start, move and lift differ by action alone; all of them carry the
// button-down value.
bool touch(GXMediaPlayerEventHandler& handler, int32_t action, double x = 0) {
    pf::Value points = pf::Value::array({pf::valueWithPoint({x, 100})});
    return handler.gxEventAction(*event(action, kGXEventValueButtonDown, 1,
                                        pf::Value::dictionary({{"TouchEvent_PositionArray", points}})));
}

// A screen reader that keeps what it was asked to say.
class RecordingSayline final : public GXSayline {
public:
    std::vector<std::string> spoken;

protected:
    void speak(const std::string& text) override { spoken.push_back(text); }
};

class GXMediaPlayerEventHandlerTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override { ui(); }
};

}  // namespace

TEST_F(GXMediaPlayerEventHandlerTest, FastForwardStepsThroughTheLevelsAndBack) {
    auto player = playerWith(GXMediaType::movie(), Playing);
    auto handler = GXMediaPlayerEventHandler::handlerWithPlayer(player);
    // Each press starts from the state the last one left, so the order of the list matters:
    // Playing goes to FF1, FF2 and FF3, and the fourth press wraps round to Playing.
    for (int32_t expected : {FF1, FF2, FF3, Playing}) {
        EXPECT_TRUE(press(*handler, kGXRemoteFastForwardButton));
        EXPECT_EQ(player->state, expected);
    }
    // Held at the top level, it stays there; the unchanged state is not a consumed event.
    player->state = FF3;
    EXPECT_FALSE(send(*handler, kGXRemoteFastForwardButton, kGXEventValueRepeat));
    EXPECT_EQ(player->state, FF3);
    // The left keys step back down, the first level returns to play.
    player->state = FF2;
    EXPECT_TRUE(send(*handler, kGXRemoteLeftButton, kGXEventValueButtonDown));
    EXPECT_EQ(player->state, FF1);
    // During a scan play/pause resumes normal speed instead of pausing, so FF1 becomes Playing.
    EXPECT_TRUE(press(*handler, kGXRemotePlayPauseButton));
    EXPECT_EQ(player->state, Playing);
}

TEST_F(GXMediaPlayerEventHandlerTest, HoldingAtTheFirstLevelDependsOnTheItem) {
    struct Case {
        pf::Ref<GXMediaType> type;
        int32_t expected;
    };
    // Both players start at FF1 and get the same repeat event. The music video must stay at FF1
    // while the movie climbs to FF2, so the item's type alone decides.
    for (const Case& c : {Case{GXMediaType::musicVideo(), FF1}, Case{GXMediaType::movie(), FF2}}) {
        auto player = playerWith(c.type, FF1);
        auto handler = GXMediaPlayerEventHandler::handlerWithPlayer(player);
        send(*handler, kGXRemoteFastForwardButton, kGXEventValueRepeat);
        EXPECT_EQ(player->state, c.expected) << c.type->description();
    }
}

TEST_F(GXMediaPlayerEventHandlerTest, PausedLiveStreamRefusesTrickPlayAndPauseResumes) {
    auto live = playerWith(GXMediaType::liveVideo(), Paused);
    auto handler = GXMediaPlayerEventHandler::handlerWithPlayer(live);
    EXPECT_FALSE(press(*handler, kGXRemoteFastForwardButton));
    EXPECT_EQ(live->state, Paused);
    // An unchanged final state could also come from a change that was undone, so the empty record
    // shows that no state was set at all.
    EXPECT_TRUE(live->statesSet.empty());

    // A recorded item goes to slow motion instead.
    auto movie = playerWith(GXMediaType::movie(), Paused);
    auto movieHandler = GXMediaPlayerEventHandler::handlerWithPlayer(movie);
    EXPECT_TRUE(press(*movieHandler, kGXRemoteFastForwardButton));
    EXPECT_EQ(movie->state, kGXMediaPlayerStateSlowForwardLevel1);

    // The separate pause button acts as a toggle here: pressed on a paused song it starts play,
    // and the press counts as consumed.
    auto paused = playerWith(GXMediaType::song(), Paused);
    auto pausedHandler = GXMediaPlayerEventHandler::handlerWithPlayer(paused);
    EXPECT_TRUE(press(*pausedHandler, kGXRemotePause));
    EXPECT_EQ(paused->state, Playing);
}

TEST_F(GXMediaPlayerEventHandlerTest, RefusedStateChangeIsNotConsumed) {
    auto player = playerWith(GXMediaType::movie(), Playing);
    // The handler must report what the player really did. When the player turns the new state
    // down, fast forward returns false even though the button is one it handles.
    player->refusesStates = true;
    auto handler = GXMediaPlayerEventHandler::handlerWithPlayer(player);
    EXPECT_FALSE(press(*handler, kGXRemoteFastForwardButton));
    EXPECT_FALSE(press(*handler, kGXRemoteMenuButton));
    // A stopped player takes nothing.
    player->state = kGXMediaPlayerStateStopped;
    EXPECT_FALSE(press(*handler, kGXRemotePlay));
}

TEST_F(GXMediaPlayerEventHandlerTest, SkipsStayWithinTheItem) {
    // NaN stands for an unknown duration. Any ordering comparison with NaN is false, so it can't
    // serve as an upper limit by accident.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        int32_t action;
        double elapsed, duration, expected;
    };
    // Ahead adds 30 s and back takes off 10 s. From 580 of 600 the target 610 lies past the end,
    // so the position stays, but with an unknown duration the same skip does reach 610. Back from
    // 4 would give -6 and is held at 0; back from 50 gives 40.
    for (const Case& c : {Case{kGXRemoteSkipAhead, 580, 600, 580},  // 20 s before the end: consumed, no move
                          Case{kGXRemoteSkipAhead, 100, 600, 130}, Case{kGXRemoteSkipAhead, 580, nan, 610},
                          Case{kGXRemoteSkipBack, 4, 600, 0}, Case{kGXRemoteSkipBack, 50, 600, 40}}) {
        auto player = playerWith(GXMediaType::movie(), Playing);
        player->elapsed = c.elapsed;
        player->length = c.duration;
        auto handler = GXMediaPlayerEventHandler::handlerWithPlayer(player);
        EXPECT_TRUE(send(*handler, c.action, kGXEventValueButtonDown)) << c.action << " at " << c.elapsed;
        EXPECT_EQ(player->elapsed, c.expected) << c.action << " at " << c.elapsed;
    }
}

TEST_F(GXMediaPlayerEventHandlerTest, LeftRestartsTheOnlySongOrGoesBack) {
    struct Case {
        double elapsed;
        size_t tracks;
        double expectedElapsed;
        int expectedPrevious;
    };
    // A lone track restarts at 3 s and at 6 s. With three tracks, 6 s is late enough to restart,
    // while 3 s goes to the previous item. In that last case elapsed stays 3 because the scripted
    // player only counts the step and does not rewind.
    for (const Case& c : {Case{3, 1, 0, 0}, Case{6, 1, 0, 0}, Case{6, 3, 0, 0}, Case{3, 3, 3, 1}}) {
        auto player = playerWith(GXMediaType::song(), Playing);
        player->elapsed = c.elapsed;
        // The added entries are the same item again; only the length of the list matters for this
        // choice.
        player->list.resize(c.tracks, player->item);
        auto handler = GXMediaPlayerEventHandler::handlerWithPlayer(player);
        // Down and up are sent separately because both must be consumed, which press would not
        // show for the release.
        EXPECT_TRUE(send(*handler, kGXRemoteLeftButton, kGXEventValueButtonDown));
        EXPECT_TRUE(send(*handler, kGXRemoteLeftButton, kGXEventValueButtonUp));
        EXPECT_EQ(player->elapsed, c.expectedElapsed) << c.elapsed << " s, " << c.tracks << " tracks";
        EXPECT_EQ(player->previousItems, c.expectedPrevious) << c.elapsed << " s, " << c.tracks << " tracks";
    }
    // Right released moves to the next item; a favourite station has none.
    auto song = playerWith(GXMediaType::song(), Playing);
    auto songHandler = GXMediaPlayerEventHandler::handlerWithPlayer(song);
    send(*songHandler, kGXRemoteRightButton, kGXEventValueButtonDown);
    EXPECT_TRUE(send(*songHandler, kGXRemoteRightButton, kGXEventValueButtonUp));
    EXPECT_EQ(song->nextItems, 1);
    auto station = playerWith(GXMediaType::radioStation(), Playing);
    auto stationHandler = GXMediaPlayerEventHandler::handlerWithPlayer(station);
    send(*stationHandler, kGXRemoteRightButton, kGXEventValueButtonDown);
    EXPECT_FALSE(send(*stationHandler, kGXRemoteRightButton, kGXEventValueButtonUp));
}

TEST_F(GXMediaPlayerEventHandlerTest, ShuttlePassesTheLevelsAndReturnsOnLift) {
    auto player = playerWith(GXMediaType::movie(), Playing);
    auto handler = GXMediaPlayerEventHandler::handlerWithPlayer(player);
    touch(*handler, kGXRemoteTouchStart, 270);
    touch(*handler, kGXRemoteTouchMove, 290);
    // Start and move alone change nothing, even with the finger already far to the right. The
    // shuttle begins when the swipe is declared invalid.
    EXPECT_TRUE(player->statesSet.empty());
    touch(*handler, kGXRemoteTouchSwipeInvalidated, 290);
    // The player is taken through each level in turn, not straight to FF3, so the record holds
    // three entries. Lifting the finger adds a fourth, the return to Playing.
    EXPECT_EQ(player->statesSet, (std::vector<int32_t>{FF1, FF2, FF3}));
    touch(*handler, kGXRemoteTouchEnd);
    EXPECT_EQ(player->state, Playing);
    EXPECT_EQ(player->statesSet.size(), 4u);
}

TEST_F(GXMediaPlayerEventHandlerTest, NetworkPlayPauseRightAfterAShuttleIsSwallowed) {
    auto player = playerWith(GXMediaType::movie(), Playing);
    auto handler = GXMediaPlayerEventHandler::handlerWithPlayer(player);
    touch(*handler, kGXRemoteTouchStart, 270);
    touch(*handler, kGXRemoteTouchMove, 290);
    touch(*handler, kGXRemoteTouchSwipeInvalidated, 290);
    touch(*handler, kGXRemoteTouchEnd);
    // The lift of a network remote's finger arrives as play/pause just after the shuttle.
    ui().advance(0.4);
    // The event is 0.4 s after the lift and comes from originator 3. It is consumed so that nobody
    // else acts on it, yet the player keeps playing.
    EXPECT_TRUE(send(*handler, kGXRemotePlayPauseButton, kGXEventValueButtonDown, 3));
    EXPECT_EQ(player->state, Playing);
    ui().advance(0.2);
    // Now 0.6 s have passed since the lift, so the same event counts as a real press and pauses.
    // The swallowed event must not have extended the wait.
    EXPECT_TRUE(send(*handler, kGXRemotePlayPauseButton, kGXEventValueButtonDown, 3));
    EXPECT_EQ(player->state, Paused);
}

TEST_F(GXMediaPlayerEventHandlerTest, ShuttleSpeedZonesFollowTheFinger) {
    struct Case {
        double start, to;
        int64_t speed;
        int32_t state;
    };
    // The speed depends on where the finger is, not on how far it went: 100 to 184 is a long
    // travel but gives 0, and one unit more gives 1. On the left, 41 is still -2 and 40 is -3.
    // These pairs pin the edges, so moving a zone by one unit breaks a case.
    for (const Case& c : {Case{200, 40, -3, REW3}, Case{200, 41, -2, REW2}, Case{100, 184, 0, Playing},
                          Case{100, 185, 1, FF1}, Case{100, 281, 3, FF3}}) {
        auto player = playerWith(GXMediaType::movie(), Playing);
        auto handler = GXMediaPlayerEventHandler::handlerWithPlayer(player);
        touch(*handler, kGXRemoteTouchStart, c.start);
        touch(*handler, kGXRemoteTouchMove, c.to);
        touch(*handler, kGXRemoteTouchSwipeInvalidated, c.to);
        EXPECT_EQ(handler->shuttleSpeed(), c.speed) << c.to;
        EXPECT_EQ(player->state, c.state) << c.to;
    }

    // The speed only moves the way the finger moves: a finger drawn back left over zone 3 does
    // not raise it, a finger moving left lowers it.
    auto player = playerWith(GXMediaType::movie(), Playing);
    auto handler = GXMediaPlayerEventHandler::handlerWithPlayer(player);
    // The last move before the shuttle begins runs left, from 310 to 300, so the speed stays 0
    // although 300 lies in zone 3. Going on to 250 is leftward too and raises nothing.
    touch(*handler, kGXRemoteTouchStart, 0);
    touch(*handler, kGXRemoteTouchMove, 310);
    touch(*handler, kGXRemoteTouchMove, 300);
    touch(*handler, kGXRemoteTouchSwipeInvalidated, 300);
    EXPECT_EQ(handler->shuttleSpeed(), 0);
    touch(*handler, kGXRemoteTouchMove, 250);
    EXPECT_EQ(handler->shuttleSpeed(), 0);
    // The first move to the right takes the speed of its zone, 2. Back at 250 the finger is still
    // in zone 2, so nothing drops until 200, which lies in zone 1.
    touch(*handler, kGXRemoteTouchMove, 260);
    EXPECT_EQ(handler->shuttleSpeed(), 2);
    touch(*handler, kGXRemoteTouchMove, 250);
    EXPECT_EQ(handler->shuttleSpeed(), 2);
    touch(*handler, kGXRemoteTouchMove, 200);
    EXPECT_EQ(handler->shuttleSpeed(), 1);
    EXPECT_EQ(player->state, FF1);

    // A short travel never starts a shuttle.
    auto still = playerWith(GXMediaType::movie(), Playing);
    auto stillHandler = GXMediaPlayerEventHandler::handlerWithPlayer(still);
    touch(*stillHandler, kGXRemoteTouchStart, 150);
    touch(*stillHandler, kGXRemoteTouchMove, 161);
    touch(*stillHandler, kGXRemoteTouchSwipeInvalidated, 161);
    EXPECT_TRUE(still->statesSet.empty());
}

TEST_F(GXMediaPlayerEventHandlerTest, ChapterSkipModeWalksTheGroupsAndTimesOut) {
    auto player = playerWith(GXMediaType::movie(), Playing);
    player->visual = true;
    player->groups = 2;
    player->elapsed = 12.7;
    auto handler = GXMediaPlayerEventHandler::handlerWithPlayer(player);
    // Only this handler's notices count: an earlier test's handler lives on while its chapter
    // time-out is pending (the timer holds it).
    PostsOf shows(GXMediaPlayerEventShowChapterMarkers, handler.get());
    PostsOf hides(GXMediaPlayerEventHideChapterMarkers, handler.get());

    EXPECT_TRUE(press(*handler, kGXRemoteDownButton));
    EXPECT_TRUE(handler->showingChapterMarks());
    // The mark is the elapsed time cut to whole seconds, so 12.7 gives 12, not 13.
    EXPECT_EQ(player->mark, 12);
    EXPECT_EQ(player->groupIndex, 0);
    EXPECT_EQ(shows.count(), 1u);

    EXPECT_TRUE(press(*handler, kGXRemoteDownButton));
    // With two groups the presses run: show group 0, show group 1, leave the mode. The change of
    // group posts the show notice again, which is why the count reaches 2 without a hide between.
    EXPECT_EQ(player->groupIndex, 1);
    EXPECT_EQ(shows.count(), 2u);

    EXPECT_TRUE(press(*handler, kGXRemoteDownButton));
    EXPECT_FALSE(handler->showingChapterMarks());
    EXPECT_EQ(hides.count(), 1u);
    // Leaving the mode clears the mark as well, so the old position does not linger.
    EXPECT_EQ(player->mark, 0);

    // Left alone, the mode ends after the on-screen display's medium time-out; a press restarts it.
    press(*handler, kGXRemoteDownButton);
    ui().advance(10);
    EXPECT_TRUE(press(*handler, kGXRemoteRightButton));
    EXPECT_EQ(player->nextChapters, 1);
    // This is 24.9 s after the mode began but only 14.9 s after the right press, so the marks
    // still show only if the press restarted the timer. The next 0.2 s carry it past the limit,
    // which puts the time-out at about 15 s.
    ui().advance(14.9);
    EXPECT_TRUE(handler->showingChapterMarks());
    ui().advance(0.2);
    EXPECT_FALSE(handler->showingChapterMarks());
    EXPECT_EQ(hides.count(), 2u);

    // Menu stays with the owner.
    press(*handler, kGXRemoteDownButton);
    EXPECT_FALSE(press(*handler, kGXRemoteMenuButton));

    // Audio has no chapter marks to show.
    auto song = playerWith(GXMediaType::song(), Playing);
    // The song is given chapters so that the refusal can't be put down to there being none.
    song->chapterTotal = 3;
    auto songHandler = GXMediaPlayerEventHandler::handlerWithPlayer(song);
    EXPECT_FALSE(press(*songHandler, kGXRemoteDownButton));
}

TEST_F(GXMediaPlayerEventHandlerTest, ScreenReaderHearsTheNewLevel) {
    auto sayline = pf::make<RecordingSayline>();
    sayline->setEnabled(true);
    // The shared reader is process-wide, so it is set before the first press and cleared at the
    // end; otherwise later tests would go on speaking into this recorder.
    GXSayline::setShared(sayline);
    auto player = playerWith(GXMediaType::movie(), Playing);
    auto handler = GXMediaPlayerEventHandler::handlerWithPlayer(player);
    press(*handler, kGXRemoteFastForwardButton);
    press(*handler, kGXRemoteFastForwardButton);
    press(*handler, kGXRemoteFastForwardButton);
    press(*handler, kGXRemoteFastForwardButton);
    // Playing again says nothing.
    EXPECT_EQ(sayline->spoken, (std::vector<std::string>{"fastForward1", "fastForward2", "fastForward3"}));
    GXSayline::setShared(nullptr);
}

TEST_F(GXMediaPlayerEventHandlerTest, VolumeAtTheEndOfTheRangeShowsTheOverlay) {
    ManagerScope scope;
    MusicSettings settings;
    auto audio = pf::make<pf::SystemAudioController>();
    pf::SystemAudioController::setShared(audio);
    auto player = playerWith(GXMediaType::song(), Playing);
    auto handler = GXMediaPlayerEventHandler::handlerWithPlayer(player);

    audio->setVolumeForCategory(0.5f, "MediaPlayback");
    EXPECT_TRUE(handler->performVolumeUpAction(*event(kGXRemoteVolumeUp, kGXEventValueButtonDown)));
    // One step is a sixteenth of the range: 0.5 plus 0.0625 gives 0.5625. Inside the range the
    // overlay stays hidden.
    EXPECT_FLOAT_EQ(audio->volumeForCategory("MediaPlayback"), 0.5625f);
    EXPECT_TRUE(scope.hooks->volumesShown.empty());

    audio->setVolumeForCategory(1.0f, "MediaPlayback");
    EXPECT_TRUE(handler->performVolumeUpAction(*event(kGXRemoteVolumeUp, kGXEventValueRepeat)));
    audio->setVolumeForCategory(0.0f, "MediaPlayback");
    EXPECT_TRUE(handler->performVolumeDownAction(*event(kGXRemoteVolumeDown, kGXEventValueButtonDown)));
    // The overlay appears only for the two presses that could not move the volume, once at each
    // end. Both were still consumed, and a repeat counts like a first press.
    EXPECT_EQ(scope.hooks->volumesShown, (std::vector<float>{1.0f, 0.0f}));

    // A release does nothing and is left to others. With volume control switched off, even the
    // button-down that worked above is refused.
    EXPECT_FALSE(handler->performVolumeUpAction(*event(kGXRemoteVolumeUp, kGXEventValueButtonUp)));
    settings.volumeControl = false;
    EXPECT_FALSE(handler->performVolumeUpAction(*event(kGXRemoteVolumeUp, kGXEventValueButtonDown)));
    pf::SystemAudioController::setShared(nullptr);
}

TEST_F(GXMediaPlayerEventHandlerTest, AssetChangeEndsChapterModeAndPlays) {
    auto player = playerWith(GXMediaType::movie(), Paused);
    player->visual = true;
    player->chapterTotal = 4;
    auto handler = GXMediaPlayerEventHandler::handlerWithPlayer(player);
    EXPECT_TRUE(press(*handler, kGXRemoteDownButton));
    ASSERT_TRUE(handler->showingChapterMarks());
    // The notice is posted with this player as its object, as the real sender would be. It must
    // both close the chapter mode and start the paused player.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXMPCurrentAssetChanged, player.get());
    EXPECT_FALSE(handler->showingChapterMarks());
    EXPECT_EQ(player->state, Playing);
}

// Reads the string tables straight from the source resources and needs no user interface, so it
// does not use the fixture.
TEST(GXMediaPlayerEventHandlerStrings, EveryAnnouncedStateHasAnEnglishText) {
    const std::filesystem::path tables = std::filesystem::path(VIMMERA_SOURCE_RESOURCES) / "strings/en.lproj";
    pf::Ref<pf::Error> error;
    pf::Value spoken = GXReadStringsTableAtPath((tables / "GXAccessibility.strings").string(), &error);
    // A table that can't be read stops the test here with the reader's error, since the lookups
    // below would only repeat the failure for each key.
    ASSERT_TRUE(spoken.isDictionary()) << (error ? error->description() : "");
    for (const char* key : {"paused", "fastForward1", "fastForward2", "fastForward3", "rewind1", "rewind2", "rewind3",
                            "slowForward1", "slowForward2", "slowForward3", "slowRewind1", "slowRewind2",
                            "slowRewind3"})
        EXPECT_FALSE(spoken[key].stringValue().empty()) << key;
    for (const char* table : {"GXErrorTitles", "GXErrorFailureReasons", "GXErrorRecoverySuggestions"}) {
        pf::Value texts = GXReadStringsTableAtPath((tables / (std::string(table) + ".strings")).string(), &error);
        EXPECT_FALSE(texts["100"].stringValue().empty()) << table;
    }
}

TEST_F(GXMediaPlayerEventHandlerTest, WhileLoadingPlayPauseFlipsWhatComesNext) {
    auto player = playerWith(GXMediaType::movie(), kGXMediaPlayerStateLoading);
    auto handler = GXMediaPlayerEventHandler::handlerWithPlayer(player);
    // Nothing waiting: the press is the owner's.
    EXPECT_FALSE(send(*handler, kGXRemotePlayPauseButton, kGXEventValueButtonDown));
    player->pushState(Playing);
    EXPECT_TRUE(send(*handler, kGXRemotePlayPauseButton, kGXEventValueButtonDown));
    // The press replaces the waiting state instead of the current one: Playing on the stack
    // becomes Paused while the player goes on loading.
    EXPECT_EQ(player->peekState(), Paused);
    // The release is consumed but must not flip again. If it did, the next button-down would end
    // at Paused and not at Playing.
    EXPECT_TRUE(send(*handler, kGXRemotePlayPauseButton, kGXEventValueButtonUp));
    EXPECT_TRUE(send(*handler, kGXRemotePlayPauseSelectButton, kGXEventValueButtonDown));
    EXPECT_EQ(player->peekState(), Playing);
    // The depth is still 1 after two flips, so each one swapped the top entry and did not pile
    // another on it.
    EXPECT_EQ(player->stateStackDepth(), 1u);
    EXPECT_EQ(player->state, kGXMediaPlayerStateLoading);

    // Right scans once loading allows trick play, and is consumed either way.
    EXPECT_TRUE(send(*handler, kGXRemoteRightButton, kGXEventValueButtonDown));
    EXPECT_EQ(player->state, FF1);
}

TEST_F(GXMediaPlayerEventHandlerTest, SingleSpeedScansWhileHeldAndStepsWhenTapped) {
    auto player = playerWith(GXMediaType::movie(), Playing);
    player->multipleSpeeds = false;
    auto handler = GXMediaPlayerEventHandler::handlerWithPlayer(player);
    // With a single speed, a repeat means the button is held. The handler starts the scan and
    // keeps the earlier state on the player's stack, so that the release can return to it.
    EXPECT_TRUE(send(*handler, kGXRemoteFastForwardButton, kGXEventValueRepeat));
    EXPECT_EQ(player->state, FF1);
    EXPECT_EQ(player->peekState(), Playing);
    EXPECT_TRUE(send(*handler, kGXRemoteFastForwardButton, kGXEventValueButtonUp));
    EXPECT_EQ(player->state, Playing);
    // The release that ends a scan must not also count as a tap, or the player would jump to the
    // next item.
    EXPECT_EQ(player->nextItems, 0);

    // A tap goes to the next item and leaves the state alone.
    send(*handler, kGXRemoteFastForwardButton, kGXEventValueButtonDown);
    send(*handler, kGXRemoteFastForwardButton, kGXEventValueButtonUp);
    EXPECT_EQ(player->nextItems, 1);
    EXPECT_EQ(player->state, Playing);

    // Rewinding from pause comes back to pause.
    player->state = Paused;
    // Emptying the stack makes sure that the Paused seen after the release was saved by this
    // rewind and is not left over from the steps above.
    player->clearStack();
    EXPECT_TRUE(send(*handler, kGXRemoteRewindButton, kGXEventValueRepeat));
    EXPECT_EQ(player->state, REW1);
    send(*handler, kGXRemoteRewindButton, kGXEventValueButtonUp);
    EXPECT_EQ(player->state, Paused);
}

TEST_F(GXMediaPlayerEventHandlerTest, ShuttleInChapterModeStepsChaptersUntilLifted) {
    auto player = playerWith(GXMediaType::movie(), Playing);
    player->visual = true;
    player->chapterTotal = 8;
    auto handler = GXMediaPlayerEventHandler::handlerWithPlayer(player);
    // The chapter mode must be on before the touch begins, because it turns the shuttle from a
    // speed control into a chapter stepper.
    ASSERT_TRUE(press(*handler, kGXRemoteDownButton));
    touch(*handler, kGXRemoteTouchStart, 100);
    touch(*handler, kGXRemoteTouchMove, 130);
    touch(*handler, kGXRemoteTouchSwipeInvalidated, 130);
    // Steps come from a running timer, not from further moves: the finger rests at 130 and two
    // chapters pass within 0.6 s.
    ui().advance(0.6);
    EXPECT_EQ(player->nextChapters, 2);
    EXPECT_EQ(player->statesSet, std::vector<int32_t>{});  // chapters step, the speed stays
    touch(*handler, kGXRemoteTouchEnd);
    ui().advance(1);
    // A whole second without a new step shows that the lift stopped the stepping. It is well short
    // of the chapter time-out, so the end of the mode can't be the cause.
    EXPECT_EQ(player->nextChapters, 2);
}
