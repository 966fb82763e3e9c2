/*
 * Shows the Merrow screen for a seed song and checks its rows, what it keeps in the library
 * client, and how it starts playback. The fixture's client answers its queries with the songs a
 * test names through answerSongs, which has to be called before the screen is shown. The screen
 * puts the seed and the answered songs under two action rows, so a song's index in the list is its
 * row less two. Playback either appends to a player that already plays the seed or presents a new
 * one.
 */
#include "musicmenus/MusicMerrowController.h"

#include "tests/music/support/MusicListsFixture.h"
#include "tests/musicmenus/support/MusicMenusFixture.h"
#include "ui/controls/GXAlertControl.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/lists/GXListView.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItemAccessories.h"

#include <gtest/gtest.h>

namespace {

using Ids = std::vector<std::string>;

// The player playing now, keeping what was appended behind its song.
struct AppendingPlayer final : ScriptedPlayer {
    // Keeps the list of the latest call; an earlier one is overwritten.
    void setMediaAsCurrentlyPlayingAppendingTrackList(const AssetList& assets) override { appended = assets; }
    void setShufflePlayback(bool on) override { shuffle = on; }
    void setRepeatMode(int32_t mode) override { repeat = mode; }
    AssetList appended;
    // Both fields start at values the tests don't expect, so the later checks for false and 2 show
    // that the setters were really called.
    bool shuffle = true;
    int32_t repeat = -1;
};

class MusicMerrowControllerTest : public musictest::MusicMenusTest {
protected:
    MusicMerrowControllerTest() {
        merrowLibrary->connect();
        // The library's recommendation answers the songs the test names, whatever the seed.
        merrowLibrary->setRewrite([this](KRXDataQuery& query) {
            // Reads the answer when a query runs and not when the hook is set, so a test can
            // change the songs between two queries.
            pf::Value results = pf::Value::array();
            for (const auto& song : answer) results.append(pf::Value(song));
            query.setResults(results);
        });
        // Shares the ID "s1" with the copy the library answers, which is how the screen can tell
        // that the two are the same song.
        seed = item("Seed", merrowLibrary, kKRXDataTypeSong, pf::Value::dictionary({{kKRXDataPropertyID, "s1"}}));
    }
    // Each letter becomes one song: "xy" answers the seed's copy, then "x" with ID "id-x" and "y"
    // with ID "id-y". A lone "-" answers nothing at all, not even the copy.
    void answerSongs(const std::string& names) {
        answer.clear();
        // The library answers its own copy of the seed first.
        answer.push_back(item("Seed copy", merrowLibrary, kKRXDataTypeSong, pf::Value::dictionary({{kKRXDataPropertyID, "s1"}})));
        for (char name : names)
            answer.push_back(item(std::string(1, name), merrowLibrary, kKRXDataTypeSong,
                                  pf::Value::dictionary({{kKRXDataPropertyID, std::string("id-") + name},
                                                         {kKRXDataPropertyDuration, int64_t(125)}})));
        if (names == "-") answer.clear();
    }
    // Returns once the query is done and the screen has settled, so a caller can read the rows
    // straight away. It uses EXPECT because an ASSERT can't be used in a function that returns a
    // value.
    pf::Ref<MusicMerrowController> show(pf::Ref<MusicMerrowController> screen) {
        ui().pushController(screen);
        EXPECT_TRUE(vtest::runMainLoopUntil([&] { return !screen->isProcessingQuery(); }));
        ui().settle();
        return screen;
    }
    static GXListView& listOf(MusicMerrowController& screen) { return *screen.mediaMenuView()->list(); }
    static Ids rowIDs(MusicMerrowController& screen) {
        Ids out;
        GXListView& list = listOf(screen);
        // A screen that gives no row count yields an empty list, and a row without an identifier
        // shows up as "?", so either one fails the comparison instead of ending the run.
        for (int32_t row = 0; row < screen.listNumberOfRowsInSection(list, 0).value_or(0); ++row)
            out.push_back(screen.listItemIDForIndexPath(list, *pf::IndexPath::make(0, row)).value_or("?"));
        return out;
    }

    // Declared before the client, whose initializer uses it; members are initialized in the order
    // they are declared.
    pf::Ref<KRXDataLibrary> merrowSongs = pf::make<KRXDataLibrary>();
    pf::Ref<musictest::RecordingLibraryClient> merrowLibrary =
        pf::make<musictest::RecordingLibraryClient>("Home", 32, merrowSongs);
    std::vector<pf::Ref<KRXDataItem>> answer;
    pf::Ref<KRXDataItem> seed;
};

}  // namespace

