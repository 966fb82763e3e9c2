/*
 * Checks how shared albums, their photos and videos, and the likes and comments on them are turned
 * into property values and dictionaries. The tests of types and records call static methods on
 * objects built by hand and need no client. The others connect the fixture's client first, fetch
 * collections and items by ID and compare what they answer. Much of what is pinned down is how
 * missing information looks, which differs by property: a null value, an empty string, an empty
 * list, false or zero.
 */
#include "photos/KRXHalvernSharedFotorill.h"
#include "platform/cloudphotos/CloudAlbumObjects.h"
#include "platform/graphics/GeometryValue.h"
#include "platform/services/KRXDataType.h"
#include "tests/photos/HalvernDataClientFixture.h"

#include <gtest/gtest.h>

namespace {

using vtest::HalvernDataClientTest;
class KRXHalvernSharedFotorillTest : public HalvernDataClientTest {};

// The parsed result is dereferenced without a check, so the text has to be a valid ISO 8601 date.
pf::Date date(const char* text) { return *pf::Date::fromISO8601(text); }

// Keeps the order of the records, so a comparison with the result checks sorting as well as
// content.
std::vector<std::string> names(const pf::Value& records) {
    std::vector<std::string> result;
    for (const auto& record : records.arrayValue()) result.push_back(record[kKRXDataPropertyFullName].stringValue());
    return result;
}

TEST(KRXHalvernSharedFotorillTypes, EachRelationshipStateHasItsCollectionType) {
    // States 0 to 4 each have a type of their own. State 5 stands for a value outside that range
    // and gives null instead of falling back to one of the others.
    const std::pair<int, pf::Value> cases[] = {
        {0, kKRXDataPropertyFotorillSharedCollectionType},      {1, kKRXDataPropertyFotorillInvitationCollectionType},
        {2, kKRXDataPropertyFotorillSubscribedCollectionType},  {3, kKRXDataPropertyFotorillUnsubscribedCollectionType},
        {4, kKRXDataPropertyFotorillRejectedCollectionType},    {5, pf::Value()},
    };
    for (const auto& [state, type] : cases) {
        auto album = pf::make<pf::CloudAlbum>();
        album->relationshipState = state;
        EXPECT_EQ(KRXHalvernSharedFotorill::collectionTypeForAlbum(album.get()), type) << state;
    }
}

TEST(KRXHalvernSharedFotorillRecords, ACommentWithNothingSetGivesEmptyStringsAndNoDate) {
    auto empty = pf::make<pf::CloudComment>();
    // With the timestamp marked as absent, the dictionary has no date key at all. The texts behave
    // differently: their keys stay, with empty strings as values.
    empty->hasTimestamp = false;
    EXPECT_EQ(KRXHalvernSharedFotorillItem::_commentDictionaryFromAlbumComment(empty.get()),
              pf::Value::dictionary({{kKRXDataPropertyDescription, ""},
                                     {kKRXDataPropertyID, ""},
                                     {kKRXDataPropertyFullName, ""},
                                     {kKRXDataPropertyFotorillCommentType, kKRXDataPropertyFotorillRegularCommentType}}));
    // The user dictionary carries just the full name, and keeps that key even when the name is
    // empty.
    EXPECT_EQ(KRXHalvernSharedFotorillItem::_userDictionaryFromAlbumComment(empty.get()),
              pf::Value::dictionary({{kKRXDataPropertyFullName, ""}}));
    // A null comment gives a null value, not a dictionary of empty strings.
    EXPECT_TRUE(KRXHalvernSharedFotorillItem::_commentDictionaryFromAlbumComment(nullptr).isNull());
}

TEST(KRXHalvernSharedFotorillRecords, TheLastReadCommentIsTheLastNotLaterThanTheDate) {
    std::vector<pf::Ref<pf::CloudComment>> comments;
    for (const char* time : {"2014-01-01T00:00:00Z", "2014-01-02T00:00:00Z", "2014-01-04T00:00:00Z"}) {
        auto comment = pf::make<pf::CloudComment>();
        // Each comment's GUID is its own time, so the GUID that comes back shows directly which
        // comment was picked.
        comment->GUID = time;
        comment->timestamp = date(time);
        comments.push_back(comment);
    }
    // The comments are passed oldest first, and the captured list is the same for every date
    // tried.
    auto last = [&](const char* time) {
        return KRXHalvernSharedFotorillItem::_commentGUIDForLastViewedCommentDateComments(date(time), comments);
    };
    // January 3 falls between the comments of January 2 and January 4, so the earlier of the two
    // is the last one read.
    EXPECT_EQ(last("2014-01-03T00:00:00Z"), pf::Value("2014-01-02T00:00:00Z"));
    // The bound is inclusive: a comment made exactly at the viewing date counts as read.
    EXPECT_EQ(last("2014-01-02T00:00:00Z"), pf::Value("2014-01-02T00:00:00Z"));
    EXPECT_EQ(last("2015-01-01T00:00:00Z"), pf::Value("2014-01-04T00:00:00Z"));
    // A date before the first comment means that none has been read, which gives null and not the
    // first GUID.
    EXPECT_TRUE(last("2013-12-31T00:00:00Z").isNull());
}

TEST_F(KRXHalvernSharedFotorillTest, AnAlbumAnswersItsPropertiesAndItsInvitation) {
    connect(false, true);
    pf::Ref<KRXDataObject> own = collection("A");
    pf::Ref<KRXDataObject> invitation = collection("P");
    ASSERT_TRUE(own && invitation);
    // The rows hold plain pointers, so the references own and invitation above have to outlive the
    // table.
    struct Row {
        KRXDataObject* object;
        const char* property;
        pf::Value value;
    };
    // The two albums differ in whose details they give. The user's own album answers null for
    // email and full name, while the invitation names the person it came from. The own album
    // counts 5 items under both count properties. The invitation has 0 items and answers false,
    // not null, for new content.
    const Row rows[] = {
        {own.get(), kKRXDataPropertyName, "Trip"},
        {own.get(), kKRXDataPropertyID, "A"},
        {own.get(), kKRXDataPropertyCollectionType, kKRXDataPropertyCollectionTypePhotoAlbum},
        {own.get(), kKRXDataPropertyFotorillCollectionType, kKRXDataPropertyFotorillSharedCollectionType},
        {own.get(), kKRXDataPropertyMediaType, pf::Value(kKRXDataTypePhoto)},
        {own.get(), kKRXDataPropertyFotorillAllowsMultipleContributors, true},
        {own.get(), kKRXDataPropertyCollectionItemCount, 5},
        {own.get(), kKRXDataPropertyCollectionCount, 5},
        {own.get(), kKRXDataPropertyFotorillSubscribers, pf::Value::array({"Cy Young"})},
        {own.get(), kKRXDataPropertyHasNewContent, true},
        {own.get(), kKRXDataPropertyEmail, pf::Value()},
        {own.get(), kKRXDataPropertyFullName, pf::Value()},
        {own.get(), kKRXDataPropertyDuration, pf::Value()},
        {invitation.get(), kKRXDataPropertyFotorillCollectionType, kKRXDataPropertyFotorillInvitationCollectionType},
        {invitation.get(), kKRXDataPropertyEmail, "bob@example.com"},
        {invitation.get(), kKRXDataPropertyFullName, "Bob Stone"},
        {invitation.get(), kKRXDataPropertyHasNewContent, false},
        {invitation.get(), kKRXDataPropertyCollectionItemCount, 0},
    };
    // The rows mix two objects, so a failure prints the object's ID along with the property.
    for (const Row& row : rows)
        EXPECT_EQ(row.object->valueForProperty(row.property), row.value)
            << row.object->valueForProperty(kKRXDataPropertyID).stringValue() << " " << row.property;
    // The primary item is a5, the last of the album's five photos, and it comes back as a full
    // data object with properties of its own.
    pf::Ref<KRXDataObject> primary = own->valueForProperty(kKRXDataPropertyCollectionPrimaryItem).objectValueAs<KRXDataObject>();
    ASSERT_TRUE(primary);
    EXPECT_EQ(primary->valueForProperty(kKRXDataPropertyID).stringValue(), "a5");
    // The invitation has no items, so it has no primary item either.
    EXPECT_TRUE(invitation->valueForProperty(kKRXDataPropertyCollectionPrimaryItem).isNull());
}

TEST_F(KRXHalvernSharedFotorillTest, PhotosAndVideosAnswerTheirProperties) {
    connect(false, true);
    // Five items cover the cases that matter: a photo, a video with only video files, a video that
    // also has stills, and two items of one album of which the user may delete just one.
    pf::Ref<KRXDataObject> photo = item("A", "a1");
    pf::Ref<KRXDataObject> videoOnly = item("A", "a3");
    pf::Ref<KRXDataObject> video = item("A", "a4");
    pf::Ref<KRXDataObject> others = item("S", "s1");
    pf::Ref<KRXDataObject> mine = item("S", "s2");
    ASSERT_TRUE(photo && videoOnly && video && others && mine);
    struct Row {
        KRXDataObject* object;
        const char* property;
        pf::Value value;
    };
    // The creation date and the batch date are separate: a1 was created on January 1 but belongs
    // to a batch of January 3. For a photo, HD and duration are null because they don't apply,
    // while a video that isn't HD answers false. Deletion is decided per item and not per album:
    // s1 and s2 are both in "Beach", yet only s2 can be deleted.
    const Row rows[] = {
        {photo.get(), kKRXDataPropertyMediaType, pf::Value(kKRXDataTypePhoto)},
        {photo.get(), kKRXDataPropertyID, "a1"},
        {photo.get(), kKRXDataPropertyParentContainerID, "A"},
        {photo.get(), kKRXDataPropertyDateCreated, date("2014-01-01T00:00:00Z")},
        {photo.get(), kKRXDataPropertyFotorillBatchID, "bA1"},
        {photo.get(), kKRXDataPropertyFotorillBatchCreationDate, date("2014-01-03T00:00:00Z")},
        {photo.get(), kKRXDataPropertyFotorillIsLegacyItem, false},
        {photo.get(), kKRXDataPropertyFullName, "Ada Lovelace"},
        {photo.get(), kKRXDataPropertyIsHD, pf::Value()},
        {photo.get(), kKRXDataPropertyDuration, pf::Value()},
        {photo.get(), kKRXDataPropertyDescription, pf::Value()},
        {photo.get(), kKRXDataPropertyLastAccessedItem, pf::Value()},
        {photo.get(), kKRXDataPropertyCanBeDeleted, true},
        {photo.get(), kKRXDataPropertyCollectionName, "Trip"},
        {photo.get(), kKRXDataPropertyImageManager, pf::Value()},
        {video.get(), kKRXDataPropertyMediaType, pf::Value(kKRXDataTypeVideoClip)},
        {video.get(), kKRXDataPropertyIsHD, true},
        {video.get(), kKRXDataPropertyDuration, 12.5},
        {videoOnly.get(), kKRXDataPropertyIsHD, false},
        {others.get(), kKRXDataPropertyCanBeDeleted, false},
        {others.get(), kKRXDataPropertyCollectionName, "Beach"},
        {mine.get(), kKRXDataPropertyCanBeDeleted, true},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.object->valueForProperty(row.property), row.value)
            << row.object->valueForProperty(kKRXDataPropertyID).stringValue() << " " << row.property;
    // Sizes are kept out of the table because they are unpacked from the value before they are
    // compared.
    EXPECT_EQ(pf::sizeFromValue(photo->valueForProperty(kKRXDataPropertyAssetImageSize)), (pf::Size{640, 480}));
    // The poster is the widest still of the video; a video of only video files has no size.
    EXPECT_EQ(pf::sizeFromValue(video->valueForProperty(kKRXDataPropertyAssetImageSize)), (pf::Size{640, 360}));
    EXPECT_EQ(pf::sizeFromValue(videoOnly->valueForProperty(kKRXDataPropertyAssetImageSize)), (pf::Size{0, 0}));
}

TEST_F(KRXHalvernSharedFotorillTest, LikesCountTheUsersOwnButListOnlyTheSixNewestOfOthers) {
    connect(false, true);
    pf::Ref<KRXDataObject> photo = item("S", "s1");
    ASSERT_TRUE(photo);
    // The count covers every like, the user's own included, so it can't be worked out from the
    // list of names below: 10 likes here give just 6 names, newest first, from Liker 8 down to
    // Liker 3.
    EXPECT_EQ(photo->valueForProperty(kKRXDataPropertyLikesCount), pf::Value(10));
    EXPECT_EQ(photo->valueForProperty(kKRXDataPropertyLiked), pf::Value(true));
    EXPECT_EQ(names(photo->valueForProperty(kKRXDataPropertyUsersWhoLikeThisItem)),
              (std::vector<std::string>{"Liker 8", "Liker 7", "Liker 6", "Liker 5", "Liker 4", "Liker 3"}));
    pf::Value comments = photo->valueForProperty(kKRXDataPropertyComments);
    // Caption and likes are entries of the same list as the written comments, and the total of 12
    // counts them all. The caption comes first, at index 0, and a like follows at index 1.
    ASSERT_EQ(comments.count(), 12u);
    EXPECT_EQ(photo->valueForProperty(kKRXDataPropertyTotalCommentCount), pf::Value(12));
    EXPECT_EQ(comments[size_t(0)][kKRXDataPropertyFotorillCommentType], pf::Value(kKRXDataPropertyFotorillCaptionCommentType));
    EXPECT_EQ(comments[size_t(1)][kKRXDataPropertyFotorillCommentType], pf::Value(kKRXDataPropertyFotorillLikeCommentType));
    // The whole dictionary is compared, so an extra key would fail too. Unlike the empty comment
    // above, this one has a timestamp and therefore a date key.
    EXPECT_EQ(comments[size_t(10)],
              pf::Value::dictionary({{kKRXDataPropertyDescription, "nice"},
                                     {kKRXDataPropertyID, "k1"},
                                     {kKRXDataPropertyFullName, "Cy Young"},
                                     {kKRXDataPropertyFotorillCommentType, kKRXDataPropertyFotorillRegularCommentType},
                                     {kKRXDataPropertyDateCreated, date("2014-03-03T00:00:00Z")}}));
    // The description is itself a dictionary in the form of a comment, so the caption's text is
    // read from inside it. An item without a caption, such as a1, answers null instead.
    EXPECT_EQ(photo->valueForProperty(kKRXDataPropertyDescription)[kKRXDataPropertyDescription], pf::Value("sunset"));

    // An item that nobody has liked still answers all three properties, with 0, false and an empty
    // list, so callers don't meet a null here.
    pf::Ref<KRXDataObject> unliked = item("A", "a1");
    EXPECT_EQ(unliked->valueForProperty(kKRXDataPropertyLikesCount), pf::Value(0));
    EXPECT_EQ(unliked->valueForProperty(kKRXDataPropertyLiked), pf::Value(false));
    EXPECT_EQ(unliked->valueForProperty(kKRXDataPropertyUsersWhoLikeThisItem), pf::Value::array());
}

}  // namespace
