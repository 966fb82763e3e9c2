/*
 * Runs the music list screens against small in-memory libraries and checks what they ask for,
 * list, preview, play and open. A screen is built by a factory method, which fixes its query,
 * title and header rows. Once pushed it loads its data, and the tests then call its list methods
 * directly, as the list view would. What playback did is read back from the shared players double,
 * and sounds from the harness. Much of this arrives through the main loop, so checks often come
 * after a settle or a wait.
 */
#include "media/model/GXMediaPlayerTypes.h"
#include "media/model/GXStreamingMediaAsset.h"
#include "music/MusicArtistsController.h"
#include "music/MusicGenresController.h"
#include "music/MusicItemsController.h"
#include "music/MusicVideosController.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/music/support/MusicListsFixture.h"
#include "ui/lists/GXMenuItemAccessories.h"
#include "ui/lists/GXMetadataPreviewControl.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace musictest;

namespace {

using MusicItemListsTest = MusicListsTest;

// Keeps the order in which the items were handed to the player, so a comparison with a screen's
// data checks order as well as content.
std::vector<std::string> playedNames(const Players& players) {
    std::vector<std::string> played;
    for (const auto& item : players.played) played.push_back(item->valueForProperty(kKRXDataPropertyName).stringValue());
    return played;
}

}  // namespace

// No screen is pushed here: queries, titles and flags come from the factory method alone, before
// any data is loaded. The expected query is one string, so the order of its conditions counts too.
TEST_F(MusicItemListsTest, EachItemListAsksForItsItems) {
    ui();
    auto ada = collection(pf::Value::dictionary({{kKRXDataPropertyName, "Ada"}, {kKRXDataPropertyID, 1}}));
    auto night = collection(pf::Value::dictionary({{kKRXDataPropertyName, "Night"}, {kKRXDataPropertyID, 10}}));
    // A composer has no ID here; the screen filters by name instead, giving Composer='Cole'.
    auto cole = collection(pf::Value::dictionary({{kKRXDataPropertyName, "Cole"}}));
    // The empty name makes the title fall back to MediaTitleDefault. The playlist's ID sits under
    // its own property, not under the one artists and albums use.
    auto mix = collection(pf::Value::dictionary({{kKRXDataPropertyName, ""}, {kKRXDataPropertyPlaylistID, 7}}));
    // With a name but no playlist ID there is nothing to filter by: the query is null while the
    // title is still "Road".
    auto noID = collection(pf::Value::dictionary({{kKRXDataPropertyName, "Road"}}));
    const std::string songs = "any(MediaType=Song|MediaType=MusicVideo)";
    const std::string lp = "MediaType!=AlbumExtras";
    // An empty grouping means the list is not split by a property, as for a playlist or an album
    // asked for by ID. In this table depthLimited is false just for the three library-wide lists,
    // and the search row belongs to the two song lists among them and to the album by ID.
    struct Case {
        const char* what;
        pf::Ref<MusicItemsController> screen;
        std::string query;
        std::string grouping;
        std::string title;
        bool depthLimited, search;
    } cases[] = {
        {"all songs", MusicItemsController::allSongsControllerWithDataClient(cloud, 32),
         "type 1: " + songs + " " + lp + " +prefetch [12 properties]", kKRXDataPropertyName, "AllSongsListTitle",
         false, true},
        {"a genre's compilation tracks", MusicItemsController::allSongsControllerByGenre("Rock", true, cloud, 32),
         "type 1: " + songs + " " + lp + " AlbumIsCompilation=1 Genre='Rock' +prefetch [12 properties]",
         kKRXDataPropertyName, "AllSongsListTitle", false, true},
        {"all music videos", MusicItemsController::allMusicVideosControllerWithDataClient(cloud, 32),
         "type 1: MediaType=MusicVideo " + lp + " [12 properties]", "", "MusicVideosListTitle", false, false},
        {"an album's compilation tracks",
         MusicItemsController::songsControllerForAlbum(night, std::nullopt, true, cloud, 32),
         "type 1: AlbumIDForItem=10 AlbumIsCompilation=1 " + lp + " [12 properties]", kKRXDataPropertyCollectionName, "Night",
         true, false},
        {"an album by ID", MusicItemsController::songsControllerForAlbumWithID(pf::Value(int64_t(10)), cloud, 32),
         "type 1: " + songs + " " + lp + " AlbumIDForItem=10 +prefetch [12 properties]", "", "", true, true},
        {"an artist's songs", MusicItemsController::songsControllerForArtist(ada, "Rock", cloud, 32),
         "type 1: " + songs + " ArtistIDForMedia=1 " + lp + " Genre='Rock' +prefetch [12 properties]",
         kKRXDataPropertyName, "Ada", true, false},
        {"an artist's music videos", MusicItemsController::musicVideosControllerForArtist(ada, cloud, 32),
         "type 1: MediaType=MusicVideo ArtistIDForMedia=1 " + lp + " [12 properties]", kKRXDataPropertyName, "Ada", true, false},
        {"a composer's songs", MusicItemsController::songsControllerForComposer(cole, cloud, 32),
         "type 1: Composer='Cole' " + lp + " [12 properties]", kKRXDataPropertyName, "Cole", true, false},
        {"a playlist, audiobooks too", MusicItemsController::songsControllerForPlaylist(mix, cloud, 32),
         "type 1: PlaylistID=7 any(MediaType=Song|MediaType=MusicVideo|MediaType=AudioBook) " + lp + " [12 properties]", "",
         "MediaTitleDefault", true, false},
        {"a playlist without an ID", MusicItemsController::songsControllerForPlaylist(noID, cloud, 32), "null", "", "Road",
         true, false},
        {"an audiobook", MusicItemsController::audiobooksControllerForAlbum(night, cloud, 32),
         "type 1: AlbumIDForItem=10 " + lp + " [12 properties]", kKRXDataPropertyCollectionName, "Night", true, false},
    };
    // The album by ID expects an empty title at this point, because its name is known only after
    // the album has been looked up.
    for (const Case& c : cases) {
        pf::Ref<KRXDataQuery> query = c.screen->newDataQuery();
        EXPECT_EQ(describe(query), c.query) << c.what;
        // The playlist without an ID gives no query, which describe() writes as "null"; the
        // grouping can be read only from a real one.
        if (query) {
            EXPECT_EQ(query->groupingProperty(), c.grouping) << c.what;
        }
        EXPECT_EQ(c.screen->mediaMenuView()->title(), c.title) << c.what;
        EXPECT_EQ(c.screen->depthLimited(), c.depthLimited) << c.what;
        EXPECT_EQ(c.screen->shouldShowSearch(), c.search) << c.what;
    }
    // Only song playlists open here.
    EXPECT_TRUE(MusicItemsController::controllerForKRXMediaType(kKRXDataTypeSong, mix, cloud, 32, true));
    // The playlist is the same as in the call before, so the media type alone turns the answer
    // into null.
    EXPECT_FALSE(MusicItemsController::controllerForKRXMediaType(kKRXDataTypeMovie, mix, cloud, 32, true));
}

