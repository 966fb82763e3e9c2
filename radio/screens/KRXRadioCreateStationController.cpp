/*
 * Runs a station search for the typed text and lists the answer in sections, each of which may end
 * in a row that loads more. A search goes from _search through the data client to
 * _searchCompleted, and only the query held in _searchQuery may deliver.
 * _updateSearchResultsSearchString then swaps _searchResults, which the list callbacks read, and
 * reloads the list. A chosen station goes to the selection handler or, without one, to playback.
 * Metrics are reported along the way, and the visible rows only after the list has been quiet for
 * a while.
 */
#include "radio/screens/KRXRadioCreateStationController.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/AttributedString.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataQueryFilter.h"
#include "platform/services/KRXDataServer.h"
#include "platform/services/KRXImage.h"
#include "radio/service/KRXRadioDataClient.h"
#include "radio/service/KRXRadioMetricsController.h"
#include "radio/service/KRXRadioUtilites.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controls/GXHeaderControl.h"
#include "ui/controls/GXScrollControl.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/textentry/GXTextEntryControl.h"
#include "media/model/GXKRXDataImageProxy.h"
#include "ui/widgets/KRXImageUtilities.h"
#include "ui/widgets/KRXSearchView.h"
#include "ui/widgets/KRXSearchViewPreview.h"

#include <algorithm>

namespace {
constexpr int32_t kSearchPriority = 2;
constexpr int32_t kAccessorySpinner = 6;
constexpr float kRowHeight = 75;
constexpr float kTitlePointSize = 27;
constexpr float kTitleWithSubtitlePointSize = 24;

// Returns the dictionary with the colour set, so the same helper serves the full base attributes
// and, given an empty dictionary, an overlay that holds nothing but a colour.
pf::Value withForeground(pf::Value attributes, PFColor* color) {
    attributes.setObjectForKey(pf::Value(pf::Ref<pf::Object>(color)), pf::kTextForegroundColorAttribute);
    return attributes;
}

// The station's value of the property with the service's matched ranges highlighted.
pf::Ref<pf::AttributedString> highlighted(const KRXDataCollection& station, const char* property, const pf::Value& base,
                                          const pf::Value& highlight) {
    pf::Value value = station.valueForProperty(property);
    // A property that is no string gives no text at all, so a station without a description gets
    // no subtitle.
    if (!value.isString()) return nullptr;
    auto text = pf::AttributedString::withString(value.stringValue(), base);
    // The service keeps the ranges per property, under the same name as the property whose text
    // they mark.
    pf::Value ranges = station.valueForProperty(kKRXDataPropertyItemPropertiesHighlightRanges)[property];
    for (const pf::Value& range : ranges.arrayValue()) {
        int64_t location = range["location"].intValue(), length = range["length"].intValue();
        // A range the service sent past the text's end (or backwards) marks only what is there.
        if (location < 0 || length <= 0 || size_t(location) >= text->length()) continue;
        // For a text of length 10, a range at 8 with length 5 is cut to 2, while one that starts
        // at 10 was already skipped above.
        size_t count = std::min(size_t(length), text->length() - size_t(location));
        // The highlight is added over the base attributes, so the marked part changes its colour
        // and keeps its font.
        for (const auto& [key, attribute] : highlight.dictionaryValue()) text->addAttributeInRange(key, attribute, size_t(location), count);
    }
    return text;
}
}  // namespace

// The plain form creates a station: default texts, and no selection handler, so a chosen station
// goes to playback.
KRXRadioCreateStationController::KRXRadioCreateStationController()
    : KRXRadioCreateStationController(kSearchTypeCreateStation, std::nullopt, std::nullopt, nullptr) {}

