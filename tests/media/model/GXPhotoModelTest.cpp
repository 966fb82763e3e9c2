#include "media/images/GXImageManager.h"
#include "media/images/GXImageNotifications.h"
#include "media/model/GXKRXDataImageProxy.h"
#include "media/model/GXMediaCollectionType.h"
#include "media/model/GXMediaType.h"
#include "media/model/GXPhotoImageProxy.h"
#include "media/model/GXPhotoMediaAsset.h"
#include "media/model/GXPhotoMediaCollection.h"
#include "media/model/GXPhotoProvider.h"
#include "media/model/GXPhotoProviderForCollectionImpl.h"
#include "media/model/GXPhotoSubImageProxy.h"
#include "media/model/GXStreamingPhotoAsset.h"
#include "media/model/GXStreamingPhotoCollection.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/URL.h"
#include "platform/graphics/Image.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataType.h"
#include "platform/services/KRXImage.h"
#include "platform/store/QVStoreConfiguration.h"

#include "tests/support/TestRoot.h"
#include "tests/support/media/TestMedia.h"

#include <gtest/gtest.h>

namespace {

class PhotoModelTest : public testing::Test {
protected:
    PhotoModelTest() {
        QVStoreConfiguration::setBagURL(pf::URL::URLWithString("https://127.0.0.1:9/bag"));
        GXImageManager::_resetSharedManagersForTesting();
    }
    ~PhotoModelTest() override { QVStoreConfiguration::setBagURL(pf::URL()); }

    pf::Ref<GXPhotoMediaAsset> photo(std::optional<std::string> artID, double taken = 0) {
        auto asset = pf::make<GXPhotoMediaAsset>();
        asset->setArtID(std::move(artID));
        if (taken != 0) asset->setDateTaken(pf::Date::dateWithTimeIntervalSince1970(taken));
        return asset;
    }
    pf::Ref<KRXDataItem> item(const pf::Ref<KRXDataClient>& owner, pf::Value properties) {
        auto made = pf::make<KRXDataItem>(owner);
        for (const auto& [key, value] : properties.dictionaryValue()) made->setValueWithoutTransactionForProperty(value, key);
        return made;
    }

