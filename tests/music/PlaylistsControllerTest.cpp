/*
 * Checks the playlist screen at two levels. The first tests hand made-up playlist rows to the
 * static functions that pick out one folder's level, with no client or UI involved. The others
 * push real screens over a small library client, wait for the query to end, call the list's
 * callbacks directly and then look at the controller stack, the player doubles or the play query.
 * On these screens section 0 is kept for the Merrow row and section 1 for the playlists, so
 * playlist index paths are the same whether or not that row is shown.
 */
#include "music/KRXMusicLibraryContent.h"
#include "music/PlaylistsController.h"

#include "music/MusicMainController.h"
#include "platform/base/IndexPath.h"
#include "platform/services/KRXDataLibrary.h"
#include "platform/services/KRXLibraryDataClient.h"
#include "tests/music/support/MusicLibraryFixture.h"
#include "tests/music/support/MusicPlayers.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controllers/GXContentController.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/lists/GXListView.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/textentry/GXTypeaheadPhraseAccumulator.h"
#include "ui/widgets/KRXSearchController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using musictest::names;
using musictest::track;

namespace {

// A playlist row of the library's answer: "name id parent [folder] [kind K] [items N]".
struct Row {
    const char* name;
    // The parent is the id of the folder that holds the row, and 0 puts it at the top level.
    int64_t id, parent;
    bool folder = false;
    // The rows are filled by position, so the item count comes before the kind: {"Store", 6, 0,
    // false, 5, 6} has five items and kind 6.
    int64_t items = 0;
    int64_t kind = 3;
};

// Wraps each row as a collection, keeping the order given. The id is written under both the
// general and the playlist key, so a lookup by either finds the row.
pf::Value answer(const std::vector<Row>& rows) {
    pf::Value::Array playlists;
    for (const Row& row : rows)
        playlists.emplace_back(musictest::collection(pf::Value::dictionary(
            {{kKRXDataPropertyName, row.name}, {kKRXDataPropertyID, row.id}, {kKRXDataPropertyPlaylistID, row.id},
             {kKRXDataPropertyParentContainerID, row.parent}, {kKRXDataPropertyIsFolderPlaylist, row.folder},
             {kKRXDataPropertyPlaylistItemCount, row.items}, {kKRXDataPropertyPlaylistKind, row.kind}})));
    return pf::Value(std::move(playlists));
}

// "name:count" per listed playlist.
std::vector<std::string> listed(const pf::Value& playlists) {
    std::vector<std::string> rows;
    for (const pf::Value& entry : playlists.arrayValue()) {
        auto playlist = entry.objectValueAs<KRXDataCollection>();
        // The count is read from the controller's own key and not from the library's item count.
        // For a folder it is the number of entries on its level, so "Work" with 0 items of its own
        // is listed as "Work:2".
        rows.push_back(playlist->valueForProperty(kKRXDataPropertyName).stringValue() + ":" +
                       std::to_string(playlist->objectForKey(PlaylistsController::kItemCountKey).intValue()));
    }
    return rows;
}

pf::Ref<KRXDataCollection> named(const pf::Value& playlists, const std::string& name) {
    // Returns the first match, so names used as a level must be unique among the rows. A name that
    // is not there gives null, which the level functions take as the top level.
    for (const pf::Value& entry : playlists.arrayValue()) {
        auto playlist = entry.objectValueAs<KRXDataCollection>();
        if (playlist->valueForProperty(kKRXDataPropertyName).stringValue() == name) return playlist;
    }
    return nullptr;
}

}  // namespace

