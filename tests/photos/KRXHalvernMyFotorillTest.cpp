/*
 * Checks the personal photo stream at three levels: the identifier made from an account, the batch
 * a photo falls into by its age, and the properties the stream and its photos answer with. The
 * first two build accounts and items directly and need no connection. The last connects the
 * fixture's client and looks the stream up by "123", the identifier the first test expects for the
 * same person. The age checks run on a manual clock, so an age is exact to the second.
 */
#include "photos/KRXHalvernAsset.h"
#include "photos/KRXHalvernMyFotorill.h"
#include "photos/KRXHalvernRecentUpdatesStream.h"
#include "platform/accounts/SystemAccount.h"
#include "platform/cloudphotos/CloudStreamAsset.h"
#include "platform/graphics/GeometryValue.h"
#include "platform/services/KRXDataType.h"
#include "tests/photos/HalvernDataClientFixture.h"
#include "tests/ui/doubles/ManualClockScope.h"
#include "ui/widgets/KRXImageUtilities.h"

#include <gtest/gtest.h>

namespace {

using vtest::HalvernDataClientTest;
// Adds nothing of its own: connecting and looking up collections and photos come from the base
// fixture, and tests that need no client use plain TEST instead.
class KRXHalvernMyFotorillTest : public HalvernDataClientTest {};

TEST(KRXHalvernMyFotorillIdentifiers, ThePersonIdentifierOrInvalidID) {
    // The two accounts differ only in their first argument, so the empty identifier alone must
    // lead to "invalid_id"; the name and the email address never stand in for it.
    auto person = pf::make<pf::SystemAccount>("123", "Ada", "Lovelace", "ada@example.com", pf::Value());
    auto nobody = pf::make<pf::SystemAccount>("", "Ada", "Lovelace", "ada@example.com", pf::Value());
    EXPECT_EQ(KRXHalvernMyFotorill::idForZeltoAccount(person.get()), "123");
    EXPECT_EQ(KRXHalvernRecentUpdatesStream::idForZeltoAccount(person.get()), "Recents_123");
    EXPECT_EQ(KRXHalvernMyFotorill::idForZeltoAccount(nobody.get()), "invalid_id");
    // The prefix is put before the fallback too, so even without an identifier the two streams
    // keep different IDs.
    EXPECT_EQ(KRXHalvernRecentUpdatesStream::idForZeltoAccount(nobody.get()), "Recents_invalid_id");
    EXPECT_EQ(KRXHalvernMyFotorill::idForZeltoAccount(nullptr), "invalid_id");
}

TEST(KRXHalvernMyFotorillBatches, APhotoMovesToTheNextBatchAsItAges) {
    ManualClockScope clock;
    // Moves the clock on by 1e8 seconds, about 1157 days, so that even the oldest photo of the
    // table, at 14 days, is dated after the clock's starting moment.
    clock->advance(1e8);
    struct Case {
        double age;
        const char* batch;
    };
    // The lower bound of each batch is inclusive: 604799 seconds is still this week, while 604800,
    // exactly seven days, is already last week; 1209600, fourteen days, is the first age that
    // counts as earlier.
    const Case cases[] = {
        {0, "KRXDataPropertyLegacyFotorillThisWeekBatchID"},
        {6 * 86400, "KRXDataPropertyLegacyFotorillThisWeekBatchID"},
        {604799, "KRXDataPropertyLegacyFotorillThisWeekBatchID"},
        {604800, "KRXDataPropertyLegacyFotorillLastWeekBatchID"},
        {1209599, "KRXDataPropertyLegacyFotorillLastWeekBatchID"},
        {1209600, "KRXDataPropertyLegacyFotorillEarlierBatchID"},
    };
    for (const Case& c : cases) {
        auto asset = pf::make<KRXHalvernMyZFAsset>();
        asset->setAssetID("p");
        asset->setDateContentCreated(pf::Clock::currentDate().dateByAddingTimeInterval(-c.age));
        // The item has no data client, so the batch properties must be answered from the asset's
        // creation date alone.
        auto item = pf::make<KRXHalvernMyFotorillItem>(nullptr, asset);
        EXPECT_EQ(item->valueForProperty(kKRXDataPropertyFotorillBatchID).stringValue(), c.batch) << c.age;
        // The batch string is its date too, a string and never a date.
        EXPECT_EQ(item->valueForProperty(kKRXDataPropertyFotorillBatchCreationDate), pf::Value(c.batch));
        EXPECT_EQ(item->valueForProperty(kKRXDataPropertyFotorillBatchDescription), pf::Value(localizedStoreString(c.batch)));
    }
    // Compared as strings the three sort as their dates do.
    EXPECT_LT(std::string(KRXHalvernMyFotorillItem::kEarlierBatchID), KRXHalvernMyFotorillItem::kLastWeekBatchID);
    // The batch string doubles as the creation date, so this order is what lets a latest-first
    // sort put this week on top. Wrapping one side in std::string compares texts rather than
    // addresses.
    EXPECT_LT(std::string(KRXHalvernMyFotorillItem::kLastWeekBatchID), KRXHalvernMyFotorillItem::kThisWeekBatchID);

    // The same item moves on as time passes.
    auto asset = pf::make<KRXHalvernMyZFAsset>();
    asset->setDateContentCreated(pf::Clock::currentDate());
    auto item = pf::make<KRXHalvernMyFotorillItem>(nullptr, asset);
    // The item was made at age 0 and is not made again, so a batch fixed at creation would fail
    // here; it has to be worked out when asked for.
    clock.advance(604800);
    EXPECT_EQ(item->valueForProperty(kKRXDataPropertyFotorillBatchID).stringValue(), KRXHalvernMyFotorillItem::kLastWeekBatchID);
}

TEST_F(KRXHalvernMyFotorillTest, TheStreamAndItsPhotosAnswerTheirProperties) {
    connect(true, false);
    pf::Ref<KRXDataObject> stream = collection("123");
    ASSERT_TRUE(stream);
    struct Row {
        const char* property;
        pf::Value value;
    };
    // A null value in a row means that the property has no answer at all, which differs from false
    // or 0.
    const Row streamRows[] = {
        {kKRXDataPropertyName, localizedStoreString("FotorillMyFotorillMenuItemTitle")},
        {kKRXDataPropertyID, "123"},
        {kKRXDataPropertyCollectionType, kKRXDataPropertyCollectionTypePhotoAlbum},
        {kKRXDataPropertyFotorillCollectionType, kKRXDataPropertyFotorillLegacyCollectionType},
        {kKRXDataPropertyMediaType, pf::Value(kKRXDataTypePhoto)},
        {kKRXDataPropertyEmail, "ada@example.com"},
        {kKRXDataPropertyFullName, "Ada Lovelace"},
        {kKRXDataPropertyCollectionItemCount, 5},
        {kKRXDataPropertyCollectionCount, 5},
        {kKRXDataPropertyFotorillAllowsMultipleContributors, pf::Value()},
        {kKRXDataPropertyHasNewContent, pf::Value()},
    };
    for (const Row& row : streamRows) EXPECT_EQ(stream->valueForProperty(row.property), row.value) << row.property;
    EXPECT_TRUE(stream->valueForProperty(kKRXDataPropertyImageManager).objectValue());
    pf::Ref<KRXDataObject> primary = stream->valueForProperty(kKRXDataPropertyCollectionPrimaryItem).objectValueAs<KRXDataObject>();
    ASSERT_TRUE(primary);
    EXPECT_EQ(primary->valueForProperty(kKRXDataPropertyID).stringValue(), "p5");

    pf::Ref<KRXDataObject> photo = item("123", "p2");
    ASSERT_TRUE(photo);
    // A creation date in May 2013 gives the earlier batch under any clock more than fourteen days
    // past it.
    const Row itemRows[] = {
        {kKRXDataPropertyMediaType, pf::Value(kKRXDataTypePhoto)},
        {kKRXDataPropertyID, "p2"},
        {kKRXDataPropertyDateCreated, *pf::Date::fromISO8601("2013-05-02T08:00:00Z")},
        {kKRXDataPropertyFotorillBatchID, KRXHalvernMyFotorillItem::kEarlierBatchID},
        {kKRXDataPropertyCanBeDeleted, true},
        {kKRXDataPropertyFotorillIsLegacyItem, true},
        {kKRXDataPropertyParentContainerID, "123"},
        {kKRXDataPropertyIsHD, pf::Value()},
        {kKRXDataPropertyDuration, pf::Value()},
        {kKRXDataPropertyComments, pf::Value()},
    };
    for (const Row& row : itemRows) EXPECT_EQ(photo->valueForProperty(row.property), row.value) << row.property;
    EXPECT_EQ(pf::sizeFromValue(photo->valueForProperty(kKRXDataPropertyAssetImageSize)), (pf::Size{64, 48}));
    EXPECT_TRUE(photo->valueForProperty(kKRXDataPropertyImageManager).objectValue());
}

}  // namespace
