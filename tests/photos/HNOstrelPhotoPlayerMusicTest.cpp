/*
 * Drives a photo slideshow player through the life of its background music: finding songs, cueing
 * them, starting them with the slideshow and letting them follow it. The fixture swaps in a
 * scripted song player, a fake library with its Lanshare and playlist lookups, a manual clock and
 * a log sink, so a test decides how each step of the prefetch ends. Control runs from a chosen
 * playlist through the library queries to the cue, and documentSetupComplete tells when the
 * slideshow was released to start. Work is queued on the main run loop, so tests must turn that
 * loop before they check a result. The shared settings and managers are process-wide and are put
 * back in TearDown.
 */
#include "photos/HNOstrelPhotoPlayer.h"

#include "media/model/GXMediaPlayerTypes.h"
#include "photos/HNOstrelPhotoPlayerOptions.h"
#include "photos/MusicPlaylistQueriesInterface.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataLibrary.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataQueryFilter.h"
#include "platform/services/KRXDataServer.h"
#include "platform/services/KRXDataType.h"
#include "platform/services/KRXLNSManagerInterface.h"
#include "platform/services/KRXLibraryDataClient.h"
#include "platform/services/KRXLog.h"
#include "settings/store/GXOstrelSlideshowMusicSetting.h"
#include "settings/store/KRXSettingsFacade.h"
#include "tests/media/doubles/PlayerDoubles.h"
#include "tests/photos/MusicLibraryTestSupport.h"
#include "tests/photos/PhotoPlayerTestSupport.h"
#include "tests/support/TestRoot.h"
#include "tests/ui/doubles/ManualClockScope.h"

#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace phototest;
using namespace musictest;

// These texts are compared whole with what the player logs. They must keep the
// "HNOstrelPhotoPlayer:" prefix, because the fixture's sink drops lines that do not begin with it.
constexpr const char* kPlaylistFailure =
    "HNOstrelPhotoPlayer: Failed to retrieve playlist for playback - proceeding without music.";
constexpr const char* kConnectFailure =
    "HNOstrelPhotoPlayer: Failed to connect music client for playback - proceeding without music.";
constexpr const char* kCueFailure = "HNOstrelPhotoPlayer: Failed to cue music for playback - proceeding without music.";
constexpr const char* kSetCueFailure =
    "HNOstrelPhotoPlayer: Failed to set cue music for playback - proceeding without music.";

// A null asset and an asset without a title both become an empty string, so the result keeps the
// length and order of the list and a missing song shows up in a comparison.
std::vector<std::string> namesOf(const GXMediaPlayer::AssetList& list) {
    std::vector<std::string> names;
    for (const auto& asset : list) names.push_back(asset ? asset->title().value_or("") : "");
    return names;
}

// The song player the manager hands out: records what it is given and cues as the test says.
class MusicPlayer final : public ScriptedPlayer {
public:
    // answers leaves the cue to the base class; refuses fails within the call; held accepts but
    // announces nothing until finishCue; fails accepts and reports the error on a later turn of
    // the main loop.
    enum class Cue { answers, refuses, held, fails };
    static std::vector<pf::Ref<GXMediaType>> contentTypesOfClass() { return {GXMediaType::song()}; }
    static bool allowMultiplePlayers() { return false; }
    static bool handlesVideoForType(const pf::Ref<GXMediaType>&) { return false; }