TEST(PlaylistsLevelsTest, CloudFoldersWithoutAPlaylistBelowThemAreDroppedWhereverTheyStand) {
    // "Empty tree" holds a folder that holds only a playlist with no items, and an empty playlist
    // does not keep its folders alive. The "Late" rows repeat this further down the answer, so the
    // result cannot depend on position. "Work" stays thanks to "Focus", and "Deep" thanks only to
    // "Calm" two levels further down. "Mix" has nine items but is of kind 16 and is left out.
    pf::Value results = answer({
        {"Empty tree", 1, 0, true},
        {"Only empties", 2, 1, true},
        {"Nothing in it", 3, 2, false, 0},
        {"Trip", 4, 0, false, 2},
        {"Late empty tree", 5, 0, true},
        {"Late only empties", 6, 5, true},
        {"Void", 7, 6, false, 0},
        {"Work", 8, 0, true},
        {"Focus", 9, 8, false, 1},
        {"Deep", 10, 8, true},
        {"Deeper", 11, 10, true},
        {"Calm", 12, 11, false, 3},
        {"Mix", 13, 0, false, 9, 16},
        {"Bare folder", 14, 0, true},
    });
    // A null level asks for the top. Counts follow the visible children: "Work" has "Focus" and
    // "Deep", hence 2.
    struct Case {
        const char* level;
        std::vector<std::string> rows;
    } cases[] = {
        {nullptr, {"Trip:2", "Work:2"}},
        {"Work", {"Focus:1", "Deep:1"}},
        {"Deep", {"Deeper:1"}},
        {"Deeper", {"Calm:3"}},
        {"Empty tree", {}},
    };
    for (const Case& c : cases) {
        // The reference is kept in a variable so that the raw pointer passed on the next line
        // stays valid during the call.
        pf::Ref<KRXDataCollection> folder = c.level ? named(results, c.level) : nullptr;
        EXPECT_EQ(listed(PlaylistsController::cloudPlaylistsForFolder(results, folder.get())), c.rows)
            << (c.level ? c.level : "top");
    }
    // Parents that name each other end the walk instead of looping.
    pf::Value loop = answer({{"A", 1, 2, true}, {"B", 2, 1, true}, {"C", 3, 0, true}, {"D", 4, 3, false, 1}});
    EXPECT_EQ(listed(PlaylistsController::cloudPlaylistsForFolder(loop, nullptr)), (std::vector<std::string>{"C:1"}));
}

TEST(PlaylistsLevelsTest, SharedLevelsShowTheirDirectChildrenAndLeaveOutUnlistedKinds) {
    // "Party" counts 2 for its direct children "Dance" and "Drinks", not 3 for the playlists that
    // lie somewhere below it. Kinds 6, 10 and 16 are the ones the flag removes; the default kind 3
    // stays in both settings.
    pf::Value results = answer({
        {"Party", 1, 0, true},
        {"Dance", 2, 1, true},
        {"Fast", 3, 2, false, 4},
        {"Slow", 4, 2, false, 2},
        {"Drinks", 5, 1, false, 7},
        {"Store", 6, 0, false, 5, 6},
        {"Radio", 7, 0, false, 5, 10},
        {"Mix", 8, 0, false, 5, 16},
        {"Road", 9, 0, false, 3},
    });
    struct Case {
        const char* level;
        bool dropKinds;
        std::vector<std::string> rows;
    } cases[] = {
        {nullptr, true, {"Party:2", "Road:3"}},
        {"Party", true, {"Dance:2", "Drinks:7"}},
        {"Dance", true, {"Fast:4", "Slow:2"}},
        {nullptr, false, {"Party:2", "Store:5", "Radio:5", "Mix:5", "Road:3"}},
    };
    for (const Case& c : cases) {
        pf::Ref<KRXDataCollection> folder = c.level ? named(results, c.level) : nullptr;
        // With the flag off, the last case gets the three special kinds back between "Party" and
        // "Road", in the order of the answer.
        EXPECT_EQ(listed(PlaylistsController::sharedPlaylistsForFolder(results, folder.get(), c.dropKinds)), c.rows)
            << (c.level ? c.level : "top") << (c.dropKinds ? "" : ", podcasts");
    }
}

