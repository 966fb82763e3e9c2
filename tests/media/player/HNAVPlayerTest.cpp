/*
 * Calls the player's public methods over a scripted engine and checks what comes out: events
 * posted to its state machine, calls that reach the engine, notifications, and the times, rates
 * and ranges it reports. A test usually puts a track list in place, brings the machine to a state
 * or hands over a ready item of the fake pipeline, and then makes the call in question. The posted
 * events are read from the captured log, and their user info through a handler registered for the
 * purpose. The log is cleared whenever a state has been reached, so what is read afterwards
 * belongs to the call under test. The last fixture uses real files instead of the fake pipeline,
 * for pictures and for a genuine loading failure.
 */
#include "media/player/HNAVPlayer.h"

#include "media/engine/GXFPRange.h"
#include "media/model/GXChapter.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/model/GXStreamingMediaAsset.h"
#include "media/player/HNAVPlaylist.h"
#include "media/player/KRXMelviraManagerInterface.h"
#include "media/reporting/KRXPlaybackProgressMonitor.h"
#include "platform/base/Error.h"
#include "platform/foundation/NotificationQueue.h"
#include "platform/foundation/Thread.h"
#include "platform/graphics/Image.h"
#include "platform/media/AudioSession.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "ui/core/foundation/ErrorGXAdditions.h"
#include "ui/core/foundation/GXStateMachine.h"

#include "tests/media/doubles/ScriptedHNAVPlayer.h"
#include "tests/media/doubles/SystemPlayerSupport.h"
#include "tests/media/doubles/TestMediaObjects.h"
#include "tests/support/TestRoot.h"
#include "tests/support/media/FakeMediaPipeline.h"
#include "tests/ui/doubles/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace S = HNAVState;
namespace E = HNAVEvent;
using vtest::movieAsset;
using vtest::songAsset;

namespace {

// Holds a player with a scripted engine, the fakes under it and the captured log, and offers the
// steps that bring it to a known situation. The player is declared last, so the others are there
// before it is made.
class HNAVPlayerTest : public testing::Test {
protected:
    void SetUp() override { log.clear(); }  // the wiring's own events are not the test's
    // Releases the player while the log, the fakes and the test root still exist.
    void TearDown() override { player = nullptr; }

    // The track list as the engine would have made it.
    void holdTracks(std::vector<pf::IRef<GXMediaAsset>> list, int64_t index = 0) {
        // Puts the playlist in directly, without an event, so neither the machine nor the engine
        // takes part and the log stays as it was.
        player->_setPlaylist(HNAVPlaylist::initWithIndexInMediaList(index, std::move(list)));
    }
    // The machine brought to `state` by a set-media request the scripted engine answers.
    void reach(const std::string& state) {
        // The scripted engine answers a call with the state stored under its name, and the machine
        // moves there. Any state can be reached this way in one step, the error states included.
        player->engine->results["_setMediaAtIndexInTrackList"] = state;
        // The event is posted by hand rather than through the public setter, and its user info
        // carries an index but no list.
        player->stateMachine()->postEventWithContextUserInfo(
            E::SetMedia, pf::Value(), pf::Value::dictionary({{HNMediaIndexKey, pf::Value(0)}}));
        // Removed at once, so that a later set-media request in the same test is not answered with
        // this state.
        player->engine->results.erase("_setMediaAtIndexInTrackList");
        ASSERT_EQ(player->stateMachine()->currentState().value_or(""), state);
        // Drops the events of the setup, so that events() afterwards lists just those of the call
        // under test.
        log.clear();
    }
    std::vector<std::string> events() const { return vtest::postedEvents(log); }
    // An item of the fake backend, ready with `duration`, handed to the player.
    pf::Ref<PFPlayerItem> fakeReadyItem(pf::MediaTime duration, std::vector<pf::MediaTrackInfo> tracks = {}) {
        // The address is never fetched, since the fake pipeline stands behind the item.
        auto item = PFPlayerItem::playerItemWithAsset(
            PFURLAsset::URLAssetWithURLOptions(pf::URL::URLWithString("http://127.0.0.1:9/media.m3u8")));
        auto queue = PFQueuePlayer::queuePlayerWithItems({item});
        // The newest fake belongs to the queue player made just above, so the queue has to come
        // first. The item is made ready before the hand-over, which lets the player see a known
        // duration from the start.
        fakes.made().back()->becomeReady(duration, std::move(tracks));
        player->handOver(queue, item);
        return item;
    }
    // What the machine handed to a handler of `event` in the state it is in now.
    pf::Value captureUserInfo(const char* event, const std::function<void()>& action) {
        // Runs `action` and returns the user info with which `event` arrived. The handler is tied
        // to the state the machine is in at this moment, so a test that needs another state has to
        // reach it before calling.
        pf::Value seen;
        bool handled = false;
        std::string state = player->stateMachine()->currentState().value_or("");
        player->stateMachine()->registerHandlerForEventOnStateWithBlock(
            event, state,
            [&](GXStateMachine& machine, const std::string&, const pf::Value&, const pf::Value& userInfo) {
                // Returning the current state keeps the machine where it is, and the value is
                // taken down without moving on.
                seen = userInfo;
                handled = true;
                return machine.currentState();
            });
        action();
        // The marker is a string, so callers tell an event that never came from one with user info
        // by isDictionary().
        return handled ? seen : pf::Value("(not posted)");
    }

    vtest::TestRoot root;
    // Two categories are captured: the machine's, from which the posted events are read, and the
    // one that carries the player's own remarks on removals.
    LogCapture log{"GXStateMachine", "Olvent"};
    vtest::FakeMediaPipeline::Install fakes;
    pf::Ref<ScriptedHNAVPlayer> player = HNAVPlayer::make<ScriptedHNAVPlayer>();
};

// Stands in for the shared speaker manager for as long as it exists: the constructor registers it
// and the destructor takes it out again. A test creates it as a local, so the next test starts
// without it.
class FakeSpeakers final : public KRXMelviraManagerInterface {
public:
    FakeSpeakers() { setShared(this); }
    ~FakeSpeakers() override { setShared(nullptr); }
    // One flag answers both questions, so these tests do not tell selected speakers from speakers
    // in active use.
    bool isActivelyUsingAlternateSpeakers() const override { return selected; }
    bool areAlternateSpeakersSelected() const override { return selected; }
    bool speakerIsDefaultRoute(const pf::Value&) const override { return false; }
    bool selected = false;
};

// A machine without a state shows as "(none)", which keeps the comparison readable when it fails.
std::string stateOf(const pf::Ref<ScriptedHNAVPlayer>& player) {
    return player->stateMachine()->currentState().value_or("(none)");
}

}  // namespace

// Class and construction.

TEST(HNAVPlayerClass, PlaysTheTwentyThreeAudioAndVideoTypesInOrderWithOneInstance) {
    using T = GXMediaType;
    // The order is part of what is checked, so a type inserted in the middle fails here even when
    // the set is otherwise right.
    const std::vector<pf::Ref<T>> expected = {
        T::movie(), T::moviePreview(), T::musicVideo(), T::musicVideoPreview(), T::TVShow(), T::TVShowPreview(),
        T::lumoraU(), T::movieTrailer(), T::ytVideo(), T::storeRentalMovie(), T::storeRentalTVShow(),
        T::demoRentalMovie(), T::podcast(), T::audioBook(), T::streamingPodcast(), T::song(), T::songPreview(),
        T::radioStation(), T::syncedInternetRadioStation(), T::internetRadioStation(), T::streamingVideo(),
        T::liveVideo(), T::videoClip()};
    std::vector<pf::Ref<T>> types = HNAVPlayer::contentTypesOfClass();
    // Stops the test on a wrong length, because the loop indexes both lists by the same counter.
    ASSERT_EQ(types.size(), 23u);
    for (size_t i = 0; i < types.size(); ++i) EXPECT_EQ(types[i], expected[i]) << i;
    EXPECT_FALSE(HNAVPlayer::allowMultiplePlayers());
}

