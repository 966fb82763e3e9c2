/*
 * Checks the collection that gathers the photos of several albums into one stream: its properties,
 * the order of its items, the choice of its primary item, and when it stops reporting new content.
 * Both tests connect the fixture's client before they look the stream up by its ID, Recents_123,
 * because the lookup goes through that client. The second test changes the stream through an
 * update query and then reads the collection anew.
 */
#include "photos/KRXHalvernRecentUpdatesStream.h"
#include "platform/services/KRXDataType.h"
#include "tests/photos/HalvernDataClientFixture.h"
#include "ui/widgets/KRXImageUtilities.h"

#include <gtest/gtest.h>

namespace {

using vtest::HalvernDataClientTest;
class KRXHalvernRecentUpdatesStreamTest : public HalvernDataClientTest {};

TEST_F(KRXHalvernRecentUpdatesStreamTest, TheStreamSpansEveryAlbum) {
    connect(false, true);
    pf::Ref<KRXDataObject> recents = collection("Recents_123", true);
    ASSERT_TRUE(recents);
    struct Row {
        const char* property;
        pf::Value value;
    };
    // Both counts are 7 because the stream adds up its albums: a1 to a5 from one and s1 and s2
    // from the other. The email and full name are plain strings here, where an album of the user's
    // own answers null for both.
    const Row rows[] = {
        {kKRXDataPropertyName, localizedStoreString("FotorillRecentUpdatesMenuItemTitle")},
        {kKRXDataPropertyID, "Recents_123"},
        {kKRXDataPropertyCollectionType, kKRXDataPropertyCollectionTypePhotoAlbum},
        {kKRXDataPropertyFotorillCollectionType, kKRXDataPropertyFotorillRecentsCollectionType},
        {kKRXDataPropertyMediaType, pf::Value(kKRXDataTypePhoto)},
        {kKRXDataPropertyEmail, "ada@example.com"},
        {kKRXDataPropertyFullName, "Ada Lovelace"},
        {kKRXDataPropertyFotorillAllowsMultipleContributors, true},
        {kKRXDataPropertyCollectionItemCount, 7},
        {kKRXDataPropertyCollectionCount, 7},
        {kKRXDataPropertyHasNewContent, true},
    };
    for (const Row& row : rows) EXPECT_EQ(recents->valueForProperty(row.property), row.value) << row.property;
    // Oldest first across the albums.
    EXPECT_EQ(ids(recents->valueForProperty(kKRXDataPropertyCollectionMediaItems)),
              (std::vector<std::string>{"a1", "a2", "a3", "s1", "a4", "a5", "s2"}));
    // a5 and s2 share the latest batch date: the earlier album keeps the primary item.
    pf::Ref<KRXDataObject> primary = recents->valueForProperty(kKRXDataPropertyCollectionPrimaryItem).objectValueAs<KRXDataObject>();
    ASSERT_TRUE(primary);
    EXPECT_EQ(primary->valueForProperty(kKRXDataPropertyID).stringValue(), "a5");

    // Without media items asked for, an empty list.
    EXPECT_EQ(collection("Recents_123")->valueForProperty(kKRXDataPropertyCollectionMediaItems), pf::Value::array());
}

TEST_F(KRXHalvernRecentUpdatesStreamTest, NewsOnlyWhileAViewableAlbumIsUnviewed) {
    connect(false, true);
    auto update = targeted(KRXHalvernDataClient::kQueryTypeUpdate, collection("Recents_123"));
    update->setObjectForKey(false, kKRXDataPropertyHasNewContent);
    EXPECT_EQ(run(update)->status(), kKRXDataQueryStatusFinished);
    // The block looks the collection up again on each call, so it sees the state after the refresh
    // and not an object fetched before the update.
    ASSERT_TRUE(refreshAlbums([&] {
        return collection("Recents_123")->valueForProperty(kKRXDataPropertyHasNewContent) == pf::Value(false);
    }));
}

}  // namespace
