/*
 * Checks what the data client posts as its update notification when the access objects of the
 * shared albums and the personal stream report a change. The fixture observes the notification
 * center from SetUp to TearDown and stores what arrives in a list guarded by a mutex. Most tests
 * connect, let the traffic of the first answer settle, invoke a client callback on the
 * synchronizer queue, flush the main thread and compare the stored records. Two tests start from a
 * push message instead and wait for the record they expect among whatever else arrives.
 */
#include "photos/KRXHalvernDataClient.h"
#include "photos/KRXHalvernSharedFotorill.h"
#include "platform/cloudphotos/CloudAlbumPlatform.h"
#include "platform/cloudphotos/CloudAlbumServiceModel.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXMainThread.h"
#include "tests/photos/HalvernDataClientFixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using V = pf::Value;
// The data info of a notification is a dictionary with changed, added and deleted records, present
// as needed. The fourth key sits inside the changed record and lists the properties that differ.
constexpr const char* kChanged = kKRXDataPropertyDataClientDataUpdateDataChanged;
constexpr const char* kAdded = kKRXDataPropertyDataClientDataUpdateDataAdded;
constexpr const char* kDeleted = kKRXDataPropertyDataClientDataUpdateDataDeleted;
constexpr const char* kProperties = kKRXDataPropertyDataClientDataUpdateChangedProperties;

class KRXHalvernDataClientNotificationTest : public vtest::HalvernDataClientTest {
protected:
    void SetUp() override {
        HalvernDataClientTest::SetUp();
        // The null object accepts the notification from whichever sender, so a post by something
        // other than the client is stored and shows up as fromClient being false. The null queue
        // leaves delivery on the posting thread, which is what makes the main-thread flag worth
        // recording.
        token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            kKRXDataClientDataUpdateNotification, nullptr, nullptr, [this](pf::Notification* n) {
                Posted posted{n->userInfo()[kKRXDataClientDataUpdateDataInfo], KRXIsMainThread(),
                              n->object() == pf::Ref<pf::Object>(client)};
                std::lock_guard lock(mutex);
                notifications.push_back(posted);
            });
    }
    void TearDown() override {
        // The observer goes first: its block reads client and writes to members of this fixture,
        // so it must not fire while the base class takes things down.
        pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
        HalvernDataClientTest::TearDown();
    }
    struct Posted {
        V dataInfo;
        bool onMain;
        bool fromClient;
    };
    // Calls back as the shared-album access object does, on its queue, and answers what was
    // posted by the time everything queued on the main thread has run.
    std::vector<Posted> callBack(const std::function<void(KRXHalvernDataClient*, KRXHalvernSharedZFAccessObject*)>& call) {
        {
            // Clears what earlier steps left. The lock ends with this scope: held across the sync
            // call below, it would block the observer, which takes the same mutex.
            std::lock_guard lock(mutex);
            notifications.clear();
        }
        pf::Ref<KRXHalvernSharedZFAccessObject> object = albums();
        // sync returns once the callback has run on the shared queue, so whatever the callback
        // hands to the main thread is queued ahead of the marker block below.
        KRXHalvernAOSynchronizer::sharedQueue()->sync([&] { call(client.get(), object.get()); });
        bool drained = false;
        KRXPerformBlockOnMainThread([&] { drained = true; });
        EXPECT_TRUE(vtest::spinUntil([&] { return drained; }));
        std::lock_guard lock(mutex);
        return notifications;
    }
    // The first answer of the service reports every album and photo; the photos of S, the last
    // album with any, come last. That answer may be in before the client counts itself connected,
    // and its callbacks then post nothing, so what is waited for is the album model having S's
    // photos, then every queue from the model to the main thread having run.
    void connectAndSettle() {
        // Personal stream off, shared albums on, so that changes of the stream cannot mix with the
        // records under test.
        connect(false, true);
        auto model = pf::dynamicCast<pf::CloudAlbumServiceModel>(
            KRXHalvernSharedZFAccessObject::albumSharingDaemon()->existingModelForPersonID("123"));
        ASSERT_TRUE(model);
        ASSERT_TRUE(vtest::spinUntil([&] { return model->assetCollectionsInAlbumWithGUID("S").size() == 2; }));
        model->waitUntilQueuedWorkRanForTesting();
        // A callback that does nothing, used to pass once through the shared queue and then the
        // main thread. The notifications it returns are dropped, and the next callBack clears the
        // list again.
        callBack([](auto*, auto*) {});
    }
    static V strings(std::initializer_list<const char*> list) {
        V array = V::array();
        for (const char* s : list) array.append(s);
        return array;
    }

    // Guards notifications, which the observer fills on the posting thread while a test reads or
    // clears it.
    std::mutex mutex;
    std::vector<Posted> notifications;
    pf::Ref<pf::Object> token;
};

