/*
 * Queries the client that serves the screen saver's cached images as photos, and checks the
 * objects that come back. Images are written through the screen-saver image manager, metadata
 * comes from a property list or a double, and a query joins the two into items or into one album
 * of those items. Other tests cover the client's factory and its place in the default server, and
 * how the saver resolves an archive naming a computer and an album. Managers, server and photo
 * interface are shared, so the fixture cleans up around each test.
 */
#include "sharing/library/VQCachedPhotoDataClient.h"

#include "media/images/GXImageManager.h"
#include "platform/base/Date.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataServer.h"
#include "platform/services/KRXDataType.h"
#include "platform/services/KRXImage.h"
#include "sharing/library/VQLumoraDataClientFactories.h"
#include "system/screensaver/KRXScreenSaverManager.h"
#include "system/screensaver/KRXScreenSaverCachedPhotos.h"
#include "tests/sharing/SharingTestSupport.h"
#include "tests/support/net/MainLoopWait.h"
#include "tests/support/TestImages.h"
#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// The screen saver's image cache in a box root of its own, with the saver's own metadata reader.
class VQCachedPhotoDataClientTest : public testing::Test {
protected:
    // `root` is built before this body runs, so managers asked for after the reset belong to this
    // test's folder. installShared provides the interface that the last test gets from shared().
    VQCachedPhotoDataClientTest() {
        GXImageManager::_resetSharedManagersForTesting();
        KRXScreenSaverCachedPhotos::installShared();
    }
    ~VQCachedPhotoDataClientTest() override {
        // The client made in the factory test stays registered in the default server; left there,
        // it would break that test's first assertion when tests are repeated in one process.
        if (auto client = KRXDataServer::defaultServer()->dataClientOfType(kKRXDataClientTypePhotoApp))
            KRXDataServer::defaultServer()->unregisterDataClient(client);
        VQScreenSaverPhotosInterface::setShared(nullptr);
        GXImageManager::_resetSharedManagersForTesting();
    }

    void cache(const std::string& imageID) {
        GXImageManager::screenSaverManager()->writeImage(KRXImage::initWithData(vtest::markedJPEG(8, 8)), imageID, false);
    }
    // A file the cache itself never wrote.
    void drop(const std::string& name) {
        std::ofstream(GXImageManager::screenSaverManager()->cachePath() + "/" + name) << "not a picture";
    }
    // The query's results once its handler ran (once).
    pf::Value run(int32_t type, int32_t expectedStatus = kKRXDataQueryStatusFinished) {
        auto query = pf::make<KRXDataQuery>(type);
        // Shared with the handler, so a handler that runs after this method has returned still has
        // a live counter.
        auto handled = std::make_shared<int>(0);
        VQCachedPhotoDataClient::cachedPhotoDataClient()->submitDataQueryPriorityWithCompletionQueueCompletionHandler(
            query, 1, pf::DispatchQueue::main(), [handled] { ++*handled; });
        // The handler goes to the main queue, so the main loop has to run for it. The count of
        // exactly 1 then rules out both no call and a second one during the wait.
        vtest::runMainLoopUntil([&] { return *handled != 0; });
        EXPECT_EQ(*handled, 1);
        EXPECT_EQ(query->status(), expectedStatus);
        return query->results();
    }
    // Each element must hold a KRXDataObject. The query's order is kept, so comparisons cover
    // order as well as content.
    static std::vector<std::string> ids(const pf::Value& items) {
        std::vector<std::string> out;
        for (const auto& item : items.arrayValue())
            out.push_back(item.objectValueAs<KRXDataObject>()->valueForProperty(kKRXDataPropertyID).stringValue());
        return out;
    }

    vtest::TestRoot root;
};

}  // namespace

