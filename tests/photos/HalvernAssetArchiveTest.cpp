/*
 * Takes photo records through a keyed archive and back, and checks what is kept, what is dropped
 * and what makes the reader return null. A record is read back either as written or after its
 * property list has been taken apart, edited and serialized again. The fixture provides the stream
 * platform, its folder and the class registry the reads use, so a test body starts from a record
 * and an asset whose path lies in that folder. A separate suite feeds JSON collections to the
 * parser and ties acceptance to whether the master asset can be stored.
 */
#include "photos/KRXHalvernAsset.h"
#include "photos/KRXHalvernMyZFPlatform.h"
#include "platform/cloudphotos/CloudAssetCollection.h"
#include "platform/cloudphotos/CloudStreamAsset.h"
#include "platform/cloudphotos/CloudStreamDaemon.h"
#include "platform/cloudphotos/CloudStreamPlatform.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/PropertyList.h"
#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

class HalvernAssetArchiveTest : public testing::Test {
protected:
    void SetUp() override {
        // SetUp runs before each test, but the platform is held statically, so it is installed
        // just where none is present yet.
        if (!pf::CloudStreamDaemon::platform())
            pf::CloudStreamDaemon::initializeWithPlatform(pf::make<KRXHalvernMyZFPlatform>());
        folder = pf::CloudStreamDaemon::platform()->streamFolder();
        KRXHalvernAsset::registerArchiveClasses(*registry);
    }

    // The file name spells the file hash: bytes 4, 5, 6 give "040506". The path has to lie in the
    // stream folder to come back from an archive; one outside it reads back empty.
    pf::Ref<pf::CloudStreamAsset> streamAsset() {
        auto asset = pf::make<pf::CloudStreamAsset>();
        asset->setMasterAssetHash({1, 2, 3});
        asset->setFileHash({4, 5, 6});
        asset->setFileSize(489336);
        asset->setPixelSize(2048, 1536);
        asset->setMediaAssetType(1);
        asset->setContentDate(pf::Date::fromISO8601("2013-05-04T12:30:00Z"));
        asset->setType("public.jpeg");
        asset->setPath(folder + "/040506.jpg");
        return asset;
    }

    // Null covers three outcomes: nothing was written, the unarchiver returned nothing, or the
    // root object is not a KRXHalvernAsset. Callers therefore assert the result before they read a
    // field.
    pf::Ref<KRXHalvernAsset> roundTrip(const KRXHalvernAsset& record) {
        std::optional<pf::Bytes> data = pf::KeyedArchiver::archivedDataWithRootObject(record);
        if (!data) return nullptr;
        return pf::dynamicCast<KRXHalvernAsset>(pf::KeyedUnarchiver::unarchiveObjectWithData(*data, *registry));
    }

    // The archive of `record` with its values changed by `edit`, read back.
    pf::Ref<pf::Object> readEdited(const KRXHalvernAsset& record, const std::function<void(pf::Value& values)>& edit) {
        pf::Value document = pf::propertyListWithData(*pf::KeyedArchiver::archivedDataWithRootObject(record));
        pf::Value top = document["$top"];
        pf::Value values = top["$values"];
        edit(values);
        // The edited dictionaries go back from the inside out, values into top and top into
        // document, because document is what gets serialized.
        top.setObjectForKey(values, "$values");
        document.setObjectForKey(top, "$top");
        std::optional<pf::Bytes> data = pf::dataWithPropertyList(document, pf::PropertyListFormat::Binary);
        // The check tests expect null for a refused archive. Without this failure, an edit that
        // could not be written would also give null and pass as a refusal.
        if (!data) ADD_FAILURE() << "the edited archive cannot be written";
        return data ? pf::KeyedUnarchiver::unarchiveObjectWithData(*data, *registry) : nullptr;
    }

    vtest::TestRoot root;
    std::string folder;
    pf::Ref<pf::KeyedArchiveClassRegistry> registry = pf::make<pf::KeyedArchiveClassRegistry>();
};