TEST_F(MusicItemListsTest, WhatTheListsShowFromTheLibrary) {
    auto cole = collection(pf::Value::dictionary({{kKRXDataPropertyName, "Cole"}}));
    // The arguments after the name are artist, artist ID, album ID and album name. This book and
    // the extras item below share a composer, so only their media type can decide which of them
    // the composer's list keeps.
    library->addItem(song("Cole's book", "Dee", 4, 50, "Letters", kKRXDataTypeAudioBook,
                          pf::Value::dictionary({{kKRXDataPropertyComposer, "Cole"}})));
    library->addItem(song("Cole's booklet", "Dee", 4, 50, "Letters", kKRXDataTypeAlbumExtras,
                          pf::Value::dictionary({{kKRXDataPropertyComposer, "Cole"}})));
    // These are the library's item IDs for "Hum" and "Ada reads"; ID 1 is "Lost Highway".
    int64_t hum = 6, tales = 7;
    // The IDs are deliberately out of name order: 6, 7, 1 must come back as Hum, Ada reads, Lost
    // Highway, where sorting by name would put Ada reads first. The library picks the playlist's
    // ID, so the collection below has to use the returned value.
    int64_t playlistID = library->addPlaylist(pf::Value::dictionary({{kKRXDataPropertyName, "Mix"}}), {hum, tales, 1});
    auto mix = collection(pf::Value::dictionary({{kKRXDataPropertyName, "Mix"}, {kKRXDataPropertyPlaylistID, playlistID}}));
    // The screens are built up front but load nothing until they are pushed. In the last case a
    // missing genre means no genre condition at all, leaving just the compilation flag, which only
    // "Hum" carries.
    struct Case {
        const char* what;
        pf::Ref<MusicItemsController> screen;
        std::vector<std::string> items;
    } cases[] = {
        {"all songs, by name, no audiobooks or extras", MusicItemsController::allSongsControllerWithDataClient(shared, 2),
         {"Ada live", "Blue", "Hello", "Hum", "Lost Highway", "Morning"}},
        {"a playlist, its audiobook too", MusicItemsController::songsControllerForPlaylist(mix, shared, 2),
         {"Hum", "Ada reads", "Lost Highway"}},
        {"a composer's, any kind but extras", MusicItemsController::songsControllerForComposer(cole, shared, 2),
         {"Cole's book", "Hum"}},
        {"compilation tracks", MusicItemsController::allSongsControllerByGenre(std::nullopt, true, shared, 2), {"Hum"}},
    };
    for (const Case& c : cases) {
        // Pushing makes the screen load, so data() can be compared right after; popAll() then
        // clears the stack before the next case.
        push(c.screen);
        EXPECT_EQ(names(c.screen->data()), c.items) << c.what;
        popAll();
    }

    // An album by ID takes the album's name once found; an ID of no album lists its songs as unknown.
    auto byID = push(MusicItemsController::songsControllerForAlbumWithID(pf::Value(int64_t(10)), shared, 2));
    // The title was empty when the screen was made and is filled in from the album that was found.
    EXPECT_EQ(byID->mediaMenuView()->title(), "Night");
    ASSERT_TRUE(byID->album());
    // The ID is given up once the album itself is held, so after a successful lookup album() is
    // set and albumID() is null.
    EXPECT_TRUE(byID->albumID().isNull());
    // Songs keep the album's order here; by name, Blue would come first.
    EXPECT_EQ(names(byID->data()), (std::vector<std::string>{"Lost Highway", "Blue"}));
    popAll();
    library->addItem(song("Loose", "Eve", 5, 99, ""));
    auto unknown = MusicItemsController::songsControllerForAlbumWithID(pf::Value(int64_t(98)), shared, 2);
    push(unknown);
    EXPECT_EQ(unknown->mediaMenuView()->title(), "UnknownAlbum");
    // No album took its place, so the ID the screen was made with stays.
    EXPECT_FALSE(unknown->albumID().isNull());

    // A playlist without an ID lists nothing and shows no alert.
    auto noID = push(MusicItemsController::songsControllerForPlaylist(collection(pf::Value::dictionary()), shared, 2));
    EXPECT_EQ(noID->mediaMenuView()->title(), "MediaTitleDefault");
    // Not even the shuffle or search row appears when there is no query.
    EXPECT_EQ(rowTexts(*noID).size(), 0u);
    // The screen's view is still its own menu view, which shows that no alert has taken its place.
    EXPECT_EQ(noID->view(), noID->mediaMenuView());
    // An error can still be made on request, with the same code as the genre list gives, so the
    // missing alert is not for want of one.
    EXPECT_EQ(noID->errorForNoContent()->code(), 308);
}

