/*
 * Provides the album and stream data served by a fake cloud, and a base fixture that connects a
 * real data client to it. SetUp prepares the device file, images and fixture data; a test then
 * calls connect(), which sets the switches, signs in, creates the client and waits until the
 * fake's photos and albums have arrived. After that the query helpers build a query, submit it,
 * block until its completion handler has run and hand the same query back with its results. What
 * the client sent to the service is read from the fake's recorded requests. The client, the
 * accounts and the fake are shared by the helpers, so those that use the client need connect()
 * first.
 */
#pragma once

#include "photos/KRXHalvernAOSynchronizer.h"
#include "photos/KRXHalvernAccessObject.h"
#include "photos/KRXHalvernAsset.h"
#include "photos/KRXHalvernDataClient.h"
#include "photos/KRXHalvernMyZFAccessObject.h"
#include "photos/KRXHalvernSharedZFAccessObject.h"
#include "platform/base/Digest.h"
#include "platform/cloudphotos/CloudAlbumObjects.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/JSON.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataQueryFilter.h"
#include "platform/services/KRXPushNotificationServer.h"
#include "settings/store/KRXSettingsFacade.h"
#include "tests/photos/HalvernTestSupport.h"
#include "tests/support/TestImages.h"
#include "tests/support/TestRoot.h"
#include "tests/support/cloudphotos/FakeCloud.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace vtest {

// The first 16 hex digits, that is 8 bytes, of the SHA-256 of the name. The fixture entries and
// the image files both take their names from here, so an entry for "a1" and the file written for
// "a1" meet without a table.
inline std::string halvernHash(const std::string& name) { return pf::hexString(pf::sha256(name)).substr(0, 16); }

