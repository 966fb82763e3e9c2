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
#include "radio/service/KRXRadioClipItem.h"
#include "radio/service/KRXRadioStation.h"
#include "radio/service/KRXRadioUtilites.h"
#include "radio/service/KRXStoreGenreRadioStation.h"
#include "tests/radio/RadioTestSupport.h"
#include "tests/support/TestRoot.h"
#include "tests/ui/doubles/ManualClockScope.h"
#include "VimmeraBuildPaths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using V = pf::Value;

class KRXRadioItemQueries : public testing::Test {
protected:
    // The body runs before any member is destroyed, so the client is checked while the service
    // scope and the test root are still there.
    ~KRXRadioItemQueries() override {
        radiotest::expectClientFreed(client);
    }

    pf::Ref<KRXDataCollection> station17() {
        return pf::make<KRXRadioStation>(client, pf::make<RadioStation>(V::dictionary({{"stationID", 17}, {"stationHash", "h17"},
                                                                                        {"name", "Seventeen"}})));
    }
    // A null station leaves the station filter out, which gives the query without a station that
    // the failure test needs.
    pf::Ref<KRXDataQuery> tracksQuery(const pf::Ref<KRXDataCollection>& station, uint64_t length = 0) {
        auto query = pf::make<KRXDataQuery>(kKRXDataQueryTypeItems);
        if (station) query->addDataQueryFilter(KRXDataQueryFilter::filterWithPropertyOpValue(kKRXDataPropertyStation, 0, V(station)));
        query->setRange(KRXDataQueryMakeRange(0, length));
        return query;
    }
    // Submits the query and runs the main loop (advancing a manual clock, when one is given)
    // until its handler ran.
    void run(const pf::Ref<KRXDataQuery>& query, ManualClockScope* clock = nullptr, double advanceBy = 0) {
        // The handler writes to this local by reference, so run() keeps turning the loop until it
        // has been called.
        bool done = false;
        client->submitDataQueryPriorityWithCompletionQueueCompletionHandler(query, 0, pf::DispatchQueue::main(), [&] { done = true; });
        // The sleep gives other threads real time to work. 3000 turns of at least 1 ms allow three
        // seconds or more before the wait is given up.
        for (int i = 0; i < 3000 && !done; ++i) {
            pf::RunLoop::main()->runOnce(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // The manual clock moves after every hundredth turn, at most 30 times. With a step of
            // one second, a wait of a few clock seconds passes well before the turns run out.
            if (clock && i % 100 == 99) clock->advance(advanceBy);
        }
        ASSERT_TRUE(done);
    }
    std::vector<V> trackRequests() const { return radiotest::requestsOf("RadioGetTracksRequest"); }

    vtest::TestRoot root;
    radiotest::RadioServiceScope service;
    // Declared last, so the client is made after the service scope and destroyed before it.
    pf::Ref<KRXRadioDataClient> client = pf::make<KRXRadioDataClient>();
};

TEST_F(KRXRadioItemQueries, TheRequestAsksForWhatTheQueryWants) {
    // The length counts only when the next item is wanted: length 5 then asks for 5 tracks with
    // reason 3, while without the flag the same length asks for 2 with reason 1. Length 0 with the
    // flag still asks for 1. Clean tracks are demanded for a rating of 2 but not for 1 or for no
    // rating.
    struct {
        const char* name;
        uint64_t length;
        bool next;
        V rating;
        int64_t count, reason;
        bool clean;
    } cases[] = {
        {"next of five", 5, true, V(), 5, 3, false},
        {"first of five", 5, false, V(), 2, 1, false},
        {"next of none", 0, true, V(2), 1, 3, true},
        {"other rating", 1, true, V(1), 1, 3, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto query = tracksQuery(station17(), c.length);
        if (c.next) query->setObjectForKey(true, "RadioNextItem");
        // A null rating stands for a query without any rating filter, not for a filter with a null
        // value.
        if (!c.rating.isNull()) query->addDataQueryFilter(KRXDataQueryFilter::filterWithPropertyOpValue(kKRXDataPropertyContentRating, 0, c.rating));
        // A history filter that is false asks for tracks all the same.
        query->addDataQueryFilter(KRXDataQueryFilter::filterWithPropertyOpValue(kKRXDataPropertyHistory, 0, V(false)));
        run(query);
        EXPECT_EQ(query->status(), kKRXDataQueryStatusFinished);
        // The rows share one client and one journal, so the newest entry is the one this row
        // caused.
        V request = trackRequests().back();
        EXPECT_EQ(request["numberOfTracks"], V(c.count));
        EXPECT_EQ(request["reasonType"], V(c.reason));
        EXPECT_EQ(request["includeCleanTracksOnly"], V(c.clean));
        EXPECT_EQ(query->results().count(), size_t(c.count));
    }
}

TEST_F(KRXRadioItemQueries, PromotionalClipsSurroundTheirTrack) {
    V track = V::dictionary({{"storeID", 9}, {"title", "Song"},
                             {"beforePromoAudioClip", V::dictionary({{"kind", "clip"}, {"assetURL", "https://a.test/in"}})},
                             {"afterPromoAudioClip", V::dictionary({{"kind", "clip"}, {"assetURL", "https://a.test/out"}})}});
    // A station ID of 0 means no ID: the items then carry null for it but still keep the station's
    // hash.
    for (auto [id, expectedID] : {std::pair{17, V(17)}, std::pair{0, V()}}) {
        SCOPED_TRACE(id);
        auto station = pf::make<RadioStation>(V::dictionary({{"stationID", id}, {"stationHash", "h"}}));
        auto items = client->krxTracksForStationWithTracksForPreview(station, {RadioTrack::trackWithDictionary(track)}, false);
        // One track with both clips becomes three items in playing order: intro, song, outro.
        ASSERT_EQ(items.size(), 3u);
        EXPECT_EQ(items[0]->valueForProperty(kKRXDataPropertyRadioAssetIsIntro), V(true));
        EXPECT_EQ(items[0]->valueForProperty(kKRXDataPropertyMediaItemPlaybackURL), V("https://a.test/in"));
        EXPECT_EQ(items[1]->valueForProperty(kKRXDataPropertyName), V("Song"));
        EXPECT_EQ(items[2]->valueForProperty(kKRXDataPropertyRadioAssetIsOutro), V(true));
        for (const auto& item : items) {
            // The clips carry the station's ID and hash just as the song does.
            EXPECT_EQ(item->valueForProperty(kKRXDataPropertyStationID), expectedID);
            EXPECT_EQ(item->valueForProperty(kKRXDataPropertyStationHash), V("h"));
        }
    }
}

TEST_F(KRXRadioItemQueries, FailuresEndTheQueryWithTheRadiosErrors) {
    // Codes 130 and 132 end in error 602 and also make the client ask for an update; the others
    // end in 601 without that. Only 135 is tried again, hence its two outcomes: the second makes
    // the repeated request fail as well.
    struct {
        const char* name;
        std::vector<V> outcomes;
        int64_t code;
        size_t requests;
        bool updateRequested;
    } cases[] = {
        {"retried once", {V::dictionary({{"status", 3}, {"errorCode", 135}}), V::dictionary({{"status", 3}, {"errorCode", 135}})}, 601, 2, false},
        {"gone", {V::dictionary({{"status", 3}, {"errorCode", 130}})}, 602, 1, true},
        {"unknown", {V::dictionary({{"status", 3}, {"errorCode", 132}})}, 602, 1, true},
        // The terms screen's check fails: the terms stay refused.
        {"terms", {V::dictionary({{"status", 3}, {"errorCode", 134}})}, 601, 1, false},
        {"other", {V::dictionary({{"status", 3}, {"errorCode", 7}})}, 601, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the journal and any scripted outcomes of the row before, so the request count
        // belongs to this row alone. The fixture is loaded again after the reset.
        pf::RadioServiceStandIn::shared().reset();
        ASSERT_TRUE(pf::RadioServiceStandIn::shared().loadFixture(VIMMERA_RADIO_FIXTURES "/radio.json"));
        for (const auto& outcome : c.outcomes) pf::RadioServiceStandIn::shared().scriptOutcome("RadioGetTracksRequest", outcome);
        // Scripted for each row, though it matters only to the one where the terms are refused.
        pf::RadioServiceStandIn::shared().scriptOutcome("RadioTermsCheckRequest", V::dictionary({{"status", 3}, {"errorCode", 5}}));
        int updates = 0;
        // Listens to this client only. The block refers to a local of the loop body, so the
        // observer is removed before the row ends.
        auto observer = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            kKRXDataClientUpdateRequestNotification, client.get(), nullptr, [&](pf::Notification*) { ++updates; });
        ManualClockScope clock;
        auto query = tracksQuery(station17());
        query->setObjectForKey(true, "RadioNextItem");
        // Moves the clock on by a second at a time, so that work waiting on the clock can go on
        // during the run.
        run(query, &clock, 1);
        pf::NotificationCenter::defaultCenter()->removeObserver(observer.get());
        EXPECT_EQ(query->status(), kKRXDataQueryStatusFailed);
        // Fatal, because the next line dereferences the error.
        ASSERT_TRUE(query->error());
        EXPECT_EQ(query->error()->code(), c.code);
        EXPECT_EQ(trackRequests().size(), c.requests);
        // Checks only that an update was asked for or not, not how many times.
        EXPECT_EQ(updates > 0, c.updateRequested);
    }
}

// The service's dialog that asks for the tracks again is shown for real in
// KRXRadioUtilitesDialogsTest.

TEST_F(KRXRadioItemQueries, WithoutAUsableStationTheQueryFails) {
    auto missing = tracksQuery(nullptr);
    run(missing);
    EXPECT_EQ(missing->status(), kKRXDataQueryStatusFailed);

    // This one does have a station, but its hash names none that the service knows.
    auto unknownGenre = tracksQuery(pf::make<KRXStoreGenreRadioStation>(
        client, V::dictionary({{"id", 9}, {"station-dict", V::dictionary({{"station-hash", "nowhere"}})}})));
    run(unknownGenre);
    EXPECT_EQ(unknownGenre->status(), kKRXDataQueryStatusFailed);
    // Both queries fail before any tracks are asked for. Only tracks requests are counted, so a
    // lookup of the station would not show here.
    EXPECT_TRUE(trackRequests().empty());
}

// A remote app asks the radio library what any library answers: an artist group's artwork among
// them. What the radio cannot answer still ends, with an error.
TEST_F(KRXRadioItemQueries, AQueryOfAKindTheRadioDoesNotAnswerFailsWithAnError) {
    // Three named kinds and a number outside them all have to end the same way.
    for (int32_t type : {kKRXDataQueryTypeArtists, kKRXDataQueryTypeGenres, kKRXDataQueryTypeComposers, 99}) {
        SCOPED_TRACE(type);
        auto query = pf::make<KRXDataQuery>(type);
        query->addDataQueryFilter(KRXDataQueryFilter::filterWithPropertyOpValue(kKRXDataPropertyID, 0, V(7)));
        run(query);
        EXPECT_EQ(query->status(), kKRXDataQueryStatusFailed);
        ASSERT_TRUE(query->error());
        // The error text has to contain the number of the refused kind, such as "99".
        EXPECT_NE(query->error()->localizedDescription().find(std::to_string(type)), std::string::npos);
    }
    // Looks at the whole journal after all four kinds, so a request of any class would be noticed.
    EXPECT_TRUE(pf::RadioServiceStandIn::shared().journal().empty()) << "nothing is asked of the service";
}

}  // namespace