// Pairs callbacks with the exact data info they must post. The recent updates appear in two ways:
// as a changed record of their own when viewable albums come or go, and under the derived IDs of
// an album's record when photos or the read mark change inside that album.
TEST_F(KRXHalvernDataClientNotificationTest, EachCallbackPostsItsRecords) {
    connectAndSettle();
    // The ID is Recents_ followed by the person ID 123. The record says that the items of that
    // collection changed.
    const V recents = V::dictionary({{kKRXDataPropertyID, "Recents_123"},
                                     {kProperties, strings({kKRXDataPropertyCollectionMediaItems})}});
    const V derived = V::array({"Recents_123"});
    using Call = std::function<void(KRXHalvernDataClient*, KRXHalvernSharedZFAccessObject*)>;
    struct Case {
        const char* name;
        Call call;
        V dataInfo;
    };
    // The flag passed last decides the shape. With viewable true, a new album yields a changed
    // record for the recent updates plus an empty added record; with false, the added record
    // stands alone. The subscriber callback is similar: false reports the subscribers of A, true
    // gives the same info as a new viewable album.
    const Case cases[] = {
        {"new album, not viewable", [](auto* c, auto* o) { c->sharedZFAccessObjectAlbumsDidAddByAlsoAddingViewableAlbums(o, false); },
         V::dictionary({{kAdded, V::dictionary()}})},
        {"new album, viewable", [](auto* c, auto* o) { c->sharedZFAccessObjectAlbumsDidAddByAlsoAddingViewableAlbums(o, true); },
         V::dictionary({{kChanged, recents}, {kAdded, V::dictionary()}})},
        {"albums removed, viewable",
         [](auto* c, auto* o) { c->sharedZFAccessObjectAlbumsDidRemoveForAlbumIDsByAlsoRemovingViewableAlbums(o, {"A", "S"}, true); },
         V::dictionary({{kChanged, recents}, {kDeleted, V::dictionary({{kKRXDataPropertyIDs, V::array({"A", "S"})}})}})},
        {"albums removed, not viewable",
         [](auto* c, auto* o) { c->sharedZFAccessObjectAlbumsDidRemoveForAlbumIDsByAlsoRemovingViewableAlbums(o, {"P"}, false); },
         V::dictionary({{kDeleted, V::dictionary({{kKRXDataPropertyIDs, V::array({"P"})}})}})},
        {"album renamed", [](auto* c, auto* o) { c->sharedZFAccessObjectAlbumMetadataDidChangeForAlbumID(o, "S"); },
         V::dictionary({{kChanged, V::dictionary({{kKRXDataPropertyID, "S"}})}})},
        {"subscribers",
         [](auto* c, auto* o) { c->sharedZFAccessObjectSubsribersDidChangeForAlbumIDSubscriptionStatusDidChange(o, "A", false); },
         V::dictionary({{kChanged, V::dictionary({{kKRXDataPropertyID, "A"},
                                                  {kProperties, strings({kKRXDataPropertyFotorillSubscribers})}})}})},
        {"subscription status",
         [](auto* c, auto* o) { c->sharedZFAccessObjectSubsribersDidChangeForAlbumIDSubscriptionStatusDidChange(o, "A", true); },
         V::dictionary({{kChanged, recents}, {kAdded, V::dictionary()}})},
        {"album read mark", [](auto* c, auto* o) { c->sharedZFAccessObjectIsAlbumUnviewedDidChangeForAlbumID(o, "A"); },
         V::dictionary({{kChanged, V::dictionary({{kKRXDataPropertyID, "A"}, {kKRXDataPropertyDerivedIDs, derived},
                                                  {kProperties, strings({kKRXDataPropertyHasNewContent})}})}})},
        {"photos added", [](auto* c, auto* o) { c->sharedZFAccessObjectAssetsDidAddForAlbumID(o, "A"); },
         V::dictionary({{kChanged, V::dictionary({{kKRXDataPropertyID, "A"}, {kKRXDataPropertyDerivedIDs, derived},
                                                  {kProperties, strings({kKRXDataPropertyCollectionMediaItems})}})},
                        {kAdded, V::dictionary({{kKRXDataPropertyParentContainerID, "A"}, {kKRXDataPropertyDerivedIDs, derived}})}})},
        {"photos removed", [](auto* c, auto* o) { c->sharedZFAccessObjectAssetsDidRemoveForAssetIDsAlbumID(o, {"a1", "a2"}, "A"); },
         V::dictionary({{kChanged, V::dictionary({{kKRXDataPropertyID, "A"}, {kKRXDataPropertyDerivedIDs, derived},
                                                  {kProperties, strings({kKRXDataPropertyCollectionMediaItems})}})},
                        {kDeleted, V::dictionary({{kKRXDataPropertyParentContainerID, "A"}, {kKRXDataPropertyDerivedIDs, derived},
                                                  {kKRXDataPropertyIDs, V::array({"a1", "a2"})}})}})},
    };
    for (const Case& c : cases) {
        std::vector<Posted> posted = callBack(c.call);
        // The records of one callback travel together in a single notification. ASSERT is needed
        // because posted[0] below would not exist for an empty list.
        ASSERT_EQ(posted.size(), 1u) << c.name;
        // Whole dictionaries are compared, so a surplus record or key fails the case as much as a
        // missing one.
        EXPECT_EQ(posted[0].dataInfo, c.dataInfo) << c.name;
        EXPECT_TRUE(posted[0].onMain) << c.name;
        EXPECT_TRUE(posted[0].fromClient) << c.name;
    }
}