    bool setMediaAtIndexInTrackList(int64_t, const AssetList& songs, pf::Ref<pf::Error>*) override {
        // A refusal leaves no trace: list, loads and loaded keep their earlier values, and the
        // error argument is not filled in.
        if (refusesSongs) return false;
        list = songs;
        ++loads;
        // list holds just the latest songs, while loaded keeps the names of every accepted list,
        // so a test can prove that unwanted songs never passed through even briefly.
        loaded.push_back(namesOf(songs));
        return true;
    }
    void setShufflePlayback(bool on) override { shuffle = on; }
    void setRepeatMode(int32_t mode) override { repeat = mode; }
    bool cueMediaWithError(pf::Ref<pf::Error>* error) override {
        // Counted before the outcome is chosen, so a refused cue still counts as one attempt.
        ++cues;
        switch (cue) {
        case Cue::answers: return GXMediaPlayer::cueMediaWithError(error);
        case Cue::refuses: return false;
        case Cue::held: return true;
        case Cue::fails: {
            // The strong reference keeps this player alive until the queued block has run, even if
            // the fixture has replaced its music by then.
            pf::Ref<MusicPlayer> self(this);
            // Posting from the queue lets this call return true first, so the error arrives as a
            // failure during cueing and not as a refusal.
            pf::RunLoop::main()->perform([self] {
                pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXMediaPlayerPlaybackError, self.get());
            });
            return true;
        }
        }
        return false;
    }
    // What a held cue waits for.
    void finishCue() { pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXMediaPlayerMediaCued, this); }

    Cue cue = Cue::answers;
    bool refusesSongs = false;
    // Empty until the setter is called, which tells "never set" apart from a false or zero that
    // was really passed.
    std::optional<bool> shuffle;
    std::optional<int32_t> repeat;
    int loads = 0, cues = 0;
    std::vector<std::vector<std::string>> loaded;
};

// Gives each test its own song player and log, and ties the process-wide hooks to members of the
// fixture for as long as the test runs.
class HNOstrelPhotoPlayerMusicTest : public testing::Test {
protected:
    void SetUp() override {
        music = pf::make<MusicPlayer>();
        // The factory reads the music member when it is called, so the manager gets the player the
        // fixture holds at that moment, not a copy taken at registration.
        scope.manager->registerPlayerClass<MusicPlayer>([this] { return pf::Ref<GXMediaPlayer>(music); });
        KRXLogSetTestSink([this](const KRXLogLine& line) {
            // Searching backwards from position 0 can match only at the very start, which makes
            // this a prefix test; lines from other code are ignored.
            if (line.message.rfind("HNOstrelPhotoPlayer:", 0) != 0) return;
            // The sink may be called on another thread than the one that reads the log, so access
            // to _logged goes through this lock.
            std::lock_guard lock(_logLock);
            _logged.push_back(line.message);
        });
        KRXLNSManagerInterface::setShared(&lanshare);
        MusicPlaylistQueriesInterface::setShared(&playlistQueries);
    }
    void TearDown() override {
        // The sink captures this fixture and the shared pointers refer to its members, so they
        // must be cleared before it is destroyed. The music setting is cleared too, or one test's
        // choice would carry into the next.
        KRXLogSetTestSink(nullptr);
        KRXLNSManagerInterface::setShared(nullptr);
        MusicPlaylistQueriesInterface::setShared(nullptr);
        KRXSettingsFacade::sharedInstance()->setOstrelSlideshowMusicSetting(nullptr);
    }
    std::vector<std::string> logged() {
        // Returns a copy made under the lock, so the caller can compare it while further lines
        // arrive.
        std::lock_guard lock(_logLock);
        return _logged;
    }
    void forgetLog() {
        std::lock_guard lock(_logLock);
        _logged.clear();
    }

    // A player of three ready photos, told to play.
    pf::Ref<HNOstrelPhotoPlayer> playing(std::optional<pf::Value> options = std::nullopt) {
        auto player = pf::make<HNOstrelPhotoPlayer>();
        player->setRepeatMode(1);
        // Slideshow shuffle is off while the first test expects the music's shuffle to be on, so
        // that expectation cannot be met by passing this value along.
        player->setShufflePlayback(false);
        // EXPECT is used here because gtest's ASSERT macros return without a value and cannot be
        // used in a function that returns one.
        EXPECT_TRUE(player->setMediaAtIndexInTrackList(-1, plainPhotos(3), nullptr));
        // Options must be in place before the state becomes playing, since that is when the
        // prefetch begins. Without options, the choice stored in the settings decides the music.
        if (options) player->setPlayerSpecificOptions(*options);
        EXPECT_TRUE(player->setStateWithError(kGXMediaPlayerStatePlaying, nullptr));
        return player;
    }
    // Runs the main loop through what is queued now, without waiting for anything.
    static void drainMainLoop() {
        // One queued block may queue another, so a single turn is not enough. The fixed 50 turns
        // serve checks that something has not happened, where there is no condition to wait for.
        for (int i = 0; i < 50; ++i) pf::RunLoop::main()->runOnce(0);
    }
    static pf::Value ownsMusicWith(pf::Value music) {
        return pf::Value::dictionary(
            {{kGXOstrelPhotoPlayerOwnsMusicPlaybackKey, true}, {kGXPhotoPlayerMusicServerAndPlaylistKey, std::move(music)}});
    }

