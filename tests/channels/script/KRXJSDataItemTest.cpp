#include "channels/script/KRXJSDataItem.h"

#include "channels/script/KRXInstallScriptDOM.h"
#include "channels/script/KRXJSDataCollectionInterface.h"
#include "media/model/GXStreamingPhotoCollection.h"
#include "platform/foundation/JSON.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataType.h"

#include <gtest/gtest.h>

namespace {

pf::Value parsed(const std::string& json) { return pf::JSONObjectWithData(json).value_or(pf::Value()); }

class KRXJSDataItemTest : public testing::Test {
protected:
    pf::Ref<KRXDataClient> client = pf::make<KRXDataClient>("JSDataClientm", KRXJSDataCollectionInterface::kScriptDataClientType);
};

// What the data model reads from a script's description: the script's own keys for identifier,
// kind and name, and nothing for what a script does not describe.
TEST_F(KRXJSDataItemTest, ValuesComeFromTheScriptsDictionary) {
    auto photo = pf::make<KRXJSDataItem>(client, parsed(R"({"type": "photo", "id": "p1", "name": "Beach", "assets": []})"));
    auto video = pf::make<KRXJSDataItem>(client, parsed(R"({"type": "video", "id": 7, "name": "Waves"})"));
    auto album = pf::make<KRXJSDataCollection>(client, parsed(R"({"type": "collection", "id": "c1", "name": "Summer"})"));
    struct Case {
        pf::Ref<KRXDataObject> object;
        const char* property;
        pf::Value expected;
    };
    const Case cases[] = {
        {photo, kKRXDataPropertyID, pf::Value("p1")},
        {photo, kKRXDataPropertyName, pf::Value("Beach")},
        // An item's kind is the data type, compared by identity.
        {photo, kKRXDataPropertyMediaType, pf::Value(kKRXDataTypePhoto)},
        // A script serves photos only: another kind is none the data model knows.
        {video, kKRXDataPropertyMediaType, pf::Value()},
        {video, kKRXDataPropertyID, pf::Value(7)},
        // A collection answers its kind as the script wrote it.
        {album, kKRXDataPropertyMediaType, pf::Value("collection")},
        {album, kKRXDataPropertyName, pf::Value("Summer")},
        {photo, kKRXDataPropertyParentContainerID, pf::Value()},
        {album, kKRXDataPropertyCollectionMediaItems, pf::Value()},
    };
    for (const Case& c : cases) {
        pf::Value value = c.object->valueForProperty(c.property);
        EXPECT_EQ(value, c.expected) << c.object->description() << " " << c.property;
    }
    // The description is kept whole, keys the data model does not read among it.
    EXPECT_EQ(photo->dictionary(), parsed(R"({"type": "photo", "id": "p1", "name": "Beach", "assets": []})"));
    EXPECT_EQ(photo->dataClient(), client);
}

// The screen saver reads a script's collection and items through the photo model.
TEST_F(KRXJSDataItemTest, TheScreenSaverReadsScriptPhotos) {
    KRXInstallScriptDOM();
    KRXJSDataCollectionInterface::Maker maker = KRXJSDataCollectionInterface::maker();
    ASSERT_TRUE(maker);
    pf::Ref<KRXDataCollection> made =
        pf::dynamicCast<KRXDataCollection>(maker(parsed(R"({"type": "collection", "id": "c1", "name": "Summer"})"), client));
    ASSERT_TRUE(made);
    auto album = GXStreamingPhotoCollection::collectionWithKRXMediaCollection(made);
    EXPECT_EQ(album->collectionName(), std::optional<std::string>("Summer"));
    EXPECT_EQ(album->collectionID(), std::optional<std::string>("c1"));

    std::vector<pf::Ref<KRXDataItem>> items = {
        pf::make<KRXJSDataItem>(client, parsed(R"({"type": "photo", "id": "a"})")),
        pf::make<KRXJSDataItem>(client, parsed(R"({"type": "video", "id": "b"})")),
        pf::make<KRXJSDataItem>(client, parsed(R"({"type": "photo", "id": "c"})")),
    };
    auto photos = GXStreamingPhotoCollection::initWithKRXItemsDataClient(items, client);
    EXPECT_EQ(photos->mediaAssets().size(), 3u);
    EXPECT_EQ(photos->photoAssets().size(), 2u);
}

}  // namespace