// The fake's fixture for person "123" (Ada Lovelace): a personal stream of five photos p1 to p5,
// oldest first, and four albums in the service's order:
//   A "Trip", own, unviewed: a1 a2 (Ada's), a3 (only video files), a4 (a video with a poster),
//     a5; batches bA1 (a1-a3, 2014-01-03) and bA2 (a4-a5, 2014-02-02)
//   S "Beach", subscribed: s1 (Cy's; 8 likes by others, 2 by Ada, a comment, a caption), s2
//     (Ada's, batch date 2014-02-02 like a5)
//   P "Party", an invitation from Bob Stone
//   T "Beach", subscribed, unviewed, empty
inline pf::Value halvernAlbumChanges() {
    using pf::Value;
    // `by` and `mine` are passed separately and must agree: "123" goes with true. `mine` also
    // picks the contributor's name. Each photo starts with a single 640 by 480 asset hashed from
    // its guid; the two videos have theirs replaced below.
    auto photo = [](const std::string& guid, const std::string& album, const std::string& created,
                    const std::string& batch, const std::string& batchDate, const std::string& by, bool mine) {
        return Value::dictionary({{"guid", guid},
                                  {"albumGUID", album},
                                  {"dateCreated", created},
                                  {"batchGUID", batch},
                                  {"batchDateCreated", batchDate},
                                  {"contributorPersonID", by},
                                  {"contributorFullName", mine ? "Ada Lovelace" : "Cy Young"},
                                  {"isMine", mine},
                                  {"assets", Value::array({fixtureAsset(halvernHash(guid), 640, 480, 1000, created)})}});
    };
    Value collections = Value::array({
        photo("a1", "A", "2014-01-01T00:00:00Z", "bA1", "2014-01-03T00:00:00Z", "123", true),
        photo("a2", "A", "2014-01-02T00:00:00Z", "bA1", "2014-01-03T00:00:00Z", "123", true),
        photo("a3", "A", "2014-01-03T00:00:00Z", "bA1", "2014-01-03T00:00:00Z", "777", false),
        photo("a4", "A", "2014-02-01T00:00:00Z", "bA2", "2014-02-02T00:00:00Z", "777", false),
        photo("a5", "A", "2014-02-02T00:00:00Z", "bA2", "2014-02-02T00:00:00Z", "777", false),
        photo("s1", "S", "2014-01-15T00:00:00Z", "bS1", "2014-01-15T00:00:00Z", "777", false),
        photo("s2", "S", "2014-02-03T00:00:00Z", "bS2", "2014-02-02T00:00:00Z", "123", true),
    });
    // Index 2 is a3 and index 3 is a4, by their position in the list above. Inserting or
    // reordering photos there means changing these indexes and the matching setAt calls.
    Value videoOnly = collections[2];
    videoOnly.setObjectForKey(pf::CloudAlbumAssetCollection::kMediaAssetTypeVideo, "mediaAssetType");
    // Replacing the list drops the asset hashed from "a3" itself, which leaves two video files and
    // no still image. a4 below gets a poster entry as well, and a duration.
    videoOnly.setObjectForKey(Value::array({fixtureAsset(halvernHash("a3low"), 640, 360, 900, "", 4),
                                            fixtureAsset(halvernHash("a3mid"), 960, 540, 900, "", 6)}),
                              "assets");
    collections.setAt(2, videoOnly);
    Value video = collections[3];
    video.setObjectForKey(pf::CloudAlbumAssetCollection::kMediaAssetTypeVideo, "mediaAssetType");
    video.setObjectForKey(12.5, "videoDuration");
    video.setObjectForKey(Value::array({fixtureAsset(halvernHash("a4poster"), 640, 360, 900, "", 3),
                                        fixtureAsset(halvernHash("a4low"), 640, 360, 900, "", 4),
                                        fixtureAsset(halvernHash("a4high"), 1280, 720, 900, "", 7)}),
                           "assets");
    collections.setAt(3, video);

    Value comments = Value::array();
    // Appends to `comments` through the reference capture, so the order of the calls below is the
    // order in which the service lists them.
    auto comment = [&](const std::string& guid, const std::string& asset, const std::string& time, const std::string& by,
                       const std::string& name, bool like, bool caption = false, const std::string& text = {}) {
        comments.append(Value::dictionary({{"guid", guid},
                                           {"assetCollectionGUID", asset},
                                           {"timestamp", time},
                                           {"authorPersonID", by},
                                           {"authorFullName", name},
                                           {"isLike", like},
                                           {"isCaption", caption},
                                           {"text", text}}));
    };
    comment("cap1", "s1", "2014-01-15T00:00:00Z", "777", "Cy Young", false, true, "sunset");
    // Gives l1 to l8 from eight different people, none of them Ada: for i = 3, "l3" by person "93"
    // at 00:03. The minute is padded by a literal 0, so the loop has to stay at single digits.
    for (int i = 1; i <= 8; ++i)
        comment("l" + std::to_string(i), "s1", "2014-03-01T00:0" + std::to_string(i) + ":00Z", "9" + std::to_string(i),
                "Liker " + std::to_string(i), true);
    // Ada likes s1 twice, with a plain comment between the two. That gives ten likes on s1, of
    // which two are her own, and lets a test tell counting likes from counting people.
    comment("o1", "s1", "2014-03-02T00:00:00Z", "123", "Ada Lovelace", true);
    comment("k1", "s1", "2014-03-03T00:00:00Z", "777", "Cy Young", false, false, "nice");
    comment("o2", "s1", "2014-03-04T00:00:00Z", "123", "Ada Lovelace", true);
    comment("k2", "a1", "2014-01-05T00:00:00Z", "777", "Cy Young", false, false, "first");
    comment("k3", "a1", "2014-01-06T00:00:00Z", "777", "Cy Young", false, false, "second");

    // Entries are tied to albums by albumGUID: the invitation to P, and the three access controls
    // to A. Two of those share a state, one of them with an empty name, and the third has another
    // state. P and T have no photos in `collections`. S and T carry the same name, so a test has
    // to tell them apart by guid.
    return Value::dictionary({
        {"albums", Value::array({Value::dictionary({{"guid", "A"}, {"name", "Trip"}, {"relationshipState", 0},
                                                    {"multipleContributors", true}, {"unviewed", true}}),
                                 Value::dictionary({{"guid", "S"}, {"name", "Beach"}, {"relationshipState", 2}}),
                                 Value::dictionary({{"guid", "P"}, {"name", "Party"}, {"relationshipState", 1}}),
                                 Value::dictionary({{"guid", "T"}, {"name", "Beach"}, {"relationshipState", 2},
                                                    {"unviewed", true}})})},
        {"invitations", Value::array({Value::dictionary(
                            {{"guid", "inv"}, {"albumGUID", "P"}, {"email", "bob@example.com"}, {"fullName", "Bob Stone"}})})},
        {"accessControls",
         Value::array({Value::dictionary({{"guid", "ac1"}, {"albumGUID", "A"}, {"state", 2}, {"fullName", "Cy Young"}}),
                       Value::dictionary({{"guid", "ac2"}, {"albumGUID", "A"}, {"state", 2}, {"fullName", ""}}),
                       Value::dictionary({{"guid", "ac3"}, {"albumGUID", "A"}, {"state", 1}, {"fullName", "Dee Dee"}})})},
        {"assetCollections", collections},
        {"comments", comments},
    });
}