// The list has three fixed sections: 0 for shuffle, 1 for search and 2 for the songs. A header
// that does not apply leaves its section empty and does not renumber the others.
TEST_F(MusicItemListsTest, SectionsItemIDsAndTypeahead) {
    auto songs = push(MusicItemsController::allSongsControllerWithDataClient(shared, 2));
    GXListView& list = listOf(*songs);
    std::vector<std::string> rows = rowTexts(*songs);
    // Two header rows and six songs. The assertion stops the test before the fixed indexes below
    // could run past the end.
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_EQ(rows[0], "ShuffleMenuItem");
    EXPECT_EQ(rows[1], "Search");
    EXPECT_EQ(rows[2], "Ada live");
    // Header rows have fixed names as IDs, while a song row uses its item ID in decimal: "Ada
    // live" is item 4 in row 0 and "Hum" is item 6 in row 3. An ID therefore still finds its song
    // if the rows move.
    struct Case {
        int32_t section, row;
        std::string id;
    } cases[] = {{0, 0, "shuffleMenuItem"}, {1, 0, "searchMenuItem"}, {2, 0, "4"}, {2, 3, "6"}};
    for (const Case& c : cases) {
        auto path = pf::IndexPath::make(c.section, c.row);
        EXPECT_EQ(songs->listItemIDForIndexPath(list, *path), c.id);
        // The focus comes back to the same row after a reload.
        auto found = songs->listIndexPathForItemID(list, c.id).value_or(nullptr);
        // Must stop the test on null, since the next checks read through the path.
        ASSERT_TRUE(found) << c.id;
        EXPECT_EQ(found->section(), c.section);
        EXPECT_EQ(found->row(), c.row);
    }
    EXPECT_FALSE(songs->listIndexPathForItemID(list, "999").value_or(nullptr));
    auto shuffle = pf::dynamicCast<GXMenuItem>(*songs->listMenuItemForRowAtIndexPath(list, *pf::IndexPath::make(0, 0)));
    EXPECT_TRUE(shuffle->accessories().count(kGXMenuItemAccessoryShuffle));
    // The shuffle row stands for no song, so it has no data item.
    EXPECT_FALSE(songs->dataItemAtIndexPath(*pf::IndexPath::make(0, 0)));
    // Six songs fill rows 0 to 5, so row 6 is the first one past the end and must give null, not a
    // stray read.
    EXPECT_FALSE(songs->dataItemAtIndexPath(*pf::IndexPath::make(2, 6)));
    auto hello = songs->dataItemAtIndexPath(*pf::IndexPath::make(2, 2));
    ASSERT_TRUE(hello);
    EXPECT_EQ(songs->indexPathForDataItem(*hello)->row(), 2);

    // Typing a song's name selects that song, past both header rows.
    EXPECT_EQ(songs->typeaheadSelectionOffset(), 2);
    // The search works on the data alone, where "Hello" has index 2. Adding the offset of 2 for
    // the shuffle and search rows gives 4, its place counted over the whole list.
    EXPECT_EQ(songs->itemIndexForPhraseInItems("hel", songs->data()) + songs->typeaheadSelectionOffset(), 4);

    // An album's list: no search row, so its ID finds nothing.
    auto night = collection(pf::Value::dictionary({{kKRXDataPropertyName, "Night"}, {kKRXDataPropertyID, 10}}));
    auto album = push(MusicItemsController::songsControllerForAlbum(night, std::nullopt, false, shared, 2));
    // Section 1 still exists in an album's list but holds no rows, so the songs stay in section 2,
    // as the row fetched below relies on.
    EXPECT_EQ(album->listNumberOfRowsInSection(listOf(*album), 1), 0);
    EXPECT_FALSE(album->listIndexPathForItemID(listOf(*album), "searchMenuItem").value_or(nullptr));
    // Only the shuffle row stands before the songs now, so the offset drops from 2 to 1.
    EXPECT_EQ(album->typeaheadSelectionOffset(), 1);
    auto row = pf::dynamicCast<GXMenuItem>(*album->listMenuItemForRowAtIndexPath(listOf(*album), *pf::IndexPath::make(2, 0)));
    EXPECT_EQ(row->detailedText(), "") << "an album's songs do not repeat the artist";
}

