/*
 * Drives the player's state machine with a recording double in place of the real player. A test
 * wires machine and double together, brings the machine to a state, posts events, and compares the
 * new state with the calls and delayed posts the double wrote down. One test runs each pair of
 * state and event against a hand-written table and tells from the log which kind of handler ran;
 * the others check what single handlers do. The machine registry, notification centre, audio
 * session and speaker manager are shared by the process, so fixtures and tests that change them
 * put them back.
 */
#include "media/model/GXMediaAssetDerivesMediaURL.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/player/HNAVPlayerRates.h"
#include "media/player/HNAVPlayerStateMachine.h"
#include "media/player/HNAVPlayerStateMachineTypes.h"
#include "media/player/KRXMelviraManagerInterface.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Thread.h"
#include "platform/media/AudioSession.h"
#include "platform/media/PFURLAsset.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "ui/core/foundation/ErrorGXAdditions.h"

#include "tests/media/doubles/RecordingPlayerOperations.h"
#include "tests/media/doubles/TestMediaObjects.h"
#include "tests/support/TestRoot.h"
#include "tests/support/media/FakeMediaPipeline.h"
#include "tests/support/media/TestMedia.h"
#include "tests/ui/doubles/LogCapture.h"
#include "tests/ui/doubles/ManualClockScope.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <thread>

namespace S = HNAVState;
namespace E = HNAVEvent;

namespace {

// A machine wired to a recording player, as the player's initializer makes it.
struct Wired {
    // This is the owning reference to the double. The machine does not keep its player alive, so
    // without it the handlers would find no player and leave the state as it is.
    pf::Ref<RecordingPlayerOperations> ops = pf::make<RecordingPlayerOperations>();
    pf::Ref<GXStateMachine> machine = pf::make<GXStateMachine>(kHNAVPlayerStateMachineName, S::Uninitialized, true);

    Wired() {
        // The double gets the machine first, because the initialize call already runs a handler:
        // it moves the machine from Uninitialized to InitializedNoMedia and leaves one recorded
        // _setResumeState(1). A test that compares the whole call list has to clear that entry, or
        // go through reach, which does it.
        ops->machine = machine;
        HNAVPlayerStateMachine::_initializeStateMachine(machine, ops);
    }
    // Machines are registered by name and each fixture uses the same name, so the entry has to go
    // before the next fixture is built.
    ~Wired() { GXStateMachine::deregisterStateMachine(machine); }

    // Any state is one scripted answer of the set-media operation away.
    void reach(const std::string& state) {
        // The set-media operation's answer becomes the next state, whichever handler takes
        // SetMedia, so scripting that answer moves the machine straight to the wanted state
        // without playing through the roads in between.
        ops->results["_setMediaAtIndexInTrackList"] = state;
        machine->postEventWithContextUserInfo(E::SetMedia, pf::Value(), mediaInfo());
        // The script is dropped at once, so that a SetMedia posted later by the test gets the
        // double's ordinary answer.
        ops->results.erase("_setMediaAtIndexInTrackList");
        // Calls and delayed posts made on the way are forgotten, so a test sees just what its own
        // events cause. Other fields of the double, such as allowed or currentMedia, are not reset
        // here and keep what the test gave them.
        ops->calls.clear();
        ops->delayedPosts.clear();
    }
    void post(const char* event, pf::Value userInfo = pf::Value()) {
        machine->postEventWithContextUserInfo(event, pf::Value(), std::move(userInfo));
    }
    // A machine without a state yields a text that equals no state name, so a comparison fails
    // with a readable message instead of reading an empty optional.
    std::string state() const { return machine->currentState().value_or("(none)"); }

    // A plain number is enough as the track, since the operation that would use it is played by
    // the double. Tests see this information again as _setMediaAtIndexInTrackList(0,1).
    static pf::Value mediaInfo() {
        return pf::Value::dictionary({{HNMediaIndexKey, pf::Value(0)}, {HNTrackListKey, pf::Value::array({pf::Value(1)})}});
    }
};

// The time travels as the dictionary form of a media time in thousandths: 42 seconds arrives at
// the double as 42000/1000.
pf::Value timeInfo(double seconds) {
    return pf::Value::dictionary(
        {{HNElapsedTimeKey, pf::MediaTime::makeWithPlaybackSeconds(seconds).dictionaryRepresentation()}});
}

pf::Ref<TestAsset> songAsset(const std::string& id) {
    auto asset = pf::make<TestAsset>();
    asset->identifier = id;
    asset->type = GXMediaType::song();
    return asset;
}

// Counts the notifications of some names reaching the default centre.
class NotificationCounter {
public:
    explicit NotificationCounter(std::initializer_list<const char*> names) {
        pf::RunLoop::main()->runOnce(0);  // what earlier code left queued is not ours to count
        for (const char* name : names) {
            std::string key = name;
            // No sender is named, so posts from any object count. The block holds a bare pointer
            // to this counter, which is why the destructor must take every observer away again.
            _tokens.push_back(pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
                name, nullptr, nullptr, [this, key](pf::Notification*) { ++_counts[key]; }));
        }
    }
    ~NotificationCounter() {
        for (auto& token : _tokens) pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
    }
    int count(const std::string& name) {
        // Counts add up over the counter's life and are not reset by reading. A name that was
        // never posted gives 0, because the map creates the entry on lookup.
        pf::RunLoop::main()->runOnce(0);  // queued notifications go out when the pass ends
        return _counts[name];
    }

private:
    std::vector<pf::Ref<pf::Object>> _tokens;
    std::map<std::string, int> _counts;
};

// Stands in as the shared speaker manager for as long as it lives. Its end sets the shared pointer
// to null rather than to an earlier manager, so two of these must not overlap.
class FakeSpeakers final : public KRXMelviraManagerInterface {
public:
    FakeSpeakers() { setShared(this); }
    ~FakeSpeakers() override { setShared(nullptr); }
    bool isActivelyUsingAlternateSpeakers() const override { return activelyUsing; }
    bool areAlternateSpeakersSelected() const override { return selected; }
    // The text "box" is the one route that counts as the default; the "den" speaker of the route
    // test therefore does not.
    bool speakerIsDefaultRoute(const pf::Value& route) const override { return route.stringValue() == "box"; }
    bool activelyUsing = false, selected = false;
};

// Keeps the completion instead of calling it, so the test chooses both the moment and the thread
// on which the resolution ends. The destructor is private because the object is reference counted
// and must not be put on the stack.
class ResolvingAsset final : public GXBaseMediaAsset, public GXMediaAssetDerivesMediaURL {
public:
    ResolvingAsset() : GXBaseMediaAsset(nullptr) {}
    void resolveMediaURL(Completion done) override { completion = std::move(done); }
    Completion completion;

private:
    ~ResolvingAsset() override = default;
};

