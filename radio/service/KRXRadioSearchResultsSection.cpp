/*
 * Turns a search answer's section dictionary into station objects and pages further stations onto
 * the end of that list. A load sends a new request for the same term and category, brings the
 * reply to the main thread, appends the first returned section and then tells the delegate. The
 * pending request's identity ties a reply to its load, so replies to cancelled or replaced
 * requests are dropped.
 */
#include "radio/service/KRXRadioSearchResultsSection.h"

#include "platform/services/KRXMainThread.h"
#include "radio/service/KRXRadioDataClient.h"
#include "radio/service/KRXRadioMetricsController.h"
#include "radio/service/KRXStoreRadioStation.h"

// The last two initializers read the member _originalResponse, not the moved-from parameter, so
// that member has to stay declared before _stations and _state.
KRXRadioSearchResultsSection::KRXRadioSearchResultsSection(const pf::Ref<KRXRadioDataClient>& dataClient,
                                                           pf::Ref<RadioSearchRequest> searchRequest,
                                                           pf::Value resultsSectionDictionary)
    : _dataClient(dataClient),
      _originalRequest(std::move(searchRequest)),
      _originalResponse(std::move(resultsSectionDictionary)),
      _stations(_stationsForCategoryDictionaryWithDataClient(_originalResponse, dataClient)),
      _state(_stateForCategoryDictionary(_originalResponse)) {}

uint64_t KRXRadioSearchResultsSection::_stateForCategoryDictionary(const pf::Value& section) {
    // Only a real boolean true allows another page; a missing key or a value of another type ends
    // paging.
    const pf::Value& more = section["has-more-results"];
    return more.isBool() && more.boolValue() ? kCanLoadMore : kNothingMore;
}

std::vector<pf::Ref<KRXStoreRadioStation>> KRXRadioSearchResultsSection::_stationsForCategoryDictionaryWithDataClient(
    const pf::Value& section, const pf::Ref<KRXRadioDataClient>& dataClient) {
    std::vector<pf::Ref<KRXStoreRadioStation>> stations;
    pf::Ref<KRXDataClient> client(dataClient);
    // Two layouts are understood. When "station-results-list" is present it wins even if it is
    // empty, and "stations" is not looked at.
    if (section.containsKey("station-results-list")) {
        for (const auto& entry : section["station-results-list"].arrayValue()) {
            if (!entry.isDictionary() || !entry["station"].isDictionary()) continue;
            // Highlight ranges may be absent, but ranges of a wrong type drop the whole station.
            const pf::Value& ranges = entry["highlight-ranges"];
            if (!ranges.isNull() && !ranges.isDictionary()) continue;
            stations.push_back(pf::make<KRXStoreRadioStation>(client, entry["station"], ranges));
        }
        return stations;
    }
    for (const auto& station : section["stations"].arrayValue())
        if (station.isDictionary()) stations.push_back(pf::make<KRXStoreRadioStation>(client, station));
    return stations;
}

void KRXRadioSearchResultsSection::startLoadingAdditionalStations() {
    _state = kLoading;
    std::string term = _originalRequest ? _originalRequest->searchTerm() : std::string();
    auto request = pf::make<RadioSearchRequest>(term);
    // The offset is the number of stations held now: with 20 in the list the next page starts at
    // 20, and if that page adds 15, the one after starts at 35.
    request->setSearchResultsOffset(int64_t(_stations.size()));
    request->setSearchCategory(categoryIdentifier().intValue());
    if (_originalRequest) {
        request->setNumberOfSearchResults(_originalRequest->numberOfSearchResults());
        request->setExcludeFeaturedStations(_originalRequest->excludeFeaturedStations());
    }
    if (auto client = dataClient()) client->metricsController()->reportStartedSearchWithTermForBlankPage(term, false);
    pf::Date start = pf::Date::now();
    // Recorded before the request starts, since a reply is accepted only if it matches this
    // member.
    _additionalRequest = request;
    pf::Weak<KRXRadioSearchResultsSection> weakThis(this);
    request->startWithSearchCompletionHandler([weakThis, request, start](const pf::Value& sections, const pf::Ref<pf::Error>&) {
        KRXPerformBlockOnMainThread([weakThis, request, start, sections] {
            if (auto self = weakThis.strongRef()) self->_didReceiveResponseForRequestWithRequestStartDate(sections, request, start);
        });
    });
}

void KRXRadioSearchResultsSection::_didReceiveResponseForRequestWithRequestStartDate(const pf::Value& sections,
                                                                                     const pf::Ref<RadioSearchRequest>& request,
                                                                                     pf::Date start) {
    // A page that was cancelled meanwhile is no longer wanted.
    if (request != _additionalRequest) return;
    // Cleared before the delegate is called, so a load started from the callback is not wiped out
    // afterwards.
    _additionalRequest = nullptr;
    if (auto client = dataClient())
        client->metricsController()->reportReceivedResponseForSearchWithTermWithRequestStartDateResponseEndDateCached(
            request->unparsedResponseDictionary(), request->searchTerm(), start, pf::Date::now(), false);
    // An answer without sections returns to kCanLoadMore, so the page can be requested again; the
    // delegate is not called.
    if (sections.count() == 0) {
        _state = kCanLoadMore;
        return;
    }
    const pf::Value& section = sections[size_t(0)];
    auto added = _stationsForCategoryDictionaryWithDataClient(section, dataClient());
    _stations.insert(_stations.end(), added.begin(), added.end());
    // Taken from the page just received, since _originalResponse still describes the first one.
    _state = _stateForCategoryDictionary(section);
    // The delegate may drop the last outside reference to this section during the call.
    pf::Ref<KRXRadioSearchResultsSection> keepAlive(this);
    if (auto delegate = _delegate.strongRef()) delegate->searchResultsSectionDidLoadAdditionalStations(*this, added);
}

void KRXRadioSearchResultsSection::cancelLoadingAdditionalStations() {
    _state = kCanLoadMore;
    // With the member emptied, a reply already queued for the main thread no longer matches and is
    // ignored.
    if (auto request = std::move(_additionalRequest)) request->cancel();
    _additionalRequest = nullptr;
}
