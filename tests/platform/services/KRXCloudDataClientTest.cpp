/*
 * Exercises the cloud data client from connecting and syncing through queries, acquisitions,
 * rentals and stored preferences. All but the preference test use a fixture with a private client
 * holding three songs; they typically start an operation and turn the main loop until its answer
 * arrives. Query replies come as one encoded DMAP body, read as text through decodeDMAPWithPerl
 * or, for sort headers, by a small parser here. The preference test instead makes successive
 * clients over one disk root.
 */
#include "platform/services/KRXCloudDataClient.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/KeyValueObserver.h"
#include "platform/services/KRXAcquisitionProperties.h"
#include "platform/services/KRXDMAPResponse.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataLibrary.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataQueryFilter.h"
#include "platform/services/KRXDataServer.h"
#include "platform/services/KRXDataType.h"
#include "platform/prefs/PreferenceStore.h"
#include "tests/platform/services/DataClientTestSupport.h"
#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

using krxtest::NotificationRecorder;
using krxtest::runMainLoopUntil;

namespace {

// Keeps the new value of each observed change in order. Registered without asking for an initial
// value, it starts with the first change after registration.
class SyncObserver final : public pf::Object, public pf::KeyValueObserver {
public:
    std::vector<int64_t> statuses;
    void observeValueForKeyPathOfObjectChangeContext(const std::string&, pf::Object*,
                                                     const pf::Value& change, void*) override {
        statuses.push_back(change[pf::kKeyValueChangeNewKey].intValue());
    }
};

class KRXCloudDataClientTest : public testing::Test {
protected:
    void SetUp() override {
        // A client of its own, so that no test sees another's state.
        client = pf::make<KRXCloudDataClient>();
        // The names are out of alphabetical order, so a reply that starts with Blue shows the
        // query's sorting and not the order of insertion.
        for (const char* name : {"Lost", "Hello", "Blue"}) {
            client->library()->addItem(pf::Value::dictionary(
                {{kKRXDataPropertyName, name}, {kKRXDataPropertyMediaType, kKRXDataTypeSong}}));
        }
    }
    // Returns once the library sync is ready, or when runMainLoopUntil gives up.
    void connect() {
        client->connect();
        runMainLoopUntil([&] { return client->musicSyncStatus() == KRXCloudDataClient::kSyncReady; });
    }
    pf::Ref<KRXCloudDataClient> client;
};

}  // namespace

TEST_F(KRXCloudDataClientTest, IsTheDefaultServersType32ClientAndSyncsAfterConnecting) {
    EXPECT_EQ(KRXDataServer::defaultServer()->dataClientOfType(32), KRXCloudDataClient::cloudDataClient());
    auto observer = pf::make<SyncObserver>();
    client->addObserverForKeyPathOptionsContext(pf::IWeak<pf::KeyValueObserver>(observer),
                                                "musicSyncStatus", pf::KeyValueObservingOptionNew,
                                                nullptr);
    NotificationRecorder statuses(kKRXDataClientStatusDidChangeNotification, client.get());
    client->connect();
    EXPECT_EQ(client->status(), kKRXDataClientStatusConnecting);
    // This connects a second time after the first attempt has begun; the recorded statuses 1 and 2
    // show that it adds no further change.
    connect();
    EXPECT_EQ(statuses.values(kKRXDataClientStatusChangeToInfo), (std::vector<int64_t>{1, 2}));
    EXPECT_EQ(observer->statuses, (std::vector<int64_t>{2, 3}));
    EXPECT_EQ(client->valueForKey("musicSyncProgress"), pf::Value(100));
    client->removeObserverForKeyPath(observer.get(), "musicSyncStatus");
}

