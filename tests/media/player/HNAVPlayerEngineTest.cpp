/*
 * Drives HNAVPlayer through its state machine in two settings. One fixture runs on a manual clock
 * with a fake media pipeline: its tests call the player's underscore methods and write its fields
 * directly, make an item ready by hand, and call drain() to deliver queued events and
 * notifications. The other plays generated media served on the loopback and runs the main loop
 * until a condition holds or a limit in seconds passes. A playback test sets up its observers,
 * sets the media, cues it, asks for the playing state and then waits. Results are read from the
 * machine's current state, the announced player state, the notifications sent by the player and
 * the doubles that record what they are given.
 */
#include "media/player/HNAVPlayer.h"

#include "media/engine/GXFPRange.h"
#include "media/model/GXBaseMediaAsset.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/model/GXMediaType.h"
#include "settings/store/GXAudioDeviceManagerInterface.h"
#include "media/model/GXPlayerDelegate.h"
#include "media/player/HNAVPlayerDelegate.h"
#include "media/player/HNAVPlayerStateMachineTypes.h"
#include "media/player/HNAVPlaylist.h"
#include "media/player/KRXMelviraManagerInterface.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/AudioSession.h"
#include "platform/media/PFPlayerItem.h"
#include "platform/media/PFQueuePlayer.h"
#include "platform/media/PFURLAsset.h"
#include "ui/core/foundation/GXStateMachine.h"

#include "tests/media/doubles/HNAVPlayerEngineSupport.h"
#include "tests/support/TestRoot.h"
#include "tests/support/media/FakeMediaPipeline.h"
#include "tests/ui/doubles/ManualClockScope.h"

#include "ui/core/foundation/GXKeyValueObservingRegistry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <unistd.h>

namespace S = HNAVState;
namespace E = HNAVEvent;

namespace {

using namespace enginetest;

// Here nothing moves by itself: time passes through `clock`, items become ready through `fakes`,
// and queued work arrives on drain(). A check made before drain() therefore proves that something
// happened inside the call itself.
class HNAVPlayerEngineTest : public testing::Test {
protected:
    // The machine's state is optional. The placeholder makes a missing state fail a comparison
    // with readable text instead of reading an empty optional.
    std::string state() const { return player->stateMachine()->currentState().value_or("(none)"); }
    // Drops both the result and the error, so use it only where the outcome is checked afterwards
    // through the state or is not in question. Tests that depend on success call the player's
    // method directly.
    void setMedia(int64_t index, std::vector<pf::IRef<GXMediaAsset>> list) {
        pf::Ref<pf::Error> error;
        player->setMediaAtIndexInTrackList(index, list, &error);
    }

    vtest::TestRoot root;
    ManualClockScope clock;
    vtest::FakeMediaPipeline::Install fakes;
    RecordingSpeakers speakers;
    RecordingDeviceManager devices;
    // Declared last, so it is made once the root, the clock and the fake pipeline are in place and
    // is destroyed before any of them goes away.
    pf::Ref<EnginePlayer> player = HNAVPlayer::make<EnginePlayer>();
};

}  // namespace

// An index is good if it names an item of the list; -1 is also accepted, but -2 is not. The chosen
// item must have a URL as well. Anything else leads to the no-content state.
TEST_F(HNAVPlayerEngineTest, SettingMediaChecksTheIndexAndTheURL) {
    struct Case {
        int64_t index;
        int count;
        bool withURL;
        const char* expected;
    };
    // With one item the only position is 0, so index 1 is one past the end and gives
    // NoContentError. Index 0 fails too when the list is empty or when its item has no URL.
    for (const Case& c : {Case{-1, 1, true, S::InitializedWithMediaWaitingForCue}, Case{1, 1, true, S::NoContentError},
                          Case{0, 0, true, S::NoContentError}, Case{0, 1, false, S::NoContentError},
                          Case{-2, 1, true, S::NoContentError}}) {
        // A new player for each case keeps the media and state of one case out of the next.
        player = HNAVPlayer::make<EnginePlayer>();
        std::vector<pf::IRef<GXMediaAsset>> list;
        for (int i = 0; i < c.count; ++i)
            list.emplace_back(song(c.withURL ? std::optional<std::string>("http://127.0.0.1:9/a.m4a") : std::nullopt));
        // Calls the handler directly and compares the state it returns. The second half of the
        // test goes through the public method and checks that the machine really moves there.
        EXPECT_EQ(player->_setMediaAtIndexInTrackList(c.index, assetsValue(list)), c.expected)
            << c.index << " of " << c.count;
    }
    // The log is tied to one player object, so it has to be created after the loop has replaced
    // the player for the last time.
    NotificationLog log(player.get());
    setMedia(-1, {song()});
    EXPECT_EQ(state(), S::InitializedWithMediaWaitingForCue);
    // Two different states are kept. Media that is set but not cued is already announced as
    // loading, while the state to resume to is paused.
    EXPECT_EQ(player->_resumeState(), kGXMediaPlayerStatePaused);
    EXPECT_EQ(player->playerState(), kGXMediaPlayerStateLoading);
    // The playlist notice is queued, so it can be counted only after the drain.
    drain();
    EXPECT_EQ(log.count(GXMPCurrentPlaylistChanged), 1);
}

TEST_F(HNAVPlayerEngineTest, CueingBuildsOneConfiguredQueuePlayerAndWaitsForTheItem) {
    setMedia(0, {song()});
    // Notices queued by setMedia can still arrive in this log at the drain, which is why the check
    // below counts one name and does not compare the whole list.
    NotificationLog log(player.get());
    pf::Ref<pf::Error> error;
    EXPECT_TRUE(player->cueMediaWithError(&error));
    EXPECT_EQ(state(), S::WaitingForMediaResourceToLoad);
    // A fatal check, because the lines that follow dereference the queue player.
    ASSERT_TRUE(player->_playerRef);
    EXPECT_EQ(player->_playerRef->minimumAudioPlaybackRate(), 1.0f);
    EXPECT_EQ(player->_playerRef->maximumAudioPlaybackRate(), 1.0f);
    EXPECT_EQ(player->_playerRef->actionAtItemEnd(), 0);
    EXPECT_FALSE(player->_playerRef->allowsOlventVideo());
    // Read before the drain: the speakers are enabled within the cueing call, and just once.
    EXPECT_EQ(speakers.calls, std::vector<std::string>{"enable"});
    drain();
    // Two start-buffering notices coalesce into one delivery.
    EXPECT_EQ(log.count(GXMediaPlayerStartedBuffering), 1);
}

// The flag decides who hears of the teardown. With true, the delegate and the observers are told
// inside the call and the announced state becomes stopped; with false, no stop notice goes out and
// the announced state stays as it was.
TEST_F(HNAVPlayerEngineTest, ANotifyingTeardownTellsEveryoneAndAQuietOneKeepsTheState) {
    auto delegate = pf::make<StopDelegate>();
    setMedia(0, {song()});
    player->setPlayerDelegate(pf::IRef<GXPlayerDelegate>(delegate));
    NotificationLog log(player.get());
    player->_stopAndTearDownEverythingWithReasonNotifyListeners(7, true);
    EXPECT_EQ(delegate->reasons, std::vector<uint32_t>{7});
    // Both at once, before the caller goes on.
    EXPECT_EQ(log.names, (std::vector<std::string>{GXMPWillStop, GXMPStateChanged}));
    EXPECT_EQ(player->playerState(), kGXMediaPlayerStateStopped);
    // The media was set but not cued, so no enable comes before this disable.
    EXPECT_EQ(speakers.calls, std::vector<std::string>{"disable"});
    // The teardown drops the playlist, so the second half has to set the media again before it has
    // anything to tear down.
    EXPECT_FALSE(player->_playlist());

    setMedia(0, {song()});
    log.names.clear();
    player->_stopAndTearDownEverythingWithReasonNotifyListeners(6, false);
    EXPECT_EQ(log.count(GXMPWillStop), 0);
    // Still the loading state that setMedia announced, although the player has been torn down.
    EXPECT_EQ(player->playerState(), kGXMediaPlayerStateLoading);
}

TEST_F(HNAVPlayerEngineTest, ANotifyingTeardownSavesThePlayedItemAndLetsTheRouteGoAfterTheOutputLatency) {
    auto asset = song();
    setMedia(0, {asset});
    auto item = PFPlayerItem::playerItemWithAsset(
        PFURLAsset::URLAssetWithURLOptions(pf::URL::URLWithString("http://127.0.0.1:9/a.m4a")));
    // The local reference keeps the queue player alive after the player lets go of its own, so its
    // items and rate can still be read at the end.
    pf::Ref<PFQueuePlayer> queue = PFQueuePlayer::queuePlayerWithItems({item});
    player->_playerRef = queue;
    // The last pipeline made belongs to the item just queued. Take it right after building the
    // queue player, before anything else can make another pipeline. Becoming ready also gives the
    // item its length of 1800 s.
    fakes.made().back()->becomeReady(pf::MediaTime::makeWithSeconds(1800));
    player->_setPlayerItem(item);
    // The queue player has to be running first, or the later check for rate 0 would hold without
    // any teardown.
    player->_setAVPlayerRate(1);
    // The bookmark is saved only for an item that has been played; without this flag the teardown
    // would leave both the play count and the bookmark alone.
    player->_currentItemHasBeenPlayed = true;
    // 600.7 s gives two values: the play count gets the exact 600700 ms, while the bookmark is cut
    // to 600 whole seconds and becomes 600000 ms.
    player->_updateCachedPlayerTime(pf::MediaTime::makeWithSeconds(600.7));
    pf::Ref<pf::AudioSession> session = pf::AudioSession::sharedInstance();
    // The audio session is a shared object that outlives this test, so the 0.25 s set here is
    // replaced with -1 as soon as the teardown has run.
    session->setOutputLatencyForTesting(0.25);
    std::vector<pf::Value> stopReasons;
    // No queue is given, so the block runs inside the posting call; that is why the reason is
    // there without a drain. The block writes to a local vector, so the observer must be removed
    // before the test returns.
    pf::Ref<pf::Object> token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        GXMPWillStop, player.get(), nullptr,
        [&stopReasons](pf::Notification* n) { stopReasons.push_back(n->userInfo()[GXMediaAssetChangeReasonKey]); });

    player->_stopAndTearDownEverythingWithReasonNotifyListeners(4, true);
    pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
    session->setOutputLatencyForTesting(-1);
    EXPECT_EQ(stopReasons, std::vector<pf::Value>{pf::Value(uint32_t(4))});
    // The play counts up to where it stopped, and the bookmark keeps the whole seconds.
    EXPECT_EQ(asset->playCountPositions, std::vector<uint32_t>{600700});
    EXPECT_EQ(asset->bookmarkMS, 600000u);
    // The queue player is emptied, stopped and let go.
    EXPECT_FALSE(player->_playerRef);
    EXPECT_TRUE(queue->items().empty());
    EXPECT_EQ(queue->rate(), 0);
    // The speakers get the session's output latency as their delay, here 0.25 s, so sound already
    // on its way out can finish before the route is given up.
    EXPECT_EQ(speakers.delays, std::vector<float>{0.25f});
}

