/*
 * Checks how a photo client turns a computer's photo database into collections and items, and how
 * its requests, answers and waiting queries fit together. Some tests run the real chain: a library
 * client connects first, the photo client after it, and a media core context answers the query.
 * Others have no media core, so they watch the client's request notifications and post the answers
 * themselves. Handlers are queued on the main queue, so the tests run the main loop before they
 * read a query's handler count. A counting service tracks parsed and freed libraries, which shows
 * who still holds a database.
 */
#include "sharing/library/VQLumoraPhotoDataClient.h"

#include "mediacore/library/LMLibraryServices.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileSystem.h"
#include "platform/services/KRXDataLibrary.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataQueryFilter.h"
#include "platform/services/KRXDataServer.h"
#include "platform/services/KRXDataType.h"
#include "platform/services/KRXLNSDataClient.h"
#include "platform/services/KRXLNSLibraryDirectory.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "settings/store/KRXDefaultPhotos.h"
#include "settings/store/KRXSettingsFacade.h"
#include "sharing/library/VQLumoraContext.h"
#include "sharing/library/VQLumoraNotifications.h"
#include "sharing/library/VQLumoraPhotoCollection.h"
#include "sharing/library/VQLumoraPhotoDatabase.h"
#include "sharing/library/VQLumoraPhotoItem.h"
#include "tests/mediacore/library/PhotoDatabaseWriter.h"
#include "tests/sharing/RunningBox.h"
#include "tests/sharing/SharingTestSupport.h"
#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Photo libraries parsed by the media core's own parser, counted as they are made and freed.
class CountingPhotoServices final : public LMLibraryServices {
public:
    // Installs itself for the whole process. Tests declare it before the objects that hold
    // databases, so it is destroyed after them and still counts their disposals.
    CountingPhotoServices() { LMSetLibraryServices(this); }
    ~CountingPhotoServices() override { LMSetLibraryServices(nullptr); }
    OSStatus photoLibraryCreateFromData(const pf::Value& data, LMPhotoLibrary** out) override {
        OSStatus status = LMLibraryServices::photoLibraryCreateFromData(data, out);
        // Only a parse that succeeded and gave a library is counted, so made and disposed can be
        // compared.
        if (status == 0 && *out) ++made;
        return status;
    }
    void photoLibraryDispose(LMPhotoLibrary* library) override {
        ++disposed;
        LMLibraryServices::photoLibraryDispose(library);
    }
    int made = 0, disposed = 0;
};

// Dated photos with faces, one video, and an album of every kind, one of them empty. Image 7's
// artwork revision is 3.
pf::Bytes fixtureBytes() {
    photofixture::Database db;
    photofixture::Image seven;
    seven.id = 7;
    seven.created = 3786825600u;  // 2023-12-31 00:00:00 UTC
    // The first number is the face's album, and the last four are the rectangle as X, Y, width and
    // height. They are exact binary fractions, so the test can compare them for equality after the
    // conversion from float.
    seven.faces.push_back({5, 1, 0.25f, 0.5f, 0.125f, 0.25f});
    seven.faces.push_back({6, 2, 0.75f, 0.125f, 0.0625f, 0.0625f});
    photofixture::Image eight;
    // Neither date, faces nor duration: this image shows what an item reports when the database
    // has nothing to say.
    eight.id = 8;
    photofixture::Image nine;
    nine.id = 9;
    nine.created = 3786825660u;
    nine.duration = 4;
    db.images = {seven, eight, nine};
    // An album is its ID, kind, key photo, name and images. Here the key photo 7 is listed second,
    // so a client that simply took the first image would name 9 as the primary item.
    db.albums.push_back({100, 2, 7, "Summer", {9, 7}});
    // A key photo of 0 means none is set, so the first image, 7, has to stand in.
    db.albums.push_back({101, 1, 0, "Library", {7, 8, 9}});
    db.albums.push_back({102, 12, 0, "Harbour", {8}});
    db.albums.push_back({103, 15, 0, "Anna", {7}});
    db.albums.push_back({104, 2, 0, "Empty", {}});
    // Written last but of the same kind as "Summer": grouped results must move it up to second
    // place, ungrouped ones leave it at the end.
    db.albums.push_back({105, 2, 8, "Winter", {8}});
    std::vector<uint8_t> bytes = photofixture::write(db);
    // Image 7 is written first, so the first record found is its own. The patched 3 appears in its
    // identifier "7_3", while image 8 keeps 0 and becomes "8_0".
    photofixture::patch32(bytes, photofixture::find(bytes, "mhii", 0) + 44, 3);
    return bytes;
}

