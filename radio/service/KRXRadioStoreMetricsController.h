/*
 * Puts the radio's reporting interface on top of the store's metrics classes. The report methods
 * override KRXRadioMetricsController, so a caller can work through that interface without knowing
 * the store types. Private helpers take the pieces of a report, such as type, name, station or
 * visible stations, and give back QVMetricsEvent objects or pf::Value locations and identifiers.
 * The state declared here is two counted references, to the metrics controller and to its
 * configuration, and getters share both with callers.
 */
#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "platform/store/QVMetricsConfiguration.h"
#include "platform/store/QVMetricsController.h"
#include "radio/service/KRXRadioMetricsController.h"

#include <optional>
#include <string>

namespace pf {
class Notification;
}
// Events are named here just inside pf::Ref, so this declaration is enough for the header; code
// that creates an event or reads its fields needs the full definition.
class QVMetricsEvent;

// The radio's metrics over the store's metrics framework: each report becomes an event with the
// radio's common fields, handed to QVMetricsController, which batches and sends it. The field
// names that identify a station come from the bag's metrics configuration. Main thread.
class KRXRadioStoreMetricsController final : public pf::Object, public KRXRadioMetricsController {
public:
    // Body keys of the identity fields, kept out of every log line.
    static constexpr const char* kUserAgentBodyKey = "userAgent";
    static constexpr const char* kAccountBodyKey = "dsId";

    KRXRadioStoreMetricsController();

    // Returns a counted reference by value, so the controller stays alive for the caller even if
    // this object later replaces or drops its own reference.
    pf::Ref<QVMetricsController> metricsController() const { return _metricsController; }
    pf::Ref<QVMetricsConfiguration> globalConfiguration() const { return _globalConfiguration; }

    void reportViewedTopShelfWelcomePage() override;
    void reportViewedTopShelfPostersPage() override;
    void reportViewedNowPlayingTrackPageForStation(const pf::Ref<KRXDataCollection>& station) override;
    void reportViewedNowPlayingHistoryPageForStation(const pf::Ref<KRXDataCollection>& station) override;
    void reportViewedStationsPage() override;
    void reportViewedAddStationPage() override;
    void reportViewedGenrePageForGenre(const pf::Ref<KRXDataCollection>& genre) override;
    void reportViewedEditStationsPage() override;
    void reportViewedEditStationDetailPageForStation(const pf::Ref<KRXDataCollection>& station) override;
    void reportViewedHistoryPlayedPage() override;
    void reportViewedHistoryWishListPage() override;
    void reportViewedBlankCreateStationSearchResultsPage() override;
    void reportViewedBlankPlayMoreSearchResultsPage() override;
    void reportViewedBlankNeverPlaySearchResultsPage() override;
    void reportSignedIn() override;
    void reportSignedOut() override;
    void reportStartedSearchWithTermForBlankPage(const std::string& term, bool blankPage) override;
    // The caller supplies both ends of the request, so time that passes between the response and
    // this call need not count towards the response time.
    void reportReceivedResponseForSearchWithTermWithRequestStartDateResponseEndDateCached(
        const pf::Value& response, const std::string& term, pf::Date requestStart, pf::Date responseEnd, bool cached) override;
    void reportVisibleSearchResultStations(const Stations& stations) override;
    // Two positions place the selection: stationIndex counts within the section, sectionIndex
    // among the sections. Both are size_t, so a caller must rule out a negative "not found" value
    // first: -1 would arrive as a huge index.
    void reportSelectedSearchResultStationAtIndexInSectionAtIndexWithVisibleStations(
        size_t stationIndex, const pf::Ref<KRXRadioSearchResultsSection>& section, size_t sectionIndex,
        const Stations& visibleStations) override;
    void reportSelectedShowMoreResultsForSearchResultSectionAtIndexWithVisibleStations(
        const pf::Ref<KRXRadioSearchResultsSection>& section, size_t sectionIndex, const Stations& visibleStations) override;
    void reportCancelledSearch() override;
    void reportClearedSearch() override;

    // The underscored methods from here to the private section are public, so code outside the
    // class can call them and a changed signature can reach beyond this class.
    void _reloadValuesFromBag();
    void _urlBagDidLoad(pf::Notification* notification);
    void _insertEvent(const pf::Ref<QVMetricsEvent>& event);
    // "Ethernet" or "WiFi" by the interface the box's traffic takes; none without a network.
    static std::optional<std::string> _preferredConnectionName();
    // A station's identity for now-playing and edit pages.
    static pf::Value _pageIdentifierForStation(const pf::Ref<KRXDataCollection>& station);
    // An empty optional is a different answer from a null pf::Value, so test the optional before
    // reading the identifier.
    std::optional<pf::Value> _targetIdentifierForDictionary(const pf::Value& dictionary) const;
    std::optional<pf::Value> _impressionsIdentifierForStationDictionary(const pf::Value& dictionary) const;
    std::vector<pf::Value> _impressionIdentifiersForStations(const Stations& stations) const;

private:
    // Being private, the destructor keeps outside code from deleting the object or placing it on
    // the stack; its life is governed by reference counting.
    ~KRXRadioStoreMetricsController() override;
    void _reportViewedPageWithTypeNamePageIdentifierPageDetails(const std::string& type, const std::string& name,
                                                               const pf::Value& pageIdentifier, const std::string& details);
    void _reportViewedPageForStation(const std::string& type, const char* nameFormat, const pf::Ref<KRXDataCollection>& station);
    pf::Ref<QVMetricsEvent> _blankPageEventWithDetails(const std::string& details);
    pf::Ref<QVMetricsEvent> _accountEvent(int64_t identifier);
    pf::Ref<QVMetricsEvent> _clickEventWithVisibleStations(const Stations& visibleStations);
    pf::Value _eventLocationWithTypePositionFieldData(const std::string& type, int64_t position, const pf::Value& fieldData);
    std::vector<pf::Value> _sectionLocations(const pf::Ref<KRXRadioSearchResultsSection>& section, size_t sectionIndex,
                                             const pf::Value& innermost);

    pf::Ref<QVMetricsController> _metricsController;
    pf::Ref<QVMetricsConfiguration> _globalConfiguration;
};