    vtest::TestRoot root;
};

// A picture whose pixel at (x, y) has red x / 2 and green y, so a cut shows where it came from.
pf::Ref<KRXImage> gradient(int width, int height) {
    std::vector<uint32_t> pixels(size_t(width * height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pixels[size_t(y * width + x)] = 0xFF000000u | uint32_t(x / 2) << 16 | uint32_t(y) << 8;
    return KRXImage::imageWithCGImageRefPreserveAlpha(pf::Image::imageWithPixels(width, height, pixels.data()), false);
}

std::vector<pf::IRef<GXMediaAsset>> assets(std::initializer_list<pf::Ref<GXPhotoMediaAsset>> photos) {
    std::vector<pf::IRef<GXMediaAsset>> list;
    for (const auto& p : photos) list.emplace_back(p);
    return list;
}

}  // namespace

TEST_F(PhotoModelTest, GXPhotoMediaAssetNamesItsThreeImages) {
    auto withArt = photo("P1");
    EXPECT_EQ(withArt->thumbnailArtID(), "thumb_P1");
    EXPECT_EQ(withArt->coverArtID(), "coverArt_P1");
    EXPECT_EQ(withArt->fullSizeArtID(), "fullP1");
    EXPECT_EQ(withArt->assetID(), "P1");
    EXPECT_EQ(withArt->mediaType(), GXMediaType::photo());

    auto byURL = photo(std::nullopt);
    byURL->setFullURL("http://127.0.0.1:9/photos/big shot.jpg");
    const std::string name =
        *GXImageManager::generalPurposeManager()->imageNameFromURL(pf::URL::URLWithString("http://127.0.0.1:9/photos/big%20shot.jpg"));
    EXPECT_EQ(byURL->fullSizeArtID(), "full_" + name);
    // Without any URL the cover-art id, and with it the asset's identity, still exists.
    EXPECT_EQ(byURL->assetID(), byURL->coverArtID());
    EXPECT_EQ(byURL->coverArtID().rfind("coverArt_", 0), 0u);
}

TEST_F(PhotoModelTest, GXPhotoEqualityFollowsIdentifiersAndIdentity) {
    EXPECT_TRUE(photo("P1")->isEqual(*photo("P1")));
    EXPECT_FALSE(photo("P1")->isEqual(*photo("P2")));
    auto a = GXPhotoMediaCollection::collectionWithCollectionInfo({});
    a->setCollectionID("C");
    a->setCollectionName("Beach");
    auto b = GXPhotoMediaCollection::collectionWithCollectionInfo({});
    b->setCollectionID("C");
    b->setCollectionName("Snow");
    EXPECT_FALSE(a->isEqual(*b));
    b->setCollectionName("  Beach\n");
    EXPECT_EQ(b->collectionName(), "Beach");
    EXPECT_TRUE(a->isEqual(*b));
    auto nameless = GXPhotoMediaCollection::collectionWithCollectionInfo({});
    EXPECT_TRUE(nameless->isEqual(*nameless));
    EXPECT_FALSE(nameless->isEqual(*GXPhotoMediaCollection::collectionWithCollectionInfo({})));
    EXPECT_EQ(GXPhotoMediaCollection::collectionWithCollectionInfo(pf::Value("kept"))->archivableCollectionInfo(), pf::Value("kept"));
}

TEST_F(PhotoModelTest, GXPhotoMediaCollectionDateIsItsLatestPhotoAndFollowsItsAssets) {
    auto collection = GXPhotoMediaCollection::collectionWithCollectionInfo({});
    collection->setMediaAssets(assets({photo("a"), photo("b")}));
    EXPECT_FALSE(collection->date());
    collection->setMediaAssets(assets({photo("a", 1000), photo("b"), photo("c", 500)}));
    ASSERT_TRUE(collection->date());
    EXPECT_EQ(collection->date()->timeIntervalSince1970(), 1000);
    collection->setMediaAssets(assets({photo("d", 2000)}));
    EXPECT_EQ(collection->date()->timeIntervalSince1970(), 2000);

    collection->setKeyAssetID("d");
    EXPECT_TRUE(collection->keyAsset());
    collection->setKeyAssetID("x");
    EXPECT_FALSE(collection->keyAsset());
}

TEST_F(PhotoModelTest, GXPhotoProvidersAnswerNothingOutsideTheirData) {
    std::vector<pf::Ref<GXPhotoMediaCollection>> three;
    for (const char* id : {"1", "2", "3"}) {
        three.push_back(GXPhotoMediaCollection::collectionWithCollectionInfo({}));
        three.back()->setCollectionID(std::string(id));
    }
    auto provider = GXPhotoProvider::providerWithCollectionsControlFactory(three, nullptr);
    EXPECT_EQ(provider->dataCount(), 3);
    EXPECT_TRUE(provider->dataAtIndex(-1).isNull());
    EXPECT_TRUE(provider->dataAtIndex(3).isNull());
    EXPECT_EQ(provider->hashForDataAtIndex(2), "3");

    three[0]->setMediaAssets(assets({photo("a"), photo("b")}));
    auto forCollection = GXPhotoProviderForCollectionImpl::providerForCollectionControlFactory(three[0], nullptr);
    forCollection->setVendPhotoDataOnly(true);
    // A plain collection holds photos only, so both ways vend the same.
    EXPECT_EQ(forCollection->dataCount(), 2);
    EXPECT_EQ(forCollection->hashForDataAtIndex(1), "b");
    EXPECT_TRUE(forCollection->dataAtIndex(2).isNull());
    EXPECT_FALSE(forCollection->canHaveZeroData());
    EXPECT_TRUE(GXPhotoProviderForCollectionImpl::make(three[0], nullptr));
    EXPECT_FALSE(GXPhotoProviderForCollectionImpl::make(pf::make<KRXDataItem>(nullptr), nullptr));
}

TEST_F(PhotoModelTest, GXPhotoImageProxyLoadsRemoteArtThroughTheGeneralCache) {
    auto remote = photo("P1");
    remote->setIsLocal(false);
    remote->setCoverArtURL("http://127.0.0.1:9/p1.jpg");
    auto proxy = GXPhotoImageProxy::imageProxyWithAsset(remote);
    EXPECT_EQ(proxy->imageIDForImageSize(GXImageSizeSmall), "coverArt_P1");
    EXPECT_EQ(proxy->imageIDForImageSize(GXImageSizeThumbnail), "thumb_P1");
    EXPECT_EQ(proxy->imageIDForImageSize(GXImageSizeLarge), "fullP1");
    EXPECT_EQ(proxy->imageIDForImageSize(3), std::nullopt);
    EXPECT_FALSE(proxy->imageForImageSize(GXImageSizeMedium));
    EXPECT_EQ(GXImageManager::generalPurposeManager()->loadJobCount(), 1u);
    proxy->cancelImageRequestsForImageSizes(GXImageSizeMedium);
    EXPECT_TRUE(vtest::runMainLoopUntil([] { return GXImageManager::generalPurposeManager()->loadJobCount() == 0; }));
    GXImageManager::generalPurposeManager()->writeImage(gradient(20, 20), "coverArt_P1", false);
    EXPECT_TRUE(proxy->imageForImageSize(GXImageSizeDefault));
}

TEST_F(PhotoModelTest, GXPhotoSubImageProxyCutsItsRectangleAndAnnouncesItOnce) {
    auto library = pf::make<KRXDataClient>("library", 2);
    library->connect();
    auto art = item(library, pf::Value::dictionary({{kKRXDataPropertyArtworkIdentifier, "A1"}}));
    auto proxy = GXPhotoSubImageProxy::subImageProxyWithMediaObjectDataClientRect(art, library, {{0.25, 0.5}, {0.5, 0.25}});
    const std::string own = "A1_m_subImage_0.250_0.500_0.500_0.250";
    EXPECT_EQ(proxy->imageIDForImageSize(GXImageSizeMedium), own);

    int announced = 0;
    auto token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        GXImageUpdated, nullptr, nullptr, [&](pf::Notification* n) {
            if (n->userInfo()[GXImageIDKey].stringValue() == own) ++announced;
        });
    EXPECT_FALSE(proxy->imageForImageSize(GXImageSizeMedium));
    auto manager = GXImageManager::generalPurposeManager();
    pf::Ref<KRXImage> whole = gradient(400, 200);
    manager->writeImage(whole, "A1_m", false);
    for (int i = 0; i < 2; ++i) {
        pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
            GXImageUpdated, manager.get(), pf::Value::dictionary({{GXImageIDKey, "A1_m"}, {GXImageKey, whole}}));
    }
    pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
    EXPECT_EQ(announced, 1);

