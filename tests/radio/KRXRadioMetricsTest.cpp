/*
 * Calls the report methods of the radio's metrics controller and checks the events that arrive at
 * a fake store's metrics endpoint. A test first calls start(), which loads a bag and then makes
 * the controller, and next reports pages, clicks or searches. It then calls sent(), which flushes
 * the controller and returns only the events posted since the previous call. Events come back in
 * the order of the reports, so the tests pick them out by index. The bag's fields map decides
 * which station and section fields name the targets, impressions and locations.
 */
#include "radio/service/KRXRadioStoreMetricsController.h"

#include "platform/foundation/JSON.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXStoreURLBag.h"
#include "platform/store/QVMetricsController.h"
#include "platform/store/QVURLBag.h"
#include "radio/service/KRXRadioSearchResultsSection.h"
#include "radio/service/KRXStoreRadioStation.h"
#include "tests/radio/RadioClientRig.h"
#include "tests/support/fakestore/FakeStoreTest.h"
#include "tests/support/net/FakeNetworkServices.h"
#include "tests/ui/doubles/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using V = pf::Value;

// The real metrics over the fake store's metrics endpoint (TLS on 127.0.0.1), read after a flush.
class KRXRadioMetricsTest : public FakeStoreTest {
protected:
    void SetUp() override {
        FakeStoreTest::SetUp();
        // The rig is built on the store, so the base setup has to run first.
        rig = std::make_unique<radiotest::RadioClientRig>(store);
    }
    void TearDown() override {
        // The controller is let go before the rig whose bag it was started with.
        metrics = nullptr;
        rig.reset();
    }
    // The bag's metrics with a fields map (none: the bag's plain metrics), then a controller.
    void start(V fieldsMap = V()) {
        // A null map leaves the "metrics" entry out of the bag, while an empty dictionary is not
        // null and still gives an entry with the endpoint and an empty map.
        V bag = V::dictionary();
        if (!fieldsMap.isNull())
            bag.setObjectForKey(V::dictionary({{"metricsUrl", store.url("/metrics")}, {"postFrequency", 60}, {"fieldsMap", fieldsMap}}),
                                "metrics");
        // The bag is loaded before the controller is made, so the controller starts with these
        // settings. A failure here only leaves start(), which is why the tests wrap their call in
        // the same macro.
        ASSERT_NO_FATAL_FAILURE(rig->loadBag(bag));
        metrics = pf::make<KRXRadioStoreMetricsController>();
    }
    // The events posted since the last call.
    std::vector<V> sent() {
        // The flush finishes through a callback, so the main loop is spun until it has run. Its
        // error is ignored; a post that never arrived shows up as missing events in the test.
        bool done = false;
        metrics->metricsController()->flush([&](pf::Ref<pf::Error>) { done = true; });
        EXPECT_TRUE(spinMainUntil([&] { return done; }));
        std::vector<V> events;
        auto posts = store.requestsTo("/metrics");
        // The store returns every post since the test began, so reading resumes at the first
        // unread one: after one post _seen is 1 and the next call starts at index 1. One post can
        // carry several events, and a body that is not JSON is skipped.
        for (size_t i = _seen; i < posts.size(); ++i) {
            auto body = pf::JSONObjectWithData(posts[i].body);
            if (body)
                for (const V& event : (*body)["events"].arrayValue()) events.push_back(event);
        }
        _seen = posts.size();
        return events;
    }
    // The station has just the properties listed, so an empty list gives one with nothing to name
    // it by.
    pf::Ref<KRXDataCollection> station(std::initializer_list<std::pair<const char*, V>> values) {
        auto made = pf::make<KRXDataCollection>(rig->client);
        for (const auto& [property, value] : values) made->setObjectForKey(value, property);
        return made;
    }
    pf::Ref<KRXStoreRadioStation> storeStation(V dictionary) { return pf::make<KRXStoreRadioStation>(rig->client, dictionary); }
    pf::Ref<KRXRadioSearchResultsSection> section(V response) {
        return pf::make<KRXRadioSearchResultsSection>(rig->client, nullptr, response);
    }

    std::unique_ptr<radiotest::RadioClientRig> rig;
    pf::Ref<KRXRadioStoreMetricsController> metrics;

private:
    // The number of posts already handed out by sent().
    size_t _seen = 0;
};

V searchMap() {
    // Each list names the fields that can supply a value. With this map a station with only id "9"
    // is targeted as "9", and one with impressionId "imp-10" and no id is counted as the
    // impression "imp-10". The location list names the fields copied into each location entry.
    return V::dictionary({{"single", V::dictionary({{"targetId", V::array({"adamId", "id"})}})},
                          {"custom", V::dictionary({{"impressions", V::array({"impressionId", "id"})}})},
                          {"location", V::array({"id", "name"})}});
}