class AnsweringDelegate final : public pf::Object, public GXPlayerDelegate {
public:
    // An unset answer is passed on as an empty optional, so a test has to fill it in for the
    // delegate to name a position.
    std::optional<double> playerWillSeekToTime(const pf::Ref<pf::Object>&, double) override { return answer; }
    std::optional<double> answer;

private:
    ~AnsweringDelegate() override = default;
};

using StateSet = std::set<std::string>;

// Every (event, state) pair with a handler of its own, written from the transition tables.
std::map<std::string, StateSet> expectedOwnHandlers() {
    // The groups below collect states that appear together in several rows. A state added to the
    // machine has to be put into each group it belongs to, or the pair test reports its handlers
    // as unexpected.
    const StateSet loading = {S::WaitingForMediaResourceToLoad, S::WaitingForMediaResourceToLoadAssumeSufficientBuffer};
    const StateSet ffwQueue = {S::FFW1PFPlayer, S::FFW2PFPlayer, S::FFW3PFPlayer};
    const StateSet rwQueue = {S::Rewind1PFPlayer, S::Rewind2PFPlayer, S::Rewind3PFPlayer};
    const StateSet ffwTrick = {S::FFW1TrickPlayPlayer, S::FFW2TrickPlayPlayer, S::FFW3TrickPlayPlayer};
    const StateSet rwTrick = {S::Rewind1TrickPlayPlayer, S::Rewind2TrickPlayPlayer, S::Rewind3TrickPlayPlayer};
    const StateSet slowF = {S::SlowForward1, S::SlowForward2, S::SlowForward3};
    const StateSet slowR = {S::SlowRewind1, S::SlowRewind2, S::SlowRewind3};
    const StateSet music = {S::FFW1MusicScrubber, S::FFW1MusicScrubberWaitingForSeek, S::Rewind1MusicScrubber,
                            S::Rewind1MusicScrubberWaitingForSeek};
    // The states outside fast forward and rewind from which any level, in either direction, can be
    // entered.
    const StateSet startTrickPlay = {S::Playing, S::Paused, S::WaitingForSufficientBuffer,
                                     S::WaitingForSeekAfterSettingElapsedTime, S::WaitingForSeekAfterTrickPlayExit};
    auto unite = [](std::initializer_list<StateSet> sets) {
        StateSet all;
        for (const auto& s : sets) all.insert(s.begin(), s.end());
        return all;
    };
    // The set is taken by value, so the shared group stays whole for the next level.
    auto without = [](StateSet set, const std::string& state) {
        set.erase(state);
        return set;
    };

    // Rows list just the pairs with a handler registered for that very state. An event that also
    // has a default handler, such as SetMedia, is listed here only for the states that override
    // the default.
    std::map<std::string, StateSet> own = {
        {E::Initialize, {S::Uninitialized}},
        {E::SetMedia, {S::InitializedNoMedia, S::WaitingForFennickResolution, S::Playing, S::Paused}},
        {E::SetShufflePlayback, {S::InitializedNoMedia, S::InitializedWithMediaWaitingForCue}},
        {E::CueMedia, unite({{S::InitializedWithMediaWaitingForCue}, loading})},
        {E::Play, unite({{S::InitializedWithMediaWaitingForCue, S::WaitingForPlaylistItem, S::Paused,
                          S::WaitingForSufficientBuffer, S::WaitingForSeekAfterSettingElapsedTime,
                          S::WaitingForUserToResumeStalledDownload},
                         loading, ffwQueue, rwQueue, ffwTrick, rwTrick, music})},
        {E::Pause, unite({{S::InitializedWithMediaWaitingForCue, S::WaitingForPlaylistItem, S::Playing,
                           S::WaitingForSeekDelay, S::WaitingForSeekAfterSettingElapsedTime,
                           S::WaitingForSeekAfterTrickPlayExit, S::WaitingForSufficientBuffer},
                          loading, ffwQueue, rwQueue, ffwTrick, rwTrick, music, slowF, slowR})},
        {E::SetElapsedTime, unite({{S::InitializedWithMediaWaitingForCue, S::WaitingForMediaResourceToLoad,
                                    S::WaitingForQueuePrimeDelay, S::Playing, S::Paused, S::WaitingForDummyPlayer,
                                    S::WaitingForSeekAfterSettingElapsedTime, S::WaitingForSeekAfterTrickPlayExit,
                                    S::WaitingForSufficientBuffer},
                                   music})},
        {E::MediaResourceLoaded, loading},
        {E::PlayerItemChangedToNil, unite({loading,
                                           {S::WaitingForPlayerItemToChangeDueToUserAction, S::WaitingForPlayerItemToChange,
                                            S::WaitingForPlaylistItem}})},
        {E::HitBeginningOrEnd, unite({{S::WaitingForMediaResourceToLoad, S::Playing, S::WaitingForSufficientBuffer},
                                      ffwQueue, rwQueue, ffwTrick, rwTrick, slowF, slowR, music})},
        {E::SufficientBuffer, unite({{S::WaitingForSufficientBuffer}, ffwTrick, rwTrick})},
        {E::BufferEmpty, unite({{S::Playing}, ffwQueue, rwQueue, slowF, slowR})},
        {E::PlaylistItemBecameAvailable, {S::WaitingForPlaylistItem}},
        {E::NextMedia, {S::WaitingForPlaylistItem}},
        {E::PreviousMedia, {S::WaitingForPlaylistItem}},
        {E::QueuePrimeDelayExpired, {S::WaitingForQueuePrimeDelay}},
        {E::MediaResolutionComplete, {S::WaitingForMediaResolution}},
        {E::PlayerItemChangedToNonNil, {S::WaitingForQueuePrime}},
        {E::SetElapsedTimeWithDelayedSeek, {S::Playing, S::WaitingForOlventSpeaker, S::Paused, S::WaitingForSeekDelay,
                                            S::WaitingForSufficientBuffer, S::WaitingForSeekAfterSettingElapsedTime,
                                            S::WaitingForSeekAfterTrickPlayExit}},
        {E::SeekDelayExpired, {S::WaitingForSeekDelay}},
        {E::SeekCompleted, {S::WaitingForSeekAfterSettingElapsedTime, S::WaitingForSeekAfterTrickPlayExit,
                            S::FFW1MusicScrubberWaitingForSeek, S::Rewind1MusicScrubberWaitingForSeek}},
        {E::ActiveAudioRouteChanged, {S::Playing, S::Paused}},
        {E::QUILSDownloadStalled, {S::Paused, S::WaitingForUserToResumeStalledDownload}},
        {E::SlowForward1, {S::Paused, S::SlowForward2}},
        {E::SlowForward2, {S::SlowForward1, S::SlowForward3}},
        {E::SlowForward3, {S::SlowForward2}},
        {E::SlowRewind1, {S::Paused, S::SlowRewind2}},
        {E::SlowRewind2, {S::SlowRewind1, S::SlowRewind3}},
        {E::SlowRewind3, {S::SlowRewind2}},
    };
    // The sets above are ordered by text, so these arrays give the loop below a lookup by level,
    // with index 0 for level 1.
    const char* ffwQueueByLevel[] = {S::FFW1PFPlayer, S::FFW2PFPlayer, S::FFW3PFPlayer};
    const char* ffwTrickByLevel[] = {S::FFW1TrickPlayPlayer, S::FFW2TrickPlayPlayer, S::FFW3TrickPlayPlayer};
    const char* rwQueueByLevel[] = {S::Rewind1PFPlayer, S::Rewind2PFPlayer, S::Rewind3PFPlayer};
    const char* rwTrickByLevel[] = {S::Rewind1TrickPlayPlayer, S::Rewind2TrickPlayPlayer, S::Rewind3TrickPlayPlayer};
    const char* ffwEvents[] = {E::FFW1, E::FFW2, E::FFW3};
    const char* rwEvents[] = {E::Rewind1, E::Rewind2, E::Rewind3};
    // A level cannot be entered from itself, so each event leaves out its own state in both player
    // kinds. FFW1, for example, gets the five start states plus levels 2 and 3 of the queue player
    // and of the trick player, nine in all. Rewind states are not among them, so changing
    // direction has to pass through another state first.
    for (int l = 0; l < 3; ++l) {
        own[ffwEvents[l]] = unite({startTrickPlay, without(ffwQueue, ffwQueueByLevel[l]), without(ffwTrick, ffwTrickByLevel[l])});
        own[rwEvents[l]] = unite({startTrickPlay, without(rwQueue, rwQueueByLevel[l]), without(rwTrick, rwTrickByLevel[l])});
    }
    return own;
}