// Without a reason, an announcement is queued and a repeat of the same state adds nothing. With a
// reason it is posted inside the call, and a repeat is posted again.
TEST_F(HNAVPlayerEngineTest, AnnouncingTheStatePostsChangesOnlyAndAReasonAtOnce) {
    NotificationLog log(player.get());
    player->_setExternalPlayerState(kGXMediaPlayerStatePlaying);
    player->_setExternalPlayerState(kGXMediaPlayerStatePlaying);
    EXPECT_TRUE(log.names.empty());  // queued
    drain();
    // Two calls with the same state make one notice, because only the first changed anything.
    EXPECT_EQ(log.count(GXMPStateChanged), 1);
    log.names.clear();
    player->_setExternalPlayerStateReason(kGXMediaPlayerStateLoading, std::string("GXMediaPlayerStateChangeReasonTrackChange"));
    player->_setExternalPlayerStateReason(kGXMediaPlayerStateLoading, std::string("GXMediaPlayerStateChangeReasonTrackChange"));
    // No drain comes before this check, and both calls count even though the second one announces
    // a state that is already current.
    EXPECT_EQ(log.count(GXMPStateChanged), 2);

    // Stopped is not taken as a state to resume to: the call leaves playing in place. Paused,
    // asked for next, is taken.
    player->_setResumeState(kGXMediaPlayerStateStopped);
    EXPECT_EQ(player->_resumeState(), kGXMediaPlayerStatePlaying);
    player->_setResumeState(kGXMediaPlayerStatePaused);
    EXPECT_EQ(player->_resumeState(), kGXMediaPlayerStatePaused);
}

TEST_F(HNAVPlayerEngineTest, ProgressIsQueuedOnANewWholeSecondAndRangesStopForwardTrickPlay) {
    // The metadata holds one unskippable range with start 30 and length 30, so it covers 30 s to
    // 60 s of the item.
    auto asset = song();
    asset->metadata = pf::Value::dictionary(
        {{"UnskippableRanges", pf::Value::array({pf::Value(pf::Ref<pf::Object>(pf::make<GXFPRange>(30.f, 30.f)))})}});
    setMedia(0, {asset});
    auto item = PFPlayerItem::playerItemWithAsset(
        PFURLAsset::URLAssetWithURLOptions(pf::URL::URLWithString("http://127.0.0.1:9/a.m4a")));
    player->_playerRef = PFQueuePlayer::queuePlayerWithItems({item});
    fakes.made().back()->becomeReady(pf::MediaTime::makeWithSeconds(100));
    player->_setPlayerItem(item);
    // The rest of the test needs an item the player regards as ready, so a wrong status ends it
    // here.
    ASSERT_EQ(player->_playerItemStatus, 1);

    NotificationLog log(player.get());
    // The last update is written directly to fix the starting point. From 12.9 to 13.1 the whole
    // second goes from 12 to 13, which queues one notice; from 13.1 to 13.3 it stays at 13, which
    // queues none.
    player->_lastTimeUpdate = pf::MediaTime::makeWithSeconds(12.9);
    player->_updateCachedPlayerTime(pf::MediaTime::makeWithSeconds(13.1));
    drain();
    EXPECT_EQ(log.count(GXMPPlaybackProgressChanged), 1);
    log.names.clear();
    player->_updateCachedPlayerTime(pf::MediaTime::makeWithSeconds(13.3));
    drain();
    EXPECT_EQ(log.count(GXMPPlaybackProgressChanged), 0);

    // The event each announced state posts on reaching 31 s inside (30, 30).
    std::vector<std::string> seen;
    // Handlers go on every listed state, so an event is caught wherever the machine stands. They
    // return the current state, so catching an event does not move the machine.
    for (const char* s : S::All)
        for (const char* e : {E::Play, E::Pause})
            player->stateMachine()->registerHandlerForEventOnStateWithBlock(
                e, s, [&seen, e](GXStateMachine& machine, const std::string&, const pf::Value&, const pf::Value&) {
                    seen.push_back(e);
                    return machine.currentState();
                });
    // On running into the range, fast forward drops back to play and slow forward to pause, while
    // rewind goes on undisturbed and posts neither event.
    struct Case {
        int32_t state;
        std::vector<std::string> expected;
    };
    for (const Case& c : {Case{kGXMediaPlayerStateFastForwardLevel1, {E::Play}}, Case{kGXMediaPlayerStateRewindLevel1, {}},
                          Case{kGXMediaPlayerStateSlowForwardLevel1, {E::Pause}}}) {
        seen.clear();
        // Written straight to the field, so no announcement is made and only the position update
        // can post an event.
        player->_externalPlayerState = c.state;
        // Each case needs the position back before the range. The step from 29.9 to 31 then passes
        // its start at 30 again.
        player->_lastTimeUpdate = pf::MediaTime::makeWithSeconds(29.9);
        player->_updateCachedPlayerTime(pf::MediaTime::makeWithSeconds(31));
        EXPECT_EQ(seen, c.expected) << c.state;
    }
}

// A reason changes when the notice comes, not how many there are: without one it waits for the
// drain, with one it is posted inside the call, and the total after the drain is one in both
// cases.
TEST_F(HNAVPlayerEngineTest, LoadingIsAnnouncedAtOnceOnlyWithAReason) {
    struct Case {
        std::optional<std::string> reason;
        int atOnce;
    };
    for (const Case& c : {Case{std::nullopt, 0}, Case{std::string("GXMediaPlayerStateChangeReasonTrackChange"), 1}}) {
        // Each case starts from an announced playing state with the queue emptied. Loading is then
        // a real change, and the notice for playing cannot land in the new log.
        player->_setExternalPlayerState(kGXMediaPlayerStatePlaying);
        drain();
        NotificationLog log(player.get());
        player->_setExternalPlayerStateReason(kGXMediaPlayerStateLoading, c.reason);
        EXPECT_EQ(log.count(GXMPStateChanged), c.atOnce) << c.reason.value_or("no reason");
        drain();
        // In the case with a reason this also shows that the drain does not deliver the same
        // change a second time.
        EXPECT_EQ(log.count(GXMPStateChanged), 1) << c.reason.value_or("no reason");
    }
}

// The events go through the queue, so a handler cannot run in the middle of the method that posts
// them, and two urgent ones keep their order.
TEST_F(HNAVPlayerEngineTest, UrgentDelayedEventsArriveInTheOrderPosted) {
    std::vector<std::string> seen;
    // A new player with no media stands in InitializedNoMedia, so the handlers are registered on
    // that state and the events reach them without any setup.
    for (const char* event : {E::PlayerItemWillChange, E::PlayerItemChangedToNil})
        player->stateMachine()->registerHandlerForEventOnStateWithBlock(
            event, S::InitializedNoMedia,
            [&seen](GXStateMachine& machine, const std::string& name, const pf::Value&, const pf::Value&) {
                seen.push_back(name);
                return machine.currentState();
            });
    player->_postDelayedEventWithHighPriority(E::PlayerItemWillChange);
    player->_postDelayedEventWithHighPriority(E::PlayerItemChangedToNil);
    EXPECT_TRUE(seen.empty()) << "never inside the poster's call";
    drain();
    EXPECT_EQ(seen, (std::vector<std::string>{E::PlayerItemWillChange, E::PlayerItemChangedToNil}));
}