namespace {

// A shared library with a folder of two playlists and a playlist beside it; a movie playlist.
class PlaylistsControllerTest : public vtest::UIHarnessTest {
protected:
    // The members declared below are initialised before this body runs, so the library can be
    // filled and the client connected here.
    PlaylistsControllerTest() {
        ui();
        // addItem returns the id given to the item, and the playlists below list their tracks by
        // these ids.
        int64_t hello = library->addItem(track("Hello", kKRXDataTypeSong, "Bo", 2));
        int64_t blue = library->addItem(track("Blue", kKRXDataTypeSong, "Ada", 1));
        int64_t film = library->addItem(track("Film", kKRXDataTypeMovie, "Cy", 3));
        // The stored count is taken from the items, so the two cannot disagree. A folder passes an
        // empty list and gets 0, even when playlists lie inside it.
        auto playlist = [&](const char* name, int64_t id, int64_t parent, bool folder, std::vector<int64_t> items,
                            const char* mediaType = kKRXDataPropertyPlaylistMediaTypeMusic) {
            library->addPlaylist(pf::Value::dictionary({{kKRXDataPropertyName, name},
                                                        {kKRXDataPropertyID, id},
                                                        {kKRXDataPropertyParentContainerID, parent},
                                                        {kKRXDataPropertyIsFolderPlaylist, folder},
                                                        {kKRXDataPropertyPlaylistItemCount, int64_t(items.size())},
                                                        {kKRXDataPropertyPlaylistMediaType, mediaType}}),
                                 items);
        };
        // Playlist IDs apart from the items' own.
        playlist("Party", 101, 0, true, {});
        // "Hello" before "Blue" is not alphabetical, so the song screen opened from this playlist
        // shows whether the playlist's own order is kept.
        playlist("Dance", 102, 101, false, {hello, blue});
        playlist("Chill", 103, 101, false, {blue});
        playlist("Road", 104, 0, false, {hello});
        // The movie kind keeps this one off the music screens, and it is the only one the movie
        // screen lists.
        playlist("Cinema", 105, 0, false, {film}, kKRXDataPropertyPlaylistMediaTypeMovie);
        client->connect();
        ui().pushController(pf::make<GXController>());
        ui().settle();
    }

    // Returns a screen whose query has ended and whose rows are in place. The function passed last
    // is what the screen uses to make the controller for a playlist that is opened.
    pf::Ref<PlaylistsController> push(pf::Ref<KRXDataType> mediaType) {
        auto screen = PlaylistsController::playlistsControllerWithDataClient(
            client, 2, std::move(mediaType), &PlaylistsController::musicItemsControllerForPlaylist);
        ui().pushController(screen);
        EXPECT_TRUE(vtest::runMainLoopUntil([&] { return !screen->isProcessingQuery(); }));
        ui().settle();
        return screen;
    }
    // Collects the item IDs of section 0 and then section 1, so a Merrow row comes first. A row
    // without an ID shows up as "?" in the comparison and is not skipped.
    static std::vector<std::string> ids(PlaylistsController& screen) {
        std::vector<std::string> found;
        GXListView& list = *screen.mediaMenuView()->list();
        for (int32_t section = 0; section < 2; ++section)
            for (int32_t row = 0; row < screen.listNumberOfRowsInSection(list, section).value_or(0); ++row)
                found.push_back(screen.listItemIDForIndexPath(list, *pf::IndexPath::make(section, row)).value_or("?"));
        return found;
    }
    pf::Ref<GXController> top() { return ui().stack().controllers().back(); }

    musictest::Players players;
    pf::Ref<KRXDataLibrary> library = pf::make<KRXDataLibrary>();
    // Initialised from the library declared just above it, so the order of these two members must
    // stay.
    pf::Ref<KRXLibraryDataClient> client = pf::make<KRXLibraryDataClient>("Den", 2, library);
};

}  // namespace

TEST_F(PlaylistsControllerTest, ALibraryLoadedFromItsFileListsItsPlaylistsAndFolders) {
    // The playlists as the box loads them from its library file: a folder holding one playlist,
    // and a playlist beside it.
    auto loaded = pf::make<KRXDataLibrary>();
    // "Evening" names 900 as its parent and so belongs inside "Mixes"; only 900 and 902 remain for
    // the top level.
    auto outcome = KRXMusicLibraryContent::addDocumentToLibrary(R"({"tracks": [
      {"id": 1, "name": "Dawn", "artist": "Ada", "url": "https://127.0.0.1:9/1.m4a"},
      {"id": 2, "name": "Dusk", "artist": "Bo", "url": "https://127.0.0.1:9/2.m4a"}],
     "playlists": [{"id": 900, "name": "Mixes", "folder": true},
                   {"id": 901, "name": "Evening", "parent": 900, "tracks": [1, 2]},
                   {"id": 902, "name": "Workout", "tracks": [2]}]})",
                                                                *loaded);
    ASSERT_TRUE(outcome.loaded) << outcome.fault;
    auto cloud = pf::make<KRXLibraryDataClient>("Cloud", 32, loaded);
    cloud->connect();
    auto screen = PlaylistsController::playlistsControllerWithDataClient(
        cloud, 32, nullptr, &PlaylistsController::musicItemsControllerForPlaylist);
    ui().pushController(screen);
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return !screen->isProcessingQuery(); }));
    ui().settle();
    std::vector<std::string> listed = ids(*screen);
    // Compares at most the last two IDs, so a Merrow row in front does not matter. The std::min
    // keeps the start of the range inside the vector when fewer than two rows come back.
    EXPECT_EQ(std::vector<std::string>(listed.end() - std::min<size_t>(listed.size(), 2), listed.end()),
              (std::vector<std::string>{"900", "902"}))
        << "after the Merrow row, if any";
}

