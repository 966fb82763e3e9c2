/*
 * Checks the album and artist list screens, and the main menu that opens them, against clients
 * over a small music library. Most tests are tables: a screen is built or pushed, then its rows
 * are compared as text or its queries as the string that describe() makes of them. The shared and
 * cloud clients are used side by side because their screens load differently: cloud album lists
 * ask for fewer properties and fetch an album's details on focus. Answers arrive through the main
 * loop, so tests wait or settle before reading a screen. Some tests replace the cloud client's
 * results through a rewrite hook, which has to be set before the screen loads.
 */
#include "music/MusicAlbumsController.h"
#include "music/MusicArtistsController.h"
#include "music/MusicItemsController.h"
#include "music/MusicMainController.h"
#include "music/MusicGenresController.h"
#include "music/MusicVideosController.h"
#include "tests/music/support/MusicListsFixture.h"
#include "ui/lists/GXMetadataPreviewControl.h"

#include <gtest/gtest.h>

#include <typeindex>

using namespace musictest;

namespace {

using MusicAlbumsArtistsTest = MusicListsTest;

// Scans the results in order and returns the first collection with exactly this name. Results that
// are not collections are skipped, and null means that no artist matched.
pf::Ref<KRXDataCollection> artistNamed(const pf::Value& results, const std::string& name) {
    for (const auto& result : results.arrayValue())
        if (auto artist = result.objectValueAs<KRXDataCollection>();
            artist && artist->valueForProperty(kKRXDataPropertyName).stringValue() == name)
            return artist;
    return nullptr;
}

}  // namespace

TEST_F(MusicAlbumsArtistsTest, EachListHasItsHeaderRowsTitleAndNoContentError) {
    ui();
    // Stands for an artist the user picked: the name and the ID are enough for the artist's album
    // list.
    auto ada = collection(pf::Value::dictionary({{kKRXDataPropertyName, "Ada"}, {kKRXDataPropertyID, 1}}));
    // The lists differ in their fixed rows. Whole album and artist lists have a header and a
    // search row, compilations and composers a header alone, and audiobooks neither, so their
    // first row is already a title.
    struct Case {
        const char* what;
        pf::Ref<MusicController> screen;
        std::vector<std::string> firstRows;
        // Compilations and audiobooks have codes of their own, 323 and 309, while the other lists
        // share 308.
        int32_t error;
        bool depthLimited;
    } cases[] = {
        {"all albums", MusicAlbumsController::allAlbumsControllerWithDataClient(cloud, 32),
         {"MusicAllSongsListHeader", "Search", "Bo sings"}, 308, false},
        {"a genre's albums", MusicAlbumsController::allAlbumsControllerByGenre("Rock", cloud, 32),
         {"MusicAllSongsListHeader", "Search", "Day"}, 308, false},
        {"an artist's albums", MusicAlbumsController::albumsControllerForArtist(ada, std::nullopt, cloud, 32),
         {"MusicAllSongsListHeader", "Day", "Live"}, 308, true},
        {"compilations", MusicAlbumsController::allCompilationsControllerWithDataClient(cloud, 32),
         {"MusicAllSongsListHeader", "Hits"}, 323, false},
        {"audiobooks", MusicAlbumsController::allAudiobooksControllerWithDataClient(cloud, 32), {"Tales"}, 309, false},
        {"all artists", MusicArtistsController::allArtistsControllerWithDataClient(cloud, 32),
         {"MusicAllAlbumsListHeader", "Search", "Ada"}, 308, false},
        {"a genre's artists", MusicArtistsController::artistsControllerByGenre("Pop", cloud, 32),
         {"MusicAllAlbumsListHeader", "Bo", "Cy"}, 308, false},
        {"composers", MusicArtistsController::allComposersControllerWithDataClient(cloud, 32),
         {"MusicAllAlbumsListHeader", "Cole"}, 308, false},
    };
    for (const Case& c : cases) {
        push(c.screen);
        std::vector<std::string> rows = rowTexts(*c.screen);
        // Compares just the leading rows. The minimum matters because resize would pad a short
        // list with empty strings and blur the failure message.
        rows.resize(std::min(rows.size(), c.firstRows.size()));
        EXPECT_EQ(rows, c.firstRows) << c.what;
        EXPECT_EQ(c.screen->errorForNoContent()->code(), c.error) << c.what;
        EXPECT_EQ(c.screen->depthLimited(), c.depthLimited) << c.what;
        // Rows past the results give nothing.
        GXListView& list = listOf(*c.screen);
        // Rows count from 0, so the row count is itself the first index past the end. Both calls
        // below must turn it down instead of reading beyond the results.
        int32_t count = c.screen->listNumberOfRowsInSection(list, 0).value_or(0);
        EXPECT_FALSE(c.screen->listMenuItemForRowAtIndexPath(list, *pf::IndexPath::make(0, count)).value_or(nullptr))
            << c.what;
        EXPECT_FALSE(c.screen->newPlayQueryForIndexPath(*pf::IndexPath::make(0, count))) << c.what;
        popAll();
    }
    // Leaving out the genre gives the title that the main menu's album list has as well.
    EXPECT_EQ(MusicAlbumsController::allAlbumsControllerByGenre(std::nullopt, cloud, 32)->mediaMenuView()->title(),
              "AlbumsListTitle");
    EXPECT_EQ(MusicArtistsController::allComposersControllerWithDataClient(cloud, 32)->mediaMenuView()->title(),
              "ComposersListTitle");
}

