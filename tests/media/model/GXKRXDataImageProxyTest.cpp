/*
 * Checks how an image proxy names, requests, cancels and announces the artwork of data items and
 * collections. A test makes an ArtClient of some type, hangs an item on it and asks the factory
 * for a proxy; the client type then decides the form of the image ids and the way a picture is
 * fetched. The first imageForImageSize() call returns null and starts the work, which runs as an
 * image request to the client, a query or a URL load. Results of queries and URL loads are
 * announced by notification, after which the same call comes to return the image. The shared image
 * managers hold state across proxies, so the fixture resets them for each test.
 */
#include "media/images/GXImageManager.h"
#include "media/images/GXImageNotifications.h"
#include "media/model/GXKRXDataImageProxy.h"
#include "media/model/GXMediaType.h"
#include "media/model/GXPixelSizeForImageSize.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URL.h"
#include "platform/graphics/Image.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataType.h"
#include "platform/services/KRXDevice.h"
#include "platform/services/KRXImage.h"
#include "platform/services/StringKRXAdditions.h"
#include "platform/store/QVStoreConfiguration.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "VimmeraBuildPaths.h"

#include "tests/support/ArtServer.h"
#include "tests/support/TestImages.h"
#include "tests/support/TestRoot.h"
#include "tests/support/media/TestMedia.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// A data client of any type that records its image requests and cancellations, serves artwork
// URLs on the loopback address, and completes its queries when the test says.
class ArtClient final : public KRXDataClient {
public:
    ArtClient(uint32_t type) : KRXDataClient("art", type) {}
    struct Request {
        std::string imageID;
        pf::Size size;
        bool crop;
    };
    // Returns a new token for each call and never delivers a picture. Because the tokens are
    // distinct objects, a test can tell which request was cancelled.
    pf::Ref<pf::Object> imageRequestWithAssetImageIDSizeCropContext(const pf::Ref<pf::Object>&, const std::string& imageID,
                                                                    pf::Size size, bool crop,
                                                                    const pf::Ref<pf::Object>&) override {
        requests.push_back({imageID, size, crop});
        auto token = pf::make<KRXDataItem>(nullptr);
        tokens.push_back(token);
        return token;
    }
    // Gives the same URL for every asset, size and crop, so a test sets it before asking for an
    // image.
    std::string imageURLWithAssetSizeCrop(const pf::Ref<pf::Object>&, pf::Size, bool) override { return url; }
    void cancelImageRequest(const pf::Ref<pf::Object>& token) override { cancelled.push_back(token); }
    // Completes the oldest open query. The entry is copied and erased before the handler runs, so
    // the handler may open another query without disturbing the list. Results are set first
    // because completion is what reports them. The assertion on an empty list leaves only this
    // function, not the calling test.
    void finish(pf::Value results) {
        ASSERT_FALSE(open.empty());
        Open next = open.front();
        open.erase(open.begin());
        next.query->setResults(std::move(results));
        completeQuery(next.query.get(), 4, next.queue, next.handler);
    }

    std::vector<Request> requests;
    // Tokens are in request order and cancellations in the order they came in, so tests match the
    // two lists by index.
    std::vector<pf::Ref<pf::Object>> tokens, cancelled;
    std::string url;
    // Holds all that is needed to complete a query later, and keeps it alive until then.
    struct Open {
        pf::Ref<KRXDataQuery> query;
        pf::Ref<pf::DispatchQueue> queue;
        CompletionHandler handler;
    };
    std::vector<Open> open;

protected:
    bool processQueryAsync(KRXDataQuery*) const override { return false; }
    void executeQueryWithCompletionQueueCompletionHandler(const pf::Ref<KRXDataQuery>& query,
                                                          const pf::Ref<pf::DispatchQueue>& queue,
                                                          const CompletionHandler& handler) override {
        // Parks the query instead of running it, which lets a test look at the state while it is
        // still pending.
        open.push_back({query, queue, handler});
    }
};