TEST_F(PlaylistsControllerTest, MusicPlaylistsHaveTheMerrowRowAndRestoreRowsByItemID) {
    auto screen = push(nullptr);
    EXPECT_EQ(screen->mediaTypeForQuery(), kKRXDataTypeSong) << "songs when no type is given";
    // "Dance" and "Chill" are missing because they lie inside 101, and "Cinema" because it is a
    // movie playlist.
    EXPECT_EQ(ids(*screen), (std::vector<std::string>{"Merrow", "101", "104"}));
    GXListView& list = *screen->mediaMenuView()->list();
    EXPECT_EQ(screen->listIndexPathForItemID(list, "Merrow").value()->section(), 0);
    EXPECT_EQ(screen->listIndexPathForItemID(list, "Merrow").value()->row(), 0);
    pf::Ref<pf::IndexPath> road = *screen->listIndexPathForItemID(list, "104");
    ASSERT_TRUE(road);
    EXPECT_EQ(road->section(), 1);
    EXPECT_EQ(road->row(), 1);
    // An unknown ID still gets an answer, but the index path in it is null, so callers have to
    // check the reference as well as the optional.
    EXPECT_FALSE(*screen->listIndexPathForItemID(list, "99"));
    // The one Merrow row stands ahead of the playlists, and a match among them is shifted by it.
    EXPECT_EQ(screen->typeaheadSelectionOffset(), 1);
    auto party = pf::dynamicCast<GXMenuItem>(*screen->listMenuItemForRowAtIndexPath(list, *pf::IndexPath::make(1, 0)));
    ASSERT_TRUE(party);
    EXPECT_EQ(party->text(), "Party");
    EXPECT_EQ(screen->errorForNoContent()->code(), 307);

    // Type-ahead finds the listed playlists below the Merrow row, and the Merrow row by its name.
    GXTypeaheadPhraseAccumulator& typeahead = *GXTypeaheadPhraseAccumulator::sharedInstance();
    struct Typed {
        const char* phrase;
        int32_t section, row;
    } typed[] = {{"ro", 1, 1}, {"mer", 0, 0}, {"pa", 1, 0}};
    // The phrases are lower case while the names begin with capitals, so matching ignores case.
    // "ro" leads to "Road", row 1 of section 1.
    for (const Typed& t : typed) {
        EXPECT_TRUE(screen->typeaheadPhraseAccumulatorPhraseChanged(typeahead, std::string(t.phrase))) << t.phrase;
        ui().settle();
        pf::Ref<pf::IndexPath> selected = list.selectedIndexPath();
        ASSERT_TRUE(selected) << t.phrase;
        EXPECT_EQ(selected->section(), t.section) << t.phrase;
        EXPECT_EQ(selected->row(), t.row) << t.phrase;
    }
    // False tells the accumulator that no row matches the phrase.
    EXPECT_FALSE(screen->typeaheadPhraseAccumulatorPhraseChanged(typeahead, std::string("zz")));

    // Play on a playlist plays its songs in order, not shuffled, with the user's repeat mode.
    EXPECT_TRUE(screen->listDidPlayItemAtIndexPath(list, road.get()));
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return players.made != nullptr; }));
    EXPECT_EQ(players.played.size(), 1u);
    EXPECT_FALSE(players.made->shuffle);
    EXPECT_EQ(players.made->repeat, 2);
    std::vector<std::string> properties = screen->newPlayQueryForIndexPath(*road)->properties();
    // The album id is asked for songs and not for movies, so its presence tells which set of
    // properties the query was given.
    EXPECT_NE(std::find(properties.begin(), properties.end(), kKRXDataPropertyAlbumIDForItem), properties.end())
        << "the song properties";
}