// An absent title or label falls back to the localized text for creating a station. An empty
// string counts as given and is shown as it is.
KRXRadioCreateStationController::KRXRadioCreateStationController(int32_t searchType, const std::optional<std::string>& title,
                                                                 const std::optional<std::string>& searchLabel,
                                                                 SelectionHandler selectionHandler)
    : _searchType(searchType), _selectionHandler(std::move(selectionHandler)) {
    std::string shownTitle = title ? *title : localizedStoreString("RadioCreateStationHeader");
    setTitle(shownTitle);
    auto header = pf::make<GXHeaderControl>();
    header->setTitle(shownTitle);
    searchView()->setListHeader(header);
    GXTextEntryControl* editor = searchView()->editor();
    editor->setTextFieldLabel(searchLabel ? *searchLabel : localizedStoreString("RadioCreateStationLabel"));
    // The same client and behaviour names are used to record entries and to look them up, so the
    // history offered is the one this kind of search has written.
    editor->setTextEntryHistoryClientTextEntryBehavior(std::string(kTextEntryHistoryClient), std::string(kTextEntryBehavior));
    editor->displayTextEntryHistoryForClientsTextEntryBehaviors({kTextEntryHistoryClient}, {kTextEntryBehavior});
    GXListView* list = _list();
    // Weak links, as the list belongs to the search view of this controller and must not keep the
    // controller alive.
    list->setDataSource(pf::IWeak<GXListViewDataSource>(this));
    list->setDelegate(pf::IWeak<GXListViewDelegate>(this));
    setSearchPreview(KRXSearchViewPreview::initWithTitleSubTitle(localizedStoreString("RadioSearchTitle"),
                                                                 localizedStoreString("RadioSearchSubtitle")));
    // Limited to this list, so focus changes in other controls do not restart the impressions
    // timer. The destructor removes the observer.
    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        this, &KRXRadioCreateStationController::_listFocusDidChange, kGXControlFocusChangedNotification, list);
}

// Ends whatever could still call back: the focus observer, the impressions timer and a running
// search.
KRXRadioCreateStationController::~KRXRadioCreateStationController() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    if (_impressionsTimer) _impressionsTimer->invalidate();
    if (_searchQuery) _searchQuery->cancelProcessing();
}

GXListView* KRXRadioCreateStationController::_list() const { return searchView()->list(); }

void KRXRadioCreateStationController::setSearchPreview(pf::Ref<GXControl> preview) {
    searchView()->setSearchDescriptionPreview(std::move(preview));
}

// Null without a radio client, so callers check the result and skip their report.
pf::IRef<KRXRadioMetricsController> KRXRadioCreateStationController::_metricsController() const {
    auto client = KRXRadioDataClient::radioDataClient();
    return client ? client->metricsController() : nullptr;
}

// ---- Searching --------------------------------------------------------------------------------

bool KRXRadioCreateStationController::_search(const std::string& text) {
    // Clearing the text also stops the running search, whose late answer would otherwise fill the
    // list again. False means that no search was started.
    if (text.empty()) {
        _cancelPreviousSearch();
        return false;
    }
    // Reported while _searchResults still holds the previous answer, because the report says
    // whether the search began on a blank page.
    _reportStartedSearchWithTerm(text);
    _cancelPreviousSearch();
    auto query = pf::make<KRXDataQuery>(kKRXDataQueryTypePlaylists);
    // Keeps the stations whose featured flag differs from _excludeStationsFromResults: with the
    // field true, those flagged as featured drop out.
    query->addDataQueryFilter(KRXDataQueryFilter::filterWithPropertyOpValue(
        kKRXDataPropertyStationIsFeatured, kKRXDataQueryFilterOpDiffer, pf::Value(_excludeStationsFromResults)));
    query->addDataQueryFilter(KRXDataQueryFilter::filterWithPropertyOpValue(kKRXDataPropertyName, kKRXDataQueryFilterOpContains,
                                                                            pf::Value(text)));
    // Stored before submitting, since _searchCompleted compares its query with this field.
    _searchQuery = query;
    pf::Ref<KRXDataClient> client = KRXDataServer::defaultServer()->dataClientOfType(kKRXDataClientTypeRadio);
    if (!client) return true;
    pf::Ref<KRXRadioCreateStationController> self(this);
    // The block holds the controller, the query and the term, so the answer is matched with the
    // text it was asked for, whatever has been typed since.
    client->submitDataQueryPriorityWithCompletionQueueCompletionHandler(
        query, kSearchPriority, pf::DispatchQueue::main(), [self, query, text] { self->_searchCompleted(query, text); });
    return true;
}

void KRXRadioCreateStationController::_searchCompleted(const pf::Ref<KRXDataQuery>& query, const std::string& term) {
    // Only the answer of the search still current counts: a replaced or cancelled one would show
    // another term's results under this one.
    if (query != _searchQuery || query->status() == kKRXDataQueryStatusCancelled) return;
    // The search is over, so a later _cancelPreviousSearch has nothing to cancel.
    _searchQuery = nullptr;
    pf::Value results = query->results();
    // Only the first entry of the results is passed on. An answer without entries passes a null
    // value with its term, which still counts as a search that found nothing.
    _setResultsForSearch(results.count() ? results[size_t(0)] : pf::Value(), term);
}

// Clearing the field matters as much as cancelling: even an answer already on its way to the main
// queue then no longer matches and is dropped.
void KRXRadioCreateStationController::_cancelPreviousSearch() {
    if (_searchQuery) _searchQuery->cancelProcessing();
    _searchQuery = nullptr;
}