// The data client of a signed-in account against the fake, both switches on unless told.
class HalvernDataClientTest : public testing::Test {
protected:
    // connect() waits for exactly this many stream photos, so the stream served before it has to
    // hold this number.
    static constexpr int kStreamPhotos = 5;

    void SetUp() override {
        // The fetch queue is static and shared by all access objects, so records left by an
        // earlier test would still take up slots in this one.
        KRXHalvernAccessObject::resetFetchQueueForTesting();
        KRXPushNotificationServer::sharedInstance()->start(false);
        writeDeviceFile(true);
        ASSERT_TRUE(cloud.isRunning());
        // Just the album photos with a still image get a file; a3 and a4 have none under their own
        // hash. The file is 64 by 48, smaller than the 640 by 480 its entry states.
        for (const char* id : {"a1", "a2", "a5", "s1", "s2"}) cloud.writeFile(halvernHash(id) + ".jpg", markedJPEG(64, 48));
        serveStreamPhotos(kStreamPhotos);
    }
    // The fake's personal stream: photos p1 to p`count`, a day apart, each with its file.
    void serveStreamPhotos(int count) {
        pf::Value stream = pf::Value::array();
        // The day is a literal 0 followed by i, so p5 is dated 2013-05-05 and count can go up to
        // 9.
        for (int i = 1; i <= count; ++i) {
            std::string id = "p" + std::to_string(i);
            cloud.writeFile(halvernHash(id) + ".jpg", markedJPEG(64, 48));
            stream.append(fixtureCollection(
                id, fixtureAsset(halvernHash(id), 64, 48, 1000, "2013-05-0" + std::to_string(i) + "T08:00:00Z")));
        }
        // The fixture is handed over whole. A test that calls this again with another count also
        // supplies the album changes in their starting form.
        cloud.setFixture(pf::Value::dictionary(
            {{"collections", stream}, {"sharedstreams", pf::Value::dictionary({{"changes", halvernAlbumChanges()}})}}));
    }
    void TearDown() override {
        // The client is null when a test never connected. Otherwise it disconnects while the
        // account is still the current one.
        if (client) client->disconnect();
        accounts.setCurrentAccount(nullptr);
    }