pf::Ref<VQLumoraPhotoDatabase> parsedFixture() {
    LMPhotoLibrary* library = nullptr;
    EXPECT_EQ(LMPhotoLibraryCreateFromData(pf::Value(fixtureBytes()), &library), 0);
    // The database object takes over the parsed library, so releasing the last reference to it is
    // what raises the disposed count.
    return pf::make<VQLumoraPhotoDatabase>(library);
}

// A submitted query and how often its handler ran.
struct Submitted {
    pf::Ref<KRXDataQuery> query;
    // Shared with the handler, so the handler can still run and count after this struct has been
    // cleared or replaced.
    std::shared_ptr<int> handled = std::make_shared<int>(0);
};

// No album ID asks for the whole library. The handler goes to the main queue, so its count stays 0
// until the main loop runs, even when the query's status has already changed.
Submitted submit(const pf::Ref<KRXDataClient>& client, int32_t type, std::optional<pf::Value> albumID = std::nullopt,
                 bool grouped = true) {
    Submitted s{pf::make<KRXDataQuery>(type)};
    if (albumID) s.query->addDataQueryFilter(KRXDataQueryFilter::filterWithPropertyOpValue(kKRXDataPropertyID, 0, *albumID));
    if (grouped) s.query->setGroupingProperty(kKRXDataPropertyCollectionType);
    // The handler captures this copy of the pointer and not the struct, which is a local that is
    // about to be returned.
    auto handled = s.handled;
    client->submitDataQueryPriorityWithCompletionQueueCompletionHandler(s.query, 1, pf::DispatchQueue::main(),
                                                                       [handled] { ++*handled; });
    return s;
}

void pump() {
    // Several passes, because work run in one may queue more for the next. They also give a
    // handler that wrongly runs twice the chance to show it. Results that come from another thread
    // need pumpUntil instead.
    for (int i = 0; i < 10; ++i) pf::RunLoop::main()->runOnce(0);
}

// Two forms are used. A client as the object and no user info reports that client's failure; a
// null object with the client under its key in the user info is a real answer, with or without a
// database.
void answer(pf::Object* object, pf::Value userInfo = {}) {
    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(GXNewPhotoDatabaseAvailable, object,
                                                                                std::move(userInfo));
}

// Keeps the order of the results, since the tests compare the order of the collections as well as
// their IDs.
std::vector<std::string> collectionIDs(const pf::Value& results) {
    std::vector<std::string> ids;
    for (const auto& c : results.arrayValue())
        ids.push_back(c.objectValueAs<KRXDataObject>()->valueForProperty(kKRXDataPropertyID).stringValue());
    return ids;
}

pf::Ref<KRXDataObject> objectAt(const pf::Value& array, size_t i) {
    return array.arrayValue().at(i).objectValueAs<KRXDataObject>();
}

// A computer on a library server: its Lanshare library client over an in-memory library, and its
// photo client.
struct Computer {
    // The link between the parts: the directory finds the library and its endpoint by this number,
    // and the library client is made with the same one.
    static constexpr uint64_t kMachineID = 0x5150;
    pf::Ref<KRXDataLibrary> library = pf::make<KRXDataLibrary>();
    pf::Ref<KRXDataServer> server = pf::make<KRXDataServer>("Study", pf::Value("study"), kKRXDataServerTypeLibrary);
    pf::Ref<KRXLNSDataClient> lanshare = pf::make<KRXLNSDataClient>("Study", 2, kMachineID);
    pf::Ref<VQLumoraPhotoDataClient> photos = VQLumoraPhotoDataClient::lumoraPhotoDataClientWithName("Study");
    Computer() {
        auto directory = KRXLNSLibraryDirectory::sharedInstance();
        // The directory is filled before the clients are registered, so a client that connects can
        // find its library and address.
        directory->setLibraryForMachineID(library, kMachineID);
        directory->setEndpointForMachineID("127.0.0.1", 3689, kMachineID);
        KRXDataServer::addServer(server);
        server->registerDataClient(lanshare);
        server->registerDataClient(photos);
    }
    ~Computer() {
        // The server list and the directory are shared by the process, so the computer takes
        // itself out of both when it goes.
        KRXDataServer::removeServer(server);
        KRXLNSLibraryDirectory::sharedInstance()->setLibraryForMachineID(nullptr, kMachineID);
    }
};