// Takes over an answer and reports it. The cases are an answer, new or shown before; a term
// without an answer; and neither, which means that the search was cleared.
void KRXRadioCreateStationController::_updateSearchResultsSearchString(const pf::Value& value, const std::string& text) {
    auto results = value.objectValueAs<KRXRadioSearchResults>();
    auto metrics = _metricsController();
    if (results || !text.empty()) {
        if (results) {
            // An answer shown before was not requested again, so a started search is reported for
            // it here to pair with the response below.
            if (results->hasBeenDisplayed) _reportStartedSearchWithTerm(results->searchTerm);
            pf::Date end = pf::Date::now();
            // A repeated answer has the same start and end and so a duration of zero; a new one is
            // measured from its own start date until now.
            pf::Date start = results->hasBeenDisplayed ? end : results->startDate;
            if (metrics)
                metrics->reportReceivedResponseForSearchWithTermWithRequestStartDateResponseEndDateCached(
                    results->unparsedResponseDictionary, results->searchTerm, start, end, results->hasBeenDisplayed);
            // Set only after the reports, which need to know whether this is the first showing.
            results->hasBeenDisplayed = true;
        }
    } else if (metrics) {
        metrics->reportClearedSearch();
    }
    std::vector<pf::Ref<KRXRadioSearchResultsSection>> sections;
    if (results) sections = results->sections;
    // A cleared search, a term without an answer and an answer without sections all leave a blank
    // page.
    if (sections.empty()) _reportViewedBlankPage();
    // Each section reports the stations it loads later to this controller, through a weak link.
    for (const auto& section : sections) section->setDelegate(pf::IWeak<KRXRadioSearchResultsSectionDelegate>(this));
    _searchResults = std::move(sections);
    // The reload has to follow the swap, as the list asks for its sections and rows from
    // _searchResults.
    _list()->reload();
    _setNeedsImpressionsReported();
}

// ---- Reports --------------------------------------------------------------------------------

void KRXRadioCreateStationController::_reportViewedBlankPage() {
    auto metrics = _metricsController();
    if (!metrics) return;
    // The report depends on what the screen searches for; a search type not listed here sends
    // none.
    if (_searchType == kSearchTypeCreateStation) metrics->reportViewedBlankCreateStationSearchResultsPage();
    if (_searchType == kSearchTypePlayMore) metrics->reportViewedBlankPlayMoreSearchResultsPage();
    if (_searchType == kSearchTypeNeverPlay) metrics->reportViewedBlankNeverPlaySearchResultsPage();
}

void KRXRadioCreateStationController::_reportStartedSearchWithTerm(const std::string& term) {
    if (auto metrics = _metricsController()) metrics->reportStartedSearchWithTermForBlankPage(term, _searchResults.empty());
}

std::vector<pf::Ref<pf::IndexPath>> KRXRadioCreateStationController::_visibleIndexPaths() {
    GXListView* list = _list();
    GXScrollControl* scroll = list->parentScrollControl();
    if (!scroll) return {};
    pf::Rect visible = scroll->bounds();
    // The scroll control's bounds are what the user sees. Their origin is converted into the
    // list's coordinates, because the row lookup works in those.
    pf::Point origin = list->convertPointFromControl(visible.origin, scroll);
    return list->indexPathsForRowsInRect(pf::Rect(origin, visible.size));
}

// Rows without a station, such as the one that loads more, are left out, so the result can be
// shorter than the number of visible rows.
std::vector<pf::Ref<KRXDataCollection>> KRXRadioCreateStationController::_visibleSearchResultStations() {
    std::vector<pf::Ref<KRXDataCollection>> stations;
    for (const auto& path : _visibleIndexPaths())
        if (auto station = _stationForRowAtIndexPath(*path)) stations.push_back(station);
    return stations;
}

void KRXRadioCreateStationController::_reportVisibleSearchResults() {
    // The timer has fired and is released. The stations are collected only now, so the report
    // shows what is visible after the wait.
    _impressionsTimer = nullptr;
    if (auto metrics = _metricsController()) metrics->reportVisibleSearchResultStations(_visibleSearchResultStations());
}

void KRXRadioCreateStationController::_setNeedsImpressionsReported() {
    // Each call starts the wait again. Moving quickly through ten rows therefore gives one report,
    // kImpressionsDelay after the last move, and not ten.
    if (_impressionsTimer) _impressionsTimer->invalidate();
    // The controller owns the timer, so a strong reference in the block would make a cycle that
    // keeps both alive.
    pf::Weak<KRXRadioCreateStationController> weak(this);
    _impressionsTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(kImpressionsDelay, false, [weak](pf::Timer*) {
        if (auto self = weak.strongRef()) self->_reportVisibleSearchResults();
    });
}