TEST_F(HalvernAssetArchiveTest, ARecordReadsBackAsItsOwnClassWithEveryValue) {
    auto record = pf::make<KRXHalvernMyZFAsset>();
    record->setAssetID("c1");
    record->setState(KRXHalvernAsset::kStateLoaded);
    record->setDateContentCreated(pf::Date::fromISO8601("2013-05-04T12:30:00Z"));
    record->setAsset(streamAsset());

    pf::Ref<KRXHalvernAsset> read = roundTrip(*record);
    ASSERT_TRUE(read);
    // roundTrip returns the base type, so this cast is what proves that the reader restored the
    // concrete class.
    EXPECT_TRUE(pf::dynamicCast<KRXHalvernMyZFAsset>(read));
    EXPECT_EQ(read->description(), "MyZFAsset-c1");
    EXPECT_TRUE(read->isEqual(*record));
    EXPECT_EQ(read->state(), KRXHalvernAsset::kStateLoaded);
    EXPECT_EQ(read->dateContentCreated(), record->dateContentCreated());
    pf::Ref<pf::CloudStreamAsset> asset = read->asset();
    ASSERT_TRUE(asset);
    EXPECT_EQ(asset->masterAssetHash(), (pf::Bytes{1, 2, 3}));
    EXPECT_EQ(asset->fileHash(), (pf::Bytes{4, 5, 6}));
    EXPECT_EQ(asset->fileSize(), 489336u);
    EXPECT_EQ(asset->pixelWidth(), 2048u);
    EXPECT_EQ(asset->pixelHeight(), 1536u);
    EXPECT_EQ(asset->contentDate(), record->dateContentCreated());
    EXPECT_EQ(asset->type(), "public.jpeg");
    EXPECT_EQ(asset->path(), folder + "/040506.jpg");

    // A shared-album token without date or asset stays one, with nothing made up.
    auto token = pf::make<KRXHalvernSharedZFAsset>();
    token->setAssetID("guid-1");
    pf::Ref<KRXHalvernAsset> readToken = roundTrip(*token);
    ASSERT_TRUE(readToken);
    EXPECT_TRUE(pf::dynamicCast<KRXHalvernSharedZFAsset>(readToken));
    EXPECT_FALSE(readToken->asset());
    EXPECT_FALSE(readToken->dateContentCreated());
    // The token never had a state set, so this pins the starting state as one that survives the
    // archive.
    EXPECT_EQ(readToken->state(), KRXHalvernAsset::kStateNew);
}

TEST_F(HalvernAssetArchiveTest, AFileOutsideTheStreamFolderIsNeitherWrittenNorRead) {
    auto record = pf::make<KRXHalvernMyZFAsset>();
    record->setAssetID("c1");
    pf::Ref<pf::CloudStreamAsset> asset = streamAsset();
    asset->setPath("/etc/passwd");
    record->setAsset(asset);
    pf::Ref<KRXHalvernAsset> read = roundTrip(*record);
    // A path outside the folder costs the asset its path and nothing more: record and asset still
    // come back. Compare the "fileNameClimbsOut" edit below, where a bad name inside the archive
    // loses the whole record.
    ASSERT_TRUE(read && read->asset());
    EXPECT_EQ(read->asset()->path(), "");
}

struct EditCase {
    const char* name;
    std::function<void(pf::Value& values)> edit;
};

class HalvernAssetArchiveCheckTest : public HalvernAssetArchiveTest, public testing::WithParamInterface<EditCase> {};

TEST_P(HalvernAssetArchiveCheckTest, AnArchiveThatFailsTheChecksMakesNoRecord) {
    auto record = pf::make<KRXHalvernMyZFAsset>();
    record->setAssetID("c1");
    record->setAsset(streamAsset());
    // The control: the same record, taken apart and rewritten with no edit, must read back. A null
    // on the next line then comes from the edit and not from the rewriting.
    ASSERT_TRUE(readEdited(*record, [](pf::Value&) {}));
    EXPECT_FALSE(readEdited(*record, GetParam().edit));
}