TEST_F(MusicMerrowControllerTest, TheSeedLeadsTheSongsUnderTheRefreshAndShuffleRows) {
    answerSongs("xy");
    auto screen = show(MusicMerrowController::initWithSeed(seed));
    ASSERT_TRUE(screen);
    // The answer held three songs and the list shows three. The library's copy of the seed isn't
    // listed a second time beside the seed.
    EXPECT_EQ(rowIDs(*screen), (Ids{"refreshMenuItem", "shuffleMenuItem", "s1", "id-x", "id-y"}));
    GXListView& list = listOf(*screen);
    std::vector<float> heights;
    // The two action rows are 52 high and a song row 75, both before scaling to the screen.
    for (int32_t row : {0, 1, 2}) heights.push_back(*screen->listHeightForItemAtIndexPath(list, *pf::IndexPath::make(0, row)));
    EXPECT_EQ(heights, (std::vector<float>{GXScaleHeightToScreen(52), GXScaleHeightToScreen(52), GXScaleHeightToScreen(75)}));
    EXPECT_EQ(screen->dataItemAtIndexPath(*pf::IndexPath::make(0, 2)), seed) << "the seed itself, not the library's copy";
    auto rowAt = [&](int32_t row) {
        return pf::dynamicCast<GXMenuItem>(screen->listMenuItemForRowAtIndexPath(list, *pf::IndexPath::make(0, row)).value_or(nullptr));
    };
    // Row 3 is the first song after the seed.
    pf::Ref<GXMenuItem> refresh = rowAt(0), shuffle = rowAt(1), song = rowAt(3);
    ASSERT_TRUE(refresh && shuffle && song);
    EXPECT_EQ(refresh->text(), "Refresh");
    EXPECT_TRUE(refresh->accessories().count(kGXMenuItemAccessoryRefresh));
    EXPECT_EQ(shuffle->text(), "Shuffle");
    EXPECT_TRUE(shuffle->accessories().count(kGXMenuItemAccessoryShuffle));
    EXPECT_EQ(song->text(), "x");
    // The duration of 125 seconds is two minutes and five seconds, with the seconds padded to two
    // digits.
    EXPECT_EQ(song->rightJustifiedText(), "2:05");
    EXPECT_EQ(screen->mediaMenuView()->title(), "Merrow: Seed (Home)");
    // Row identifiers lead back to their rows; a song no longer listed to none.
    EXPECT_EQ(screen->listIndexPathForItemID(list, "id-y").value()->row(), 4);
    EXPECT_EQ(screen->listIndexPathForItemID(list, "shuffleMenuItem").value()->row(), 1);
    EXPECT_FALSE(screen->listIndexPathForItemID(list, "gone"));
    // Finds the seed by the item and not by its identifier, and gives the same row 2.
    auto path = screen->indexPathForDataItem(*seed);
    ASSERT_TRUE(path);
    EXPECT_EQ(path->row(), 2);
}

TEST_F(MusicMerrowControllerTest, TheLibraryRemembersTheListForTheNextVisit) {
    answerSongs("xy");
    auto screen = show(MusicMerrowController::initWithSeed(seed));
    // The list is kept on the client, not in the screen, which is what lets a second screen open
    // from it.
    EXPECT_EQ(merrowLibrary->objectForKey(MusicMerrowController::kSeedItemKey).objectValue(), seed);
    EXPECT_EQ(merrowLibrary->objectForKey(kKRXDataPropertyMerrowPlaylistItems).count(), 3u);
    // The base for the two checks below: unchanged after reopening, one more after a refresh.
    size_t asked = merrowLibrary->asked().size();

    auto reopened = show(MusicMerrowController::initFromMetadataWithDataClient(merrowLibrary, 32));
    ASSERT_TRUE(reopened);
    EXPECT_EQ(merrowLibrary->asked().size(), asked) << "no new query";
    EXPECT_EQ(rowIDs(*reopened), (Ids{"refreshMenuItem", "shuffleMenuItem", "s1", "id-x", "id-y"}));

    // Refresh asks again for the same seed; the songs still listed keep their identifiers.
    answerSongs("yz");
    ASSERT_TRUE(reopened->listDidSelectItemAtIndexPath(listOf(*reopened), pf::IndexPath::make(0, 0).get()));
    // Both parts are needed. The screen isn't processing before the refresh begins either, so that
    // alone could end the wait too early.
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return merrowLibrary->asked().size() == asked + 1 && !reopened->isProcessingQuery(); }));
    EXPECT_EQ(rowIDs(*reopened), (Ids{"refreshMenuItem", "shuffleMenuItem", "s1", "id-y", "id-z"}));
    // The seed, "y" and "z": the new list took the place of the old one and wasn't added to it.
    EXPECT_EQ(merrowLibrary->objectForKey(kKRXDataPropertyMerrowPlaylistItems).count(), 3u);

    // A library that lost what it kept reopens nothing; a seed without a library makes no screen.
    merrowLibrary->setObjectForKey(pf::Value(), kKRXDataPropertyMerrowPlaylistItems);
    EXPECT_FALSE(MusicMerrowController::initFromMetadataWithDataClient(merrowLibrary, 32));
    EXPECT_FALSE(MusicMerrowController::initWithSeed(item("alone", nullptr)));
    EXPECT_FALSE(MusicMerrowController::initWithSeed(nullptr));
}