// Counts one image notification name and keeps the last one's object and user info.
class Seen {
public:
    // The block captures this object's address, so an instance has to stay where it was built and
    // unregister before it goes away, as the destructor does.
    explicit Seen(const std::string& name) {
        _token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            name, nullptr, nullptr, [this](pf::Notification* n) {
                ++count;
                // Takes a strong reference, so the test can still examine the object once the
                // notification has gone.
                object = pf::Ref<pf::Object>(n->object());
                userInfo = n->userInfo();
            });
    }
    ~Seen() { pf::NotificationCenter::defaultCenter()->removeObserver(_token.get()); }
    int count = 0;
    pf::Ref<pf::Object> object;
    pf::Value userInfo;

private:
    pf::Ref<pf::Object> _token;
};

class GXKRXDataImageProxyTest : public testing::Test {
protected:
    GXKRXDataImageProxyTest() {
        QVStoreConfiguration::setBagURL(pf::URL::URLWithString("https://127.0.0.1:9/bag"));
        // Images and load jobs of an earlier test would otherwise carry over; one test below
        // expects a job count of exactly 0.
        GXImageManager::_resetSharedManagersForTesting();
    }
    ~GXKRXDataImageProxyTest() override { QVStoreConfiguration::setBagURL(pf::URL()); }

    // Passing false for ready leaves the client unconnected, the state in which a proxy must start
    // nothing. The fixture keeps a reference to every client, so one handed straight to object()
    // still lives until the test ends.
    pf::Ref<ArtClient> client(uint32_t type, bool ready = true) {
        auto made = pf::make<ArtClient>(type);
        if (ready) made->connect();
        clients.push_back(made);
        return made;
    }
    // Builds an item by default, or a collection with object<KRXDataCollection>, and copies each
    // dictionary entry onto it as a property.
    template <typename T = KRXDataItem> pf::Ref<T> object(const pf::Ref<ArtClient>& owner, pf::Value properties) {
        auto made = pf::make<T>(pf::Ref<KRXDataClient>(owner));
        for (const auto& [key, value] : properties.dictionaryValue()) made->setValueWithoutTransactionForProperty(value, key);
        return made;
    }
    // Writes the device property list that the pixel sizes depend on. The parent directory is
    // created first because writing the file needs it to exist.
    void set1080p(bool on) {
        const std::string path = pf::boxPath(KRXDevice::kKRXDevicePath);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        ASSERT_TRUE(pf::writePropertyListToFile(pf::Value::dictionary({{KRXDevice::kKRXDeviceSupports1080pKey, on}}),
                                                path, pf::PropertyListFormat::XML));
    }

    vtest::TestRoot root;
    std::vector<pf::Ref<ArtClient>> clients;
};

using Ids = std::vector<std::optional<std::string>>;
// Lists the ids in the order thumbnail, default, medium; the expected lists in the tests follow
// that order.
Ids idsOf(const GXKRXDataImageProxy& proxy) {
    return {proxy.imageIDForImageSize(GXImageSizeThumbnail), proxy.imageIDForImageSize(GXImageSizeDefault),
            proxy.imageIDForImageSize(GXImageSizeMedium)};
}

}  // namespace

