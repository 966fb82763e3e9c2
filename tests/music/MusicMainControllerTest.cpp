/*
 * Exercises the top music menu: which rows it shows, what focusing them previews and what
 * selecting or playing them does. The menu has three sections, namely Now Playing, Up Next and the
 * configured rows, and the first two appear only when the active player and its track list call
 * for them. Tests therefore set up the player first, then the queue, and push the screen last.
 * Playback and presentation are read from the players double, and screens opened through the
 * makers interface from a recording double.
 */
#include "music/MusicMainController.h"

#include "media/model/GXMediaPlayerManagerInterface.h"
#include "media/model/GXStreamingMediaAsset.h"
#include "media/player/HNAVPlaylist.h"
#include "music/KRXPlayQueuePlayersInterface.h"
#include "music/MusicPlayersInterface.h"
#include "music/MusicScreenMakersInterface.h"
#include "platform/base/IndexPath.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataLibrary.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataType.h"
#include "platform/services/KRXLibraryDataClient.h"
#include "tests/media/doubles/PlayerDoubles.h"
#include "tests/music/support/MusicPlayers.h"
#include "tests/support/net/MainLoopWait.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/lists/GXListView.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuItemAccessories.h"
#include "ui/widgets/KRXImagePreviewView.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace {

using musictest::Players;

// Stands in as the shared maker of screens for as long as it lives. Each method returns an empty
// controller, enough for a push to be seen, and notes which screen was asked for.
struct Makers final : MusicScreenMakersInterface {
    Makers() { setShared(this); }
    // Takes itself out again, so that a later test does not reach a destroyed object through the
    // shared pointer.
    ~Makers() override { setShared(nullptr); }
    pf::Ref<GXController> upNextController() override { return screen("up next"); }
    pf::Ref<GXController> merrowMixesControllerWithDataClient(const pf::Ref<KRXDataClient>&, uint32_t) override {
        return screen("mixes");
    }
    pf::Ref<GXController> merrowControllerFromMetadataWithDataClient(const pf::Value&, const pf::Ref<KRXDataClient>&,
                                                                     uint32_t) override {
        return screen("merrow");
    }
    pf::Ref<GXController> screen(const std::string& name) {
        asked.push_back(name);
        return pf::make<GXController>();
    }
    std::vector<std::string> asked;
};

// Supplies a connected library of three songs with one artist and helpers that put the menu on
// screen over it. Tests choose what is playing by filling in the players double.
class MusicMainControllerTest : public vtest::UIHarnessTest {
protected:
    MusicMainControllerTest() {
        for (const char* name : {"Lost Highway", "Blue", "Hello"})
            library->addItem(pf::Value::dictionary({{kKRXDataPropertyName, name},
                                                    {kKRXDataPropertyMediaType, kKRXDataTypeSong},
                                                    {kKRXDataPropertyArtistName, "Ada"}}));
        // The songs are in the library before the client connects, so a screen never sees a
        // half-filled one.
        client->connect();
    }

