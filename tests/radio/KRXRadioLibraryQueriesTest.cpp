#include "radio/service/KRXRadioDataClient.h"

#include "platform/advertising/AdmoraStandIn.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/radio/RadioServiceStandIn.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQueryFilter.h"
#include "platform/store/QVAccount.h"
#include "platform/store/QVAccountStore.h"
#include "platform/store/QVURLBag.h"
#include "radio/service/KRXRadioStation.h"
#include "tests/radio/RadioTestSupport.h"
#include "tests/support/net/MainLoopWait.h"
#include "tests/support/fakestore/FakeStoreTest.h"
#include "tests/ui/doubles/ManualClockScope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

namespace {

using V = pf::Value;

class KRXRadioLibraryQueries : public FakeStoreTest {
protected:
    KRXRadioLibraryQueries() { pf::AdmoraStandIn::shared().reset(); }
    ~KRXRadioLibraryQueries() override {
        pf::AdmoraStandIn::shared().reset();
        radiotest::expectClientFreed(client);
    }

    // Replaces the whole script, so settings from an earlier call do not carry over. The bag is
    // invalidated first so that the load takes up the new script instead of a bag read before.
    void loadBag(V radio) {
        store.setScript(V::dictionary({{"bag", V::dictionary({{"radio", radio}})}}));
        QVURLBag::URLBagForContext()->invalidate();
        ASSERT_TRUE(QVURLBag::URLBagForContext()->loadSynchronously());
    }
    // The opted-in account and the bag are set up before the client connects.
    void connect() {
        auto account = pf::make<QVAccount>("alice", 1001);
        account->setHasOptedInToLumoraRadio(true);
        QVAccountStore::defaultStore()->setActiveAccount(account);
        loadBag(V::dictionary({{"base-url", "https://r.test/"}}));
        client->connect();
        vtest::runMainLoopUntil([&] { return client->status() == 2; });
        // The wait may also end by running out of time; this turns that into a failure of the
        // test.
        ASSERT_EQ(client->status(), 2);
    }
    pf::Ref<KRXDataQuery> query(int32_t type, std::initializer_list<std::pair<const char*, V>> filters) {
        return radiotest::makeQuery(type, filters);
    }
    // Submits and spins the main loop until the handler ran; with a clock, advances it by `step`
    // between spins until `until` clock seconds have passed, starting once `clockStarts` holds.
    bool submit(const pf::Ref<KRXDataQuery>& q, bool* done, ManualClockScope* clock = nullptr, double step = 0, double until = 0,
                const std::function<bool()>& clockStarts = nullptr) {
        client->submitDataQueryPriorityWithCompletionQueueCompletionHandler(q, 0, pf::DispatchQueue::main(), [done] { *done = true; });
        double advanced = 0;
        // Without a condition the clock may move from the first turn on.
        bool started = !clockStarts;
        // 4000 turns of at least 0.5 ms give two seconds or more of real time.
        for (int i = 0; i < 4000 && !*done; ++i) {
            pf::RunLoop::main()->runOnce(0);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
            // The turn on which the condition first holds only notes it; the clock moves on a
            // later turn at the earliest.
            if (!started) {
                started = clockStarts();
                continue;
            }
            // One step every twentieth turn: at 0.1 a step, 15 clock seconds take 150 steps or
            // 3000 turns, which fits into the 4000.
            if (clock && i % 20 == 19 && advanced < until) {
                clock->advance(step);
                advanced += step;
            }
        }
        // False means that the turns ran out before the handler was called.
        return *done;
    }
    std::vector<std::string> journalClasses() const {
        std::vector<std::string> classes;
        for (const auto& entry : pf::RadioServiceStandIn::shared().journal()) classes.push_back(entry["class"].stringValue());
        return classes;
    }

