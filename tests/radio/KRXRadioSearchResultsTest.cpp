/*
 * Checks radio search at two levels: a results section built from a dictionary and paged by hand,
 * and a name-filtered data query submitted through the client. In both, work starts on the main
 * thread and finishes only while the main loop is spun, so a wait sits between starting a request
 * and checking its outcome. The fixture routes metrics into a recorder and ends each test by
 * checking that the client was freed.
 */
#include "radio/service/KRXRadioSearchResultsSection.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/radio/RadioServiceStandIn.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQueryFilter.h"
#include "radio/service/KRXRadioDataClient.h"
#include "radio/service/KRXRadioMetricsController.h"
#include "tests/radio/RadioTestSupport.h"
#include "tests/support/net/MainLoopWait.h"
#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

namespace {

using V = pf::Value;

class RecordingMetrics final : public pf::Object, public KRXRadioMetricsController {
public:
    // Flattens the call into one string, so a whole sequence of metrics can be compared as a
    // vector, such as "start jazz".
    void reportStartedSearchWithTermForBlankPage(const std::string& term, bool blank) override {
        events.push_back("start " + term + (blank ? " blank" : ""));
    }
    // The two dates are left out of the string because they differ from run to run; a reply is
    // noted only when it is a dictionary.
    void reportReceivedResponseForSearchWithTermWithRequestStartDateResponseEndDateCached(const V& response, const std::string& term,
                                                                                          pf::Date, pf::Date, bool cached) override {
        events.push_back("answer " + term + (response.isDictionary() ? " with reply" : "") + (cached ? " cached" : ""));
    }
    // Static because the maker creates the recorder and the test holds no pointer to it. It
    // therefore outlives a test and has to be cleared for the next one.
    static inline std::vector<std::string> events;
};

class PageRecorder final : public pf::Object, public KRXRadioSearchResultsSectionDelegate {
public:
    void searchResultsSectionDidLoadAdditionalStations(KRXRadioSearchResultsSection&,
                                                       const std::vector<pf::Ref<KRXStoreRadioStation>>& stations) override {
        // Keeps one entry per callback, so the vector shows both how many pages arrived and how
        // large each was.
        pages.push_back(stations.size());
    }
    std::vector<size_t> pages;
};

class KRXRadioSearch : public testing::Test {
protected:
    // The maker is installed before the client exists, so the client cannot obtain another metrics
    // controller first.
    KRXRadioSearch() {
        RecordingMetrics::events.clear();
        KRXRadioMetricsController::setMaker([] { return pf::IRef<KRXRadioMetricsController>(pf::make<RecordingMetrics>()); });
        client = pf::make<KRXRadioDataClient>();
    }
    // Runs after the test body's locals are gone, so a client that is still alive here is held by
    // something other than the test.
    ~KRXRadioSearch() override {
        KRXRadioMetricsController::setMaker(nullptr);
        radiotest::expectClientFreed(client);
    }
    // Checks the condition again after the wait, so a wait that ended without it is reported.
    // ASSERT leaves only this helper; the calling test goes on with its next line.
    void spinUntil(const std::function<bool()>& done) {
        vtest::runMainLoopUntil([&] { return done(); });
        ASSERT_TRUE(done());
    }
    V lastSearch() const { return radiotest::lastRequestOf("RadioSearchRequest"); }