// A teardown cancels the delayed events that are still waiting, ordinary and urgent alike.
// Otherwise a seek finished for the old media could act on whatever is set next.
TEST_F(HNAVPlayerEngineTest, ADelayedEventFromBeforeATeardownIsDropped) {
    std::vector<std::string> seen;
    player->stateMachine()->registerHandlerForEventOnStateWithBlock(
        E::SeekCompleted, S::InitializedNoMedia,
        [&seen](GXStateMachine& machine, const std::string& event, const pf::Value&, const pf::Value&) {
            seen.push_back(event);
            return machine.currentState();
        });
    player->_postDelayedEvent(E::SeekCompleted);
    player->_postDelayedEventWithHighPriority(E::SeekCompleted);
    player->_stopAndTearDownEverythingWithReasonNotifyListeners(7, false);
    drain();
    EXPECT_TRUE(seen.empty());
    // The same posts made after the teardown do arrive, so the teardown drops only what was
    // pending and does not close the queue. The expected two are one ordinary and one urgent
    // event.
    player->_postDelayedEvent(E::SeekCompleted);
    player->_postDelayedEventWithHighPriority(E::SeekCompleted);
    drain();
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(HNAVPlayerEngineTest, SeekTargetsNearTheEndAndSkipRules) {
    struct EndCase {
        double duration, forwardEnd;
        bool bounce;
        double expected;
    };
    auto item = PFPlayerItem::playerItemWithAsset(
        PFURLAsset::URLAssetWithURLOptions(pf::URL::URLWithString("http://127.0.0.1:9/a.m4a")));
    // The end computation reads the player's current item, so setting this one reference is
    // enough; no media or queue player is needed yet.
    player->_currentItemRef = item;
    // The end is the item's forward end time if it has one, otherwise the duration. With bounce
    // back the target lies 5 s before it: 1700 gives 1695 and 10 gives 5. An item of 4 s is
    // shorter than that margin and keeps 4. Without bounce back the target is only 0.01 s short,
    // so 10 gives 9.99.
    for (const EndCase& c : {EndCase{1800, 1700, true, 1695}, EndCase{10, NAN, true, 5}, EndCase{4, NAN, true, 4},
                             EndCase{10, NAN, false, 9.99}}) {
        // NAN in the table means that no end time is set. It has to be written as an invalid time
        // in each such case, because the item is shared and would otherwise keep the 1700 of the
        // first case.
        item->setForwardPlaybackEndTime(std::isnan(c.forwardEnd) ? pf::MediaTime::invalid()
                                                                 : pf::MediaTime::makeWithSeconds(c.forwardEnd));
        EXPECT_NEAR(player->_endSeekTimeFromDurationUseBounceBack(c.duration, c.bounce).seconds(), c.expected, 1e-9)
            << c.duration;
    }
    // A duration that is not a number has no end to step back from, so the answer is positive
    // infinity.
    EXPECT_TRUE(player->_endSeekTimeFromDurationUseBounceBack(NAN, true).isPositiveInfinity());
    player->_currentItemRef = nullptr;

    std::vector<pf::Ref<GXFPRange>> ranges = {pf::make<GXFPRange>(0.f, 5.f), pf::make<GXFPRange>(30.f, 30.f)};
    // Going from 10 to 90, the range at 0 lies behind and the first start ahead is 30. Going
    // backwards finds none, and none is reported as 0.
    EXPECT_EQ(player->_startOfNextUnskippableRangeInFromTo(ranges, 10, 90), 30);
    EXPECT_EQ(player->_startOfNextUnskippableRangeInFromTo(ranges, 90, 10), 0);
    EXPECT_EQ(player->_startOfNextUnskippableRangeInFromTo(ranges, 0, 10), 0);  // a range at 0 counts as none

    auto asset = song();
    // Only the second range is used, so the item may not be skipped from 30 s to 60 s.
    asset->metadata = pf::Value::dictionary({{"UnskippableRanges", pf::Value::array({pf::Value(pf::Ref<pf::Object>(ranges[1]))})}});
    setMedia(0, {asset});
    auto playing = PFPlayerItem::playerItemWithAsset(
        PFURLAsset::URLAssetWithURLOptions(pf::URL::URLWithString("http://127.0.0.1:9/a.m4a")));
    player->_playerRef = PFQueuePlayer::queuePlayerWithItems({playing});
    fakes.made().back()->becomeReady(pf::MediaTime::makeWithSeconds(90));
    player->_setPlayerItem(playing);
    // Fast forward may not begin at 45, inside the range, but may at 25, before it. Rewind is
    // allowed even from inside.
    EXPECT_FALSE(player->_allowedToBeginFastForwardFromTime(pf::MediaTime::makeWithSeconds(45)));
    EXPECT_TRUE(player->_allowedToBeginFastForwardFromTime(pf::MediaTime::makeWithSeconds(25)));
    EXPECT_TRUE(player->_allowedToBeginRewindFromTime(pf::MediaTime::makeWithSeconds(45)));
}

#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventClock.h"

TEST_F(HNAVPlayerEngineTest, TheStartupTimeRunsFromTheInitiatingPressAndIsTakenOnce) {
    setMedia(0, {song()});
    player->_startPlayback();
    // Zero stands for no measurement.
    EXPECT_EQ(player->playbackStartupSeconds(), 0) << "no press, no startup time";
    // The press is dated 2.5 s before now, so the measured time cannot be less than 2.5; the 60 is
    // a loose ceiling for a slow run.
    player->setInitiatingEvent(GXEvent::eventWithActionValueAtTime(0, 0, GXCurrentTimeInSeconds() - 2.5));
    player->_startPlayback();
    double startup = player->playbackStartupSeconds();
    EXPECT_GE(startup, 2.5);
    EXPECT_LT(startup, 60.0);
    // A later start, after a pause, keeps the first one.
    player->setInitiatingEvent(GXEvent::eventWithActionValueAtTime(0, 0, GXCurrentTimeInSeconds() - 30));
    player->_pause();
    player->_startPlayback();
    // Measured again, the time would be at least 30 s, from the second press. The exact comparison
    // works because the stored value must not have been touched.
    EXPECT_EQ(player->playbackStartupSeconds(), startup);
}

// The first half covers when and how the position is saved; the second covers when the device
// manager is told about constant audio output.
TEST_F(HNAVPlayerEngineTest, BookmarksAndConstantAudioOutput) {
    auto asset = song();
    asset->countsAsComplete = true;
    setMedia(0, {asset});
    auto item = PFPlayerItem::playerItemWithAsset(
        PFURLAsset::URLAssetWithURLOptions(pf::URL::URLWithString("http://127.0.0.1:9/a.m4a")));
    player->_playerRef = PFQueuePlayer::queuePlayerWithItems({item});
    fakes.made().back()->becomeReady(pf::MediaTime::makeWithSeconds(1800));
    player->_setPlayerItem(item);

    // Not yet played: the bookmark stays.
    player->_saveBookmarkWithShouldAttemptToUpdatePlaycount(true);
    EXPECT_TRUE(asset->playCountPositions.empty());
    // 77000 ms is what the song carried before any save, so the call changed nothing.
    EXPECT_EQ(asset->bookmarkMS, 77000u);

    player->_currentItemHasBeenPlayed = true;
    // 1795.5 s is reported to the play count as 1795500 ms. The asset then says the play counts as
    // complete, so the bookmark goes back to 0 and the next play starts from the beginning.
    player->_updateCachedPlayerTime(pf::MediaTime::makeWithSeconds(1795.5));
    player->_saveBookmarkWithShouldAttemptToUpdatePlaycount(true);
    EXPECT_EQ(asset->playCountPositions, std::vector<uint32_t>{1795500});
    EXPECT_EQ(asset->bookmarkMS, 0u);
    asset->countsAsComplete = false;
    // Not complete this time, so the position is kept in whole seconds: 125.9 s becomes 125000 ms.
    player->_updateCachedPlayerTime(pf::MediaTime::makeWithSeconds(125.9));
    player->_saveBookmarkWithShouldAttemptToUpdatePlaycount(false);
    EXPECT_EQ(asset->bookmarkMS, 125000u);

    // Off only at a pause with alternate speakers selected; passed on only when it changes.
    player->_pause();
    EXPECT_TRUE(devices.given.empty());
    // Two pauses with alternate speakers pass on a single false, and two rate changes to 1 a
    // single true. Before this, a pause without them passed on nothing.
    speakers.alternate = true;
    player->_pause();
    player->_pause();
    EXPECT_EQ(devices.given, std::vector<bool>{false});
    player->_setAVPlayerRate(1);
    player->_setAVPlayerRate(1);
    EXPECT_EQ(devices.given, (std::vector<bool>{false, true}));
}

// Real playback: generated songs served on the loopback, played through GStreamer.

#include "tests/support/media/MediaFileServer.h"
#include "tests/support/media/TestMedia.h"

namespace {

// No fakes and no manual clock: pipelines, network and time are real, so these tests wait on
// conditions with generous limits. The root is declared first and so outlives the player that
// plays its files.
class HNAVPlayerEnginePlaybackTest : public testing::Test {
protected:
    vtest::TestRoot root;
    pf::Ref<EnginePlayer> player = HNAVPlayer::make<EnginePlayer>();
};

}  // namespace

TEST_F(HNAVPlayerEnginePlaybackTest, TheFirstSongPlaysAndTheListMovesOnAtItsEnd) {
    // The generator returns an empty path when it fails. The check is fatal, since without the
    // file the server would have nothing to send and the test would fail later for a less obvious
    // reason.
    ASSERT_NE(vtest::TestMedia::m4a(root.path(), "a.m4a", 1, "A"), "");
    ASSERT_NE(vtest::TestMedia::m4a(root.path(), "b.m4a", 1, "B"), "");
    vtest::MediaFileServer server(root.path());
    RegisteredPlayerScope registered(player);
    auto a = song(server.url("/a.m4a"));
    auto b = song(server.url("/b.m4a"));

    std::vector<int64_t> assetChangeReasons;
    auto center = pf::NotificationCenter::defaultCenter();
    // The observer is in place before the media is set, so the first change of item cannot be
    // missed.
    pf::Ref<pf::Object> changed = center->addObserverForNameObjectQueueUsingBlock(
        GXMPCurrentAssetChanged, player.get(), nullptr, [&](pf::Notification* n) {
            assetChangeReasons.push_back(n->userInfo()[GXMediaAssetChangeReasonKey].intValue());
        });

    pf::Ref<pf::Error> error;
    ASSERT_TRUE(player->setMediaAtIndexInTrackList(0, {a, b}, &error));
    ASSERT_TRUE(player->cueMediaWithError(&error));
    ASSERT_TRUE(player->setStateWithError(kGXMediaPlayerStatePlaying, &error));
    // The limits are upper bounds, not waits: the loop returns as soon as the condition holds. The
    // streamed text shows where the machine stood if it never did.
    EXPECT_TRUE(vtest::runMainLoopUntil(
        [&] { return player->stateMachine()->currentState().value_or("") == S::Playing; }, 15))
        << player->stateMachine()->currentState().value_or("") << " item status " << player->_playerItemStatus
        << " current " << bool(player->_currentItemRef);
    EXPECT_EQ(player->playerState(), kGXMediaPlayerStatePlaying);
    // The first song plays to its end and the list moves on to the second.
    EXPECT_TRUE(vtest::runMainLoopUntil([&] { return !assetChangeReasons.empty(); }, 20));
    // One change only, with reason 2, which goes with a move at the natural end of an item. The
    // test with a missing item sees 1 for a move after a failure.
    EXPECT_EQ(assetChangeReasons, std::vector<int64_t>{2});
    // The move ends when the second song plays; until then its steps are still on their way. The
    // player is then released while it plays.
    EXPECT_TRUE(vtest::runMainLoopUntil([&] {
        return player->mediaIndex() == 1 && player->stateMachine()->currentState().value_or("") == S::Playing;
    }, 15)) << player->stateMachine()->currentState().value_or("") << " index " << player->mediaIndex();
    // The block writes to a local vector, while the player belongs to the fixture and outlives the
    // test body, so the observer has to go first.
    center->removeObserver(changed.get());
}

namespace {

// What a play list's playback announced: the songs that played in turn, the reasons of the
// changes of item, the list's end and an error.
class PlaybackRecord {
public:
    // Create the record before setting the media, so that nothing is announced unheard. The blocks
    // capture this object and a plain pointer to the player, so they do not keep the player alive,
    // and the record must not outlive it.
    explicit PlaybackRecord(const pf::Ref<EnginePlayer>& player) {
        auto center = pf::NotificationCenter::defaultCenter();
        HNAVPlayer* sender = player.get();
        _tokens.push_back(center->addObserverForNameObjectQueueUsingBlock(
            GXMPCurrentAssetChanged, sender, nullptr,
            [this](pf::Notification* n) { reasons.push_back(n->userInfo()[GXMediaAssetChangeReasonKey].intValue()); }));
        _tokens.push_back(center->addObserverForNameObjectQueueUsingBlock(
            GXMPStateChanged, sender, nullptr, [this, sender](pf::Notification*) {
                // State notices come for other states as well; only those read while playing, with
                // media set, name a played song.
                if (sender->playerState() != kGXMediaPlayerStatePlaying || !sender->media()) return;
                std::string url = sender->media()->mediaURL().value_or("");
                // A song that falls back to loading and then plays on is announced as playing
                // again, so a repeat of the last URL is left out: notices for a, a, b give a, b.
                // The same song would be listed again after a different one.
                if (playedURLs.empty() || playedURLs.back() != url) playedURLs.push_back(url);
            }));
        _tokens.push_back(center->addObserverForNameObjectQueueUsingBlock(
            GXMPPlaybackEnded, sender, nullptr, [this](pf::Notification*) { ended = true; }));
        _tokens.push_back(center->addObserverForNameObjectQueueUsingBlock(
            GXMediaPlayerPlaybackError, sender, nullptr, [this](pf::Notification* n) {
                // The cast gives null if the notice carries no error object, so a test that waits
                // on `reported` waits for a real error. A later error replaces an earlier one.
                reported = pf::dynamicCast<pf::Error>(n->userInfo()[GXMediaPlayerPlaybackErrorErrorKey].objectValue());
            }));
    }
    // The blocks hold a pointer to this record, so they must be removed before its fields are
    // destroyed.
    ~PlaybackRecord() {
        for (const auto& token : _tokens) pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
    }
    // A copy would share the tokens, and destroying either one would stop the other's recording,
    // while the blocks would still write only to the original.
    PlaybackRecord(const PlaybackRecord&) = delete;
    PlaybackRecord& operator=(const PlaybackRecord&) = delete;

    std::vector<std::string> playedURLs;
    std::vector<int64_t> reasons;
    bool ended = false;
    pf::Ref<pf::Error> reported;

private:
    std::vector<pf::Ref<pf::Object>> _tokens;
};

}  // namespace

TEST_F(HNAVPlayerEnginePlaybackTest, TwoSongsPlayInTurnToTheEndOfTheList) {
    ASSERT_NE(vtest::TestMedia::m4a(root.path(), "a.m4a", 1, "A"), "");
    ASSERT_NE(vtest::TestMedia::m4a(root.path(), "b.m4a", 1, "B"), "");
    vtest::MediaFileServer server(root.path());
    RegisteredPlayerScope registered(player);
    auto a = song(server.url("/a.m4a"));
    auto b = song(server.url("/b.m4a"));

    PlaybackRecord record(player);

    pf::Ref<pf::Error> error;
    ASSERT_TRUE(player->setMediaAtIndexInTrackList(0, {a, b}, &error));
    ASSERT_TRUE(player->cueMediaWithError(&error));
    ASSERT_TRUE(player->setStateWithError(kGXMediaPlayerStatePlaying, &error));
    EXPECT_TRUE(vtest::runMainLoopUntil([&] { return record.ended; }, 40))
        << player->stateMachine()->currentState().value_or("") << " index " << player->mediaIndex();
    // The exact list shows that both songs reached playing, in list order, with no other song
    // between them.
    EXPECT_EQ(record.playedURLs, (std::vector<std::string>{*a->url, *b->url}));
    // Two songs make one change of item; reaching the end of the list does not add another.
    EXPECT_EQ(record.reasons, std::vector<int64_t>{2});
    EXPECT_FALSE(record.reported);
    // The second song's end is the list's: playback stops there.
    EXPECT_TRUE(vtest::runMainLoopUntil([&] { return player->playerState() == kGXMediaPlayerStateStopped; }, 20))
        << player->stateMachine()->currentState().value_or("");
}

TEST_F(HNAVPlayerEnginePlaybackTest, AnHLSVideoOnDemandPlaysToItsEndWithProgressOncePerSecond) {
    // The server's root is this folder and not the test root, so the playlist is found at
    // /media.m3u8 and its segments beside it.
    std::string folder = root.path() + "/hls";
    ASSERT_TRUE(pf::createDirectory(folder, true));
    ASSERT_FALSE(vtest::TestMedia::hls(folder, 6).empty());
    vtest::MediaFileServer server(folder);
    RegisteredPlayerScope registered(player);
    auto video = pf::make<EngineAsset>(server.url("/media.m3u8"), GXMediaType::movie());

    bool ended = false, reachedPlaying = false;
    double playingDuration = 0;
    std::vector<double> progressSeconds;
    auto center = pf::NotificationCenter::defaultCenter();
    std::vector<pf::Ref<pf::Object>> tokens;
    tokens.push_back(center->addObserverForNameObjectQueueUsingBlock(
        GXMPPlaybackProgressChanged, player.get(), nullptr,
        [&](pf::Notification*) { progressSeconds.push_back(std::floor(player->elapsedTime())); }));
    tokens.push_back(center->addObserverForNameObjectQueueUsingBlock(
        GXMPPlaybackEnded, player.get(), nullptr, [&](pf::Notification*) { ended = true; }));
    // The duration is read at the moment playing is announced and not after the wait, when the
    // playback has already ended.
    tokens.push_back(center->addObserverForNameObjectQueueUsingBlock(GXMPStateChanged, player.get(), nullptr, [&](pf::Notification*) {
        if (player->stateMachine()->currentState().value_or("") != S::Playing) return;
        reachedPlaying = true;
        playingDuration = player->duration();
    }));

    pf::Ref<pf::Error> error;
    ASSERT_TRUE(player->setMediaAtIndexInTrackList(0, {video}, &error));
    ASSERT_TRUE(player->cueMediaWithError(&error));
    ASSERT_TRUE(player->setStateWithError(kGXMediaPlayerStatePlaying, &error));
    EXPECT_TRUE(vtest::runMainLoopUntil([&] { return ended; }, 40))
        << player->stateMachine()->currentState().value_or("");
    EXPECT_TRUE(reachedPlaying);
    // The stream is generated for 6 s; the half second allows for the generated length not being
    // exact.
    EXPECT_NEAR(playingDuration, 6.0, 0.5);
    // Each new whole second of the play head is announced once.
    ASSERT_GE(progressSeconds.size(), 4u);
    // Neighbours are compared, so 0, 1, 1, 2 would fail at the second 1. The minimum of four
    // entries above keeps the loop from passing on an empty list.
    for (size_t i = 1; i < progressSeconds.size(); ++i)
        EXPECT_NE(progressSeconds[i], progressSeconds[i - 1]) << "at " << i;
    for (const auto& token : tokens) center->removeObserver(token.get());
}

#include "platform/foundation/FileSystem.h"
#include "platform/media/MediaDiagnosticNotes.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"

namespace {

// The media framework's notes switched by the shell's logging preference; off again at the end
// whatever the test did.
class MediaDiagnosticsSwitch {
public:
    // The preference is looked at only when new media is set, so turning it off does not stop
    // notes that are already on. Clearing them directly does, and keeps them from running on into
    // the next test.
    ~MediaDiagnosticsSwitch() {
        set(false);
        pf::MediaDiagnosticNotes::clear();
    }
    // On is stored as an array with the one name "media". Off stores an empty value under the key
    // and not an empty array.
    void set(bool on) {
        sharedDorvanePreferences()->setObjectForKey(on ? pf::Value::array({pf::Value("media")}) : pf::Value(),
                                                    "EnableBrisaltLogging");
    }
};

// A file that does not exist counts as size 0. Comparing two sizes alone would therefore also
// succeed if the log had never been written.
uint64_t sizeOf(const std::string& path) {
    auto attributes = pf::attributesOfItem(path);
    return attributes ? attributes->size : 0;
}

}  // namespace

TEST_F(HNAVPlayerEnginePlaybackTest, TheMediaDiagnosticsSwitchSendsGStreamersLinesToAPrivateLogWhileOn) {
    ASSERT_NE(vtest::TestMedia::m4a(root.path(), "a.m4a", 1, "A"), "");
    ASSERT_NE(vtest::TestMedia::m4a(root.path(), "b.m4a", 1, "B"), "");
    vtest::MediaFileServer server(root.path());
    std::string log = pf::boxPath("/var/mobile/Library/Caches/Vimmera/brisalt-krx.log");
    // The switch is read when new media is set.
    auto playToPlayingAndStop = [&](const char* path) {
        pf::Ref<pf::Error> error;
        // A fatal check inside this lambda leaves only the lambda; the test itself goes on with
        // the checks after the call.
        ASSERT_TRUE(player->setMediaAtIndexInTrackList(0, {song(server.url(path))}, &error));
        ASSERT_TRUE(player->cueMediaWithError(&error));
        ASSERT_TRUE(player->setStateWithError(kGXMediaPlayerStatePlaying, &error));
        EXPECT_TRUE(vtest::runMainLoopUntil([&] { return player->stateMachine()->currentState().value_or("") == S::Playing; }, 15));
        ASSERT_TRUE(player->setStateWithError(kGXMediaPlayerStateStopped, &error));
        // The wait lets the stop finish, so that the pipeline is done writing before the log is
        // read or measured. Its result is deliberately not checked.
        vtest::runMainLoopUntil([&] { return player->playerState() == kGXMediaPlayerStateStopped; }, 10);
    };

    MediaDiagnosticsSwitch diagnostics;
    // This has to come before the media is set, because that is when the switch is read.
    diagnostics.set(true);
    playToPlayingAndStop("/a.m4a");
    EXPECT_EQ(pf::MediaDiagnosticNotes::preset(), std::string(pf::MediaDiagnosticNotes::kStreamingPreset));
    std::string text = pf::readTextFile(log).value_or("");
    // The pipeline's state changes are among the lines the streaming preset takes.
    EXPECT_NE(text.find(" GST_STATES "), std::string::npos) << text.substr(0, 400);
    auto folder = pf::attributesOfItem(pf::boxPath("/var/mobile/Library/Caches/Vimmera"));
    ASSERT_TRUE(folder);
    // The mask leaves only the permission bits. 0700 gives access to the owner alone, which keeps
    // the log private.
    EXPECT_EQ(folder->permissions & 0777, 0700);

    // Off with the next media: the file takes no more lines.
    diagnostics.set(false);
    pf::Ref<pf::Error> error;
    // Setting the next media is what puts the switched-off preference into effect, so the size is
    // measured only after this.
    ASSERT_TRUE(player->setMediaAtIndexInTrackList(0, {song(server.url("/b.m4a"))}, &error));
    EXPECT_FALSE(pf::MediaDiagnosticNotes::preset());
    uint64_t size = sizeOf(log);
    // Without this check, a log that was never written would pass the comparison at the end.
    EXPECT_GT(size, 0u);
    // A whole further playback, from cueing to stopping, must not add a byte.
    playToPlayingAndStop("/b.m4a");
    EXPECT_EQ(sizeOf(log), size);
}

TEST_F(HNAVPlayerEnginePlaybackTest, TheMediaDiagnosticsLogIsRefusedOutsideItsFolderOrForAnUnknownPreset) {
    MediaDiagnosticsSwitch diagnostics;
    const std::string folder = "/var/mobile/Library/Caches/Vimmera";
    // A file outside the log folder with known text, which shows at the end whether anything was
    // written through the link.
    const std::string planted = root.path() + "/elsewhere.txt";
    ASSERT_TRUE(pf::writeFileAtomically(planted, std::string("keep")));
    // The direct file calls take paths mapped into the box, while setPresetLogPath is given the
    // device's own path. Keep the two apart when adding a case.
    ASSERT_TRUE(pf::createPrivateDirectory(pf::boxPath(folder)));
    ASSERT_EQ(::symlink(planted.c_str(), pf::boxPath(folder + "/planted.log").c_str()), 0);
    struct Case {
        const char* name;
        std::string preset, path;
    };
    // Each case differs from the accepted call in one thing only, the preset or the path, so a
    // refusal can be put down to that one thing.
    const Case cases[] = {
        {"an unknown preset", "verbose_everything", folder + "/brisalt-krx.log"},
        {"a path above the box", pf::MediaDiagnosticNotes::kStreamingPreset, "/../../outside.log"},
        {"a link planted for the log", pf::MediaDiagnosticNotes::kStreamingPreset, folder + "/planted.log"},
    };
    for (const Case& c : cases) {
        // Each starts with the notes on: a refused change leaves them off, not half set.
        ASSERT_TRUE(pf::MediaDiagnosticNotes::setPresetLogPath(pf::MediaDiagnosticNotes::kStreamingPreset,
                                                              folder + "/brisalt-krx.log"));
        // A fresh error for each case shows that this very call reported one.
        pf::Ref<pf::Error> error;
        EXPECT_FALSE(pf::MediaDiagnosticNotes::setPresetLogPath(c.preset, c.path, &error)) << c.name;
        EXPECT_TRUE(error) << c.name;
        EXPECT_FALSE(pf::MediaDiagnosticNotes::preset()) << c.name;
    }
    // The text is unchanged, so the link was neither followed to append lines nor to empty the
    // file.
    EXPECT_EQ(pf::readTextFile(planted).value_or(""), "keep");
}

// What a failed item does depends on whether something has played. After a song it is passed over
// without an error; as the first item it ends the playback, even with a good song behind it.
TEST_F(HNAVPlayerEnginePlaybackTest, AMissingItemIsSkippedButAMissingFirstItemStopsWithAnError) {
    ASSERT_NE(vtest::TestMedia::m4a(root.path(), "a.m4a", 1, "A"), "");
    ASSERT_NE(vtest::TestMedia::m4a(root.path(), "c.m4a", 1, "C"), "");
    vtest::MediaFileServer server(root.path());
    RegisteredPlayerScope registered(player);
    auto a = song(server.url("/a.m4a"));
    // No such file is generated, so the server cannot find it.
    auto missing = song(server.url("/missing.m4a"));
    auto c = song(server.url("/c.m4a"));

    PlaybackRecord record(player);

    pf::Ref<pf::Error> error;
    ASSERT_TRUE(player->setMediaAtIndexInTrackList(0, {a, missing, c}, &error));
    ASSERT_TRUE(player->cueMediaWithError(&error));
    ASSERT_TRUE(player->setStateWithError(kGXMediaPlayerStatePlaying, &error));
    EXPECT_TRUE(vtest::runMainLoopUntil([&] { return record.ended; }, 40))
        << player->stateMachine()->currentState().value_or("") << " index " << player->mediaIndex();
    // The missing song does not appear, so it never reached playing.
    EXPECT_EQ(record.playedURLs, (std::vector<std::string>{*a->url, *c->url}));
    // Into the missing item at a's end, past it after its failure.
    EXPECT_EQ(record.reasons, (std::vector<int64_t>{2, 1}));
    // The failure in the middle of the list stays silent, which also means that the error awaited
    // below can only come from the second playback.
    EXPECT_FALSE(record.reported);
    EXPECT_TRUE(vtest::runMainLoopUntil([&] { return player->playerState() == kGXMediaPlayerStateStopped; }, 20));

    // The first item missing: the playback fails with the framework's loading error.
    ASSERT_TRUE(player->setMediaAtIndexInTrackList(0, {missing, c}, &error));
    ASSERT_TRUE(player->cueMediaWithError(&error));
    ASSERT_TRUE(player->setStateWithError(kGXMediaPlayerStatePlaying, &error));
    EXPECT_TRUE(vtest::runMainLoopUntil([&] { return bool(record.reported); }, 20));
    ASSERT_TRUE(record.reported);
    EXPECT_EQ(record.reported->domain(), "GexloErrors");
    EXPECT_EQ(record.reported->code(), 361);
    // The machine is back where no media is set: the player did not move on to the good song that
    // followed.
    EXPECT_EQ(player->stateMachine()->currentState().value_or(""), S::InitializedNoMedia);
}

#include "platform/foundation/URLError.h"
#include "platform/media/GstMediaPipeline.h"
#include "platform/media/PFAssetTrack.h"
#include "platform/media/PFMediaSelectionGroup.h"
#include "platform/services/NetworkUtilities.h"

#include <gst/gst.h>

namespace {

// The box's answers about its network, fixed for one test and given back to the system after.
class NetworkAvailabilityScope {
public:
    // Only the second answer varies between cases; the first stays true.
    explicit NetworkAvailabilityScope(bool internet) { pf::NetworkUtilities::setAvailabilityForTesting(true, internet); }
    // Empty answers give the question back to the system. This runs even when a fatal check leaves
    // the test early.
    ~NetworkAvailabilityScope() { pf::NetworkUtilities::setAvailabilityForTesting(std::nullopt, std::nullopt); }
    // A copy would give the answers back at its own end, while the original was still supposed to
    // hold them.
    NetworkAvailabilityScope(const NetworkAvailabilityScope&) = delete;
    NetworkAvailabilityScope& operator=(const NetworkAvailabilityScope&) = delete;
};

// Gives null for a null error and for one that carries no underlying error, so callers check the
// result before reading it.
pf::Ref<pf::Error> underlyingError(const pf::Ref<pf::Error>& error) {
    return error ? pf::dynamicCast<pf::Error>(error->userInfo()[pf::PFUnderlyingErrorKey].objectValue()) : nullptr;
}

}  // namespace

// The offline error 505 needs two things at once: the server gave no answer, and the box says it
// has no internet. If either is missing, the ordinary loading error 361 is reported.
TEST_F(HNAVPlayerEnginePlaybackTest, AFirstItemThatNeverReachesItsServerOfflineStopsWithTheOfflineError) {
    enum class Server { Refuses, Drops, Answers404 };
    struct Case {
        const char* name;
        Server server;
        bool internet;
        int64_t code;
        const char* underlyingDomain;
    };
    // Refused without internet gives 505 with an underlying URL error; the same refusal with
    // internet gives 361 with a media error. A 404 shows that the server was reached, so it gives
    // 361 even without internet.
    const Case cases[] = {
        {"refused while offline", Server::Refuses, false, 505, pf::PFURLErrorDomain},
        {"dropped while offline", Server::Drops, false, 505, pf::PFURLErrorDomain},
        {"refused while online", Server::Refuses, true, 361, PFMediaErrorDomain},
        // A server on the home network answers without the internet: its answer is the fault.
        {"answered 404 while offline", Server::Answers404, false, 361, PFMediaErrorDomain},
    };
    RegisteredPlayerScope registered(player);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The optional allows the server to be destroyed in the middle of a case. Starting it
        // first yields a real port that has just been given up.
        std::optional<vtest::LoopbackHTTPServer> server(std::in_place, [&c](const vtest::HTTPRequestRecord&) {
            vtest::HTTPReply reply;
            if (c.server == Server::Drops) reply.raw = "";
            else reply.status = 404;
            return reply;
        });
        // The URL has to be read before the server may be destroyed on the next line.
        std::string url = server->url("/a.m4a");
        if (c.server == Server::Refuses) server.reset();  // nothing listens on its port any more
        NetworkAvailabilityScope network(c.internet);
        PlaybackRecord record(player);

        pf::Ref<pf::Error> error;
        // A second item stands behind the first, so the test also shows that the player stops and
        // does not try the next one.
        ASSERT_TRUE(player->setMediaAtIndexInTrackList(0, {song(url), song(url)}, &error));
        ASSERT_TRUE(player->cueMediaWithError(&error));
        ASSERT_TRUE(player->setStateWithError(kGXMediaPlayerStatePlaying, &error));
        EXPECT_TRUE(vtest::runMainLoopUntil([&] { return bool(record.reported); }, 30))
            << player->stateMachine()->currentState().value_or("");
        ASSERT_TRUE(record.reported);
        EXPECT_EQ(record.reported->domain(), "GexloErrors");
        EXPECT_EQ(record.reported->code(), c.code);
        pf::Ref<pf::Error> underlying = underlyingError(record.reported);
        ASSERT_TRUE(underlying);
        EXPECT_EQ(underlying->domain(), c.underlyingDomain);
        // The underlying code is pinned only for the offline error; for the others the domain is
        // enough.
        if (c.code == 505) {
            EXPECT_EQ(underlying->code(), pf::PFURLErrorNotConnectedToInternet);
        }
        // The four cases share one player, so it also has to be back in this state for the next
        // case to begin cleanly.
        EXPECT_EQ(player->stateMachine()->currentState().value_or(""), S::InitializedNoMedia);
        EXPECT_TRUE(record.playedURLs.empty());
    }
}