TEST_F(MusicMerrowControllerTest, AnEmptyAnswerStoresNothingAndSaysSo) {
    answerSongs("-");
    auto screen = show(MusicMerrowController::initWithSeed(seed));
    // Nothing is kept for an empty answer, so there is no empty list to reopen later.
    EXPECT_TRUE(merrowLibrary->objectForKey(kKRXDataPropertyMerrowPlaylistItems).isNull());
    // The alert takes the place of the list as the screen's view.
    auto* alert = dynamic_cast<GXAlertControl*>(screen->view());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Merrow Is Not Available for This Song");
    EXPECT_TRUE(players.presented.empty());
}

TEST_F(MusicMerrowControllerTest, StartingPlaybackPlaysTheListOrAppendsItToThePlayingSeed) {
    struct Case {
        const char* what;
        bool seedPlaying;
        size_t presented;
        std::string appended;
    };
    const Case cases[] = {
        {"the seed plays already", true, 0, "xy"},
        {"something else plays", false, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        answerSongs("xy");
        players.presented.clear();
        auto playing = pf::make<AppendingPlayer>();
        playing->item = asset(c.seedPlaying ? seed : item("other", merrowLibrary));
        playing->state = kGXMediaPlayerStatePlaying;
        // The active player has to be in place before the screen is shown, because playback starts
        // when the answer comes in.
        players.active = playing;
        auto screen = MusicMerrowController::initWithSeed(seed);
        // Set before the screen is shown, so the request is waiting when the query is answered.
        screen->setStartMerrowPlayback(true);
        show(screen);
        EXPECT_EQ(players.presented.size(), c.presented);
        std::string appended;
        for (const auto& entry : playing->appended) appended += entry->title().value_or("?");
        EXPECT_EQ(appended, c.appended);
        // The request is used up by the first start.
        EXPECT_FALSE(screen->startMerrowPlayback()) << "once";
        if (c.presented) {
            // A new player gets the whole list, the seed, "x" and "y", and no chosen song to start
            // from.
            EXPECT_EQ(players.startIndex, -1);
            EXPECT_EQ(players.played.size(), 3u);
            EXPECT_FALSE(players.made->shuffle);
            EXPECT_EQ(players.made->repeat, 2);
        } else {
            EXPECT_FALSE(playing->shuffle);
            EXPECT_EQ(playing->repeat, 2);
        }
        // A new player's screen comes up over the list, which shows again a second later.
        EXPECT_EQ(screen->mediaMenuView()->alpha(), c.presented ? 0.0 : 1.0);
        ui().advance(1.0);
        EXPECT_EQ(screen->mediaMenuView()->alpha(), 1.0);
        // Removes this screen, so the next case starts with its own screen and its own player.
        ui().stack().popController();
        ui().settle();
    }
}

TEST_F(MusicMerrowControllerTest, SelectingARowPlaysFromIt) {
    struct Case {
        int32_t row;
        int64_t index;
        bool shuffle;
    };
    // Row 1 is the shuffle row and starts from no particular song. A song row starts at its row
    // less two: the seed in row 2 gives index 0, and "y" in row 4 gives index 2, both without
    // shuffle.
    const Case cases[] = {{1, -1, true}, {2, 0, false}, {4, 2, false}};
    answerSongs("xy");
    auto screen = show(MusicMerrowController::initWithSeed(seed));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        // The same screen serves all the cases, so the record is emptied to count one presentation
        // for each selection.
        players.presented.clear();
        ASSERT_TRUE(screen->listDidSelectItemAtIndexPath(listOf(*screen), pf::IndexPath::make(0, c.row).get()));
        EXPECT_EQ(players.startIndex, c.index);
        EXPECT_EQ(players.made->shuffle, c.shuffle);
        EXPECT_EQ(players.presented.size(), 1u);
    }
    // Play on the refresh and shuffle rows does nothing.
    players.presented.clear();
    // Row 1 answers a selection, as the table shows, but play on it presents no player.
    screen->listDidPlayItemAtIndexPath(listOf(*screen), pf::IndexPath::make(0, 1).get());
    EXPECT_TRUE(players.presented.empty());
}