// The media core's handle, made once in the case's own process.
class PhotoClientThroughLanshare : public testing::Test {
protected:
    void makeMediaCore() {
        // A bundle with a version is written into the test's own directory and made the main
        // bundle before the context is first asked for. In the other order the context would start
        // without it.
        std::string bundle = root.pathFor("bundle");
        ASSERT_TRUE(pf::createDirectory(bundle, true));
        std::ofstream(bundle + "/Info.plist")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>PFBundleVersion</key>"
               "<string>7.1.0</string></dict></plist>\n";
        pf::Bundle::setMainBundlePath(bundle);
        ASSERT_NE(VQLumoraContext::lumoraContext(), nullptr);
    }
    // The path is a setting of the process and points into the test's directory, so it must not
    // outlast the test.
    ~PhotoClientThroughLanshare() override { pf::Bundle::setMainBundlePath(""); }
    vtest::TestRoot root;
    shtest::DeviceDouble device{"Living Room"};
};

}  // namespace

TEST_F(PhotoClientThroughLanshare, TheComputersDatabaseBecomesCollectionsAndItems) {
    // The context and the bundle path belong to the whole process, so the body runs only in one of
    // its own.
    if (!shtest::inFreshProcess()) return;
    makeMediaCore();
    CountingPhotoServices services;
    Computer computer;
    // Placed in the library before anything connects, so the queries below have a database to
    // fetch.
    computer.library->setPhotoDatabase(fixtureBytes());
    // The photo client waits for the library client of its computer.
    computer.photos->connect();
    EXPECT_EQ(computer.photos->status(), kKRXDataClientStatusFailed);
    computer.photos->disconnect();
    // The order that works: library client first, then the photo client. The failed attempt is
    // disconnected before it is tried again.
    computer.lanshare->connect();
    computer.photos->connect();
    ASSERT_EQ(computer.photos->status(), kKRXDataClientStatusConnected);

    // Grouped by type (string order, ties in database order); the empty album gives nothing.
    Submitted grouped = submit(computer.photos, kKRXDataQueryTypeCollections);
    ASSERT_TRUE(shtest::RunningBox::pumpUntil([&] { return *grouped.handled > 0; }));
    // The wait above ends at the first run of the handler; these extra passes would let a second
    // one show up as a count of 2.
    pump();
    EXPECT_EQ(*grouped.handled, 1);
    EXPECT_EQ(grouped.query->status(), kKRXDataQueryStatusFinished);
    pf::Value results = grouped.query->results();
    // Album 104 is missing because it is empty. The indexes used below follow from this order: 0
    // is "Summer", 1 "Winter", 2 "Library", 3 "Harbour" and 4 "Anna".
    EXPECT_EQ(collectionIDs(results), (std::vector<std::string>{"100", "105", "101", "102", "103"}));
    EXPECT_EQ(services.made, 1);

    struct CollectionCase {
        size_t index;
        const char* name;
        int64_t count;
        const char* type;
        const char* primaryID;
    };
    // The primary ID is the image number and its artwork revision joined by an underscore, and it
    // serves as the artwork identifier too. "Summer" gets "7_3" from its key photo although image
    // 9 comes first in it.
    const CollectionCase collectionCases[] = {
        {0, "Summer", 2, kKRXDataPropertyCollectionTypePhotoAlbum, "7_3"},
        {2, "Library", 3, kKRXDataPropertyCollectionTypePhotoAll, "7_3"},  // no key photo: the first
        {3, "Harbour", 1, kKRXDataPropertyCollectionTypePhotoEvent, "8_0"},
        {4, "Anna", 1, kKRXDataPropertyCollectionTypePhotoFaces, "7_3"},
    };
    for (const auto& c : collectionCases) {
        SCOPED_TRACE(c.name);
        auto collection = objectAt(results, c.index);
        EXPECT_EQ(collection->valueForProperty(kKRXDataPropertyName).stringValue(), c.name);
        EXPECT_EQ(collection->valueForProperty(kKRXDataPropertyCollectionCount).intValue(), c.count);
        EXPECT_EQ(collection->valueForProperty(kKRXDataPropertyCollectionType).stringValue(), c.type);
        EXPECT_EQ(collection->valueForProperty(kKRXDataPropertyCollectionPrimaryItemID).stringValue(), c.primaryID);
        EXPECT_EQ(collection->valueForProperty(kKRXDataPropertyArtworkIdentifier).stringValue(), c.primaryID);
        EXPECT_EQ(collection->valueForProperty(kKRXDataPropertyCollectionPrimaryItem).objectValueAs<KRXDataObject>()
                      ->valueForProperty(kKRXDataPropertyID).stringValue(),
                  c.primaryID);
        EXPECT_EQ(collection->valueForProperty(kKRXDataPropertyMediaType).objectValue().get(), kKRXDataTypePhoto.get());
        EXPECT_TRUE(collection->valueForProperty(kKRXDataPropertyContext).objectValue());
        EXPECT_TRUE(collection->valueForProperty(kKRXDataPropertyImageManager).objectValue());
        // Pictures come through the image manager, so the client gives an empty URL for a
        // collection, as it does for an item further down.
        EXPECT_EQ(computer.photos->imageURLWithAssetSizeCrop(collection, {100, 100}, false), "");
    }
    // One item per image, shared by the albums that hold it.
    pf::Value library = objectAt(results, 2)->valueForProperty(kKRXDataPropertyCollectionMediaItems);
    pf::Value summer = objectAt(results, 0)->valueForProperty(kKRXDataPropertyCollectionMediaItems);
    ASSERT_EQ(library.arrayValue().size(), 3u);
    // "Summer" lists 9 and then 7, "Library" starts with 7. The pointers are compared, so two
    // equal copies of the item would not pass.
    EXPECT_EQ(objectAt(summer, 1).get(), objectAt(library, 0).get());

    auto seven = objectAt(library, 0), eight = objectAt(library, 1), nine = objectAt(library, 2);
    EXPECT_EQ(seven->valueForProperty(kKRXDataPropertyPhotoRecordID).stringValue(), "7");
    // The database counts seconds from 1904 and the item from 1970, which are 2082844800 seconds
    // apart: 3786825600 less that is 1703980800.
    EXPECT_EQ(seven->valueForProperty(kKRXDataPropertyDateCreated).dateValue(),
              pf::Date::dateWithTimeIntervalSince1970(1703980800));
    EXPECT_TRUE(eight->valueForProperty(kKRXDataPropertyDateCreated).isNull());
    pf::Value faces = seven->valueForProperty(kKRXDataPropertyFaces);
    ASSERT_EQ(faces.arrayValue().size(), 2u);
    EXPECT_EQ(faces.arrayValue()[0][kKRXDataPropertyFaceAlbumID].intValue(), 5);
    EXPECT_EQ(faces.arrayValue()[1][kKRXDataPropertyFaceAlbumID].intValue(), 6);
    EXPECT_EQ(faces.arrayValue()[0][kKRXDataPropertyFaceRect],
              pf::Value::dictionary({{"X", 0.25}, {"Y", 0.5}, {"Width", 0.125}, {"Height", 0.25}}));
    // No faces gives an empty array, not null, so a reader can loop over it without a check. A
    // missing date, by contrast, is null.
    EXPECT_TRUE(eight->valueForProperty(kKRXDataPropertyFaces).isArray());
    EXPECT_TRUE(eight->valueForProperty(kKRXDataPropertyFaces).arrayValue().empty());
    // A duration makes a movie, played from the computer; a photo has neither.
    EXPECT_EQ(nine->valueForProperty(kKRXDataPropertyMediaType).objectValue().get(), kKRXDataTypeMovie.get());
    // The library client builds the address. The next check pins its form: the endpoint set in the
    // directory, followed by the number of the item.
    EXPECT_EQ(nine->valueForProperty(kKRXDataPropertyMediaItemPlaybackURL).stringValue(),
              computer.lanshare->playbackURLWithItemID(9));
    EXPECT_EQ(computer.lanshare->playbackURLWithItemID(9), "http://127.0.0.1:3689/databases/1/items/9");
    EXPECT_EQ(nine->valueForProperty(kKRXDataPropertyDuration).intValue(), 4);
    EXPECT_EQ(eight->valueForProperty(kKRXDataPropertyMediaType).objectValue().get(), kKRXDataTypePhoto.get());
    EXPECT_TRUE(eight->valueForProperty(kKRXDataPropertyMediaItemPlaybackURL).isNull());
    EXPECT_TRUE(eight->valueForProperty(kKRXDataPropertyDuration).isNull());
    EXPECT_TRUE(eight->valueForProperty(kKRXDataPropertyGenre).isNull());
    EXPECT_TRUE(eight->valueForProperty(kKRXDataPropertyImageManager).objectValue());
    EXPECT_EQ(computer.photos->imageURLWithAssetSizeCrop(eight, {100, 100}, false), "");

    // The photos of one collection come at once.
    Submitted items{pf::make<KRXDataQuery>(kKRXDataQueryTypeItems)};
    items.query->setObjectForKey(results.arrayValue()[0], "collection");
    // Queue and handler are both null and no loop is run afterwards: the photos are already in the
    // collection, so the query must be finished when this returns.
    computer.photos->submitDataQueryPriorityWithCompletionQueueCompletionHandler(items.query, 1, nullptr, nullptr);
    EXPECT_EQ(items.query->status(), kKRXDataQueryStatusFinished);
    EXPECT_EQ(items.query->results(), summer);

    // Without grouping the database's order stays; the second database is a new one.
    Submitted plain = submit(computer.photos, kKRXDataQueryTypeCollections, std::nullopt, false);
    ASSERT_TRUE(shtest::RunningBox::pumpUntil([&] { return *plain.handled > 0; }));
    // The order in which the albums were written, with 105 at the end. The empty album 104 is left
    // out here as well.
    EXPECT_EQ(collectionIDs(plain.query->results()), (std::vector<std::string>{"100", "101", "102", "103", "105"}));
    // The client does not keep the first database for later queries, so two queries mean two
    // parses.
    EXPECT_EQ(services.made, 2);

    // Whoever holds a collection or an item holds its database.
    plain = {};
    pump();
    EXPECT_EQ(services.disposed, 1);
    // These go while the library array and the movie item stay. As long as items from the first
    // database remain, it must not be freed, even with its collections and queries gone.
    results = {};
    grouped = {};
    items = {};
    summer = {};
    faces = {};
    seven = eight = nullptr;
    EXPECT_EQ(services.disposed, 1);
    library = {};
    nine = nullptr;
    pump();
    EXPECT_EQ(services.disposed, 2);
}

