#include "photos/GXPhotoCollectionDataSource.h"

#include "media/images/GXImageManager.h"
#include "media/images/GXImageProxy.h"
#include "media/model/GXStreamingPhotoCollection.h"
#include "photos/GXPhotoControlFactory.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/URL.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Image.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataType.h"
#include "platform/services/KRXImage.h"
#include "platform/store/QVStoreConfiguration.h"
#include "tests/photos/PhotoViewScreen.h"
#include "tests/photos/ShippedStrings.h"
#include "ui/controls/GXCyclerControl.h"
#include "ui/controls/GXPosterControl.h"
#include "ui/core/controls/GXProvider.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A computer's shared photo library: it keeps each query open until the test answers it, and
// records the image loads asked of it.
class PhotoLibraryClient final : public KRXDataClient {
public:
    PhotoLibraryClient() : KRXDataClient("library", kKRXDataClientTypePhotoApp) {}
    bool processQueryAsync(KRXDataQuery*) const override { return false; }
    // Completes one open query with the given items; an empty list finishes it without results.
    // The index is the place in queries, so it starts at 0 again after the test clears the list,
    // and at() throws if no such query was asked.
    void answer(size_t index, const std::vector<pf::Ref<KRXDataItem>>& items) {
        pf::Value results = pf::Value::array();
        for (const auto& item : items) results.append(pf::Value(pf::Ref<pf::Object>(item)));
        Asked& asked = queries.at(index);
        // Results are stored before the query is completed, because the completion handler is what
        // leads the caller to read them.
        asked.query->setResults(results);
        completeQuery(asked.query.get(), kKRXDataQueryStatusFinished, asked.queue, asked.handler);
    }
    // Notes the image ID and returns a new item as the request object. No picture is delivered: a
    // test that wants one writes it to the image manager under the noted ID.
    pf::Ref<pf::Object> imageRequestWithAssetImageIDSizeCropContext(const pf::Ref<pf::Object>&, const std::string& imageID,
                                                                    pf::Size, bool, const pf::Ref<pf::Object>&) override {
        imageRequests.push_back(imageID);
        return pf::make<KRXDataItem>(nullptr);
    }
    void cancelImageRequest(const pf::Ref<pf::Object>&) override {}

    // All that completing a query later takes. The references keep query and queue alive in the
    // meantime.
    struct Asked {
        pf::Ref<KRXDataQuery> query;
        pf::Ref<pf::DispatchQueue> queue;
        CompletionHandler handler;
    };
    std::vector<Asked> queries;
    std::vector<std::string> imageRequests;

protected:
    // Just records the query and returns, which leaves it open.
    void executeQueryWithCompletionQueueCompletionHandler(const pf::Ref<KRXDataQuery>& query,
                                                          const pf::Ref<pf::DispatchQueue>& queue,
                                                          const CompletionHandler& handler) override {
        queries.push_back({query, queue, handler});
    }
};