// With no results the fixed rows go too: the count is 0, not the 1 or 2 that the headers would
// make.
TEST_F(MusicAlbumsArtistsTest, AnEmptyLibraryShowsNoRows) {
    // Both screens are converted to the common base reference, since a braced list in a range-for
    // needs elements of one type.
    for (auto screen : {pf::Ref<MusicController>(MusicAlbumsController::allAlbumsControllerWithDataClient(empty, 32)),
                        pf::Ref<MusicController>(MusicArtistsController::allArtistsControllerWithDataClient(empty, 32))}) {
        push(screen);
        // The row count is an optional, and an empty one does not equal 0, so the screen has to
        // give a real answer of zero.
        EXPECT_EQ(screen->listNumberOfRowsInSection(listOf(*screen), 0), 0);
        // Row 0 is normally a header that opens something. Here there is no such row, and the
        // selection must be refused.
        EXPECT_FALSE(screen->listDidSelectItemAtIndexPath(listOf(*screen), pf::IndexPath::make(0, 0).get()));
        popAll();
    }
}

TEST_F(MusicAlbumsArtistsTest, AlbumAndArtistQueriesCarryTheirFilters) {
    ui();
    auto ada = collection(pf::Value::dictionary({{kKRXDataPropertyName, "Ada"}, {kKRXDataPropertyID, 1}}));
    // The filter shared by the song-based lists. Audiobooks are the exception and filter by their
    // own media type.
    const std::string songs = "any(MediaType=Song|MediaType=MusicVideo)";
    // Each query is written out with its type, filters and number of properties. A genre adds both
    // a filter and a property, so albums go from 7 to 8 and artists from 2 to 3. The cloud list of
    // all albums asks for 3 properties, but one artist's albums on the same client ask for the
    // full 7.
    struct Case {
        const char* what;
        // May be null: a screen that has no artist to look up first gives no pre-query, which is
        // written as "null".
        pf::Ref<KRXDataQuery> query;
        std::string expected;
    } cases[] = {
        {"cloud albums: the three plain properties",
         MusicAlbumsController::allAlbumsControllerWithDataClient(cloud, 32)->newDataQuery(),
         "type 2: " + songs + " [3 properties]"},
        {"shared albums: with details", MusicAlbumsController::allAlbumsControllerWithDataClient(shared, 2)->newDataQuery(),
         "type 2: " + songs + " [7 properties]"},
        {"a cloud artist's albums: with details",
         MusicAlbumsController::albumsControllerForArtist(ada, std::nullopt, cloud, 32)->newDataQuery(),
         "type 2: ArtistIDForMedia=1 " + songs + " [7 properties]"},
        {"a genre's albums", MusicAlbumsController::allAlbumsControllerByGenre("Rock", shared, 2)->newDataQuery(),
         "type 2: " + songs + " Genre='Rock' [8 properties]"},
        {"audiobooks", MusicAlbumsController::allAudiobooksControllerWithDataClient(shared, 2)->newDataQuery(),
         "type 2: MediaType=AudioBook [7 properties]"},
        {"compilations", MusicAlbumsController::allCompilationsControllerWithDataClient(shared, 2)->newDataQuery(),
         "type 2: " + songs + " AlbumIsCompilation=1 [7 properties]"},
        {"artists", MusicArtistsController::allArtistsControllerWithDataClient(cloud, 32)->newDataQuery(),
         "type 3: " + songs + " +prefetch [2 properties]"},
        {"a genre's artists", MusicArtistsController::artistsControllerByGenre("Pop", cloud, 32)->newDataQuery(),
         "type 3: " + songs + " Genre='Pop' +prefetch [3 properties]"},
        {"composers", MusicArtistsController::allComposersControllerWithDataClient(cloud, 32)->newDataQuery(),
         "type 6: " + songs + " +prefetch [2 properties]"},
        {"an artist by ID", MusicAlbumsController::albumsControllerForArtistID(pf::Value(int64_t(2)), cloud, 32)->newPreDataQuery(),
         "type 3: ArtistIDForMedia=2 [2 properties]"},
        {"no pre-query otherwise", MusicAlbumsController::allAlbumsControllerWithDataClient(cloud, 32)->newPreDataQuery(),
         "null"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(describe(c.query), c.expected) << c.what;
        // Queries for artists are left out of the grouping check, and the null check covers the
        // case without a pre-query. The album and composer queries must group by name.
        if (c.query && c.query->queryType() != kKRXDataQueryTypeArtists) {
            EXPECT_EQ(c.query->groupingProperty(), kKRXDataPropertyName) << c.what;
        }
    }
}

TEST_F(MusicAlbumsArtistsTest, PlayOnARowPlaysItsSongsAndOnTheFirstRowEverythingShuffled) {
    // The references keep all five screens alive, because the table below holds plain pointers to
    // them.
    auto albums = push(MusicAlbumsController::allAlbumsControllerWithDataClient(shared, 2));
    auto compilations = push(MusicAlbumsController::allCompilationsControllerWithDataClient(shared, 2));
    auto audiobooks = push(MusicAlbumsController::allAudiobooksControllerWithDataClient(shared, 2));
    auto artists = push(MusicArtistsController::allArtistsControllerWithDataClient(shared, 2));
    auto composers = push(MusicArtistsController::allComposersControllerWithDataClient(shared, 2));
    // The screens add this filter to every song query they play, whatever the row.
    const std::string lp = "MediaType!=AlbumExtras";
    // Which row is which depends on the headers: the first album is row 2 behind a header and a
    // search row, the first composer is row 1, and the first audiobook row 0. A search row has
    // nothing to play, so its query is null.
    struct Case {
        const char* what;
        MusicController* screen;
        int32_t row;
        std::string query;
        // True for the rows that stand for everything and false for a single album, artist or
        // composer, whose songs play in order.
        bool shuffle;
        // Left empty where playing is not tried and the query alone is checked.
        std::vector<std::string> played;
    } cases[] = {
        {"all songs", albums.get(), 0, "type 1: any(MediaType=Song|MediaType=MusicVideo) " + lp + " +prefetch [12 properties]",
         true, {"Night", "Bo sings"}},
        {"the search row", albums.get(), 1, "null", false, {}},
        {"an album", albums.get(), 2, "type 1: AlbumIDForItem=20 " + lp + " [12 properties]", false, {"Hello"}},
        {"the compilation tracks", compilations.get(), 0,
         "type 1: any(MediaType=Song|MediaType=MusicVideo) " + lp + " AlbumIsCompilation=1 +prefetch [12 properties]",
         true, {"Hum"}},
        {"the first audiobook", audiobooks.get(), 0, "type 1: AlbumIDForItem=40 " + lp + " [12 properties]", false,
         {"Ada reads"}},
        {"every artist's songs", artists.get(), 0,
         "type 1: any(MediaType=Song|MediaType=MusicVideo) " + lp + " +prefetch [12 properties]", true, {}},
        {"the artist search row", artists.get(), 1, "null", false, {}},
        {"an artist", artists.get(), 2, "type 1: any(MediaType=Song|MediaType=MusicVideo) ArtistIDForMedia=1 " + lp +
         " +prefetch [12 properties]", false, {"Lost Highway", "Blue", "Morning", "Ada live"}},
        {"a composer", composers.get(), 1, "type 1: Composer='Cole' " + lp + " [12 properties]", false, {"Hum"}},
    };
    for (const Case& c : cases) {
        auto path = pf::IndexPath::make(0, c.row);
        pf::Ref<KRXDataQuery> query = c.screen->newPlayQueryForIndexPath(*path);
        EXPECT_EQ(describe(query), c.query) << c.what;
        if (!query) continue;
        // The choice to shuffle travels on the query under this key. Further down the same value
        // is expected on the player that was made.
        EXPECT_EQ(query->objectForKey(MusicController::kShuffleKey).boolValue(), c.shuffle) << c.what;
        if (c.played.empty()) continue;
        // Cleared so that the wait below sees the player made by this press and not the one from
        // the case before.
        players.made = nullptr;
        EXPECT_TRUE(c.screen->listDidPlayItemAtIndexPath(listOf(*c.screen), path.get()));
        // The songs are fetched before anything plays, so the player appears some turns of the
        // main loop later.
        ASSERT_TRUE(vtest::runMainLoopUntil([&] { return players.made != nullptr; })) << c.what;
        std::vector<std::string> played;
        for (const auto& item : players.played) played.push_back(item->valueForProperty(kKRXDataPropertyName).stringValue());
        // All songs are listed by album: only the album names of the first and last are checked.
        if (c.row == 0 && c.screen == albums.get()) {
            // Two songs stand for the whole list here, the first and the last one handed to the
            // player.
            played = {players.played.front()->valueForProperty(kKRXDataPropertyCollectionName).stringValue(),
                      players.played.back()->valueForProperty(kKRXDataPropertyCollectionName).stringValue()};
            // Sorted downwards to match the expected order of Night before Bo sings, whichever of
            // the two albums came first.
            std::sort(played.begin(), played.end(), std::greater<>());
        }
        EXPECT_EQ(played, c.played) << c.what;
        EXPECT_EQ(players.made->shuffle, c.shuffle) << c.what;
        // No single song was picked as the start, so the index is -1 with and without shuffling.
        EXPECT_EQ(players.startIndex, -1) << c.what;
    }
}

// Only a run of unknown artists at the very end is folded into one row. One that is followed by a
// named artist keeps its place.
TEST_F(MusicAlbumsArtistsTest, TrailingUnknownArtistsShowAsOneAndOneInTheMiddleStays) {
    // In the first case five names give three rows, because the three unknown ones at the end
    // become one. A list of nothing but unknown artists is one such run and gives a single row.
    struct Case {
        const char* what;
        std::vector<std::string> names;
        std::vector<std::string> shown;
    } cases[] = {
        {"three at the end", {"Ada", "Bo", "Unknown Artist", "Unknown Artist", "Unknown Artist"},
         {"Ada", "Bo", "Unknown Artist"}},
        {"one in the middle", {"Ada", "Unknown Artist", "Bo"}, {"Ada", "Unknown Artist", "Bo"}},
        {"one at the end", {"Ada", "Unknown Artist"}, {"Ada", "Unknown Artist"}},
        {"all unknown", {"Unknown Artist", "Unknown Artist"}, {"Unknown Artist"}},
    };
    for (const Case& c : cases) {
        // A shared library names each of its artistless albums' artists apart.
        cloud->setRewrite([&c](KRXDataQuery& query) {
            // Other kinds of query, such as those for previews, keep the results the library gave.
            if (query.queryType() != kKRXDataQueryTypeArtists) return;
            pf::Value::Array artists;
            // The IDs count up from 100, so in the first case the unknown artists have 102, 103
            // and 104. They share nothing but the name, and the folding has to go by that.
            int64_t id = 100;
            for (const std::string& name : c.names)
                artists.emplace_back(collection(pf::Value::dictionary({{kKRXDataPropertyName, name},
                                                                       {kKRXDataPropertyID, id++}})));
            query.setResults(pf::Value(std::move(artists)));
        });
        auto screen = push(MusicArtistsController::allArtistsControllerWithDataClient(cloud, 32));
        std::vector<std::string> rows = rowTexts(*screen);
        // Skips the all-albums row and the search row, which come before the artists.
        EXPECT_EQ(std::vector<std::string>(rows.begin() + 2, rows.end()), c.shown) << c.what;
        popAll();
    }
    // Composers are shown as they come.
    cloud->setRewrite([](KRXDataQuery& query) {
        // This hook replaces the results of every query, whatever its type, and it takes the place
        // of the one from the loop.
        query.setResults(pf::Value::array({pf::Value(collection(pf::Value::dictionary({{kKRXDataPropertyName, "Unknown Artist"}}))),
                                           pf::Value(collection(pf::Value::dictionary({{kKRXDataPropertyName, "Unknown Artist"}})))}));
    });
    auto composers = push(MusicArtistsController::allComposersControllerWithDataClient(cloud, 32));
    // One header row and both unknown composers: the folding of the artist list does not apply
    // here.
    EXPECT_EQ(rowTexts(*composers).size(), 3u);
}

// Here the artists are derived from songs in the library rather than put in by hand, and both
// clients must agree on the outcome.
TEST_F(MusicAlbumsArtistsTest, SongsWithoutAnArtistMakeOneUnknownArtistWhoPlaysThem) {
    // Songs without an artist name or ID, one also without an album; a named artist after them in
    // the library's order.
    for (const char* name : {"Track 01", "Track 02", "Track 03"}) {
        pf::Value track = pf::Value::dictionary({{kKRXDataPropertyName, name},
                                                 {kKRXDataPropertyMediaType, kKRXDataTypeSong},
                                                 {kKRXDataPropertyArtistName, ""},
                                                 {kKRXDataPropertyGenre, "Pop"}});
        // Two of the tracks share the album Demos and the third has none, so the single artist has
        // to gather songs with and without an album.
        if (std::string(name) != "Track 03") {
            track.setObjectForKey(pf::Value(int64_t(50)), kKRXDataPropertyAlbumIDForItem);
            track.setObjectForKey(pf::Value("Demos"), kKRXDataPropertyCollectionName);
        }
        library->addItem(track);
    }
    // Zed sorts after Unknown Artist, so the unknown row is not at the end of the list. That it is
    // still a single row cannot be due to the folding of a trailing run.
    library->addItem(song("Zest", "Zed", 9, 90, "Zed sings"));
    for (auto client : {shared, cloud}) {
        auto artists = push(MusicArtistsController::allArtistsControllerWithDataClient(client, client->clientType()));
        std::vector<std::string> rows = rowTexts(*artists);
        // Guards the iterators below, which would start past the end if the two header rows were
        // missing.
        ASSERT_GE(rows.size(), 2u);
        EXPECT_EQ(std::vector<std::string>(rows.begin() + 2, rows.end()),
                  (std::vector<std::string>{"Ada", "Bo", "Cy", "Unknown Artist", "Zed"}))
            << client->clientType();
        // Taken from the screen's own results, so the song query starts from the very collection
        // that a row would pass on.
        pf::Ref<KRXDataCollection> unknown = artistNamed(artists->artistData(), "Unknown Artist");
        ASSERT_TRUE(unknown);
        // Its songs are found by the empty artist name, not by an identifier it does not have.
        pf::Ref<KRXDataQuery> songs = run(*client, MusicController::newSongsQueryWithPropertiesForArtist(unknown.get()));
        std::vector<std::string> found = names(songs->results());
        // The order of the songs is not under test here, so both sides are compared sorted.
        std::sort(found.begin(), found.end());
        // Track 03 has to be among them although it belongs to no album.
        EXPECT_EQ(found, (std::vector<std::string>{"Track 01", "Track 02", "Track 03"})) << client->clientType();
        popAll();
    }
}

// The menu belongs to the selected row. Asking for it and handling a choice are separate steps,
// and both must refer to the same collection.
TEST_F(MusicAlbumsArtistsTest, AnAlbumOrArtistRowsContextMenuIsItsCollectionsAndHeaderRowsHaveNone) {
    auto albums = push(MusicAlbumsController::allAlbumsControllerWithDataClient(shared, 2));
    auto audiobooks = push(MusicAlbumsController::allAudiobooksControllerWithDataClient(shared, 2));
    auto artists = push(MusicArtistsController::allArtistsControllerWithDataClient(shared, 2));
    auto composers = push(MusicArtistsController::allComposersControllerWithDataClient(shared, 2));
    // Audiobooks have no header rows, so row 0 has a menu there while row 0 of the other screens
    // has none.
    struct Case {
        const char* what;
        MusicController* screen;
        int32_t row;
        std::string menuOf;  // the name of the collection whose menu is asked for; empty: no menu
    } cases[] = {
        {"all songs", albums.get(), 0, ""},
        {"the album search row", albums.get(), 1, ""},
        {"an album", albums.get(), 2, "Bo sings"},
        {"an audiobook, no header rows", audiobooks.get(), 0, "Tales"},
        {"every artist", artists.get(), 0, ""},
        {"the artist search row", artists.get(), 1, ""},
        {"an artist", artists.get(), 2, "Ada"},
        {"a composer", composers.get(), 1, "Cole"},
    };
    for (const Case& c : cases) {
        // Both lists collect what is passed to the player interface and grow with each call, so
        // they are emptied for every case.
        players.menuObjects.clear();
        players.chosenObjects.clear();
        // The menu call takes no row and goes by the list's selection, which therefore has to be
        // set first.
        listOf(*c.screen).selectRowAtIndexPath(*pf::IndexPath::make(0, c.row));
        std::vector<pf::IRef<GXProvider>> menus = c.screen->providersForContextMenu();
        // Sent for header rows too, where no menu was offered: a choice that arrives anyway must
        // reach no collection.
        c.screen->_handleContextMenuSelection(pf::Value("Play Next"));
        if (c.menuOf.empty()) {
            EXPECT_TRUE(menus.empty()) << c.what;
            EXPECT_TRUE(players.menuObjects.empty() && players.chosenObjects.empty()) << c.what;
            continue;
        }
        EXPECT_EQ(menus.size(), 1u) << c.what;
        ASSERT_EQ(players.menuObjects.size(), 1u) << c.what;
        // The menu is asked for with a general object, so the cast also proves that it was given a
        // collection.
        auto asked = pf::dynamicCast<KRXDataCollection>(players.menuObjects[0]);
        ASSERT_TRUE(asked) << c.what;
        EXPECT_EQ(asked->valueForProperty(kKRXDataPropertyName).stringValue(), c.menuOf) << c.what;
        ASSERT_EQ(players.chosenObjects.size(), 1u) << c.what;
        // Compares the addresses, not the names: another collection called the same would not do.
        EXPECT_EQ(players.chosenObjects[0].get(), asked.get()) << "the choice goes back with its collection: " << c.what;
    }
}

// How far a selection leads depends on the number of albums. Ada has three and gets an album list,
// while Bo has one and goes straight to its songs.
TEST_F(MusicAlbumsArtistsTest, AnArtistOpensItsAlbumsOrWithOneAlbumItsSongsInAlbumOrder) {
    auto artists = push(MusicArtistsController::allArtistsControllerWithDataClient(shared, 2));
    const pf::Value& shown = artists->artistData();
    ASSERT_TRUE(artistNamed(shown, "Bo"));
    // The artists begin at row 2, behind the all-albums row and the search row. Ada comes first
    // and Bo next.
    int32_t boRow = 2 + 1, adaRow = 2;
    // Confirms the computed row, so that a change to the test library fails here and not at a
    // confusing later step.
    ASSERT_EQ(rowTexts(*artists)[size_t(boRow)], "Bo");
    EXPECT_TRUE(artists->listDidSelectItemAtIndexPath(listOf(*artists), pf::IndexPath::make(0, boRow).get()));
    auto songs = pf::dynamicCast<MusicItemsController>(pf::Ref<GXController>(top()));
    ASSERT_TRUE(songs) << "one album: its songs at once";
    settle(*songs);
    // The songs keep their album order: they are not sorted by name, and the query groups them by
    // collection name.
    EXPECT_FALSE(songs->sortItemsByName());
    EXPECT_EQ(songs->newDataQuery()->groupingProperty(), kKRXDataPropertyCollectionName);
    EXPECT_EQ(songs->mediaMenuView()->title(), "Bo");
    EXPECT_TRUE(heard(1));
    // Back to the artist list, because the next selection is made on that same screen.
    ui().stack().popController();
    ui().settle();

    EXPECT_TRUE(artists->listDidSelectItemAtIndexPath(listOf(*artists), pf::IndexPath::make(0, adaRow).get()));
    auto albums = pf::dynamicCast<MusicAlbumsController>(pf::Ref<GXController>(top()));
    ASSERT_TRUE(albums);
    settle(*albums);
    EXPECT_EQ(albums->headerCount(), 1) << "one artist's albums: no search row";
    // These are Ada's albums alone, behind the all-songs row.
    EXPECT_EQ(rowTexts(*albums), (std::vector<std::string>{"MusicAllSongsListHeader", "Day", "Live", "Night"}));
    ui().stack().popController();
    ui().settle();

    // Row 0 opens all albums; the search row opens the search, if there is one.
    EXPECT_TRUE(artists->listDidSelectItemAtIndexPath(listOf(*artists), pf::IndexPath::make(0, 0).get()));
    EXPECT_TRUE(pf::dynamicCast<MusicAlbumsController>(pf::Ref<GXController>(top())));
}

// Given just an ID, the screen first looks the artist up and then decides what to show. The answer
// comes later, when the screen may already be covered by another.
TEST_F(MusicAlbumsArtistsTest, AnArtistFoundByIDWithOneAlbumReplacesItselfWithItsSongs) {
    // A plain screen lies underneath, so the depth can show whether the songs took the place of
    // the album screen or were put on top of it.
    ui().pushController(pf::make<GXController>());
    size_t depth = ui().controllerStack().size();
    auto byID = MusicAlbumsController::albumsControllerForArtistID(pf::Value(int64_t(2)), shared, 2);
    ui().pushController(byID);
    // The swap happens when the lookup has answered, so the test waits for the type of the top
    // screen to change.
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return dynamic_cast<MusicItemsController*>(top()) != nullptr; }));
    ui().settle();
    EXPECT_EQ(ui().controllerStack().size(), depth + 1) << "in its place, not above it";
    // The test's own reference keeps the replaced screen alive, which allows checking that it no
    // longer belongs to a stack.
    EXPECT_FALSE(byID->stack());
    auto songs = pf::Ref<MusicItemsController>(dynamic_cast<MusicItemsController*>(top()));
    settle(*songs);
    EXPECT_EQ(rowTexts(*songs), (std::vector<std::string>{"Hello"}));
    popAll();

    // Two albums: the screen lists them under the artist's name; no such artist: every album.
    struct Case {
        // Artist 1 is found and has several albums, so the screen stays and lists them with one
        // header row. No artist has the ID 99, and the screen falls back to the list of every
        // album with its two header rows.
        int64_t id;
        std::string title;
        int32_t headers;
    } cases[] = {{1, "Ada", 1}, {99, "", 2}};
    for (const Case& c : cases) {
        auto screen = push(MusicAlbumsController::albumsControllerForArtistID(pf::Value(c.id), shared, 2));
        EXPECT_EQ(top(), screen.get());
        EXPECT_EQ(screen->mediaMenuView()->title(), c.title);
        EXPECT_EQ(screen->headerCount(), c.headers);
        // The ID is given up once the artist is found. For 1 it is null afterwards, and for 99 it
        // is still set.
        EXPECT_TRUE(screen->artistID().isNull() == (c.id == 1));
        popAll();
    }

    // Buried before the artist came back: the screen leaves the stack alone and lists nothing.
    auto buried = MusicAlbumsController::albumsControllerForArtistID(pf::Value(int64_t(2)), shared, 2);
    // Artist 2 has one album, so on top of the stack this screen would replace itself as above.
    // Covered by another one, it must not touch the stack.
    auto above = pf::make<GXController>();
    // Both at once, before the artist's answer comes back.
    ui().stack().pushController(buried);
    ui().stack().pushController(above);
    // There is no visible change to wait for, so the end of the query itself is awaited.
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return !buried->isProcessingQuery(); }));
    ui().settle();
    EXPECT_EQ(top(), above.get());
    EXPECT_TRUE(buried->stack()) << "still where it was";
    EXPECT_FALSE(buried->dataQuery()) << "its cycle ended";
    // Nothing was loaded, so not even the header rows are counted.
    EXPECT_EQ(buried->listNumberOfRowsInSection(listOf(*buried), 0), 0);
}