TEST_F(KRXRadioMetricsTest, PagesCarryTheirNamesAndTheCommonFields) {
    ASSERT_NO_FATAL_FAILURE(start(searchMap()));
    metrics->reportViewedStationsPage();
    auto events = sent();
    ASSERT_EQ(events.size(), 1u);
    const V& page = events[0];
    EXPECT_EQ(page["eventType"], V("page"));
    EXPECT_EQ(page["pageType"], V("Stations"));
    EXPECT_EQ(page["page"], V("Stations"));
    EXPECT_EQ(page["topic"], V("xp_radio_main"));
    // The signed-in flag is sent as the text "true", not as a boolean.
    EXPECT_EQ(page["isSignedIn"], V("true"));
    EXPECT_EQ(page["app"], V(KRXRadioDataClient::_clientBundleID()));
    EXPECT_FALSE(page["clientVersion"].stringValue().empty());
    EXPECT_FALSE(page["userAgent"].stringValue().empty());
    // This page stands for no particular station, so the identifying keys are absent and not
    // merely empty.
    EXPECT_FALSE(page.containsKey("pageId"));
    EXPECT_FALSE(page.containsKey("pageDetails"));

    struct {
        const char* name;
        std::function<void()> report;
        const char* pageType;
        const char* page;
    } cases[] = {
        {"welcome", [&] { metrics->reportViewedTopShelfWelcomePage(); }, "MainMenu", "MainMenu_Welcome"},
        {"shelf", [&] { metrics->reportViewedTopShelfPostersPage(); }, "MainMenu", "MainMenu_Shelf"},
        {"add", [&] { metrics->reportViewedAddStationPage(); }, "AddStation", "AddStation"},
        {"edit", [&] { metrics->reportViewedEditStationsPage(); }, "EditStations", "EditStations"},
        {"played", [&] { metrics->reportViewedHistoryPlayedPage(); }, "History", "History_Played"},
        {"wish list", [&] { metrics->reportViewedHistoryWishListPage(); }, "History", "History_WishList"},
        {"blank", [&] { metrics->reportViewedBlankPlayMoreSearchResultsPage(); }, "Search", "Search_Blank"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.report();
        // Reading after every report means exactly one event per case, so an extra or a late event
        // is pinned to the case that caused it.
        auto got = sent();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0]["pageType"], V(c.pageType));
        EXPECT_EQ(got[0]["page"], V(c.page));
    }
}

