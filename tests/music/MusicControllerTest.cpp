/*
 * Checks the music screens' builders from both ends: the queries they make are compared as text
 * and then run against a small library, and the rows, previews and context menus they make are
 * inspected on a headless screen. MusicQueriesTest holds a connected library client and pumps the
 * main loop until a query completes; tests on MusicRowsTest call ui() before they make a control.
 * Where a builder consults a shared object, such as the player manager, the application or the
 * players interface, the test puts a local double in the shared slot, and the double's destructor
 * clears or restores it. Installed queries and the main bundle path are reset by hand at the end
 * of their tests, because that state outlives a test.
 */
#include "music/KRXDataItemAddedAndPlayedDateComparator.h"
#include "music/KRXMusicLibraryContent.h"
#include "media/model/GXMediaPlayerManagerInterface.h"
#include "media/model/GXStreamingMediaAsset.h"
#include "tests/media/doubles/PlayerDoubles.h"
#include "ui/core/events/GXApplicationInterface.h"
#include "ui/core/events/GXEvent.h"
#include "music/MusicController.h"
#include "music/MusicLibraryQueriesInterface.h"

#include "platform/base/Format.h"
#include "platform/foundation/Bundle.h"
#include "platform/graphics/Image.h"
#include "platform/services/KRXImage.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/services/KRXCloudDataClient.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataLibrary.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQueryCompoundFilter.h"
#include "platform/services/KRXDataType.h"
#include "platform/services/KRXLibraryDataClient.h"
#include "tests/music/support/MusicLibraryFixture.h"
#include "tests/support/net/MainLoopWait.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controls/GXAsyncImageControl.h"
#include "ui/controls/GXCoverArtPreviewControl.h"
#include "ui/core/foundation/BundleGXAdditions.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/foundation/StringGXAdditions.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuItemAccessories.h"
#include "ui/lists/GXNullProvider.h"
#include "ui/controls/GXMetadataControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controls/GXMetadataLineLayer.h"
#include "ui/controls/GXMetadataLinesLayer.h"
#include "ui/lists/GXMetadataPreviewControl.h"
#include "ui/lists/GXListView.h"
#include "ui/lists/GXMediaMenuView.h"
#include "music/MusicPlayersInterface.h"
#include "platform/base/IndexPath.h"
#include "VimmeraBuildPaths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using musictest::collection;
using musictest::describe;
using musictest::names;
using musictest::track;

// A library of two artists, songs without an artist, a music video, an audiobook and an album's
// digital extras, on a cloud library client.
class MusicQueriesTest : public testing::Test {
protected:
    // Of these eight items six are songs or music videos: three by Ada, one by Bo and two without
    // an artist. The audiobook and the extras exist to be filtered out. Counts and result orders
    // expected in the tests depend on this list, so an item added here changes them.
    MusicQueriesTest() {
        library->addItem(track("Lost Highway", kKRXDataTypeSong, "Ada", 1));
        library->addItem(track("Blue", kKRXDataTypeSong, "Ada", 1));
        library->addItem(track("Ada live", kKRXDataTypeMusicVideo, "Ada", 1));
        library->addItem(track("Ada reads", kKRXDataTypeAudioBook, "Ada", 1));
        library->addItem(track("Ada booklet", kKRXDataTypeAlbumExtras, "Ada", 1));
        library->addItem(track("Hello", kKRXDataTypeSong, "Bo", 2));
        // The empty artist name is what the unknown artist query matches on, as ArtistName=''.
        library->addItem(track("Hum", kKRXDataTypeSong, "", 3));
        library->addItem(track("Drone", kKRXDataTypeSong, "", 3));
        client->connect();
    }
    // Submits the query and pumps the main loop until the completion handler, delivered on the
    // main queue, has set the flag. Reading the results without that wait could find them still
    // unfilled. The same query object is returned so that a caller can read its results in one
    // expression.
    pf::Ref<KRXDataQuery> run(pf::Ref<KRXDataQuery> query) {
        bool done = false;
        client->submitDataQueryPriorityWithCompletionQueueCompletionHandler(query, 1, pf::DispatchQueue::main(),
                                                                            [&] { done = true; });
        EXPECT_TRUE(vtest::runMainLoopUntil([&] { return done; }));
        return query;
    }

    // Members are initialized in the order of declaration, so the library has to stay above the
    // client that is constructed with it.
    pf::Ref<KRXDataLibrary> library = pf::make<KRXDataLibrary>();
    pf::Ref<KRXLibraryDataClient> client = pf::make<KRXLibraryDataClient>("Cloud", 32, library);
};

}  // namespace