// The client type decides the id. Type 2 appends a letter for the size, and the default size
// shares "_m" with medium, so both name the same picture.
TEST_F(GXKRXDataImageProxyTest, IdentifiersFollowTheClientKind) {
    auto library = client(2);
    auto shared = GXKRXDataImageProxy::imageProxyWithMediaObject(
        object(library, pf::Value::dictionary({{kKRXDataPropertyArtworkIdentifier, "A1"}})));
    EXPECT_EQ(idsOf(*shared), (Ids{"A1_t", "A1_m", "A1_m"}));
    EXPECT_EQ(shared->imageIDForImageSize(GXImageSizeSmall), "A1_s");
    EXPECT_EQ(shared->imageIDForImageSize(GXImageSizeLarge), "A1_l");
    // The value 3 matches none of the sizes that have an id here, and the result is absent rather
    // than a bare "A1".
    EXPECT_EQ(shared->imageIDForImageSize(3), std::nullopt);
    // With the screen saver manager the size letter disappears and all sizes share one id.
    shared->setUsesScreenSaverImageManager(true);
    EXPECT_EQ(idsOf(*shared), (Ids{"A1", "A1", "A1"}));

    auto radio = client(64);
    // The station has no artwork identifier, so its id is built from its item ID, 42, and is the
    // same at every size.
    auto station = GXKRXDataImageProxy::imageProxyWithMediaObject(object(radio, pf::Value::dictionary({{kKRXDataPropertyID, 42}})));
    EXPECT_EQ(idsOf(*station), (Ids{"LumoraRadio_42", "LumoraRadio_42", "LumoraRadio_42"}));
    // A collection of the same client is named by its artwork URL instead. The downloadKey query
    // is cut off first, so a different key would not change the id.
    auto genre = GXKRXDataImageProxy::imageProxyWithMediaObject(object<KRXDataCollection>(
        radio, pf::Value::dictionary({{kKRXDataPropertyArtworkURL, "http://h/a.jpg?downloadKey=9"}})));
    EXPECT_EQ(genre->imageIDForImageSize(GXImageSizeSmall), krx_filenameSafeString("http://h/a.jpg"));

    auto cloud = client(16);
    // The id holds the parent container first and the item second: container 9 and item 7 give
    // "ZF_9_7".
    auto photo = object(cloud, pf::Value::dictionary({{kKRXDataPropertyID, 7}, {kKRXDataPropertyParentContainerID, 9}}));
    EXPECT_EQ(GXKRXDataImageProxy::imageProxyWithMediaObject(photo)->imageIDForImageSize(GXImageSizeLarge), "ZF_9_7");
    // Marked as a legacy item, the same photo is known by its own ID alone. A new proxy is made
    // after the change.
    photo->setValueWithoutTransactionForProperty(true, kKRXDataPropertyFotorillIsLegacyItem);
    EXPECT_EQ(GXKRXDataImageProxy::imageProxyWithMediaObject(photo)->imageIDForImageSize(GXImageSizeLarge), "7");

    // These two types use the artwork identifier unchanged at every size.
    for (uint32_t type : {32u, 128u}) {
        auto proxy = GXKRXDataImageProxy::imageProxyWithMediaObject(
            object(client(type), pf::Value::dictionary({{kKRXDataPropertyArtworkIdentifier, "Z"}})));
        EXPECT_EQ(idsOf(*proxy), (Ids{"Z", "Z", "Z"})) << type;
    }
    EXPECT_FALSE(GXKRXDataImageProxy::imageProxyWithMediaObject(nullptr));
    // The client decides how a proxy works, so an item without one gets no proxy, just like a null
    // object.
    EXPECT_FALSE(GXKRXDataImageProxy::imageProxyWithMediaObject(pf::make<KRXDataItem>(nullptr)));
}

TEST_F(GXKRXDataImageProxyTest, ItemsAndCollectionsFallBackToTheArtworkOfTheirOwnKind) {
    // The box's own artwork table and pictures.
    pf::Bundle::setMainBundlePath(VIMMERA_BUILT_RESOURCES);
    // Data cached under the previous bundle path would hide the resources that were just selected.
    purgeCachedLocalizedWQUData();
    auto cloud = client(32);
    auto videos = GXMediaType::defaultImageForMediaTypeForImageSize(GXMediaType::musicVideo().get(), GXImageSizeThumbnail);
    auto songs = GXMediaType::defaultImageForMediaTypeForImageSize(GXMediaType::song().get(), GXImageSizeThumbnail);
    ASSERT_TRUE(videos && songs);
    // If both kinds had the same default picture, the cases below could not show that the right
    // one was chosen.
    ASSERT_NE(videos, songs);
    const pf::Value video = pf::Value::dictionary({{kKRXDataPropertyMediaType, pf::Value(kKRXDataTypeMusicVideo)}});
    struct Case {
        const char* what;
        pf::Ref<KRXDataObject> object;
        pf::Ref<KRXImage> shown;
    } cases[] = {
        {"a music video", object(cloud, video), videos},
        {"a collection of music videos", object<KRXDataCollection>(cloud, video), videos},
        {"an album naming no kind", object<KRXDataCollection>(cloud, pf::Value::dictionary({{kKRXDataPropertyName, "Night"}})),
         songs},
    };
    // A collection is judged by its own media type, as an item is. The album has only a name, so
    // it falls back to the song picture.
    for (const Case& c : cases) {
        auto proxy = GXKRXDataImageProxy::imageProxyWithMediaObject(c.object);
        ASSERT_TRUE(proxy) << c.what;
        EXPECT_EQ(proxy->defaultImageForImageSize(GXImageSizeThumbnail), c.shown) << c.what;
    }
    pf::Bundle::setMainBundlePath("");
    // Purges once more after the path changes, so later tests do not see data cached from this
    // bundle.
    purgeCachedLocalizedWQUData();
}