TEST_F(KRXHalvernDataClientNotificationTest, APhotosCommentsAndReadMarkCarryTheRebuiltItem) {
    connectAndSettle();
    struct Case {
        bool like;
        bool readMark;
        V properties;
    };
    // The like flag picks the property list: true adds the three like properties to the two
    // comment properties, false adds the description instead. A read mark reports the new-content
    // property alone, and like plays no part there.
    const Case cases[] = {
        {true, false, strings({kKRXDataPropertyComments, kKRXDataPropertyTotalCommentCount, kKRXDataPropertyLikesCount,
                               kKRXDataPropertyLiked, kKRXDataPropertyUsersWhoLikeThisItem})},
        {false, false, strings({kKRXDataPropertyComments, kKRXDataPropertyTotalCommentCount, kKRXDataPropertyDescription})},
        {false, true, strings({kKRXDataPropertyHasNewContent})},
    };
    for (const Case& c : cases) {
        std::vector<Posted> posted = callBack([&](auto* client, auto* object) {
            if (c.readMark)
                client->sharedZFAccessObjectIsAssetUnviewedDidChangeForAssetIDAlbumID(object, "s1", "S");
            else
                client->sharedZFAccessObjectCommentsDidChangeForAssetIDAlbumIDLikeStatusDidChange(object, "s1", "S", c.like);
        });
        ASSERT_EQ(posted.size(), 1u);
        V changed = posted[0].dataInfo[kChanged];
        // A single key means there is a changed record and neither an added nor a deleted one.
        EXPECT_EQ(posted[0].dataInfo.count(), 1u);
        EXPECT_EQ(changed[kProperties], c.properties);
        EXPECT_EQ(changed[kKRXDataPropertyID], V("s1"));
        EXPECT_EQ(changed[kKRXDataPropertyParentContainerID], V("S"));
        EXPECT_EQ(changed[kKRXDataPropertyDerivedIDs], V::array({"Recents_123"}));
        pf::Ref<KRXHalvernSharedFotorillItem> item = changed[kKRXDataPropertyDataItem].objectValueAs<KRXHalvernSharedFotorillItem>();
        ASSERT_TRUE(item);
        // Ten likes are what the fixture's data holds for s1, so the item was filled from the
        // album's photo and is not just a shell around the ID.
        EXPECT_EQ(item->valueForProperty(kKRXDataPropertyLikesCount), V(10));
    }
}

