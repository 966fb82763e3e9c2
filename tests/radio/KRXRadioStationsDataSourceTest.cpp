#include "radio/service/KRXRadioStationsDataSource.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/radio/RadioServiceStandIn.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "radio/service/KRXRadioStationsChangeObserver.h"
#include "tests/radio/RadioClientRig.h"
#include "tests/support/fakestore/FakeStoreTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using V = pf::Value;

// Writes down every call in order, with the status the data source has at that moment.
class RecordingObserver final : public pf::Object, public KRXRadioStationsChangeObserver {
public:
    void radioStationsDataSourceWillChangeStations(KRXRadioStationsDataSource&) override { calls.push_back("will stations"); }
    void radioStationsDataSourceDidChangeStations(KRXRadioStationsDataSource& source) override {
        // "(none)" marks an unset list. A list that is set but empty still logs plain "did
        // stations", as when the sole featured station is taken out.
        calls.push_back(source.featuredStations() ? "did stations" : "did stations (none)");
    }
    void radioStationsDataSourceWillChangeStatus(KRXRadioStationsDataSource&) override { calls.push_back("will status"); }
    void radioStationsDataSourceDidChangeStatus(KRXRadioStationsDataSource& source) override {
        // The status is read during the callback, so the entry shows the value already in force
        // when observers are told.
        calls.push_back("status " + std::to_string(source.status()));
    }
    std::vector<std::string> calls;

private:
    ~RecordingObserver() override = default;
};

class KRXRadioStationsDataSourceTest : public FakeStoreTest {
protected:
    void SetUp() override {
        // The base class goes first because the rig is built over its store.
        FakeStoreTest::SetUp();
        rig = std::make_unique<radiotest::RadioClientRig>(store);
    }
    void TearDown() override {
        // The data source goes before the rig that owns the client it was made over.
        source = nullptr;
        rig.reset();
    }
    // A data source over the rig's client, loaded once.
    void makeLoaded() {
        ASSERT_NO_FATAL_FAILURE(rig->connect());
        source = pf::make<KRXRadioStationsDataSource>(rig->client);
        EXPECT_EQ(source->status(), KRXRadioStationsDataSource::kStatusLoading) << "a connected client loads at once";
        // Added after construction, so the observer misses the step to loading. The source gets
        // only a weak reference; the fixture's own reference keeps the observer alive.
        source->addChangeObserver(pf::IWeak<KRXRadioStationsChangeObserver>(observer));
        ASSERT_TRUE(settled());
        // Tests that start here see only the calls they cause themselves.
        observer->calls.clear();
    }
    // Settled means that no query is pending, whether the load succeeded or failed. With no load
    // started it holds at once, so it can't be used to wait for one to begin.
    bool settled() {
        return radiotest::RadioClientRig::spin([this] { return !source->pendingQuery(); });
    }
    std::vector<int64_t> personalIDs() const {
        std::vector<int64_t> ids;
        // An unset list reads as empty here, so tests that care about the difference check
        // personalStations() directly.
        for (const auto& station : source->personalStations().value_or(KRXRadioStationsDataSource::Stations{}))
            ids.push_back(station->valueForProperty(kKRXDataPropertyID).intValue());
        return ids;
    }
    std::vector<V> featuredRequests() const { return radiotest::requestsOf("RadioGetFeaturedStationsRequest"); }
    // The client is the sender, and the changed flag sits in a dictionary nested inside the user
    // info.
    void postStationsChanged() {
        pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
            kKRXDataClientDataUpdateNotification, rig->client.get(),
            V::dictionary({{kKRXDataClientDataUpdateDataInfo, V::dictionary({{kKRXDataClientDataStationsChanged, true}})}}));
    }

    std::unique_ptr<radiotest::RadioClientRig> rig;
    pf::Ref<KRXRadioStationsDataSource> source;
    pf::Ref<RecordingObserver> observer = pf::make<RecordingObserver>();
};