class GXPhotoCollectionDataSourceTest : public ShippedStringsTest {
protected:
    void SetUp() override {
        QVStoreConfiguration::setBagURL(pf::URL::URLWithString("https://127.0.0.1:9/bag"));
        GXImageManager::_resetSharedManagersForTesting();  // their caches go under this root
        // Tile texts such as "12 Items" are checked in their shipped wording.
        loadShippedStrings();
        client = pf::make<PhotoLibraryClient>();
        client->connect();
        ui().runUntilIdle();
        // The block captures the fixture by plain pointer, so TearDown() must remove the observer
        // before the fixture is gone.
        changes = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            GXProviderDataSetChangedNotification, nullptr, nullptr, [this](pf::Notification*) { ++changed; });
    }
    void TearDown() override {
        // The observer goes first, so notifications posted during the rest of the teardown are not
        // counted.
        pf::NotificationCenter::defaultCenter()->removeObserver(changes.get());
        ShippedStringsTest::TearDown();
        // The bag address is static configuration, so it is emptied again for later tests.
        QVStoreConfiguration::setBagURL(pf::URL());
    }
    // The art string becomes the artwork identifier. Faces are an array with one empty dictionary:
    // the array is not empty, and that is all the tests need.
    pf::Ref<KRXDataItem> item(const std::string& art, bool withFaces = false) {
        auto made = pf::make<KRXDataItem>(pf::Ref<KRXDataClient>(client));
        made->setValueWithoutTransactionForProperty(art, kKRXDataPropertyArtworkIdentifier);
        made->setValueWithoutTransactionForProperty(pf::Value(pf::Ref<pf::Object>(kKRXDataTypePhoto)), kKRXDataPropertyMediaType);
        if (withFaces) made->setValueWithoutTransactionForProperty(pf::Value::array({pf::Value::dictionary()}), kKRXDataPropertyFaces);
        return made;
    }
    // Each call replaces platform, so properties a test adds afterwards go to the newest
    // collection. The IDs 7 and 70 come back as filter values in the queries. No primary item is
    // set, just its ID.
    pf::Ref<GXStreamingPhotoCollection> collection(const char* type = kKRXDataPropertyCollectionTypePhotoAlbum, int64_t count = 12) {
        platform = pf::make<KRXDataCollection>(pf::Ref<KRXDataClient>(client));
        platform->setValueWithoutTransactionForProperty(int64_t(7), kKRXDataPropertyID);
        platform->setValueWithoutTransactionForProperty(int64_t(70), kKRXDataPropertyCollectionPrimaryItemID);
        platform->setValueWithoutTransactionForProperty(count, kKRXDataPropertyCollectionCount);
        platform->setValueWithoutTransactionForProperty(type, kKRXDataPropertyCollectionType);
        platform->setValueWithoutTransactionForProperty("Trip", kKRXDataPropertyName);
        return pf::make<GXStreamingPhotoCollection>(platform, pf::Ref<KRXDataClient>(client));
    }
    // The tile a grid makes of the collection, with the source behind it.
    pf::Ref<GXCyclerControl> tile(const pf::Ref<GXStreamingPhotoCollection>& shown) {
        auto cycler = GXPhotoControlFactory::make()->_cyclerForData(pf::Value(pf::Ref<pf::Object>(shown)));
        source = cycler->valueForKey("GXPhotoCollectionDataSource").objectValueAs<GXPhotoCollectionDataSource>();
        return cycler;
    }
    // The item a poster of the tile shows, or null for the placeholder.
    static KRXDataItem* shownItem(GXControl* control) {
        auto* poster = dynamic_cast<GXPosterControl*>(control);
        if (!poster || !poster->imageProxy()) return nullptr;
        return dynamic_cast<KRXDataItem*>(poster->imageProxy()->object().get());
    }

    pf::Ref<PhotoLibraryClient> client;
    pf::Ref<KRXDataCollection> platform;
    pf::Ref<GXPhotoCollectionDataSource> source;
    pf::Ref<pf::Object> changes;
    int changed = 0;
};

}  // namespace