TEST_F(MusicQueriesTest, BuildersCarryTheirFiltersPropertiesAndHints) {
    // ID 9 must not turn up in the expected text: this artist is looked up by an empty artist
    // name, whereas Ada is looked up by her ID 1.
    auto unknown = collection(pf::Value::dictionary({{kKRXDataPropertyName, "Unknown Artist"}, {kKRXDataPropertyID, 9}}));
    auto ada = collection(pf::Value::dictionary({{kKRXDataPropertyName, "Ada"}, {kKRXDataPropertyID, 1}}));
    auto composer = collection(pf::Value::dictionary({{kKRXDataPropertyName, "Cole"}}));
    auto playlist = collection(pf::Value::dictionary({{kKRXDataPropertyPlaylistID, 44}}));
    auto album = collection(pf::Value::dictionary({{kKRXDataPropertyID, 10}}));
    // Fragments shared by the expected texts, spelt as describe() prints them: alternatives are
    // joined inside any(...), and separate filters, which must hold together, are set side by
    // side.
    const std::string songs = "any(MediaType=Song|MediaType=MusicVideo)";
    const std::string lp = "MediaType!=AlbumExtras";
    // An expected text gives the query type, the filters in the order they were added, then the
    // prefetch hint and the number of properties, so a reordered filter fails just as a missing
    // one does. A missing ID is treated in two ways: without an album ID the filter is left out
    // and the query covers the whole library, while a playlist without an ID yields no query at
    // all.
    struct Case {
        const char* what;
        pf::Ref<KRXDataQuery> query;
        std::string expected;
    } cases[] = {
        {"unknown artist", MusicController::newSongsQueryForArtist(unknown.get()),
         "type 1: " + songs + " ArtistName='' " + lp + " +prefetch"},
        {"named artist", MusicController::newSongsQueryForArtist(ada.get()),
         "type 1: " + songs + " ArtistIDForMedia=1 " + lp + " +prefetch"},
        {"all songs", MusicController::newSongsQuery(), "type 1: " + songs + " " + lp + " +prefetch"},
        {"all songs, properties", MusicController::newSongsQueryWithProperties(),
         "type 1: " + songs + " " + lp + " +prefetch [12 properties]"},
        {"album ID", MusicController::newSongsQueryForAlbumID(pf::Value(int64_t(10))),
         "type 1: " + songs + " AlbumIDForItem=10 " + lp},
        {"no album ID", MusicController::newSongsQueryForAlbumID({}), "type 1: " + songs + " " + lp},
        {"composer", MusicController::newSongsQueryWithPropertiesForComposer(*composer),
         "type 1: Composer='Cole' " + lp + " [12 properties]"},
        {"audiobooks", MusicController::newAudiobooksQueryWithProperties(false), "type 1: MediaType=AudioBook"},
        {"music videos of an artist", MusicController::newMusicVideosQueryWithPropertiesForArtistID(pf::Value(int64_t(1))),
         "type 1: MediaType=MusicVideo ArtistIDForMedia=1 [12 properties]"},
        {"playlists", MusicController::newPlaylistsQueryWithProperties(true),
         "type 4: MediaType is Song " + lp + " [5 properties]"},
        {"album items", MusicController::newItemsQueryForAlbum(*album), "type 1: AlbumIDForItem=10"},
        {"playlist items", MusicController::newItemsQueryForPlaylist(*playlist), "type 1: PlaylistID=44"},
        {"playlist without ID", MusicController::newItemsQueryForPlaylist(*ada), "null"},
    };
    for (const Case& c : cases) EXPECT_EQ(describe(c.query), c.expected) << c.what;

    // The flag adds audiobooks as a third alternative; the song queries above stay with two.
    EXPECT_EQ(describe(*MusicController::songsAndMusicVideosFilterWithAudiobook(true)),
              "any(MediaType=Song|MediaType=MusicVideo|MediaType=AudioBook)");
    // A missing genre adds no filter, and a null query is accepted and ignored. Only "Rock" may
    // therefore show in the description, and the two calls with a null query just have to return.
    auto query = pf::make<KRXDataQuery>(kKRXDataQueryTypeItems);
    MusicController::addGenreToQuery(std::nullopt, query.get());
    MusicController::addGenreToQuery("Rock", query.get());
    MusicController::addGenreToQuery("Pop", nullptr);
    MusicController::addPropertiesForSongsQuery(nullptr);
    EXPECT_EQ(describe(query), "type 1: Genre='Rock'");

    // The properties in the order the lists and the queue read them.
    EXPECT_EQ(MusicController::newSongsQueryWithProperties()->properties(),
              (std::vector<std::string>{kKRXDataPropertyName, kKRXDataPropertyCollectionName,
                                        kKRXDataPropertyArtistName, kKRXDataPropertyGenre, kKRXDataPropertyDuration,
                                        kKRXDataPropertyMediaType, kKRXDataPropertyContentRating,
                                        kKRXDataPropertyMediaItemPlaybackURL, kKRXDataPropertyAlbumIDForItem,
                                        kKRXDataPropertyID, kKRXDataPropertyArtistIDForMedia,
                                        kKRXDataPropertyBookmarkTime}));
    // Without details an album query asks for three properties only; the remaining ones are left
    // to a later fetch for a single album.
    auto albums = pf::make<KRXDataQuery>(kKRXDataQueryTypeCollections);
    MusicController::addPropertiesForAlbumQueryWithDetailedData(albums.get(), false);
    EXPECT_EQ(albums->properties(), (std::vector<std::string>{kKRXDataPropertyName, kKRXDataPropertyArtistName,
                                                              kKRXDataPropertyCollectionArtistName}));
    // Properties are appended without removing duplicates. The query already holds 3, and the
    // detailed call adds the same 3 and 4 more, which gives 10.
    MusicController::addPropertiesForAlbumQueryWithDetailedData(albums.get(), true);
    EXPECT_EQ(albums->properties().size(), 10u) << "the plain three again, then the four details";
}

TEST_F(MusicQueriesTest, ALibraryAnswersTheSongsOfAnArtist) {
    auto unknown = collection(pf::Value::dictionary({{kKRXDataPropertyName, "Unknown Artist"}, {kKRXDataPropertyID, 3}}));
    auto ada = collection(pf::Value::dictionary({{kKRXDataPropertyName, "Ada"}, {kKRXDataPropertyID, 1}}));
    // Results are expected in the order the fixture added the items, not by name: "Hum" comes
    // before "Drone" here, and "Lost Highway" before "Blue" below.
    EXPECT_EQ(names(run(MusicController::newSongsQueryForArtist(unknown.get()))->results()),
              (std::vector<std::string>{"Hum", "Drone"}));
    EXPECT_EQ(names(run(MusicController::newSongsQueryWithPropertiesForArtist(ada.get()))->results()),
              (std::vector<std::string>{"Lost Highway", "Blue", "Ada live"}))
        << "songs and music videos; no audiobook, no digital extras";
    // Eight items less the audiobook and the album extras leave six.
    EXPECT_EQ(names(run(MusicController::newSongsQuery())->results()).size(), 6u);
    // The fixture adds no playlist, so the query completes with an empty result rather than
    // failing.
    EXPECT_EQ(names(run(MusicController::newPlaylistsQueryWithProperties(false))->results()).size(), 0u);
}