    pf::Ref<KRXImage> cut = proxy->imageForImageSize(GXImageSizeMedium);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->pixelBounds().size, (pf::Size{200, 50}));
    // The cut starts 100 pixels from the left and 50 from the top.
    pf::Ref<KRXImage> stored = manager->imageNamed("A1_m");
    ASSERT_TRUE(stored);
    EXPECT_EQ(cut->image()->pixelAt(0, 0), stored->image()->pixelAt(100, 50));
    EXPECT_EQ(cut->image()->pixelAt(199, 49), stored->image()->pixelAt(299, 99));

    auto whole1 = GXPhotoSubImageProxy::subImageProxyWithMediaObjectDataClientRect(art, library, {{0, 0}, {1, 1}});
    pf::Ref<KRXImage> uncut = whole1->imageForImageSize(GXImageSizeMedium);
    ASSERT_TRUE(uncut);
    EXPECT_EQ(uncut->pixelBounds().size, (pf::Size{400, 200}));

    auto mix = pf::make<KRXDataClient>("cloud", 32);
    auto jpg = GXPhotoSubImageProxy::subImageProxyWithMediaObjectDataClientRect(
        item(mix, pf::Value::dictionary({{kKRXDataPropertyArtworkIdentifier, "p.jpg"}})), mix, {{0.25, 0.5}, {0.5, 0.25}});
    EXPECT_EQ(jpg->imageIDForImageSize(GXImageSizeLarge), "p_subImage_0.250_0.500_0.500_0.250.jpg");
}

TEST_F(PhotoModelTest, GXStreamingPhotoAssetPadsFacesInsideThePicture) {
    struct Case { pf::Rect face, padded; } cases[] = {
        {{{0.45, 0.45}, {0.1, 0.1}}, {{0.39, 0.39}, {0.22, 0.22}}},
        {{{0.0, 0.9}, {0.2, 0.1}}, {{0.0, 0.78}, {0.44, 0.22}}},
        {{{0.1, 0.1}, {0.8, 0.8}}, {{0.0, 0.0}, {1.0, 1.0}}},
        {{{0.1, 0.1}, {0.0, 0.8}}, {}},
    };
    for (const auto& c : cases) {
        pf::Rect got = GXStreamingPhotoAsset::_paddedFaceRectFromFaceRect(c.face);
        EXPECT_NEAR(got.origin.x, c.padded.origin.x, 1e-9);
        EXPECT_NEAR(got.origin.y, c.padded.origin.y, 1e-9);
        EXPECT_NEAR(got.size.width, c.padded.size.width, 1e-9);
        EXPECT_NEAR(got.size.height, c.padded.size.height, 1e-9);
    }
    auto client = pf::make<KRXDataClient>("photos", 4);
    auto face = [](int album, double x) {
        return pf::Value::dictionary({{kKRXDataPropertyFaceAlbumID, album},
                                      {kKRXDataPropertyFaceRect, pf::Value::dictionary({{"X", x}, {"Y", 0.45}, {"Width", 0.1}, {"Height", 0.1}})}});
    };
    auto asset = GXStreamingPhotoAsset::assetWithKRXMediaItemDataClient(
        item(client, pf::Value::dictionary({{kKRXDataPropertyFaces, pf::Value::array({face(3, 0.1), face(3, 0.45), face(4, 0.8)})}})), client);
    EXPECT_NEAR(asset->faceRectForFaceCollectionID("3").origin.x, 0.39, 1e-9);
    EXPECT_EQ(asset->faceRectForFaceCollectionID("9").size.width, 0);
}