// These events are handled in states that have no handler of their own for them. An event in
// neither this set nor the table above is dropped and leaves the state unchanged.
const std::set<std::string> kEventsWithDefaults = {
    E::SetMedia, E::CueMedia, E::StopAndReset, E::ReplaceTracklist, E::SetShufflePlayback, E::SetRepeatMode,
    E::NextMedia, E::PreviousMedia, E::PlayerItemWillChange, E::PlayerItemChangedToNil, E::PlayerItemChangedToNonNil,
    E::GenericFailureForceAdvance, E::GenericFailure, E::MediaServicesReset, E::QUILSDownloadStalled,
};

}  // namespace

// Covers the rules of the machine itself: it can be found by name, initialization happens once,
// and an event posted from inside a handler is dropped unless it goes through the delayed form.
TEST(HNAVPlayerStateMachine, WiringRegistersInitializesOnceAndDropsDirectPostsFromHandlers) {
    // The pair test walks these two lists, so the counts guard its reach: 45 states times 42
    // events make 1890 pairs. Adding a state or an event means changing the number here and the
    // tables above.
    EXPECT_EQ(std::size(S::All), 45u);
    EXPECT_EQ(std::size(E::All), 42u);
    // The full stop belongs to the state's name. States are compared as text, so losing it would
    // make a different state.
    EXPECT_EQ(std::string(S::WaitingForUserToResumeStalledDownload).back(), '.');

    Wired w;
    EXPECT_EQ(GXStateMachine::stateMachineWithName(kHNAVPlayerStateMachineName), w.machine);
    EXPECT_EQ(w.state(), S::InitializedNoMedia);
    EXPECT_EQ(w.ops->calls, std::vector<std::string>{"_setResumeState(1)"});
    EXPECT_TRUE(w.machine->ignoreRecursiveEvents());

    LogCapture log({"GXStateMachine"});
    int changes = 0;
    auto token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        GXStateMachineStateChanged, w.machine.get(), nullptr, [&](pf::Notification*) { ++changes; });
    w.ops->calls.clear();
    // Initialize has a handler on Uninitialized alone and no default, so a second one is logged
    // and dropped: no state change is announced and no operation of the player runs.
    w.post(E::Initialize);
    EXPECT_EQ(w.state(), S::InitializedNoMedia);
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(w.ops->calls.empty());
    EXPECT_TRUE(log.contains(5, "GXStateMachine",
                             "No handler for machine [<GXStateMachine: HNAVPlayer State Machine>] on state "
                             "[Initialized no media state] for event [Initialize event], state is unchanged"));

    // A handler that posts directly loses its event; the delayed form arrives after it.
    w.reach(S::Paused);
    w.ops->deliverDelayedPosts = true;
    // The handler is stored inside the machine, so it captures bare pointers; a counted reference
    // to the machine would form a cycle and keep it alive for good.
    GXStateMachine* machine = w.machine.get();
    RecordingPlayerOperations* ops = w.ops.get();
    w.ops->results["_startPlayback"] = S::Playing;
    w.machine->registerHandlerForEventOnStateWithBlock(
        "Probe event", S::Paused,
        [machine, ops](GXStateMachine&, const std::string&, const pf::Value&, const pf::Value&) -> std::optional<std::string> {
            // The direct post arrives while the probe event is still being processed and is thrown
            // away with a log line. The delayed post waits for the run loop, by which time the
            // machine is free again.
            machine->postEvent(E::Play);
            ops->_postDelayedEvent(E::Play);
            return S::Paused;
        });
    log.clear();
    changes = 0;
    w.post("Probe event");
    EXPECT_TRUE(log.contains(5, "GXStateMachine",
                             "Event [Play event] posted to state machine [HNAVPlayer State Machine] while processing an event, ignored"));
    EXPECT_EQ(w.state(), S::Paused);
    // This pass delivers the delayed Play. The one change counted is its move from Paused to
    // Playing; the probe returned the state it was already in, and that is not announced.
    pf::RunLoop::current()->runOnce(0);
    EXPECT_EQ(w.state(), S::Playing);
    EXPECT_EQ(changes, 1);
    pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
}