    // Members are built from top to bottom and destroyed in reverse, so the root exists before the
    // manager, clock and players below it and outlives them.
    vtest::TestRoot root;
    ManagerScope scope;
    ManualClockScope clock;
    pf::Ref<MusicPlayer> music;
    Lanshare lanshare;
    PlaylistQueries playlistQueries;

private:
    std::mutex _logLock;
    std::vector<std::string> _logged;
};

}  // namespace

TEST_F(HNOstrelPhotoPlayerMusicTest, ChosenSongsAreCuedBeforeTheSlideshowStartsAndFollowIt) {
    Library den(kKRXDataServerTypeLibrary, MusicClient::Connect::now);
    den.choose(KRXSettingsFacade::ostrelSlideshowAllSongsPlaylistID());
    // A held cue freezes the prefetch at its last step, which lets the test look at the slideshow
    // while it is still waiting.
    music->cue = MusicPlayer::Cue::held;

    auto player = playing();
    ASSERT_TRUE(player->musicPrefetchInProgress());
    EXPECT_EQ(lanshare.connects, 1);  // a computer's library is connected by the Lanshare manager
    ASSERT_TRUE(runMainUntil([&] { return music->cues == 1; }));

    // All songs: one items query over the whole library, asking what the music player needs.
    auto asked = den.client->asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0]->queryType(), kKRXDataQueryTypeItems);
    auto filters = asked[0]->dataQueryFilters();
    ASSERT_EQ(filters.size(), 1u);
    EXPECT_EQ(filters[0]->property(), kKRXDataPropertyMediaType);
    EXPECT_EQ(filters[0]->op(), kKRXDataQueryFilterOpEqual);
    // Compares pointers, so the filter must hold the shared song type object itself and not merely
    // an equal one.
    EXPECT_EQ(filters[0]->value().objectValueAs<KRXDataType>().get(), kKRXDataTypeSong.get());
    EXPECT_EQ(asked[0]->properties(),
              (std::vector<std::string>{kKRXDataPropertyName, kKRXDataPropertyCollectionName, kKRXDataPropertyArtistName,
                                        kKRXDataPropertyDuration, kKRXDataPropertyMediaType,
                                        kKRXDataPropertyContentRating, kKRXDataPropertyMediaItemPlaybackURL,
                                        kKRXDataPropertyAlbumIDForItem, kKRXDataPropertyID,
                                        kKRXDataPropertyArtistIDForMedia}));
    EXPECT_EQ(namesOf(music->list), (std::vector<std::string>{"One", "Two", "Three"}));
    EXPECT_EQ(music->shuffle, std::optional<bool>(true));  // the settings' shuffle, on by default
    EXPECT_EQ(music->repeat, std::optional<int32_t>(1));

    // The photos are ready, but the slideshow waits for the music.
    drainMainLoop();
    EXPECT_FALSE(player->documentSetupComplete());
    // The loop has already been drained, so this notification is the one thing left that can
    // release the slideshow.
    music->finishCue();
    ASSERT_TRUE(runMainUntil([&] { return player->documentSetupComplete(); }));
    EXPECT_EQ(music->state, kGXMediaPlayerStatePlaying);
    EXPECT_TRUE(logged().empty());

    (void)player->visuals();  // on screen: a pause now pauses the music too
    struct Step {
        int32_t slideshow;
        int32_t music;
    };
    // The music is playing at this point, so pausing comes first and each step is a real change.
    // Stopping comes last and stops the music as well, because this player started it.
    for (Step step : {Step{kGXMediaPlayerStatePaused, kGXMediaPlayerStatePaused},
                      Step{kGXMediaPlayerStatePlaying, kGXMediaPlayerStatePlaying},
                      Step{kGXMediaPlayerStateStopped, kGXMediaPlayerStateStopped}}) {
        ASSERT_TRUE(player->setStateWithError(step.slideshow, nullptr));
        EXPECT_EQ(music->state, step.music) << "slideshow state " << step.slideshow;
    }
}

