#include "radio/screens/KRXRadioCreateStationController.h"

#include "platform/graphics/AttributedString.h"
#include "platform/radio/RadioRequest.h"
#include "platform/radio/RadioServiceStandIn.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataQueryFilter.h"
#include "platform/services/KRXImage.h"
#include "radio/screens/KRXRadioScreens.h"
#include "radio/service/KRXRadioDataClient.h"
#include "radio/service/KRXRadioMetricsController.h"
#include "tests/radio/RadioTestSupport.h"
#include "tests/radio/RadioUtilitesTestSupport.h"
#include "tests/ui/doubles/LogCapture.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/theme/GXColors.h"
#include "ui/lists/GXListView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/widgets/KRXSearchView.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace {

using V = pf::Value;

// Turns each report into a short line of text, so that a test can compare both the content and the
// order of reports with one vector. The maker may build more than one of these objects, and the
// tests hold none of them; the list is therefore static, and has to be emptied between tests.
class RecordingMetrics final : public pf::Object, public KRXRadioMetricsController {
public:
    void reportViewedBlankCreateStationSearchResultsPage() override { events.push_back("blank create"); }
    void reportViewedBlankPlayMoreSearchResultsPage() override { events.push_back("blank play more"); }
    void reportViewedBlankNeverPlaySearchResultsPage() override { events.push_back("blank never play"); }
    // The suffix keeps apart a search begun from the blank page, "start blues blank", and one
    // begun while results were up, "start blues".
    void reportStartedSearchWithTermForBlankPage(const std::string& term, bool blank) override {
        events.push_back("start " + term + (blank ? " blank" : ""));
    }
    void reportReceivedResponseForSearchWithTermWithRequestStartDateResponseEndDateCached(const V&, const std::string& term,
                                                                                          pf::Date, pf::Date, bool cached) override {
        events.push_back("answer " + term + (cached ? " cached" : ""));
    }
    void reportVisibleSearchResultStations(const Stations& stations) override {
        events.push_back("visible " + std::to_string(stations.size()));
    }
    void reportSelectedSearchResultStationAtIndexInSectionAtIndexWithVisibleStations(
        size_t index, const pf::Ref<KRXRadioSearchResultsSection>&, size_t section, const Stations&) override {
        // Written as section, then row: the first row of the second section gives "selected 1.0".
        events.push_back("selected " + std::to_string(section) + "." + std::to_string(index));
    }
    void reportSelectedShowMoreResultsForSearchResultSectionAtIndexWithVisibleStations(
        const pf::Ref<KRXRadioSearchResultsSection>&, size_t section, const Stations&) override {
        events.push_back("show more " + std::to_string(section));
    }
    void reportCancelledSearch() override { events.push_back("cancelled"); }
    void reportClearedSearch() override { events.push_back("cleared"); }
    static inline std::vector<std::string> events;
};

// Builds one entry of a service answer. Keys in `extra` are written after the name and hash and so
// replace them on a clash; a null `highlights` leaves the key out altogether instead of storing a
// null.
V result(const std::string& name, V extra = V::dictionary(), V highlights = V()) {
    V station = V::dictionary({{"name", name}, {"station-hash", "s-" + name}});
    for (const auto& [key, value] : extra.dictionaryValue()) station.setObjectForKey(value, key);
    V entry = V::dictionary({{"station", station}});
    if (!highlights.isNull()) entry.setObjectForKey(highlights, "highlight-ranges");
    return entry;
}