TEST_F(MusicItemListsTest, ASingleSongHasNoShuffleRowAndItsSearchRowPreviewsIt) {
    // A library of its own, because the shuffle row depends on the number of songs and the shared
    // one has several.
    auto one = pf::make<KRXDataLibrary>();
    one->addItem(song("Only", "Ada", 1, 10, "Night"));
    auto client = pf::make<RecordingLibraryClient>("One", 32, one);
    client->connect();
    auto songs = push(MusicItemsController::allSongsControllerWithDataClient(client, 32));
    EXPECT_EQ(rowTexts(*songs), (std::vector<std::string>{"Search", "Only"}));
    EXPECT_FALSE(songs->shuffleEnabled());
    // Without a shuffle row the search row is the first one, and focusing it previews the only
    // song there is.
    EXPECT_TRUE(songs->listDidFocusItemAtIndexPath(listOf(*songs), pf::IndexPath::make(1, 0).get()));
    auto preview = pf::dynamicCast<GXMetadataPreviewControl>(pf::Ref<GXControl>(songs->mediaMenuView()->preview()));
    ASSERT_TRUE(preview) << "the one song's preview";

    // An album of several songs previews the album on its shuffle row, its details fetched first.
    auto night = collection(pf::Value::dictionary({{kKRXDataPropertyName, "Night"}, {kKRXDataPropertyID, 10}}), cloud);
    auto album = push(MusicItemsController::songsControllerForAlbum(night, std::nullopt, false, cloud, 32));
    EXPECT_TRUE(album->listDidFocusItemAtIndexPath(listOf(*album), pf::IndexPath::make(0, 0).get()));
    // The preview comes only after the details have arrived through the main loop, so it cannot be
    // checked straight after the focus.
    ASSERT_TRUE(vtest::runMainLoopUntil([&] {
        return pf::dynamicCast<GXMetadataPreviewControl>(pf::Ref<GXControl>(album->mediaMenuView()->preview())) != nullptr;
    }));
    // The marker is set on the very collection passed in, which shows that the details were
    // fetched before the preview was made.
    EXPECT_FALSE(night->objectForKey(MusicController::kAlbumDetailMarker).isNull());

    // Audiobooks never shuffle.
    auto tales = collection(pf::Value::dictionary({{kKRXDataPropertyName, "Tales"}, {kKRXDataPropertyID, 40}}));
    // A second audiobook in album 40. With two items a song list would get a shuffle row, so its
    // absence below is due to the kind of item and not to their number.
    library->addItem(song("Ada reads on", "Ada", 1, 40, "Tales", kKRXDataTypeAudioBook));
    auto book = push(MusicItemsController::audiobooksControllerForAlbum(tales, cloud, 32));
    EXPECT_EQ(rowTexts(*book), (std::vector<std::string>{"Ada reads", "Ada reads on"}));
}