TEST_F(KRXRadioMetricsTest, EventsNameTheConnectionTheBoxUses) {
    // The fake network is in place before the controller is made, so the controller does not meet
    // the machine's real interfaces.
    vtest::FakeNetworkServices net;
    ASSERT_NO_FATAL_FAILURE(start(searchMap()));
    auto link = [](const char* name, bool up) {
        pf::NetworkInterfaceState state;
        state.interfaceName = name;
        state.linkUp = up;
        return state;
    };
    struct {
        const char* name;
        bool wired, wireless;
        // No value means that the "connection" key must be missing.
        std::optional<std::string> connection;
    } cases[] = {
        {"both", true, true, "Ethernet"},
        {"wire only", true, false, "Ethernet"},
        {"air only", false, true, "WiFi"},
        {"neither", false, false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both interfaces are set in every round because the store would otherwise keep the
        // previous round's state. The controller stays the same throughout, so each event has to
        // reflect the state at that moment. The wire wins when both are up.
        net.store.setInterfaceState(pf::kNetworkInterfaceWired, link("eth0", c.wired));
        net.store.setInterfaceState(pf::kNetworkInterfaceWireless, link("wlan0", c.wireless));
        metrics->reportViewedStationsPage();
        auto events = sent();
        ASSERT_EQ(events.size(), 1u);
        if (c.connection) EXPECT_EQ(events[0]["connection"], V(*c.connection));
        else EXPECT_FALSE(events[0].containsKey("connection"));
    }
}

TEST_F(KRXRadioMetricsTest, StationPagesNameTheStationByWhatItHas) {
    ASSERT_NO_FATAL_FAILURE(start(searchMap()));
    auto jazz = station({{kKRXDataPropertyStationHash, V("abc")}, {kKRXDataPropertyID, V(42)}, {kKRXDataPropertyName, V("Jazz")}});
    metrics->reportViewedNowPlayingTrackPageForStation(jazz);
    metrics->reportViewedEditStationDetailPageForStation(station({}));
    metrics->reportViewedGenrePageForGenre(station({{kKRXDataPropertyID, V(7)}}));
    // Three reports are read with one flush, and the indexes below follow the order of the calls.
    auto events = sent();
    ASSERT_EQ(events.size(), 3u);
    // A station is identified by a dictionary holding whatever it has of fingerprint and id, not
    // by a single value.
    V identifier = V::dictionary({{"stationFingerprint", "abc"}, {"stationId", 42}});
    EXPECT_EQ(events[0]["pageId"], identifier);
    EXPECT_EQ(events[0]["pageType"], V("NowPlaying"));
    // The page name contains the whole dictionary as text. Formatting it the same way here keeps
    // the test independent of how a dictionary is printed.
    EXPECT_EQ(events[0]["page"], V(pf::format("NowPlaying_%@", identifier)));
    EXPECT_EQ(events[0]["pageDetails"], V("Jazz"));
    // With neither hash nor id the dictionary is empty, but the key is still sent.
    EXPECT_EQ(events[1]["pageId"], V::dictionary()) << "nothing to name the station by";
    EXPECT_FALSE(events[1].containsKey("pageDetails"));
    // A genre is named by its plain ID: 7 gives the page "AddStation_7" and the number 7 as
    // pageId.
    EXPECT_EQ(events[2]["page"], V("AddStation_7"));
    EXPECT_EQ(events[2]["pageId"], V(7));
}

TEST_F(KRXRadioMetricsTest, ClicksAndImpressionsNameStationsByTheBagsFields) {
    ASSERT_NO_FATAL_FAILURE(start(searchMap()));
    auto nine = storeStation(V::dictionary({{"id", "9"}, {"name", "Nine"}}));
    auto ten = storeStation(V::dictionary({{"adamId", 10}, {"impressionId", "imp-10"}}));
    // This one is a plain data collection and not a store station. It stands between the other two
    // in the visible list and must be left out of the impressions, which gives "9" and "imp-10"
    // only.
    auto personal = station({{kKRXDataPropertyID, V(3)}});
    // The section holds a single station, so index 0 is valid and index 5, used further down, is
    // beyond the end.
    auto artists = section(V::dictionary({{"name", "Artists"}, {"id", "sec-1"},
                                          {"station-results-list", V::array({V::dictionary({{"station", nine->radioStation()}})})}}));
    KRXRadioMetricsController::Stations visible{nine, personal, ten};

    metrics->reportVisibleSearchResultStations(visible);
    // An empty list posts nothing, which is why five reports lead to four events.
    metrics->reportVisibleSearchResultStations({});
    metrics->reportSelectedSearchResultStationAtIndexInSectionAtIndexWithVisibleStations(0, artists, 2, visible);
    metrics->reportSelectedShowMoreResultsForSearchResultSectionAtIndexWithVisibleStations(artists, 2, visible);
    metrics->reportSelectedSearchResultStationAtIndexInSectionAtIndexWithVisibleStations(5, artists, 2, visible);
    auto events = sent();
    ASSERT_EQ(events.size(), 4u) << "no visible stations, no impressions event";

    EXPECT_EQ(events[0]["eventType"], V("impressions"));
    EXPECT_EQ(events[0]["impressions"], V::array({"9", "imp-10"}));

    const V& click = events[1];
    EXPECT_EQ(click["eventType"], V("click"));
    EXPECT_EQ(click["targetId"], V("9"));
    EXPECT_EQ(click["targetType"], V("listItem"));
    EXPECT_EQ(click["actionType"], V("add"));
    EXPECT_EQ(click["impressions"], V::array({"9", "imp-10"}));
    ASSERT_EQ(click["location"].count(), 3u);
    // The location runs from the inside out: the station at 0 in its section, the section at 2
    // among the results, then the list itself. The list has only a name because no dictionary
    // supplies an id for it.
    EXPECT_EQ(click["location"][size_t(0)], V::dictionary({{"locationPosition", 0}, {"locationType", "listItem"}, {"id", "9"}, {"name", "Nine"}}));
    EXPECT_EQ(click["location"][size_t(1)],
              V::dictionary({{"locationPosition", 2}, {"locationType", "listGroup"}, {"id", "sec-1"}, {"name", "Artists"}}));
    EXPECT_EQ(click["location"][size_t(2)], V::dictionary({{"locationPosition", 0}, {"locationType", "list"}, {"name", "Results"}}));

    const V& more = events[2];
    EXPECT_EQ(more["actionType"], V("reveal"));
    EXPECT_EQ(more["targetId"], V("sec-1"));
    // The section's one station takes position 0, so the row that shows more follows at 1. The
    // target is the section's id, since no station was chosen.
    EXPECT_EQ(more["location"][size_t(0)], V::dictionary({{"locationPosition", 1}, {"locationType", "listItem"}, {"name", "ViewMore"}}));

    // An index past the end still posts a click, only without target and location.
    EXPECT_FALSE(events[3].containsKey("targetId")) << "beyond the section's stations";
    EXPECT_FALSE(events[3].containsKey("location"));

    // A section without its response gives a click with no location at all.
    auto bare = section(V());
    metrics->reportSelectedShowMoreResultsForSearchResultSectionAtIndexWithVisibleStations(bare, 0, {});
    auto bareEvents = sent();
    ASSERT_EQ(bareEvents.size(), 1u);
    EXPECT_FALSE(bareEvents[0].containsKey("location"));
}

TEST_F(KRXRadioMetricsTest, WithoutAFieldsMapClicksHaveNoTargetAndPagesStillGo) {
    // The empty map keeps the metrics endpoint but names no fields, so there is nothing to look a
    // target up by.
    ASSERT_NO_FATAL_FAILURE(start(V::dictionary()));
    // Capturing begins before the click is reported, because the message is logged while its
    // target is being looked up.
    LogCapture log{kKRXRadioLogComponent};
    auto nine = storeStation(V::dictionary({{"id", "9"}}));
    auto artists = section(V::dictionary({{"name", "Artists"},
                                          {"station-results-list", V::array({V::dictionary({{"station", nine->radioStation()}})})}}));
    metrics->reportSelectedSearchResultStationAtIndexInSectionAtIndexWithVisibleStations(0, artists, 0, {nine});
    metrics->reportViewedStationsPage();
    auto events = sent();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_FALSE(events[0].containsKey("targetId"));
    // The visible station has an id, but no field is mapped for impressions, so the list is sent
    // empty and not left out.
    EXPECT_EQ(events[0]["impressions"], V::array());
    EXPECT_EQ(events[1]["page"], V("Stations"));
    auto lines = log.linesOf(kKRXRadioLogComponent);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        // Only the start of the line is compared, as the text goes on after these words.
        return line.rfind("Unable to find target identifier for dictionary", 0) == 0;
    }));
}