// The cases follow the order of choice: a kept key photo wins even with a primary item present,
// then the primary item is taken, and otherwise a query is sent. A face album accepts its primary
// item only if that item has faces.
TEST_F(GXPhotoCollectionDataSourceTest, TheFirstPhotoIsTheCachedKeyPhotoThePrimaryItemOrAQuery) {
    struct Case {
        const char* what;
        const char* type;
        bool cached, primary, primaryHasFaces, queries;
    };
    const std::vector<Case> cases = {
        {"cached key photo", kKRXDataPropertyCollectionTypePhotoAlbum, true, true, false, false},
        {"primary item", kKRXDataPropertyCollectionTypePhotoEvent, false, true, false, false},
        {"face album's primary item with faces", kKRXDataPropertyCollectionTypePhotoFaces, false, true, true, false},
        {"face album's primary item without faces", kKRXDataPropertyCollectionTypePhotoFaces, false, true, false, true},
        {"nothing known", kKRXDataPropertyCollectionTypePhotoAlbum, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        client->queries.clear();
        auto shown = collection(c.type);
        auto key = item("KEY");
        auto primary = item("PRIMARY", c.primaryHasFaces);
        // Set before tile(), because the choice of the first photo is made from what the
        // collection holds by then.
        if (c.cached) platform->setObjectForKey(pf::Value(pf::Ref<pf::Object>(key)), "GXPhotoCollectionKeyAssetMediaItem");
        if (c.primary) platform->setValueWithoutTransactionForProperty(pf::Value(pf::Ref<pf::Object>(primary)), kKRXDataPropertyCollectionPrimaryItem);
        auto cycler = tile(shown);
        ASSERT_NE(source, nullptr);
        // The placeholder counts as an item, so the number is 1 even while nothing is known.
        EXPECT_EQ(1, source->numberOfItemsInCycler(*cycler));
        KRXDataItem* first = shownItem(source->cyclerItemAtIndex(*cycler, 0).get());
        if (!c.queries) {
            EXPECT_TRUE(client->queries.empty());
            EXPECT_EQ(c.cached ? key.get() : primary.get(), first);
            continue;
        }
        EXPECT_EQ(nullptr, first);
        ASSERT_EQ(1u, client->queries.size());
        const auto& query = client->queries[0].query;
        EXPECT_EQ(kKRXDataQueryTypeItems, query->queryType());
        EXPECT_EQ(pf::Value(pf::Ref<pf::Object>(kKRXDataTypePhoto)), query->filterValueForProperty(kKRXDataPropertyMediaType));
        EXPECT_EQ(pf::Value(int64_t(1)), query->filterValueForProperty(kKRXDataPropertyPhotoIncludeVideos));
        EXPECT_EQ(pf::Value(int64_t(7)), query->filterValueForProperty(kKRXDataPropertyID));
        // The query asks for the record ID 70, the collection's primary item ID, within collection
        // 7.
        EXPECT_EQ(pf::Value(int64_t(70)), query->filterValueForProperty(kKRXDataPropertyPhotoRecordID));
        EXPECT_EQ((std::vector<std::string>{kKRXDataPropertyPhotoRecordID, kKRXDataPropertyMediaType,
                                            kKRXDataPropertyDateCreated, kKRXDataPropertyFaces}),
                  query->properties());
        // No range is set here, unlike the 30 of the shuffled query.
        EXPECT_EQ(0u, query->range().length);
    }
}

TEST_F(GXPhotoCollectionDataSourceTest, AnAnsweredKeyPhotoLeadsAndIsKeptWithTheCollection) {
    auto shown = collection();
    auto cycler = tile(shown);
    ASSERT_EQ(1u, client->queries.size());
    auto key = item("KEY");
    client->answer(0, {key});
    ui().runUntilIdle();
    EXPECT_EQ(1, changed);
    EXPECT_EQ(key.get(), shownItem(source->cyclerItemAtIndex(*cycler, 0).get()));
    // The answer is stored on the collection object itself, which is why a second tile for it
    // needs no query.
    EXPECT_EQ(key.get(), platform->objectForKey("GXPhotoCollectionKeyAssetMediaItem").objectValue().get());
    // The next tile of the same collection asks nothing.
    auto again = tile(shown);
    EXPECT_EQ(1u, client->queries.size());
    EXPECT_EQ(key.get(), shownItem(source->cyclerItemAtIndex(*again, 0).get()));

    // No key photo: the placeholder stays, and nobody is told.
    auto other = tile(collection());
    ASSERT_EQ(2u, client->queries.size());
    client->answer(1, {});
    ui().runUntilIdle();
    // Still 1 from the first answer.
    EXPECT_EQ(1, changed);
    EXPECT_EQ(nullptr, shownItem(source->cyclerItemAtIndex(*other, 0).get()));
    EXPECT_EQ(1, source->numberOfItemsInCycler(*other));
}

TEST_F(GXPhotoCollectionDataSourceTest, TheFirstFocusAsksForThirtyShuffledPhotosOnce) {
    // Both passes send one query; they differ in whether the tile still has the focus when the
    // answer arrives.
    for (bool focusedWhenAnswered : {true, false}) {
        SCOPED_TRACE(focusedWhenAnswered ? "focused" : "unfocused by then");
        client->queries.clear();
        changed = 0;
        auto shown = collection();
        // With a primary item the tile sends no key photo query, so queries[0] below is the
        // shuffled one.
        platform->setValueWithoutTransactionForProperty(pf::Value(pf::Ref<pf::Object>(item("PRIMARY"))),
                                                        kKRXDataPropertyCollectionPrimaryItem);
        auto cycler = tile(shown);
        EXPECT_TRUE(client->queries.empty());
        source->cyclerWasFocused(*cycler);
        source->cyclerWasUnfocused(*cycler);
        // The second focus comes while the first query is still open and must not send another.
        source->cyclerWasFocused(*cycler);
        if (!focusedWhenAnswered) source->cyclerWasUnfocused(*cycler);
        ASSERT_EQ(1u, client->queries.size());
        const auto& query = client->queries[0].query;
        EXPECT_EQ(kKRXDataPropertyPhotoShuffle, query->groupingProperty());
        EXPECT_EQ(1, query->groupingDirection());
        EXPECT_EQ(KRXDataQueryMakeRange(0, 30), query->range());
        // No record ID this time: the query covers the collection rather than one photo.
        EXPECT_TRUE(query->filterValueForProperty(kKRXDataPropertyPhotoRecordID).isNull());
        EXPECT_EQ(pf::Value(int64_t(7)), query->filterValueForProperty(kKRXDataPropertyID));
        auto a = item("A");
        auto b = item("B");
        client->answer(0, {a, b});
        ui().runUntilIdle();
        // One first photo plus two answered ones. They are appended in the order of the answer, so
        // "B" is at index 2.
        EXPECT_EQ(3, source->numberOfItemsInCycler(*cycler));
        EXPECT_EQ(b.get(), shownItem(source->cyclerItemAtIndex(*cycler, 2).get()));
        // The photos are taken in either way, but the change is announced only to a tile that has
        // the focus.
        EXPECT_EQ(focusedWhenAnswered ? 1 : 0, changed);
    }
}

TEST_F(GXPhotoCollectionDataSourceTest, ATileCountsTheCollectionsItems) {
    // Singular and plural have separate texts, so 1 is tried beside 12.
    for (int64_t count : {1, 12}) {
        auto cycler = tile(collection(kKRXDataPropertyCollectionTypePhotoAlbum, count));
        auto poster = source->cyclerItemAtIndex(*cycler, 0);
        auto* subtitle = static_cast<GXPosterControl*>(poster.get())->subtitle();
        ASSERT_NE(subtitle, nullptr);
        EXPECT_EQ(count == 1 ? "1 Item" : "12 Items", subtitle->string());
    }
}

TEST_F(GXPhotoCollectionDataSourceTest, TheCyclerWaitsForAPhotoWhoseImageIsStillLoading) {
    auto shown = collection();
    platform->setValueWithoutTransactionForProperty(pf::Value(pf::Ref<pf::Object>(item("PRIMARY"))),
                                                    kKRXDataPropertyCollectionPrimaryItem);
    auto cycler = tile(shown);
    // The tile then holds two items, PRIMARY at index 0 and NEXT at 1, before it goes on screen.
    source->cyclerWasFocused(*cycler);
    auto next = item("NEXT");
    client->answer(0, {next});
    ui().runUntilIdle();
    pushPhotoViewScreen(ui(), cycler);
    ASSERT_NE(nullptr, shownItem(cycler->shownControl()));
    EXPECT_NE(next.get(), shownItem(cycler->shownControl()));

    // The next photo's picture is not there: its load starts and the tile stays.
    GXControl* before = cycler->shownControl();
    // Forgets the load of the first picture, so the one request counted below belongs to NEXT.
    client->imageRequests.clear();
    cycler->cycle();
    EXPECT_EQ(before, cycler->shownControl());
    ASSERT_EQ(1u, client->imageRequests.size());

    // Once it has come, the prepared poster shows.
    auto picture = KRXImage::imageWithCGImageRefPreserveAlpha(
        pf::Image::imageWithPixels(2, 2, std::vector<uint32_t>(4, 0xff808080u).data()), true);
    // Written under the ID that the client was asked for, so the manager can match the picture to
    // the waiting request.
    GXImageManager::generalPurposeManager()->writeImage(picture, client->imageRequests[0], false);
    ui().runUntilIdle();
    cycler->cycle();
    EXPECT_EQ(next.get(), shownItem(cycler->shownControl()));
    // The cycler asked about the index it already shows: answered as it is.
    EXPECT_EQ(1, source->cyclerWillCycleToItemAtIndex(*cycler, 1).value_or(-1));
}

TEST_F(GXPhotoCollectionDataSourceTest, GoingAwayCancelsTheOpenQueries) {
    auto shown = collection();
    auto cycler = tile(shown);
    source->cyclerWasFocused(*cycler);
    // Nothing is known of the first photo, so making the tile opened query 0 for the key photo and
    // the focus opened query 1 for the shuffled ones.
    ASSERT_EQ(2u, client->queries.size());
    // Own references, so the status of both queries can be read after the source has gone.
    pf::Ref<KRXDataQuery> key = client->queries[0].query;
    pf::Ref<KRXDataQuery> photos = client->queries[1].query;
    // The cycler keeps the source too, so both references have to be dropped before the source can
    // go away.
    source = nullptr;
    cycler = nullptr;
    ui().runUntilIdle();
    EXPECT_EQ(kKRXDataQueryStatusCancelled, key->status());
    EXPECT_EQ(kKRXDataQueryStatusCancelled, photos->status());
    EXPECT_EQ(0, changed);
}