TEST_F(PlaylistsControllerTest, APlaylistRowsContextMenuIsItsPlaylistsAndTheMerrowRowHasNone) {
    auto screen = push(kKRXDataTypeSong);
    GXListView& list = *screen->mediaMenuView()->list();
    // The menu is built for the selected row and takes no argument, so the selection has to be
    // made before providersForContextMenu is called.
    list.selectRowAtIndexPath(*pf::IndexPath::make(0, 0));
    EXPECT_TRUE(screen->providersForContextMenu().empty()) << "the Merrow row";
    // The row is turned away before the menu double is asked for anything.
    EXPECT_TRUE(players.menuObjects.empty());
    list.selectRowAtIndexPath(*pf::IndexPath::make(1, 1));
    EXPECT_EQ(screen->providersForContextMenu().size(), 1u);
    ASSERT_EQ(players.menuObjects.size(), 1u);
    // The same object has to be handed over, not an equal copy, so that what the menu does applies
    // to the playlist on the screen.
    EXPECT_EQ(players.menuObjects[0].get(), screen->playlistAtIndexPath(*pf::IndexPath::make(1, 1)).get());
    EXPECT_EQ(players.menuObjects[0]->valueForProperty(kKRXDataPropertyID).description(), "104");
    // The choice goes back to the menu together with the object it was opened for.
    screen->_handleContextMenuSelection(pf::Value("Play Next"));
    ASSERT_EQ(players.chosenObjects.size(), 1u);
    EXPECT_EQ(players.chosenObjects[0].get(), players.menuObjects[0].get());
}

TEST_F(PlaylistsControllerTest, FoldersOpenTheirLevelPlaylistsTheirSongsAndMerrowItsExplanation) {
    auto screen = push(kKRXDataTypeSong);
    GXListView& list = *screen->mediaMenuView()->list();
    // Measured before the row is selected, so that opening a folder can be shown to add exactly
    // one controller.
    size_t depth = ui().stack().controllers().size();
    EXPECT_TRUE(screen->listDidSelectItemAtIndexPath(list, pf::IndexPath::make(1, 0).get()));
    ui().settle();
    auto folder = pf::dynamicCast<PlaylistsController>(top());
    ASSERT_TRUE(folder);
    EXPECT_EQ(ui().stack().controllers().size(), depth + 1);
    ASSERT_TRUE(folder->folder());
    // The folder's screen runs a query of its own, so its rows can be read only after that has
    // ended.
    EXPECT_TRUE(vtest::runMainLoopUntil([&] { return !folder->isProcessingQuery(); }));
    EXPECT_EQ(ids(*folder), (std::vector<std::string>{"102", "103"})) << "no Merrow row inside a folder";
    EXPECT_EQ(folder->typeaheadSelectionOffset(), 0);

    // The playlists are in section 1 here too, although section 0 is empty inside a folder.
    EXPECT_TRUE(folder->listDidSelectItemAtIndexPath(*folder->mediaMenuView()->list(), pf::IndexPath::make(1, 0).get()));
    ui().settle();
    auto songs = pf::dynamicCast<MusicController>(top());
    ASSERT_TRUE(songs);
    // A playlist must open its songs and not another level of playlists, so the same controller
    // has to pass the first cast and fail this one.
    EXPECT_FALSE(pf::dynamicCast<PlaylistsController>(top()));
    EXPECT_TRUE(vtest::runMainLoopUntil([&] { return songs->data().count() == 2; }));
    EXPECT_EQ(names(songs->data()), (std::vector<std::string>{"Hello", "Blue"}));
    // One pop for the songs and one for the folder, which brings the first screen back to the top.
    ui().stack().popController();
    ui().stack().popController();
    ui().settle();

    // Without the Merrow screen installed, its row explains Merrow.
    EXPECT_TRUE(screen->listDidSelectItemAtIndexPath(list, pf::IndexPath::make(0, 0).get()));
    ui().settle();
    EXPECT_TRUE(pf::dynamicCast<GXContentController>(top()));
}

TEST_F(PlaylistsControllerTest, MoviePlaylistsHaveNoMerrowRowNoMenuAndResumeWhereLeft) {
    auto screen = push(kKRXDataTypeMovie);
    EXPECT_EQ(ids(*screen), (std::vector<std::string>{"105"}));
    EXPECT_FALSE(screen->showsMerrowRow());
    GXListView& list = *screen->mediaMenuView()->list();
    list.selectRowAtIndexPath(*pf::IndexPath::make(1, 0));
    // Here a real playlist is selected, so the empty menu comes from the media type and not from
    // the kind of row.
    EXPECT_TRUE(screen->providersForContextMenu().empty());
    std::vector<std::string> properties = screen->newPlayQueryForIndexPath(*pf::IndexPath::make(1, 0))->properties();
    // A movie is taken up where it was left, which needs its bookmark time and its playback
    // address in the query.
    for (const char* property : {kKRXDataPropertyBookmarkTime, kKRXDataPropertyMediaItemPlaybackURL})
        EXPECT_NE(std::find(properties.begin(), properties.end(), property), properties.end()) << property;
    EXPECT_EQ(std::find(properties.begin(), properties.end(), kKRXDataPropertyAlbumIDForItem), properties.end())
        << "no song properties";
    // A property named both by the common set and by the movie's own must still be asked for once.
    EXPECT_EQ(std::count(properties.begin(), properties.end(), kKRXDataPropertyName), 1) << "each property once";
}