class KRXRadioCreateStation : public radiotest::RadioUtilitesTest {
protected:
    void SetUp() override {
        RecordingMetrics::events.clear();
        // Set before the base class sets up and the screens are installed, so that a metrics
        // controller made by either is already the recording one.
        KRXRadioMetricsController::setMaker([] { return pf::IRef<KRXRadioMetricsController>(pf::make<RecordingMetrics>()); });
        radiotest::RadioUtilitesTest::SetUp();
        KRXRadioScreensInstall();
        pf::RadioServiceStandIn::shared().editFixture([](V& fixture) {
            V artists = V::array();
            // Two artists more than the 25 a section shows at first, so the Artists section has
            // something left to load: 25 rows, then 2 more.
            for (int i = 0; i < 27; ++i) artists.append(result("B" + std::to_string(i)));
            // The first artist has a description; the service marks "Blu" of "Blue Notes".
            artists.setAt(0, result("Blue Notes", V::dictionary({{"description", "Jazz from the fifties"},
                                                                          {"core-seed-name", "Seed Notes"}}),
                                     V::dictionary({{"name", V::array({V::dictionary({{"location", 0}, {"length", 3}})})}})));
            // The edited dictionary is written back under "search" below; the fixture's other
            // terms, such as "jazz", stay as they were loaded.
            V search = fixture["search"];
            search.setObjectForKey(V::array({V::dictionary({{"name", "Artists"}, {"type", 1}, {"station-results-list", artists}}),
                                             V::dictionary({{"name", "Songs"}, {"type", 2}, {"station-results-list", V::array({result("Blues Song")})}})}),
                                   "blues");
            fixture.setObjectForKey(search, "search");
        });
        // ASSERT_NO_FATAL_FAILURE is needed because a failed ASSERT inside a helper only returns
        // from that helper; without it the setup would go on with no connection.
        ASSERT_NO_FATAL_FAILURE(rig->connect());
        // Cleared a second time, so that whatever connecting reported does not count in a test's
        // expectations.
        RecordingMetrics::events.clear();
    }
    void TearDown() override {
        // The screen's results hold stations of the test's client: the screen goes first.
        while (ui().stack().controllers().size() > 1) ui().stack().popController();
        ui().settle();
        // The test's own reference is the one that could still keep the screen alive after the
        // pop, so it is dropped before the base class takes the client down.
        screen = nullptr;
        radiotest::uninstallRadioScreens();
        radiotest::RadioUtilitesTest::TearDown();
        KRXRadioMetricsController::setMaker(nullptr);
    }
    void push(int32_t type = 0, KRXRadioCreateStationController::SelectionHandler handler = nullptr) {
        // The handler is moved into the screen. With none given, a chosen station is created and
        // played instead of being handed over.
        screen = pf::make<KRXRadioCreateStationController>(type, std::nullopt, std::nullopt, std::move(handler));
        ui().pushController(screen);
        ui().settle();
    }
    // Pushed, its blank page reported.
    void pushQuietly() {
        push();
        events().clear();
    }
    // Types the term and waits for its results on the screen.
    void search(const std::string& term) {
        screen->searchWithString(term);
        ui().advance(KRXSearchViewController::kDelayedLoadInterval);
        // Both conditions matter: before the delay has run out there is no query yet either, so a
        // missing query alone could end the wait before the search has begun.
        ASSERT_TRUE(spinUntil([&] { return !screen->searchQuery() && !screen->hasDelayedLoad(); }));
    }
    GXListView& list() { return *screen->searchView()->list(); }
    int32_t rows(int32_t section) { return *screen->listNumberOfRowsInSection(list(), section); }
    pf::Ref<GXMenuItem> row(int32_t section, int32_t r) {
        // Null when the row's item is not a GXMenuItem; callers use the result unchecked, so they
        // ask only for rows known to exist.
        return pf::dynamicCast<GXMenuItem>(*screen->listMenuItemForRowAtIndexPath(list(), *pf::IndexPath::make(section, r)));
    }
    bool select(int32_t section, int32_t r) { return screen->listDidSelectItemAtIndexPath(list(), pf::IndexPath::make(section, r).get()); }
    std::vector<std::string>& events() { return RecordingMetrics::events; }
    // The answers of the term the screen reported as shown, from the service or its cache.
    long answersShown(const std::string& term) {
        // rfind with position 0 is a prefix test, so "answer blues" and "answer blues cached" both
        // count. A longer term with the same beginning would count too.
        return std::count_if(events().begin(), events().end(),
                             [&](const std::string& event) { return event.rfind("answer " + term, 0) == 0; });
    }

    // Far more than any wait of the screen the test moves the clock by while an answer is held.
    static constexpr double kHeld = 3;
    // Returns once `count` searches have started at the stand-in, each scripted hold counted
    // from the clock as it stands now.
    void waitUntilSearchesReachedTheService(size_t count) {
        // The spin accepts more than `count`, so that an extra request ends the wait at once and
        // is then caught by the exact comparison below.
        ASSERT_TRUE(spinUntil([&] { return radiotest::requestsOf("RadioSearchRequest").size() >= count; }));
        ASSERT_EQ(radiotest::requestsOf("RadioSearchRequest").size(), count);
        // The service's queue takes the hold up in the same turn that notes the start.
        RadioRequest::waitUntilStartsReachedTheServiceForTesting();
    }
    // Lets the held answers go, and returns once the term's `count`-th answer has reached the
    // screen's thread and the screen has had its turn with it.
    void releaseHeldAnswers(const LogCapture& log, const std::string& term, size_t count) {
        // A second past the hold: the clock's steps need not add up to its end exactly.
        ui().advance(kHeld + 1);
        // The client logs this line even for an answer the screen no longer wants, which makes it
        // a usable sign that the held answer is really in. `count` is a total over the whole
        // capture, not the number of new lines.
        const std::string finished = "Radio client finished executing search for [" + term + "]";
        ASSERT_TRUE(spinUntil([&] {
            auto lines = log.linesOf(kKRXRadioLogComponent);
            return size_t(std::count_if(lines.begin(), lines.end(),
                                        [&](const std::string& line) { return line.rfind(finished, 0) == 0; })) >= count;
        }));
        // The log line comes from the client; the screen may still have work queued for the same
        // answer, and a check made before that ran would prove nothing.
        ui().runUntilIdle();
    }