// Heights grow with the screen: 1080 lines are 1.5 times 720, so the 52 and 75 of the next test
// become 78 and 112.5. Rounding up gives the 78 and 113 expected here.
TEST_F(MusicItemListsTest, RowHeightsFollowTheListKind) {
    useSize(1920, 1080);
    auto ada = collection(pf::Value::dictionary({{kKRXDataPropertyName, "Ada"}, {kKRXDataPropertyID, 1}}));
    auto all = push(MusicItemsController::allSongsControllerWithDataClient(shared, 2));
    auto artist = push(MusicItemsController::songsControllerForArtist(ada, std::nullopt, shared, 2));
    // Header rows are the same height in both sections, while song rows depend on the list: 113
    // where songs of the whole library are shown, 78 for one artist's songs.
    struct Case {
        MusicItemsController* screen;
        int32_t section;
        float height;
    } cases[] = {{all.get(), 0, 78}, {all.get(), 1, 78}, {all.get(), 2, 113}, {artist.get(), 2, 78}};
    for (const Case& c : cases)
        EXPECT_EQ(std::ceil(*c.screen->listHeightForItemAtIndexPath(listOf(*c.screen), *pf::IndexPath::make(c.section, 0))),
                  c.height)
            << "section " << c.section;
}

// The size is left as the harness sets it. These are the unscaled heights, exact enough to compare
// without rounding.
TEST_F(MusicItemListsTest, RowHeightsAt720Lines) {
    auto all = push(MusicItemsController::allSongsControllerWithDataClient(shared, 2));
    GXListView& list = listOf(*all);
    EXPECT_EQ(*all->listHeightForItemAtIndexPath(list, *pf::IndexPath::make(0, 0)), 52);
    EXPECT_EQ(*all->listHeightForItemAtIndexPath(list, *pf::IndexPath::make(2, 0)), 75);
}