TEST_F(MusicQueriesTest, TheInstalledVocabularyServesThePlayQueueAndTheRemotes) {
    auto query = pf::make<KRXDataQuery>(kKRXDataQueryTypeItems);
    // With nothing installed the static call leaves the query untouched. After
    // installLibraryQueries() the same call reaches the music builders and adds the 12 properties
    // of a song query.
    MusicLibraryQueriesInterface::songProperties(query.get());
    EXPECT_TRUE(query->properties().empty()) << "nothing before it is installed";
    MusicController::installLibraryQueries();
    MusicLibraryQueriesInterface::songProperties(query.get());
    EXPECT_EQ(query->properties().size(), 12u);
    auto* queries = MusicLibraryQueriesInterface::shared();
    ASSERT_TRUE(queries);
    // A playlist that lacks an ID and a null playlist both give a null query, so callers of the
    // shared interface have to check the result before they submit it.
    auto noID = collection(pf::Value::dictionary({{kKRXDataPropertyName, "Road"}}));
    EXPECT_FALSE(queries->newItemsQueryForPlaylist(noID.get()));
    EXPECT_FALSE(queries->newItemsQueryForPlaylist(nullptr));
    auto bo = collection(pf::Value::dictionary({{kKRXDataPropertyName, "Bo"}, {kKRXDataPropertyID, 2}}));
    EXPECT_EQ(names(run(queries->newSongsQueryWithPropertiesForArtist(bo.get()))->results()),
              (std::vector<std::string>{"Hello"}));
    EXPECT_EQ(describe(*MusicLibraryQueriesInterface::songsAndMusicVideosFilter(false)),
              "any(MediaType=Song|MediaType=MusicVideo)");
    // The shared slot lives as long as the process. If it stayed filled, the check at the top of
    // this test that nothing is installed would fail when the test is repeated in the same run.
    MusicLibraryQueriesInterface::setShared(nullptr);
}

TEST_F(MusicQueriesTest, AlbumDetailsAreFetchedOncePerAlbumAndRetriedAfterNothingCame) {
    // An album of a long list, as its three plain properties left it.
    auto album = collection(pf::Value::dictionary({{kKRXDataPropertyID, 10}, {kKRXDataPropertyName, "Ada album"}}));
    int calls = 0;
    KRXDataQuery* finished = nullptr;
    // One handler serves the four calls below. The counter shows that it ran, and the pointer
    // tells the two kinds of answer apart: the submitted query when the library was asked, null
    // when there was nothing to ask.
    auto handler = [&](KRXDataQuery* query) {
        ++calls;
        finished = query;
    };
    // A non-null return means that a query was submitted and the handler will run later from the
    // main loop, hence the wait before the album is looked at.
    auto submitted = MusicController::addDetailedPropertiesIfNeededToAlbum(album, client, handler);
    ASSERT_TRUE(submitted);
    EXPECT_TRUE(vtest::runMainLoopUntil([&] { return calls == 1; }));
    EXPECT_EQ(finished, submitted.get());
    // The marker is stored on the collection itself once details have arrived, and it is what lets
    // the next call for the same album skip the query.
    EXPECT_FALSE(album->objectForKey(MusicController::kAlbumDetailMarker).isNull());
    // The collection began with an ID and a name only, so "Rock" can have come from nowhere but
    // the fetched details.
    EXPECT_EQ(album->valueForProperty(kKRXDataPropertyGenre).stringValue(), "Rock") << "merged from the details";
    // The second call returns null and runs the handler before it returns: the count is 2 right
    // away, with no main loop in between. Callers must be ready for their handler to run inside
    // the call.
    EXPECT_FALSE(MusicController::addDetailedPropertiesIfNeededToAlbum(album, client, handler));
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(finished, nullptr) << "answered at once, nothing asked";

    // An album the library no longer has stays unmarked, so the next focus asks again.
    auto gone = collection(pf::Value::dictionary({{kKRXDataPropertyID, 999}}));
    ASSERT_TRUE(MusicController::addDetailedPropertiesIfNeededToAlbum(gone, client, handler));
    EXPECT_TRUE(vtest::runMainLoopUntil([&] { return calls == 3; }));
    // The previous call left this pointer null, so a value here proves that a query ran even
    // though no album matched it. Completion alone does not set the marker; details must have
    // come.
    EXPECT_TRUE(finished);
    EXPECT_TRUE(gone->objectForKey(MusicController::kAlbumDetailMarker).isNull());
    EXPECT_TRUE(MusicController::addDetailedPropertiesIfNeededToAlbum(gone, client, handler));
    EXPECT_TRUE(vtest::runMainLoopUntil([&] { return calls == 4; }));
}