TEST_F(PhotoClientThroughLanshare, AComputerWithoutPhotosOrLibraryFailsTheQueryOnce) {
    if (!shtest::inFreshProcess()) return;
    makeMediaCore();
    Computer computer;  // its library holds no photo database
    computer.lanshare->connect();
    computer.photos->connect();
    ASSERT_EQ(computer.photos->status(), kKRXDataClientStatusConnected);
    Submitted none = submit(computer.photos, kKRXDataQueryTypeCollections);
    ASSERT_TRUE(shtest::RunningBox::pumpUntil([&] { return *none.handled > 0; }));
    // A computer without photos is a failure, not a finished query with an empty result.
    EXPECT_EQ(none.query->status(), kKRXDataQueryStatusFailed);

    // The library client gone: the answer comes at once, and only to this computer's client.
    auto other = VQLumoraPhotoDataClient::lumoraPhotoDataClientWithName("Other");
    // This client belongs to no server and connects all the same. Its query stays open, so it
    // would reveal a failure meant for someone else.
    other->connect();
    Submitted waiting = submit(other, kKRXDataQueryTypeCollections);
    // Only the library client goes. The photo client is not disconnected, so its next query is
    // still asked and then refused.
    computer.lanshare->disconnect();
    Submitted refused = submit(computer.photos, kKRXDataQueryTypeCollections);
    pump();
    EXPECT_EQ(*refused.handled, 1);
    EXPECT_EQ(refused.query->status(), kKRXDataQueryStatusFailed);
    EXPECT_EQ(*waiting.handled, 0);
    // Disconnecting ends the client's own waiting query, which therefore runs its handler once
    // even though no answer came.
    other->disconnect();
    pump();
    EXPECT_EQ(*waiting.handled, 1);
    // Checked again at the end: the later failures must not run the handler of a query that is
    // already done.
    EXPECT_EQ(*none.handled, 1);
}