TEST_F(HNOstrelPhotoPlayerMusicTest, EachFailureEndsThePrefetchWithItsLogLineAndTheSlideshowStartsWithoutMusic) {
    struct Row {
        const char* name;
        uint32_t serverType;
        MusicClient::Connect connect;
        // A selector, not an identifier: 0 picks the library's empty playlist and 1 its road
        // playlist.
        std::optional<int64_t> playlist;  // none: all songs; -1: a playlist the library lacks
        MusicPlayer::Cue cue;
        bool refusesSongs;
        bool withMusicLibrary;
        const char* logLine;  // null: nothing logged
        // 0 means the prefetch ended before cueing; 1 means it reached the cue and failed there.
        int expectedCues;
    };
    // The two server types take the client through different ways of connecting. An empty playlist
    // and refused songs end the prefetch without a log line; the other rows must name the step
    // that failed.
    const Row rows[] = {
        {"unknown playlist", kKRXDataServerTypeLibrary, MusicClient::Connect::now, -1, MusicPlayer::Cue::answers, false,
         true, kPlaylistFailure, 0},
        {"client fails to connect", kKRXDataServerTypeNotServed, MusicClient::Connect::fails, std::nullopt,
         MusicPlayer::Cue::answers, false, true, kConnectFailure, 0},
        {"cue refused", kKRXDataServerTypeNotServed, MusicClient::Connect::now, std::nullopt, MusicPlayer::Cue::refuses,
         false, true, kCueFailure, 1},
        {"error while cueing", kKRXDataServerTypeLibrary, MusicClient::Connect::now, std::nullopt,
         MusicPlayer::Cue::fails, false, true, kSetCueFailure, 1},
        {"empty playlist", kKRXDataServerTypeLibrary, MusicClient::Connect::now, 0, MusicPlayer::Cue::answers, false,
         true, nullptr, 0},
        {"player refuses the songs", kKRXDataServerTypeLibrary, MusicClient::Connect::now, std::nullopt,
         MusicPlayer::Cue::answers, true, true, nullptr, 0},
        {"no music library for a playlist's songs", kKRXDataServerTypeLibrary, MusicClient::Connect::now, 1,
         MusicPlayer::Cue::answers, false, false, kPlaylistFailure, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The log lives as long as the fixture, so without this a line from an earlier row would
        // be compared with this row's expectation.
        forgetLog();
        music = pf::make<MusicPlayer>();
        // The reset comes before the registration, so it cannot undo it. The fresh player starts
        // with zero counts and no state from the row before.
        scope.manager->_resetForTesting();
        scope.manager->registerPlayerClass<MusicPlayer>([this] { return pf::Ref<GXMediaPlayer>(music); });
        music->cue = row.cue;
        music->refusesSongs = row.refusesSongs;
        // Set on each pass in both directions, so a row without the music library cannot affect a
        // row added after it.
        MusicPlaylistQueriesInterface::setShared(row.withMusicLibrary ? &playlistQueries : nullptr);
        Library den(row.serverType, row.connect);
        // Turns the selector into an identifier: none gives the all-songs identifier, -1 gives
        // 999, which the library is expected not to hold, 0 gives den.empty and 1 gives den.road.
        uint64_t playlist = !row.playlist ? KRXSettingsFacade::ostrelSlideshowAllSongsPlaylistID()
                            : *row.playlist < 0 ? 999
                            : *row.playlist == 0 ? uint64_t(den.empty)
                                                 : uint64_t(den.road);
        den.choose(playlist);

        auto player = playing();
        // Whatever went wrong, setup must complete; the manual clock is not advanced here, so no
        // row can lean on the ten-second limit.
        ASSERT_TRUE(runMainUntil([&] { return player->documentSetupComplete(); }));
        EXPECT_FALSE(player->musicPrefetchInProgress());
        EXPECT_EQ(music->cues, row.expectedCues);
        EXPECT_NE(music->state, kGXMediaPlayerStatePlaying);
        std::vector<std::string> expected;
        if (row.logLine) expected.push_back(row.logLine);
        // The whole log is compared, so a second failure line for the same prefetch would also
        // fail the row.
        EXPECT_EQ(logged(), expected);
        // The slideshow is stopped while this row's library still exists; player is declared after
        // den and is therefore released before it.
        ASSERT_TRUE(player->setStateWithError(kGXMediaPlayerStateStopped, nullptr));
    }
}

TEST_F(HNOstrelPhotoPlayerMusicTest, ALibraryThatNeverAnswersHoldsTheStartForTenSecondsAtMost) {
    // A client that neither connects nor fails leaves the time limit as the only way out of the
    // prefetch.
    Library cloud(kKRXDataServerTypeNotServed, MusicClient::Connect::never, "cloud");
    cloud.choose(KRXSettingsFacade::ostrelSlideshowAllSongsPlaylistID());
    auto player = playing();
    // Lets the prefetch settle into its wait before the clock is moved.
    drainMainLoop();
    // The limit is approached from both sides: at 9.9 seconds the slideshow still waits, and the
    // further 0.1 brings the total to 10.0 and releases it.
    clock.advance(9.9);
    drainMainLoop();
    EXPECT_FALSE(player->documentSetupComplete());
    EXPECT_TRUE(logged().empty());

    clock.advance(0.1);
    ASSERT_TRUE(runMainUntil([&] { return player->documentSetupComplete(); }));
    // Running out of time gives the same line as a connection that fails outright.
    EXPECT_EQ(logged(), std::vector<std::string>{kConnectFailure});
    EXPECT_EQ(music->cues, 0);
}

TEST_F(HNOstrelPhotoPlayerMusicTest, GivingUpTheMusicDuringThePrefetchStartsTheSlideshowAtOnce) {
    Library den(kKRXDataServerTypeLibrary, MusicClient::Connect::now);
    den.choose(KRXSettingsFacade::ostrelSlideshowAllSongsPlaylistID());
    // With the cue held and the clock standing still, nothing but the change of options below can
    // let the slideshow start.
    music->cue = MusicPlayer::Cue::held;
    auto player = playing();
    ASSERT_TRUE(runMainUntil([&] { return music->cues == 1; }));
    drainMainLoop();
    ASSERT_FALSE(player->documentSetupComplete());

    // Turning ownership off must cancel the prefetch inside this call: the two checks that follow
    // run before the main loop turns again.
    player->setPlayerSpecificOptions(pf::Value::dictionary({{kGXOstrelPhotoPlayerOwnsMusicPlaybackKey, false}}));
    EXPECT_FALSE(player->musicPrefetchInProgress());
    EXPECT_EQ(player->songsQuery(), nullptr);
    ASSERT_TRUE(runMainUntil([&] { return player->documentSetupComplete(); }));
    // A cue that ends now belongs to no prefetch, and music the player gave up is not started.
    music->finishCue();
    // Gives a wrongly started song the chance to show itself; checking straight after the
    // notification could miss a start that was only queued.
    drainMainLoop();
    EXPECT_NE(music->state, kGXMediaPlayerStatePlaying);
}

TEST_F(HNOstrelPhotoPlayerMusicTest, AChoiceWhoseLibraryIsAwayIsKeptAndTheSlideshowPlaysWithoutMusic) {
    // Held in an optional so that the library can be destroyed in the middle of the test; in_place
    // builds it there without a copy or move.
    std::optional<Library> den(std::in_place, kKRXDataServerTypeLibrary, MusicClient::Connect::now);
    // The choice has to be stored while the library exists, because its playlist identifier comes
    // from it.
    den->choose(uint64_t(den->road));
    den.reset();  // the computer left the network

    auto player = playing();
    // Checked before the loop turns: an absent library means that no prefetch is under way, so
    // there is nothing to time out.
    EXPECT_FALSE(player->musicPrefetchInProgress());
    ASSERT_TRUE(runMainUntil([&] { return player->documentSetupComplete(); }));
    auto kept = KRXSettingsFacade::sharedInstance()->ostrelSlideshowMusicSetting();
    ASSERT_TRUE(kept);
    // Playing without music must not erase the stored choice; the setting still names the library
    // that went away.
    EXPECT_EQ(kept->serverID(), pf::Value("den"));
    EXPECT_EQ(music->cues, 0);
}

TEST_F(HNOstrelPhotoPlayerMusicTest, TheOptionsMusicLooksUpAPlaylistByIdentifierOrTakesAGivenOneAtOnce) {
    Library den(kKRXDataServerTypeLibrary, MusicClient::Connect::now);
    // Ownership alone, with no playlist in the options and none in the settings, must not hold up
    // the slideshow.
    auto player = playing(pf::Value::dictionary({{kGXOstrelPhotoPlayerOwnsMusicPlaybackKey, true}}));
    ASSERT_TRUE(runMainUntil([&] { return player->documentSetupComplete(); }));
    EXPECT_EQ(music->cues, 0);  // nothing chosen, nothing played

    // Only an identifier: the playlists are asked first, then the music library's songs of it.
    player->setPlayerSpecificOptions(ownsMusicWith(pf::Value::dictionary(
        {{kGXPhotoPlayerMusicServerIDKey, "den"}, {kGXPhotoPlayerMusicPlaylistIDKey, den.road}})));
    // The slideshow is already running, so the music starts once it is cued, without another play
    // command.
    ASSERT_TRUE(runMainUntil([&] { return music->state == kGXMediaPlayerStatePlaying; }));
    auto asked = den.client->asked();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0]->queryType(), kKRXDataQueryTypePlaylists);
    EXPECT_EQ(asked[0]->properties(), (std::vector<std::string>{kKRXDataPropertyName, kKRXDataPropertyPlaylistKind,
                                                                kKRXDataPropertyIsSmartPlaylist,
                                                                kKRXDataPropertyIsFolderPlaylist}));
    ASSERT_EQ(playlistQueries.asked.size(), 1u);
    // The songs of a playlist come through the shared playlist queries, so the identifier from the
    // options must arrive there unchanged.
    EXPECT_EQ(playlistQueries.asked[0]->valueForProperty(kKRXDataPropertyID).intValue(), den.road);
    EXPECT_EQ(namesOf(music->list), (std::vector<std::string>{"One", "Two"}));

    // A playlist given as the collection: its songs at once, no playlists query.
    auto whole = den.library->addPlaylist(pf::Value::dictionary({{kKRXDataPropertyName, "Whole"}}),
                                          {den.songs[2], den.songs[0]});
    // The music is still playing from the first half. Setting the state back by hand keeps the
    // wait below from being satisfied by that earlier start.
    music->state = kGXMediaPlayerStatePaused;
    player->setPlayerSpecificOptions(ownsMusicWith(pf::Value::dictionary(
        {{kGXPhotoPlayerMusicServerIDKey, "den"},
         {kGXPhotoPlayerMusicCollectionRefKey, pf::Value(pf::Ref<pf::Object>(den.playlist(whole)))}})));
    // The collection's own identifier is written into the options.
    EXPECT_EQ(player->playerSpecificOptions()[kGXPhotoPlayerMusicServerAndPlaylistKey][kGXPhotoPlayerMusicPlaylistIDKey]
                  .intValue(),
              whole);
    ASSERT_TRUE(runMainUntil([&] { return music->state == kGXMediaPlayerStatePlaying; }));
    asked = den.client->asked();
    // The client's record keeps growing: two queries from the first half plus one items query make
    // three, so index 2 is the new one and no second playlists query was sent.
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[2]->queryType(), kKRXDataQueryTypeItems);
    // The playlist was built from songs[2] and then songs[0], so this also shows that its order is
    // kept.
    EXPECT_EQ(namesOf(music->list), (std::vector<std::string>{"Three", "One"}));
}