    pf::Ref<KRXRadioCreateStationController> screen;
};

TEST_F(KRXRadioCreateStation, EachSearchTypeReportsItsOwnBlankPageWhenPushed) {
    struct Case { int32_t type; const char* event; };
    // The types 0, 1 and 2 are the plain create search, the play-more search and the never-play
    // search, as their events show. The title is the same for all three.
    for (const auto& c : {Case{0, "blank create"}, Case{1, "blank play more"}, Case{2, "blank never play"}}) {
        events().clear();
        push(c.type);
        EXPECT_EQ(events(), std::vector<std::string>{c.event}) << c.type;
        EXPECT_EQ(screen->title(), "RadioCreateStationHeader");
        // Popped on each round, so that the next type is pushed onto the same stack as the one
        // before.
        ui().stack().popController();
        ui().settle();
    }
}

TEST_F(KRXRadioCreateStation, ATermSearchesTheServiceAndShowsItsSections) {
    pushQuietly();
    // This setting shows up twice further down: as the first of the two query filters, and as
    // excludeFeaturedStations in the request the service receives.
    screen->setExcludeStationsFromResults(true);
    screen->searchWithString("blues");
    ui().advance(KRXSearchViewController::kDelayedLoadInterval);
    // Held in a local, because the screen gives up its query once the answer has arrived.
    pf::Ref<KRXDataQuery> query = screen->searchQuery();
    ASSERT_TRUE(query);
    EXPECT_EQ(query->queryType(), 4);
    auto filters = query->dataQueryFilters();
    ASSERT_EQ(filters.size(), 2u);
    EXPECT_EQ(filters[0]->property(), kKRXDataPropertyStationIsFeatured);
    EXPECT_EQ(filters[0]->op(), 1);
    EXPECT_EQ(filters[0]->value(), V(true));
    EXPECT_EQ(filters[1]->property(), kKRXDataPropertyName);
    EXPECT_EQ(filters[1]->op(), 6);
    EXPECT_EQ(filters[1]->value(), V("blues"));
    ASSERT_TRUE(spinUntil([&] { return !screen->searchQuery(); }));
    EXPECT_EQ(radiotest::lastRequestOf("RadioSearchRequest")["excludeFeaturedStations"], V(true));
    ASSERT_EQ(screen->searchResults().size(), 2u);
    EXPECT_EQ(*screen->numberOfSectionsInList(list()), 2);
    EXPECT_EQ(rows(0), 26);  // 25 stations and the show-more row
    EXPECT_EQ(rows(1), 1);   // nothing more to load: no show-more row
    // Row 25 is the 26th row, directly after stations 0 to 24.
    EXPECT_EQ(row(0, 25)->text(), "RadioSearchShowMoreResultsInCategory");
    EXPECT_EQ(events(), (std::vector<std::string>{"start blues blank", "answer blues"}));
    // The list standing still for 2 s sends the stations in view, once.
    EXPECT_TRUE(screen->hasPendingImpressionsReport());
    // 1.9 s stays short of the 2 s mark, and the further 0.2 s brings the total to 2.1 s, just
    // past it.
    ui().advance(1.9);
    EXPECT_EQ(events().size(), 2u);
    ui().advance(0.2);
    ASSERT_EQ(events().size(), 3u);
    EXPECT_EQ(events()[2].rfind("visible ", 0), 0u);
    // How many stations are in view depends on the list's layout, so the test asks only that there
    // are some.
    EXPECT_NE(events()[2], "visible 0");
    ui().advance(5);
    EXPECT_EQ(events().size(), 3u);
}

