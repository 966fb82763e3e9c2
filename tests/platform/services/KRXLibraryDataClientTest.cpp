/*
 * Checks how a library client answers data queries, using a small library of songs, a music video,
 * an audiobook and playlists that the fixture builds afresh for each test. A test builds a query
 * with a type, filters and perhaps a grouping property, passes it to run(), and reads status and
 * results from that same object. Completion arrives on the main queue, so run() turns the main
 * loop until the handler has fired. SetUp connects the client, and a query sent after
 * disconnecting fails.
 */
#include "platform/services/KRXLibraryDataClient.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataLibrary.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataQueryCompoundFilter.h"
#include "platform/services/KRXDataType.h"
#include "tests/platform/services/DataClientTestSupport.h"

#include <gtest/gtest.h>

namespace {

pf::Value song(const char* name, const char* album, int64_t albumID, const char* artist,
               const char* genre) {
    return pf::Value::dictionary({{kKRXDataPropertyName, name},
                                  {kKRXDataPropertyMediaType, kKRXDataTypeSong},
                                  {kKRXDataPropertyCollectionName, album},
                                  {kKRXDataPropertyAlbumIDForItem, albumID},
                                  {kKRXDataPropertyArtistName, artist},
                                  {kKRXDataPropertyGenre, genre}});
}

pf::Value other(const char* name, const pf::Ref<KRXDataType>& kind, const char* artist) {
    return pf::Value::dictionary({{kKRXDataPropertyName, name},
                                  {kKRXDataPropertyMediaType, kind},
                                  {kKRXDataPropertyArtistName, artist}});
}

pf::Ref<KRXDataQueryFilter> filter(const char* property, int32_t op, pf::Value value) {
    return KRXDataQueryFilter::filterWithPropertyOpValue(property, op, std::move(value));
}

class KRXLibraryDataClientTest : public testing::Test {
protected:
    void SetUp() override {
        library = pf::make<KRXDataLibrary>();
        // Insertion order is Lost, Hello, Blue, Zebra, which is neither alphabetical nor the
        // playlist's order, so a result in the wrong order can't pass by luck.
        lost = library->addItem(song("Lost", "Night", 100, "Ada", "Rock"));
        hello = library->addItem(song("Hello", "Day", 200, "Bo", "Pop"));
        library->addItem(song("Blue", "Night", 100, "Ada", "Rock"));
        library->addItem(song("Zebra", "Day", 200, "Bo", "Pop"));
        clip = library->addItem(other("Clip", kKRXDataTypeMusicVideo, "Cy"));
        book = library->addItem(other("Chapter One", kKRXDataTypeAudioBook, "Di"));
        // addPlaylist takes item IDs, so the items have to be added first. Road lists Hello before
        // Lost, the reverse of their order in the library.
        road = library->addPlaylist(pf::Value::dictionary({{kKRXDataPropertyName, "Road"}}),
                                    {hello, lost});
        library->addPlaylist(pf::Value::dictionary({{kKRXDataPropertyName, "Videos"}}), {clip});
        library->addPlaylist(pf::Value::dictionary({{kKRXDataPropertyName, "Books"}}), {book});
        client = pf::make<KRXLibraryDataClient>("Den", kKRXDataClientTypeSharedLibrary, library);
        client->connect();
    }

    // Returns the query it was given so that calls can be nested in an expression. The handler has
    // to run for failed queries too: the failure test comes through here and checks done as well.
    pf::Ref<KRXDataQuery> run(pf::Ref<KRXDataQuery> query) {
        bool done = false;
        client->submitDataQueryPriorityWithCompletionQueueCompletionHandler(
            query, 1, pf::DispatchQueue::main(), [&] { done = true; });
        krxtest::runMainLoopUntil([&] { return done; });
        EXPECT_TRUE(done);
        return query;
    }

    // Reads through KRXDataObject, so the same helper serves items and collections. The local copy
    // keeps the array alive while the loop walks it.
    static std::vector<std::string> names(const KRXDataQuery& query) {
        std::vector<std::string> found;
        pf::Value results = query.results();
        for (const auto& result : results.arrayValue()) {
            found.push_back(result.objectValueAs<KRXDataObject>()
                                ->valueForProperty(kKRXDataPropertyName)
                                .stringValue());
        }
        return found;
    }