TEST_F(HNAVPlayerEnginePlaybackTest, AnAudioOutputLostBeforeTheItemIsReadyResetsThePlayback) {
    ASSERT_NE(vtest::TestMedia::m4a(root.path(), "a.m4a", 2, "A"), "");
    vtest::MediaFileServer server(root.path());
    RegisteredPlayerScope registered(player);
    // An output whose sound server goes before the first sound is heard.
    pf::MediaPipeline::setFactory([](PFPlayerItem* item, pf::MediaPipelineClient* client) {
        auto pipeline = pf::make<pf::GstMediaPipeline>(item, client);
        // The identity element raises an error after one buffer, so the sink fails once data
        // begins to flow. TRUE gives the bin a ghost pad for its unlinked end, without which the
        // pipeline could not be connected to it.
        pipeline->setAudioSink(gst_parse_bin_from_description("identity error-after=1 ! fakesink", TRUE, nullptr));
        return pf::Ref<pf::MediaPipeline>(pipeline);
    });
    PlaybackRecord record(player);
    // Where a failed item would only be skipped quietly, a reset still stops and is reported.
    player->setErrorBehavior(1);

    pf::Ref<pf::Error> error;
    ASSERT_TRUE(player->setMediaAtIndexInTrackList(0, {song(server.url("/a.m4a"))}, &error));
    ASSERT_TRUE(player->cueMediaWithError(&error));
    ASSERT_TRUE(player->setStateWithError(kGXMediaPlayerStatePlaying, &error));
    // The result is kept, not checked at once, so that the next line takes back the replaced
    // factory before a fatal check can leave the test.
    bool reported = vtest::runMainLoopUntil([&] { return bool(record.reported); }, 30);
    pf::MediaPipeline::setFactory({});
    ASSERT_TRUE(reported) << player->stateMachine()->currentState().value_or("");
    EXPECT_EQ(record.reported->domain(), "GexloErrors");
    // The code is the same 361 as for an item that cannot be loaded. Only the underlying error
    // tells the two apart, and here it says that the media services were reset.
    EXPECT_EQ(record.reported->code(), 361);
    pf::Ref<pf::Error> underlying = underlyingError(record.reported);
    ASSERT_TRUE(underlying);
    EXPECT_EQ(underlying->domain(), PFMediaErrorDomain);
    EXPECT_EQ(underlying->code(), PFMediaErrorMediaServicesWereReset);
    // The caller sets the media again: nothing is left playing or queued.
    EXPECT_EQ(player->stateMachine()->currentState().value_or(""), S::InitializedNoMedia);
    // The queue player itself is let go, not just emptied.
    EXPECT_FALSE(player->_playerRef);
    EXPECT_TRUE(record.playedURLs.empty());
}

