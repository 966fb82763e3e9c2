#include "radio/service/KRXRadioDataClient.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/radio/RadioRecords.h"
#include "platform/radio/RadioServiceStandIn.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQueryFilter.h"
#include "radio/service/KRXRadioItem.h"
#include "radio/service/KRXRadioStation.h"
#include "tests/radio/RadioTestSupport.h"
#include "tests/support/net/MainLoopWait.h"
#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

namespace {

using V = pf::Value;

class KRXRadioEdits : public testing::Test {
protected:
    // The destructor body runs before the members are destroyed, so root and service are still up
    // during the check. Songs, stations and queries made as locals in a test body have gone by
    // then and no longer hold the client.
    ~KRXRadioEdits() override { radiotest::expectClientFreed(client); }
    pf::Ref<KRXDataQuery> query(int32_t type, std::initializer_list<std::pair<const char*, V>> filters) {
        return radiotest::makeQuery(type, filters);
    }
    // The completion handler is queued on the main queue, the thread that waits here, so the loop
    // has to be turned for it to run at all. A failed ASSERT leaves this helper, not the test that
    // called it.
    void run(const pf::Ref<KRXDataQuery>& q) {
        bool done = false;
        client->submitDataQueryPriorityWithCompletionQueueCompletionHandler(q, 0, pf::DispatchQueue::main(), [&] { done = true; });
        vtest::runMainLoopUntil([&] { return done; });
        ASSERT_TRUE(done);
    }
    V lastRequest(const char* requestClass) const { return radiotest::lastRequestOf(requestClass); }
    pf::Ref<KRXDataItem> librarySong() {
        auto song = pf::make<KRXDataItem>(pf::make<KRXDataClient>("Library", 32));
        song->setObjectForKey("Hello", kKRXDataPropertyName);
        song->setObjectForKey("Adele", kKRXDataPropertyArtistName);
        song->setObjectForKey(295.4567, kKRXDataPropertyDuration);
        return song;
    }
    pf::Ref<KRXRadioStation> station17() {
        return pf::make<KRXRadioStation>(client, pf::make<RadioStation>(V::dictionary({{"stationID", 17}, {"stationHash", "h17"}, {"name", "Seventeen"}})));
    }

    // Order matters: members are destroyed last to first, so the client goes while the service
    // scope and the test root still stand.
    vtest::TestRoot root;
    radiotest::RadioServiceScope service;
    pf::Ref<KRXRadioDataClient> client = pf::make<KRXRadioDataClient>();
};

TEST_F(KRXRadioEdits, ALibrarySongSeedsAStationWithItsFirstTrack) {
    auto add = query(kKRXRadioQueryTypeAddStation, {{kKRXDataPropertyQueryFilterData, V(librarySong())}});
    int announced = 0;
    auto observer = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        KRXRadioWillAddStationNotification, client.get(), nullptr, [&](pf::Notification*) { ++announced; });
    run(add);
    V sent = lastRequest("RadioAddStationRequest")["track"];
    EXPECT_EQ(sent["item-name"], V("Hello"));
    EXPECT_EQ(sent["artist-name"], V("Adele"));
    // Seconds become whole milliseconds, cut and not rounded: 295.4567 is 295456.7 ms and is sent
    // as 295456.
    EXPECT_EQ(sent["duration"], V(295456));
    EXPECT_EQ(add->status(), kKRXDataQueryStatusFinished);
    ASSERT_EQ(add->results().count(), 1u);
    EXPECT_TRUE(add->results()[size_t(0)][kKRXDataPropertyStation].objectValueAs<KRXRadioStation>());
    EXPECT_TRUE(add->results()[size_t(0)][kKRXDataPropertyDataItems].isArray());
    EXPECT_EQ(announced, 1);

    // The station exists even when its first track cannot be fetched.
    pf::RadioServiceStandIn::shared().scriptOutcome("RadioGetTracksRequest", V::dictionary({{"status", 3}, {"errorCode", 7}}));
    auto failing = query(kKRXRadioQueryTypeAddStation, {{kKRXDataPropertyQueryFilterData, V(librarySong())}});
    run(failing);
    // The add request is not scripted to fail, only the track fetch after it. The query therefore
    // fails with 601 and yet holds the station, and the will-add notification goes out a second
    // time.
    EXPECT_EQ(failing->status(), kKRXDataQueryStatusFailed);
    ASSERT_TRUE(failing->error());
    EXPECT_EQ(failing->error()->code(), 601);
    EXPECT_TRUE(failing->results()[size_t(0)][kKRXDataPropertyStation].objectValueAs<KRXRadioStation>());
    EXPECT_EQ(announced, 2);
    pf::NotificationCenter::defaultCenter()->removeObserver(observer.get());
}

TEST_F(KRXRadioEdits, AFailedAddCarriesTheErrorOfItsKind) {
    // The query's error code depends on the service's code and on the seed. Service code 123
    // becomes 604, while 9 becomes 605 with the artist filter or without it.
    struct {
        const char* name;
        bool artist;
        int64_t serviceCode;
        int64_t code;
    } cases[] = {{"freeloader", true, 123, 604}, {"artist", true, 9, 605}, {"song", false, 9, 605}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pf::RadioServiceStandIn::shared().scriptOutcome("RadioAddStationRequest", V::dictionary({{"status", 3}, {"errorCode", c.serviceCode}}));
        auto add = query(kKRXRadioQueryTypeAddStation, {{kKRXDataPropertyQueryFilterData, V(librarySong())}});
        if (c.artist) add->addDataQueryFilter(KRXDataQueryFilter::filterWithPropertyOpValue(kKRXDataPropertyArtistName, 0, V(true)));
        run(add);
        EXPECT_EQ(add->status(), kKRXDataQueryStatusFailed);
        ASSERT_TRUE(add->error());
        EXPECT_EQ(add->error()->code(), c.code);
    }
    pf::RadioServiceStandIn::shared().scriptOutcome("RadioAddStationRequest", V::dictionary({{"status", 3}, {"errorCode", 9}}));
    // A string as filter data is sent as a share URL under "dictionary". The service code 9 that
    // gave 605 for a song gives 603 here.
    auto shared = query(kKRXRadioQueryTypeAddStation, {{kKRXDataPropertyQueryFilterData, V("https://share.test/s")}});
    run(shared);
    EXPECT_EQ(lastRequest("RadioAddStationRequest")["dictionary"], V::dictionary({{"share-url", "https://share.test/s"}}));
    EXPECT_EQ(shared->error()->code(), 603);
}