// The cloud list loads albums with few properties. The rest is fetched for a focused row, kept on
// the album, and not asked for again.
TEST_F(MusicAlbumsArtistsTest, ACloudAlbumsDetailsAreFetchedOnceWhenFocused) {
    auto albums = push(MusicAlbumsController::allAlbumsControllerWithDataClient(cloud, 32));
    GXListView& list = listOf(*albums);
    // Two header rows and then the albums by name. The check below makes sure that row 6 is indeed
    // Night before anything relies on it.
    auto night = pf::IndexPath::make(0, 6);
    ASSERT_EQ(rowTexts(*albums)[6], "Night");
    // The fetches of Night's details a client was asked. The screen's other queries are left out:
    // the preview of the row focused first may reach the client's thread at any time.
    auto fetchesOfNight = [](const RecordingLibraryClient& client) {
        size_t fetches = 0;
        // The space after the 10 keeps IDs that merely begin with those digits from being counted.
        for (const auto& query : client.asked()) fetches += describe(query).starts_with("type 2: ID=10 ");
        return fetches;
    };
    EXPECT_TRUE(albums->listDidFocusItemAtIndexPath(list, night.get()));
    ASSERT_TRUE(albums->focusedItemQuery());
    // Asks for this one album by ID, with the 7 properties that a shared library's list loads from
    // the start.
    EXPECT_EQ(describe(pf::Ref<KRXDataQuery>(albums->focusedItemQuery())), "type 2: ID=10 [7 properties]");
    // The screen drops its reference when the answer has been dealt with, so null means that the
    // fetch is over.
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return albums->focusedItemQuery() == nullptr; }));
    auto preview = pf::dynamicCast<GXMetadataPreviewControl>(pf::Ref<GXControl>(albums->mediaMenuView()->preview()));
    ASSERT_TRUE(preview) << "the album's preview once its details came";
    // The genre is read from the album in the list, which shows that the fetched details were
    // stored there and not just handed to the preview.
    EXPECT_EQ(albums->albumAtIndexPath(*night)->valueForProperty(kKRXDataPropertyGenre).stringValue(), "Rock");
    EXPECT_EQ(fetchesOfNight(*cloud), 1u);

    // Again: the details are there; a focus moving on cancels the fetch under way (held on the
    // client's thread until then).
    EXPECT_TRUE(albums->listDidFocusItemAtIndexPath(list, night.get()));
    // The second focus finds the details on the album and starts no query.
    EXPECT_FALSE(albums->focusedItemQuery());
    // Without this the fetch for row 2 could finish before the focus moves on, and there would be
    // nothing left to cancel.
    cloud->holdQueriesOfType(kKRXDataQueryTypeCollections);
    EXPECT_TRUE(albums->listDidFocusItemAtIndexPath(list, pf::IndexPath::make(0, 2).get()));
    // Keeps the query alive after the screen lets go of it, so that its status can still be read.
    pf::Ref<KRXDataQuery> first(albums->focusedItemQuery());
    EXPECT_TRUE(albums->listDidFocusItemAtIndexPath(list, pf::IndexPath::make(0, 3).get()));
    // Focusing row 3 cancels the fetch for row 2 at once, while the client is still holding it.
    EXPECT_TRUE(first && first->status() == kKRXDataQueryStatusCancelled);
    cloud->releaseHeldQueries();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->status(), kKRXDataQueryStatusCancelled) << "its late answer changes nothing";
    // The fetch for row 3 was not cancelled and has to finish normally after the release.
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return albums->focusedItemQuery() == nullptr; }));
    // The marker is set on an album once its details came. It is what tells a fetched album from
    // one that still needs its fetch.
    EXPECT_FALSE(albums->albumAtIndexPath(*pf::IndexPath::make(0, 3))->objectForKey(MusicController::kAlbumDetailMarker).isNull());

    // A shared library's albums carry their details: no fetch.
    auto sharedAlbums = push(MusicAlbumsController::allAlbumsControllerWithDataClient(shared, 2));
    EXPECT_TRUE(sharedAlbums->listDidFocusItemAtIndexPath(listOf(*sharedAlbums), night.get()));
    EXPECT_FALSE(sharedAlbums->focusedItemQuery());
    // The preview is there right after the focus, with no turn of the main loop in between.
    EXPECT_TRUE(pf::dynamicCast<GXMetadataPreviewControl>(pf::Ref<GXControl>(sharedAlbums->mediaMenuView()->preview())));
    EXPECT_EQ(fetchesOfNight(*shared), 0u);
}