    // The settings object is shared beyond this fixture, so connect() writes both switches,
    // including the one that is off, rather than relying on what an earlier test left.
    void setFeatures(bool stream, bool albums) {
        KRXSettingsFacade::sharedInstance()->setParvelPhotosFeatureEnabled(KRXHalvernDataClient::kFeaturePersonalStream, stream);
        KRXSettingsFacade::sharedInstance()->setParvelPhotosFeatureEnabled(KRXHalvernDataClient::kFeatureSharedAlbums, albums);
    }
    // The default person is the one whose photos the fixture marks as own. Those marks are fixed
    // in the data and do not follow another personID.
    pf::Ref<KRXParvelAccount> signIn(const std::string& personID = "123") {
        pf::Ref<KRXParvelAccount> account = signInCloudAccount(accounts, personID, cloud.url(""));
        account->markAccountOptionsAsSet();
        return account;
    }
    // Connects and waits until what the switches turn on has arrived from the fake.
    void connect(bool stream = true, bool albums = true) {
        // The switches and the account are in place before the client is created and connected.
        setFeatures(stream, albums);
        signIn();
        client = pf::make<KRXHalvernDataClient>();
        client->connect();
        // A failed ASSERT leaves connect() but not the test that called it, so the test body goes
        // on unless it checks for a fatal failure itself.
        ASSERT_EQ(client->status(), kKRXDataClientStatusConnected);
        if (stream) {
            ASSERT_TRUE(spinUntil([&] { return streamAssetCount() == kStreamPhotos; }));
        }
        // Here `albums` is the bool parameter, which hides the method of that name. The four are
        // A, S, P and T, so the invitation and the empty album count too.
        if (albums) {
            ASSERT_TRUE(spinUntil([&] { return albumCount() == 4; }));
        }
    }

    // Returns 0 while there is no synchronizer or access object yet, which lets connect() poll it
    // from the start. The count is taken on the synchronizers' shared queue; sync waits for the
    // block, so capturing locals by reference holds. The cast is unchecked and relies on this
    // synchronizer holding the personal stream's object.
    size_t streamAssetCount() {
        pf::Ref<KRXHalvernAOSynchronizer> sync = client->myZFAOSynchronizer();
        pf::Ref<KRXHalvernAccessObject> object = sync ? sync->accessObject() : nullptr;
        size_t count = 0;
        if (object)
            KRXHalvernAOSynchronizer::sharedQueue()->sync(
                [&] { count = static_cast<KRXHalvernMyZFAccessObject*>(object.get())->assets().size(); });
        return count;
    }
    size_t albumCount() {
        pf::Ref<KRXHalvernSharedZFAccessObject> object = albums();
        size_t count = 0;
        if (object) KRXHalvernAOSynchronizer::sharedQueue()->sync([&] { count = object->albumIDs().size(); });
        return count;
    }
    // Null when the client has no shared-album synchronizer or its object is of another class.
    pf::Ref<KRXHalvernSharedZFAccessObject> albums() {
        pf::Ref<KRXHalvernAOSynchronizer> sync = client->sharedZFAOSynchronizer();
        return sync ? pf::dynamicCast<KRXHalvernSharedZFAccessObject>(sync->accessObject()) : nullptr;
    }
    // Has the album model fetch the service's changes again, and waits until `done`.
    bool refreshAlbums(const std::function<bool()>& done) {
        // Plays the part of a push message, with no server and an empty payload. The result of
        // albums() is used unchecked, so the album switch must have been on in connect(). `done`
        // should describe a state that does not hold yet, or the wait ends before the refresh has
        // had any effect.
        albums()->pushNotificationServerDidReceiveMessageForTopicUserInfo(
            nullptr, KRXHalvernSharedZFAccessObject::kSharedStreamsPushTopic, pf::Value());
        return spinUntil(done);
    }