TEST(KRXDataItemAddedAndPlayedDateComparatorTest, NewestFirstUndatedLastInTheirFirstOrder) {
    // An absent date leaves its property unset, which is what undated means in this test. Passing
    // zero instead would store a real date, the reference date itself.
    auto item = [](const char* name, std::optional<double> added, std::optional<double> played) {
        auto made = pf::make<KRXDataItem>(nullptr);
        made->setValueWithoutTransactionForProperty(pf::Value(name), kKRXDataPropertyName);
        if (added) made->setValueWithoutTransactionForProperty(pf::Value(pf::Date(*added)), kKRXDataPropertyDateAdded);
        if (played) made->setValueWithoutTransactionForProperty(pf::Value(pf::Date(*played)), kKRXDataPropertyDatePlayed);
        return made;
    };
    // 2024-01-02 and 2024-03-01, in seconds since the reference date.
    const double january = 725846400, march = 730944000;
    // The dated items start out oldest first, between the two undated ones, so the sort has to
    // reverse them and move both ahead of "undated 1". The undated two compare as equal, and
    // keeping them in their first order requires a stable sort.
    std::vector<pf::Ref<KRXDataItem>> items{item("undated 1", {}, {}), item("january", january, {}),
                                            item("march", march, {}), item("undated 2", {}, {})};
    KRXSortItemsByAddedAndPlayedDate(items);
    std::vector<std::string> order;
    for (const auto& sorted : items) order.push_back(sorted->valueForProperty(kKRXDataPropertyName).stringValue());
    EXPECT_EQ(order, (std::vector<std::string>{"march", "january", "undated 1", "undated 2"}));

    // A result of -1 puts a before b. An item is ranked by the date it was added and, if it has
    // none, by the date it was played. In "added wins over played" a counts as January despite its
    // play in March, so b, played one second before the March date, goes first and the result is
    // 1. In "equal dates" an added and a played date with the same value give 0, so the kind of
    // date does not matter.
    struct Case {
        const char* what;
        pf::Ref<KRXDataItem> a, b;
        int expected;
    } cases[] = {
        {"added later first", item("a", march, {}), item("b", january, {}), -1},
        {"added earlier after", item("a", january, {}), item("b", march, {}), 1},
        {"played when never added", item("a", {}, march), item("b", january, {}), -1},
        {"added wins over played", item("a", january, march), item("b", {}, march - 1), 1},
        {"equal dates", item("a", march, {}), item("b", {}, march), 0},
        {"both undated", item("a", {}, {}), item("b", {}, {}), 0},
        {"undated after dated", item("a", {}, {}), item("b", january, {}), 1},
    };
    for (const Case& c : cases) EXPECT_EQ(KRXDataItemAddedAndPlayedDateComparator(*c.a, *c.b), c.expected) << c.what;
}

// Rows and previews, drawn headless.
class MusicRowsTest : public vtest::UIHarnessTest {};

TEST_F(MusicRowsTest, SongRowsShowDurationVideoMarkAndDimming) {
    ui();
    // Two clients that differ only in whether they claim to support the availability property.
    // That claim decides if a row may act on an item's availability value.
    struct AvailabilityClient final : KRXDataClient {
        AvailabilityClient(bool reports) : KRXDataClient("Den", 2), reports(reports) {}
        bool supportsProperty(const std::string& property) const override {
            return reports && property == kKRXDataPropertyIsMediaAvailable;
        }
        bool reports;
    };
    auto reporting = pf::make<AvailabilityClient>(true), silent = pf::make<AvailabilityClient>(false);
    // Starts from the properties of a fixture track and then writes the extra ones, in that order,
    // so that an extra value replaces the track's own. The music video further down relies on this
    // to change the media type of a song.
    auto song = [](const pf::Ref<KRXDataClient>& client, pf::Value extra) {
        auto made = pf::make<KRXDataItem>(client);
        for (const auto& [key, value] : track("Blue", kKRXDataTypeSong, "Ada", 1).dictionaryValue())
            made->setValueWithoutTransactionForProperty(value, key);
        for (const auto& [key, value] : extra.dictionaryValue()) made->setValueWithoutTransactionForProperty(value, key);
        return made;
    };
    // A row is dimmed when its item is disabled, or when its client reports availability and the
    // item is unavailable. The last case holds the same false value as the second, but its client
    // does not support the property, so the value is ignored and the row stays bright.
    struct Case {
        const char* what;
        pf::Ref<KRXDataItem> song;
        bool dimmed;
    } cases[] = {
        {"available", song(reporting, pf::Value::dictionary({{kKRXDataPropertyIsMediaAvailable, true}})), false},
        {"unavailable", song(reporting, pf::Value::dictionary({{kKRXDataPropertyIsMediaAvailable, false}})), true},
        {"disabled, availability unreported", song(silent, pf::Value::dictionary({{kKRXDataPropertyIsItemDisabled, true}})),
         true},
        {"unavailable on a client that does not report it",
         song(silent, pf::Value::dictionary({{kKRXDataPropertyIsMediaAvailable, false}})), false},
    };
    for (const Case& c : cases) {
        auto row = MusicController::songMenuItemForSong(c.song);
        EXPECT_EQ(row->isDimmed(), c.dimmed) << c.what;
        EXPECT_EQ(row->text(), "Blue");
        EXPECT_EQ(row->detailedText(), "Ada");
        // The track's length is 65 seconds. The expected text is formatted here instead of written
        // out, so the check does not depend on which string table is loaded.
        EXPECT_EQ(row->rightJustifiedText(), timeStringForSeconds(65));
    }
    auto video = song(silent, pf::Value::dictionary({{kKRXDataPropertyMediaType, kKRXDataTypeMusicVideo}}));
    // A music video carries the video mark and shows no duration, although the item still has one.
    // The second argument turns the artist line off.
    auto row = MusicController::songMenuItemForSong(video, false);
    EXPECT_TRUE(row->accessories().count(kGXMenuItemAccessoryVideo));
    EXPECT_EQ(row->rightJustifiedText(), "");
    EXPECT_EQ(row->detailedText(), "") << "no artist asked for";
}