// Each client here is a restart: a preference store and a client of their own over the same root,
// made after the last ones were dropped, so only what reached the disk carries over.
TEST(KRXCloudDataClientMatching, TheUsersChoiceOutlivesARestartAndWinsOverTheDefault) {
    vtest::TestRoot root;
    auto restarted = [] { return pf::make<KRXCloudDataClient>(pf::make<pf::PreferenceStore>()); };
    {
        auto client = restarted();
        EXPECT_FALSE(client->isFennickEnabled()) << "off until anyone says otherwise";
        client->setFennickEnabledUnlessChosen(true);
        EXPECT_TRUE(client->isFennickEnabled());
    }
    {
        auto client = restarted();
        EXPECT_FALSE(client->isFennickEnabled()) << "a default is not a choice and is not kept";
        // An explicit off is a choice like an on: it is kept and blocks later defaults. Never
        // having chosen reads as false too, but lets a default through.
        client->setFennickEnabled(false);
        client->setFennickEnabledUnlessChosen(true);
        EXPECT_FALSE(client->isFennickEnabled()) << "the user's off wins over the default";
    }
    {
        auto client = restarted();
        EXPECT_FALSE(client->isFennickEnabled());
        client->setFennickEnabledUnlessChosen(true);
        EXPECT_FALSE(client->isFennickEnabled()) << "the off of an earlier run wins over the default";
        client->setFennickEnabled(true);
    }
    {
        auto client = restarted();
        EXPECT_TRUE(client->isFennickEnabled()) << "switched on in the last run";
        client->setFennickEnabledUnlessChosen(false);
        EXPECT_TRUE(client->isFennickEnabled());
    }
    // A kept value that is no boolean counts as no choice: the client starts off and the default applies.
    auto store = pf::make<pf::PreferenceStore>();
    store->setAppValue(kKRXCloudFennickEnabledKey, pf::Value("yes"), kKRXCloudLibraryPreferencesDomain);
    // Asserted because the rest would also pass with nothing stored: a client without a kept value
    // starts off and takes the default too.
    ASSERT_TRUE(store->synchronize(kKRXCloudLibraryPreferencesDomain, pf::kPFPreferencesCurrentUser,
                                   pf::kPFPreferencesAnyHost));
    store = nullptr;
    auto client = restarted();
    EXPECT_FALSE(client->isFennickEnabled());
    client->setFennickEnabledUnlessChosen(true);
    EXPECT_TRUE(client->isFennickEnabled());
}

// The fixture's connect() waits for kSyncReady and doesn't fit here, so the test waits for the
// failed state itself.
TEST_F(KRXCloudDataClientTest, AFailedSyncReportsStatus4) {
    client->setSyncSucceeds(false);
    client->connect();
    runMainLoopUntil([&] { return client->musicSyncStatus() == KRXCloudDataClient::kSyncFailed; });
    EXPECT_EQ(client->musicSyncStatus(), KRXCloudDataClient::kSyncFailed);
}

TEST_F(KRXCloudDataClientTest, AnswersADaapQueryWithOneFinishedReply) {
    connect();
    // The query asks for items but, with the DAAP key set, is answered by a single response object
    // whose body holds the list.
    auto query = pf::make<KRXDataQuery>(kKRXDataQueryTypeItems);
    query->setObjectForKey(true, kKRXDataQueryDaapQueryKey);
    query->setGroupingProperty(kKRXDataPropertyName);
    // Start 0 and length 2 of the sorted Blue, Hello, Lost leave Lost out; the total still counts
    // three while two are returned.
    query->setRange(KRXDataQueryMakeRange(0, 2));
    bool done = false;
    client->submitDataQueryPriorityWithCompletionQueueCompletionHandler(
        query, 1, pf::DispatchQueue::main(), [&] { done = true; });
    runMainLoopUntil([&] { return done; });
    ASSERT_EQ(query->status(), kKRXDataQueryStatusFinished);
    ASSERT_EQ(query->results().count(), 1u);
    auto reply = query->results()[0].objectValueAs<KRXDMAPResponse>();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->httpStatusCode(), 200);
    EXPECT_EQ(reply->contentType(), "application/x-dmap-tagged");
    std::string decoded = krxtest::decodeDMAPWithPerl(reply->responseBody());
    // rfind with position 0 can match at the start alone, so this is a prefix check; later tests
    // use it too.
    EXPECT_EQ(decoded.rfind("daap.databasesongs[dmap.status=200, ", 0), 0u) << decoded;
    EXPECT_NE(decoded.find("dmap.specifiedtotalcount=3, dmap.returnedcount=2"), std::string::npos)
        << decoded;
    EXPECT_NE(decoded.find("dmap.itemname=Blue"), std::string::npos) << decoded;
    EXPECT_EQ(decoded.find("dmap.itemname=Lost"), std::string::npos) << "outside the range";
}