TEST_F(GXKRXDataImageProxyTest, RequestsAskForTheSizeCodesPixels) {
    set1080p(true);
    auto library = client(2);
    auto proxy = GXKRXDataImageProxy::imageProxyWithMediaObject(
        object(library, pf::Value::dictionary({{kKRXDataPropertyArtworkIdentifier, "A1"}})));
    // Null is the normal answer to a first call: it only starts the request, which the fake
    // records.
    EXPECT_FALSE(proxy->imageForImageSize(GXImageSizeThumbnail));
    ASSERT_EQ(library->requests.size(), 1u);
    EXPECT_EQ(library->requests[0].size, (pf::Size{89, 89}));
    // A shared library that is not a photo library never crops.
    EXPECT_FALSE(library->requests[0].crop);

    auto photos = client(4);
    auto big = GXKRXDataImageProxy::imageProxyWithMediaObject(object(
        photos, pf::Value::dictionary({{kKRXDataPropertyArtworkIdentifier, "P"},
                                       {kKRXDataPropertyMediaType, pf::Value(kKRXDataTypePhoto)},
                                       {kKRXDataPropertyAssetImageSize, pf::Value::dictionary({{"Width", 4000}, {"Height", 3000}})}})));
    EXPECT_FALSE(big->imageForImageSize(GXImageSizeLarge));
    EXPECT_FALSE(big->imageForImageSize(GXImageSizeThumbnail));
    ASSERT_EQ(photos->requests.size(), 2u);
    // The 4000 by 3000 photo keeps its 4:3 shape (1372 * 4 / 3 is about 1829), so nothing needs
    // cropping. The thumbnail is a square of 89, which such a photo can fill only when cropped.
    EXPECT_EQ(photos->requests[0].size, (pf::Size{1829, 1372}));
    EXPECT_FALSE(photos->requests[0].crop);
    EXPECT_EQ(photos->requests[1].size, (pf::Size{89, 89}));
    EXPECT_TRUE(photos->requests[1].crop);

    // Rewriting the property list in mid-test must take effect: the large size becomes 1408 by
    // 792.
    set1080p(false);
    EXPECT_EQ(GXPixelSizeForImageSize(GXImageSizeLarge), (pf::Size{1408, 792}));
    EXPECT_EQ(GXPixelSizeForImageSize(GXImageSizeDefault), (pf::Size{600, 600}));

    // An unconnected client gets no request, and the proxy saves no token that it would later have
    // to cancel.
    auto offline = client(2, false);
    auto waiting = GXKRXDataImageProxy::imageProxyWithMediaObject(
        object(offline, pf::Value::dictionary({{kKRXDataPropertyArtworkIdentifier, "A1"}})));
    EXPECT_FALSE(waiting->imageForImageSize(GXImageSizeMedium));
    EXPECT_TRUE(offline->requests.empty());
    EXPECT_EQ(waiting->savedTokenCount(), 0u);
}