// The player keeps the subtitle option it last read from the item. Asked to look again, it
// compares the two and announces only a difference.
TEST_F(HNAVPlayerEnginePlaybackTest, AVideoItemsSubtitleChoiceIsReadAgainAndAnnouncedOnlyWhenItChanged) {
    ASSERT_NE(vtest::TestMedia::mkvWithChoices(root.path(), "choices.mkv"), "");
    vtest::MediaFileServer server(root.path());
    RegisteredPlayerScope registered(player);
    int announced = 0;
    auto center = pf::NotificationCenter::defaultCenter();
    pf::Ref<pf::Object> token = center->addObserverForNameObjectQueueUsingBlock(
        GXMediaPlayerSelectedSubtitleOptionChanged, player.get(), nullptr, [&](pf::Notification*) { ++announced; });

    pf::Ref<pf::Error> error;
    ASSERT_TRUE(player->setMediaAtIndexInTrackList(
        0, {pf::make<EngineAsset>(server.url("/choices.mkv"), GXMediaType::movie())}, &error));
    ASSERT_TRUE(player->cueMediaWithError(&error));
    ASSERT_TRUE(player->setStateWithError(kGXMediaPlayerStatePlaying, &error));
    ASSERT_TRUE(vtest::runMainLoopUntil(
        [&] { return player->stateMachine()->currentState().value_or("") == S::Playing; }, 20));
    // Delivers whatever the start of playback queued, so that it is not counted in the first step.
    drain();
    // The local reference keeps the item in use by the test even after the player is given no item
    // at the end.
    pf::Ref<PFPlayerItem> item = player->_currentItemRef;
    ASSERT_TRUE(item && item->hasEnabledVideo());
    pf::Ref<PFMediaSelectionGroup> legible = item->asset()->mediaSelectionGroupForMediaCharacteristic(PFMediaCharacteristicLegible);
    ASSERT_TRUE(legible && !legible->options().empty());
    // The item's video came up: what it shows is what the player holds.
    EXPECT_EQ(player->_selectedAVSubtitleOption, item->selectedMediaOptionInMediaSelectionGroup(legible.get()));

    struct Step {
        const char* name;
        pf::Ref<PFMediaSelectionOption> choice;
        int announcements;
    };
    // Each choice is made twice in a row: the first time it is a change and is announced, the
    // second time it is not. No choice at all is a value like any other.
    const Step steps[] = {
        {"subtitles on", legible->options().front(), 1},
        {"the same again", legible->options().front(), 0},
        {"subtitles off", nullptr, 1},
        {"still off", nullptr, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Selecting changes the item only. The drain before the count is read settles any notices
        // this causes, so the difference measures the player's own reading alone.
        item->selectMediaOptionInMediaSelectionGroup(step.choice, legible.get());
        drain();
        int before = announced;
        player->_selectedSubtitleOptionMayHaveChanged();
        drain();
        EXPECT_EQ(announced - before, step.announcements);
        EXPECT_EQ(player->_selectedAVSubtitleOption, step.choice);
    }
    // A choice belongs to its item: the next one starts with none.
    player->_setPlayerItem(nullptr);
    EXPECT_FALSE(player->_selectedAVSubtitleOption);
    center->removeObserver(token.get());
}

// Moving between items on the manual clock, with the player registered as the program has it.

TEST_F(HNAVPlayerEngineTest, UserItemChangesPrimeOnceASecondAfterTheLastAndANaturalOneAtOnce) {
    RegisteredPlayerScope registered(player);
    std::vector<double> primes;
    player->stateMachine()->registerHandlerForEventOnStateWithBlock(
        E::QueuePrimeDelayExpired, S::InitializedNoMedia,
        [&primes](GXStateMachine& machine, const std::string&, const pf::Value&, const pf::Value&) {
            primes.push_back(pf::Clock::currentDate().timeIntervalSinceReferenceDate());
            return machine.currentState();
        });
    // The machine idles in its first state; the calls below act on their own.
    player->_setPlaylist(HNAVPlaylist::initWithIndexInMediaList(0, {song(), song(), song(), song(), song()}));
    double start = pf::Clock::currentDate().timeIntervalSinceReferenceDate();
    for (int press = 0; press < 3; ++press) {
        // Called directly, so the returned state name is compared but the machine does not move;
        // the handler on its first state stays reachable.
        EXPECT_EQ(player->_itemChangedToNilDueToUserAction(true), S::WaitingForQueuePrimeDelay);
        clock.advance(0.4);
        drain();
    }
    EXPECT_TRUE(primes.empty());
    EXPECT_EQ(player->mediaIndex(), 3);
    // The moves come at 0, 0.4 and 0.8 s and the clock stands at 1.2 after the loop. Advancing by
    // 0.6 reaches 1.8, exactly one second after the last move, and that is when the one event is
    // due.
    clock.advance(0.6);
    drain();
    ASSERT_EQ(primes.size(), 1u);
    EXPECT_NEAR(primes[0] - start, 1.8, 1e-6);

    // False means the item ended by itself. The event arrives on the drain without the clock being
    // advanced.
    EXPECT_EQ(player->_itemChangedToNilDueToUserAction(false), S::WaitingForQueuePrimeDelay);
    drain();
    EXPECT_EQ(primes.size(), 2u);
}

// With a single item there is nothing to go to, so the move becomes a notifying teardown and hands
// on its own reason, 4, to the delegate.
TEST_F(HNAVPlayerEngineTest, NextOnTheLastItemStopsWithTheUsersReason) {
    RegisteredPlayerScope registered(player);
    auto delegate = pf::make<StopDelegate>();
    setMedia(0, {song()});
    player->setPlayerDelegate(pf::IRef<GXPlayerDelegate>(delegate));
    EXPECT_EQ(player->_goToNextMediaWithReason(4), S::InitializedNoMedia);
    EXPECT_EQ(delegate->reasons, std::vector<uint32_t>{4});
    EXPECT_EQ(player->playerState(), kGXMediaPlayerStateStopped);
}

TEST_F(HNAVPlayerEngineTest, PreviousTakesTheLookAheadItemOffBeforeTheQueuePlayerMoves) {
    RegisteredPlayerScope registered(player);
    // Index 1 is the second song, so there is a previous one to go to.
    setMedia(1, {song(std::string("http://127.0.0.1:9/1.m4a")), song(std::string("http://127.0.0.1:9/2.m4a"))});
    auto current = PFPlayerItem::playerItemWithAsset(
        PFURLAsset::URLAssetWithURLOptions(pf::URL::URLWithString("http://127.0.0.1:9/2.m4a")));
    auto lookahead = PFPlayerItem::playerItemWithAsset(
        PFURLAsset::URLAssetWithURLOptions(pf::URL::URLWithString("http://127.0.0.1:9/3.m4a")));
    player->_playerRef = PFQueuePlayer::queuePlayerWithItems({current, lookahead});
    EXPECT_EQ(player->_goToPreviousMediaWithReason(5), S::WaitingForPlayerItemToChangeDueToUserAction);
    // Before the drain only the look-ahead item is gone. If it were still queued when the current
    // item is left, the queue player would go forward to it.
    EXPECT_EQ(player->_playerRef->items(), std::vector<pf::Ref<PFPlayerItem>>{current});
    drain();
    EXPECT_TRUE(player->_playerRef->items().empty()) << "then the queue player leaves the current item";
}

// The player shows the start position as soon as it is cued, without waiting for the item to load.
TEST_F(HNAVPlayerEngineTest, AStartTimeSeeksTheItemBeforeItIsQueued) {
    setMedia(0, {song()});
    player->_setStartTime(90);
    pf::Ref<pf::Error> error;
    ASSERT_TRUE(player->cueMediaWithError(&error));
    // The 90 s are held as 90000 at a timescale of 1000, so positions are exact to the
    // millisecond.
    EXPECT_EQ(player->_cachedPlayerTime().value, 90000);
    EXPECT_EQ(player->_cachedPlayerTime().timescale, 1000);
    // The start time is used up by the cueing, so it cannot be applied again to a later item.
    EXPECT_EQ(player->_startTime(), 0);
}

TEST_F(HNAVPlayerEngineTest, AListThatKeepsItsEndHoldsOnlyItsLastItemAtTheEnd) {
    RegisteredPlayerScope registered(player);
    struct Case {
        int64_t index;
        int expected;
    };
    // At index 0 another song follows, so the queue player may advance at the item's end. Index 1
    // is the last, and there it has to stay on the item.
    for (const Case& c : {Case{0, PFPlayerActionAtItemEndAdvance}, Case{1, PFPlayerActionAtItemEndNone}}) {
        setMedia(c.index, {song(std::string("http://127.0.0.1:9/1.m4a")), song(std::string("http://127.0.0.1:9/2.m4a"))});
        player->_playlistEndAction = 2;
        // A new queue player for each case, so the action set by the case before cannot be
        // mistaken for this one's.
        player->_playerRef = pf::make<PFQueuePlayer>();
        player->_startPlayback();
        EXPECT_EQ(player->_playerRef->actionAtItemEnd(), c.expected) << "item " << c.index;
    }
}

// The answer depends on both the kind of media and the queue player's own end action. For a song
// the action decides: 1 gives true and 0 gives false. A radio station gives false even with 1.
TEST_F(HNAVPlayerEngineTest, ARadioStationNeverAdvancesByHandOnAFailure) {
    struct Case {
        pf::Ref<GXMediaType> type;
        int actionAtEnd;
        bool expected;
    };
    for (const Case& c : {Case{GXMediaType::radioStation(), 1, false}, Case{GXMediaType::song(), 1, true},
                          Case{GXMediaType::song(), 0, false}}) {
        setMedia(0, {pf::make<EngineAsset>(std::string("http://127.0.0.1:9/a.m4a"), c.type)});
        player->_playerRef = pf::make<PFQueuePlayer>();
        player->_playerRef->setActionAtItemEnd(c.actionAtEnd);
        EXPECT_EQ(player->_shouldAdvanceManuallyOnError(), c.expected) << c.type->description() << c.actionAtEnd;
        // Dropped so that the next case sets its media with no queue player present.
        player->_playerRef = nullptr;
    }
}

namespace {

// A delegate that moves every seek somewhere else, or has no say (none).
class SeekDelegate final : public pf::Object, public GXPlayerDelegate {
public:
    explicit SeekDelegate(std::optional<double> answer) : _answer(answer) {}
    // Gives the same answer whatever time is asked for; an empty one means that the delegate has
    // no opinion.
    std::optional<double> playerWillSeekToTime(const pf::Ref<pf::Object>&, double) override { return _answer; }

private:
    std::optional<double> _answer;
};

// The events named that reach the machine in its present state.
std::vector<std::string>& recordEvents(GXStateMachine& machine, std::initializer_list<const char*> events) {
    // Static because the handlers stay registered after this function returns and capture nothing.
    // All callers share the one vector, and each call empties it, so only one recording can be in
    // use at a time.
    static std::vector<std::string> seen;
    seen.clear();
    // The handlers are tied to the state at this moment. Call this after the media is set, since
    // events that arrive in another state are not recorded.
    std::string state = machine.currentState().value_or("");
    for (const char* event : events)
        machine.registerHandlerForEventOnStateWithBlock(
            event, state, [](GXStateMachine& m, const std::string& name, const pf::Value&, const pf::Value&) {
                seen.push_back(name);
                return m.currentState();
            });
    return seen;
}

}  // namespace

TEST_F(HNAVPlayerEngineTest, AnExactSeekStopsShortOfTheEndAsksTheDelegateAndReportsOnlyAFinishedSeek) {
    setMedia(0, {song()});
    auto item = PFPlayerItem::playerItemWithAsset(
        PFURLAsset::URLAssetWithURLOptions(pf::URL::URLWithString("http://127.0.0.1:9/a.m4a")));
    player->_playerRef = PFQueuePlayer::queuePlayerWithItems({item});
    fakes.made().back()->becomeReady(pf::MediaTime::makeWithSeconds(1800));
    player->_setPlayerItem(item);
    item->setForwardPlaybackEndTime(pf::MediaTime::makeWithSeconds(1700));
    struct Case {
        std::optional<double> answer;
        double expected;
    };
    // A delegate's own answer wins; one that keeps the asked time leaves the end's margin.
    for (const Case& c : {Case{std::nullopt, 1695}, Case{100, 100}, Case{3600, 1695}}) {
        // The seek asks for 3600 s and the forward end is 1700. With no answer, the target is 1700
        // less the 5 s margin, 1695. An answer of 100 is used as it is. An answer of 3600 only
        // repeats the request, so the margin applies and the target is again 1695.
        auto delegate = pf::make<SeekDelegate>(c.answer);
        player->setPlayerDelegate(pf::IRef<GXPlayerDelegate>(delegate));
        player->_setElapsedTime(pf::MediaTime::makeWithSeconds(3600));
        EXPECT_DOUBLE_EQ(player->_timeBeingSeekedTo().seconds(), c.expected) << c.answer.value_or(-1);
    }
    // Taken off again, or it would go on answering for the seeks below.
    player->setPlayerDelegate(nullptr);

    // The live edge is sought as the end of what is buffered.
    player->_setElapsedTime(pf::MediaTime::positiveInfinity());
    // An infinite target becomes a plain number: the start of the buffered range plus its length.
    GXTimeRange buffered = player->bufferedRange();
    EXPECT_TRUE(player->_timeBeingSeekedTo().isNumeric());
    EXPECT_NEAR(player->_timeBeingSeekedTo().seconds(), buffered.start + buffered.duration, 1e-3);

    std::vector<std::string>& seen = recordEvents(*player->stateMachine(), {E::SeekCompleted});
    // The first seek is cancelled and the second finished by the fake pipeline. The list is not
    // cleared in between, so the single event at the end comes from the finished one.
    player->_setElapsedTime(pf::MediaTime::makeWithSeconds(10));
    item->cancelPendingSeeks();
    drain();
    EXPECT_TRUE(seen.empty()) << "an interrupted seek reports nothing";
    player->_setElapsedTime(pf::MediaTime::makeWithSeconds(20));
    fakes.made().back()->finishSeek();
    drain();
    EXPECT_EQ(seen, std::vector<std::string>{E::SeekCompleted});
}

TEST_F(HNAVPlayerEngineTest, DelayedSkipsMoveThePositionAtOnceAndSeekOnceAfterTheLast) {
    setMedia(0, {song()});
    std::vector<double> expiries;
    player->stateMachine()->registerHandlerForEventOnStateWithBlock(
        E::SeekDelayExpired, player->stateMachine()->currentState().value_or(""),
        [&expiries](GXStateMachine& machine, const std::string&, const pf::Value&, const pf::Value&) {
            expiries.push_back(pf::Clock::currentDate().timeIntervalSinceReferenceDate());
            return machine.currentState();
        });
    double start = pf::Clock::currentDate().timeIntervalSinceReferenceDate();
    for (double target : {40.0, 50.0, 60.0}) {
        player->_setTimeOrDateWithDelayedSeek(pf::Value::dictionary(
            {{HNElapsedTimeKey, pf::MediaTime::makeWithSeconds(target, 1000).dictionaryRepresentation()}}));
        // Checked before the clock moves: the position shown follows each request at once, and
        // only the real seek is put off.
        EXPECT_DOUBLE_EQ(player->_timeBeingSeekedTo().seconds(), target);
        clock.advance(0.2);
        drain();
    }
    // The requests come at 0, 0.2 and 0.4 s and the clock stands at 0.6 after the loop. Here it
    // reaches 1.1, 0.7 s after the last request, and nothing is due. Another 0.05 makes it 1.15,
    // which is 0.75 s after the last request.
    clock.advance(0.5);
    drain();
    EXPECT_TRUE(expiries.empty()) << "each request restarts the delay";
    clock.advance(0.05);
    drain();
    ASSERT_EQ(expiries.size(), 1u);
    EXPECT_NEAR(expiries[0] - start, 1.15, 1e-6);
}

TEST_F(HNAVPlayerEngineTest, TheEndActionOfRepeatWrapsTheListAndAnnouncesIt) {
    RegisteredPlayerScope registered(player);
    auto first = song(std::string("http://127.0.0.1:9/1.m4a"));
    // Index 1 is the last of two songs, so the next move has to go round to the first.
    player->_setPlaylist(HNAVPlaylist::initWithIndexInMediaList(1, {first, song(std::string("http://127.0.0.1:9/2.m4a"))}));
    player->_playlistEndAction = 1;
    int wrapped = 0;
    pf::Ref<pf::Object> token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        kRMediaPlayerPlaylistAssetChangedToNil, player.get(), nullptr, [&wrapped](pf::Notification*) { ++wrapped; });
    EXPECT_EQ(player->_itemChangedToNilDueToUserAction(true), S::WaitingForQueuePrimeDelay);
    EXPECT_EQ(player->mediaIndex(), 0);
    // Compares the objects themselves: the list returns to the same song and not to an equal one.
    EXPECT_EQ(player->media().object().get(), static_cast<pf::Object*>(first.get()));
    EXPECT_EQ(player->_playlist()->repeatMode(), 0) << "the list's own repeat is left as it was";
    // The notice about the wrap is queued, so it is counted after the drain.
    drain();
    EXPECT_EQ(wrapped, 1);
    pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
}