// Finds out from the log which handler took each event. The machine logs one line when it falls
// back to a default and another when it has nothing at all, so the absence of both means that the
// state's own handler ran.
TEST(HNAVPlayerStateMachine, EveryStateEventPairHasExactlyTheHandlersOfTheTables) {
    FakeSpeakers speakers;  // no speakers in use: every handler takes its plain road
    const auto own = expectedOwnHandlers();
    std::map<std::string, StateSet> handledOwn;
    for (const char* state : S::All) {
        for (const char* event : E::All) {
            // Each pair gets a fresh machine and double, so nothing an earlier event left behind
            // can influence the next one.
            Wired w;
            w.reach(state);
            // If the state was not reached, the result of the post would say nothing about this
            // pair, so the test stops here.
            ASSERT_EQ(w.state(), state);
            LogCapture log({"GXStateMachine"});
            // The event carries no user information, so each handler also has to cope with missing
            // keys.
            w.post(event);
            const std::string defaultLine =
                pf::format("State machine [HNAVPlayer State Machine] using default handler for event [%s]", event);
            const std::string noneLine = pf::format(
                "No handler for machine [<GXStateMachine: HNAVPlayer State Machine>] on state [%s] for event [%s], "
                "state is unchanged",
                state, event);
            bool usedDefault = log.contains(5, "GXStateMachine", defaultLine);
            bool none = log.contains(5, "GXStateMachine", noneLine);
            // The count comes first because at() throws for an event without a row, such as
            // GenericFailure.
            bool expectOwn = own.count(event) && own.at(event).count(state);
            bool expectDefault = !expectOwn && kEventsWithDefaults.count(event);
            EXPECT_EQ(!usedDefault && !none, expectOwn) << event << " in " << state;
            EXPECT_EQ(usedDefault, expectDefault) << event << " in " << state;
            EXPECT_EQ(none, !expectOwn && !expectDefault) << event << " in " << state;
            if (none) {
                EXPECT_EQ(w.state(), state) << event;
            }
            if (!usedDefault && !none) handledOwn[event].insert(state);
        }
    }
    // Spelled out once more without the groups: Playing, the six queue player levels and the six
    // slow levels, thirteen in all. The set compared is collected from what the machine did, not
    // from the table.
    const StateSet bufferEmpty = {S::Playing,      S::FFW1PFPlayer, S::FFW2PFPlayer, S::FFW3PFPlayer,
                                  S::Rewind1PFPlayer, S::Rewind2PFPlayer, S::Rewind3PFPlayer, S::SlowForward1,
                                  S::SlowForward2, S::SlowForward3, S::SlowRewind1, S::SlowRewind2, S::SlowRewind3};
    EXPECT_EQ(handledOwn[E::BufferEmpty], bufferEmpty);
}

// Checks the defaults from Playing, where these events have no handler of their own. The same
// machine serves all parts, so each part first brings back the state, the calls or the playlist it
// depends on.
TEST(HNAVPlayerStateMachine, DefaultHandlers) {
    FakePlayerManager manager;
    manager.player->types = {GXMediaType::song()};
    auto m = songAsset("m"), x = songAsset("x"), y = songAsset("y");
    NotificationCounter notes({kGXMediaPlayerShuffleModeChanged, kGXMediaPlayerRepeatModeChanged, GXMPCurrentPlaylistChanged});

    Wired w;
    w.reach(S::Playing);
    w.post(E::StopAndReset);
    EXPECT_EQ(w.state(), S::InitializedNoMedia);
    EXPECT_TRUE(w.ops->called("_stopAndTearDownEverything(7,1)"));

    // Shuffle and repeat: the value in force changes nothing; a new one rebuilds the look-ahead.
    w.reach(S::Playing);
    w.ops->playlist = HNAVPlaylist::initWithIndexInMediaList(0, {m, x, y});
    struct Case {
        const char* event;
        const char* key;
        pf::Value same, changed;
        const char* notification;
    };
    // The "same" values match what a new playlist starts with, shuffle off and repeat mode 0; that
    // is what makes the first post of each round a change of nothing.
    const Case cases[] = {
        {E::SetShufflePlayback, HNShuffleKey, pf::Value(false), pf::Value(true), kGXMediaPlayerShuffleModeChanged},
        {E::SetRepeatMode, HNRepeatModeKey, pf::Value(0), pf::Value(1), kGXMediaPlayerRepeatModeChanged},
    };
    for (const auto& c : cases) {
        w.ops->calls.clear();
        w.post(c.event, pf::Value::dictionary({{c.key, c.same}}));
        EXPECT_TRUE(w.ops->calls.empty()) << c.event;
        EXPECT_EQ(notes.count(c.notification), 0) << c.event;
        w.post(c.event, pf::Value::dictionary({{c.key, c.changed}}));
        // The order matters here: the old look-ahead item goes before a new one is chosen, since
        // the next track may be a different one under the new mode.
        EXPECT_EQ(w.ops->calls, (std::vector<std::string>{"_removeLookAheadPlayerItem", "_addLookAheadPlayerItem"}));
        EXPECT_EQ(notes.count(c.notification), 1) << c.event;
        EXPECT_EQ(w.state(), S::Playing);
    }
    EXPECT_TRUE(w.ops->playlist->shuffleEnabled());
    EXPECT_EQ(w.ops->playlist->repeatMode(), 1);

    // Replacing the track list keeps the current media in front.
    pf::Value xy = pf::Value::array({pf::Value(pf::Ref<pf::Object>(x)), pf::Value(pf::Ref<pf::Object>(y))});
    // With m as the current media the new list becomes m, x, y; without one it is just x, y. The
    // index is 0 both times, and the notification count reads 1 and then 2 because the counter
    // keeps adding.
    for (bool withCurrent : {true, false}) {
        w.ops->currentMedia = withCurrent ? pf::IRef<GXMediaAsset>(m) : nullptr;
        w.post(E::ReplaceTracklist, pf::Value::dictionary({{HNTrackListKey, xy}}));
        std::vector<GXMediaAsset*> expected = {x.get(), y.get()};
        if (withCurrent) expected.insert(expected.begin(), m.get());
        std::vector<GXMediaAsset*> actual;
        // Bare pointers are compared, so the list must hold the very same assets and not merely
        // equal ones.
        for (const auto& a : w.ops->playlist->mediaList()) actual.push_back(a.get());
        EXPECT_EQ(actual, expected);
        EXPECT_EQ(w.ops->playlist->mediaIndex(), 0);
        EXPECT_EQ(notes.count(GXMPCurrentPlaylistChanged), withCurrent ? 1 : 2);
    }

    // A media-services reset reports error 361 at once, with the underlying error when given.
    for (bool withUnderlying : {false, true}) {
        w.reach(S::Playing);
        pf::Value info = pf::Value::dictionary();
        if (withUnderlying)
            info.setObjectForKey(pf::Value(pf::Error::errorWithDomainCodeUserInfo("PFMedia", -11819)), HNErrorKey);
        w.post(E::MediaServicesReset, info);
        ASSERT_TRUE(w.ops->postedError);
        EXPECT_EQ(w.ops->postedError->domain(), "GexloErrors");
        EXPECT_EQ(w.ops->postedError->code(), 361);
        EXPECT_EQ(w.ops->postedError->userInfo().objectForKey(pf::PFUnderlyingErrorKey).isNull(), !withUnderlying);
        // The error goes out before the teardown. The teardown's first argument is 1 here, while
        // StopAndReset passes 7 and a SetMedia that replaces playing media passes 6.
        EXPECT_EQ(w.ops->calls, (std::vector<std::string>{"_postErrorNotificationImmediately", "_stopAndTearDownEverything(1,1)"}));
        EXPECT_EQ(w.state(), S::InitializedNoMedia);
    }
}