TEST_F(HNOstrelPhotoPlayerMusicTest, SwitchingThePlaylistWhileRunningDropsTheOldQueriesAndPlaysTheNewSongs) {
    Library den(kKRXDataServerTypeLibrary, MusicClient::Connect::now);
    auto player = playing(pf::Value::dictionary({{kGXOstrelPhotoPlayerOwnsMusicPlaybackKey, true}}));
    ASSERT_TRUE(runMainUntil([&] { return player->documentSetupComplete(); }));
    // This playlist holds only "Three" while road holds "One" and "Two", so a song from the old
    // choice is recognisable wherever it turns up.
    auto whole = den.library->addPlaylist(pf::Value::dictionary({{kKRXDataPropertyName, "Whole"}}), {den.songs[2]});

    player->setPlayerSpecificOptions(ownsMusicWith(pf::Value::dictionary(
        {{kGXPhotoPlayerMusicServerIDKey, "den"}, {kGXPhotoPlayerMusicPlaylistIDKey, den.road}})));
    // Holding a reference keeps the dropped query alive, so its completion can be read afterwards
    // and its address cannot be reused by the second query, which would spoil the comparison.
    pf::Ref<KRXDataQuery> first(player->playlistsQuery());
    ASSERT_TRUE(first);
    // Changed before the first answer is heard.
    player->setPlayerSpecificOptions(ownsMusicWith(pf::Value::dictionary(
        {{kGXPhotoPlayerMusicServerIDKey, "den"}, {kGXPhotoPlayerMusicPlaylistIDKey, whole}})));
    EXPECT_NE(player->playlistsQuery(), first.get());
    // A cancelled query counts as completed although its answer was never used.
    EXPECT_TRUE(first->isCompleted());
    ASSERT_TRUE(runMainUntil([&] { return music->state == kGXMediaPlayerStatePlaying; }));
    // Playing the new songs does not prove that the old query is silent, so the loop is run
    // further to let a late answer do its damage before the checks.
    drainMainLoop();
    // The old playlist was never asked for its songs, and none of them reached the player.
    // (The first playlists query may have reached the library before it was cancelled.)
    std::vector<int64_t> songsAskedOf;
    // Only items queries carry the playlist whose songs are wanted; playlists queries are skipped
    // because their number depends on how far the first one got.
    for (const auto& query : den.client->asked())
        if (query->queryType() == kKRXDataQueryTypeItems)
            songsAskedOf.push_back(query->filterValueForProperty(kKRXDataPropertyPlaylistID).intValue());
    EXPECT_EQ(songsAskedOf, std::vector<int64_t>{whole});
    for (const auto& list : music->loaded) EXPECT_EQ(list, std::vector<std::string>{"Three"});
    // Replacing a playlist is not a failure, so the dropped queries must not leave a failure line.
    EXPECT_TRUE(logged().empty());
}