    vtest::TestRoot root;
    radiotest::RadioServiceScope service;
    pf::Ref<KRXRadioDataClient> client;
};

TEST_F(KRXRadioSearch, ASectionKeepsItsUsableEntriesAndPagesOn) {
    // Of the four entries only the third has both a station dictionary and a station-hash: the
    // others are a plain string, a station that is a string, and a station with no hash. Hence one
    // station is expected.
    V section = V::dictionary({{"name", "Artists"}, {"type", 1}, {"has-more-results", true},
                               {"station-results-list", V::array({V("junk"), V::dictionary({{"station", "no"}}),
                                                                  V::dictionary({{"station", V::dictionary({{"name", "J0"}, {"station-hash", "j0"}})}}),
                                                                  V::dictionary({{"station", V::dictionary({{"name", "Jx"}})}, {"highlight-ranges", 3}})})}});
    auto request = pf::make<RadioSearchRequest>("jazz");
    request->setNumberOfSearchResults(2);
    auto results = pf::make<KRXRadioSearchResultsSection>(client, request, section);
    EXPECT_EQ(results->stations().size(), 1u);
    EXPECT_EQ(results->title(), "Artists");
    EXPECT_EQ(results->state(), KRXRadioSearchResultsSection::kCanLoadMore);
    auto recorder = pf::make<PageRecorder>();
    // The section receives a weak reference, so the local recorder has to stay in scope for as
    // long as pages are expected.
    results->setDelegate(pf::IWeak<KRXRadioSearchResultsSectionDelegate>(recorder));

    results->startLoadingAdditionalStations();
    // The state changes inside the call itself, before the main loop has run.
    EXPECT_EQ(results->state(), KRXRadioSearchResultsSection::kLoading);
    spinUntil([&] { return results->state() != KRXRadioSearchResultsSection::kLoading; });
    // The offset counts the one station kept, not the four entries received, and the category
    // equals the section's type.
    EXPECT_EQ(lastSearch()["searchResultsOffset"], V(1));
    EXPECT_EQ(lastSearch()["searchCategory"], V(1));
    EXPECT_EQ(lastSearch()["numberOfSearchResults"], V(2));
    EXPECT_EQ(RecordingMetrics::events, (std::vector<std::string>{"start jazz", "answer jazz with reply"}));
    EXPECT_EQ(results->stations().size(), 3u);
    // The delegate gets only the two new stations, while the section now holds 1 + 2 = 3.
    EXPECT_EQ(recorder->pages, std::vector<size_t>{2});

    // The next page starts after everything held so far.
    results->startLoadingAdditionalStations();
    spinUntil([&] { return results->state() != KRXRadioSearchResultsSection::kLoading; });
    EXPECT_EQ(lastSearch()["searchResultsOffset"], V(3));
    EXPECT_EQ(results->stations().size(), 5u);
    EXPECT_EQ(results->state(), KRXRadioSearchResultsSection::kNothingMore);

    // A reply without sections lets the screen ask again.
    auto unknown = pf::make<KRXRadioSearchResultsSection>(client, pf::make<RadioSearchRequest>("nothing"),
                                                          V::dictionary({{"type", 1}, {"has-more-results", true}}));
    unknown->startLoadingAdditionalStations();
    spinUntil([&] { return unknown->state() != KRXRadioSearchResultsSection::kLoading; });
    EXPECT_EQ(unknown->state(), KRXRadioSearchResultsSection::kCanLoadMore);

    // This form lists bare station dictionaries under "stations". An entry with only a name is
    // kept here, and with no has-more-results key there is nothing more to load.
    auto without = pf::make<KRXRadioSearchResultsSection>(client, request, V::dictionary({{"stations", V::array({V::dictionary({{"name", "Old"}})})}}));
    EXPECT_EQ(without->state(), KRXRadioSearchResultsSection::kNothingMore);
    EXPECT_EQ(without->stations().size(), 1u);
}

TEST_F(KRXRadioSearch, AStationsQueryWithANameSearches) {
    auto query = pf::make<KRXDataQuery>(kKRXDataQueryTypePlaylists);
    query->addDataQueryFilter(KRXDataQueryFilter::filterWithPropertyOpValue(kKRXDataPropertyName, 0, V("jazz")));
    // The genre filter rides along to show that the search term still comes from the name filter
    // alone.
    query->addDataQueryFilter(KRXDataQueryFilter::filterWithPropertyOpValue(kKRXDataPropertyGenre, 0, V(7)));
    bool done = false;
    // The handler runs on the main queue and writes to a local, so the test must wait for it
    // before returning.
    client->submitDataQueryPriorityWithCompletionQueueCompletionHandler(query, 0, pf::DispatchQueue::main(), [&] { done = true; });
    spinUntil([&] { return done; });
    EXPECT_EQ(query->status(), kKRXDataQueryStatusFinished);
    auto results = query->results()[size_t(0)].objectValueAs<KRXRadioSearchResults>();
    ASSERT_TRUE(results);
    EXPECT_EQ(results->searchTerm, "jazz");
    ASSERT_EQ(results->sections.size(), 2u);
    EXPECT_EQ(results->sections[0]->title(), "Artists");
    EXPECT_EQ(results->sections[1]->stations().size(), 1u);
}

}  // namespace