    // Submits and waits for the completion handler; counts its runs.
    pf::Ref<KRXDataQuery> run(const pf::Ref<KRXDataQuery>& query) {
        // The handler owns a share of the counter, so one that runs after the wait has timed out,
        // or runs a second time, still writes to live memory.
        auto runs = std::make_shared<std::atomic<int>>(0);
        client->submitDataQueryPriorityWithCompletionQueueCompletionHandler(query, 0, pf::DispatchQueue::global(),
                                                                            [runs] { ++*runs; });
        EXPECT_TRUE(spinUntil([&] { return runs->load() > 0; }));
        // Kept so that a test can look again later and see whether the handler ran more than once.
        lastRuns = runs;
        return query;
    }
    static pf::Ref<KRXDataQuery> query(int32_t type, std::vector<std::pair<std::string, pf::Value>> filters = {}) {
        auto q = pf::make<KRXDataQuery>(type);
        for (auto& [property, value] : filters)
            q->addDataQueryFilter(KRXDataQueryFilter::filterWithPropertyOpValue(property, 0, value));
        return q;
    }
    // The target object travels as a one-element list under the assets property.
    static pf::Ref<KRXDataQuery> targeted(int32_t type, const pf::Ref<KRXDataObject>& target) {
        return query(type, {{kKRXDataPropertyAssets, pf::Value::array({pf::Value(target)})}});
    }
    pf::Ref<KRXDataQuery> collections(std::vector<std::pair<std::string, pf::Value>> filters = {}, bool items = false) {
        auto q = query(kKRXDataQueryTypeCollections, std::move(filters));
        // The property has to be added before run(), which submits the query.
        if (items) q->addProperty(kKRXDataPropertyCollectionMediaItems);
        return run(q);
    }
    // `id` is that of the collection whose items are wanted, not of an item.
    pf::Ref<KRXDataQuery> items(const std::string& id, KRXDataQueryRange range = {}) {
        auto q = query(kKRXDataQueryTypeItems, {{kKRXDataPropertyID, id}});
        q->setRange(range);
        return run(q);
    }
    // The one result of a collections query for the id.
    pf::Ref<KRXDataObject> collection(const std::string& id, bool withItems = false) {
        // No result gives null. With several, the first is returned and the rest go unnoticed.
        auto q = collections({{kKRXDataPropertyID, id}}, withItems);
        return objects(q->results()).empty() ? nullptr : objects(q->results()).front();
    }
    // Runs a fresh items query on each call, so the object reflects the client's present state.
    // Null means the album does not list the id.
    pf::Ref<KRXDataObject> item(const std::string& albumID, const std::string& id) {
        for (const auto& object : objects(items(albumID)->results()))
            if (object->valueForProperty(kKRXDataPropertyID).stringValue() == id) return object;
        return nullptr;
    }

    static std::vector<pf::Ref<KRXDataObject>> objects(const pf::Value& list) {
        std::vector<pf::Ref<KRXDataObject>> result;
        for (const auto& entry : list.arrayValue()) result.push_back(entry.objectValueAs<KRXDataObject>());
        return result;
    }
    // An entry that is not a KRXDataObject becomes "?", so the list keeps its length and order and
    // a comparison shows where the odd entry sits.
    static std::vector<std::string> ids(const pf::Value& list) {
        std::vector<std::string> result;
        for (const auto& object : objects(list))
            result.push_back(object ? object->valueForProperty(kKRXDataPropertyID).stringValue() : "?");
        return result;
    }
    // The album actions the fake received, as JSON.
    std::vector<pf::Value> actions(const std::string& action) {
        std::vector<pf::Value> bodies;
        // A body that is not valid JSON becomes an empty value instead of being skipped, so the
        // size of the result equals the number of requests.
        for (const auto& request : cloud.requestsEndingWith("/sharedstreams/" + action))
            bodies.push_back(pf::JSONObjectWithData(std::string_view(request.body)).value_or(pf::Value()));
        return bodies;
    }
    std::vector<std::string> actionGUIDs(const std::string& action) {
        std::vector<std::string> guids;
        for (const auto& body : actions(action)) guids.push_back(body["guid"].stringValue());
        return guids;
    }

    // Members are destroyed in reverse order: the client goes before the fake cloud and the
    // accounts it works with, and the test root goes last.
    TestRoot root;
    CloudAccountManager accounts;
    FakeCloud cloud;
    pf::Ref<KRXHalvernDataClient> client;
    std::shared_ptr<std::atomic<int>> lastRuns;
};

}  // namespace vtest