// Walks the whole way from SetMedia to a full buffer. A Play that comes before the cue does not
// change the state, but it decides where the road ends: Playing instead of Paused. For a streaming
// item the rate is set to 1 already at that Play.
TEST(HNAVPlayerStateMachine, LoadingRoadsEndPausedOrPlaying) {
    struct Case {
        bool playBeforeCue, streaming;
        const char* finalState;
        bool rateSetAtPlay;
    };
    const Case cases[] = {{false, false, S::Paused, false}, {true, false, S::Playing, false}, {true, true, S::Playing, true}};
    for (const auto& c : cases) {
        Wired w;
        w.ops->streaming = c.streaming;
        // Removes the _setResumeState(1) left by the wiring, so the comparison after SetMedia
        // covers that event alone.
        w.ops->calls.clear();
        w.post(E::SetMedia, Wired::mediaInfo());
        EXPECT_EQ(w.ops->calls, std::vector<std::string>{"_setMediaAtIndexInTrackList(0,1)"});  // nothing torn down
        EXPECT_EQ(w.state(), S::InitializedWithMediaWaitingForCue);
        if (c.playBeforeCue) {
            w.post(E::Play);
            EXPECT_EQ(w.ops->called("_setAVPlayerRate(1)"), c.rateSetAtPlay);
            EXPECT_EQ(w.state(), S::InitializedWithMediaWaitingForCue);
        }
        w.post(E::CueMedia);
        EXPECT_EQ(w.state(), S::WaitingForMediaResourceToLoad);
        w.post(E::MediaResourceLoaded);
        EXPECT_EQ(w.state(), S::WaitingForSufficientBuffer);
        w.post(E::SufficientBuffer);
        EXPECT_EQ(w.state(), c.finalState);
        EXPECT_TRUE(w.ops->called("_sendBufferSufficientToPlayNotification"));
    }

    // Setting what already plays keeps playing; anything else tears down first.
    for (bool already : {true, false}) {
        Wired w;
        w.reach(S::Playing);
        // Set after reach, because reach posts a SetMedia of its own that must not meet this
        // answer.
        w.ops->alreadyPlaying = already;
        w.post(E::SetMedia, Wired::mediaInfo());
        EXPECT_EQ(w.state(), already ? S::Playing : S::InitializedWithMediaWaitingForCue);
        EXPECT_EQ(w.ops->called("_stopAndTearDownEverything(6,1)"), !already);
    }

    Wired w;
    w.reach(S::InitializedWithMediaWaitingForCue);
    // Before the cue a new position is written into the player's fields and the state stays. The
    // 90 seconds appear as 90.0 in startTime and as 90000/1000 in cachedPlayerTime, while
    // startPosition is 0.
    w.post(E::SetElapsedTime, timeInfo(90));
    EXPECT_EQ(w.ops->startTime, 90.0);
    EXPECT_EQ(w.ops->cachedPlayerTime.value, 90000);
    EXPECT_EQ(w.ops->cachedPlayerTime.timescale, 1000);
    EXPECT_EQ(w.ops->startPosition, 0.0f);
    EXPECT_EQ(w.state(), S::InitializedWithMediaWaitingForCue);
}

// Ends the resolution from another thread, once while the machine waits for it and once after
// StopAndReset has taken it away. The second time the late completion must not prime the queue,
// since MediaResolutionComplete has a handler in the waiting state only and no default.
TEST(HNAVPlayerStateMachine, MediaResolutionCompletesOnTheMainThreadOnlyWhileWaitingForIt) {
    for (bool leaveFirst : {false, true}) {
        Wired w;
        auto asset = pf::make<ResolvingAsset>();
        // An asset that can derive its media URL is what sends the expired prime delay to
        // WaitingForMediaResolution; its completion is then held until the test calls it.
        w.ops->currentMedia = asset;
        w.reach(S::WaitingForQueuePrimeDelay);
        w.post(E::QueuePrimeDelayExpired);
        EXPECT_EQ(w.state(), S::WaitingForMediaResolution);
        ASSERT_TRUE(asset->completion);
        if (leaveFirst) w.post(E::StopAndReset);
        bool primedOnMain = false;
        w.ops->calls.clear();
        // The join makes sure the completion has returned, so whatever is still to come has to be
        // work queued for the main loop.
        std::thread([&] { asset->completion(nullptr); }).join();
        vtest::runMainLoopUntil([&] { return w.state() != S::WaitingForMediaResolution || leaveFirst; }, 5);
        // When the state was left first, the condition above is true at once and may not turn the
        // loop. This pass gives a late arrival its chance to show up before the test concludes
        // that nothing happened.
        pf::RunLoop::main()->runOnce(0);
        primedOnMain = w.ops->called("_primeQueue") && pf::Thread::isMainThread();
        if (leaveFirst) {
            EXPECT_EQ(w.state(), S::InitializedNoMedia);
            EXPECT_FALSE(w.ops->called("_primeQueue"));
        } else {
            EXPECT_EQ(w.state(), S::WaitingForQueuePrime);
            EXPECT_TRUE(primedOnMain);
        }
    }
}

// Starts from c at index 2 and turns shuffle on. While playing, c is moved to the front so that it
// goes on as the current media; before the cue the order stays a, b, c and index 0 therefore means
// a.
TEST(HNAVPlayerStateMachine, ShuffleBeforeCueingDoesNotKeepTheCurrentItemFirst) {
    FakePlayerManager manager;
    manager.player->types = {GXMediaType::song()};
    auto a = songAsset("a"), b = songAsset("b"), c = songAsset("c");
    for (const char* state : {S::InitializedWithMediaWaitingForCue, S::Playing}) {
        Wired w;
        w.reach(state);
        w.ops->playlist = HNAVPlaylist::initWithIndexInMediaList(2, {a, b, c});
        w.ops->playlist->setRandomSource([](uint64_t bound) { return bound - 1; });  // keeps the order
        w.post(E::SetShufflePlayback, pf::Value::dictionary({{HNShuffleKey, pf::Value(true)}}));
        EXPECT_EQ(w.ops->playlist->mediaIndex(), 0);
        EXPECT_EQ(w.ops->playlist->currentMedia().get(), state == S::Playing ? c.get() : a.get()) << state;
    }
}