TEST_F(MusicRowsTest, PlaylistAndAlbumRowsPickTheirIconAndTexts) {
    ui();
    // The kind is looked at before the flags: kind 9 gets the purchased icon although it is a
    // folder, and kind 6 gets the plain playlist icon although it is flagged both folder and
    // smart. For kind 3 the flags decide, folder ahead of smart. A saved Merrow playlist shares
    // the smart icon, and with no flag set the plain icon remains.
    struct Case {
        int64_t kind;
        bool folder, smart, merrow;
        int32_t icon;
    } cases[] = {
        {9, true, false, false, kGXMenuItemAccessoryPurchasedPlaylist},
        {8, false, false, false, kGXMenuItemAccessoryPurchasedPlaylist},
        {12, false, false, false, kGXMenuItemAccessorySmartPlaylist},
        {6, true, true, false, kGXMenuItemAccessoryPlaylist},
        {3, true, true, false, kGXMenuItemAccessoryFolder},
        {3, false, true, false, kGXMenuItemAccessorySmartPlaylist},
        {3, false, false, true, kGXMenuItemAccessorySmartPlaylist},
        {3, false, false, false, kGXMenuItemAccessoryPlaylist},
    };
    // No string table is written for this test, so localized texts come back as their keys. That
    // is why the count of 4 does not appear in the detail line, which is the bare format key.
    for (const Case& c : cases) {
        auto row = MusicController::playlistMenuItemForPlaylist(collection(pf::Value::dictionary(
            {{kKRXDataPropertyPlaylistKind, c.kind}, {kKRXDataPropertyIsFolderPlaylist, c.folder},
             {kKRXDataPropertyIsSmartPlaylist, c.smart}, {kKRXDataPropertyIsSavedMerrowPlaylist, c.merrow},
             {kKRXDataPropertyCollectionCount, int64_t(4)}})));
        EXPECT_TRUE(row->accessories().count(c.icon)) << "kind " << c.kind << " folder " << c.folder;
        EXPECT_TRUE(row->accessories().count(kGXMenuItemAccessoryMenuArrow));
        EXPECT_EQ(row->text(), "MediaTitleDefault") << "an unnamed playlist";
        EXPECT_EQ(row->detailedText(), "MusicNumberOfItemsFormat");
    }
    auto album = collection(pf::Value::dictionary({{kKRXDataPropertyCollectionArtistName, "Ada"},
                                                   {kKRXDataPropertyCollectionCount, int64_t(3)}}));
    auto row = MusicController::albumMenuItemForAlbum(album);
    EXPECT_EQ(row->text(), "UnknownAlbum");
    EXPECT_EQ(row->detailedText(), "Ada") << "the album artist when there is no artist";
    EXPECT_TRUE(row->accessories().count(kGXMenuItemAccessoryMenuArrow));
    // An artist row has no such fallback: the same nameless collection gives an empty text, not
    // the unknown album title.
    EXPECT_EQ(MusicController::artistMenuItemForArtist(*album)->text(), "");
}

// Types 2 and 6 share one history, and type 32, which the cloud clients in these tests use, has
// its own. Type 8 yields no value at all, which a caller must tell apart from an empty name.
TEST(MusicControllerSearchTest, TheHistoryClientFollowsTheLibraryKind) {
    EXPECT_EQ(MusicController::textEntryHistoryClientForClientType(32), "com.zelto.vimmera.cloudlibrarymusic");
    EXPECT_EQ(MusicController::textEntryHistoryClientForClientType(2), "com.zelto.vimmera.lansharemusic");
    EXPECT_EQ(MusicController::textEntryHistoryClientForClientType(6), "com.zelto.vimmera.lansharemusic");
    EXPECT_EQ(MusicController::textEntryHistoryClientForClientType(8), std::nullopt);
}

TEST_F(MusicRowsTest, TheSongPlayingNowShowsTheSpeakerWhilePlaying) {
    ui();
    // Stands in for the shared player manager while it is in scope. The scripted player is
    // returned both as the active player and as the active audio player, so setting its item and
    // state decides what a row believes is playing.
    struct Manager final : GXMediaPlayerManagerInterface {
        Manager() { setShared(this); }
        ~Manager() { setShared(nullptr); }
        pf::Ref<GXMediaPlayer> activePlayer() override { return player; }
        pf::Ref<GXMediaPlayer> activeAudioPlayer() override { return player; }
        pf::Ref<GXMediaPlayer> videoPlayer() override { return nullptr; }
        void presentMediaAsset(const pf::IRef<GXMediaAsset>&, const pf::Value&) override {}
        void presentKRXMediaAsset(const pf::Ref<KRXDataItem>&, const pf::Value&) override {}
        pf::Ref<ScriptedPlayer> player = pf::make<ScriptedPlayer>();
    } manager;
    // Makes a new item on each call. The playing item and the row's song are thus different
    // objects, and a match between them has to come from the ID, not from the pointer.
    auto song = [](int64_t id) {
        auto made = pf::make<KRXDataItem>(nullptr);
        made->setValueWithoutTransactionForProperty(pf::Value(id), kKRXDataPropertyID);
        made->setValueWithoutTransactionForProperty(pf::Value(int64_t(65)), kKRXDataPropertyDuration);
        return made;
    };
    manager.player->item = pf::IRef<GXMediaAsset>(GXStreamingMediaAsset::streamingMediaAssetWithMediaItem(song(7)));
    // The speaker needs three things at once: the playing item's ID, a state that counts as
    // playing (fast forward does, paused and stopped do not) and the flag passed to the builder.
    // Each case without a speaker breaks just one of the three; the fifth, for instance, plays
    // item 7 while the row is for item 8.
    struct Case {
        int32_t state;
        int64_t id;
        bool speakerFlag, speaker;
    } cases[] = {
        {kGXMediaPlayerStatePlaying, 7, true, true},
        {kGXMediaPlayerStateFastForwardLevel1, 7, true, true},
        {kGXMediaPlayerStatePaused, 7, true, false},
        {kGXMediaPlayerStateStopped, 7, true, false},
        {kGXMediaPlayerStatePlaying, 8, true, false},
        {kGXMediaPlayerStatePlaying, 7, false, false},
    };
    for (const Case& c : cases) {
        // The row is inspected as soon as it is built and nothing refreshes it afterwards, so the
        // player's state has to be set first.
        manager.player->state = c.state;
        auto row = MusicController::songMenuItemForSong(song(c.id), true, c.speakerFlag);
        EXPECT_EQ(row->accessories().count(kGXMenuItemAccessoryNowPlaying), c.speaker ? 1u : 0u)
            << "state " << c.state << " item " << c.id;
        // The speaker and the duration exclude each other: the right-hand text is empty exactly
        // when the speaker is shown.
        EXPECT_EQ(row->rightJustifiedText().empty(), c.speaker) << "the duration in place of the speaker";
    }
    // A playing item and a song that both lack an ID are not the same item.
    auto unnamed = [] {
        auto made = pf::make<KRXDataItem>(nullptr);
        made->setValueWithoutTransactionForProperty(pf::Value(int64_t(65)), kKRXDataPropertyDuration);
        return made;
    };
    manager.player->item = pf::IRef<GXMediaAsset>(GXStreamingMediaAsset::streamingMediaAssetWithMediaItem(unnamed()));
    manager.player->state = kGXMediaPlayerStatePlaying;
    EXPECT_EQ(MusicController::songMenuItemForSong(unnamed())->accessories().count(kGXMenuItemAccessoryNowPlaying), 0u);
}