TEST_F(HNAVPlayerEngineTest, PrimingWithAnItemStillQueuedLoadsNothing) {
    setMedia(0, {song()});
    auto queued = PFPlayerItem::playerItemWithAsset(
        PFURLAsset::URLAssetWithURLOptions(pf::URL::URLWithString("http://127.0.0.1:9/q.m4a")));
    player->_playerRef = PFQueuePlayer::queuePlayerWithItems({queued});
    // Counted after the queued item has been made, so any growth would mean that priming had
    // created another item.
    size_t made = fakes.made().size();
    std::vector<std::string>& seen = recordEvents(*player->stateMachine(), {E::PlayerItemChangedToNonNil});
    EXPECT_EQ(player->_primeQueue(), S::WaitingForQueuePrime);
    drain();
    // Priming finds an item in the queue and only reports that there is one, which lets the
    // machine go on as if it had been loaded just now.
    EXPECT_EQ(seen, std::vector<std::string>{E::PlayerItemChangedToNonNil});
    EXPECT_EQ(fakes.made().size(), made);
    EXPECT_EQ(player->_playerRef->items().size(), 1u);
}

namespace {

class RefusingDelegate final : public pf::Object, public GXPlayerDelegate {
public:
    // Notes the name before refusing, so a test can tell a refusal by the delegate from a question
    // that never reached it.
    bool playerShouldHandleEvent(const pf::Ref<pf::Object>&, const std::string& event, double) override {
        asked.push_back(event);
        return false;
    }
    std::vector<std::string> asked;
};

}  // namespace