TEST_F(KRXRadioStationsDataSourceTest, ALoadPublishesBothListsThenTheStatus) {
    ASSERT_NO_FATAL_FAILURE(rig->connect());
    source = pf::make<KRXRadioStationsDataSource>(rig->client);
    source->addChangeObserver(pf::IWeak<KRXRadioStationsChangeObserver>(observer));
    ASSERT_TRUE(settled());
    // Lists are published before the status, so an observer told of status 2 can already read
    // them. No "status 1" appears because loading began before the observer was added.
    EXPECT_EQ(observer->calls, (std::vector<std::string>{"will stations", "did stations", "will status", "status 2"}));
    ASSERT_TRUE(source->featuredStations());
    EXPECT_EQ(source->featuredStations()->size(), 1u);
    EXPECT_EQ(personalIDs(), (std::vector<int64_t>{17, 18, 19}));
    ASSERT_EQ(featuredRequests().size(), 1u);
    EXPECT_FALSE(featuredRequests()[0]["disableCachedResponses"].boolValue());

    // A reload while loaded keeps status 2: the observers see the lists only.
    observer->calls.clear();
    source->reloadData();
    ASSERT_TRUE(settled());
    EXPECT_EQ(observer->calls, (std::vector<std::string>{"will stations", "did stations"}));
}

TEST_F(KRXRadioStationsDataSourceTest, AFailedLoadPublishesNoListsAndAReloadShowsLoadingAgain) {
    pf::RadioServiceStandIn::shared().editFixture([](V& fixture) { fixture.setObjectForKey(V::array(), "stations"); });
    ASSERT_NO_FATAL_FAILURE(rig->connect());
    // Scripted before the data source exists, since making one over a connected client starts the
    // load.
    pf::RadioServiceStandIn::shared().scriptOutcome("RadioGetFeaturedStationsRequest", V::dictionary({{"status", 3}, {"errorCode", 9}}));
    source = pf::make<KRXRadioStationsDataSource>(rig->client);
    source->addChangeObserver(pf::IWeak<KRXRadioStationsChangeObserver>(observer));
    ASSERT_TRUE(settled());
    EXPECT_EQ(observer->calls, (std::vector<std::string>{"will stations", "did stations (none)", "will status", "status 3"}));
    EXPECT_FALSE(source->featuredStations());
    EXPECT_FALSE(source->personalStations());

    observer->calls.clear();
    source->reloadData();
    // Checked before the run loop turns: reloadData() itself steps from 3 to 0 and then to 1. A
    // reload from status 2 makes no such steps.
    EXPECT_EQ(observer->calls, (std::vector<std::string>{"will status", "status 0", "will status", "status 1"}));
    ASSERT_TRUE(settled());
    EXPECT_EQ(observer->calls.back(), "status 2") << "the featured stations answer this time";
}

TEST_F(KRXRadioStationsDataSourceTest, ANewerLoadCancelsTheOlderAndOnlyItPublishes) {
    ASSERT_NO_FATAL_FAILURE(makeLoaded());
    // The delay holds back the answer to the first reload, so that it is still outstanding when
    // the second one replaces it.
    pf::RadioServiceStandIn::shared().scriptOutcome("RadioGetFeaturedStationsRequest", V::dictionary({{"delay", 0.2}}));
    source->reloadData();
    // Kept because pendingQuery() returns the newer query after the next reload, and the older
    // one's final status is checked below.
    auto first = source->pendingQuery();
    source->reloadData();
    EXPECT_NE(source->pendingQuery(), first);
    ASSERT_TRUE(settled());
    EXPECT_EQ(first->status(), kKRXDataQueryStatusCancelled);
    // Two reloads give one pair of calls, so the cancelled query published nothing.
    EXPECT_EQ(observer->calls, (std::vector<std::string>{"will stations", "did stations"}));
}