TEST_F(KRXRadioEdits, DeletesSucceedOnlyWhenTheServiceDid) {
    int cleared = 0;
    auto observer = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        KRXRadioHistoryClearedNotification, client.get(), nullptr, [&](pf::Notification*) { ++cleared; });
    struct {
        const char* name;
        const char* requestClass;
        // A maker and not a query, because each case needs two: one to fail and a fresh one to
        // succeed.
        std::function<pf::Ref<KRXDataQuery>()> make;
    } cases[] = {
        {"station", "RadioDeleteStationRequest", [&] { return query(kKRXRadioQueryTypeDelete, {{kKRXDataPropertyQueryFilterData, V(station17())}}); }},
        {"history", "RadioClearPlayHistoryRequest", [&] { return query(kKRXRadioQueryTypeDelete, {{kKRXDataPropertyHistory, V(true)}}); }},
        {"wish list", "RadioRemoveAllFromWishListRequest", [&] { return query(kKRXRadioQueryTypeDelete, {{kKRXDataPropertyInWishList, V(true)}}); }},
        {"order", "RadioUpdateSortOrderRequest",
         [&] { return query(kKRXRadioQueryTypeUpdate, {{kKRXDataPropertyStationsSortOrder, V::array({19, 18, 17})}}); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pf::RadioServiceStandIn::shared().scriptOutcome(c.requestClass, V::dictionary({{"status", 3}, {"errorCode", 1}}));
        int clearedBefore = cleared;
        auto failing = c.make();
        run(failing);
        EXPECT_EQ(failing->status(), kKRXDataQueryStatusFailed);
        ASSERT_TRUE(failing->error());
        EXPECT_EQ(failing->error()->code(), 600);
        EXPECT_EQ(cleared, clearedBefore);

        auto working = c.make();
        run(working);
        EXPECT_EQ(working->status(), kKRXDataQueryStatusFinished);
    }
    // Of all the queries above, just the history delete that worked announced a clearing; its
    // failed twin and the other kinds left the count alone.
    EXPECT_EQ(cleared, 1);
    pf::NotificationCenter::defaultCenter()->removeObserver(observer.get());
    // Without a filter the delete names no target, and that counts as a failure, not as nothing to
    // do.
    auto nothing = query(kKRXRadioQueryTypeDelete, {});
    run(nothing);
    EXPECT_EQ(nothing->status(), kKRXDataQueryStatusFailed);
}

TEST_F(KRXRadioEdits, UpdatesSendTheWishListActionAndTheMix) {
    auto track = pf::make<KRXRadioItem>(client, RadioTrack::trackWithDictionary(V::dictionary({{"storeID", 1002}, {"title", "b"}})));
    int wishListChanges = 0;
    auto observer = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        kKRXDataClientDataUpdateNotification, client.get(), nullptr, [&](pf::Notification* n) {
            // Other data updates share this notification name, so the flag inside the data info
            // decides what is counted.
            if (n->userInfo()[kKRXDataClientDataUpdateDataInfo][kKRXDataClientDataWishListChanged].boolValue()) ++wishListChanges;
        });
    for (auto [value, action] : {std::pair{true, 0}, std::pair{false, 1}}) {
        SCOPED_TRACE(action);
        auto update = query(kKRXRadioQueryTypeUpdate, {{kKRXDataPropertyDataItem, V(track)}, {kKRXDataPropertyStation, V(station17())}});
        // The wanted state is set on the query itself, while the track and the station go in as
        // filters.
        update->setObjectForKey(value, kKRXDataPropertyInWishList);
        run(update);
        // run() returns as soon as the completion handler has run. These extra turns let update
        // notifications still waiting on the main loop arrive before they are counted.
        for (int i = 0; i < 5; ++i) pf::RunLoop::main()->runOnce(0.01);
        V sent = lastRequest("RadioAddToWishListRequest");
        EXPECT_EQ(sent["action"], V(action));
        // Adding and removing use the same request class: true sends action 0 with station 17,
        // false sends action 1 with station 0 although the query names station 17 both times.
        EXPECT_EQ(sent["stationID"], V(action == 0 ? 17 : 0));
    }
    EXPECT_EQ(wishListChanges, 2);
    pf::NotificationCenter::defaultCenter()->removeObserver(observer.get());

    for (auto [mix, code] : {std::pair{kKRXDataPropertyStationMixTypeHits, 2}, std::pair{kKRXDataPropertyStationMixTypeDeepCuts, 3},
                             std::pair{kKRXDataPropertyStationMixTypeVariety, 1}}) {
        SCOPED_TRACE(mix);
        auto update = query(kKRXRadioQueryTypeUpdate, {{kKRXDataPropertyStation, V(station17())}, {kKRXDataPropertyStationMixType, V(mix)}});
        run(update);
        EXPECT_EQ(lastRequest("RadioUpdateStationRequest")["songMixType"], V(code));
    }
}

}  // namespace