TEST_F(KRXCloudDataClientTest, ADaapQueryThatNamesPropertiesGetsExactlyThoseFields) {
    connect();
    auto query = pf::make<KRXDataQuery>(kKRXDataQueryTypeItems);
    query->setObjectForKey(true, kKRXDataQueryDaapQueryKey);
    query->setGroupingProperty(kKRXDataPropertyName);
    for (const char* property : {kKRXDataPropertyID, kKRXDataPropertyName, kKRXDataPropertyArtistName})
        query->addProperty(property);
    bool done = false;
    client->submitDataQueryPriorityWithCompletionQueueCompletionHandler(
        query, 1, pf::DispatchQueue::main(), [&] { done = true; });
    runMainLoopUntil([&] { return done; });
    ASSERT_EQ(query->results().count(), 1u);
    std::string decoded =
        krxtest::decodeDMAPWithPerl(query->results()[0].objectValueAs<KRXDMAPResponse>()->responseBody());
    EXPECT_NE(decoded.find("dmap.listingitem[dmap.itemkind=2, dmap.itemid="), std::string::npos) << decoded;
    EXPECT_NE(decoded.find("dmap.itemname=Blue"), std::string::npos) << decoded;
    EXPECT_EQ(decoded.find("daap.songalbum="), std::string::npos) << "not asked for: " << decoded;
    EXPECT_EQ(decoded.find("dmap.persistentid"), std::string::npos) << "not asked for: " << decoded;

    auto ofPlaylist = pf::make<KRXDataQuery>(kKRXDataQueryTypeItems);
    ofPlaylist->setObjectForKey(true, kKRXDataQueryDaapQueryKey);
    // The fixture adds no playlist, yet filtering by playlist ID changes the outer container from
    // database songs to playlist songs.
    ofPlaylist->addDataQueryFilter(KRXDataQueryFilter::filterWithPropertyOpValue(kKRXDataPropertyPlaylistID, 0, 7));
    // Without this reset the wait below would end at once on the first query's flag.
    done = false;
    client->submitDataQueryPriorityWithCompletionQueueCompletionHandler(
        ofPlaylist, 1, pf::DispatchQueue::main(), [&] { done = true; });
    runMainLoopUntil([&] { return done; });
    ASSERT_EQ(ofPlaylist->results().count(), 1u);
    decoded =
        krxtest::decodeDMAPWithPerl(ofPlaylist->results()[0].objectValueAs<KRXDMAPResponse>()->responseBody());
    EXPECT_EQ(decoded.rfind("daap.playlistsongs[", 0), 0u) << decoded;
}