TEST_F(HNAVPlayerEngineTest, ADurationChangeWithoutANewValueForgetsTheCachedDuration) {
    setMedia(0, {song()});
    auto item = PFPlayerItem::playerItemWithAsset(
        PFURLAsset::URLAssetWithURLOptions(pf::URL::URLWithString("http://127.0.0.1:9/two.m4a")));
    player->_playerRef = PFQueuePlayer::queuePlayerWithItems({item});
    fakes.made().back()->becomeReady(pf::MediaTime::makeWithSeconds(2));
    player->_setPlayerItem(item);
    ASSERT_EQ(player->duration(), 2);
    // A change as the item's observation hands it to the player.
    auto changeDuration = [&](const pf::Value& change) {
        int delivered = 0;
        // Hands the change to the player's own observation entry, as if the item had sent it.
        // Entries that are already removed stay in the collection and have to be passed over.
        for (const auto& entry : *player->_kvoRegistry->observationEntries()) {
            if (entry->keyPath() != "duration" || entry->hasBeenRemoved()) continue;
            player->_kvoRegistry->observeValueForKeyPathOfObjectChangeContext("duration", item.get(), change, entry.get());
            ++delivered;
        }
        // Exactly one live observation is expected. With none, the checks below would test
        // nothing.
        ASSERT_EQ(delivered, 1);
    };
    changeDuration(pf::Value::dictionary(
        {{pf::kKeyValueChangeNewKey, pf::MediaTime::makeWithSeconds(9).dictionaryRepresentation()}}));
    // The item itself still has a length of 2, so this 9 can only come from the value that the
    // change brought and the player cached.
    EXPECT_EQ(player->duration(), 9);
    changeDuration(pf::Value::dictionary());
    // Zero stands for nothing cached, so the next question goes back to the item and gives 2.
    EXPECT_EQ(player->_cachedDuration, pf::MediaTime::zero());
    EXPECT_EQ(player->duration(), 2) << "asked of the item again";
}