void KRXRadioCreateStationController::_listFocusDidChange(pf::Notification*) { _setNeedsImpressionsReported(); }

// ---- Lifecycle ------------------------------------------------------------------------------

void KRXRadioCreateStationController::wasPushed() {
    KRXSearchViewController::wasPushed();
    // Nothing has been searched yet, so the page starts out blank and is reported as such.
    _reportViewedBlankPage();
}

void KRXRadioCreateStationController::controlWasActivated() {
    KRXSearchViewController::controlWasActivated();
    // The placeholder is held only while the screen is active. It is set on each station row as
    // the default image beside the image proxy.
    _defaultMenuItemImage = imageFromPrimaryBundle("MusicPlaceholder", "png");
}

void KRXRadioCreateStationController::controlWasDeactivated() {
    KRXSearchViewController::controlWasDeactivated();
    _defaultMenuItemImage = nullptr;
}

bool KRXRadioCreateStationController::gxEventAction(GXEvent& event) {
    // Only the event with value 1 counts, so other events of the menu button add no report. The
    // event goes on to the base class in either case.
    if (event.remoteAction() == kGXRemoteMenuButton && event.value() == 1)
        if (auto metrics = _metricsController()) metrics->reportCancelledSearch();
    return KRXSearchViewController::gxEventAction(event);
}

// ---- The list -------------------------------------------------------------------------------

pf::Ref<KRXDataCollection> KRXRadioCreateStationController::_stationForRowAtIndexPath(const pf::IndexPath& path) const {
    // Checked against negative values before the conversion to size_t, which would turn -1 into a
    // huge index. The row after the last station gives null, and callers use that to tell the row
    // for more results from a station.
    int64_t section = path.section(), row = path.row();
    if (section < 0 || size_t(section) >= _searchResults.size()) return nullptr;
    const auto& stations = _searchResults[size_t(section)]->stations();
    if (row < 0 || size_t(row) >= stations.size()) return nullptr;
    return stations[size_t(row)];
}

std::optional<int32_t> KRXRadioCreateStationController::numberOfSectionsInList(GXListView&) {
    return int32_t(_searchResults.size());
}

std::optional<int32_t> KRXRadioCreateStationController::listNumberOfRowsInSection(GXListView&, int32_t section) {
    if (section < 0 || size_t(section) >= _searchResults.size()) return 0;
    const auto& results = *_searchResults[size_t(section)];
    // The extra row is there while more can be loaded and while loading runs. A section of 5
    // stations then has 6 rows, and row 5 is the extra one; in other states it has 5.
    bool showMore = results.state() == KRXRadioSearchResultsSection::kCanLoadMore ||
                    results.state() == KRXRadioSearchResultsSection::kLoading;
    return int32_t(results.stations().size()) + (showMore ? 1 : 0);
}

std::optional<pf::Ref<GXControl>> KRXRadioCreateStationController::listSectionHeaderForSection(GXListView&, int32_t section) {
    // A section out of range gets no header: the optional is filled, but its control is null.
    if (section < 0 || size_t(section) >= _searchResults.size()) return pf::Ref<GXControl>();
    auto divider = pf::make<GXHorizontalDividerControl>();
    divider->setLabel(_searchResults[size_t(section)]->title());
    return pf::Ref<GXControl>(divider);
}

pf::Ref<pf::AttributedString> KRXRadioCreateStationController::_attributedTitleForStation(const KRXDataCollection& station) const {
    // The two searches that refine an existing station show the seed's name, the others the
    // station's own name. The same property selects the highlight ranges.
    const char* property = _searchType == kSearchTypePlayMore || _searchType == kSearchTypeNeverPlay ? KRXDataPropertyRadioSeedName
                                                                                                    : kKRXDataPropertyName;
    // Without a second line the title is set in the larger size.
    bool noSubtitle = station.valueForProperty(kKRXDataPropertyDescription).stringValue().empty();
    pf::Value base = withForeground(GXTextAttributesForFontStyle(noSubtitle ? kTitlePointSize : kTitleWithSubtitlePointSize, 0,
                                                                 nullptr, 0, 3),
                                    GXColorMidGray80());
    return highlighted(station, property, base, withForeground(pf::Value::dictionary(), GXColorLightGrayE9()));
}