    pf::Ref<KRXDataLibrary> library;
    pf::Ref<KRXLibraryDataClient> client;
    int64_t lost = 0, hello = 0, clip = 0, book = 0, road = 0;
};

}  // namespace

// Sorted by name the songs are Blue, Hello, Lost, Zebra. Taking two after sorting gives Blue,
// Hello one way and Zebra, Lost the other; cutting before sorting would keep Lost and Hello, the
// first two added, and fail both rounds.
TEST_F(KRXLibraryDataClientTest, SortsByTheGroupingPropertyAndCutsTheRange) {
    for (int32_t direction : {1, 0}) {
        auto query = pf::make<KRXDataQuery>(kKRXDataQueryTypeItems);
        query->addDataQueryFilter(filter(kKRXDataPropertyMediaType, 0, kKRXDataTypeSong));
        query->setGroupingProperty(kKRXDataPropertyName);
        query->setGroupingDirection(direction);
        query->setRange(KRXDataQueryMakeRange(0, 2));
        run(query);
        EXPECT_EQ(query->status(), kKRXDataQueryStatusFinished);
        std::vector<std::string> expected = direction == 1
                                                ? std::vector<std::string>{"Blue", "Hello"}
                                                : std::vector<std::string>{"Zebra", "Lost"};
        EXPECT_EQ(names(*query), expected);
    }
}

// Both added tracks must fold into a single artist entry that carries the placeholder name, counts
// 2 items and comes after the named artists.
TEST_F(KRXLibraryDataClientTest, SongsWithAnEmptyArtistNameMakeOneUnknownArtist) {
    library->addItem(other("Track 01", kKRXDataTypeSong, ""));
    library->addItem(other("Track 02", kKRXDataTypeSong, ""));
    auto artists = run(pf::make<KRXDataQuery>(kKRXDataQueryTypeArtists));
    EXPECT_EQ(names(*artists), (std::vector<std::string>{"Ada", "Bo", "Cy", "Di", kKRXDataUnknownArtistName}));
    auto unknown = artists->results().arrayValue().back().objectValueAs<KRXDataCollection>();
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->valueForProperty(kKRXDataPropertyCollectionItemCount).intValue(), 2);
    // The songs keep their empty name: that is what finds them.
    auto songs = pf::make<KRXDataQuery>(kKRXDataQueryTypeItems);
    songs->addDataQueryFilter(filter(kKRXDataPropertyArtistName, 0, pf::Value(std::string())));
    songs->setGroupingProperty(kKRXDataPropertyName);
    run(songs);
    EXPECT_EQ(names(*songs), (std::vector<std::string>{"Track 01", "Track 02"}));
}

TEST_F(KRXLibraryDataClientTest, FiltersOfEveryKind) {
    struct Case {
        const char* label;
        int32_t type;
        std::vector<pf::Ref<KRXDataQueryFilter>> filters;
        std::vector<std::string> expected;
    };
    auto songsOrVideos = pf::make<KRXDataQueryCompoundFilter>(
        std::vector<pf::Ref<KRXDataQueryFilter>>{
            filter(kKRXDataPropertyMediaType, 0, kKRXDataTypeSong),
            filter(kKRXDataPropertyMediaType, 0, kKRXDataTypeMusicVideo)},
        kKRXDataQueryCompoundFilterOpAny);
    // Some rows hold rules that are easy to miss. Clip and Chapter One have no genre, yet pass the
    // differs filter. No item is stored as kKRXDataTypeVideo, so Clip is found because that type
    // also covers music videos. Road is the one playlist with songs in it. Ada's two songs share
    // album 100, so Night is listed once.
    const Case cases[] = {
        {"any of song, music video", 1, {songsOrVideos}, {"Blue", "Clip", "Hello", "Lost", "Zebra"}},
        {"contains ignoring case", 1, {filter(kKRXDataPropertyName, 6, "lo")}, {"Hello", "Lost"}},
        {"starts with", 1, {filter(kKRXDataPropertyName, 8, "ch")}, {"Chapter One"}},
        {"differs", 1, {filter(kKRXDataPropertyGenre, 1, "Rock")},
         {"Chapter One", "Clip", "Hello", "Zebra"}},
        {"video stands for music videos", 1, {filter(kKRXDataPropertyMediaType, 10, kKRXDataTypeVideo)},
         {"Clip"}},
        {"playlists holding songs", 4, {filter(kKRXDataPropertyMediaType, 10, kKRXDataTypeSong)},
         {"Road"}},
        {"albums of an artist", 2, {filter(kKRXDataPropertyArtistName, 0, "Ada")}, {"Night"}},
        {"artists with songs", 3, {filter(kKRXDataPropertyMediaType, 0, kKRXDataTypeSong)},
         {"Ada", "Bo"}},
        {"genres by their own name", 5, {filter(kKRXDataPropertyName, 9, "op")}, {"Pop"}},
        {"an album's songs", 1, {filter(kKRXDataPropertyAlbumIDForItem, 0, 200)}, {"Hello", "Zebra"}},
    };
    for (const auto& c : cases) {
        auto query = pf::make<KRXDataQuery>(c.type);
        for (const auto& f : c.filters) query->addDataQueryFilter(f);
        // No direction is set, and the expected lists are alphabetical whatever the query type.
        query->setGroupingProperty(kKRXDataPropertyName);
        run(query);
        EXPECT_EQ(query->status(), kKRXDataQueryStatusFinished) << c.label;
        EXPECT_EQ(names(*query), c.expected) << c.label;
    }
}