TEST_F(KRXHalvernDataClientNotificationTest, NothingIsPostedForAGonePhotoOrWhileDisconnected) {
    connectAndSettle();
    // Both calls name something the model does not hold: first a known photo in an unknown album,
    // then an unknown photo in a known album. With no photo to rebuild an item from, there is
    // nothing to report.
    EXPECT_TRUE(callBack([](auto* client, auto* object) {
                    client->sharedZFAccessObjectCommentsDidChangeForAssetIDAlbumIDLikeStatusDidChange(object, "s1", "gone", true);
                    client->sharedZFAccessObjectIsAssetUnviewedDidChangeForAssetIDAlbumID(object, "gone", "S");
                }).empty());
    // Taken while connected, so that the calls after disconnect still pass the access object that
    // was in use.
    pf::Ref<KRXHalvernSharedZFAccessObject> object = albums();
    client->disconnect();
    EXPECT_TRUE(callBack([&](auto* client, auto*) {
                    client->sharedZFAccessObjectAlbumsDidAddByAlsoAddingViewableAlbums(object.get(), true);
                    client->sharedZFAccessObjectAssetsDidAddForAlbumID(object.get(), "A");
                    client->assetsDidChangeForMyZFAccessObject(nullptr);
                }).empty());
}

// Follows a like all the way round: the update query sends it as a comment, a push makes the
// albums ask for changes, and the answer comes back as a changed record for a1.
TEST_F(KRXHalvernDataClientNotificationTest, ALikeFromTheServiceReachesTheScreens) {
    connect(true, true);
    auto like = targeted(KRXHalvernDataClient::kQueryTypeUpdate, item("A", "a1"));
    like->setObjectForKey(true, kKRXDataPropertyLiked);
    run(like);
    // A finished query does not mean that the request has arrived. A push sent too early could
    // fetch changes that lack the like.
    ASSERT_TRUE(vtest::spinUntil([&] { return actions("addComments").size() == 1; }));
    {
        std::lock_guard lock(mutex);
        notifications.clear();
    }
    albums()->pushNotificationServerDidReceiveMessageForTopicUserInfo(nullptr, KRXHalvernSharedZFAccessObject::kSharedStreamsPushTopic, V());
    // Answers the first changed record for a1, or a null value while there is none. The list is
    // searched because changes of other albums and photos may be posted too; a notification
    // without a changed record does not match and is passed over.
    auto likeRecord = [&]() -> V {
        std::lock_guard lock(mutex);
        for (const auto& posted : notifications)
            if (posted.dataInfo[kChanged][kKRXDataPropertyID] == V("a1")) return posted.dataInfo[kChanged];
        return V();
    };
    ASSERT_TRUE(vtest::spinUntil([&] { return !likeRecord().isNull(); }));
    pf::Ref<KRXDataObject> rebuilt = likeRecord()[kKRXDataPropertyDataItem].objectValueAs<KRXDataObject>();
    ASSERT_TRUE(rebuilt);
    EXPECT_EQ(rebuilt->valueForProperty(kKRXDataPropertyLiked), V(true));
    // The account's own like is told by the liked property, while the list of people who like the
    // photo stays empty.
    EXPECT_EQ(rebuilt->valueForProperty(kKRXDataPropertyUsersWhoLikeThisItem), V::array());
}

}  // namespace

namespace {

TEST_F(KRXHalvernDataClientNotificationTest, NewPhotosOfThePersonalStreamChangeItsItems) {
    connect(true, false);
    // The first answer may be in before the client counts itself connected, and its change then
    // posts nothing: the service gets a sixth photo once the client is connected, and a push has
    // the stream poll for it.
    {
        std::lock_guard lock(mutex);
        notifications.clear();
    }
    serveStreamPhotos(kStreamPhotos + 1);
    ASSERT_TRUE(KRXPushNotificationServer::sharedInstance()->deliverMessageForTopicUserInfo(
        KRXHalvernMyZFAccessObject::kSubscriptionPushTopic, V::dictionary()));
    // The stream is reported under the person ID 123, with a changed record alone: no added record
    // and no derived IDs, unlike photos added to a shared album.
    const V expected = V::dictionary({{kChanged, V::dictionary({{kKRXDataPropertyID, "123"},
                                                                {kProperties, strings({kKRXDataPropertyCollectionMediaItems})}})}});
    // How many notifications arrive is not fixed here, so one full match anywhere in the list is
    // enough. The lock is taken afresh on each pass, leaving the observer room to add between
    // passes.
    ASSERT_TRUE(vtest::spinUntil([&] {
        std::lock_guard lock(mutex);
        for (const auto& posted : notifications)
            if (posted.dataInfo == expected && posted.onMain && posted.fromClient) return true;
        return false;
    }));
}

}  // namespace