    // A screen on the stack, its menu given or the default one.
    pf::Ref<MusicMainController> push(std::optional<std::vector<uint32_t>> menu = std::nullopt,
                                      pf::Ref<KRXDataClient> on = nullptr) {
        // The root the stack goes back to (the stack keeps its first screen).
        if (ui().controllerStack().empty()) ui().pushController(pf::make<GXController>());
        // Without a client of its own the screen uses the fixture's; the test for an empty library
        // passes another.
        auto screen = pf::make<MusicMainController>(on ? on : pf::Ref<KRXDataClient>(client), 32);
        // Set before the push, so the first rows built already follow the given menu.
        if (menu) screen->setControllerMenuItems(*menu);
        ui().pushController(screen);
        ui().settle();
        return screen;
    }
    static GXListView& listOf(MusicMainController& screen) { return *screen.mediaMenuView()->list(); }
    // Lists the item IDs of sections 0 to 2 in order, so Now Playing and Up Next come ahead of the
    // menu rows. An unanswered row count is taken as 0, and a row without an ID becomes "?", which
    // matches no expected name.
    static std::vector<std::string> rows(MusicMainController& screen) {
        std::vector<std::string> ids;
        GXListView& list = listOf(screen);
        for (int32_t section = 0; section < 3; ++section)
            for (int32_t row = 0; row < screen.listNumberOfRowsInSection(list, section).value_or(0); ++row)
                ids.push_back(screen.listItemIDForIndexPath(list, *pf::IndexPath::make(section, row)).value_or("?"));
        return ids;
    }
    // A library item playing, or paused, in the active audio player.
    void playing(const pf::Ref<KRXDataType>& kind, uint32_t clientType, int32_t state = kGXMediaPlayerStatePlaying) {
        // Items know their client weakly: the test keeps it.
        source = pf::make<KRXDataClient>("Source", clientType);
        auto item = pf::make<KRXDataItem>(source);
        item->setValueWithoutTransactionForProperty(pf::Value("Now"), kKRXDataPropertyName);
        item->setValueWithoutTransactionForProperty(pf::Value(kind), kKRXDataPropertyMediaType);
        players.active = pf::make<ScriptedPlayer>();
        players.active->item = pf::IRef<GXMediaAsset>(GXStreamingMediaAsset::streamingMediaAssetWithMediaItem(item));
        players.active->state = state;
    }
    // Call after playing(), because the active player's item is read here. The playing asset goes
    // first as the current one. A count of 2 gives a list of three assets, the added ones with IDs
    // 100 and 101, and a queue length of 2.
    void queueAfterPlaying(uint32_t count) {
        KRXPlayQueueTrackList::MediaList assets{players.active->item};
        for (uint32_t i = 0; i < count; ++i) {
            auto next = pf::make<KRXDataItem>(players.active->item ? client : nullptr);
            next->setValueWithoutTransactionForProperty(pf::Value(int64_t(100 + i)), kKRXDataPropertyID);
            assets.push_back(pf::IRef<GXMediaAsset>(GXStreamingMediaAsset::streamingMediaAssetWithMediaItem(next)));
        }
        players.list = HNAVPlaylist::initWithIndexInMediaList(0, assets);
        players.list->setQueueLength(count);
    }
    bool heard(int32_t sound) {
        // Held in a local so that both iterators come from the same vector.
        std::vector<int32_t> sounds = ui().soundsPlayed();
        return std::find(sounds.begin(), sounds.end(), sound) != sounds.end();
    }

    Players players;
    pf::Ref<KRXDataClient> source;
    // Must stay above the client, whose initialiser uses it: members are initialised in the order
    // they are declared.
    pf::Ref<KRXDataLibrary> library = pf::make<KRXDataLibrary>();
    pf::Ref<KRXLibraryDataClient> client = pf::make<KRXLibraryDataClient>("Cloud", 32, library);
};

// The rows expected when no menu is given, in display order. Tests put the Now Playing and Up Next
// IDs in front of them when those rows should show.
const std::vector<std::string> kDefaultRows{
    "MusicShuffleSongsMenuItem", "Search",           "MerrowMixes",         "MusicPlaylistsMenuItem",
    "MusicMusicVideosMenuItem",  "MusicArtistsMenuItem", "MusicAlbumsMenuItem", "MusicCompilationsMenuItem",
    "MusicSongsMenuItem",        "MusicGenresMenuItem", "MusicComposersMenuItem", "MusicAudiobooksMenuItem"};

}  // namespace