TEST(HNAVPlayerClass, SpeedLevelsAreReadOnceFromThePreferencesOfAFreshProcess) {
    // A child started afresh, not forked: the levels may have been read in this process already.
    std::string style = GTEST_FLAG_GET(death_test_style);
    // In this style the test binary is started again for the child instead of being forked, so
    // levels already read in this process do not carry over.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The preference is written before the first read, and level 3 comes out as 32 beside the
    // defaults of the other five. Changing it to 8 afterwards has no effect, which shows that the
    // value is kept from the first read. The child reports through its exit code, 0 for success.
    EXPECT_EXIT(
        {
            vtest::TestRoot root;
            sharedDorvanePreferences()->setDoubleForKey(32, "FastSpeedLevel3");
            bool ok = HNAVPlayer::fastSpeedLevel1() == 2 && HNAVPlayer::fastSpeedLevel2() == 16 &&
                      HNAVPlayer::fastSpeedLevel3() == 32 && HNAVPlayer::slowSpeedLevel1() == 0.25 &&
                      HNAVPlayer::slowSpeedLevel2() == 0.5 && HNAVPlayer::slowSpeedLevel3() == 0.75;
            sharedDorvanePreferences()->setDoubleForKey(8, "FastSpeedLevel3");
            std::exit(ok && HNAVPlayer::fastSpeedLevel3() == 32 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    // A second fresh child, without the preference, shows the default of level 3: 64.
    EXPECT_EXIT(
        {
            vtest::TestRoot root;
            std::exit(HNAVPlayer::fastSpeedLevel3() == 64 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    // The style is a setting of the whole process, so the previous value is put back for the death
    // tests that follow.
    GTEST_FLAG_SET(death_test_style, style);
}

TEST_F(HNAVPlayerTest, MakeWiresBothMachinesAndReleaseDeregistersThem) {
    EXPECT_EQ(stateOf(player), S::InitializedNoMedia);
    // Recorded during initialization, because the lookahead machine may have moved on by the time
    // the test can ask.
    EXPECT_EQ(player->lookaheadStateAtInitialization.value_or(""), kHNAVPlayerLookaheadIdleState);
    // Both machines can be looked up by name while the player lives, and the lookup gives the very
    // objects the player uses.
    EXPECT_EQ(GXStateMachine::stateMachineWithName(kHNAVPlayerStateMachineName).get(), player->stateMachine());
    EXPECT_EQ(GXStateMachine::stateMachineWithName(kHNAVPlayerLookaheadStateMachineName).get(),
              player->lookaheadStateMachine());
    EXPECT_EQ(player->playerState(), 0);
    // Without an item the progress is -1, which sets "nothing to report" apart from a real
    // progress of 0.
    EXPECT_EQ(player->bufferingProgress(), -1.0f);
    EXPECT_TRUE(player->chapterIsPlayable(7));

    // The test's own reference keeps this machine alive past the player, for the checks below.
    pf::Ref<GXStateMachine> machine(player->stateMachine());
    player = nullptr;
    // The name is gone although `machine` still holds the object, so it is the release of the
    // player, not the end of the machine, that takes it out of the registry.
    EXPECT_FALSE(GXStateMachine::stateMachineWithName(kHNAVPlayerStateMachineName));
    EXPECT_FALSE(GXStateMachine::stateMachineWithName(kHNAVPlayerLookaheadStateMachineName));
    // The machine outlives its player without calling into it.
    machine->postEvent(E::Play);
}

TEST_F(HNAVPlayerTest, AudioFormatChangesReachTheEngineWhileThePlayerLives) {
    pf::Ref<pf::AudioSession> session = pf::AudioSession::sharedInstance();
    // Fixes the answer of the output, so the test does not depend on the audio hardware of the
    // computer it runs on.
    session->setOutputAcceptsAC3ForTesting(true);
    // The counter is shared with the callback, so it stays valid for both sides whichever goes
    // first.
    auto counted = std::make_shared<int>(0);
    player->onAudioFormatsChange = [counted] { ++*counted; };
    session->setAC3Enabled(true);
    EXPECT_EQ(*counted, 1);
    player = nullptr;
    // The setting changes once more, but with the player gone the count stays at 1: its
    // observation ended with it.
    session->setAC3Enabled(false);
    EXPECT_EQ(*counted, 1);
    // The session is shared: later tests hear the sink again.
    session->setOutputAcceptsAC3ForTesting(std::nullopt);
}

// Track list.

TEST_F(HNAVPlayerTest, SettingMediaPostsTheIndexAndListForTheEngine) {
    std::vector<pf::IRef<GXMediaAsset>> list = {songAsset("a"), songAsset("b")};
    // Starts with an old error in the variable: success has to clear it, not merely leave it
    // alone.
    pf::Ref<pf::Error> error = pf::Error::withDescription("x", 1, "stale");
    EXPECT_TRUE(player->setMediaAtIndexInTrackList(5, list, &error));
    EXPECT_FALSE(error);
    EXPECT_EQ(events(), std::vector<std::string>{E::SetMedia});
    // The index 5 lies beyond the list of two and still arrives unchanged. The request is passed
    // on without clamping, and the engine decides what to do with it.
    EXPECT_TRUE(player->engine->called("_setMediaAtIndexInTrackList(5,2)"));
}

// The engine's answer puts the machine into the no-content state during the call. The setter
// notices this, fills in error 300 and posts the stop itself, so that the machine is back in its
// initial state when the call returns.
TEST_F(HNAVPlayerTest, SettingMediaThatHasNoContentFailsAndStopsAtOnce) {
    player->engine->results["_setMediaAtIndexInTrackList"] = S::NoContentError;
    pf::Ref<pf::Error> error;
    EXPECT_FALSE(player->setMediaAtIndexInTrackList(0, {songAsset("a")}, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), "GexloErrors");
    EXPECT_EQ(error->code(), 300);
    EXPECT_EQ(events(), (std::vector<std::string>{E::SetMedia, E::StopAndReset}));
    EXPECT_EQ(stateOf(player), S::InitializedNoMedia);
}

// Unlike setting media, a failed cue does not reset the machine within the call: the stop is
// handed over as a delayed post. The error code tells the states apart, 361 for remote loading and
// 300 for no content.
TEST_F(HNAVPlayerTest, CueingIntoAnErrorStateFailsAndStopsLater) {
    struct Case {
        const char* state;
        int64_t code;
    } cases[] = {{S::RemoteMediaLoadingError, 361}, {S::NoContentError, 300}};
    for (const auto& c : cases) {
        reach(S::InitializedWithMediaWaitingForCue);
        player->engine->results["_initializePlayer"] = c.state;
        // Emptied for each case, so that the single delayed post counted below comes from this
        // cue.
        player->engine->delayedPosts.clear();
        pf::Ref<pf::Error> error;
        EXPECT_FALSE(player->cueMediaWithError(&error)) << c.state;
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), c.code);
        EXPECT_EQ(events(), std::vector<std::string>{E::CueMedia}) << "the stop is not posted at once";
        ASSERT_EQ(player->engine->delayedPosts.size(), 1u);
        EXPECT_EQ(player->engine->delayedPosts[0].first, E::StopAndReset);
        // Removes the failing answer, so that the next round and the final cue start without it.
        player->engine->results.erase("_initializePlayer");
    }
    reach(S::InitializedWithMediaWaitingForCue);
    // With no failing state the cue succeeds, and a null error pointer is accepted.
    EXPECT_TRUE(player->cueMediaWithError(nullptr));
}

namespace {

// A data-server asset with an id, sent by a wireless sender when `sent`.
class SentAsset final : public GXStreamingMediaAsset {
public:
    // The base needs a data item, and one with a null client is enough here. The id is answered by
    // the override below and not looked up in that item.
    SentAsset(std::string id, bool sent) : GXStreamingMediaAsset(pf::make<KRXDataItem>(pf::Ref<KRXDataClient>())), _id(std::move(id)) {
        // The mark that sets sent media apart is a property of the data item, so it is written
        // there once the base has been built.
        mediaItemRef()->setObjectForKey(sent, kKRXDataPropertyGlenvar2Media);
    }
    std::optional<std::string> assetID() const override { return _id; }

private:
    // Private, so an instance cannot live on the stack or be deleted directly; its references
    // decide when it goes.
    ~SentAsset() override = default;
    std::string _id;
};

}  // namespace

// Nothing is posted when three things hold together: the media is marked as sent, its id equals
// the current one, and the index is the current one. The table breaks one condition at a time, and
// each time a request is posted again.
TEST_F(HNAVPlayerTest, SettingTheSameSentMediaAgainIsASilentSuccess) {
    struct Case {
        bool sent;
        const char* nextID;
        int64_t index;
        bool posts;
    } cases[] = {{true, "same", 0, false}, {true, "other", 0, true}, {false, "same", 0, true}, {true, "same", 4, true}};
    for (const auto& c : cases) {
        holdTracks({pf::make<SentAsset>("same", c.sent)});
        log.clear();
        // A second object with the same id is passed in, so the comparison goes by id and not by
        // identity. The call reports success in both situations, so a caller cannot tell that the
        // request was dropped.
        EXPECT_TRUE(player->setMediaAtIndexInTrackList(c.index, {pf::make<SentAsset>(c.nextID, c.sent)}, nullptr));
        EXPECT_EQ(events().size(), c.posts ? 1u : 0u) << c.sent << c.nextID << c.index;
    }
}

// A collection is turned into its track list for the engine, but the player remembers where the
// list came from.
TEST_F(HNAVPlayerTest, ACollectionIsKeptUntilATrackListReplacesIt) {
    auto collection = pf::make<TestCollection>();
    collection->assets = {songAsset("a"), songAsset("b")};
    EXPECT_TRUE(player->setMediaAtIndexInCollection(1, collection, nullptr));
    EXPECT_TRUE(player->engine->called("_setMediaAtIndexInTrackList(1,2)"));
    EXPECT_EQ(player->collection().get(), collection.get());
    // An empty list replaces nothing, so the collection stays; the list with one song below drops
    // it.
    player->setMediaAsCurrentlyPlayingAppendingTrackList({});
    EXPECT_EQ(player->collection().get(), collection.get());
    log.clear();
    player->setMediaAsCurrentlyPlayingAppendingTrackList({songAsset("c")});
    EXPECT_FALSE(player->collection());
    EXPECT_EQ(events(), std::vector<std::string>{E::ReplaceTracklist});
}

// The position is judged after the append. With entry 1 current, adding a song to two makes three,
// and the current entry is no longer the last, so nothing is refreshed. Adding an empty list
// leaves it last, and the refresh happens.
TEST_F(HNAVPlayerTest, AppendingRefreshesTheLookaheadWhenTheCurrentEntryIsStillTheLast) {
    holdTracks({songAsset("a"), songAsset("b")}, 1);
    player->appendMediaList({songAsset("c")});
    EXPECT_EQ(player->refreshLookaheadCount, 0);
    EXPECT_EQ(player->trackList().size(), 3u);
    holdTracks({songAsset("a"), songAsset("b")}, 1);
    player->appendMediaList({});
    EXPECT_EQ(player->refreshLookaheadCount, 1);
}

// Entry 1 is current, so index 2 is the place the lookahead prepares. An insertion at 3 leaves
// that place as it was; one at 2 puts a new entry there and the lookahead must be renewed.
TEST_F(HNAVPlayerTest, InsertingRightAfterTheCurrentEntryRefreshesTheLookahead) {
    holdTracks({songAsset("a"), songAsset("b"), songAsset("c")}, 1);
    player->insertMediaAtIndex(songAsset("x"), 3);
    EXPECT_EQ(player->refreshLookaheadCount, 0);
    player->insertMediaAtIndex(songAsset("y"), 2);
    EXPECT_EQ(player->refreshLookaheadCount, 1);
    // Both insertions took place, refresh or not: three entries and two more.
    EXPECT_EQ(player->trackList().size(), 5u);
}

// While the first entry is current the window does not grow and the song is dropped without
// notice. From the second entry on it is appended at the end.
TEST_F(HNAVPlayerTest, SlidingWindowAppendsOnlyAfterTheFirstEntry) {
    holdTracks({songAsset("a"), songAsset("b")}, 0);
    player->appendMediaToSlidingWindow(pf::Value(pf::Ref<pf::Object>(songAsset("c"))));
    EXPECT_EQ(player->trackList().size(), 2u);
    holdTracks({songAsset("a"), songAsset("b")}, 1);
    player->appendMediaToSlidingWindow(pf::Value(pf::Ref<pf::Object>(songAsset("c"))));
    EXPECT_EQ(player->trackList().back()->assetID().value_or(""), "c");
}

TEST_F(HNAVPlayerTest, RemovingTheCurrentMediaMovesOnWithoutAskingTheDelegate) {
    // This delegate declines unless told otherwise. That `asked` stays empty further down
    // therefore means it was passed over, not that it agreed.
    auto delegate = pf::make<vtest::VetoingDelegate>();
    player->setPlayerDelegate(delegate);
    holdTracks({songAsset("a"), songAsset("b")}, 0);
    // A newly made song with the same id is recognised as the current one, so the object from the
    // list is not needed.
    player->removeMedia(songAsset("a"));
    EXPECT_TRUE(log.contains(5, "Olvent", "### Remove Current Media"));
    EXPECT_EQ(events(), std::vector<std::string>{E::NextMedia});
    EXPECT_TRUE(delegate->asked.empty());
    // The entry is still in the list: removing the current media amounts to a request for the next
    // one and does not shorten the list.
    EXPECT_EQ(player->trackList().size(), 2u);
}

// An entry other than the current one is really taken out: the list shrinks, the lookahead is
// refreshed, and a notification tells observers which entry went, by its external id.
TEST_F(HNAVPlayerTest, RemovingAnotherEntryPostsItsExternalIDOnTheMainThread) {
    auto other = songAsset("b");
    other->external = "u";
    holdTracks({songAsset("a"), other}, 0);
    vtest::NotificationRecorder removed(GXMediaPlayerPlaylistAssetRemoved);
    player->removeMedia(other);
    EXPECT_TRUE(log.contains(5, "Olvent", "### Remove lookahead"));
    EXPECT_EQ(player->refreshLookaheadCount, 1);
    EXPECT_EQ(player->trackList().size(), 1u);
    ASSERT_EQ(removed.received.size(), 1u);
    EXPECT_EQ(removed.received[0]->object(), player.get());
    // The removed entry is named by its external id "u" and not by its asset id "b".
    EXPECT_EQ(removed.received[0]->userInfo().objectForKey("PreviousUUID").stringValue(), "u");
    EXPECT_TRUE(removed.onMainThread[0]);
    EXPECT_TRUE(events().empty());
}

// With the argument true the delegate has the last word, and a refusal leaves the machine without
// any event. Once it allows the skip, the same call posts it.
TEST_F(HNAVPlayerTest, NextMediaAskingADelegateThatDeclinesPostsNothing) {
    auto delegate = pf::make<vtest::VetoingDelegate>();
    player->setPlayerDelegate(delegate);
    player->_nextMediaAskingDelegate(true);
    EXPECT_EQ(delegate->asked, std::vector<std::string>{"SkipNext"});
    EXPECT_TRUE(events().empty());
    delegate->allow = true;
    player->_nextMediaAskingDelegate(true);
    EXPECT_EQ(events(), std::vector<std::string>{E::NextMedia});
}

// Transport requests.

TEST_F(HNAVPlayerTest, EachTransportRequestPostsItsEventAndQueuesOneActivityNotification) {
    // The table pairs each request number with its event. Request 2 has none: it succeeds and is
    // reported as activity, but the machine is not asked to do anything.
    const std::pair<int32_t, const char*> rows[] = {
        {1, E::Pause},         {3, E::Play},          {4, E::FFW1},          {5, E::FFW2},
        {6, E::FFW3},          {7, E::Rewind1},       {8, E::Rewind2},       {9, E::Rewind3},
        {10, E::SlowForward1}, {11, E::SlowForward2}, {12, E::SlowForward3}, {13, E::SlowRewind1},
        {14, E::SlowRewind2},  {15, E::SlowRewind3},  {2, nullptr},
    };
    for (const auto& [request, event] : rows) {
        // The event of the previous row may have moved the machine, so each row begins again from
        // the same state.
        reach(S::InitializedWithMediaWaitingForCue);
        // Gives the notification a known old state to report, here 1.
        player->_externalPlayerState = 1;
        vtest::NotificationRecorder activity(GXMediaPlayerTransportActivity);
        pf::Ref<pf::Error> error;
        EXPECT_TRUE(player->setStateWithError(request, &error)) << request;
        EXPECT_FALSE(error);
        EXPECT_EQ(events(), event ? std::vector<std::string>{event} : std::vector<std::string>{}) << request;
        EXPECT_TRUE(activity.received.empty()) << "delivered later, not from the request";
        // Read before the run loop turns, since this is the state the queued notification has to
        // carry as the new one.
        int32_t after = player->playerState();
        // One turn without waiting delivers what was queued, and exactly one notification must
        // come out of it.
        pf::RunLoop::main()->runOnce(0);
        ASSERT_EQ(activity.received.size(), 1u) << request;
        const pf::Value& info = activity.received[0]->userInfo();
        EXPECT_EQ(activity.received[0]->object(), player.get());
        EXPECT_EQ(info.objectForKey(GXMediaPlayerTransportActivityActionKey).intValue(), request);
        EXPECT_EQ(info.objectForKey(GXMediaPlayerTransportActivityOldStateKey).intValue(), 1);
        EXPECT_EQ(info.objectForKey(GXMediaPlayerTransportActivityNewStateKey).intValue(), after) << request;
    }
}

// Request 0 is the exception among the accepted ones: it resets the machine and is not reported as
// activity.
TEST_F(HNAVPlayerTest, StopPostsStopAndResetWithoutActivity) {
    reach(S::InitializedWithMediaWaitingForCue);
    vtest::NotificationRecorder activity(GXMediaPlayerTransportActivity);
    EXPECT_TRUE(player->setStateWithError(0, nullptr));
    EXPECT_EQ(events(), std::vector<std::string>{E::StopAndReset});
    // Gives a queued notification its chance, so the empty list means that none was queued.
    pf::RunLoop::main()->runOnce(0);
    EXPECT_TRUE(activity.received.empty());
}

TEST_F(HNAVPlayerTest, RequestsOutOfRangeOrWithoutPlayableMediaAreRefusedQuietly) {
    // Two kinds of refusal. A number outside the accepted requests, such as 16 or -1, gives -50
    // even with media waiting. A valid number fails by the state: 300 without media or content,
    // 361 after a remote loading error. Request 2 is refused as well, although it would post no
    // event.
    struct Case {
        const char* state;  // null: media set and waiting for the cue
        int32_t request;
        const char* domain;
        int64_t code;
    } cases[] = {
        {nullptr, 16, "PFOSStatusErrorDomain", -50},
        {nullptr, -1, "PFOSStatusErrorDomain", -50},
        {S::InitializedNoMedia, 3, "GexloErrors", 300},
        {S::InitializedNoMedia, 2, "GexloErrors", 300},
        {S::NoContentError, 1, "GexloErrors", 300},
        {S::RemoteMediaLoadingError, 3, "GexloErrors", 361},
    };
    for (const auto& c : cases) {
        reach(c.state ? c.state : S::InitializedWithMediaWaitingForCue);
        vtest::NotificationRecorder activity(GXMediaPlayerTransportActivity);
        pf::Ref<pf::Error> error;
        EXPECT_FALSE(player->setStateWithError(c.request, &error)) << c.request;
        ASSERT_TRUE(error);
        EXPECT_EQ(error->domain(), c.domain);
        EXPECT_EQ(error->code(), c.code) << c.request;
        // The refusal comes before anything is posted, so the machine stays untouched and an error
        // state is not left by accident.
        EXPECT_TRUE(events().empty()) << c.request;
        pf::RunLoop::main()->runOnce(0);
        EXPECT_TRUE(activity.received.empty()) << c.request;
    }
}

TEST_F(HNAVPlayerTest, TheRateIsTheTrickPlayersInItsStatesAndTheQueuePlayersElsewhere) {
    fakeReadyItem(pf::MediaTime::makeWithSeconds(60));
    auto trick = pf::make<FakeTrickPlayPlayer>();
    // The two players get different rates, 8 here and 1 on the queue player below, so that the
    // answer shows which one was asked.
    trick->currentRate = 8;
    player->_trickPlayPlayerRef = trick;
    player->_playerRef->setRate(1);
    EXPECT_TRUE(player->supportsTrickPlay());
    reach(S::Playing);
    EXPECT_EQ(player->rate(), 1);
    for (const char* state : {S::FFW1TrickPlayPlayer, S::Rewind3TrickPlayPlayer}) {
        reach(state);
        EXPECT_EQ(player->rate(), 8) << state;
    }
    // Fast forward exists in two forms, and in this state the queue player does it itself. Its
    // rate counts, even though a trick player is present.
    reach(S::FFW1PFPlayer);
    EXPECT_EQ(player->rate(), 1);
    player->_trickPlayPlayerRef = nullptr;
    // Support depends on a trick player being there, and it goes as soon as the player is dropped.
    EXPECT_FALSE(player->supportsTrickPlay());
}

TEST_F(HNAVPlayerTest, EndTimesReachAReadyItemAndNaNClearsThem) {
    player->setForwardPlaybackEndTime(30);  // no item yet: only kept
    auto item = fakeReadyItem(pf::MediaTime::makeWithSeconds(60));
    player->setForwardPlaybackEndTime(40);
    EXPECT_EQ(item->forwardPlaybackEndTime(), pf::MediaTime::makeWithPlaybackSeconds(40));
    player->setReversePlaybackEndTime(5);
    EXPECT_EQ(item->reversePlaybackEndTime(), pf::MediaTime::makeWithPlaybackSeconds(5));
    // NaN is the way to say "no end time": the item's value becomes invalid rather than zero,
    // which would be a real position.
    player->setForwardPlaybackEndTime(std::nan(""));
    EXPECT_FALSE(item->forwardPlaybackEndTime().isValid());
}

// Times.

TEST_F(HNAVPlayerTest, WithoutAReadyItemTheTimesAreNeutral) {
    // Without a ready item the elapsed time falls back to the start time, so the position at which
    // playback will begin can already be shown.
    player->_setStartTime(4.5);
    EXPECT_EQ(player->duration(), 0);
    EXPECT_EQ(player->elapsedTime(), 4.5);
    EXPECT_FALSE(player->playbackDate());
    EXPECT_FALSE(player->currentVideoFrame());
    auto item = PFPlayerItem::playerItemWithAsset(
        PFURLAsset::URLAssetWithURLOptions(pf::URL::URLWithString("http://127.0.0.1:9/unready.mp4")));
    // An item that has not become ready is treated like none, so the duration stays 0 and the
    // start time is still the answer.
    player->handOver(nullptr, item);
    EXPECT_EQ(player->duration(), 0);
    EXPECT_EQ(player->elapsedTime(), 4.5);
}

TEST_F(HNAVPlayerTest, ElapsedTimeComesFromTheTrickPlayerTheSeekOrTheCacheAndIsClampedWhenFinite) {
    fakeReadyItem(pf::MediaTime::makeWithSeconds(2));
    EXPECT_EQ(player->duration(), 2);
    // The item says 2 and the cache says 7, so the answer of 7 shows where it comes from. It is
    // also the upper limit in the cases below.
    player->_cachedDuration = pf::MediaTime::makeWithSeconds(7);  // once known it is not asked again
    EXPECT_EQ(player->duration(), 7);
    // The cached position is clamped to the duration: 9 becomes 7, and -1 becomes 0. During a seek
    // the target of 6 is reported instead of the position still being left, and with the trick
    // player in charge its own time of 5.
    struct Case {
        double cached;
        bool seek, trick;
        double expected;
    } cases[] = {{3, false, false, 3}, {9, false, false, 7}, {-1, false, false, 0},
                 {3, true, false, 6},  {3, false, true, 5}};
    auto trick = pf::make<FakeTrickPlayPlayer>();
    player->_trickPlayPlayerRef = trick;
    player->_timeBeingSeekedToValue = pf::MediaTime::makeWithPlaybackSeconds(6);
    for (const auto& c : cases) {
        player->_cachedPlayerTimeValue = pf::MediaTime::makeWithPlaybackSeconds(c.cached);
        player->useSeekTime = c.seek;
        player->useTrickPlayPlayerTime = c.trick;
        EXPECT_EQ(player->elapsedTime(), c.expected) << c.cached << c.seek << c.trick;
    }
    player->useTrickPlayPlayerTime = false;
    player->useSeekTime = false;
    // An invalid cached time counts as the beginning, so callers do not get NaN for a finite item.
    player->_cachedPlayerTimeValue = pf::MediaTime::invalid();
    EXPECT_EQ(player->elapsedTime(), 0);
}

// An indefinite duration comes out as NaN, so code that compares with it has to allow for that.
// There is no end to clamp to, and the position of 500 passes through.
TEST_F(HNAVPlayerTest, ALiveItemHasNoDurationAndItsPositionIsNotClamped) {
    fakeReadyItem(pf::MediaTime::indefinite());
    EXPECT_TRUE(std::isnan(player->duration()));
    player->_cachedPlayerTimeValue = pf::MediaTime::makeWithPlaybackSeconds(500);
    EXPECT_EQ(player->elapsedTime(), 500);
    player->setVirtualChapterMark(30);
    // The virtual mark is refused for a live item and stays at its neutral 0.
    EXPECT_EQ(player->virtualChapterMark(), 0);
}

TEST_F(HNAVPlayerTest, ThePlaybackDateFollowsTheTrickPlayerTheSeekOrTheItem) {
    // Dates are this start date plus a position: with 1000 and a cached position of 10 the result
    // is 1010.
    player->itemStartDate = pf::Date(1000);
    EXPECT_FALSE(player->playbackDate()) << "no ready item";
    fakeReadyItem(pf::MediaTime::indefinite());
    player->_cachedPlayerTimeValue = pf::MediaTime::makeWithPlaybackSeconds(10);
    player->_timeBeingSeekedToValue = pf::MediaTime::makeWithPlaybackSeconds(20);
    auto trick = pf::make<FakeTrickPlayPlayer>();  // at 5 s
    player->_trickPlayPlayerRef = trick;
    EXPECT_EQ(player->playbackDate(), pf::Date(1010));
    player->useSeekTime = true;
    EXPECT_EQ(player->playbackDate(), pf::Date(1020));
    // A seek that was asked for by date reports that very date, 2000, and not the one worked out
    // from the seek time, which would be 1020.
    player->_dateBeingSeekedTo = pf::Date(2000);
    EXPECT_EQ(player->playbackDate(), pf::Date(2000));
    // The seek flag and the seek date are still set, yet the result is 1000 plus the trick
    // player's 5. The trick player therefore goes before both.
    player->useTrickPlayPlayerTime = true;
    EXPECT_EQ(player->playbackDate(), pf::Date(1005));
}

TEST_F(HNAVPlayerTest, MultipleTrickSpeedsAreForVisualContent) {
    holdTracks({songAsset("s")});
    EXPECT_FALSE(player->supportsMultipleTrickSpeeds());
    EXPECT_FALSE(player->playingVisualContent());
    holdTracks({movieAsset("m")});
    EXPECT_TRUE(player->supportsMultipleTrickSpeeds());
}

TEST_F(HNAVPlayerTest, SettingTheElapsedTimeOrDatePostsAMillisecondTime) {
    reach(S::Playing);
    player->setElapsedTime(12.3456);
    EXPECT_EQ(events(), std::vector<std::string>{E::SetElapsedTime});
    // The time is rounded to the nearest millisecond: 12.3456 seconds gives 12346, where cutting
    // off would give 12345.
    EXPECT_TRUE(player->engine->called("_setElapsedTimeWithUserInfo(12346/1000)"));

    player->itemStartDate = pf::Date(1000);
    reach(S::Playing);
    player->setPlaybackDate(pf::Date(1010.5));
    // A date is turned into a position relative to the start of the item: 1010.5 less 1000 is 10.5
    // seconds, or 10500 thousandths.
    EXPECT_TRUE(player->engine->called("_setElapsedTimeWithUserInfo(10500/1000)"));
    player->engine->calls.clear();
    // No date means no seek, and the call does not even reach the engine, as the emptied list of
    // calls shows.
    player->setPlaybackDate(std::nullopt);
    EXPECT_TRUE(player->engine->calls.empty());
}

TEST_F(HNAVPlayerTest, ResetToBeginningSeeksToTheStartOnlyWhenItIsElsewhereAndWithinTheMedia) {
    auto song = songAsset("a");
    song->startSeconds = 3;
    song->seconds = 100;
    holdTracks({song});
    // From position 10 a start of 3 is worth a seek. At position 3 the media is already there. A
    // start of 100 equals the length of the song and lies outside it, so it is ignored.
    struct Case {
        double position;
        uint32_t start;
        bool seeks;
    } cases[] = {{10, 3, true}, {3, 3, false}, {10, 100, false}};
    for (const auto& c : cases) {
        song->startSeconds = c.start;
        // No item is ready here, so the start time serves as the current position.
        player->_setStartTime(c.position);
        auto info = captureUserInfo(E::SetElapsedTime, [&] { player->resetToBeginning(); });
        EXPECT_EQ(info.isDictionary(), c.seeks) << c.position << " " << c.start;
    }
}

// Chapters.

TEST_F(HNAVPlayerTest, ChapterSkipsPostByTheKindOfMedia) {
    auto podcast = pf::make<vtest::PlayerAsset>("p", GXMediaType::podcast());
    // Visual media and podcasts take the event with the delayed seek, and a song seeks at once.
    // Only the podcast carries a delay of its own, a quarter of a second, in the user info.
    struct Case {
        pf::IRef<GXMediaAsset> media;
        const char* event;
        bool delay;
    } cases[] = {{movieAsset("m"), E::SetElapsedTimeWithDelayedSeek, false},
                 {songAsset("s"), E::SetElapsedTime, false},
                 {podcast, E::SetElapsedTimeWithDelayedSeek, true}};
    player->nextChapterMark = 60;
    for (const auto& c : cases) {
        holdTracks({c.media});
        pf::Value info = captureUserInfo(c.event, [&] { player->nextChapter(); });
        ASSERT_TRUE(info.isDictionary()) << c.media->assetID().value_or("");
        // The mark at 60 seconds travels as a time in milliseconds, hence 60000.
        EXPECT_EQ(pf::MediaTime::makeFromDictionary(info.objectForKey(HNElapsedTimeKey)).value, 60000);
        EXPECT_EQ(info.objectForKey(HNSeekDelayKey).isNull(), !c.delay);
        if (c.delay) {
            EXPECT_EQ(info.objectForKey(HNSeekDelayKey).doubleValue(), 0.25);
        }
    }
}

TEST_F(HNAVPlayerTest, ADelegateRefusingASkipStopsIt) {
    auto delegate = pf::make<vtest::VetoingDelegate>();
    player->setPlayerDelegate(delegate);
    holdTracks({songAsset("s")});
    // The delegate declines both directions, so neither call posts its event and both results are
    // the marker string, not a dictionary.
    pf::Value next = captureUserInfo(E::SetElapsedTime, [&] { player->nextChapter(); });
    pf::Value previous = captureUserInfo(E::SetElapsedTime, [&] { player->previousChapter(); });
    EXPECT_FALSE(next.isDictionary());
    EXPECT_FALSE(previous.isDictionary());
    EXPECT_EQ(delegate->asked, (std::vector<std::string>{"SkipFwd", "SkipBack"}));
}

TEST_F(HNAVPlayerTest, AVirtualMarkIsAStopOnlyWellAheadOfThePositionAndBeforeTheNextMark) {
    holdTracks({songAsset("s")});
    player->nextChapterMark = 60;
    player->setVirtualChapterMark(10);
    // The virtual mark at 10 has to lie more than 2 seconds ahead. From 7.5 it is 2.5 away and is
    // taken. From 8.5 it is 1.5 away, too near to be a useful stop, so the skip goes on to 60.
    // From 12 it lies behind.
    struct Case {
        double position;
        int64_t target;
    } cases[] = {{7.5, 10000}, {8.5, 60000}, {12, 60000}};
    for (const auto& c : cases) {
        player->_setStartTime(c.position);
        pf::Value info = captureUserInfo(E::SetElapsedTime, [&] { player->nextChapter(); });
        EXPECT_EQ(pf::MediaTime::makeFromDictionary(info.objectForKey(HNElapsedTimeKey)).value, c.target) << c.position;
    }
    // Backwards, mirrored: the mark lies more than 2 s behind the position and after the previous mark.
    player->previousChapterMark = 0;
    player->_setStartTime(20);
    pf::Value back = captureUserInfo(E::SetElapsedTime, [&] { player->previousChapter(); });
    EXPECT_EQ(pf::MediaTime::makeFromDictionary(back.objectForKey(HNElapsedTimeKey)).value, 10000);
}

TEST_F(HNAVPlayerTest, ForwardSkipsStopAtTheNextUnskippableRangeButBackwardSkipsDoNot) {
    auto song = songAsset("s");
    // One unskippable range from 30, of length 10, between the position at 7.5 and the next mark
    // at 60. The forward skip is cut short at its start, so the viewer cannot jump over it.
    song->metadata = pf::Value::dictionary(
        {{"UnskippableRanges", pf::Value::array({pf::Value(pf::Ref<pf::Object>(pf::make<GXFPRange>(30, 10)))})}});
    holdTracks({song});
    player->_setStartTime(7.5);
    player->nextChapterMark = 60;
    pf::Value next = captureUserInfo(E::SetElapsedTime, [&] { player->nextChapter(); });
    EXPECT_EQ(pf::MediaTime::makeFromDictionary(next.objectForKey(HNElapsedTimeKey)).value, 30000);
    ASSERT_EQ(player->unskippableQueries.size(), 1u);
    // The query covers the stretch from the position to the intended target, before any
    // shortening.
    EXPECT_EQ(player->unskippableQueries[0], std::make_pair(7.5, 60.0));

    // From 70 back to 0 the same range is crossed, but the target stays 0 and the count of queries
    // does not rise: going back does not look for ranges at all.
    player->_setStartTime(70);
    player->previousChapterMark = 0;
    pf::Value back = captureUserInfo(E::SetElapsedTime, [&] { player->previousChapter(); });
    EXPECT_EQ(pf::MediaTime::makeFromDictionary(back.objectForKey(HNElapsedTimeKey)).value, 0);
    EXPECT_EQ(player->unskippableQueries.size(), 1u);
}

TEST_F(HNAVPlayerTest, DateModeSkipsToChapterDatesAndPastTheLastToTheLiveEdge) {
    fakeReadyItem(pf::MediaTime::indefinite());
    holdTracks({movieAsset("live")});
    player->useDateForChapterSeeking = true;
    player->itemStartDate = pf::Date(1000);
    auto first = GXChapter::chapterWithAssetIDStartDateEndDate("live", pf::Date(1000), pf::Date(1100));
    auto second = GXChapter::chapterWithAssetIDStartDateEndDate("live", pf::Date(1100), pf::Date(1200));
    // Two chapters that meet at 1100, so that a date falls into one of them or past both.
    player->_chapters = {first, second};

    player->_cachedPlayerTimeValue = pf::MediaTime::makeWithPlaybackSeconds(150);  // 1150: in the second
    EXPECT_EQ(player->currentChapterIndex(), 1);
    // At 1150 the current chapter has run for 50 seconds, so going back leads to its own start at
    // 1100 and not to the chapter before.
    pf::Value back = captureUserInfo(E::SetElapsedTimeWithDelayedSeek, [&] { player->previousChapter(); });
    EXPECT_EQ(back.objectForKey(HNDateKey).dateValue(), pf::Date(1100));

    player->_cachedPlayerTimeValue = pf::MediaTime::makeWithPlaybackSeconds(50);
    pf::Value next = captureUserInfo(E::SetElapsedTimeWithDelayedSeek, [&] { player->nextChapter(); });
    EXPECT_EQ(next.objectForKey(HNDateKey).dateValue(), pf::Date(1100));

    player->_cachedPlayerTimeValue = pf::MediaTime::makeWithPlaybackSeconds(300);  // past the last
    // The position is 1300 and the last chapter ends at 1200, so no chapter is current.
    EXPECT_EQ(player->currentChapterIndex(), -1);
    next = captureUserInfo(E::SetElapsedTimeWithDelayedSeek, [&] { player->nextChapter(); });
    // With no further chapter date to aim at, the event carries a time of positive infinity in
    // place of a date, which stands for the live edge.
    EXPECT_TRUE(pf::MediaTime::makeFromDictionary(next.objectForKey(HNElapsedTimeKey)).isPositiveInfinity());
}

TEST_F(HNAVPlayerTest, ChapterIndexesOutOfRangeAreIgnoredAndDateChaptersSeekByDate) {
    reach(S::Playing);
    player->itemStartDate = pf::Date(1000);
    auto timed = GXChapter::chapterWithAssetIDStartTimeEndTime("a", 5, 10);
    // A chapter with a start date and no end date is enough to seek to.
    auto dated = GXChapter::chapterWithAssetIDStartDateEndDate("a", pf::Date(1020), std::nullopt);
    player->_chapters = {timed, dated};
    EXPECT_FALSE(player->chapterAtIndex(2));
    EXPECT_FALSE(player->chapterAtIndex(-1));
    // Neither index names a chapter, one past the end and one below zero; the setter ignores both
    // and posts nothing.
    player->setCurrentChapterIndex(2);
    player->setCurrentChapterIndex(-1);
    EXPECT_TRUE(events().empty());
    player->setCurrentChapterIndex(0);
    EXPECT_TRUE(player->engine->called("_setElapsedTimeWithUserInfo(5000/1000)"));
    // Brings the machine back to playing, because the seek before may have taken it elsewhere.
    reach(S::Playing);
    player->setCurrentChapterIndex(1);
    // The date 1020 lies 20 seconds after the item's start at 1000, so a dated chapter ends up as
    // an ordinary position.
    EXPECT_TRUE(player->engine->called("_setElapsedTimeWithUserInfo(20000/1000)"));
}

TEST_F(HNAVPlayerTest, ChoosingAnotherChapterGroupRebuildsTheChaptersOnce) {
    // Group 0 is the one in use from the start, so choosing it changes nothing. Group 2 rebuilds
    // the chapters on the first call and not on the second.
    player->setChapterGroupIndex(0);
    EXPECT_EQ(player->updateChaptersCount, 0);
    player->setChapterGroupIndex(2);
    player->setChapterGroupIndex(2);
    EXPECT_EQ(player->updateChaptersCount, 1);
    EXPECT_EQ(player->chapterGroupIndex(), 2);
}

// Buffering, volume and pictures.

TEST_F(HNAVPlayerTest, BufferedRangeByKindOfItem) {
    fakeReadyItem(pf::MediaTime::indefinite());
    // For a live item the answer is the last usable seekable range, taken over as it is: from 40,
    // for 20 seconds.
    player->_lastGoodSeekableRange = {pf::MediaTime::makeWithSeconds(40), pf::MediaTime::makeWithSeconds(20)};
    GXTimeRange live = player->bufferedRange();
    EXPECT_EQ(live.start, 40);
    EXPECT_EQ(live.duration, 20);

    fakeReadyItem(pf::MediaTime::makeWithSeconds(100));
    auto movie = movieAsset("m");
    holdTracks({movie});
    player->_aggregateBufferedRange = {pf::MediaTime::zero(), pf::MediaTime::makeWithSeconds(100)};
    // A streaming asset reports an empty range although the aggregate says that 0 to 100 is there.
    player->engine->streaming = true;
    GXTimeRange streaming = player->bufferedRange();
    EXPECT_EQ(streaming.start, 0);
    EXPECT_EQ(streaming.duration, 0);

    player->engine->streaming = false;
    EXPECT_FALSE(player->bufferedRangeIsSubset());
    EXPECT_EQ(player->bufferedRange().duration, 100);
    // Scene limits cut the range down: of 0 to 100, the part from 10 to 40 remains, so the
    // duration is 30. The range then counts as a subset.
    movie->sceneStart = 10;
    movie->sceneEnd = 40;
    GXTimeRange scene = player->bufferedRange();
    EXPECT_EQ(scene.start, 10);
    EXPECT_EQ(scene.duration, 30);
    EXPECT_TRUE(player->bufferedRangeIsSubset());
}

TEST_F(HNAVPlayerTest, VolumeControlIsTheSpeakersForSoundAndNeverForVideo) {
    FakeSpeakers speakers;
    // Selected from the beginning, so the refusal for the film is due to its kind and not to
    // missing speakers.
    speakers.selected = true;
    holdTracks({movieAsset("m")});
    EXPECT_FALSE(player->supportsVolumeControl());
    holdTracks({songAsset("s")});
    EXPECT_TRUE(player->supportsVolumeControl());
    speakers.selected = false;
    EXPECT_FALSE(player->supportsVolumeControl());
}

TEST_F(HNAVPlayerTest, VolumeAndMuteReachTheQueuePlayer) {
    fakeReadyItem(pf::MediaTime::makeWithSeconds(10));
    auto fake = fakes.made().back();
    player->setVolume(0.5f);
    EXPECT_EQ(fake->volume(), 0.5f);
    player->setMuted(true);
    EXPECT_TRUE(fake->isMuted());
    EXPECT_TRUE(player->muted());
    player->setMuted(false);
    EXPECT_FALSE(fake->isMuted());

    // The volume goes to the queue player on every call, the mute only when it changes.
    pf::Ref<PFQueuePlayer> queue = player->_playerRef;
    // The queue player is changed behind the player's back. Setting the volume to the value the
    // player already holds still writes it, so 0.5 returns. Setting the mute to the value already
    // held does nothing, so the queue stays muted.
    queue->setVolume(0.9f);
    player->setVolume(0.5f);
    EXPECT_EQ(queue->volume(), 0.5f);
    queue->setMuted(true);
    player->setMuted(false);
    EXPECT_TRUE(queue->isMuted());
}

TEST_F(HNAVPlayerTest, AnAssetIsReadyWhenItIsTheCurrentOneAndItsItemCanKeepUp) {
    auto movie = movieAsset("m");
    holdTracks({movie});
    // Being the current entry is not enough: without an item there is nothing that could play.
    EXPECT_FALSE(player->isAssetReadyToPlay(movie));
    fakeReadyItem(pf::MediaTime::makeWithSeconds(10));
    fakes.made().back()->buffer(100);
    EXPECT_TRUE(player->isAssetReadyToPlay(movie));
    EXPECT_FALSE(player->isAssetReadyToPlay(movieAsset("other")));
    // The same item and the same asset, but with less in the buffer, so readiness is judged anew
    // on each call and can be lost again.
    fakes.made().back()->buffer(20);
    EXPECT_FALSE(player->isAssetReadyToPlay(movie));
}

namespace {

// Returns whatever figures the test has put in, so they can be changed between two readings.
class MetricsMonitor final : public KRXPlaybackProgressMonitor {
public:
    pf::Value metrics() const override { return figures; }
    pf::Value figures;

private:
    ~MetricsMonitor() override = default;
};

}  // namespace

// Figures that have not changed since the last reading are left out, so a consumer must take a
// missing key as "as before" and not as zero.
TEST_F(HNAVPlayerTest, PlaybackInfoListsBandwidthFiguresOnlyWhenTheyChange) {
    auto item = fakeReadyItem(pf::MediaTime::makeWithSeconds(10));
    auto monitor = pf::make<MetricsMonitor>();
    monitor->figures = pf::Value::dictionary({{"bandwidth", 1000.0}, {"peak-bandwidth", 2000.0},
                                              {"mean-bandwidth", 1500.0}, {"stddev-bandwidth", 10.0}});
    // Notes whether a monitor was asked for with permission to create one. Reading the information
    // must not bring one into being, so both entries have to be false.
    std::vector<bool> asked;
    KRXPlaybackProgressMonitor::setFactory([&](PFPlayerItem* forItem, const pf::IRef<GXMediaAsset>&, bool create) {
        asked.push_back(create);
        // Answers for this one item alone, so a question about a wrong item would leave the
        // figures out and fail the checks.
        return forItem == item.get() ? pf::Ref<KRXPlaybackProgressMonitor>(monitor) : nullptr;
    });
    pf::Value first = player->playbackInfo();
    for (const char* key : {"bandwidth", "bandwidthMax", "bandwidthMean", "bandwidthStdDev"})
        EXPECT_TRUE(first.objectForKey(key).isNumber()) << key;
    // The names change on the way: "peak-bandwidth" of the monitor appears as "bandwidthMax".
    EXPECT_EQ(first.objectForKey("bandwidthMax").doubleValue(), 2000);
    // One of the four figures moves, from 1000 to 1200, and just that one may appear in the second
    // reading.
    monitor->figures.setObjectForKey(pf::Value(1200.0), "bandwidth");
    pf::Value second = player->playbackInfo();
    EXPECT_EQ(second.objectForKey("bandwidth").doubleValue(), 1200);
    for (const char* key : {"bandwidthMax", "bandwidthMean", "bandwidthStdDev"})
        EXPECT_TRUE(second.objectForKey(key).isNull()) << key;
    EXPECT_EQ(asked, (std::vector<bool>{false, false}));
    // The factory is shared by the whole process and its closure refers to locals of this test, so
    // it has to go before they do.
    KRXPlaybackProgressMonitor::setFactory(nullptr);
}

// Real clips.

class HNAVPlayerClipTest : public testing::Test {
protected:
    // No fake pipeline is installed in this fixture; the items open files in the test root, and
    // the player is released before that root goes.
    void TearDown() override { player = nullptr; }
    vtest::TestRoot root;
    pf::Ref<ScriptedHNAVPlayer> player = HNAVPlayer::make<ScriptedHNAVPlayer>();
};

TEST_F(HNAVPlayerClipTest, AReadyClipGivesItsDurationFrameAndPlaybackInformation) {
    std::string clip = vtest::patternClip(root.path());
    ASSERT_FALSE(clip.empty());
    auto item = vtest::fileItem(clip);
    auto queue = vtest::openItem(item);
    // The duration and the picture depend on a ready item, so the test stops here if the clip did
    // not open.
    ASSERT_EQ(item->status(), PFPlayerItemStatusReadyToPlay);
    auto movie = movieAsset("m");
    movie->external = "ext-1";
    player->_setPlaylist(HNAVPlaylist::initWithIndexInMediaList(0, {movie}));
    player->handOver(queue, item);
    // The length of an encoded clip is not exact, hence the tolerance.
    EXPECT_NEAR(player->duration(), 2, 0.05);
    // Position 3 lies beyond the clip's 2 seconds and is brought back to its end.
    player->_cachedPlayerTimeValue = pf::MediaTime::makeWithPlaybackSeconds(3);
    EXPECT_EQ(player->elapsedTime(), player->duration()) << "a finite item's position stays within it";

    player->_cachedPlayerTimeValue = pf::MediaTime::makeWithPlaybackSeconds(1);
    auto frame = pf::dynamicCast<KRXImage>(player->currentVideoFrame());
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->image()->width(), 320);
    EXPECT_EQ(frame->image()->height(), 240);
    // Two opposite corners and the centre: the top byte of the pixel is its opacity, and it has to
    // be full over the whole picture, the edges included.
    for (auto [x, y] : {std::pair{0, 0}, std::pair{319, 239}, std::pair{160, 120}})
        EXPECT_EQ(frame->image()->pixelAt(x, y) >> 24, 0xFFu) << x << "," << y;

    pf::Value info = player->playbackInfo();
    EXPECT_TRUE(info.objectForKey("readyToPlay").boolValue());
    EXPECT_EQ(info.objectForKey("position").doubleValue(), 1);
    EXPECT_NEAR(info.objectForKey("duration").doubleValue(), 2, 0.05);
    for (const char* key : {"rate", "playbackLikelyToKeepUp", "playbackBufferFull", "playbackBufferEmpty", "stallCount"})
        EXPECT_FALSE(info.objectForKey(key).isNull()) << key;
    EXPECT_EQ(info.objectForKey("loadedTimeRanges").count(), 1u);
    EXPECT_EQ(info.objectForKey("uuid").stringValue(), "ext-1");
    EXPECT_TRUE(info.objectForKey("error").isNull());

    // No picture for a streaming asset or a position that is not a number.
    player->engine->streaming = true;
    EXPECT_FALSE(player->currentVideoFrame());
    player->engine->streaming = false;
    // An indefinite position names no frame, so no picture is made, although the item itself is
    // still ready.
    player->_cachedPlayerTimeValue = pf::MediaTime::indefinite();
    EXPECT_FALSE(player->currentVideoFrame());
}

TEST_F(HNAVPlayerClipTest, AFailedItemReportsItsError) {
    // The file does not exist, so the failure is a real one and the expected code and domain are
    // taken from the item itself.
    auto item = vtest::fileItem(root.path() + "/missing.mp4");
    auto queue = vtest::openItem(item);
    ASSERT_EQ(item->status(), PFPlayerItemStatusFailed);
    player->handOver(queue, item);
    pf::Value info = player->playbackInfo();
    // The fallback is true, so a missing key would fail here: the answer "not ready" has to be
    // written out.
    EXPECT_FALSE(info.objectForKey("readyToPlay").boolValue(true));
    const pf::Value& error = info.objectForKey("error");
    EXPECT_EQ(error.objectForKey("errorCode").intValue(), item->error()->code());
    EXPECT_EQ(error.objectForKey("errorDomain").stringValue(), item->error()->domain());
    // A failed item has no position worth reporting, so the key is left out rather than filled
    // with 0.
    EXPECT_TRUE(info.objectForKey("position").isNull());
}