TEST_F(MusicItemListsTest, SelectPlaysFromTheRowAndShufflePlaysEverything) {
    auto songs = push(MusicItemsController::allSongsControllerWithDataClient(shared, 2));
    GXListView& list = listOf(*songs);
    // The whole list goes to the player in both cases and only the start differs. Selecting row 2
    // of the songs starts at index 2; shuffle passes -1, meaning no particular song to start from.
    struct Case {
        const char* what;
        int32_t section, row;
        int64_t start;
        bool shuffle;
    } cases[] = {{"a song", 2, 2, 2, false}, {"shuffle", 0, 0, -1, true}};
    for (const Case& c : cases) {
        // Cleared on each pass, so that a player left from the case before cannot satisfy the
        // check below.
        players.made = nullptr;
        EXPECT_TRUE(songs->listDidSelectItemAtIndexPath(list, pf::IndexPath::make(c.section, c.row).get()));
        ASSERT_TRUE(players.made) << c.what;
        // Shuffling does not reorder what is handed over: the items stay in list order and the
        // player's own shuffle flag does the rest.
        EXPECT_EQ(playedNames(players), names(songs->data())) << c.what;
        EXPECT_EQ(players.startIndex, c.start) << c.what;
        EXPECT_EQ(players.made->shuffle, c.shuffle) << c.what;
        EXPECT_EQ(players.made->repeat, 2) << c.what;
        EXPECT_EQ(players.presented.back().get(), players.made.get()) << c.what;
    }
    // Sound 1 is the selection sound. The genre and music video artist lists further down are
    // checked not to play it.
    EXPECT_TRUE(heard(1));
    // Play does the same as Select.
    players.made = nullptr;
    EXPECT_TRUE(songs->listDidPlayItemAtIndexPath(list, pf::IndexPath::make(2, 0).get()));
    ASSERT_TRUE(players.made);
    EXPECT_EQ(players.startIndex, 0);
    // A row past the end is reported as not handled, and nothing is looked up in the data.
    EXPECT_FALSE(songs->listDidSelectItemAtIndexPath(list, pf::IndexPath::make(2, 99).get()));
}

TEST_F(MusicItemListsTest, AnUnavailableSongAnswersWithTheLimitSound) {
    // Added before the screen is pushed, so the first load already contains it.
    library->addItem(song("Gone", "Ada", 1, 10, "Night", kKRXDataTypeSong,
                          pf::Value::dictionary({{kKRXDataPropertyIsMediaAvailable, false}})));
    auto songs = push(MusicItemsController::allSongsControllerWithDataClient(shared, 2));
    std::vector<std::string> listed = names(songs->data());
    // The row is looked up by name, since the list is sorted and a fixed number would break
    // whenever the library's songs change.
    auto gone = std::find(listed.begin(), listed.end(), "Gone");
    // Needed before the subtraction below, which would otherwise turn a missing song into a path
    // past the last row.
    ASSERT_NE(gone, listed.end()) << "unavailable songs stay listed";
    auto path = pf::IndexPath::make(2, int32_t(gone - listed.begin()));
    auto row = pf::dynamicCast<GXMenuItem>(*songs->listMenuItemForRowAtIndexPath(listOf(*songs), *path));
    EXPECT_TRUE(row->isDimmed());
    // Select and Play are both tried, as each is a separate entry point and neither may make a
    // player for a dimmed row.
    for (bool play : {false, true}) {
        play ? songs->listDidPlayItemAtIndexPath(listOf(*songs), path.get())
             : songs->listDidSelectItemAtIndexPath(listOf(*songs), path.get());
        EXPECT_TRUE(vtest::runMainLoopUntil([&] { return heard(18); }));
        EXPECT_FALSE(players.made);
    }
}

// When something from the same library is already queued, selecting a song must add to that track
// list and not replace it with the whole list.
TEST_F(MusicItemListsTest, WithAQueueOfTheSameLibrarySelectPutsTheSongToPlayNow) {
    auto songs = push(MusicItemsController::allSongsControllerWithDataClient(shared, 2));
    // The queue plays two of this library's songs, one queued after the current.
    auto playing = songs->dataItemAtIndexPath(*pf::IndexPath::make(2, 0));
    auto queued = songs->dataItemAtIndexPath(*pf::IndexPath::make(2, 1));
    KRXPlayQueueTrackList::MediaList assets;
    for (const auto& item : {playing, queued})
        assets.push_back(pf::IRef<GXMediaAsset>(GXStreamingMediaAsset::streamingMediaAssetWithMediaItem(item)));
    // Index 0 makes the first asset, "Ada live", the current one.
    players.list = HNAVPlaylist::initWithIndexInMediaList(0, assets);
    // Marks the one track after the current as queued by the user. It is this queue that makes the
    // selection below join the list, where the earlier test without one got a new player.
    players.list->setQueueLength(1);
    EXPECT_TRUE(songs->listDidSelectItemAtIndexPath(listOf(*songs), pf::IndexPath::make(2, 2).get()));
    EXPECT_FALSE(players.made) << "the track list is kept";
    std::vector<std::string> titles;
    for (const auto& asset : players.list->mediaList()) titles.push_back(asset->title().value_or("?"));
    EXPECT_NE(std::find(titles.begin(), titles.end(), "Hello"), titles.end()) << "in the queue to play now";
    // Two tracks were there and one was added. Had the selection replaced the list, all six songs
    // would be in it. Only the song's presence is checked, not its position.
    EXPECT_EQ(titles.size(), 3u);
}

