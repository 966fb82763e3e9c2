/*
 * Defines the radio's reporting interface together with the switch that selects its
 * implementation. The reports are virtual methods with empty bodies, so a plain instance accepts
 * calls and does nothing, and a subclass overrides just the ones it wants to send. A maker
 * function set through setMaker is kept in one atomic slot, separate from the objects it makes.
 */
#pragma once

#include "platform/base/Date.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

// Both types appear here only inside pf::Ref parameters and aliases, so declarations are enough
// and users of this header do not pull in their full definitions.
class KRXDataCollection;
class KRXRadioSearchResultsSection;

// What the radio tells the store's metrics service: pages viewed, search, clicks on search
// results, impressions of the stations shown, sign-in and sign-out. The radio data client holds
// one (metricsController()). make() answers a silent one until a maker is installed:
// KRXRadioUtilites::install() installs the real one (KRXRadioStoreMetricsController), tests their
// doubles. Main thread.
class KRXRadioMetricsController {
public:
    using Stations = std::vector<pf::Ref<KRXDataCollection>>;

    virtual ~KRXRadioMetricsController() = default;

    virtual void reportViewedTopShelfWelcomePage() {}
    virtual void reportViewedTopShelfPostersPage() {}
    // The empty body ignores its argument, so a null station passes unnoticed here; an override
    // has to deal with null itself.
    virtual void reportViewedNowPlayingTrackPageForStation(const pf::Ref<KRXDataCollection>& station) {}
    virtual void reportViewedNowPlayingHistoryPageForStation(const pf::Ref<KRXDataCollection>& station) {}
    virtual void reportViewedStationsPage() {}
    virtual void reportViewedAddStationPage() {}
    virtual void reportViewedGenrePageForGenre(const pf::Ref<KRXDataCollection>& genre) {}
    virtual void reportViewedEditStationsPage() {}
    virtual void reportViewedEditStationDetailPageForStation(const pf::Ref<KRXDataCollection>& station) {}
    virtual void reportViewedHistoryPlayedPage() {}
    virtual void reportViewedHistoryWishListPage() {}
    virtual void reportViewedBlankCreateStationSearchResultsPage() {}
    virtual void reportViewedBlankPlayMoreSearchResultsPage() {}
    virtual void reportViewedBlankNeverPlaySearchResultsPage() {}

    virtual void reportSignedIn() {}
    virtual void reportSignedOut() {}

    virtual void reportStartedSearchWithTermForBlankPage(const std::string& term, bool blankPage) {}
    virtual void reportReceivedResponseForSearchWithTermWithRequestStartDateResponseEndDateCached(
        const pf::Value& response, const std::string& term, pf::Date requestStart, pf::Date responseEnd, bool cached) {}
    virtual void reportVisibleSearchResultStations(const Stations& stations) {}
    // An override must repeat this parameter list exactly, or it becomes a separate method and the
    // empty body keeps being called. The `override` keyword makes the compiler catch that.
    virtual void reportSelectedSearchResultStationAtIndexInSectionAtIndexWithVisibleStations(
        size_t stationIndex, const pf::Ref<KRXRadioSearchResultsSection>& section, size_t sectionIndex,
        const Stations& visibleStations) {}
    virtual void reportSelectedShowMoreResultsForSearchResultSectionAtIndexWithVisibleStations(
        const pf::Ref<KRXRadioSearchResultsSection>& section, size_t sectionIndex, const Stations& visibleStations) {}
    virtual void reportCancelledSearch() {}
    virtual void reportClearedSearch() {}

    using Maker = pf::IRef<KRXRadioMetricsController> (*)();
    static pf::IRef<KRXRadioMetricsController> make();
    // Replaces the maker set before; reporters that already exist stay as they are. The release
    // store lets a thread that loads the pointer with acquire see everything written before this
    // call.
    static void setMaker(Maker maker) { makerSlot().store(maker, std::memory_order_release); }

private:
    static std::atomic<Maker>& makerSlot() {
        // Built on first use, so a maker can be installed during static initialization in any
        // order. As the function is inline, the whole program shares this one slot.
        static std::atomic<Maker> slot{nullptr};
        return slot;
    }
};
