/*
 * Drives the data client against a scripted cloud service and checks its connection states, its
 * queries for collections, items and artwork, the changes it sends up, and how queries are
 * scheduled and cancelled. A typical test connects, builds a query, runs it to completion through
 * the fixture and reads its status and results. Likes and deletes finish before the service has
 * heard of them, so those tests spin until the recorded requests show up. The query context and
 * the lookup of playback URLs have tests of their own.
 */
#include "photos/KRXHalvernDataClient.h"
#include "photos/KRXHalvernDataQueryContext.h"
#include "photos/KRXHalvernMyFotorill.h"
#include "photos/KRXHalvernRecentUpdatesStream.h"
#include "photos/KRXHalvernSharedFotorill.h"
#include "photos/KRXHalvernSharedZFAccessObject.h"
#include "platform/base/Error.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/KRXDataType.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXMainThread.h"
#include "tests/photos/HalvernDataClientFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <thread>

namespace {

using vtest::HalvernDataClientTest;

class KRXHalvernDataClientTest : public HalvernDataClientTest {
protected:
    // Takes the place of the authentication manager by posting its notification directly. The
    // tests read the client's status right after this call without spinning, so they rely on the
    // client reacting before the post returns.
    void postActivity(int activity) {
        pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
            kGXAuthenticationManagerAccountActivityNotification, nullptr,
            pf::Value::dictionary({{kGXAuthenticationManagerAccountActivityKey, activity}}));
    }
};

// Records the client's data-update notifications, which must arrive on the main thread.
struct UpdateLog {
    // Passing the client as the object limits the log to that client's notifications. The block
    // captures this, so a log has to stay where it was constructed while it is registered.
    explicit UpdateLog(KRXHalvernDataClient* client) {
        token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            kKRXDataClientDataUpdateNotification, client, nullptr, [this](pf::Notification* n) {
                // The flag sticks: one delivery off the main thread is enough to fail the check at
                // the end of a test, whichever notification it was.
                if (!KRXIsMainThread()) offMain = true;
                infos.push_back(n->userInfo());
            });
    }
    // The destructor body runs before the members are destroyed, so the block is gone by the time
    // infos is.
    ~UpdateLog() { pf::NotificationCenter::defaultCenter()->removeObserver(token.get()); }
    pf::Ref<pf::Object> token;
    std::vector<pf::Value> infos;
    bool offMain = false;
};

// Everything queued on the main thread so far has run.
void drainMain() {
    bool done = false;
    // Works by order: this block is queued behind those already waiting, so its running shows that
    // they have run.
    KRXPerformBlockOnMainThread([&] { done = true; });
    ASSERT_TRUE(vtest::spinUntil([&] { return done; }));
}

TEST_F(KRXHalvernDataClientTest, ConnectingFollowsTheAccount) {
    setFeatures(true, true);
    client = pf::make<KRXHalvernDataClient>();
    // No account.
    client->connect();
    // Failed differs from the NotConnected at the end of this test: here connect was tried without
    // what it needs, there the account went away from a connected client.
    EXPECT_EQ(client->status(), kKRXDataClientStatusFailed);
    // Options not set.
    vtest::signInCloudAccount(accounts, "123", cloud.url(""));
    // An account alone is not enough: connect fails again and leaves no synchronizer for the
    // stream behind.
    client->connect();
    EXPECT_EQ(client->status(), kKRXDataClientStatusFailed);
    EXPECT_FALSE(client->myZFAOSynchronizer());
    // Authenticated.
    signIn();
    client->connect();
    EXPECT_EQ(client->status(), kKRXDataClientStatusConnected);
    EXPECT_TRUE(client->myZFAOSynchronizer());
    EXPECT_TRUE(client->sharedZFAOSynchronizer());

    // A new current account rebuilds both services; none disconnects.
    pf::Ref<KRXHalvernAOSynchronizer> before = client->sharedZFAOSynchronizer();
    // before still holds a reference to the old synchronizer, so a new one cannot sit at the same
    // address and the inequality below is meaningful.
    signIn("456");
    postActivity(kGXAuthenticationManagerAccountActivityAccountChanged);
    EXPECT_EQ(client->status(), kKRXDataClientStatusConnected);
    ASSERT_TRUE(client->sharedZFAOSynchronizer());
    EXPECT_NE(client->sharedZFAOSynchronizer(), before);
    // A new object could still have been built for the old account, so the person ID is compared
    // as well.
    EXPECT_EQ(client->sharedZFAOSynchronizer()->accessObject()->personID(), "456");
    accounts.setCurrentAccount(nullptr);
    postActivity(kGXAuthenticationManagerAccountActivityAccountChanged);
    EXPECT_EQ(client->status(), kKRXDataClientStatusNotConnected);
    EXPECT_FALSE(client->myZFAOSynchronizer());
    EXPECT_FALSE(client->sharedZFAOSynchronizer());
}