TEST_F(MusicRowsTest, ACollectionListKeepsPlayPauseWhileActive) {
    ui();
    // Wraps the harness's application instead of replacing it. Events and display changes are
    // passed on so that the screen stack keeps working, while the play/pause registrations are
    // only recorded, in order. The destructor puts the harness's object back in the shared slot,
    // so this double must not outlive the harness.
    struct Application final : GXApplicationInterface {
        explicit Application(GXApplicationInterface* harness) : harness(harness) { setShared(this); }
        ~Application() override { setShared(harness); }
        void postEvent(pf::Ref<GXEvent> event) override { harness->postEvent(std::move(event)); }
        void adjustToDisplayChange() override { harness->adjustToDisplayChange(); }
        void registerIgnorePlayPauseForClient(bool ignore, const std::string& client) override {
            calls.push_back((ignore ? "ignore " : "keep ") + client);
        }
        void unregisterIgnorePlayPauseForClient(const std::string& client) override { calls.push_back("end " + client); }
        GXApplicationInterface* harness;
        std::vector<std::string> calls;
    } application(GXApplicationInterface::shared());
    auto list = pf::make<MusicCollectionController>(nullptr, 32);
    const std::string id = list->clientID();
    EXPECT_FALSE(id.empty());
    EXPECT_EQ(list->clientID(), id) << "one ID for the screen's life";
    // A second screen gets an ID of its own. Registrations are keyed by this ID, so with a shared
    // one the end of one screen could cancel the registration of another.
    EXPECT_NE(pf::make<MusicCollectionController>(nullptr, 32)->clientID(), id);
    EXPECT_EQ(list->maxDepthLimit(), 7);
    // A plain controller goes underneath so that popping the list leaves a screen behind. Settling
    // after the push and after the pop lets each transition finish, so the list has really become
    // active and then inactive before the calls are read.
    ui().pushController(pf::make<GXController>());
    ui().pushController(list);
    ui().settle();
    ui().stack().popController();
    ui().settle();
    // Exactly one registration and one matching end under the same ID are expected. The two other
    // collection screens made above were never pushed and must leave no trace here.
    EXPECT_EQ(application.calls, (std::vector<std::string>{"ignore " + id, "end " + id}));
}

TEST_F(MusicRowsTest, TheContextMenuIsTheSelectedItemsAndHandsItsChoiceBack) {
    ui();
    // A list of one song, its row standing for the item.
    struct OneSong final : MusicController {
        // The smallest usable music screen: one row, and the same song for whichever index path is
        // asked. The override of dataItemAtIndexPath is what ties the selected row to the item the
        // menu is built for.
        OneSong(pf::Ref<KRXDataItem> song) : MusicController(nullptr, 32), song(std::move(song)) {}
        std::optional<int32_t> listNumberOfRowsInSection(GXListView&, int32_t) override { return 1; }
        std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView&, const pf::IndexPath&) override {
            return pf::Ref<GXControl>(songMenuItemForSong(song));
        }
        pf::Ref<KRXDataItem> dataItemAtIndexPath(const pf::IndexPath&) override { return song; }
        pf::Ref<KRXDataItem> song;
    };
    // Records which item the menu was asked for and keeps the selection callback, so that the test
    // can make the choice itself. Handled choices are stored as well, which lets the whole round
    // trip be followed from the screen to this object and back.
    struct Menus final : MusicPlayersInterface {
        Menus() { setShared(this); }
        ~Menus() override { setShared(nullptr); }
        pf::Ref<GXMediaPlayer> playerForItems(int64_t, const std::vector<pf::Ref<KRXDataItem>>&,
                                              pf::Ref<pf::Error>*) override {
            return nullptr;
        }
        void presentPlayer(const pf::Ref<GXMediaPlayer>&) override {}
        void setAutoPresentTimeout(double) override {}
        int64_t musicRepeatMode() override { return 0; }
        pf::IRef<GXProvider> contextMenuProviderForItem(const pf::Ref<KRXDataObject>& item, bool melvira,
                                                        std::function<void(const pf::Value&)> chosen) override {
            asked = item;
            melviraAllowed = melvira;
            selection = std::move(chosen);
            // The shared null provider is a real object, not a null reference, so the screen has
            // one provider to return and the count below can be 1.
            return pf::IRef<GXProvider>(GXNullProvider::sharedInstance());
        }
        void handleContextMenuSelection(const pf::Ref<KRXDataObject>& item, const pf::Value& sender,
                                        const pf::Value& context) override {
            handled = item;
            handledContext = context.objectValue();
            handledSender = sender.stringValue();
        }
        pf::Ref<KRXDataObject> asked, handled;
        bool melviraAllowed = false;
        std::function<void(const pf::Value&)> selection;
        pf::Ref<pf::Object> handledContext;
        std::string handledSender;
    } menus;

    auto song = pf::make<KRXDataItem>(nullptr);
    auto screen = pf::make<OneSong>(song);
    EXPECT_TRUE(screen->providersForContextMenu().empty()) << "no row selected";
    ui().pushController(pf::make<GXController>());
    ui().pushController(screen);
    ui().settle();
    // The row can be selected only once the screen has been pushed and settled, as the menu
    // follows the list's selection. The same call on the screen before the push, with nothing
    // selected, returned no providers.
    screen->mediaMenuView()->list()->selectRowAtIndexPath(*pf::IndexPath::make(0, 0));
    EXPECT_EQ(screen->providersForContextMenu().size(), 1u);
    EXPECT_EQ(menus.asked.get(), song.get());
    EXPECT_TRUE(menus.melviraAllowed) << "no parental controls";
    EXPECT_FALSE(screen->cancelProviderForContextMenu());
    ASSERT_TRUE(menus.selection);
    // Calling the kept callback plays the part of the user's choice. The screen must pass it to
    // handleContextMenuSelection with the item the menu was opened for, the chosen value as the
    // sender and itself as the context.
    menus.selection(pf::Value("Play Next"));
    EXPECT_EQ(menus.handled.get(), song.get());
    EXPECT_EQ(menus.handledSender, "Play Next");
    EXPECT_EQ(menus.handledContext.get(), screen.get()) << "the screen is the choice's context";
}