// With no grouping property, the playlist filter returns items as the playlist lists them, Hello
// then Lost.
TEST_F(KRXLibraryDataClientTest, PlaylistItemsComeInPlaylistOrderAndObjectsKeepTheirIdentity) {
    auto query = pf::make<KRXDataQuery>(kKRXDataQueryTypeItems);
    query->addDataQueryFilter(filter(kKRXDataPropertyPlaylistID, 0, road));
    run(query);
    EXPECT_EQ(names(*query), (std::vector<std::string>{"Hello", "Lost"}));

    auto again = run(pf::make<KRXDataQuery>(kKRXDataQueryTypeItems));
    // Hello is at index 0 of the playlist but index 1 of the whole library. Both queries must hand
    // out the same object; the comparison is by pointer, so an equal copy would fail.
    auto first = query->results()[0].objectValueAs<KRXDataItem>();
    EXPECT_EQ(again->results()[1].objectValue().get(), first.get());
    EXPECT_EQ(first->dataClient(), client);

    // Albums come back as Day, Night although a Night song was added first, hence index 1. The
    // count of 2 stands for Lost and Blue, both by Ada.
    auto albums = run(pf::make<KRXDataQuery>(kKRXDataQueryTypeCollections));
    auto night = albums->results()[1].objectValueAs<KRXDataCollection>();
    EXPECT_EQ(night->valueForProperty(kKRXDataPropertyName), pf::Value("Night"));
    EXPECT_EQ(night->valueForProperty(kKRXDataPropertyCollectionItemCount), pf::Value(2));
    EXPECT_EQ(night->valueForProperty(kKRXDataPropertyArtistName), pf::Value("Ada"));
}

// Type 12 is refused while the client is still connected, so that failure is due to the type
// alone; the disconnect then makes an otherwise valid items query fail with no results.
TEST_F(KRXLibraryDataClientTest, FailsWhenNotConnectedOrTheTypeIsNotALibraryQuery) {
    auto photos = run(pf::make<KRXDataQuery>(12));
    EXPECT_EQ(photos->status(), kKRXDataQueryStatusFailed);
    client->disconnect();
    auto items = run(pf::make<KRXDataQuery>(kKRXDataQueryTypeItems));
    EXPECT_EQ(items->status(), kKRXDataQueryStatusFailed);
    EXPECT_EQ(items->results().count(), 0u);
}

// The removal happens after connect(), so the client can't answer from a snapshot taken then. Road
// was made as Hello, Lost and must shrink with the library.
TEST_F(KRXLibraryDataClientTest, SeesLibraryChanges) {
    ASSERT_TRUE(library->removeItem(lost));
    auto query = pf::make<KRXDataQuery>(kKRXDataQueryTypeItems);
    query->addDataQueryFilter(filter(kKRXDataPropertyPlaylistID, 0, road));
    run(query);
    EXPECT_EQ(names(*query), std::vector<std::string>{"Hello"});
}