// With an account not yet authenticated in this session, connect asks for a sign-in and stays in
// Connecting until an activity notification settles it: Cancelled leads to Failed, Ended to
// Connected.
TEST_F(KRXHalvernDataClientTest, ASignInUnderWayEndsWithItsActivity) {
    setFeatures(false, true);
    pf::Ref<KRXParvelAccount> account = signIn();
    account->setAuthenticatedThisSession(false);
    std::atomic<int> asked{0};
    // Counts the request and does nothing else, so the sign-in stays open until the test posts an
    // activity.
    accounts.setAuthenticate([&] { ++asked; });
    client = pf::make<KRXHalvernDataClient>();

    client->connect();
    EXPECT_EQ(asked.load(), 1);
    EXPECT_EQ(client->status(), kKRXDataClientStatusConnecting);
    postActivity(kGXAuthenticationManagerAccountActivityCancelled);
    EXPECT_EQ(client->status(), kKRXDataClientStatusFailed);

    client->connect();
    EXPECT_EQ(client->status(), kKRXDataClientStatusConnecting);
    // Set before the activity is posted, because the client settles its status during that call.
    account->setAuthenticatedThisSession(true);
    postActivity(kGXAuthenticationManagerAccountActivityEnded);
    EXPECT_EQ(client->status(), kKRXDataClientStatusConnected);
    EXPECT_FALSE(client->myZFAOSynchronizer());
    EXPECT_TRUE(client->sharedZFAOSynchronizer());
}

TEST_F(KRXHalvernDataClientTest, SwitchingAServiceOffTearsItDownAndTellsEveryScreenOnce) {
    connect();
    UpdateLog log(client.get());
    // The setting takes effect within this call, as the synchronizers are checked right after it
    // with no wait. The one for the shared albums stays in place.
    KRXSettingsFacade::sharedInstance()->setParvelPhotosFeatureEnabled(KRXHalvernDataClient::kFeaturePersonalStream, false);
    EXPECT_FALSE(client->myZFAOSynchronizer());
    EXPECT_TRUE(client->sharedZFAOSynchronizer());
    // Only the reload notice comes without data info.
    auto reloads = [&] {
        std::vector<pf::Value> found;
        for (const auto& info : log.infos)
            if (info[kKRXDataClientDataUpdateDataInfo].isNull()) found.push_back(info);
        return found;
    };
    ASSERT_TRUE(vtest::spinUntil([&] { return !reloads().empty(); }));
    // The wait ends at the first reload notice. A duplicate might still be queued, so the main
    // thread is drained before counting.
    drainMain();
    ASSERT_EQ(reloads().size(), 1u);
    EXPECT_FALSE(log.offMain);
    EXPECT_EQ(reloads()[0][kKRXDataClientDataUpdateClientType].intValue(), 16);
    // With the stream on, the list would begin with 123. Without it the recent updates come first.
    EXPECT_EQ(vtest::HalvernDataClientTest::ids(collections()->results()).front(), "Recents_123");
}

TEST_F(KRXHalvernDataClientTest, TheClientIsTypeSixteenAndSupportsAllButMediaAvailability) {
    client = pf::make<KRXHalvernDataClient>();
    EXPECT_EQ(client->clientType(), 16u);
    EXPECT_EQ(client->maxConcurrentQueryCount(), 3);
    EXPECT_TRUE(client->supportsProperty(kKRXDataPropertyLiked));
    EXPECT_FALSE(client->supportsProperty(kKRXDataPropertyIsMediaAvailable));
    auto artwork = pf::make<KRXDataQuery>(KRXHalvernDataClient::kQueryTypeArtwork);
    auto items = pf::make<KRXDataQuery>(kKRXDataQueryTypeItems);
    // Artwork may run alongside other queries, while an items query has to take one of the three
    // slots.
    EXPECT_TRUE(client->canProcessQueryConcurrently(artwork.get()));
    EXPECT_FALSE(client->canProcessQueryConcurrently(items.get()));
}