TEST_F(MusicRowsTest, AnAlbumWithoutANameIsPreviewedByItsArtist) {
    ui();
    // The title is the album's name and, failing that, its album artist. With neither, it stays
    // empty: a preview does not use the unknown album text that an album row falls back to.
    struct Case {
        const char* what;
        pf::Value album;
        std::string title;
    } cases[] = {
        {"named", pf::Value::dictionary({{kKRXDataPropertyName, "Night"}, {kKRXDataPropertyArtistName, "Ada"},
                                         {kKRXDataPropertyGenre, "Rock"}, {kKRXDataPropertyCollectionCount, int64_t(3)}}),
         "Night"},
        {"no name, an album artist", pf::Value::dictionary({{kKRXDataPropertyCollectionArtistName, "Ada"}}), "Ada"},
        {"nothing known", pf::Value::dictionary({{kKRXDataPropertyGenre, ""}}), ""},
    };
    for (const Case& c : cases) {
        // The builder returns a more general type, so the cast also checks that an album gets a
        // metadata preview; a null result stops the test before its title is read.
        auto preview = pf::dynamicCast<GXMetadataPreviewControl>(MusicController::previewForAlbum(collection(c.album), nullptr));
        ASSERT_TRUE(preview) << c.what;
        EXPECT_EQ(preview->metadataControl()->titleLayer()->text(), c.title) << c.what;
    }
}

TEST_F(MusicRowsTest, RowsAndPreviewsOfALoadedLibraryShowItsCountsAndLengths) {
    // The library as the box loads it from its file, answered by the library client: the counts
    // and lengths the rows and previews show come from the client's own collections.
    const std::string bundle = root().path() + "/Applications/Vimmera.app";
    ui();
    // The formats take a sign first, then minutes and two-digit seconds, so 135 seconds read
    // "2:15". The stream is a temporary that is closed at the end of this statement, so the file
    // is complete on disk before the string manager is told to reload. Without that reload the
    // texts below would not use these formats.
    std::ofstream(bundle + "/Localizable.strings") << "\"TrailerMinuteSecondFormat\" = \"%@%ld:%02ld\";\n"
                                                      "\"TrailerHourMinuteSecondFormat\" = \"%@%ld:%02ld:%02ld\";\n"
                                                      "\"TrailerNegativeTimeChar\" = \"-\";\n"
                                                      "\"MusicNumberOfItemsFormat\" = \"%ld items\";\n";
    GXLocalizedStringManager::sharedInstance()->resouceBundleHasChangedAtPath(bundle);
    auto library = pf::make<KRXDataLibrary>();
    // Night has three tracks of 65 seconds, 70.5 seconds and no given length, 135.5 seconds in
    // total, which the preview shows as "2:15" without the half second. The playlist takes one
    // track from each album, so its count of 2 cannot be mistaken for an album's.
    auto loaded = KRXMusicLibraryContent::addDocumentToLibrary(R"({"tracks": [
      {"id": 1, "name": "Dawn", "artist": "Ada", "artistID": 11, "album": "Night", "albumID": 21, "seconds": 65,
       "url": "https://127.0.0.1:9/1.m4a"},
      {"id": 2, "name": "Dusk", "artist": "Ada", "artistID": 11, "album": "Night", "albumID": 21, "seconds": 70.5,
       "url": "https://127.0.0.1:9/2.m4a"},
      {"id": 3, "name": "Noon", "artist": "Ada", "artistID": 11, "album": "Night", "albumID": 21,
       "url": "https://127.0.0.1:9/3.m4a"},
      {"id": 4, "name": "Hum", "artist": "Bo", "artistID": 12, "album": "Day", "albumID": 22, "seconds": 30,
       "url": "https://127.0.0.1:9/4.m4a"}],
     "playlists": [{"id": 900, "name": "Evening", "tracks": [1, 4]}]})",
                                                               *library);
    ASSERT_TRUE(loaded.loaded) << loaded.fault;
    auto client = pf::make<KRXLibraryDataClient>("Cloud", 32, library);
    client->connect();

    // Only the playlist's track IDs were given in the document; the count in the row is worked out
    // by the library client from those two.
    auto playlists = musictest::run(*client, MusicController::newPlaylistsQueryWithProperties(true));
    ASSERT_EQ(musictest::names(playlists->results()), (std::vector<std::string>{"Evening"}));
    EXPECT_EQ(MusicController::playlistMenuItemForPlaylist(playlists->results()[0].objectValueAs<KRXDataCollection>())
                  ->detailedText(),
              "2 items");

    // An album as a long list has it, then with its details fetched for the preview.
    auto albums = pf::make<KRXDataQuery>(kKRXDataQueryTypeCollections);
    MusicController::addPropertiesForAlbumQueryWithDetailedData(albums.get(), false);
    musictest::run(*client, albums);
    // Day comes before Night although Night's tracks stand first in the document. The next line
    // takes index 1 and depends on this order.
    ASSERT_EQ(musictest::names(albums->results()), (std::vector<std::string>{"Day", "Night"}));
    auto night = albums->results()[1].objectValueAs<KRXDataCollection>();
    // With the artist turned off by the second argument, the detail line shows the number of
    // items. The count is there even though the plain album query did not ask for it by name among
    // its three properties.
    EXPECT_EQ(MusicController::albumMenuItemForAlbum(night, false)->detailedText(), "3 items");
    bool detailed = false;
    MusicController::addDetailedPropertiesIfNeededToAlbum(night, client, [&](KRXDataQuery* query) {
        EXPECT_TRUE(query);
        detailed = true;
    });
    // The details are merged into the same collection object that the preview is made from, so the
    // preview must not be built before the handler has run.
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return detailed; }));
    auto preview = pf::dynamicCast<GXMetadataPreviewControl>(MusicController::previewForAlbum(night, nullptr));
    ASSERT_TRUE(preview);
    GXMetadataControl* metadata = preview->metadataControl();
    // This preview is never pushed on a screen, so it is given a frame and laid out by hand before
    // its metadata lines are read.
    metadata->setFrame({0, 0, 800, 600});
    metadata->layoutSubcontrols();
    std::vector<std::string> shown;
    for (const auto& line : metadata->metadataLinesLayer()->lineLayers()) {
        // A line whose value is not a text control is recorded as an empty string instead of being
        // skipped, so the positions in the comparison still match the lines.
        auto* value = dynamic_cast<GXTextControl*>(line->value());
        shown.push_back(value ? value->text() : "");
    }
    // Artist, number of tracks, and the tracks' lengths added up, the one without a length
    // counting for none.
    EXPECT_EQ(shown, (std::vector<std::string>{"Ada", "3", "2:15"}));
}