TEST_F(KRXCloudDataClientTest, AnAcquisitionEndsOnceEvenWhenCancelledBeforeItsAnswer) {
    // The configured answer is kAcquisitionDone with one item. The second callback packs status
    // and item count into one number, so 21 reads as status 2 and one item.
    client->setAcquisitionResult(KRXCloudDataClient::kAcquisitionDone, pf::Value::array({1}));
    std::vector<int32_t> outcomes;
    auto properties = KRXAcquisitionProperties::acquisitionPropertiesWithBuyParamsUrlbagKey(
        "productType=C&id=1", kAcquireURLBagKey);
    auto cancelled = client->acquireWithPropertiesCompletionBlock(
        properties, [&](int32_t status, const pf::Value&, const pf::Value&) { outcomes.push_back(status); });
    // Cancelled twice before the loop turns: the callback still comes once, with the cancelled
    // status and not the configured result.
    client->cancelAcquisition(cancelled);
    client->cancelAcquisition(cancelled);
    auto answered = client->acquireWithPropertiesCompletionBlock(
        properties, [&](int32_t status, const pf::Value&, const pf::Value& items) {
            outcomes.push_back(status * 10 + int32_t(items.count()));
        });
    EXPECT_TRUE(outcomes.empty()) << "nobody hears inside their own call";
    // A fixed time and not a wait for two outcomes, so a surplus callback would show.
    krxtest::runMainLoopFor(0.05);
    EXPECT_EQ(outcomes, (std::vector<int32_t>{KRXCloudDataClient::kAcquisitionCancelled, 21}));
}

TEST_F(KRXCloudDataClientTest, RentalsUpdateReportsNewAndExpiredRentals) {
    connect();
    pf::Date now = pf::Clock::currentDate();
    // Old began 100 seconds ago and lasted 50, so it ran out 50 seconds ago; Fresh has an hour
    // left.
    client->addRental(pf::Value::dictionary({{kKRXDataPropertyName, "Old"},
                                             {kKRXDataPropertyRentalStartDate, now.dateByAddingTimeInterval(-100)},
                                             {kKRXDataPropertyRentalDurationSeconds, 50}}));
    client->addRental(pf::Value::dictionary({{kKRXDataPropertyName, "Fresh"},
                                             {kKRXDataPropertyRentalStartDate, now},
                                             {kKRXDataPropertyRentalDurationSeconds, 3600}}));
    NotificationRecorder completed(kKRXCloudClientRentalsUpdateCompleteNotification, client.get());
    NotificationRecorder updates(kKRXDataClientDataUpdateNotification, client.get());
    // Reports before returning, so the count is read without turning the loop. Both rentals are
    // new to this first update, the expired one included.
    client->updateRentals();
    ASSERT_EQ(completed.count(), 1u);
    EXPECT_EQ(completed.userInfo(0)[kKRXCloudClientRentalsUpdateNewRentalsKey].count(), 2u);

    // These requests are deferred to the main loop and merged into one update.
    client->setNeedsUpdateRentals();
    client->setNeedsUpdateRentals();
    runMainLoopUntil([&] { return completed.count() == 2; });
    krxtest::runMainLoopFor(0.02);
    EXPECT_EQ(completed.count(), 2u) << "asked twice, updated once";
    ASSERT_EQ(updates.count(), 2u);
    pf::Value info = updates.userInfo(1)[kKRXDataClientDataUpdateDataInfo];
    ASSERT_EQ(info[kKRXCloudDataClientExpiredRentalsKey].count(), 1u);
    EXPECT_EQ(info[kKRXCloudDataClientExpiredRentalsKey][0].objectValueAs<KRXDataItem>()
                  ->valueForProperty(kKRXDataPropertyName),
              pf::Value("Old"));
    EXPECT_EQ(updates.userInfo(1)[kKRXDataClientDataUpdateClientType], pf::Value(32));
    // Three songs and Fresh remain, since Old was taken out when it expired.
    EXPECT_EQ(client->library()->itemCount(), 4u);
}

TEST_F(KRXCloudDataClientTest, BumperConfigurationComesFromTheStoreOrAsAnError) {
    std::vector<std::string> answers;
    auto record = [&](const pf::Value& config, const pf::Ref<pf::Object>&, const pf::Ref<pf::Error>& error) {
        answers.push_back(error ? "error" : config["logo"].stringValue());
    };
    // The first request is made before a configuration exists and still ends in an error, although
    // one is set before the loop turns. The outcome is thus fixed at the time of the request.
    client->loadStoreBumperConfigWithCompletionHandler(record);
    client->setStoreBumperConfig(pf::Value::dictionary({{"logo", "bumper.png"}}));
    client->loadStoreBumperConfigWithCompletionHandler(record);
    EXPECT_TRUE(answers.empty());
    runMainLoopUntil([&] { return answers.size() == 2; });
    EXPECT_EQ(answers, (std::vector<std::string>{"error", "bumper.png"}));
}