TEST_F(PhotoModelTest, GXStreamingPhotosReadTheirDataServerObjects) {
    auto cloud = pf::make<KRXDataClient>("cloud", 16);
    auto other = pf::make<KRXDataClient>("photos", 4);
    auto cloudPhoto = GXStreamingPhotoAsset::assetWithKRXMediaItemDataClient(item(cloud, pf::Value::dictionary({{kKRXDataPropertyID, 7}})), cloud);
    cloudPhoto->setUseForScreenSaver(true);
    EXPECT_FALSE(cloudPhoto->isLocal());
    EXPECT_EQ(cloudPhoto->artID(), "7");
    auto shared = GXStreamingPhotoAsset::assetWithKRXMediaItemDataClient(item(other, pf::Value::dictionary()), other);
    EXPECT_FALSE(shared->isLocal());
    shared->setUseForScreenSaver(true);
    EXPECT_TRUE(shared->isLocal());
    EXPECT_EQ(shared->preferredImageManager(), pf::Ref<pf::Object>(GXImageManager::screenSaverManager()));
    // The asset makes a proxy on each call: hold it while it is looked at.
    const auto heldProxy = shared->imageProxy();
    auto* proxy = dynamic_cast<GXKRXDataImageProxy*>(heldProxy.get());
    ASSERT_TRUE(proxy);
    EXPECT_TRUE(proxy->usesScreenSaverImageManager());
    EXPECT_TRUE(dynamic_cast<GXPhotoSubImageProxy*>(shared->subImageProxyWithRect({{0, 0}, {1, 1}}).get()));

    auto library = pf::make<KRXDataCollection>(pf::Ref<KRXDataClient>(other));
    library->setValueWithoutTransactionForProperty(kKRXDataPropertyCollectionTypePhotoAll, kKRXDataPropertyCollectionType);
    library->setValueWithoutTransactionForProperty(12, kKRXDataPropertyID);
    pf::Value items = pf::Value::array();
    for (auto type : {kKRXDataTypePhoto, kKRXDataTypeHomeVideo, kKRXDataTypePhoto})
        items.append(pf::Value(item(other, pf::Value::dictionary({{kKRXDataPropertyMediaType, pf::Value(type)}}))));
    library->setValueWithoutTransactionForProperty(items, kKRXDataPropertyCollectionMediaItems);
    auto all = GXStreamingPhotoCollection::collectionWithKRXMediaCollection(library);
    EXPECT_EQ(all->collectionType(), GXMediaCollectionType::pixendraAlbum());
    EXPECT_TRUE(all->isLibrary());
    EXPECT_EQ(all->collectionID(), "12");
    EXPECT_EQ(all->mediaAssets().size(), 3u);
    std::vector<pf::IRef<GXMediaAsset>> photos = all->photoAssets();
    ASSERT_EQ(photos.size(), 2u);
    EXPECT_EQ(photos[0], all->mediaAssets()[0]);
    EXPECT_EQ(photos[1], all->mediaAssets()[2]);
    EXPECT_TRUE(dynamic_cast<GXStreamingPhotoAsset*>(photos[0].get())->mediaType() == GXMediaType::photo());
    EXPECT_TRUE(all->mediaAssets()[1]->hasVideoContent());
    EXPECT_TRUE(all->imageProxy());
    EXPECT_EQ(all->count(), 0) << "a collection that does not say how many it holds counts 0, whatever its items";
    library->setValueWithoutTransactionForProperty(40, kKRXDataPropertyCollectionCount);
    EXPECT_EQ(all->count(), 40) << "the server's count, not the items at hand";
    std::vector<pf::Ref<GXStreamingPhotoAsset>> ready;
    for (const auto& asset : all->mediaAssets())
        ready.push_back(pf::Ref<GXStreamingPhotoAsset>(dynamic_cast<GXStreamingPhotoAsset*>(asset.get())));
    EXPECT_EQ(GXStreamingPhotoCollection::initWithStreamingAssetsDataClient(ready, other)->count(), 0);

    auto fromItems = GXStreamingPhotoCollection::initWithKRXItemsDataClient(
        {item(other, pf::Value::dictionary()), item(other, pf::Value::dictionary())}, other);
    EXPECT_EQ(fromItems->count(), 2);
    EXPECT_FALSE(fromItems->collectionType());
    EXPECT_FALSE(fromItems->title());
    EXPECT_FALSE(fromItems->imageProxy());
}