// Each block covers one situation in which Play, Pause, a seek, a route change or a stall needs
// more than a plain change of state. The fake speakers are shared by all blocks.
TEST(HNAVPlayerStateMachine, PlayPauseAndSeeking) {
    FakeSpeakers speakers;
    {
        // Speakers in use: a short delayed seek lets them fill before sound starts.
        Wired w;
        speakers.activelyUsing = true;
        w.reach(S::Paused);
        w.ops->cachedPlayerTime = pf::MediaTime::makeWithPlaybackSeconds(10);
        w.post(E::Play);
        EXPECT_EQ(w.state(), S::WaitingForOlventSpeaker);
        ASSERT_EQ(w.ops->delayedPosts.size(), 1u);
        EXPECT_EQ(w.ops->delayedPosts[0].first, E::SetElapsedTimeWithDelayedSeek);
        const pf::Value& info = w.ops->delayedPosts[0].second;
        // The delay is a float widened to double, which is not the same number as the literal
        // 0.01, so the expected value has to be widened in the same way for an exact comparison.
        EXPECT_EQ(info.objectForKey(HNSeekDelayKey).doubleValue(), double(0.01f));
        pf::MediaTime t = pf::MediaTime::makeFromDictionary(info.objectForKey(HNElapsedTimeKey));
        // One thousandth of a second is taken off the cached position: 10 - 0.001 gives 9.999
        // seconds, or 9999/1000.
        EXPECT_EQ(t.value, 9999);
        EXPECT_EQ(t.timescale, 1000);
        EXPECT_EQ(t.flags, 1u);
        // The later blocks use the same manager and expect Play to take its plain road.
        speakers.activelyUsing = false;
    }
    {
        Wired w;
        w.reach(S::Playing);
        // With permission refused, Pause does nothing: the state stays and the follow-up for the
        // sound format is not run.
        w.ops->allowed = false;
        w.post(E::Pause);
        EXPECT_EQ(w.state(), S::Playing);
        EXPECT_FALSE(w.ops->called("_handleSoundFormatSelectionAfterPause"));

        w.ops->allowed = true;
        // A pause during the seek delay does not end the wait. It records resume state 1 and
        // stays, so the pending seek can still take place.
        w.reach(S::WaitingForSeekDelay);
        w.post(E::Pause);
        EXPECT_EQ(w.ops->calls, (std::vector<std::string>{"_setResumeState(1)", "_handleSoundFormatSelectionAfterPause"}));
        EXPECT_EQ(w.state(), S::WaitingForSeekDelay);

        w.reach(S::WaitingForSeekAfterSettingElapsedTime);
        // A second seek during a running one is handed on with its new target, and the machine
        // goes on waiting in the same state.
        w.post(E::SetElapsedTime, timeInfo(42));
        EXPECT_EQ(w.ops->calls, std::vector<std::string>{"_setElapsedTimeWithUserInfo(42000/1000)"});
        EXPECT_EQ(w.state(), S::WaitingForSeekAfterSettingElapsedTime);
    }
    {
        struct Case {
            int32_t resume;
            const char* call;
        };
        // The waiting state does not tell in which direction playback was moving, so the handler
        // goes by the resume state: 5 ends a forward run, 8 a backward one, and 3 ends ordinary
        // playback.
        const Case cases[] = {{5, "_hitEndWhileGoingForwardUsingAVPlayer(1)"},
                              {8, "_hitBeginningWhileGoingBackwardUsingAVPlayer"},
                              {3, "_hitEndWhilePlaying"}};
        for (const auto& c : cases) {
            Wired w;
            w.reach(S::WaitingForSufficientBuffer);
            w.ops->resumeState = c.resume;
            w.post(E::HitBeginningOrEnd);
            EXPECT_EQ(w.ops->calls, std::vector<std::string>{c.call}) << c.resume;
        }
    }
    {
        // The route comes back from a speaker while paused: step back by the output's latency.
        Wired w;
        pf::Ref<pf::AudioSession> session = pf::AudioSession::sharedInstance();
        session->setOutputLatencyForTesting(0.25);
        session->setSilenced(false);
        w.reach(S::Paused);
        w.ops->cachedPlayerTime = pf::MediaTime::makeWithPlaybackSeconds(10);
        // Without an old speaker in the information, a route change updates the audio options and
        // does nothing more: no seek, no silence.
        w.post(E::ActiveAudioRouteChanged, pf::Value::dictionary());
        EXPECT_EQ(w.ops->calls, std::vector<std::string>{"_updateAudioOptionsForRouteChange"});
        EXPECT_TRUE(w.ops->delayedPosts.empty());
        EXPECT_FALSE(session->isSilenced());

        // With an old speaker named, sound is silenced and a seek is posted to the cached position
        // less the latency: 10 - 0.25 gives 9.75 seconds, or 9750/1000. The double merely records
        // that post, so the state is still Paused.
        w.post(E::ActiveAudioRouteChanged, pf::Value::dictionary({{KRXMelviraSpeakerWasSelectedOldSpeakerKey, pf::Value("den")}}));
        EXPECT_TRUE(session->isSilenced());
        ASSERT_EQ(w.ops->delayedPosts.size(), 1u);
        const pf::Value& info = w.ops->delayedPosts[0].second;
        EXPECT_EQ(info.objectForKey(HNSeekDelayKey).doubleValue(), double(0.01f));
        pf::MediaTime t = pf::MediaTime::makeFromDictionary(info.objectForKey(HNElapsedTimeKey));
        EXPECT_EQ(t.value, 9750);
        EXPECT_EQ(w.state(), S::Paused);
        // The session is shared by the whole process, so neither the latency nor the silence set
        // here may stay behind for other tests.
        session->setOutputLatencyForTesting(-1);
        session->setSilenced(false);
    }
    {
        // A stall while paused waits for Play; a dummy that does not start leaves plain playback.
        for (bool starts : {true, false}) {
            Wired w;
            w.reach(S::Paused);
            w.ops->stallTimer = pf::Timer::scheduledTimerWithTimeIntervalRepeatsBlock(60, true, [](pf::Timer*) {});
            // A second reference keeps the timer alive after the handler has let go of it, so the
            // test can see that it was invalidated and not just dropped.
            pf::Ref<pf::Timer> timer = w.ops->stallTimer;
            w.post(E::QUILSDownloadStalled);
            EXPECT_EQ(w.state(), S::WaitingForUserToResumeStalledDownload);
            EXPECT_FALSE(timer->isValid());
            EXPECT_FALSE(w.ops->stallTimer);
            w.ops->dummyPlayerStarts = starts;
            w.post(E::Play);
            EXPECT_TRUE(w.ops->called("_restartFirehoseByCreatingDummyPlayer"));
            EXPECT_EQ(w.state(), starts ? S::WaitingForDummyPlayer : S::Playing);
        }
        // While playing, a stall does not wait for the user: the default handler tries the dummy
        // player at once, and if that does not start, the state stays Playing.
        Wired w;
        w.reach(S::Playing);
        w.ops->dummyPlayerStarts = false;
        w.post(E::QUILSDownloadStalled);
        EXPECT_EQ(w.state(), S::Playing);
    }
}