namespace {

// Sends the query as a DAAP query, setting that key on the caller's object, and waits for its
// completion. Any number of results other than one gives an empty body, which sortHeaders reads as
// none.
pf::Bytes runDaapQuery(const pf::Ref<KRXCloudDataClient>& client, const pf::Ref<KRXDataQuery>& query) {
    query->setObjectForKey(true, kKRXDataQueryDaapQueryKey);
    bool done = false;
    client->submitDataQueryPriorityWithCompletionQueueCompletionHandler(query, 1, pf::DispatchQueue::main(),
                                                                       [&] { done = true; });
    runMainLoopUntil([&] { return done; });
    if (query->results().count() != 1) return {};
    return query->results()[0].objectValueAs<KRXDMAPResponse>()->responseBody();
}

// The sort headers of a reply as "letter first count" triples; "none" without an 'mshl'.
std::string sortHeaders(const pf::Bytes& body) {
    // Reads a big-endian number of the given width: the bytes 0, 0, 1, 2 give 1 * 256 + 2 = 258.
    auto be = [&](size_t at, int bytes) {
        uint32_t value = 0;
        for (int i = 0; i < bytes; ++i) value = value << 8 | body[at + size_t(i)];
        return value;
    };
    // The first 8 bytes are the outer container's tag and length; a shorter body has no items to
    // look through.
    if (body.size() < 8) return "none";
    // The items of the reply's container, then those of 'mshl'.
    for (size_t at = 8; at + 8 <= body.size();) {
        // Each item is a four-letter tag, a 4-byte payload length and the payload.
        std::string tag(body.begin() + long(at), body.begin() + long(at) + 4);
        size_t length = be(at + 4, 4);
        if (tag != "mshl") {
            // Steps over header and payload, so a 4-byte payload moves on by 12; containers inside
            // other items are not searched.
            at += 8 + length;
            continue;
        }
        std::string out;
        for (size_t item = at + 8; item + 8 <= at + 8 + length;) {
            size_t itemLength = be(item + 4, 4);
            // mshc (2 bytes), mshi (4), mshn (4), in that order
            size_t fields = item + 8;
            // Each field has its own 8-byte header, so counted from fields the letter lies at 8,
            // the index at 10 + 8 = 18 and the count at 22 + 8 = 30. The two-byte letter is
            // narrowed to a char, which suits the ASCII letters and the # expected here.
            out += std::string(out.empty() ? "" : " ") + char(be(fields + 8, 2)) + " " +
                   std::to_string(be(fields + 18, 4)) + " " + std::to_string(be(fields + 30, 4));
            item += 8 + itemLength;
        }
        return out;
    }
    return "none";
}

}  // namespace

