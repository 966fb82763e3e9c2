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
#include "tests/platform/services/DataClientTestSupport.h"

#include <gtest/gtest.h>

using krxtest::NotificationRecorder;
using krxtest::runMainLoopUntil;

namespace {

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
        for (const char* name : {"Lost", "Hello", "Blue"}) {
            client->library()->addItem(pf::Value::dictionary(
                {{kKRXDataPropertyName, name}, {kKRXDataPropertyMediaType, kKRXDataTypeSong}}));
        }
    }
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
    connect();
    EXPECT_EQ(statuses.values(kKRXDataClientStatusChangeToInfo), (std::vector<int64_t>{1, 2}));
    EXPECT_EQ(observer->statuses, (std::vector<int64_t>{2, 3}));
    EXPECT_EQ(client->valueForKey("musicSyncProgress"), pf::Value(100));
    client->removeObserverForKeyPath(observer.get(), "musicSyncStatus");
}

TEST_F(KRXCloudDataClientTest, AFailedSyncReportsStatus4) {
    client->setSyncSucceeds(false);
    client->connect();
    runMainLoopUntil([&] { return client->musicSyncStatus() == KRXCloudDataClient::kSyncFailed; });
    EXPECT_EQ(client->musicSyncStatus(), KRXCloudDataClient::kSyncFailed);
}

TEST_F(KRXCloudDataClientTest, AnswersADaapQueryWithOneFinishedReply) {
    connect();
    auto query = pf::make<KRXDataQuery>(kKRXDataQueryTypeItems);
    query->setObjectForKey(true, kKRXDataQueryDaapQueryKey);
    query->setGroupingProperty(kKRXDataPropertyName);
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
    ofPlaylist->addDataQueryFilter(KRXDataQueryFilter::filterWithPropertyOpValue(kKRXDataPropertyPlaylistID, 0, 7));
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
    client->setAcquisitionResult(KRXCloudDataClient::kAcquisitionDone, pf::Value::array({1}));
    std::vector<int32_t> outcomes;
    auto properties = KRXAcquisitionProperties::acquisitionPropertiesWithBuyParamsUrlbagKey(
        "productType=C&id=1", kAcquireURLBagKey);
    auto cancelled = client->acquireWithPropertiesCompletionBlock(
        properties, [&](int32_t status, const pf::Value&, const pf::Value&) { outcomes.push_back(status); });
    client->cancelAcquisition(cancelled);
    client->cancelAcquisition(cancelled);
    auto answered = client->acquireWithPropertiesCompletionBlock(
        properties, [&](int32_t status, const pf::Value&, const pf::Value& items) {
            outcomes.push_back(status * 10 + int32_t(items.count()));
        });
    EXPECT_TRUE(outcomes.empty()) << "nobody hears inside their own call";
    krxtest::runMainLoopFor(0.05);
    EXPECT_EQ(outcomes, (std::vector<int32_t>{KRXCloudDataClient::kAcquisitionCancelled, 21}));
}

TEST_F(KRXCloudDataClientTest, RentalsUpdateReportsNewAndExpiredRentals) {
    connect();
    pf::Date now = pf::Clock::currentDate();
    client->addRental(pf::Value::dictionary({{kKRXDataPropertyName, "Old"},
                                             {kKRXDataPropertyRentalStartDate, now.dateByAddingTimeInterval(-100)},
                                             {kKRXDataPropertyRentalDurationSeconds, 50}}));
    client->addRental(pf::Value::dictionary({{kKRXDataPropertyName, "Fresh"},
                                             {kKRXDataPropertyRentalStartDate, now},
                                             {kKRXDataPropertyRentalDurationSeconds, 3600}}));
    NotificationRecorder completed(kKRXCloudClientRentalsUpdateCompleteNotification, client.get());
    NotificationRecorder updates(kKRXDataClientDataUpdateNotification, client.get());
    client->updateRentals();
    ASSERT_EQ(completed.count(), 1u);
    EXPECT_EQ(completed.userInfo(0)[kKRXCloudClientRentalsUpdateNewRentalsKey].count(), 2u);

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
    EXPECT_EQ(client->library()->itemCount(), 4u);
}

TEST_F(KRXCloudDataClientTest, BumperConfigurationComesFromTheStoreOrAsAnError) {
    std::vector<std::string> answers;
    auto record = [&](const pf::Value& config, const pf::Ref<pf::Object>&, const pf::Ref<pf::Error>& error) {
        answers.push_back(error ? "error" : config["logo"].stringValue());
    };
    client->loadStoreBumperConfigWithCompletionHandler(record);
    client->setStoreBumperConfig(pf::Value::dictionary({{"logo", "bumper.png"}}));
    client->loadStoreBumperConfigWithCompletionHandler(record);
    EXPECT_TRUE(answers.empty());
    runMainLoopUntil([&] { return answers.size() == 2; });
    EXPECT_EQ(answers, (std::vector<std::string>{"error", "bumper.png"}));
}