// Covers fast forward, rewind and slow motion: which rate and external state each level sets, how
// a level is left, and what happens at the end of the media or of the buffer.
TEST(HNAVPlayerStateMachine, TrickPlayAndSlowMotion) {
    {
        Wired w;
        w.reach(S::FFW2PFPlayer);
        w.post(E::FFW3);
        EXPECT_EQ(w.ops->calls, (std::vector<std::string>{"_setAVPlayerRate(64)", "_setExternalPlayerState(6)"}));
        EXPECT_EQ(w.state(), S::FFW3PFPlayer);
    }
    {
        ManualClockScope clock;
        vtest::FakeMediaPipeline::Install fakes;
        Wired w;
        auto item = PFPlayerItem::playerItemWithAsset(
            PFURLAsset::URLAssetWithURLOptions(pf::URL::URLWithString("http://127.0.0.1:9/a.m3u8")));
        auto player = PFQueuePlayer::queuePlayerWithItems({item});
        ASSERT_FALSE(fakes.made().empty());
        // The item is made ready with a length of 60 seconds, so the seek to 20 that follows lies
        // inside it and stays pending until the handler cancels it.
        fakes.made().back()->becomeReady(pf::MediaTime::makeWithPlaybackSeconds(60));
        // Empty means that the completion has not been called yet, which a plain bool could not
        // tell apart from a call with false.
        std::optional<bool> seekFinished;
        item->seekToTimeCompletionHandler(pf::MediaTime::makeWithPlaybackSeconds(20), [&](bool f) { seekFinished = f; });
        w.ops->currentItem = item;
        auto trick = pf::make<FakeTrickPlayPlayer>();
        w.ops->trickPlayPlayer = trick;
        w.ops->allowed = false;  // no permission is asked here
        w.reach(S::WaitingForSeekAfterTrickPlayExit);
        w.post(E::FFW1);
        // With a trick play player at hand the rate is set on that player itself, so the call list
        // holds no _setAVPlayerRate.
        EXPECT_EQ(trick->currentRate, 2.0f);
        EXPECT_EQ(w.ops->calls, std::vector<std::string>{"_setExternalPlayerState(4)"});
        EXPECT_EQ(w.state(), S::FFW1TrickPlayPlayer);
        // The manual clock stands still, so the loop is turned a bounded number of times.
        for (int i = 0; i < 50 && !seekFinished; ++i) pf::RunLoop::main()->runOnce(0);
        EXPECT_EQ(seekFinished, std::optional<bool>(false));  // the pending seek was cancelled
    }
    // Leaving fast forward asks the delegate where to go on. Its answer of 12.5 replaces the
    // position of 30, so the player is stopped, sent to 12500/1000 and told to resume in state 3
    // after the seek. Without a delegate there is no seek and playback starts directly.
    for (bool delegateMoves : {true, false}) {
        Wired w;
        auto delegate = pf::make<AnsweringDelegate>();
        delegate->answer = 12.5;
        w.ops->position = 30;
        if (delegateMoves) w.ops->delegate = delegate;
        w.reach(S::FFW3PFPlayer);
        w.post(E::Play);
        if (delegateMoves) {
            EXPECT_EQ(w.ops->calls, (std::vector<std::string>{"_setAVPlayerRate(0)", "_setElapsedTime(12500/1000)",
                                                              "_setResumeState(3)", "_setExternalPlayerState(2)"}));
            EXPECT_EQ(w.state(), S::WaitingForSeekAfterSettingElapsedTime);
        } else {
            EXPECT_EQ(w.ops->calls, std::vector<std::string>{"_startPlayback"});
            EXPECT_EQ(w.state(), S::Playing);
        }
    }
    {
        Wired w;
        w.reach(S::SlowRewind2);
        // An empty buffer ends slow rewind with a pause, whereas slow forward passes its own rate
        // on, 0.5 for level 2, to the buffer handling.
        w.post(E::BufferEmpty);
        EXPECT_EQ(w.ops->calls, std::vector<std::string>{"_pause"});
        EXPECT_EQ(w.state(), S::Paused);
        w.reach(S::SlowForward2);
        w.post(E::BufferEmpty);
        EXPECT_EQ(w.ops->calls, std::vector<std::string>{"_handleBufferEmpty(0.5)"});
        w.reach(S::SlowForward1);
        w.ops->currentItem = nullptr;
        w.post(E::SlowForward2);
        EXPECT_EQ(w.state(), S::SlowForward1);  // no item: nothing plays slowly
    }
    {
        ManualClockScope clock;
        vtest::FakeMediaPipeline::Install fakes;
        for (bool seekable : {true, false}) {
            Wired w;
            auto item = PFPlayerItem::playerItemWithAsset(
                PFURLAsset::URLAssetWithURLOptions(pf::URL::URLWithString("http://127.0.0.1:9/a.m3u8")));
            auto player = PFQueuePlayer::queuePlayerWithItems({item});
            ASSERT_FALSE(fakes.made().empty());
            // The install outlives both rounds, so the pipeline made last is the one that belongs
            // to this round's item. Whether the item can be seeked is decided here.
            fakes.made().back()->becomeReady(pf::MediaTime::makeWithPlaybackSeconds(60), {}, seekable);
            w.ops->currentItem = item;
            w.ops->player = player;
            w.reach(S::Paused);
            w.post(E::SlowForward1);
            // An item that cannot be seeked refuses slow motion before any operation is called, so
            // the state stays Paused.
            if (!seekable) {
                EXPECT_EQ(w.state(), S::Paused);
                EXPECT_TRUE(w.ops->calls.empty());
                continue;
            }
            // This is set on the queue player directly and not through the double, so it does not
            // appear among the calls.
            EXPECT_EQ(player->actionAtItemEnd(), 2);
            EXPECT_EQ(w.ops->calls, (std::vector<std::string>{"_setAVPlayerRate(0.25)", "_setExternalPlayerState(10)"}));
            EXPECT_EQ(w.state(), S::SlowForward1);
            w.ops->calls.clear();
            // Slow levels change one step at a time. Level 3 has a handler on level 2 only, so
            // from level 1 the event is dropped, while the next post to level 2 goes through.
            w.post(E::SlowForward3);
            EXPECT_EQ(w.state(), S::SlowForward1);
            w.post(E::SlowForward2);
            EXPECT_EQ(w.ops->calls, (std::vector<std::string>{"_setAVPlayerRate(0.5)", "_setExternalPlayerState(11)"}));
            EXPECT_EQ(w.state(), S::SlowForward2);
        }
    }
    // At the end of a scrub the resume state decides: 3 moves on to the next media, while 1 seeks
    // to the item's end, 200 seconds or 200000/1000, and waits for that seek.
    for (int32_t resume : {3, 1}) {
        Wired w;
        w.reach(S::FFW1MusicScrubber);
        w.ops->resumeState = resume;
        w.ops->itemDuration = 200;
        w.post(E::HitBeginningOrEnd);
        if (resume == 3) {
            EXPECT_EQ(w.ops->calls, (std::vector<std::string>{"_cancelMusicScrub", "_goToNextMediaWithReason(3)"}));
        } else {
            EXPECT_EQ(w.ops->calls, (std::vector<std::string>{"_cancelMusicScrub", "_setElapsedTime(200000/1000)",
                                                              "_setExternalPlayerState(2)"}));
            EXPECT_EQ(w.state(), S::WaitingForSeekAfterSettingElapsedTime);
        }
    }
}