TEST_F(KRXRadioStationsDataSourceTest, ChangeNoticesReloadFreshOnlyOutsideEditing) {
    ASSERT_NO_FATAL_FAILURE(makeLoaded());
    source->beginEditing();
    postStationsChanged();
    source->reloadData();
    EXPECT_FALSE(source->pendingQuery()) << "no load while editing";
    // The notice is remembered although it may not load yet.
    EXPECT_TRUE(source->shouldIgnoreCachedResponse());
    source->endEditing();
    source->reloadData();
    ASSERT_TRUE(settled());
    // One request is from makeLoaded() and one from the reload after editing; the notice and the
    // reload during editing sent none.
    ASSERT_EQ(featuredRequests().size(), 2u);
    EXPECT_TRUE(featuredRequests()[1]["disableCachedResponses"].boolValue()) << "the next load asks for fresh lists";
    // The finished load has used up the request for fresh lists, so later loads may take cached
    // answers again.
    EXPECT_FALSE(source->shouldIgnoreCachedResponse());

    // Other notices change nothing.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
        kKRXDataClientDataUpdateNotification, rig->client.get(),
        V::dictionary({{kKRXDataClientDataUpdateDataInfo, V::dictionary({{kKRXDataClientDataHistoryChanged, true}})}}));
    EXPECT_FALSE(source->pendingQuery());
}

TEST_F(KRXRadioStationsDataSourceTest, EditingSendsTheOrderOfTheStationsWithAnIdentifier) {
    ASSERT_NO_FATAL_FAILURE(makeLoaded());
    source->beginEditing();
    // The target index counts after removal: taking 17 from 17, 18, 19 leaves 18, 19, and
    // inserting at 2 gives 18, 19, 17.
    source->movePersonalStationAtIndexToIndex(0, 2);
    EXPECT_EQ(personalIDs(), (std::vector<int64_t>{18, 19, 17}));
    source->movePersonalStationAtIndexToIndex(2, 0);
    EXPECT_TRUE(observer->calls.empty()) << "moves tell nobody";
    // A station without an identifier between two with one.
    auto stations = *source->personalStations();
    auto unnamed = pf::make<KRXDataCollection>(rig->client);
    // The moves above restored 17, 18, 19, so the station without an identifier replaces 18 and
    // the order sent is 17, 19.
    stations = {stations[0], unnamed, stations[2]};
    source->setPersonalStations(stations);
    source->endEditing();
    ASSERT_TRUE(radiotest::RadioClientRig::spin([] { return !radiotest::requestsOf("RadioUpdateSortOrderRequest").empty(); }));
    EXPECT_EQ(radiotest::lastRequestOf("RadioUpdateSortOrderRequest")["stationSortOrdering"], V::array({17, 19}));
    EXPECT_FALSE(source->isEditing());

    source->beginEditing();
    source->setPersonalStations(KRXRadioStationsDataSource::Stations{});
    source->endEditing();
    // Gives an unwanted request a chance to go out before the count is checked; the one counted is
    // from the first edit.
    pf::RunLoop::main()->runOnce(0.05);
    EXPECT_EQ(radiotest::requestsOf("RadioUpdateSortOrderRequest").size(), 1u) << "an empty list sends no order";
}

TEST_F(KRXRadioStationsDataSourceTest, DisconnectingPublishesNoListsAndReconnectingLoadsAgain) {
    ASSERT_NO_FATAL_FAILURE(makeLoaded());
    rig->client->disconnect();
    ASSERT_TRUE(radiotest::RadioClientRig::spin([this] { return !source->featuredStations(); }));
    // The lists are withdrawn before the status falls to 0, the same order as in a load.
    EXPECT_EQ(observer->calls, (std::vector<std::string>{"will stations", "did stations (none)", "will status", "status 0"}));
    EXPECT_FALSE(source->personalStations());

    observer->calls.clear();
    rig->client->connect();
    // Waits for the status rather than settled(), which could return before the reconnected client
    // has started a load.
    ASSERT_TRUE(radiotest::RadioClientRig::spin([this] { return source->status() == KRXRadioStationsDataSource::kStatusLoaded; }));
    // Guards the two indexed reads below. Only the first two calls and the last are fixed; those
    // between are left open.
    ASSERT_GE(observer->calls.size(), 2u);
    EXPECT_EQ(observer->calls[0], "will status");
    EXPECT_EQ(observer->calls[1], "status 1");
    EXPECT_EQ(observer->calls.back(), "status 2");
}