// Collections.

TEST_F(KRXHalvernDataClientTest, ACollectionsQueryAnswersTheStreamTheRecentUpdatesAndEveryAlbumInOrder) {
    connect();
    pf::Ref<KRXDataQuery> all = collections();
    EXPECT_EQ(all->status(), kKRXDataQueryStatusFinished);
    // The stream, the recent updates, then the albums in the service's order, which is not the
    // order of their names.
    EXPECT_EQ(ids(all->results()), (std::vector<std::string>{"123", "Recents_123", "A", "S", "P", "T"}));
    EXPECT_EQ(lastRuns->load(), 1);

    struct Case {
        std::vector<std::pair<std::string, pf::Value>> filters;
        std::vector<std::string> ids;
    };
    // An ID filter picks one collection and a type filter a group: P is the invitation, S and T
    // are the subscribed albums, and the stream 123 counts as legacy. An unknown ID gives an empty
    // result, not a fallback to the full list.
    const Case cases[] = {
        {{{kKRXDataPropertyID, "S"}}, {"S"}},
        {{{kKRXDataPropertyID, "123"}}, {"123"}},
        {{{kKRXDataPropertyID, "Recents_123"}}, {"Recents_123"}},
        {{{kKRXDataPropertyFotorillCollectionType, kKRXDataPropertyFotorillInvitationCollectionType}}, {"P"}},
        {{{kKRXDataPropertyFotorillCollectionType, kKRXDataPropertyFotorillSubscribedCollectionType}}, {"S", "T"}},
        {{{kKRXDataPropertyFotorillCollectionType, kKRXDataPropertyFotorillLegacyCollectionType}}, {"123"}},
        // The id wins over the type, whatever their order.
        {{{kKRXDataPropertyFotorillCollectionType, kKRXDataPropertyFotorillInvitationCollectionType},
          {kKRXDataPropertyID, "A"}},
         {"A"}},
        {{{kKRXDataPropertyID, "nothing"}}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(ids(collections(c.filters)->results()), c.ids) << c.ids.size();
}

TEST_F(KRXHalvernDataClientTest, GroupingSortsByThePropertyKeepingTiesInTheServicesOrder) {
    connect(false, true);
    // Lists the IDs, since S and T share the name Beach and could not be told apart by it.
    auto names = [](const pf::Value& results) {
        std::vector<std::string> list;
        for (const auto& object : objects(results))
            list.push_back(object->valueForProperty(kKRXDataPropertyID).stringValue());
        return list;
    };
    for (int direction : {1, 2}) {
        auto q = query(kKRXDataQueryTypeCollections);
        q->setGroupingProperty(kKRXDataPropertyName);
        q->setGroupingDirection(direction);
        run(q);
        std::vector<std::string> got = names(q->results());
        // Recents' name comes from the strings; the albums are Beach (S, T), Party, Trip.
        std::erase(got, "Recents_123");
        // Direction 1 is ascending and 2 descending. Descending is not the ascending list
        // reversed, which would give A, P, T, S: S stays ahead of T both ways because the two tie
        // on the name.
        EXPECT_EQ(got, direction == 1 ? (std::vector<std::string>{"S", "T", "P", "A"})
                                      : (std::vector<std::string>{"A", "P", "S", "T"}));
    }
}

TEST_F(KRXHalvernDataClientTest, WithMediaItemsEachCollectionCarriesItsItems) {
    connect();
    pf::Ref<KRXDataObject> stream = collection("123", true);
    EXPECT_EQ(ids(stream->valueForProperty(kKRXDataPropertyCollectionMediaItems)),
              (std::vector<std::string>{"p1", "p2", "p3", "p4", "p5"}));
    pf::Ref<KRXDataObject> album = collection("S", true);
    EXPECT_EQ(ids(album->valueForProperty(kKRXDataPropertyCollectionMediaItems)), (std::vector<std::string>{"s1", "s2"}));
    // Items that were not asked for come back as a null value, not as an empty array, so the two
    // cases can be told apart.
    EXPECT_EQ(collection("S")->valueForProperty(kKRXDataPropertyCollectionMediaItems), pf::Value());
}

// Items.

TEST_F(KRXHalvernDataClientTest, AnItemsQueryAppliesTheRangeAsEachCollectionKindDoes) {
    connect();
    struct Case {
        std::string id;
        KRXDataQueryRange range;
        bool videosOnly;
        std::vector<std::string> ids;
    };
    // A range is a location and a length, where length 0 means no limit: {4, 0} on A gives a5. On
    // the stream, {2, 3} fits the five photos and gives p3 to p5, but {3, 3} would need a sixth,
    // so the range is dropped and five come back. The stream also ignores the video filter, which
    // on A leaves a3 and a4 out of a3, a4 and a5.
    const Case cases[] = {
        {"123", {2, 3}, false, {"p3", "p4", "p5"}},
        {"123", {3, 3}, false, {"p1", "p2", "p3", "p4", "p5"}},
        {"123", {0, 0}, true, {"p1", "p2", "p3", "p4", "p5"}},
        {"A", {2, 3}, false, {"a3", "a4", "a5"}},
        {"A", {2, 3}, true, {"a3", "a4"}},
        {"A", {4, 0}, false, {"a5"}},
        {"Recents_123", {0, 0}, false, {"a1", "a2", "a3", "s1", "a4", "a5", "s2"}},
        {"Recents_123", {1, 2}, false, {"a2", "a3"}},
        {"nothing", {0, 0}, false, {}},
    };
    for (const Case& c : cases) {
        auto q = query(kKRXDataQueryTypeItems, {{kKRXDataPropertyID, c.id}});
        if (c.videosOnly) q->addDataQueryFilter(KRXDataQueryFilter::filterWithPropertyOpValue(
                              kKRXDataPropertyMediaType, 0, pf::Value(kKRXDataTypeVideoClip)));
        // For the recent updates the range cuts the merged list: of a1, a2, a3, s1 and so on, {1,
        // 2} leaves a2 and a3.
        q->setRange(c.range);
        run(q);
        // This holds for the unknown ID too: it finishes with an empty result and does not fail.
        EXPECT_EQ(q->status(), kKRXDataQueryStatusFinished);
        EXPECT_EQ(ids(q->results()), c.ids) << c.id << " " << c.range.location << "," << c.range.length;
    }
}

TEST_F(KRXHalvernDataClientTest, QueriesWithoutWhatTheyNeedFail) {
    connect();
    // The stream and its photo are real, existing targets, so the queries below that use them are
    // refused for what the target is and not because it is missing.
    pf::Ref<KRXDataObject> streamPhoto = item("123", "p1");
    pf::Ref<KRXDataObject> stream = collection("123");
    // The reasons differ: an items query without an ID or with a number in place of the string, an
    // unsupported query type, changes without a target, changes aimed at the stream, and artwork
    // without a target.
    const pf::Ref<KRXDataQuery> cases[] = {
        query(kKRXDataQueryTypeItems),
        query(kKRXDataQueryTypeItems, {{kKRXDataPropertyID, 7}}),
        query(kKRXDataQueryTypeArtists),
        query(KRXHalvernDataClient::kQueryTypeUpdate),
        targeted(KRXHalvernDataClient::kQueryTypeUpdate, streamPhoto),
        targeted(KRXHalvernDataClient::kQueryTypeUpdate, stream),
        query(KRXHalvernDataClient::kQueryTypeDelete),
        targeted(KRXHalvernDataClient::kQueryTypeDelete, stream),
        query(KRXHalvernDataClient::kQueryTypeArtwork),
    };
    for (const auto& q : cases) {
        // Gives the update queries a property to change, so that they fail on their target and not
        // for having nothing to do.
        q->setObjectForKey(true, kKRXDataPropertyLiked);
        run(q);
        EXPECT_EQ(q->status(), kKRXDataQueryStatusFailed) << q->queryType();
        EXPECT_EQ(q->results().count(), 0u);
        // A failing query still completes, and just once, so a caller waiting for the completion
        // is not left hanging.
        EXPECT_EQ(lastRuns->load(), 1);
    }
}

// Changes.

TEST_F(KRXHalvernDataClientTest, LikingAddsOneOwnLikeWithTheAccountsNamesAndUnlikingRemovesEveryOwnLike) {
    connect(false, true);
    auto like = [&](const std::string& album, const std::string& id, bool value) {
        // The item is fetched anew for each call, so that liking is judged on the album's current
        // state.
        auto q = targeted(KRXHalvernDataClient::kQueryTypeUpdate, item(album, id));
        q->setObjectForKey(value, kKRXDataPropertyLiked);
        return run(q)->status();
    };
    EXPECT_EQ(like("A", "a1", true), kKRXDataQueryStatusFinished);
    ASSERT_TRUE(vtest::spinUntil([&] { return actions("addComments").size() == 1; }));
    pf::Value body = actions("addComments")[0];
    EXPECT_EQ(body["guid"].stringValue(), "a1");
    EXPECT_TRUE(body["comments"][size_t(0)]["isLike"].boolValue());
    EXPECT_EQ(body["comments"][size_t(0)]["authorFirstName"].stringValue(), "Ada");
    EXPECT_EQ(body["comments"][size_t(0)]["authorLastName"].stringValue(), "Lovelace");
    // The second like has to wait for this refresh. Once the item shows as liked, liking it again
    // has nothing to add, which the count of one addComments request at the end confirms.
    ASSERT_TRUE(refreshAlbums([&] { return item("A", "a1")->valueForProperty(kKRXDataPropertyLiked).boolValue(); }));
    EXPECT_EQ(like("A", "a1", true), kKRXDataQueryStatusFinished);

    EXPECT_EQ(like("S", "s1", false), kKRXDataQueryStatusFinished);
    // The service hears the album's requests in order: by now the second like would have arrived.
    ASSERT_TRUE(vtest::spinUntil([&] { return actions("deleteComment").size() == 2; }));
    // s1 carries two likes by the account, o1 and o2, and unliking removes both with a request for
    // each. They are sorted because their order is not part of the check.
    std::vector<std::string> removed = actionGUIDs("deleteComment");
    std::sort(removed.begin(), removed.end());
    EXPECT_EQ(removed, (std::vector<std::string>{"o1", "o2"}));
    EXPECT_EQ(actions("addComments").size(), 1u);
}

TEST_F(KRXHalvernDataClientTest, ReadMarksAndTheLastReadComment) {
    connect(false, true);
    auto update = [&](const pf::Ref<KRXDataObject>& target, const char* key, pf::Value value) {
        auto q = targeted(KRXHalvernDataClient::kQueryTypeUpdate, target);
        q->setObjectForKey(value, key);
        return run(q)->status();
    };
    pf::Ref<KRXDataObject> recents = collection("Recents_123");
    EXPECT_EQ(update(recents, kKRXDataPropertyHasNewContent, true), kKRXDataQueryStatusFinished);
    EXPECT_EQ(update(recents, kKRXDataPropertyHasNewContent, false), kKRXDataQueryStatusFinished);
    // Clearing the mark on the recent updates reaches the service as requests for single albums,
    // here A and T.
    ASSERT_TRUE(vtest::spinUntil([&] { return actions("markAlbumViewed").size() >= 2; }));
    std::vector<std::string> viewed = actionGUIDs("markAlbumViewed");
    std::sort(viewed.begin(), viewed.end());
    EXPECT_EQ(viewed, (std::vector<std::string>{"A", "T"}));

    // The value is read back from a newly queried item with no refresh in between, so it has to be
    // visible on the client's side at once.
    EXPECT_EQ(update(item("A", "a1"), kKRXDataPropertyLastAccessedItem, "k2"), kKRXDataQueryStatusFinished);
    EXPECT_EQ(item("A", "a1")->valueForProperty(kKRXDataPropertyLastAccessedItem).stringValue(), "k2");
}

TEST_F(KRXHalvernDataClientTest, AcceptingAnInvitationWaitsForTheServiceAndAFailureFailsTheQuery) {
    connect(false, true);
    // Accepting is an update query that sets the collection type of the invitation to subscribed.
    auto accept = [&] {
        auto q = targeted(KRXHalvernDataClient::kQueryTypeUpdate, collection("P"));
        q->setObjectForKey(kKRXDataPropertyFotorillSubscribedCollectionType, kKRXDataPropertyFotorillCollectionType);
        return run(q);
    };
    // Unlike a like, this query ends with the service's answer, so its outcome is known when run
    // returns.
    pf::Ref<KRXDataQuery> accepted = accept();
    EXPECT_EQ(accepted->status(), kKRXDataQueryStatusFinished);
    EXPECT_FALSE(accepted->error());

    // From here on the service answers this request with status 500. P is accepted again without a
    // refresh in between, and the request still goes out.
    cloud.setScript(pf::Value::dictionary({{"acceptInvitation", pf::Value::dictionary({{"status", 500}})}}));
    pf::Ref<KRXDataQuery> refused = accept();
    EXPECT_EQ(refused->status(), kKRXDataQueryStatusFailed);
    EXPECT_TRUE(refused->error());
    EXPECT_EQ(lastRuns->load(), 1);

    // An album with no invitation left to take up (withdrawn, or taken up already) answers at
    // once, without asking the service.
    const size_t asked = actions("acceptInvitation").size();
    auto gone = targeted(KRXHalvernDataClient::kQueryTypeUpdate, collection("S"));
    gone->setObjectForKey(kKRXDataPropertyFotorillSubscribedCollectionType, kKRXDataPropertyFotorillCollectionType);
    run(gone);
    EXPECT_EQ(gone->status(), kKRXDataQueryStatusFailed);
    ASSERT_TRUE(gone->error());
    // The script with status 500 is still in force, so getting this particular code shows that the
    // client decided by itself.
    EXPECT_EQ(gone->error()->code(), kKRXHalvernInvitationErrorGone);
    EXPECT_EQ(lastRuns->load(), 1);
    EXPECT_EQ(actions("acceptInvitation").size(), asked);
}

TEST_F(KRXHalvernDataClientTest, DeletingTouchesOnlyWhatTheUserOwns) {
    connect(false, true);
    // The status is that of the query. For a delete that passes, the request to the service may
    // still be on its way, hence the waits below.
    auto remove = [&](const pf::Ref<KRXDataObject>& target) {
        return run(targeted(KRXHalvernDataClient::kQueryTypeDelete, target))->status();
    };
    // Another person's photo in a subscribed album, and that album.
    EXPECT_EQ(remove(item("S", "s1")), kKRXDataQueryStatusFailed);
    // S is merely subscribed to, and the recent updates are merged from other albums, so neither
    // is the user's to delete.
    EXPECT_EQ(remove(collection("S")), kKRXDataQueryStatusFailed);
    EXPECT_EQ(remove(collection("Recents_123")), kKRXDataQueryStatusFailed);

    // The user's own photo there.
    EXPECT_EQ(remove(item("S", "s2")), kKRXDataQueryStatusFinished);
    // The delete goes up on a connection of its own: the changes asked before it lands are the old ones.
    ASSERT_TRUE(vtest::spinUntil([&] { return !actions("deleteAssetCollection").empty(); }));
    ASSERT_TRUE(refreshAlbums([&] { return ids(items("S")->results()) == std::vector<std::string>{"s1"}; }));
    // Just s2 is listed, so the refused delete of s1 sent no request.
    EXPECT_EQ(actionGUIDs("deleteAssetCollection"), (std::vector<std::string>{"s2"}));
    // The user's own album.
    EXPECT_EQ(remove(collection("A")), kKRXDataQueryStatusFinished);
    ASSERT_TRUE(vtest::spinUntil([&] { return !actions("deleteAlbum").empty(); }));
    // The refused deletes of S and of the recent updates likewise left no request behind.
    EXPECT_EQ(actionGUIDs("deleteAlbum"), (std::vector<std::string>{"A"}));
}

TEST_F(KRXHalvernDataClientTest, ArtworkIsTheImageOfTheItemOrOfTheCollectionsPrimaryItem) {
    connect(false, true);
    pf::Ref<KRXDataQuery> recents = run(targeted(KRXHalvernDataClient::kQueryTypeArtwork, collection("Recents_123")));
    EXPECT_EQ(recents->status(), kKRXDataQueryStatusFinished);
    // Stops the test if the result is empty, as the next line reads the first element.
    ASSERT_EQ(recents->results().count(), 1u);
    EXPECT_TRUE(recents->results()[size_t(0)].objectValueAs<KRXImage>());
    // a3 has no image to give, and the query fails where it could have finished with an empty
    // result.
    pf::Ref<KRXDataQuery> videoOnly = run(targeted(KRXHalvernDataClient::kQueryTypeArtwork, item("A", "a3")));
    EXPECT_EQ(videoOnly->status(), kKRXDataQueryStatusFailed);
}

// Running.

TEST_F(KRXHalvernDataClientTest, ACancelledQueryCompletesOnceAndStaysCancelled) {
    connect(false, true);
    std::mutex mutex;
    std::condition_variable released;
    bool open = false;
    // Parks the shared queue at a gate, so that the query below starts but cannot get its work
    // done. The predicate in wait covers a spurious wakeup as well as a gate opened before the
    // wait begins.
    KRXHalvernAOSynchronizer::sharedQueue()->async([&] {
        std::unique_lock lock(mutex);
        released.wait(lock, [&] { return open; });
    });
    auto q = query(kKRXDataQueryTypeCollections);
    std::atomic<int> runs{0};
    // Submitted directly because run waits for the completion, and this query has to be cancelled
    // while it is under way.
    client->submitDataQueryPriorityWithCompletionQueueCompletionHandler(q, 0, pf::DispatchQueue::global(), [&] { ++runs; });
    // Cancelling a query still waiting for its slot would be a different case, so Running is
    // awaited first.
    ASSERT_TRUE(vtest::spinUntil([&] { return q->status() == kKRXDataQueryStatusRunning; }));
    q->cancelProcessing();
    {
        // open is written under the mutex, so the parked block cannot find it false and then miss
        // the notify.
        std::lock_guard lock(mutex);
        open = true;
    }
    released.notify_all();
    ASSERT_TRUE(vtest::spinUntil([&] { return runs.load() == 1; }));
    // The rest of the chain has run by the time a later query on the same queue is done.
    run(query(kKRXDataQueryTypeCollections));
    // The work resumed behind the gate neither completes the query a second time nor turns its
    // status into Finished.
    EXPECT_EQ(runs.load(), 1);
    EXPECT_EQ(q->status(), kKRXDataQueryStatusCancelled);
}

TEST_F(KRXHalvernDataClientTest, AtMostThreeQueriesRunAtOnceBesidesArtwork) {
    connect(false, true);
    std::vector<pf::Ref<KRXDataQuery>> queries;
    std::atomic<int> runs{0};
    // Ten items queries and ten collections queries in turn, all with priority 0, so they take
    // slots in the order submitted.
    for (int i = 0; i < 20; ++i) {
        auto q = i % 2 ? query(kKRXDataQueryTypeCollections) : query(kKRXDataQueryTypeItems, {{kKRXDataPropertyID, "A"}});
        queries.push_back(q);
        client->submitDataQueryPriorityWithCompletionQueueCompletionHandler(q, 0, pf::DispatchQueue::global(), [&] { ++runs; });
    }
    int most = 0;
    ASSERT_TRUE(vtest::spinUntil([&] {
        // A pass reads one status at a time, so it is no snapshot: read in the order the queries
        // start, it can see one running, then, held up, later ones started in its slot. Read from
        // the last submitted back, a query seen running had each earlier one holding a slot already
        // (equal priorities take slots in the order they came), so four counted were four at once.
        int running = 0;
        for (auto q = queries.rbegin(); q != queries.rend(); ++q)
            running += (*q)->status() == kKRXDataQueryStatusRunning;
        most = std::max(most, running);
        return runs.load() == 20;
    }));
    // An upper bound and not an equality, since polling may miss the moments when three are
    // running.
    EXPECT_LE(most, 3);
    for (const auto& q : queries) EXPECT_EQ(q->status(), kKRXDataQueryStatusFinished);
}

TEST_F(KRXHalvernDataClientTest, AnOperationSkippedAfterTearDownRunsItsStandIn) {
    connect(false, true);
    // The test's own reference keeps the synchronizer usable after the client has dropped it.
    pf::Ref<KRXHalvernAOSynchronizer> sync = client->sharedZFAOSynchronizer();
    KRXSettingsFacade::sharedInstance()->setParvelPhotosFeatureEnabled(KRXHalvernDataClient::kFeatureSharedAlbums, false);
    std::atomic<int> ran{0}, skipped{0};
    // Queued after the tear-down, the operation no longer runs and the second block is called in
    // its place, so whoever waits for the operation still gets an answer.
    sync->queueOperation([&](KRXHalvernAccessObject*) { ++ran; }, [&] { ++skipped; });
    ASSERT_TRUE(vtest::spinUntil([&] { return skipped.load() == 1; }));
    EXPECT_EQ(ran.load(), 0);
}

TEST(KRXHalvernDataQueryContextTest, TheCompletionRunsOnceOnItsQueueAndSubcontextsOnTheGlobalOne) {
    auto query = pf::make<KRXDataQuery>(kKRXDataQueryTypeItems);
    pf::Ref<pf::DispatchQueue> queue = pf::DispatchQueue::serial("context test");
    std::atomic<int> runs{0};
    std::atomic<bool> onQueue{false};
    auto context = pf::make<KRXHalvernDataQueryContext>(query, queue, [&] {
        // Written before the count goes up, so the value is final once runs is seen to be 1.
        onQueue = pf::DispatchQueue::current() == queue.get();
        ++runs;
    });
    // The query has been created but not submitted, and does not count as valid yet.
    EXPECT_FALSE(context->isQueryStillValid());
    // The subcontext shares the query but not the queue. Its handler passes on to the parent, so
    // the chain starts on the global queue and ends on the serial queue the parent was given.
    pf::Ref<KRXHalvernDataQueryContext> sub = context->subcontextWithCompletionHandler([&] { context->performCompletion(); });
    EXPECT_EQ(sub->query(), query);
    EXPECT_EQ(sub->queue(), pf::DispatchQueue::global());
    sub->performCompletion();
    ASSERT_TRUE(vtest::spinUntil([&] { return runs.load() == 1; }));
    EXPECT_TRUE(onQueue.load());
#ifndef NDEBUG
    // Queue threads exist by now, and a plain fork would carry over just the calling one. The
    // threadsafe style runs the test anew in a child process instead.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Completing the same context twice stops a build that has assertions. With NDEBUG set this
    // check is left out.
    EXPECT_DEATH(context->performCompletion(), "");
#endif
}

// Playback URLs.

TEST_F(KRXHalvernDataClientTest, APlaybackURLComesFromTheServiceOnTheMainThread) {
    // Set before connecting, because the first answer is taken from it. The album changes are part
    // of it as well, since a4 has to exist before its URL can be asked for.
    cloud.setFixture(pf::Value::dictionary(
        {{"sharedstreams",
          pf::Value::dictionary({{"changes", vtest::halvernAlbumChanges()},
                                 {"videourl", pf::Value::dictionary({{"urls", pf::Value::array({"https://v.example/a4"})},
                                                                     {"expiry", "2030-01-01T00:00:00Z"}})}})}}));
    connect(false, true);
    pf::Ref<KRXDataItem> video = pf::dynamicCast<KRXDataItem>(item("A", "a4"));
    struct Answer {
        std::optional<std::string> url;
        pf::Ref<pf::Error> error;
        bool onMain = false;
        int calls = 0;
    };
    auto resolve = [&](const pf::Ref<KRXDataItem>& target) {
        // Shared with the handler, so the answer stays valid for a call that comes after resolve
        // has returned.
        auto answer = std::make_shared<Answer>();
        client->resolveMediaURLForItemCompletionHandler(target, [answer](std::optional<std::string> url, pf::Ref<pf::Error> e) {
            answer->url = url;
            answer->error = e;
            answer->onMain = KRXIsMainThread();
            ++answer->calls;
        });
        EXPECT_TRUE(vtest::spinUntil([&] { return answer->calls > 0; }));
        // Gives a second call of the handler the chance to show up before the count is compared.
        drainMain();
        EXPECT_EQ(answer->calls, 1);
        return answer;
    };
    auto resolved = resolve(video);
    EXPECT_EQ(resolved->url, std::optional<std::string>("https://v.example/a4"));
    EXPECT_FALSE(resolved->error);
    EXPECT_TRUE(resolved->onMain);

    // An item of the personal stream gets neither a URL nor an error. The handler is called all
    // the same, so a caller has to cope with both being empty.
    auto other = resolve(pf::dynamicCast<KRXDataItem>(pf::Ref<KRXDataObject>(pf::make<KRXHalvernMyFotorillItem>(
        pf::Ref<KRXDataClient>(client), nullptr))));
    EXPECT_FALSE(other->url);
    EXPECT_FALSE(other->error);

    // The video item fetched earlier outlives the service it came from. Resolving it now ends in
    // error 300, delivered through the same handler.
    KRXSettingsFacade::sharedInstance()->setParvelPhotosFeatureEnabled(KRXHalvernDataClient::kFeatureSharedAlbums, false);
    auto withoutAlbums = resolve(video);
    EXPECT_FALSE(withoutAlbums->url);
    ASSERT_TRUE(withoutAlbums->error);
    EXPECT_EQ(withoutAlbums->error->code(), 300);

    // A full disconnect gives the same code as the switched-off feature.
    client->disconnect();
    auto disconnected = resolve(video);
    ASSERT_TRUE(disconnected->error);
    EXPECT_EQ(disconnected->error->code(), 300);
}

}  // namespace