TEST_F(GXKRXDataImageProxyTest, MasksCancelTheirSizesAndTheProxyCancelsTheRestWhenItGoes) {
    auto library = client(2);
    auto item = object(library, pf::Value::dictionary({{kKRXDataPropertyArtworkIdentifier, "A1"}}));
    auto proxy = GXKRXDataImageProxy::imageProxyWithMediaObject(item);
    // The order of this list fixes the token indexes used below: 0 thumbnail, 1 small, 2 medium, 3
    // large.
    for (GXImageSize size : {GXImageSizeThumbnail, GXImageSizeSmall, GXImageSizeMedium, GXImageSizeLarge})
        EXPECT_FALSE(proxy->imageForImageSize(size));
    ASSERT_EQ(library->tokens.size(), 4u);
    // An empty mask selects no size and must not be taken to mean all of them.
    proxy->cancelImageRequestsForImageSizes(0);
    EXPECT_TRUE(library->cancelled.empty());
    // Sizes combine as bits, so one call cancels two requests, tokens 1 and 2, and leaves two
    // saved.
    proxy->cancelImageRequestsForImageSizes(GXImageSizeSmall | GXImageSizeMedium);
    ASSERT_EQ(library->cancelled.size(), 2u);
    EXPECT_EQ(library->cancelled[0], library->tokens[1]);
    EXPECT_EQ(library->cancelled[1], library->tokens[2]);
    EXPECT_EQ(proxy->savedTokenCount(), 2u);
    // Destroying the proxy cancels what is left, tokens 0 and 3. The total of 4 shows that the
    // first two were not cancelled again.
    proxy = nullptr;
    ASSERT_EQ(library->cancelled.size(), 4u);
    EXPECT_EQ(library->cancelled[2], library->tokens[0]);
    EXPECT_EQ(library->cancelled[3], library->tokens[3]);
}

TEST_F(GXKRXDataImageProxyTest, CloudPhotosAreFetchedByOneQueryAndAnnounced) {
    auto cloud = client(16);
    auto item = object(cloud, pf::Value::dictionary({{kKRXDataPropertyID, 7}, {kKRXDataPropertyParentContainerID, 9}}));
    auto proxy = GXKRXDataImageProxy::imageProxyWithMediaObject(item);
    // Both observers are in place before the first request, so no announcement can be missed.
    Seen missing(GXImageNotAvailable);
    Seen updated(GXImageUpdated);
    EXPECT_FALSE(proxy->imageForImageSize(GXImageSizeLarge));
    // A second call while the query is pending joins it and does not open another.
    EXPECT_FALSE(proxy->imageForImageSize(GXImageSizeLarge));
    ASSERT_EQ(cloud->open.size(), 1u);
    pf::Ref<KRXDataQuery> query = cloud->open[0].query;
    EXPECT_EQ(query->queryType(), 16);
    EXPECT_EQ(query->objectForKey("ImageID"), pf::Value("ZF_9_7"));
    // The query is filtered to the very item the proxy was made for, compared by identity.
    EXPECT_EQ(query->filterValueForProperty(kKRXDataPropertyAssets)[0].objectValue().get(), item.get());
    // A query that succeeds with no results means there is no picture, and it is announced as not
    // available under the image id.
    cloud->finish(pf::Value::array());
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return missing.count == 1; }));
    EXPECT_EQ(missing.object->description(), "ZF_9_7");
    EXPECT_EQ(missing.userInfo[GXImageIDKey], pf::Value("ZF_9_7"));
    EXPECT_EQ(proxy->savedTokenCount(), 0u);

    // The finished query left no saved token behind, so asking again opens a new query; a failure
    // is not remembered for good.
    EXPECT_FALSE(proxy->imageForImageSize(GXImageSizeLarge));
    ASSERT_EQ(cloud->open.size(), 1u);
    pf::Bytes jpeg = vtest::markedJPEG(64, 48);
    cloud->finish(pf::Value::array({pf::Value(KRXImage::initWithData(jpeg))}));
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return updated.count == 1; }));
    // The sender here is the image manager, whereas the not-available notification carries the
    // image id as its object. The user info holds the id in both cases.
    EXPECT_EQ(updated.object.get(), GXImageManager::generalPurposeManager().get());
    EXPECT_EQ(updated.userInfo[GXImageIDKey], pf::Value("ZF_9_7"));
    EXPECT_TRUE(updated.userInfo[GXImageKey].objectValueAs<KRXImage>());
    // The image may not be there at once after the announcement, so the call is repeated until it
    // is. None of these repeats may open another query, as the next check shows.
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return bool(proxy->imageForImageSize(GXImageSizeLarge)); }));
    EXPECT_TRUE(cloud->open.empty());
}