// Built like the title, with the theme's detail attributes as the base; null if the description is
// no string.
pf::Ref<pf::AttributedString> KRXRadioCreateStationController::_attributedSubtitleForStation(const KRXDataCollection& station) const {
    pf::Value base = withForeground(GXThemeInfo::sharedTheme()->menuItemDetailedTextAttributes(), GXColorMidGray80());
    return highlighted(station, kKRXDataPropertyDescription, base, withForeground(pf::Value::dictionary(), GXColorLightGrayE9()));
}

std::optional<pf::Ref<GXControl>> KRXRadioCreateStationController::listMenuItemForRowAtIndexPath(GXListView&,
                                                                                               const pf::IndexPath& path) {
    auto item = GXMenuItem::control();
    if (auto station = _stationForRowAtIndexPath(path)) {
        item->setAttributedText(_attributedTitleForStation(*station));
        item->setDetailedAttributedText(_attributedSubtitleForStation(*station));
        item->setDefaultImage(_defaultMenuItemImage);
        item->setImageProxy(pf::IRef<GXImageProxy>(GXKRXDataImageProxy::imageProxyWithMediaObject(station)));
        item->setBackgroundColor(pf::Ref<PFColor>(GXColorTranslucentGray10()));
        return pf::Ref<GXControl>(item);
    }
    int64_t section = path.section();
    // The row just after the stations is the one for more results. Any other path without a
    // station falls through and gets an empty menu item, so the list does receive a control.
    if (section >= 0 && size_t(section) < _searchResults.size() &&
        size_t(path.row()) == _searchResults[size_t(section)]->stations().size()) {
        item->setText(localizedStoreString("RadioSearchShowMoreResultsInCategory"));
        // The spinner follows the section's state at the time the row is built, which is why a
        // change of state needs a reload.
        if (_searchResults[size_t(section)]->state() == KRXRadioSearchResultsSection::kLoading)
            item->addAccessoryOfType(kAccessorySpinner);
    }
    return pf::Ref<GXControl>(item);
}

std::optional<float> KRXRadioCreateStationController::listHeightForItemAtIndexPath(GXListView&, const pf::IndexPath&) {
    return GXScaleHeightToScreen(kRowHeight);
}

bool KRXRadioCreateStationController::listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) {
    if (!path) return false;
    int64_t sectionIndex = path->section();
    if (sectionIndex < 0 || size_t(sectionIndex) >= _searchResults.size()) return false;
    // Holds the section itself, so it stays valid even if something called below replaces
    // _searchResults.
    pf::Ref<KRXRadioSearchResultsSection> section = _searchResults[size_t(sectionIndex)];
    // Collected first, so the reports describe the rows the user chose from, before a handler or
    // the reload changes them.
    auto visible = _visibleSearchResultStations();
    auto metrics = _metricsController();
    if (auto station = _stationForRowAtIndexPath(*path)) {
        if (metrics)
            metrics->reportSelectedSearchResultStationAtIndexInSectionAtIndexWithVisibleStations(size_t(path->row()), section,
                                                                                              size_t(sectionIndex), visible);
        // A given handler replaces playback entirely; the two never both run for one selection.
        if (_selectionHandler)
            _selectionHandler(station);
        else
            KRXRadioUtilites::playbackAddingStation(station);
        return true;
    }
    // Past the stations only the row directly after them is accepted; anything else is not
    // handled.
    if (size_t(path->row()) != section->stations().size()) return false;
    // The row works as a switch: the first press starts loading, and a press while loading runs
    // cancels it. In any other state nothing is started or stopped.
    if (section->state() == KRXRadioSearchResultsSection::kCanLoadMore) {
        if (metrics)
            metrics->reportSelectedShowMoreResultsForSearchResultSectionAtIndexWithVisibleStations(section, size_t(sectionIndex), visible);
        section->startLoadingAdditionalStations();
    } else if (section->state() == KRXRadioSearchResultsSection::kLoading) {
        section->cancelLoadingAdditionalStations();
    }
    // Builds the rows again, so that the spinner appears or goes with the new state.
    list.reload();
    return true;
}

// The play button acts exactly like selecting, on station rows and on the row for more results.
bool KRXRadioCreateStationController::listDidPlayItemAtIndexPath(GXListView& list, const pf::IndexPath* path) {
    return listDidSelectItemAtIndexPath(list, path);
}

void KRXRadioCreateStationController::searchResultsSectionDidLoadAdditionalStations(
    KRXRadioSearchResultsSection&, const std::vector<pf::Ref<KRXStoreRadioStation>>&) {
    // The stations passed in are not needed, as the list reads them from the section. The reload
    // adds their rows, and the wait for the visibility report starts again because the visible
    // rows may have changed.
    _list()->reload();
    _setNeedsImpressionsReported();
}