TEST_F(HNOstrelPhotoPlayerMusicTest, ASongAlreadyPlayingIsKeptPausesWithTheSlideshowAndOutlivesIt) {
    Library den(kKRXDataServerTypeLibrary, MusicClient::Connect::now);
    // A playlist is chosen on purpose: the test shows that music already playing takes precedence
    // over a valid choice.
    den.choose(KRXSettingsFacade::ostrelSlideshowAllSongsPlaylistID());
    // Must be set before playing(), because the player decides on ownership when it starts.
    music->state = kGXMediaPlayerStatePlaying;

    auto player = playing();
    EXPECT_FALSE(player->weOwnMusicPlayback());
    EXPECT_FALSE(player->musicPrefetchInProgress());
    ASSERT_TRUE(runMainUntil([&] { return player->documentSetupComplete(); }));
    // Neither a query nor a connection may be made, since the chosen songs are not going to be
    // used.
    EXPECT_TRUE(den.client->asked().empty());
    EXPECT_EQ(lanshare.connects, 0);

    (void)player->visuals();
    ASSERT_TRUE(player->setStateWithError(kGXMediaPlayerStatePaused, nullptr));
    EXPECT_EQ(music->state, kGXMediaPlayerStatePaused);
    ASSERT_TRUE(player->setStateWithError(kGXMediaPlayerStatePlaying, nullptr));
    EXPECT_EQ(music->state, kGXMediaPlayerStatePlaying);
    ASSERT_TRUE(player->setStateWithError(kGXMediaPlayerStateStopped, nullptr));
    // Pause and resume reach music the slideshow does not own, but stop does not. In the first
    // test, where the player cued the songs itself, the same stop ends them.
    EXPECT_EQ(music->state, kGXMediaPlayerStatePlaying);
    // Zero loads proves that the song's list was never replaced, which the playing state alone
    // would not show.
    EXPECT_EQ(music->loads, 0);
}