TEST_F(GXKRXDataImageProxyTest, ACancelledURLLoadStillReachesAnotherProxyOfTheId) {
    vtest::ArtServer art;
    art.serve("/a.jpg", vtest::markedJPEG(40, 40));
    auto internetRadio = client(8);
    internetRadio->url = art.url("/a.jpg");
    // Two separate items share one artwork identifier, so both proxies wait for the same id,
    // "R1_s".
    pf::Value properties = pf::Value::dictionary({{kKRXDataPropertyArtworkIdentifier, "R1"}});
    auto first = GXKRXDataImageProxy::imageProxyWithMediaObject(object(internetRadio, properties));
    auto second = GXKRXDataImageProxy::imageProxyWithMediaObject(object(internetRadio, properties));
    Seen updated(GXImageUpdated);
    EXPECT_FALSE(first->imageForImageSize(GXImageSizeSmall));
    EXPECT_FALSE(second->imageForImageSize(GXImageSizeSmall));
    // The first proxy gives up and is destroyed while the load is under way. The load must go on,
    // because the second proxy still wants the picture.
    first->cancelImageRequestsForImageSizes(GXImageSizeSmall);
    first = nullptr;
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return updated.count >= 1; }));
    EXPECT_EQ(updated.userInfo[GXImageIDKey], pf::Value("R1_s"));
    EXPECT_TRUE(vtest::runMainLoopUntil([&] { return bool(second->imageForImageSize(GXImageSizeSmall)); }));
    // Type 8 pictures are loaded by URL, so cancelling one does not go through the client's own
    // cancel call.
    EXPECT_TRUE(internetRadio->cancelled.empty());
}

TEST_F(GXKRXDataImageProxyTest, NotReadyClientsStartNothing) {
    auto waiting = client(8, false);
    // The client does have a URL to offer, so only its unconnected state can explain why no load
    // begins.
    waiting->url = "http://127.0.0.1:9/never.jpg";
    auto proxy = GXKRXDataImageProxy::imageProxyWithMediaObject(
        object(waiting, pf::Value::dictionary({{kKRXDataPropertyArtworkIdentifier, "N"}})));
    EXPECT_FALSE(proxy->imageForImageSize(GXImageSizeSmall));
    EXPECT_EQ(proxy->savedTokenCount(), 0u);
    EXPECT_EQ(GXImageManager::generalPurposeManager()->loadJobCount(), 0u);
}

TEST_F(GXKRXDataImageProxyTest, CloudMixesTakeTheInstalledProxyElseAPlainOne) {
    auto music = client(32);
    auto mix = object<KRXDataCollection>(music, pf::Value::dictionary({{kKRXDataPropertyPlaylistKind, 16},
                                                                        {kKRXDataPropertyArtworkIdentifier, "M"}}));
    // No maker is installed yet, so a mix gets a plain proxy with the unchanged identifier.
    auto plain = GXKRXDataImageProxy::imageProxyWithMediaObject(mix);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->imageIDForImageSize(GXImageSizeSmall), "M");
    pf::Ref<GXKRXDataImageProxy> made;
    // The maker captures a local variable by reference, so it has to be removed before this test
    // returns.
    GXKRXDataImageProxy::setCloudMerrowMixImageProxyMaker([&](const pf::Ref<KRXDataObject>& object) {
        made = pf::make<GXKRXDataImageProxy>(object, object->dataClient());
        return made;
    });
    // The factory call assigns made, and the comparison sees the new value because the macro takes
    // its arguments by reference.
    EXPECT_EQ(GXKRXDataImageProxy::imageProxyWithMediaObject(mix), made);
    // Only mixes: another playlist of the library keeps the plain proxy.
    auto playlist = object<KRXDataCollection>(music, pf::Value::dictionary({{kKRXDataPropertyPlaylistKind, 3}}));
    auto other = GXKRXDataImageProxy::imageProxyWithMediaObject(playlist);
    // Had the maker run for this playlist, it would have stored the returned proxy in made and the
    // two would be equal.
    EXPECT_NE(other, made);
    GXKRXDataImageProxy::setCloudMerrowMixImageProxyMaker(nullptr);
    // With the maker removed, the mix gets a newly built plain proxy again.
    EXPECT_NE(GXKRXDataImageProxy::imageProxyWithMediaObject(mix), made);
}