// The speaker mark is worked out when rows are built, so a change in the player shows only after a
// reload, and a notification is what asks for one.
TEST_F(MusicItemListsTest, TheListFollowsTheAudioPlayer) {
    auto songs = push(MusicItemsController::allSongsControllerWithDataClient(shared, 2));
    GXListView& list = listOf(*songs);
    auto hello = songs->dataItemAtIndexPath(*pf::IndexPath::make(2, 2));
    players.active = pf::make<ScriptedPlayer>();
    players.active->item = pf::IRef<GXMediaAsset>(GXStreamingMediaAsset::streamingMediaAssetWithMediaItem(hello));
    players.active->state = kGXMediaPlayerStatePlaying;
    // Looks at the rows now on screen and not at the controller, which would build a fresh row on
    // request and hide a reload that never happened.
    auto speakerShown = [&] {
        for (const auto& row : list.visibleRowsAndRange(nullptr))
            if (auto item = pf::dynamicCast<GXMenuItem>(row);
                item && item->text() == "Hello" && item->accessories().count(kGXMenuItemAccessoryNowPlaying))
                return true;
        return false;
    };
    ui().settle();
    EXPECT_FALSE(speakerShown()) << "not before the player tells";
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXMPStateChanged, players.active.get());
    ui().settle();
    EXPECT_TRUE(speakerShown()) << "reloaded at once on top";

    // Buried, the list reloads when it comes back on top.
    ui().pushController(pf::make<GXController>());
    ui().settle();
    // The player changes and tells while another screen covers the list. The list must remember
    // this, as no second notification follows the pop.
    players.active->state = kGXMediaPlayerStatePaused;
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXMPCurrentAssetChanged, players.active.get());
    ui().stack().popController();
    ui().settle();
    // A paused song loses its mark, so an unreloaded list would still show the old one and fail
    // here.
    EXPECT_FALSE(speakerShown());
}

// One section holds everything here: the row for all artists first, then the genres by name, so
// genre n sits in row n + 1.
TEST_F(MusicItemListsTest, GenresListTheirArtistsAndPlayNothing) {
    auto genres = push(MusicGenresController::allGenresControllerWithDataClient(shared, 2));
    GXListView& list = listOf(*genres);
    EXPECT_EQ(rowTexts(*genres), (std::vector<std::string>{"MusicAllArtistsListHeader", "Pop", "Rock"}));
    EXPECT_EQ(describe(genres->newDataQuery()), "type 5: MediaType=Song MediaType!=AlbumExtras [1 properties]");
    // Row 0 covers all genres, so its preview query has no genre condition; row 2 is Rock and adds
    // one.
    EXPECT_EQ(describe(genres->newPreviewQueryForIndexPath(*pf::IndexPath::make(0, 0))), "type 2: MediaType=Song");
    EXPECT_EQ(describe(genres->newPreviewQueryForIndexPath(*pf::IndexPath::make(0, 2))),
              "type 2: MediaType=Song Genre='Rock'");
    // Three rows end at index 2, so row 3 has no genre and gives no query.
    EXPECT_FALSE(genres->newPreviewQueryForIndexPath(*pf::IndexPath::make(0, 3)));
    EXPECT_EQ(genres->typeaheadSelectionOffset(), 1);
    EXPECT_EQ(genres->errorForNoContent()->code(), 308);
    EXPECT_FALSE(genres->listDidPlayItemAtIndexPath(list, pf::IndexPath::make(0, 1).get())) << "no play query";
    // Genres are plain values of the query and not items, so a genre row has no data item to
    // offer.
    EXPECT_FALSE(genres->dataItemAtIndexPath(*pf::IndexPath::make(0, 1)));

    // Row 0 opens the artists of the whole library with two header rows; a genre's row opens a
    // list named after it with one fewer.
    struct Case {
        int32_t row;
        std::string title;
        int32_t headers;
    } cases[] = {{0, "ArtistsListTitle", 2}, {2, "Rock", 1}};
    for (const Case& c : cases) {
        EXPECT_TRUE(genres->listDidSelectItemAtIndexPath(list, pf::IndexPath::make(0, c.row).get()));
        // The cast gives null if some other screen, or none of this kind, ended up on top, and the
        // assertion stops the test there.
        auto artists = pf::Ref<MusicArtistsController>(dynamic_cast<MusicArtistsController*>(top()));
        ASSERT_TRUE(artists) << c.title;
        settle(*artists);
        EXPECT_EQ(artists->mediaMenuView()->title(), c.title);
        EXPECT_EQ(artists->headerCount(), c.headers) << "a genre's artists have no search row";
        ui().stack().popController();
        ui().settle();
    }
    // Checked at the end, so it covers both selections above as well as the Play call.
    EXPECT_FALSE(heard(1)) << "no sound from the genre list";
}