TEST_F(KRXRadioStationsDataSourceTest, AddingAFeaturedStationTakesItOutAtOnceAndReloads) {
    ASSERT_NO_FATAL_FAILURE(makeLoaded());
    auto featured = (*source->featuredStations())[0];
    auto other = pf::make<KRXDataCollection>(rig->client);
    other->setObjectForKey("nobody", kKRXDataPropertyStationHash);
    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
        KRXRadioWillAddStationNotification, rig->client.get(), V::dictionary({{kKRXDataPropertyStation, V(other)}}));
    EXPECT_TRUE(observer->calls.empty()) << "a station no featured one matches changes nothing";
    EXPECT_FALSE(source->pendingQuery());

    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
        KRXRadioWillAddStationNotification, rig->client.get(), V::dictionary({{kKRXDataPropertyStation, V(featured)}}));
    // This pair comes from removing the station while the notification is being posted, before the
    // reload it starts has answered.
    EXPECT_EQ(observer->calls, (std::vector<std::string>{"will stations", "did stations"}));
    // The fixture has one featured station, so the list is now empty but still set.
    EXPECT_TRUE(source->featuredStations()->empty());
    EXPECT_TRUE(source->pendingQuery());
    // The flag stays up while the fresh load is pending.
    EXPECT_TRUE(source->shouldIgnoreCachedResponse());
    ASSERT_TRUE(settled());
}

TEST_F(KRXRadioStationsDataSourceTest, TheSharedInstanceLivesWhileHeldAndDeletesReachTheService) {
    ASSERT_NO_FATAL_FAILURE(rig->connect());
    auto shared = KRXRadioStationsDataSource::stationsDataSourceWithObserver(pf::IWeak<KRXRadioStationsChangeObserver>(observer));
    EXPECT_EQ(shared->dataClient(), rig->client);
    // Asking again without an observer gives the same instance, as long as somebody holds it.
    EXPECT_EQ(KRXRadioStationsDataSource::stationsDataSourceWithObserver(), shared);
    // Lets settled() and personalIDs() work on the shared instance. It is also a second strong
    // reference, which must be dropped below before the instance can go.
    source = shared;
    ASSERT_TRUE(settled());
    observer->calls.clear();
    auto station = (*shared->personalStations())[1];
    KRXRadioStationsDataSource::deletePersonalStation(station);
    // The list changes inside the delete call, without waiting for the service. Index 1 of 17, 18,
    // 19 is 18, which leaves 17 and 19.
    EXPECT_EQ(observer->calls, (std::vector<std::string>{"will stations", "did stations"}));
    EXPECT_EQ(personalIDs(), (std::vector<int64_t>{17, 19}));
    ASSERT_TRUE(radiotest::RadioClientRig::spin([] { return radiotest::requestsOf("RadioDeleteStationRequest").size() == 1; }));

    // With no holder left, a delete still goes to the service.
    pf::Weak<KRXRadioStationsDataSource> gone(shared.get());
    shared = nullptr;
    source = nullptr;
    // Waits until the instance is really gone, so that the next delete runs without one.
    ASSERT_TRUE(radiotest::RadioClientRig::spin([&] { return gone.isNull(); }));
    KRXRadioStationsDataSource::deletePersonalStation(station);
    ASSERT_TRUE(radiotest::RadioClientRig::spin([] { return radiotest::requestsOf("RadioDeleteStationRequest").size() == 2; }));
    // Asking after the old instance has gone still yields a data source.
    EXPECT_NE(KRXRadioStationsDataSource::stationsDataSourceWithObserver(), nullptr);
}

}  // namespace