// Requests and answers, with no media core to answer: the test posts the answers itself.
TEST(VQLumoraPhotoDataClient, RequestsAndAnswersAreMatchedAndEveryHandlerRunsOnce) {
    CountingPhotoServices services;
    // Records the requests the client sends out. With no media core in this test nobody reacts to
    // them, so a query waits until the test answers.
    shtest::NotificationLog requests({VQLumoraPhotoClientPhotoDBRequestedNotifiation});
    auto client = VQLumoraPhotoDataClient::lumoraPhotoDataClientWithName("Study");
    client->connect();  // without a server nothing needs checking
    ASSERT_EQ(client->status(), kKRXDataClientStatusConnected);

    // One album: at most 750 of its photos, shuffled.
    Submitted album = submit(client, kKRXDataQueryTypeCollections, pf::Value("12"));
    ASSERT_EQ(requests.entries().size(), 1u);
    EXPECT_EQ(requests.entries()[0].object.get(), client.get());
    // The filter held the text "12" but the request carries the number 12. The whole dictionary is
    // compared, so an additional key would fail the test too.
    EXPECT_EQ(requests.entries()[0].userInfo,
              pf::Value::dictionary({{VQLumoraPhotoClientPhotoDBRequestedClientKey, pf::Value(client)},
                                     {VQLumoraPhotoClientPhotoDBRequestedAlbumID, 12},
                                     {VQLumoraPhotoClientPhotoDBRequestedMaxPhotoCountKey, 750},
                                     {VQLumoraPhotoClientPhotoDBRequestedSortOrder, kKRXDataPropertyPhotoShuffle}}));
    EXPECT_TRUE(album.query->objectForKey("MetadataFullLibraryQuery").isNull());

    // A second query for the same album replaces the first, which fails once; no second request.
    Submitted again = submit(client, kKRXDataQueryTypeCollections, pf::Value(int64_t(12)));
    pump();
    EXPECT_EQ(*album.handled, 1);
    EXPECT_EQ(album.query->status(), kKRXDataQueryStatusFailed);
    EXPECT_EQ(requests.entries().size(), 1u);

    // Another library's answers leave it waiting; its own failure ends it.
    auto other = VQLumoraPhotoDataClient::lumoraPhotoDataClientWithName("Other");
    // Three answers that must not end the query: another client's failure, another client's
    // database, and one that names no client at all.
    answer(other.get());
    answer(nullptr, pf::Value::dictionary({{GXPhotoDatabaseKey, pf::Value(parsedFixture())},
                                           {VQLumoraPhotoClientPhotoDBRequestedClientKey, pf::Value(other)}}));
    answer(nullptr);
    pump();
    EXPECT_EQ(*again.handled, 0);
    // The notification held the only reference to the database, so it is freed as soon as the
    // posting is over.
    EXPECT_EQ(services.disposed, 1);  // nobody took that database
    answer(client.get());
    pump();
    EXPECT_EQ(*again.handled, 1);
    EXPECT_EQ(again.query->status(), kKRXDataQueryStatusFailed);

    // The whole library: up to 20000 photos, the query marked. An answer with no database
    // succeeds without results.
    Submitted whole = submit(client, kKRXDataQueryTypeCollections);
    ASSERT_EQ(requests.entries().size(), 2u);
    // Without an album the request names neither an album nor a sort order, just the client and
    // the larger limit.
    EXPECT_EQ(requests.entries()[1].userInfo,
              pf::Value::dictionary({{VQLumoraPhotoClientPhotoDBRequestedClientKey, pf::Value(client)},
                                     {VQLumoraPhotoClientPhotoDBRequestedMaxPhotoCountKey, 20000}}));
    EXPECT_EQ(whole.query->objectForKey("MetadataFullLibraryQuery"), pf::Value(int64_t(1)));
    answer(nullptr, pf::Value::dictionary({{VQLumoraPhotoClientPhotoDBRequestedClientKey, pf::Value(client)}}));
    pump();
    EXPECT_EQ(*whole.handled, 1);
    EXPECT_EQ(whole.query->status(), kKRXDataQueryStatusFinished);
    EXPECT_TRUE(whole.query->results().arrayValue().empty());

    // An answer for the album asked first does not serve a later query for the whole library:
    // it is released and the library asked for.
    Submitted first = submit(client, kKRXDataQueryTypeCollections, pf::Value("12"));
    Submitted second = submit(client, kKRXDataQueryTypeCollections);
    // Two queries but only one new request: while an answer is outstanding, the second query takes
    // the first one's place without asking again.
    EXPECT_EQ(requests.entries().size(), 3u);
    // Held in a variable because the same database is posted twice. The client's release after the
    // first answer must not free it before the second.
    pf::Value ours = pf::Value::dictionary({{GXPhotoDatabaseKey, pf::Value(parsedFixture())},
                                            {VQLumoraPhotoClientPhotoDBRequestedClientKey, pf::Value(client)}});
    answer(nullptr, ours);
    pump();
    EXPECT_EQ(*first.handled, 1);
    // The answer belonged to album 12. The replacement wants the whole library, so it stays open
    // and causes the fourth request.
    EXPECT_EQ(*second.handled, 0);
    ASSERT_EQ(requests.entries().size(), 4u);
    EXPECT_TRUE(requests.entries()[3].userInfo[VQLumoraPhotoClientPhotoDBRequestedAlbumID].isNull());
    answer(nullptr, ours);
    pump();
    // Drops the test's own reference, so the results of the second query are what keeps this
    // database alive.
    ours = {};
    EXPECT_EQ(*second.handled, 1);
    EXPECT_EQ(collectionIDs(second.query->results()), (std::vector<std::string>{"100", "105", "101", "102", "103"}));
    // A database with nothing waiting is released.
    answer(nullptr, pf::Value::dictionary({{GXPhotoDatabaseKey, pf::Value(parsedFixture())},
                                           {VQLumoraPhotoClientPhotoDBRequestedClientKey, pf::Value(client)}}));
    EXPECT_EQ(services.disposed, 2);  // the first and this one; the answered one is held by its results

    // Types it does not answer, and a non-number album, fail at once.
    Submitted artists = submit(client, kKRXDataQueryTypeArtists);
    // The text has to be a number as a whole. Reading just the leading digits would turn "12a"
    // into album 12 and send a request for it.
    Submitted badID = submit(client, kKRXDataQueryTypeCollections, pf::Value("12a"));
    pump();
    EXPECT_EQ(artists.query->status(), kKRXDataQueryStatusFailed);
    EXPECT_EQ(badID.query->status(), kKRXDataQueryStatusFailed);
    EXPECT_EQ(requests.entries().size(), 4u);

    // A query waiting at disconnect fails once; a client not connected fails at once.
    Submitted pending = submit(client, kKRXDataQueryTypeCollections);
    client->disconnect();
    pump();
    EXPECT_EQ(*pending.handled, 1);
    EXPECT_EQ(pending.query->status(), kKRXDataQueryStatusFailed);
    Submitted offline = submit(client, kKRXDataQueryTypeCollections);
    pump();
    EXPECT_EQ(*offline.handled, 1);
    EXPECT_EQ(offline.query->status(), kKRXDataQueryStatusFailed);
    // The query that waited at the disconnect made the fifth request; the one submitted while
    // offline sent none.
    EXPECT_EQ(requests.entries().size(), 5u);
    // An answer that arrives after the disconnect must not end the query a second time.
    answer(client.get());
    pump();
    EXPECT_EQ(*pending.handled, 1);
}