TEST_F(PlaylistsControllerTest, TheMainMenuOpensPlaylistsAndSearch) {
    auto main = pf::make<MusicMainController>(client, 2);
    main->setControllerMenuItems({1, 3});
    ui().pushController(main);
    ui().settle();
    GXListView& list = *main->mediaMenuView()->list();
    // In this menu row 1 of section 2 opens the playlists and row 0 the search, with the two
    // entries set above.
    EXPECT_TRUE(main->listDidSelectItemAtIndexPath(list, pf::IndexPath::make(2, 1).get()));
    ui().settle();
    auto playlists = pf::dynamicCast<PlaylistsController>(top());
    ASSERT_TRUE(playlists);
    EXPECT_EQ(playlists->mediaTypeForQuery(), kKRXDataTypeSong);
    // Back to the main menu, so that the search opens from there and is the controller found on
    // top.
    ui().stack().popController();
    ui().settle();
    EXPECT_TRUE(main->listDidSelectItemAtIndexPath(list, pf::IndexPath::make(2, 0).get()));
    ui().settle();
    EXPECT_TRUE(pf::dynamicCast<KRXSearchController>(top()));
}

TEST_F(PlaylistsControllerTest, TheCloudLibraryListsOnlyFoldersWithAPlaylistAndItsMerrowRowFollowsMerrow) {
    // A client of the test's own instead of the process's shared one, so its library starts
    // without songs from other tests.
    auto cloud = pf::make<KRXCloudDataClient>();
    int64_t song = cloud->library()->addItem(track("Hello", kKRXDataTypeSong, "Bo", 2));
    auto playlist = [&](const char* name, int64_t id, int64_t parent, bool folder, std::vector<int64_t> items) {
        cloud->library()->addPlaylist(pf::Value::dictionary({{kKRXDataPropertyName, name},
                                                            {kKRXDataPropertyID, id},
                                                            {kKRXDataPropertyParentContainerID, parent},
                                                            {kKRXDataPropertyIsFolderPlaylist, folder},
                                                            {kKRXDataPropertyPlaylistItemCount, int64_t(items.size())},
                                                            {kKRXDataPropertyPlaylistMediaType,
                                                             kKRXDataPropertyPlaylistMediaTypeMusic}}),
                                      items);
    };
    // The same shape as in the level test, this time through a real client and screen: two trees
    // whose playlists are empty, one before and one after "Road", and "Work", which "Focus" keeps.
    playlist("Empty tree", 201, 0, true, {});
    playlist("Only empties", 202, 201, true, {});
    playlist("Nothing", 203, 202, false, {});
    playlist("Road", 204, 0, false, {song});
    playlist("Late empty tree", 205, 0, true, {});
    playlist("Late only empties", 206, 205, true, {});
    playlist("Void", 207, 206, false, {});
    playlist("Work", 208, 0, true, {});
    playlist("Focus", 209, 208, false, {song});
    cloud->connect();
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return cloud->status() == kKRXDataClientStatusConnected; }));

    auto screen = PlaylistsController::playlistsControllerWithDataClient(
        cloud, 32, kKRXDataTypeSong, &PlaylistsController::musicItemsControllerForPlaylist);
    ui().pushController(screen);
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return !screen->isProcessingQuery(); }));
    ui().settle();
    // The expectation below holds only while this is off, so the starting state is checked first.
    ASSERT_FALSE(cloud->isFennickMerrowEnabled());
    EXPECT_EQ(ids(*screen), (std::vector<std::string>{"204", "208"})) << "no Merrow row while Merrow is off";
    // With no row ahead of the playlists, a type-ahead match needs no shift, unlike the offset of
    // 1 on the shared library's screen.
    EXPECT_EQ(screen->typeaheadSelectionOffset(), 0);
}