TEST_F(KRXRadioMetricsTest, AccountSearchAndSearchFieldClicks) {
    ASSERT_NO_FATAL_FAILURE(start(searchMap()));
    // The connection is made before the sign-in is reported, whose event is expected to carry the
    // account's dsId.
    ASSERT_NO_FATAL_FAILURE(rig->connect());
    metrics->reportSignedIn();
    metrics->reportSignedOut();
    metrics->reportStartedSearchWithTermForBlankPage("jazz", true);
    // The two dates come out as plain seconds since 1970, 100 and 101.5, so the half second must
    // survive.
    metrics->reportReceivedResponseForSearchWithTermWithRequestStartDateResponseEndDateCached(
        V::dictionary(), "jazz", pf::Date::dateWithTimeIntervalSince1970(100), pf::Date::dateWithTimeIntervalSince1970(101.5), true);
    metrics->reportCancelledSearch();
    metrics->reportClearedSearch();
    auto events = sent();
    ASSERT_EQ(events.size(), 6u);
    EXPECT_EQ(events[0]["eventType"], V("account"));
    // Signing in is sent as 0 and signing out as 1.
    EXPECT_EQ(events[0]["accountEventType"], V(0));
    EXPECT_EQ(events[0]["dsId"], V("1001"));
    EXPECT_EQ(events[1]["accountEventType"], V(1));
    EXPECT_EQ(events[2]["searchTerm"], V("jazz"));
    EXPECT_EQ(events[2]["page"], V("Search_Blank"));
    EXPECT_EQ(events[3]["requestStartTime"].doubleValue(), 100);
    EXPECT_EQ(events[3]["responseEndTime"].doubleValue(), 101.5);
    EXPECT_EQ(events[3]["cachedResponse"], V(true));
    EXPECT_EQ(events[4]["targetId"], V("Cancel"));
    EXPECT_EQ(events[4]["actionType"], V("dismiss"));
    // The cancel call is given no page. It reports the blank search page that the search was
    // started from, so the controller has to remember it between calls.
    EXPECT_EQ(events[4]["page"], V("Search_Blank"));
    EXPECT_FALSE(events[4].containsKey("impressions"));
    EXPECT_EQ(events[5]["targetType"], V("button"));
    EXPECT_EQ(events[5]["actionDetails"], V("text box cleared"));
}

}  // namespace