TEST(VQLumoraPhotoDataClient, AChangedDatabaseIsThisClientsDataUpdate) {
    auto client = VQLumoraPhotoDataClient::lumoraPhotoDataClientWithName("Study");
    shtest::NotificationLog updates({kKRXDataClientDataUpdateNotification});
    auto changed = [] {
        // Posted with no object and no user info, so the client cannot tell whose database changed
        // and reports the update in its own name.
        pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo("GXStreamedPhotoDatabaseChanged",
                                                                                    nullptr, {});
    };
    changed();  // not connected: not listening
    client->connect();
    changed();
    pump();
    // One entry from two changes: the client listens only from connect on, so the earlier change
    // left no trace.
    ASSERT_EQ(updates.entries().size(), 1u);
    EXPECT_EQ(updates.entries()[0].object.get(), client.get());
    EXPECT_EQ(updates.entries()[0].userInfo[kKRXDataClientDataUpdateClientType].intValue(), 4);
    EXPECT_TRUE(updates.entries()[0].userInfo[kKRXDataClientDataUpdateDataInfo].isNull());
    client->disconnect();
    changed();
    pump();
    // Still 1, so the disconnect also ended the listening.
    EXPECT_EQ(updates.entries().size(), 1u);
}

namespace {

// The built-in photos the settings fall back to, while it lives.
class DefaultPhotosDouble final : public KRXDefaultPhotos {
public:
    // Replaces the shared default photos for as long as the object lives. The test keeps one
    // instance for all its cases.
    DefaultPhotosDouble() { setShared(this); }
    ~DefaultPhotosDouble() override { setShared(nullptr); }
    int64_t unsetDefaultPhotosType() override { return 3; }
    // Only the type returned by unsetDefaultPhotosType gets the collection. Code that asked for a
    // different type would receive null and fail the comparison later.
    pf::Ref<pf::Object> zeltoDefaultPhotosCollection(int64_t type) override { return type == 3 ? collection : nullptr; }
    pf::Ref<pf::Object> collection = pf::make<pf::Object>();
};

}  // namespace