TEST_F(KRXRadioCreateStation, ClearingTheFieldCancelsTheSearchAndAnOldAnswerIsNeverShown) {
    LogCapture log{kKRXRadioLogComponent};
    // The stand-in holds the answers of the first two searches until the test's clock has moved on
    // by kHeld (the searches' own waits move it by far less): each is still out when its term goes.
    for (int held = 0; held < 2; ++held)
        pf::RadioServiceStandIn::shared().scriptOutcome("RadioSearchRequest", V::dictionary({{"delay", kHeld}}));
    pushQuietly();
    screen->searchWithString("blues");
    ui().advance(KRXSearchViewController::kDelayedLoadInterval);
    // The screen drops the query when the field is cleared; this reference keeps it alive so that
    // its cancelled status can still be read.
    pf::Ref<KRXDataQuery> first = screen->searchQuery();
    ASSERT_TRUE(first);
    ASSERT_NO_FATAL_FAILURE(waitUntilSearchesReachedTheService(1));
    // Clearing takes effect within the call: no clock step is needed before the query is gone and
    // the blank page is reported again.
    screen->searchWithString("");
    EXPECT_EQ(first->status(), kKRXDataQueryStatusCancelled);
    EXPECT_FALSE(screen->searchQuery());
    EXPECT_EQ(events(), (std::vector<std::string>{"start blues blank", "cleared", "blank create"}));
    EXPECT_TRUE(screen->searchResults().empty());
    // Without letting the late answer in, the checks below would pass merely because nothing had
    // arrived yet.
    ASSERT_NO_FATAL_FAILURE(releaseHeldAnswers(log, "blues", 1));
    EXPECT_TRUE(screen->searchResults().empty());
    EXPECT_EQ(answersShown("blues"), 0);

    // A term replaced before its answer: only the new term's results show, also once the
    // replaced one's answer is in. The term asks the service again: the old answer was not kept.
    screen->searchWithString("blues");
    ui().advance(KRXSearchViewController::kDelayedLoadInterval);
    ASSERT_TRUE(screen->searchQuery());
    EXPECT_EQ(answersShown("blues"), 0);
    ASSERT_NO_FATAL_FAILURE(waitUntilSearchesReachedTheService(2));
    screen->searchWithString("jazz");
    ui().advance(KRXSearchViewController::kDelayedLoadInterval);
    ASSERT_TRUE(spinUntil([&] { return !screen->searchQuery(); }));
    // The count is 2 because the capture still holds the line of the first "blues" answer.
    ASSERT_NO_FATAL_FAILURE(releaseHeldAnswers(log, "blues", 2));
    ASSERT_EQ(screen->searchResults().size(), 2u);
    // Five stations mark the "jazz" answer; the first section of "blues" is made from 27 artists
    // and would show more.
    EXPECT_EQ(screen->searchResults()[0]->stations().size(), 5u);
    EXPECT_EQ(answersShown("blues"), 0);
    EXPECT_EQ(answersShown("jazz"), 1);
}

TEST_F(KRXRadioCreateStation, AShownTermAgainIsACachedAnswerWithAStartOfItsOwn) {
    push();
    ASSERT_NO_FATAL_FAILURE(search("blues"));
    // A second term in between makes the return to "blues" a new search and not a repeat of the
    // term on screen.
    ASSERT_NO_FATAL_FAILURE(search("jazz"));
    events().clear();
    screen->searchWithString("blues");
    ui().advance(KRXSearchViewController::kDelayedLoadInterval);
    EXPECT_FALSE(screen->searchQuery());
    // The start has no "blank" suffix, as the results of "jazz" were showing when the term
    // changed. Without a query there is nothing to spin for: both events are there once the delay
    // has passed.
    EXPECT_EQ(events(), (std::vector<std::string>{"start blues", "answer blues cached"}));
}

TEST_F(KRXRadioCreateStation, TheShowMoreRowLoadsThenCancelsAndAPageExtendsTheSection) {
    push();
    ASSERT_NO_FATAL_FAILURE(search("blues"));
    events().clear();
    // Row 25 is the show-more row. Choosing it starts a load, choosing it during the load cancels
    // that, and choosing it again starts afresh.
    EXPECT_TRUE(select(0, 25));
    EXPECT_EQ(screen->searchResults()[0]->state(), KRXRadioSearchResultsSection::kLoading);
    // Accessory 6 is on the row only while its section is loading.
    EXPECT_TRUE(row(0, 25)->accessories().count(6));
    EXPECT_TRUE(select(0, 25));
    EXPECT_EQ(screen->searchResults()[0]->state(), KRXRadioSearchResultsSection::kCanLoadMore);
    EXPECT_FALSE(row(0, 25)->accessories().count(6));
    EXPECT_EQ(events().front(), "show more 0");
    EXPECT_TRUE(select(0, 25));
    // Waits for any state other than loading, so that a failed load ends the wait too and is then
    // caught by the row count.
    ASSERT_TRUE(spinUntil([&] { return screen->searchResults()[0]->state() != KRXRadioSearchResultsSection::kLoading; }));
    EXPECT_EQ(rows(0), 27);  // every station, and nothing more to load
    EXPECT_TRUE(screen->hasPendingImpressionsReport());
}