TEST_F(MusicMainControllerTest, TheMenuIsTheCreatorsListOrTheTwelveDefaultRows) {
    auto screen = push();
    EXPECT_EQ(rows(*screen), kDefaultRows);
    EXPECT_EQ(screen->controllerMenuItems().size(), 12u);
    ui().stack().popController();
    ui().settle();

    // Leaves out 2, the mixes row, and 11, and adds 12, the matching row. The rows behind the gap
    // move up: artists is sixth by default, index 5, and becomes row 4 here.
    auto cloud = push(std::vector<uint32_t>{0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 12});
    std::vector<std::string> ids = rows(*cloud);
    ASSERT_EQ(ids.size(), 11u);
    EXPECT_EQ(ids.back(), "MusicVerdanzaUpsellMenuTitle");
    GXListView& list = listOf(*cloud);
    // The whole set is compared, so an extra accessory fails as well. The last row has none, not
    // even the arrow.
    struct Case {
        int32_t row;
        std::set<int32_t> accessories;
    } cases[] = {{0, {kGXMenuItemAccessoryShuffle}}, {1, {kGXMenuItemAccessoryMenuArrow}},
                 {9, {kGXMenuItemAccessoryMenuArrow}}, {10, {}}};
    for (const Case& c : cases) {
        auto row = pf::dynamicCast<GXMenuItem>(*cloud->listMenuItemForRowAtIndexPath(list, *pf::IndexPath::make(2, c.row)));
        ASSERT_TRUE(row);
        EXPECT_EQ(row->accessories(), c.accessories) << "row " << c.row;
    }
    // The item IDs lead back to their rows; a header row that is not shown has none.
    EXPECT_EQ(cloud->indexPathForTitleKey("MusicArtistsMenuItem")->row(), 4);
    // Rows that this menu leaves out give no path; nor does Now Playing while nothing is playing.
    EXPECT_FALSE(cloud->indexPathForTitleKey("MerrowMixes"));
    EXPECT_FALSE(cloud->indexPathForTitleKey("MusicNowPlayingMenuItem"));

    // The matching row shows its own preview; other rows the library's.
    cloud->listDidFocusItemAtIndexPath(list, pf::IndexPath::make(2, 10).get());
    EXPECT_TRUE(pf::dynamicCast<KRXImagePreviewView>(pf::Ref<GXControl>(cloud->mediaMenuView()->preview())));
    cloud->listDidFocusItemAtIndexPath(list, pf::IndexPath::make(2, 4).get());
    EXPECT_FALSE(pf::dynamicCast<KRXImagePreviewView>(pf::Ref<GXControl>(cloud->mediaMenuView()->preview())));
    // Checked for null first, as the next line reads through it.
    ASSERT_TRUE(cloud->previewQuery()) << "the library's artwork is asked for";
    EXPECT_EQ(cloud->previewQuery()->queryType(), kKRXDataQueryTypeCollections);
}

// Now Playing needs an active song or audiobook that is playing or paused. Up Next needs, besides
// that, tracks queued after it and a suitable kind of library: client types 32 and 6 show it in
// this table, while 8 does not, even with one track queued.
TEST_F(MusicMainControllerTest, NowPlayingAndUpNextFollowWhatPlays) {
    struct Case {
        const char* what;
        pf::Ref<KRXDataType> kind;
        uint32_t clientType;
        int32_t state;
        uint32_t queued;
        std::vector<std::string> headers;
    } cases[] = {
        {"a radio station", kKRXDataTypeRadioStation, 32, kGXMediaPlayerStatePlaying, 0, {}},
        {"a movie", kKRXDataTypeMovie, 2, kGXMediaPlayerStatePlaying, 0, {}},
        {"a stopped song", kKRXDataTypeSong, 32, kGXMediaPlayerStateStopped, 0, {}},
        {"a cloud song, nothing after it", kKRXDataTypeSong, 32, kGXMediaPlayerStatePlaying, 0,
         {"MusicNowPlayingMenuItem"}},
        {"a paused cloud song with a queue", kKRXDataTypeSong, 32, kGXMediaPlayerStatePaused, 2,
         {"MusicNowPlayingMenuItem", "QueueUpNext"}},
        {"a shared library's audiobook with a queue", kKRXDataTypeAudioBook, 6, kGXMediaPlayerStatePlaying, 1,
         {"MusicNowPlayingMenuItem", "QueueUpNext"}},
        {"another kind of library with a queue", kKRXDataTypeSong, 8, kGXMediaPlayerStatePlaying, 1,
         {"MusicNowPlayingMenuItem"}},
    };
    for (const Case& c : cases) {
        playing(c.kind, c.clientType, c.state);
        // Drops the list of the case before, which would otherwise bring up Up Next for a case
        // with nothing queued.
        players.list = nullptr;
        if (c.queued) queueAfterPlaying(c.queued);
        // A fresh screen for each case, so the rows reflect the player as it stands at the push.
        auto screen = push();
        std::vector<std::string> ids = rows(*screen);
        std::vector<std::string> expected = c.headers;
        expected.insert(expected.end(), kDefaultRows.begin(), kDefaultRows.end());
        EXPECT_EQ(ids, expected) << c.what;
        GXListView& list = listOf(*screen);
        // The header above the menu rows has a height only if something is shown over it. An
        // unanswered height counts as -1 and so as no divider.
        EXPECT_EQ(screen->listHeightForSectionHeader(list, 2).value_or(-1) > 0, !c.headers.empty())
            << c.what << ": the divider under Now Playing";
        ui().stack().popController();
        ui().settle();
    }
}