TEST_F(MusicItemListsTest, MusicVideoArtistsPlayShuffledAndOpenTheirVideos) {
    // A second artist with a video. "Ada live" is already in the library, so there are now two
    // artist rows and two videos to shuffle.
    library->addItem(song("Bo on stage", "Bo", 2, 21, "Bo live", kKRXDataTypeMusicVideo));
    auto videos = push(MusicVideosController::musicVideoArtistsControllerWithDataClient(shared, 2));
    GXListView& list = listOf(*videos);
    EXPECT_EQ(rowTexts(*videos),
              (std::vector<std::string>{"ShuffleVideosMenuItem", "MusicAllMusicVideosListHeader", "Ada", "Bo"}));
    EXPECT_EQ(describe(videos->newDataQuery()), "type 3: MediaType=MusicVideo [1 properties]");
    // Two header rows come before the artists, so row 3 is the second artist, Bo, whose artist ID
    // is 2.
    EXPECT_EQ(describe(videos->newPreviewQueryForIndexPath(*pf::IndexPath::make(0, 3))),
              "type 2: MediaType=MusicVideo ArtistIDForMedia=2");
    struct PlayCase {
        int32_t row;
        std::string query;
        bool shuffle;
    } plays[] = {{0, "type 1: MediaType=MusicVideo [12 properties]", true},
                 {1, "type 1: MediaType=MusicVideo [12 properties]", false},
                 {2, "type 1: MediaType=MusicVideo ArtistIDForMedia=1 [12 properties]", false}};
    for (const PlayCase& c : plays) {
        // Rows 0 and 1 give the same query text. Only the shuffle key stored on the query object
        // tells them apart, so it must be read separately.
        pf::Ref<KRXDataQuery> query = videos->newPlayQueryForIndexPath(*pf::IndexPath::make(0, c.row));
        EXPECT_EQ(describe(query), c.query) << c.row;
        EXPECT_EQ(query->objectForKey(MusicController::kShuffleKey).boolValue(), c.shuffle) << c.row;
    }
    EXPECT_EQ(videos->errorForNoContent()->code(), 306);

    // Row 0 plays every video shuffled and opens nothing.
    size_t depth = ui().controllerStack().size();
    EXPECT_TRUE(videos->listDidSelectItemAtIndexPath(list, pf::IndexPath::make(0, 0).get()));
    // The play query has to be answered before a player is made, so the test waits for it.
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return players.made != nullptr; }));
    EXPECT_TRUE(players.made->shuffle);
    EXPECT_EQ(playedNames(players), (std::vector<std::string>{"Ada live", "Bo on stage"}));
    EXPECT_EQ(ui().controllerStack().size(), depth);

    // Both open a list of videos. The one for all artists has two and so gets a shuffle row; Bo
    // has a single video and gets none, by the same rule as for a single song.
    struct OpenCase {
        int32_t row;
        std::string title;
        std::vector<std::string> rows;
    } opens[] = {{1, "MusicVideosListTitle", {"ShuffleMenuItem", "Ada live", "Bo on stage"}}, {3, "Bo", {"Bo on stage"}}};
    for (const OpenCase& c : opens) {
        EXPECT_TRUE(videos->listDidSelectItemAtIndexPath(list, pf::IndexPath::make(0, c.row).get()));
        auto items = pf::Ref<MusicItemsController>(dynamic_cast<MusicItemsController*>(top()));
        ASSERT_TRUE(items) << c.title;
        settle(*items);
        EXPECT_EQ(items->mediaMenuView()->title(), c.title);
        EXPECT_EQ(rowTexts(*items), c.rows);
        ui().stack().popController();
        ui().settle();
    }
    EXPECT_FALSE(heard(1));
}