TEST_F(KRXRadioCreateStation, TitlesShowTheMatchedTextAndTheSeedNameInTheListSearches) {
    struct Case { int32_t type; int32_t row; const char* title; double size; };
    // Row 0 has a description below its title and gets size 24; row 1 has none and gets 27. Type 1
    // prefers the seed name, "Seed Notes" over "Blue Notes", while "B1" has no seed name and keeps
    // its own.
    for (const auto& c : {Case{0, 0, "Blue Notes", 24}, Case{0, 1, "B1", 27}, Case{1, 0, "Seed Notes", 24},
                          Case{2, 1, "B1", 27}}) {
        SCOPED_TRACE(c.title);
        push(c.type);
        ASSERT_NO_FATAL_FAILURE(search("blues"));
        auto item = row(0, c.row);
        ASSERT_TRUE(item->attributedText());
        EXPECT_EQ(item->attributedText()->string(), c.title);
        EXPECT_EQ(item->attributedText()->attributesAtIndex(0)[pf::kTextFontSizeAttribute].doubleValue(), c.size);
        ui().stack().popController();
        ui().settle();
    }
    // The service's range colours the matched letters brighter than the rest.
    push();
    ASSERT_NO_FATAL_FAILURE(search("blues"));
    auto first = row(0, 0);
    // A plain pointer into the item, valid as long as `first` holds the row.
    pf::AttributedString* title = first->attributedText();
    EXPECT_EQ(title->attributesAtIndex(0)[pf::kTextForegroundColorAttribute].objectValue().get(),
              static_cast<pf::Object*>(GXColorLightGrayE9()));
    // The range starts at 0 with length 3 and so covers letters 0 to 2; index 3, the "e" of
    // "Blue", is the first one outside it.
    EXPECT_EQ(title->attributesAtIndex(3)[pf::kTextForegroundColorAttribute].objectValue().get(),
              static_cast<pf::Object*>(GXColorMidGray80()));
    EXPECT_EQ(first->detailedAttributedText()->string(), "Jazz from the fifties");
}

TEST_F(KRXRadioCreateStation, AChosenStationGoesToTheHandlerOrIsCreatedAndPlayed) {
    std::vector<std::string> chosen;
    // The handler writes into a local of the test by reference, so the screen is popped before the
    // test ends.
    push(1, [&](const pf::Ref<KRXDataCollection>& station) { chosen.push_back(station->valueForProperty(kKRXDataPropertyName).stringValue()); });
    ASSERT_NO_FATAL_FAILURE(search("blues"));
    events().clear();
    EXPECT_TRUE(select(1, 0));
    EXPECT_EQ(chosen, std::vector<std::string>{"Blues Song"});
    EXPECT_EQ(events(), std::vector<std::string>{"selected 1.0"});
    // A handler replaces the creation of the station, so no wait prompt may appear. The second
    // half shows the same choice without a handler putting one up.
    EXPECT_EQ(waitPromptsOnStack(), 0u);
    ui().stack().popController();
    ui().settle();

    push(0);
    ASSERT_NO_FATAL_FAILURE(search("blues"));
    EXPECT_TRUE(select(1, 0));
    EXPECT_EQ(waitPromptsOnStack(), 1u);  // adding the station
    EXPECT_TRUE(spinUntil([&] { return waitPromptsOnStack() == 0; }));
}

TEST_F(KRXRadioCreateStation, MenuReportsACancelledSearch) {
    push();
    auto down = GXEvent::eventWithActionValue(kGXRemoteMenuButton, 1);
    screen->gxEventAction(*down);
    // Counted and not compared as a whole list, because pushing the screen has already reported
    // its blank page.
    EXPECT_EQ(std::count(events().begin(), events().end(), "cancelled"), 1);
    EXPECT_TRUE(KRXRadioScreensInterface::shared()->isCreateStationScreen(*screen));
    EXPECT_FALSE(KRXRadioScreensInterface::shared()->isCreateStationScreen(*pf::make<GXController>()));
}

}  // namespace