// A saver that copies its photos ahead from an album of this computer goes back to the default
// photos once the whole library shows the album is gone, and only then.
TEST(VQLumoraPhotoDataClient, AWholeLibraryWithoutTheSaversAlbumSendsTheSaverToTheDefaultPhotos) {
    if (!shtest::inFreshProcess()) return;
    vtest::TestRoot root;
    shtest::ScreenSaverPhotosDouble saver;
    DefaultPhotosDouble defaults;
    // The client below is registered with "Study" only; "Den" exists to own an archive that is
    // none of its business. With this server type the client connects without a library client
    // beside it.
    auto server = pf::make<KRXDataServer>("Study", pf::Value("study"), kKRXDataServerTypeOlderLibrary);
    auto otherServer = pf::make<KRXDataServer>("Den", pf::Value("den"), kKRXDataServerTypeOlderLibrary);
    const pf::Value archive = pf::Value::dictionary({{"KRXScreenSaverArchiverCollectionID", "100"}});

    // NoDatabase is an answer addressed to the client but carrying nothing, which finishes the
    // query. Failure has the client as its object and fails it.
    enum class Answer { Database, NoDatabase, Failure };
    struct Case {
        const char* what;
        bool prefetch;
        bool archiveOfThisServer;
        pf::Value archivedID;
        bool wholeLibrary;
        Answer answer;
        bool fallsBack;
    };
    // The fixture has albums 100 to 105, so "999" is the one that is gone. Album 104 is the
    // telling case: it is empty and gives no collection, yet the saver must stay, so the search
    // has to cover the database's albums and not the query's results. An answer without a database
    // counts as a library with no albums, while a failure proves nothing and changes nothing.
    const Case cases[] = {
        {"album gone", true, true, pf::Value("999"), true, Answer::Database, true},
        {"no database", true, true, pf::Value("100"), true, Answer::NoDatabase, true},
        {"no collection named", true, true, pf::Value(), true, Answer::Database, true},
        {"album there", true, true, pf::Value("100"), true, Answer::Database, false},
        {"album there, empty", true, true, pf::Value("104"), true, Answer::Database, false},
        {"album there as a number", true, true, pf::Value(int64_t(102)), true, Answer::Database, false},
        {"no prefetch", false, true, pf::Value("999"), true, Answer::Database, false},
        {"another computer's album", true, false, pf::Value("999"), true, Answer::Database, false},
        {"one album asked", true, true, pf::Value("999"), false, Answer::Database, false},
        {"failed answer", true, true, pf::Value("999"), true, Answer::Failure, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Written again for each case, so a case that sent the saver to the default photos does
        // not influence the next.
        sharedDorvanePreferences()->setObjectForKey(archive, "ScreenSaverPrefKey");
        saver.requiresPrefetch = c.prefetch;
        saver.archive = archive;
        saver.archivedServer = c.archiveOfThisServer ? server : otherServer;
        saver.archivedCollectionID = c.archivedID;
        // Made inside the loop, after the saver is set up, so it holds only the changes of this
        // case.
        shtest::NotificationLog changes({KRXSettingsFacadeScreenSaverArchiveChangedNotification});

        auto client = VQLumoraPhotoDataClient::lumoraPhotoDataClientWithName("Study");
        server->registerDataClient(client);
        client->connect();
        ASSERT_EQ(client->status(), kKRXDataClientStatusConnected);
        // Asking for one album shows nothing about the others, so even a missing "999" must not
        // move the saver then.
        Submitted query = submit(client, kKRXDataQueryTypeCollections,
                                 c.wholeLibrary ? std::nullopt : std::optional<pf::Value>(pf::Value("999")));
        pf::Value info = pf::Value::dictionary({{VQLumoraPhotoClientPhotoDBRequestedClientKey, pf::Value(client)}});
        // A new database each time, since the client may keep or release the one it is given.
        if (c.answer == Answer::Database) info.setObjectForKey(pf::Value(parsedFixture()), GXPhotoDatabaseKey);
        if (c.answer == Answer::Failure)
            answer(client.get());
        else
            answer(nullptr, info);
        pump();
        EXPECT_EQ(*query.handled, 1);
        EXPECT_EQ(query.query->status(),
                  c.answer == Answer::Failure ? kKRXDataQueryStatusFailed : kKRXDataQueryStatusFinished);
        // The count is also checked when no change is expected, so a needless switch fails the
        // case as well.
        ASSERT_EQ(changes.entries().size(), c.fallsBack ? 1u : 0u);
        if (c.fallsBack) {
            // Compared by identity: the saver must get the very object that the default photos
            // returned.
            EXPECT_EQ(changes.entries()[0].userInfo[KRXSettingsFacadeScreenSaverCollectionKey].objectValue().get(),
                      defaults.collection.get());
        }
        client->disconnect();
        // The server outlives the loop, so the client is taken off before the next case registers
        // its own.
        server->unregisterDataClient(client);
    }
}

// A client that goes while a collections query waits still ends it, once.
TEST(VQLumoraPhotoDataClient, AClientDestroyedWhileAQueryWaitsFailsItOnce) {
    auto client = VQLumoraPhotoDataClient::lumoraPhotoDataClientWithName("Study");
    client->connect();
    Submitted waiting = submit(client, kKRXDataQueryTypeCollections);
    pf::Weak<VQLumoraPhotoDataClient> weak(client);
    // Drops the test's only strong reference while the query is still open.
    client = nullptr;
    // If the waiting query or the posted request held the client strongly, it would still be alive
    // here and the destruction would not be tested.
    ASSERT_FALSE(weak.strongRef());
    // The handler runs now, after the client is gone, so ending the query must not depend on the
    // client still existing.
    pump();
    EXPECT_EQ(*waiting.handled, 1);
    EXPECT_EQ(waiting.query->status(), kKRXDataQueryStatusFailed);
}