// The machine can outlive its player. Handlers are still found and still run, but without a player
// they must return the current state and touch nothing.
TEST(HNAVPlayerStateMachine, HandlersKeepTheStateOnceThePlayerIsGone) {
    // Built by hand because Wired would hold the double for as long as the machine.
    auto machine = pf::make<GXStateMachine>(kHNAVPlayerStateMachineName, S::Uninitialized, true);
    pf::Weak<RecordingPlayerOperations> gone;
    {
        auto ops = pf::make<RecordingPlayerOperations>();
        gone = ops;
        HNAVPlayerStateMachine::_initializeStateMachine(machine, ops);
    }
    EXPECT_TRUE(gone.isNull());  // the machine did not keep its player alive
    EXPECT_EQ(machine->currentState(), std::optional<std::string>(S::InitializedNoMedia));
    // Both events have a handler in this state, a default one and an own one, so it is the
    // handlers that keep the state here and not a missing entry.
    machine->postEvent(E::StopAndReset);
    machine->postEventWithContextUserInfo(E::SetMedia, pf::Value(), Wired::mediaInfo());
    EXPECT_EQ(machine->currentState(), std::optional<std::string>(S::InitializedNoMedia));
    // No fixture does this here, and the name would otherwise stay registered.
    GXStateMachine::deregisterStateMachine(machine);
}

// The rates are read once per process, and an earlier test may have read them already. The check
// therefore runs in a child process, which the threadsafe style starts by running the test program
// again, with nothing cached.
TEST(HNAVPlayerStateMachine, RatesComeFromThePreferencesOncePerProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child stores 32 for the third level, and the first FFW3 fixes that rate. The 8 written
    // afterwards must have no effect, so the second FFW3 again sets 32 and its call list holds two
    // entries, the rate and the external state. The exit code carries the result back, since
    // expectations inside the child would not reach the parent.
    EXPECT_EXIT(
        {
            vtest::TestRoot root;
            sharedDorvanePreferences()->setDoubleForKey(32, "FastSpeedLevel3");
            Wired w;
            w.reach(S::FFW2PFPlayer);
            w.post(E::FFW3);
            sharedDorvanePreferences()->setDoubleForKey(8, "FastSpeedLevel3");  // read once: ignored
            w.reach(S::FFW1PFPlayer);
            w.post(E::FFW3);
            bool ok = w.ops->called("_setAVPlayerRate(32)") && w.ops->calls.size() == 2 &&
                      HNAVPlayerRates::fastSpeedLevel3() == 32 && HNAVPlayerRates::slowSpeedLevel1() == 0.25;
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// Seconds are multiplied by 1000 and rounded to the nearest whole number. Rounding matters for the
// speaker lead-in: the float lies slightly below 9.999, so cutting off would give 9998 instead of
// 9999. Values that are not finite get value and timescale 0 and are told apart by their flags
// alone: 0 for not a number, 5 and 9 for the two infinities.
TEST(HNAVPlayerStateMachine, PositionsBecomeMillisecondMediaTimes) {
    struct Case {
        double seconds;
        int64_t value;
        int32_t timescale;
        uint32_t flags;
    };
    const Case cases[] = {
        {1.5, 1500, 1000, 1},
        {double(10.0f - 0.001f), 9999, 1000, 1},  // the speaker lead-in
        {-0.0005, -1, 1000, 1},                    // halves away from zero
        {0.0005, 1, 1000, 1},
        {std::numeric_limits<double>::quiet_NaN(), 0, 0, 0},
        {std::numeric_limits<double>::infinity(), 0, 0, 5},
        {-std::numeric_limits<double>::infinity(), 0, 0, 9},
    };
    for (const auto& c : cases) {
        pf::MediaTime t = pf::MediaTime::makeWithPlaybackSeconds(c.seconds);
        EXPECT_EQ(t.value, c.value) << c.seconds;
        EXPECT_EQ(t.timescale, c.timescale) << c.seconds;
        EXPECT_EQ(t.flags, c.flags) << c.seconds;
    }
}

// A range that may not be passed at slow speed ends slow motion with a pause: the pause must
// leave it paused, whichever slow level it was at.
TEST(HNAVPlayerStateMachine, APauseInSlowMotionEndsPaused) {
    for (const char* slow : {S::SlowForward1, S::SlowForward2, S::SlowForward3, S::SlowRewind1, S::SlowRewind2,
                             S::SlowRewind3}) {
        Wired w;
        w.reach(slow);
        w.post(E::Pause);
        // The sound format step comes before the pause itself. Unlike a pause during the seek
        // delay, no resume state is recorded, because the machine goes to Paused at once.
        EXPECT_EQ(w.ops->calls, (std::vector<std::string>{"_handleSoundFormatSelectionAfterPause", "_pause"})) << slow;
        EXPECT_EQ(w.state(), S::Paused) << slow;
    }
}