// Each row opens a song screen titled after what was chosen, with songs that match it.
TEST_F(MusicAlbumsArtistsTest, AlbumRowsOpenTheirSongsAndTheFirstRowAllSongs) {
    auto albums = push(MusicAlbumsController::allAlbumsControllerWithDataClient(shared, 2));
    auto audiobooks = push(MusicAlbumsController::allAudiobooksControllerWithDataClient(shared, 2));
    // All songs come sorted by name and leave out the audiobook. The album Night keeps its own
    // order, with Lost Highway before Blue. An audiobook opens without a shuffle row, so its first
    // row is already a track.
    struct Case {
        const char* what;
        MusicAlbumsController* screen;
        int32_t row;
        std::string title;
        std::vector<std::string> rows;
    } cases[] = {
        {"all songs", albums.get(), 0, "AllSongsListTitle",
         {"ShuffleMenuItem", "Search", "Ada live", "Blue", "Hello", "Hum", "Lost Highway", "Morning"}},
        {"an album", albums.get(), 6, "Night", {"ShuffleMenuItem", "Lost Highway", "Blue"}},
        {"an audiobook", audiobooks.get(), 0, "Tales", {"Ada reads"}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(c.screen->listDidSelectItemAtIndexPath(listOf(*c.screen), pf::IndexPath::make(0, c.row).get()));
        // A screen of another type makes the cast null, and the check below then ends the test
        // before the pointer is used.
        auto songs = pf::Ref<MusicItemsController>(dynamic_cast<MusicItemsController*>(top()));
        ASSERT_TRUE(songs) << c.what;
        settle(*songs);
        EXPECT_EQ(songs->mediaMenuView()->title(), c.title) << c.what;
        EXPECT_EQ(rowTexts(*songs), c.rows) << c.what;
        // Removes the song screen again, so the next case selects from the lists as they were.
        ui().stack().popController();
        ui().settle();
    }
    EXPECT_TRUE(heard(1));
}

// Goes through the menu rows one by one and checks the type, the title and the library of the
// screen that opens.
TEST_F(MusicAlbumsArtistsTest, TheMainMenuRowsOpenTheListScreens) {
    ui().pushController(pf::make<GXController>());
    auto menu = pf::make<MusicMainController>(shared, 2);
    ui().pushController(menu);
    ui().settle();
    struct Case {
        uint32_t code;
        // Albums, compilations and audiobooks share one class, as do artists and composers. The
        // type alone cannot tell them apart, which is why the title is checked as well.
        std::type_index type;
        std::string title;
    } cases[] = {
        {MusicMainController::kMusicVideos, typeid(MusicVideosController), "MusicVideosListTitle"},
        {MusicMainController::kArtists, typeid(MusicArtistsController), "ArtistsListTitle"},
        {MusicMainController::kAlbums, typeid(MusicAlbumsController), "AlbumsListTitle"},
        {MusicMainController::kCompilations, typeid(MusicAlbumsController), "CompilationsListTitle"},
        {MusicMainController::kSongs, typeid(MusicItemsController), "AllSongsListTitle"},
        {MusicMainController::kGenres, typeid(MusicGenresController), "GenresListTitle"},
        {MusicMainController::kComposers, typeid(MusicArtistsController), "ComposersListTitle"},
        {MusicMainController::kAudiobooks, typeid(MusicAlbumsController), "AudiobooksListTitle"},
    };
    for (const Case& c : cases) {
        // The row is looked up by its title key, so the test does not depend on the order of the
        // menu.
        auto path = menu->indexPathForTitleKey(MusicMainController::titleKeyForMenuItem(c.code));
        ASSERT_TRUE(path);
        EXPECT_TRUE(menu->listDidSelectItemAtIndexPath(listOf(*menu), path.get()));
        ui().settle();
        GXController* screen = top();
        // If the selection opened nothing, the menu itself would still be on top.
        ASSERT_NE(screen, menu.get()) << c.title;
        // typeid of the dereferenced pointer gives the actual class of the object, so a derived
        // class would not pass as its base.
        EXPECT_EQ(std::type_index(typeid(*screen)), c.type) << c.title;
        auto list = pf::Ref<GXDataQueryController>(dynamic_cast<GXDataQueryController*>(screen));
        ASSERT_TRUE(list);
        EXPECT_EQ(list->mediaMenuView()->title(), c.title);
        EXPECT_EQ(list->dataClient(), shared.get()) << "the menu's library";
        ui().stack().popController();
        ui().settle();
    }
}

// Moving the focus over several rows must not repeat a preview query that has already come back
// without artwork.
TEST_F(MusicAlbumsArtistsTest, AMainMenuOverALibraryWithoutArtworkAsksForItsPreviewOnce) {
    ui().pushController(pf::make<GXController>());
    auto menu = pf::make<MusicMainController>(cloud, 32);
    ui().pushController(menu);
    ui().settle();
    GXListView& list = listOf(*menu);
    // Three rows are focused in turn, and each has its queries answered before the next. Otherwise
    // a second request might be missing simply because the first was still running.
    for (uint32_t code : {MusicMainController::kArtists, MusicMainController::kAlbums, MusicMainController::kSongs}) {
        auto path = menu->indexPathForTitleKey(MusicMainController::titleKeyForMenuItem(code));
        ASSERT_TRUE(path);
        menu->listDidFocusItemAtIndexPath(list, path.get());
        // The preview the menu asked for, if it asked, has been answered, as has every query the
        // library was handed: the library takes a query on its own thread, so one just submitted
        // may not be among those it was asked yet.
        EXPECT_TRUE(vtest::runMainLoopUntil([&] {
            auto asked = cloud->asked();
            KRXDataQuery* preview = menu->previewQuery();
            // No preview query at all is fine too, since the later rows are not supposed to start
            // one.
            return (!preview || preview->isCompleted()) &&
                   std::all_of(asked.begin(), asked.end(), [](const auto& q) { return q->isCompleted(); });
        }));
        ui().settle();
    }
    // One query in total for the three focused rows. The preview stays empty, as there is no
    // artwork to show.
    EXPECT_EQ(cloud->askedOfType(kKRXDataQueryTypeCollections), 1u);
    EXPECT_FALSE(menu->mediaMenuView()->preview());
}

// Asks the screens directly for the preview query of a row, without moving the focus.
TEST_F(MusicAlbumsArtistsTest, TheFocusedRowPreviewsItsAlbums) {
    auto composers = push(MusicArtistsController::allComposersControllerWithDataClient(shared, 2));
    auto rock = push(MusicArtistsController::artistsControllerByGenre("Pop", shared, 2));
    // Set before the artist screen is pushed, so that the screen loads this single artist without
    // a real name in place of the library's own.
    cloud->setRewrite([](KRXDataQuery& query) {
        if (query.queryType() != kKRXDataQueryTypeArtists) return;
        query.setResults(pf::Value::array({pf::Value(collection(pf::Value::dictionary(
            {{kKRXDataPropertyName, "Unknown Artist"}, {kKRXDataPropertyID, 5}})))}));
    });
    auto unknown = push(MusicArtistsController::allArtistsControllerWithDataClient(cloud, 32));
    auto albums = push(MusicAlbumsController::allCompilationsControllerWithDataClient(shared, 2));
    // A row narrows the preview by its own artist or composer, in addition to the genre or
    // compilation filter of the screen. The unknown artist is matched by an empty artist name
    // although it has the ID 5. That screen has two header rows and one artist, so row 3 is
    // already past the end and gives no query.
    struct Case {
        const char* what;
        MusicController* screen;
        int32_t row;
        std::string preview;
    } cases[] = {
        {"the first composer", composers.get(), 1, "type 2: MediaType=Song Composer='Cole'"},
        {"a genre's first artist", rock.get(), 1, "type 2: MediaType=Song Genre='Pop' ArtistIDForMedia=2"},
        {"a genre's header row", rock.get(), 0, "type 2: MediaType=Song Genre='Pop'"},
        {"an artist without a name", unknown.get(), 2, "type 2: MediaType=Song ArtistName=''"},
        {"the artist search row", unknown.get(), 1, "type 2: MediaType=Song"},
        {"past the rows", unknown.get(), 3, "null"},
        {"the compilations' all-songs row", albums.get(), 0, "type 2: MediaType=Song AlbumIsCompilation=1"},
        {"a compilation album: previewed at once", albums.get(), 1, "null"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(describe(c.screen->newPreviewQueryForIndexPath(*pf::IndexPath::make(0, c.row))), c.preview) << c.what;
}