    radiotest::RadioServiceScope service;
    pf::Ref<KRXRadioDataClient> client = pf::make<KRXRadioDataClient>();
};

TEST_F(KRXRadioLibraryQueries, HistoryWaitsForItsAdsAtMostFifteenSeconds) {
    for (bool slowOne : {false, true}) {
        SCOPED_TRACE(slowOne ? "one slow" : "all quick");
        pf::AdmoraStandIn::shared().reset();
        V items = V::array();
        for (int i = 0; i < 40; ++i) {
            std::string identifier = "ad" + std::to_string(i);
            items.append(V::dictionary({{"type", 5}, {"externalIdentifier", identifier}}));
            // In the slow run ad 7 takes 60 seconds, far beyond the limit, while the other 39
            // answer after 0.3.
            pf::AdmoraStandIn::shared().addAd(identifier, V::dictionary({{"PXAdIdentifier", identifier}}), slowOne && i == 7 ? 60 : 0.3);
        }
        pf::RadioServiceStandIn::shared().editFixture([&](V& fixture) {
            fixture.setObjectForKey(V::array({V::dictionary({{"stationID", 17}, {"name", "Today"}, {"items", items}})}), "history");
        });
        ManualClockScope clock;
        // Times are read from the manual clock, so the speed of the machine does not enter into
        // the result.
        double start = clock->uptime();
        bool done = false;
        auto history = query(kKRXDataQueryTypeItems, {{kKRXDataPropertyHistory, V(true)}});
        // The limit counts from the moment the history's ads are asked for, which comes after the
        // history request has crossed to the service and back: the clock stands still until then,
        // or a busy machine would start the limit late on the test's clock.
        auto adsAsked = [] {
            const auto journal = pf::AdmoraStandIn::shared().journal();
            // The condition holds once all forty ad requests are in the journal; rfind with
            // position 0 tests whether a call begins with the given text.
            return std::count_if(journal.begin(), journal.end(),
                                 [](const std::string& call) { return call.rfind("PXAdServer_RequestAd ", 0) == 0; }) == 40;
        };
        // The clock may move up to 20 seconds: enough to pass the limit of 15, too little for the
        // slow ad to answer by itself.
        ASSERT_TRUE(submit(history, &done, &clock, 0.1, 20, adsAsked));
        EXPECT_EQ(history->status(), kKRXDataQueryStatusFinished);
        ASSERT_EQ(history->results().count(), 1u);
        EXPECT_EQ(history->results()[size_t(0)]["name"], V("Today"));
        // The late ad is left out, and the 39 that did arrive are still delivered.
        EXPECT_EQ(history->results()[size_t(0)]["tracks"].count(), slowOne ? 39u : 40u);
        double took = clock->uptime() - start;
        if (slowOne) {
            // The clock gets there by adding 0.1 many times, so a tiny rounding error is allowed
            // below 15, and up to two steps above it.
            EXPECT_GE(took, 15 - 1e-6);
            EXPECT_LT(took, 15.2);
        } else {
            // The ads answer after 0.3 seconds, so the query ends within a few steps and does not
            // sit out the limit.
            EXPECT_LT(took, 0.5);
        }
        // The ad that came too late is not waited for any more: its request is given up.
        const auto journal = pf::AdmoraStandIn::shared().journal();
        EXPECT_EQ(std::count_if(journal.begin(), journal.end(),
                                [](const std::string& call) { return call.rfind("PXAdServerCancelRequest ", 0) == 0; }),
                  slowOne ? 1 : 0);
    }
}

TEST_F(KRXRadioLibraryQueries, AFailingFeaturedRequestStillGivesThePersonalStations) {
    connect();
    // The scripted failure is used up by the first stations query; the last one in this test gets
    // the fixture's featured stations.
    pf::RadioServiceStandIn::shared().scriptOutcome("RadioGetFeaturedStationsRequest", V::dictionary({{"status", 3}, {"errorCode", 9}}));
    bool done = false;
    auto stations = query(kKRXDataQueryTypeCollections, {});
    ASSERT_TRUE(submit(stations, &done));
    EXPECT_EQ(stations->status(), kKRXDataQueryStatusFinished);
    // The results are two groups, featured stations first and personal ones second. The failure
    // leaves the first group empty but in its place, so the second keeps its index.
    ASSERT_EQ(stations->results().count(), 2u);
    EXPECT_EQ(stations->results()[size_t(0)].count(), 0u);
    EXPECT_EQ(stations->results()[size_t(1)].count(), 3u);

    // Asking for no featured stations (equal to false) gives the personal ones alone.
    done = false;
    auto personal = query(kKRXDataQueryTypeCollections, {{kKRXDataPropertyStationIsFeatured, V(false)}});
    ASSERT_TRUE(submit(personal, &done));
    // With the filter the result is a flat list of three stations instead of two groups.
    EXPECT_EQ(personal->results().count(), 3u);
    EXPECT_TRUE(personal->results()[size_t(0)].objectValueAs<KRXRadioStation>());

    // submit() loops only while this is false; left true from the query before, it would return at
    // once without waiting.
    done = false;
    auto both = query(kKRXDataQueryTypeCollections, {});
    ASSERT_TRUE(submit(both, &done));
    ASSERT_EQ(both->results().count(), 2u);
    // The first index picks the featured group, the second a station in it.
    auto featured = both->results()[size_t(0)][size_t(0)].objectValueAs<KRXRadioStation>();
    ASSERT_TRUE(featured);
    EXPECT_TRUE(featured->isPreviewStation());
}

TEST_F(KRXRadioLibraryQueries, GenreGroupsKeepTheirNonEmptyGroups) {
    auto node = [](int id, const char* name) { return V::dictionary({{"id", id}, {"name", name}}); };
    pf::RadioServiceStandIn::shared().editFixture([&](V& fixture) {
        // The genres are taken out, changed and set back under their key, so that the fixture
        // holds the new tree.
        V genres = fixture["genres"];
        genres.setObjectForKey(V::dictionary({{"grouped-children", V::array({V::array({node(1, "A"), node(2, "B")}), V::array(),
                                                                             V::array({node(3, "C"), node(0, "Top")})})}}),
                               "0");
        fixture.setObjectForKey(genres, "genres");
    });
    // The bag decides which request is sent: with a genres URL it is RadioGenresRequest, without
    // one RadioGetGenreTreeNodesRequest. Both ways have to give the same groups.
    for (bool genresURL : {false, true}) {
        SCOPED_TRACE(genresURL);
        loadBag(genresURL ? V::dictionary({{"genres-url", "https://r.test/g"}}) : V::dictionary());
        bool done = false;
        // A stations query of type 2 asks for the top of the tree, whatever the filter says.
        auto genres = query(kKRXDataQueryTypeCollections, {{kKRXDataPropertyGenre, V(7)}});
        ASSERT_TRUE(submit(genres, &done));
        EXPECT_EQ(genres->status(), kKRXDataQueryStatusFinished);
        V groups = genres->results();
        // Three groups go in, [A, B], [] and [C, Top]. The empty one is dropped, leaving two.
        ASSERT_EQ(groups.count(), 2u);
        EXPECT_EQ(groups[size_t(0)].count(), 2u);
        ASSERT_EQ(groups[size_t(1)].count(), 1u);  // the node without an ID is left out
        auto c = groups[size_t(1)][size_t(0)].objectValueAs<KRXDataCollection>();
        EXPECT_EQ(c->valueForProperty(kKRXDataPropertyName), V("C"));
        // The journal covers both rows, so its last entry is the request of this one.
        EXPECT_EQ(journalClasses().back(), genresURL ? "RadioGenresRequest" : "RadioGetGenreTreeNodesRequest");
    }
}

TEST_F(KRXRadioLibraryQueries, LikesWishListAndTheirFailures) {
    bool done = false;
    // The station filter holds the text "17" instead of a station object, which makes the query
    // invalid.
    auto invalid = query(kKRXDataQueryTypeItems, {{kKRXDataPropertyStationLikesBans, V(true)}, {kKRXDataPropertyStation, V("17")}});
    // True says only that the handler was called; a failed query calls it too, so the status is
    // checked on its own.
    ASSERT_TRUE(submit(invalid, &done));
    EXPECT_EQ(invalid->status(), kKRXDataQueryStatusFailed);

    done = false;
    auto wishList = query(kKRXDataQueryTypeItems, {{kKRXDataPropertyInWishList, V(true)}});
    ASSERT_TRUE(submit(wishList, &done));
    EXPECT_EQ(wishList->status(), kKRXDataQueryStatusFinished);
    ASSERT_EQ(wishList->results().count(), 1u);
    EXPECT_EQ(wishList->results()[size_t(0)].objectValueAs<KRXDataItem>()->valueForProperty(kKRXDataPropertyName), V("b"));

    // Emptied only now, after the query above has read the fixture's one track.
    pf::RadioServiceStandIn::shared().editFixture([](V& fixture) { fixture.setObjectForKey(V::array(), "wishList"); });
    done = false;
    auto empty = query(kKRXDataQueryTypeItems, {{kKRXDataPropertyInWishList, V(true)}});
    ASSERT_TRUE(submit(empty, &done));
    // An empty wish list ends the query as failed, with no results, and not as finished with an
    // empty list.
    EXPECT_EQ(empty->status(), kKRXDataQueryStatusFailed);
    EXPECT_EQ(empty->results().count(), 0u);
}

}  // namespace