TEST_F(HNAVPlayerEngineTest, AnItemOfUnknownLengthIsNeitherStoppedShortNorFreeToMoveThrough) {
    setMedia(0, {song()});
    auto item = PFPlayerItem::playerItemWithAsset(
        PFURLAsset::URLAssetWithURLOptions(pf::URL::URLWithString("http://127.0.0.1:9/unknown.m4a")));
    player->_playerRef = PFQueuePlayer::queuePlayerWithItems({item});
    fakes.made().back()->becomeReady(pf::MediaTime::positiveInfinity());
    player->_setPlayerItem(item);
    // An infinite length reads as 0 here, unlike the indefinite length of a live stream, which
    // reads as not a number.
    ASSERT_EQ(player->duration(), 0);
    // A seek goes where it was asked, not to the end of a length of 0.
    player->_setElapsedTime(pf::MediaTime::makeWithSeconds(30));
    EXPECT_DOUBLE_EQ(player->_timeBeingSeekedTo().seconds(), 30);
    // Without a length, moving is allowed only within buffered pictures, as for a live item;
    // this one has no video.
    pf::MediaTime at = pf::MediaTime::makeWithSeconds(5);
    EXPECT_FALSE(player->_allowedToBeginFastForwardFromTime(at));
    EXPECT_FALSE(player->_allowedToBeginRewindFromTime(at));
    // Pausing needs neither a length nor pictures.
    EXPECT_TRUE(player->_allowedToPauseAtTime(at));
}

TEST_F(HNAVPlayerEngineTest, ALiveAudioStreamAndARefusingDelegateStopTrickPlay) {
    setMedia(0, {song()});
    auto item = PFPlayerItem::playerItemWithAsset(
        PFURLAsset::URLAssetWithURLOptions(pf::URL::URLWithString("http://127.0.0.1:9/live.aac")));
    player->_playerRef = PFQueuePlayer::queuePlayerWithItems({item});
    // An indefinite length is what marks the item as live; the player reports its duration as not
    // a number.
    fakes.made().back()->becomeReady(pf::MediaTime::indefinite());
    player->_setPlayerItem(item);
    ASSERT_TRUE(std::isnan(player->duration()));
    pf::MediaTime at = pf::MediaTime::makeWithSeconds(5);
    // No pictures to move through: neither direction.
    EXPECT_FALSE(player->_allowedToBeginFastForwardFromTime(at));
    EXPECT_FALSE(player->_allowedToBeginRewindFromTime(at));
    EXPECT_TRUE(player->_allowedToPauseAtTime(at));

    auto delegate = pf::make<RefusingDelegate>();
    player->setPlayerDelegate(pf::IRef<GXPlayerDelegate>(delegate));
    EXPECT_FALSE(player->_allowedToBeginFastForwardFromTime(at));
    EXPECT_FALSE(player->_allowedToBeginRewindFromTime(at));
    // The item alone allowed this pause a few lines above, so here it is the delegate that forbids
    // it.
    EXPECT_FALSE(player->_allowedToPauseAtTime(at));
    // The delegate is asked once for each action, also for the two that the item would not have
    // allowed anyway.
    EXPECT_EQ(delegate->asked, (std::vector<std::string>{"FFwd", "Rew", "Pause"}));
}