TEST_F(VQCachedPhotoDataClientTest, TheCachedImagesWithTheirMetadataMakeOneAlbum) {
    cache("a");
    cache("b");
    drop("c.txt");  // in the folder, but not an image the cache holds
    drop("c");
    pf::Date taken = pf::Date::dateWithTimeIntervalSince1970(1700000000);
    // 'a' has a date and an empty face list, 'b' has faces and no date. 'c' has metadata and a
    // stray file but was never cached, and the two together still don't make it an item.
    pf::Value metadata = pf::Value::dictionary(
        {{"a", pf::Value::dictionary({{"faces", pf::Value::array()}, {"dateTaken", taken}})},
         {"b", pf::Value::dictionary({{"faces", pf::Value::array({"Ann", "Bo"})}})},
         {"c", pf::Value::dictionary({{"faces", pf::Value::array({"Cy"})}})}});
    ASSERT_TRUE(pf::writePropertyListToFile(metadata, KRXScreenSaverManager::screenSaverMetadataCachePath(),
                                            pf::PropertyListFormat::Binary));

    pf::Value items = run(kKRXDataQueryTypeItems);
    ASSERT_EQ(ids(items), (std::vector<std::string>{"a", "b"}));
    auto a = items[0].objectValueAs<KRXDataObject>();
    auto b = items[1].objectValueAs<KRXDataObject>();
    // The one image ID answers as item ID, as artwork identifier and under the "imageID" key.
    EXPECT_EQ(a->valueForProperty(kKRXDataPropertyArtworkIdentifier), pf::Value("a"));
    EXPECT_EQ(a->objectForKey("imageID"), pf::Value("a"));
    EXPECT_TRUE(a->objectForKey("faces").isNull());  // an empty array is not kept
    EXPECT_TRUE(a->valueForProperty(kKRXDataPropertyFaces).isNull());
    // The metadata's "dateTaken" comes out as the creation date.
    EXPECT_EQ(a->valueForProperty(kKRXDataPropertyDateCreated), pf::Value(taken));
    EXPECT_EQ(b->valueForProperty(kKRXDataPropertyFaces), pf::Value::array({"Ann", "Bo"}));
    EXPECT_TRUE(b->valueForProperty(kKRXDataPropertyDateCreated).isNull());
    for (const auto& item : {a, b}) {
        EXPECT_EQ(item->valueForProperty(kKRXDataPropertyMediaType).objectValue(), kKRXDataTypePhoto);
        EXPECT_EQ(item->valueForProperty(kKRXDataPropertyImageManager).objectValue(), GXImageManager::screenSaverManager());
        EXPECT_TRUE(item->valueForProperty(kKRXDataPropertyName).isNull());
    }

    pf::Value albums = run(kKRXDataQueryTypeCollections);
    ASSERT_EQ(albums.count(), 1u);
    auto album = albums[0].objectValueAs<KRXDataObject>();
    ASSERT_TRUE(album);
    // The album is a plain KRXDataObject carrying collection properties, so a cast to
    // KRXDataCollection gives null.
    EXPECT_FALSE(pf::dynamicCast<KRXDataCollection>(album));
    EXPECT_EQ(album->valueForProperty(kKRXDataPropertyID), pf::Value("CachedCollectionID"));
    EXPECT_EQ(album->valueForProperty(kKRXDataPropertyName), pf::Value("CachedCollectionName"));
    EXPECT_EQ(album->valueForProperty(kKRXDataPropertyCollectionCount).intValue(), 2);
    EXPECT_EQ(ids(album->valueForProperty(kKRXDataPropertyCollectionMediaItems)), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(album->valueForProperty(kKRXDataPropertyCollectionType), pf::Value(kKRXDataPropertyCollectionTypePhotoAlbum));
    EXPECT_EQ(album->valueForProperty(kKRXDataPropertyMediaType).objectValue(), kKRXDataTypePhoto);
    EXPECT_EQ(album->valueForProperty(kKRXDataPropertyImageManager).objectValue(), GXImageManager::screenSaverManager());
    EXPECT_TRUE(album->valueForProperty(kKRXDataPropertyDescription).isNull());

    // Other queries fail, and the answers are made anew each time.
    EXPECT_TRUE(run(7, kKRXDataQueryStatusFailed).arrayValue().empty());
    // 'd' is cached after the earlier queries and has no metadata entry, yet it is listed: a new
    // query sees the present cache, and metadata is optional.
    cache("d");
    EXPECT_EQ(ids(run(kKRXDataQueryTypeItems)), (std::vector<std::string>{"a", "b", "d"}));
}

TEST_F(VQCachedPhotoDataClientTest, AnEmptyOrMissingCacheIsAnEmptyAlbumAndNoMetadataOnlyTheKey) {
    // The empty folder has to come first, because the second pass removes it.
    for (bool missing : {false, true}) {
        SCOPED_TRACE(missing ? "missing folder" : "empty folder");
        if (missing) {
            ASSERT_TRUE(pf::removeItem(GXImageManager::screenSaverManager()->cachePath()));
        }
        pf::Value albums = run(kKRXDataQueryTypeCollections);
        // With no images there is still one album, with count 0 and an empty list, and the query
        // finishes rather than fails.
        ASSERT_EQ(albums.count(), 1u);
        auto album = albums[0].objectValueAs<KRXDataObject>();
        EXPECT_EQ(album->valueForProperty(kKRXDataPropertyCollectionCount).intValue(), 0);
        EXPECT_TRUE(album->valueForProperty(kKRXDataPropertyCollectionMediaItems).arrayValue().empty());
    }
    // The loop removed the cache folder, so the managers are reset before 'solo' is written.
    GXImageManager::_resetSharedManagersForTesting();
    cache("solo");
    // Metadata of other images only, from the saver's answers as given.
    shtest::ScreenSaverPhotosDouble saver;
    saver.metadata = pf::Value::dictionary({{"other", pf::Value::dictionary({{"faces", pf::Value::array({"X"})}})}});
    pf::Value items = run(kKRXDataQueryTypeItems);
    ASSERT_EQ(ids(items), std::vector<std::string>{"solo"});
    // Metadata for 'other' adds neither an item nor a value. Only the key is stored, so the ID
    // read just above is derived from it.
    EXPECT_EQ(items[0].objectValueAs<KRXDataObject>()->storedValues(), pf::Value::dictionary({{"imageID", "solo"}}));
}

TEST_F(VQCachedPhotoDataClientTest, TheDefaultServerKeepsOneConnectedClientMadeThroughTheFactory) {
    auto server = KRXDataServer::defaultServer();
    // None may be registered yet, or the checks below couldn't tell that the factory's client is
    // the one the server keeps.
    ASSERT_FALSE(server->dataClientOfType(kKRXDataClientTypePhotoApp));
    VQCachedPhotoDataClient::installFactory();
    pf::Ref<KRXDataClient> made = VQLumoraDataClientFactories::cachedPhotoDataClient();
    // The factory is process-wide, so it is taken out once used; `made` keeps its own reference to
    // the client.
    VQLumoraDataClientFactories::setCachedPhotoDataClientFactory(nullptr);
    ASSERT_TRUE(pf::dynamicCast<VQCachedPhotoDataClient>(made));
    EXPECT_EQ(made->name(), "CachedPhotoClient");
    EXPECT_EQ(made->clientType(), kKRXDataClientTypePhotoApp);
    EXPECT_EQ(made->status(), kKRXDataClientStatusConnected);
    // Comparing pointers shows that the server and the accessor hand out the very object the
    // factory made.
    EXPECT_EQ(server->dataClientOfType(kKRXDataClientTypePhotoApp).get(), made.get());
    EXPECT_EQ(VQCachedPhotoDataClient::cachedPhotoDataClient().get(), made.get());
}

// What the saver's archive of a computer's album names, read back through the photo seam: the
// computer's server while it is listed, and the album.
TEST_F(VQCachedPhotoDataClientTest, TheSaverReadsTheComputerAndAlbumItsArchiveNames) {
    auto* saver = VQScreenSaverPhotosInterface::shared();
    ASSERT_TRUE(saver);
    // The archive names the computer by its ID "study", not by its display name "Study".
    auto server = pf::make<KRXDataServer>("Study", pf::Value("study"), kKRXDataServerTypeOlderLibrary);
    KRXDataServer::addServer(server);
    const pf::Value archive = pf::Value::dictionary({{"KRXScreenSaverArchiverType", "KRXScreenSaverArchiverTypeLocal"},
                                                     {"KRXScreenSaverArchiverServerID", "study"},
                                                     {"KRXScreenSaverArchiverCollectionID", "100"}});
    // The server is found only while it is listed; the album ID is the archive's own value, "100".
    EXPECT_EQ(saver->screenSaverServerFromArchive(archive), server);
    EXPECT_EQ(saver->screenSaverCollectionIDFromArchive(archive), pf::Value("100"));
    // The same archive must now give no server. This also keeps the entry off the shared list for
    // later tests.
    KRXDataServer::removeServer(server);
    EXPECT_FALSE(saver->screenSaverServerFromArchive(archive)) << "a computer no longer listed";
}