TEST_F(KRXCloudDataClientTest, DaapContainersStartWithTheBasePlaylistOfEveryTrack) {
    // Called on the spot, this lists the IDs in library order, so playlists can be made from
    // positions.
    auto ids = [&] {
        std::vector<int64_t> all;
        for (const auto& item : client->library()->contents().items) all.push_back(item[kKRXDataPropertyID].intValue());
        return all;
    }();
    client->library()->addPlaylist(pf::Value::dictionary({{kKRXDataPropertyName, "Mix"}}), {ids[0], ids[2]});
    client->library()->addPlaylist(pf::Value::dictionary({{kKRXDataPropertyName, "Road"}}), {ids[1]});
    connect();
    auto containers = [&](KRXDataQueryRange range) {
        auto query = pf::make<KRXDataQuery>(kKRXDataQueryTypePlaylists);
        query->addProperty(kKRXDataPropertyID);
        query->addProperty(kKRXDataPropertyName);
        query->setGroupingProperty(kKRXDataPropertyName);
        query->setRange(range);
        return krxtest::decodeDMAPWithPerl(runDaapQuery(client, query));
    };
    std::string all = containers({});
    EXPECT_EQ(all.rfind("daap.databaseplaylists[dmap.status=200, dmap.updatetype=0, "
                        "dmap.specifiedtotalcount=3, dmap.returnedcount=3, dmap.listing[dmap.listingitem[dmap.itemid=" +
                            std::to_string(kKRXCloudBasePlaylistID) +
                            ", dmap.itemname=Cloud Library, daap.baseplaylist=1], dmap.listingitem[",
                        0),
              0u)
        << all;
    EXPECT_NE(all.find("dmap.itemname=Mix"), std::string::npos) << all;
    EXPECT_NE(all.find("dmap.itemname=Road"), std::string::npos) << all;
    // Start 1 skips the base playlist and length 1 takes Mix alone, while the total stays at
    // three.
    std::string second = containers(KRXDataQueryMakeRange(1, 1));
    EXPECT_NE(second.find("dmap.specifiedtotalcount=3, dmap.returnedcount=1, dmap.listing[dmap.listingitem["
                          "dmap.itemid="),
              std::string::npos)
        << second;
    // The closing bracket directly after the name shows that Mix carries no baseplaylist field
    // there.
    EXPECT_NE(second.find("dmap.itemname=Mix]"), std::string::npos) << "the base playlist counts as the first: "
                                                                    << second;

    auto items = pf::make<KRXDataQuery>(kKRXDataQueryTypeItems);
    items->addProperty(kKRXDataPropertyName);
    // The test never filled the base playlist, yet filtering by its ID yields all three songs of
    // the library.
    items->addDataQueryFilter(
        KRXDataQueryFilter::filterWithPropertyOpValue(kKRXDataPropertyPlaylistID, 0, kKRXCloudBasePlaylistID));
    std::string base = krxtest::decodeDMAPWithPerl(runDaapQuery(client, items));
    EXPECT_EQ(base.rfind("daap.playlistsongs[dmap.status=200, dmap.updatetype=0, dmap.specifiedtotalcount=3, "
                         "dmap.returnedcount=3, ",
                         0),
              0u)
        << base;
}

TEST_F(KRXCloudDataClientTest, SortHeadersOnlyWhenAskedFor) {
    // With the three songs of SetUp this makes six, among them a lower-case name and one starting
    // with a digit.
    for (const char* name : {"bravo", "Hotel", "7 Seas"})
        client->library()->addItem(pf::Value::dictionary(
            {{kKRXDataPropertyName, name}, {kKRXDataPropertyMediaType, kKRXDataTypeSong}}));
    connect();
    auto query = [&](bool headers, KRXDataQueryRange range = {}) {
        auto q = pf::make<KRXDataQuery>(kKRXDataQueryTypeItems);
        q->addProperty(kKRXDataPropertyName);
        q->setGroupingProperty(kKRXDataPropertyName);
        q->setRange(range);
        if (headers) q->setObjectForKey(true, kKRXDataQueryIncludeSortHeadersKey);
        return sortHeaders(runDaapQuery(client, q));
    };
    // 7 Seas, Blue, bravo, Hello, Hotel, Lost: indices within the reply
    EXPECT_EQ(query(true), "# 0 1 B 1 2 H 3 2 L 5 1");
    // In the full reply above, B 1 2 means that B starts at index 1 with two entries, Blue and
    // bravo. This range takes bravo and Hello, so B and H count one entry each and start at 0 and
    // 1 of the reply, not at 2 and 3 of the whole list.
    EXPECT_EQ(query(true, KRXDataQueryMakeRange(2, 2)), "B 0 1 H 1 1");
    EXPECT_EQ(query(false), "none");
}
