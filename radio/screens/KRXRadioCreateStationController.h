#pragma once

#include "radio/service/KRXRadioDataClient.h"
#include "radio/service/KRXRadioSearchResultsSection.h"
#include "ui/lists/GXListView.h"
#include "ui/widgets/KRXSearchViewController.h"

#include <functional>
#include <vector>

class KRXDataCollection;
class KRXDataQuery;
class KRXImage;
class KRXRadioMetricsController;
namespace pf {
class AttributedString;
class Notification;
class Timer;
}  // namespace pf

// The radio's station search. The user types a term; the service's results come in titled
// sections of station-like results with the matched parts highlighted, each section loading more
// on request. A chosen result goes to the opener's selection handler, or without one is created
// and played. Search type 0 creates a station, 1 adds to a station's play-more list, 2 to its
// never-play list. Every step is reported to the radio's metrics. Main thread.
class KRXRadioCreateStationController final : public KRXSearchViewController,
                                              public GXListViewDataSource,
                                              public GXListViewDelegate,
                                              public KRXRadioSearchResultsSectionDelegate {
public:
    static constexpr int32_t kSearchTypeCreateStation = 0;
    static constexpr int32_t kSearchTypePlayMore = 1;
    static constexpr int32_t kSearchTypeNeverPlay = 2;
    // How long the list must stay still before the stations in view are reported.
    static constexpr double kImpressionsDelay = 2.0;
    static constexpr const char* kTextEntryHistoryClient = "com.zelto.vimmera.quenby";
    static constexpr const char* kTextEntryBehavior = "search";

    using SelectionHandler = std::function<void(const pf::Ref<KRXDataCollection>&)>;

    KRXRadioCreateStationController();
    // A title or label left out takes the screen's own.
    KRXRadioCreateStationController(int32_t searchType, const std::optional<std::string>& title,
                                    const std::optional<std::string>& searchLabel, SelectionHandler selectionHandler);

    int32_t searchType() const { return _searchType; }
    bool excludeStationsFromResults() const { return _excludeStationsFromResults; }
    void setExcludeStationsFromResults(bool exclude) { _excludeStationsFromResults = exclude; }
    const pf::Ref<KRXDataQuery>& searchQuery() const { return _searchQuery; }
    const std::vector<pf::Ref<KRXRadioSearchResultsSection>>& searchResults() const { return _searchResults; }
    const SelectionHandler& selectionHandler() const { return _selectionHandler; }
    const pf::Ref<KRXImage>& defaultMenuItemImage() const { return _defaultMenuItemImage; }
    bool hasPendingImpressionsReport() const { return bool(_impressionsTimer); }
    // Null removes the description shown before any search.
    void setSearchPreview(pf::Ref<GXControl> preview);

    bool gxEventAction(GXEvent& event) override;
    void wasPushed() override;
    void controlWasActivated() override;
    void controlWasDeactivated() override;

    std::optional<int32_t> numberOfSectionsInList(GXListView& list) override;
    std::optional<int32_t> listNumberOfRowsInSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listSectionHeaderForSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView& list, const pf::IndexPath& path) override;
    std::optional<float> listHeightForItemAtIndexPath(GXListView& list, const pf::IndexPath& path) override;
    bool listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    bool listDidPlayItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;

    void searchResultsSectionDidLoadAdditionalStations(KRXRadioSearchResultsSection& section,
                                                       const std::vector<pf::Ref<KRXStoreRadioStation>>& stations) override;

    // The stations of the rows inside the visible part of the list.
    std::vector<pf::Ref<KRXDataCollection>> _visibleSearchResultStations();
    pf::Ref<pf::AttributedString> _attributedTitleForStation(const KRXDataCollection& station) const;
    pf::Ref<pf::AttributedString> _attributedSubtitleForStation(const KRXDataCollection& station) const;

protected:
    ~KRXRadioCreateStationController() override;
    bool _search(const std::string& text) override;
    void _cancelPreviousSearch() override;
    void _updateSearchResultsSearchString(const pf::Value& results, const std::string& text) override;

private:
    pf::IRef<KRXRadioMetricsController> _metricsController() const;
    void _reportViewedBlankPage();
    void _reportStartedSearchWithTerm(const std::string& term);
    pf::Ref<KRXDataCollection> _stationForRowAtIndexPath(const pf::IndexPath& path) const;
    std::vector<pf::Ref<pf::IndexPath>> _visibleIndexPaths();
    void _reportVisibleSearchResults();
    void _setNeedsImpressionsReported();
    void _listFocusDidChange(pf::Notification* note);
    void _searchCompleted(const pf::Ref<KRXDataQuery>& query, const std::string& term);
    GXListView* _list() const;

    int32_t _searchType = kSearchTypeCreateStation;
    SelectionHandler _selectionHandler;
    bool _excludeStationsFromResults = false;
    pf::Ref<KRXDataQuery> _searchQuery;
    std::vector<pf::Ref<KRXRadioSearchResultsSection>> _searchResults;
    pf::Ref<KRXImage> _defaultMenuItemImage;
    pf::Ref<pf::Timer> _impressionsTimer;
};