// The song previews of Now Playing and Up Next come only while the selected row is on screen:
// a focus that reaches a list not shown yet makes none.
TEST_F(MusicMainControllerTest, TheSongPreviewsWaitForTheSelectedRowOnScreen) {
    playing(kKRXDataTypeSong, 32);
    queueAfterPlaying(1);
    for (int32_t section : {0, 1}) {
        SCOPED_TRACE(section == 0 ? "Now Playing" : "Up Next");
        auto path = pf::IndexPath::make(section, 0);
        // Never pushed, so its list has no row on screen. The focus call is made by hand and must
        // leave the preview empty.
        auto unseen = pf::make<MusicMainController>(pf::Ref<KRXDataClient>(client), 32);
        unseen->listDidFocusItemAtIndexPath(listOf(*unseen), path.get());
        EXPECT_EQ(unseen->mediaMenuView()->preview(), nullptr);

        auto screen = push();
        GXListView& list = listOf(*screen);
        // Goes through the list itself, unlike the direct call above, so that the row is really
        // selected and visible when the focus arrives.
        list.selectRowAtIndexPath(*path);
        ui().settle();
        ASSERT_TRUE(list.visibleRowAtIndexPath(*path));
        EXPECT_NE(screen->mediaMenuView()->preview(), nullptr);
        // Both sections use this label; Up Next has none of its own.
        EXPECT_EQ(screen->mediaMenuView()->previewLabel(), "kNowPlayingPreview");
        ui().stack().popController();
        ui().settle();
    }
}

TEST_F(MusicMainControllerTest, PlayOnNowPlayingResumesAndSelectPresentsThePlayer) {
    // Paused, so that resuming shows up as a change of state.
    playing(kKRXDataTypeSong, 32, kGXMediaPlayerStatePaused);
    auto screen = push();
    GXListView& list = listOf(*screen);
    auto nowPlaying = pf::IndexPath::make(0, 0);
    EXPECT_TRUE(screen->listDidPlayItemAtIndexPath(list, nowPlaying.get()));
    // Exactly one state was set on the player already active; no second player is involved.
    EXPECT_EQ(players.active->statesSet, (std::vector<int32_t>{kGXMediaPlayerStatePlaying}));
    EXPECT_TRUE(players.presented.empty()) << "Play opens nothing";
    // Resuming asks the library for nothing, so no play query may be left behind.
    EXPECT_FALSE(screen->playQuery());
    EXPECT_TRUE(screen->listDidSelectItemAtIndexPath(list, nowPlaying.get()));
    ASSERT_EQ(players.presented.size(), 1u);
    EXPECT_EQ(players.presented[0].get(), players.active.get());
}