// The asset is a dictionary nested in the values, so it is taken out, changed and stored again
// under its key.
void editAsset(pf::Value& values, const char* key, pf::Value value) {
    pf::Value asset = values["asset"];
    asset.setObjectForKey(std::move(value), key);
    values.setObjectForKey(asset, "asset");
}

// The first five edits change the record's own keys; the last four reach into the nested asset
// through editAsset. The name becomes part of the test name, so it must be unique and
// alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Edits, HalvernAssetArchiveCheckTest,
    testing::Values(
        EditCase{"noIdentifier", [](pf::Value& v) { v.removeObjectForKey("assetID"); }},
        EditCase{"emptyIdentifier", [](pf::Value& v) { v.setObjectForKey("", "assetID"); }},
        EditCase{"unknownState", [](pf::Value& v) { v.setObjectForKey(int64_t(7), "state"); }},
        EditCase{"dateAsText", [](pf::Value& v) { v.setObjectForKey("2013-05-04", "dateContentCreated"); }},
        EditCase{"assetNotADictionary", [](pf::Value& v) { v.setObjectForKey("asset", "asset"); }},
        EditCase{"negativeFileSize", [](pf::Value& v) { editAsset(v, "fileSize", int64_t(-1)); }},
        EditCase{"fileNameClimbsOut", [](pf::Value& v) { editAsset(v, "fileName", "../x"); }},
        EditCase{"noMasterHash", [](pf::Value& v) { editAsset(v, "masterAssetHash", pf::Bytes{}); }},
        EditCase{"typeThatIsNoTypeName", [](pf::Value& v) { editAsset(v, "type", "public jpeg"); }}),
    [](const testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

struct CollectionCase {
    const char* name;
    std::string identifier, type, date;
    bool accepted;
};

class HalvernCollectionJSONTest : public testing::TestWithParam<CollectionCase> {};

// What the service sends must be what the database can keep: a collection whose identifier,
// type or date could not be stored again is refused as it arrives.
TEST_P(HalvernCollectionJSONTest, ACollectionIsTakenOnlyWhenItCanBeStored) {
    const CollectionCase& c = GetParam();
    pf::Value master = pf::Value::dictionary(
        {{"hash", "0a0b"}, {"width", 64}, {"height", 48}, {"size", 1000}, {"type", c.type}, {"date", c.date}});
    pf::Ref<pf::CloudAssetCollection> collection =
        pf::CloudAssetCollection::collectionWithJSON(pf::Value::dictionary({{"id", c.identifier}, {"master", master}}));
    // Checks both directions: a good collection that is refused fails here just as a bad one that
    // is let through.
    EXPECT_EQ(bool(collection), c.accepted);
    if (collection) {
        EXPECT_TRUE(collection->masterAsset()->storedData("/stream"));
    }
}

// Each refused case differs from "plain" in one field, so the refusal can be put down to that
// field. The NUL identifier needs its explicit length 3, or the string would end after "c". Its
// last character is written \x31 because "\01" would be read as a single octal escape instead of a
// NUL followed by "1".
INSTANTIATE_TEST_SUITE_P(
    Fields, HalvernCollectionJSONTest,
    testing::Values(CollectionCase{"plain", "c1", "public.jpeg", "2013-05-04T12:30:00Z", true},
                    CollectionCase{"identifierWithNUL", std::string("c\0\x31", 3), "public.jpeg", "2013-05-04T12:30:00Z", false},
                    CollectionCase{"typeWithSpace", "c1", "public jpeg", "2013-05-04T12:30:00Z", false},
                    CollectionCase{"typeWithControl", "c1", "public.\x0e", "2013-05-04T12:30:00Z", false},
                    CollectionCase{"dateBeyondTheStoredRange", "c1", "public.jpeg", "2100-01-01T00:00:00Z", false}),
    [](const testing::TestParamInfo<CollectionCase>& info) { return std::string(info.param.name); });

}  // namespace