TEST_F(MusicRowsTest, AlbumsOfALoadedLibraryWithoutArtworkShowTheSongArtworkInRowsAndPreviews) {
    // The box's own resources (its string table and the pictures the build draws) and a library
    // loaded from its file, whose albums carry no artwork, answered by the library client.
    ui();
    // Points the process at the built resources and then drops cached localized data, so that
    // nothing remembered from the earlier bundle is used for the lookups below.
    pf::Bundle::setMainBundlePath(VIMMERA_BUILT_RESOURCES);
    purgeCachedLocalizedWQUData();
    auto library = pf::make<KRXDataLibrary>();
    auto loaded = KRXMusicLibraryContent::addDocumentToLibrary(R"({"tracks": [
      {"id": 1, "name": "Dawn", "artist": "Ada", "artistID": 11, "album": "Night", "albumID": 21, "seconds": 65,
       "url": "https://127.0.0.1:9/1.m4a"}]})",
                                                               *library);
    ASSERT_TRUE(loaded.loaded) << loaded.fault;
    auto client = pf::make<KRXLibraryDataClient>("Cloud", 32, library);
    client->connect();
    auto albums = pf::make<KRXDataQuery>(kKRXDataQueryTypeCollections);
    // Details are requested with the list itself this time, so the album needs no second fetch
    // before its preview.
    MusicController::addPropertiesForAlbumQueryWithDetailedData(albums.get(), true);
    musictest::run(*client, albums);
    ASSERT_EQ(albums->results().count(), 1u);
    auto night = albums->results()[0].objectValueAs<KRXDataCollection>();

    // Loads the expected picture through the same bundle the controls use. A missing resource
    // gives a null picture, which the comparison below counts as a mismatch, so the test fails
    // instead of passing with nothing drawn.
    auto drawn = [](const char* name) {
        std::string path = pathForImageOfType(*primaryResourceBundle(), name, "png");
        return path.empty() ? nullptr : pf::Image::imageWithContentsOfFile(path);
    };
    // Compares by content, since the control and the test each hold their own image object. The
    // bounds are checked first, so the loops read only pixels that exist in both pictures.
    auto shows = [](const KRXImage* image, const pf::Ref<pf::Image>& picture) {
        if (!image || !picture || image->pixelBounds() != picture->pixelBounds()) return false;
        for (int y = 0; y < picture->height(); ++y)
            for (int x = 0; x < picture->width(); ++x)
                if (image->image()->pixelAt(x, y) != picture->pixelAt(x, y)) return false;
        return true;
    };

    auto row = MusicController::albumMenuItemForAlbum(night);
    ASSERT_TRUE(row->imageControl()) << "an album row leaves room for its picture";
    EXPECT_TRUE(shows(row->imageControl()->defaultImage(), drawn("MusicPlaceholder")))
        << "the row shows the song artwork until the album's own comes";

    auto preview = pf::dynamicCast<GXMetadataPreviewControl>(MusicController::previewForAlbum(night, nullptr));
    ASSERT_TRUE(preview);
    // The default cover is checked on both sides of the delay: absent straight after the preview
    // is made, present once the harness has moved one second on. The row, by contrast, has its
    // default picture at once, and it is a different one, "MusicPlaceholder" where the preview
    // uses "Music".
    GXCoverArtImageLayer* cover = preview->coverArtLayer();
    EXPECT_FALSE(cover->image()) << "the default cover waits a moment for the album's own";
    ui().advance(1.0);
    ASSERT_TRUE(cover->image()) << "the album preview shows its default cover after a second";
    EXPECT_TRUE(shows(cover->image(), drawn("Music"))) << "the preview shows the song cover";

    // The bundle path and the cached strings belong to the whole process. Both are reset so that
    // later tests do not pick up the built resources, in particular those that expect localized
    // texts to come back as bare keys.
    pf::Bundle::setMainBundlePath("");
    purgeCachedLocalizedWQUData();
}