// The double records each timeout it is given. The screen sets 45 when it comes on the stack and
// 110 when it leaves, so the second check sees both in order.
TEST_F(MusicMainControllerTest, OnTheStackAPlayingPlayerPresentsItselfSooner) {
    auto screen = push();
    EXPECT_EQ(players.timeouts, (std::vector<double>{45}));
    ui().stack().popController();
    ui().settle();
    EXPECT_EQ(players.timeouts, (std::vector<double>{45, 110}));
}

TEST_F(MusicMainControllerTest, ShuffleSongsPlaysTheLibraryShuffledAndAnEmptyOneSoundsTheLimit) {
    auto screen = push();
    GXListView& list = listOf(*screen);
    // Section 2, row 0 is the first menu row in both screens below, as the section number does not
    // depend on what is playing.
    auto shuffle = pf::IndexPath::make(2, 0);
    EXPECT_TRUE(screen->listDidSelectItemAtIndexPath(list, shuffle.get()));
    // The songs are fetched before a player is made, so the test waits.
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return players.made != nullptr; }));
    EXPECT_EQ(players.played.size(), 3u);
    EXPECT_TRUE(players.made->shuffle);
    EXPECT_EQ(players.made->repeat, 2) << "the user's repeat mode";
    ASSERT_EQ(players.presented.size(), 1u);
    ui().stack().popController();
    ui().settle();

    auto empty = pf::make<KRXLibraryDataClient>("Empty", 32, pf::make<KRXDataLibrary>());
    empty->connect();
    auto none = push(std::nullopt, empty);
    // Forgets the player of the first half, so that a non-null value later can only come from the
    // empty library.
    players.made = nullptr;
    // Play is used here where Select was used above. The call counts as handled even for an empty
    // library, since that is discovered only once the query is answered.
    EXPECT_TRUE(none->listDidPlayItemAtIndexPath(listOf(*none), shuffle.get()));
    EXPECT_TRUE(vtest::runMainLoopUntil([&] { return heard(17); }));
    EXPECT_FALSE(players.made) << "no player for an empty library";
    // Still the one presentation from the first half.
    EXPECT_EQ(players.presented.size(), 1u);
}

TEST_F(MusicMainControllerTest, RowsWhoseScreensAreNotInstalledPushNothing) {
    playing(kKRXDataTypeSong, 32);
    queueAfterPlaying(1);
    // Three menu rows: shuffle in row 0, mixes in row 1 and the matching row in row 2. Up Next is
    // there as well, thanks to the queue set up just before.
    auto screen = push(std::vector<uint32_t>{0, 2, 12});
    GXListView& list = listOf(*screen);
    size_t depth = ui().controllerStack().size();
    // Up Next, Merrow mixes.
    for (auto path : {pf::IndexPath::make(1, 0), pf::IndexPath::make(2, 1)})
        EXPECT_TRUE(screen->listDidSelectItemAtIndexPath(list, path.get()));
    ui().settle();
    EXPECT_EQ(ui().controllerStack().size(), depth);
    EXPECT_TRUE(screen->listDidSelectItemAtIndexPath(list, pf::IndexPath::make(2, 2).get()));
    EXPECT_TRUE(vtest::runMainLoopUntil([&] { return heard(18); })) << "the matching row only sounds the limit";
    EXPECT_EQ(ui().controllerStack().size(), depth);

    // Installed only now, so the same two rows that pushed nothing above can be selected again and
    // must open a screen each.
    Makers makers;
    EXPECT_TRUE(screen->listDidSelectItemAtIndexPath(list, pf::IndexPath::make(1, 0).get()));
    ui().settle();
    // The first push has covered this menu, but its list methods are called directly and still
    // answer.
    EXPECT_TRUE(screen->listDidSelectItemAtIndexPath(listOf(*screen), pf::IndexPath::make(2, 1).get()));
    ui().settle();
    EXPECT_EQ(makers.asked, (std::vector<std::string>{"up next", "mixes"}));
    // One screen for Up Next and one for mixes, both still on the stack.
    EXPECT_EQ(ui().controllerStack().size(), depth + 2);
    EXPECT_TRUE(heard(1)) << "the selection sound before a push";
}
