/*
 * Declares a pageable section of station search results, the delegate that hears of new pages, and
 * a plain holder for a whole search answer. A section keeps its first answer unchanged for title
 * and category, while its station list and state move on with each accepted page. It refers weakly
 * to the data client and the delegate, so neither is kept alive by it.
 */
#pragma once

#include "platform/base/Date.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "platform/radio/RadioRequests.h"
#include "radio/service/KRXStoreRadioStation.h"

#include <cstdint>
#include <string>
#include <vector>

class KRXRadioDataClient;
class KRXRadioSearchResultsSection;
class KRXStoreRadioStation;

// Told when a further page of a section's stations arrived; main thread.
class KRXRadioSearchResultsSectionDelegate {
public:
    virtual ~KRXRadioSearchResultsSectionDelegate() = default;
    // Called after the new stations were appended and the state updated, so the section can be
    // read or asked for another page here. The list passed holds just the new page, not the
    // stations before it.
    virtual void searchResultsSectionDidLoadAdditionalStations(
        KRXRadioSearchResultsSection& section, const std::vector<pf::Ref<KRXStoreRadioStation>>& stations) = 0;
};

// One section of a station search (artists, songs …): its first stations, and further pages of
// them on request. Main thread.
class KRXRadioSearchResultsSection final : public pf::Object {
public:
    // States: more can be loaded, loading, nothing more to load.
    static constexpr uint64_t kCanLoadMore = 0;
    // Entered when a page is requested, and left when its reply is accepted or the load is
    // cancelled.
    static constexpr uint64_t kLoading = 1;
    static constexpr uint64_t kNothingMore = 2;

    KRXRadioSearchResultsSection(const pf::Ref<KRXRadioDataClient>& dataClient, pf::Ref<RadioSearchRequest> searchRequest,
                                 pf::Value resultsSectionDictionary);

    std::string title() const { return _originalResponse["name"].stringValue(); }
    // Also sent, as an integer, with each further page request, to keep the results in this
    // section's category.
    pf::Value categoryIdentifier() const { return _originalResponse["type"]; }
    const std::vector<pf::Ref<KRXStoreRadioStation>>& stations() const { return _stations; }
    // The size of this list is the next page's offset, so replacing it also changes where loading
    // continues.
    void setStations(std::vector<pf::Ref<KRXStoreRadioStation>> stations) { _stations = std::move(stations); }
    const pf::Value& originalResponse() const { return _originalResponse; }
    void setDelegate(pf::IWeak<KRXRadioSearchResultsSectionDelegate> delegate) { _delegate = std::move(delegate); }
    uint64_t state() const { return _state; }
    // Null once the client is gone, so check the result before use.
    pf::Ref<KRXRadioDataClient> dataClient() const { return _dataClient.strongRef(); }
    const pf::Ref<RadioSearchRequest>& originalRequest() const { return _originalRequest; }
    const pf::Ref<RadioSearchRequest>& additionalRequest() const { return _additionalRequest; }

    void startLoadingAdditionalStations();
    void cancelLoadingAdditionalStations();

private:
    static uint64_t _stateForCategoryDictionary(const pf::Value& section);
    static std::vector<pf::Ref<KRXStoreRadioStation>> _stationsForCategoryDictionaryWithDataClient(
        const pf::Value& section, const pf::Ref<KRXRadioDataClient>& dataClient);
    void _didReceiveResponseForRequestWithRequestStartDate(const pf::Value& sections, const pf::Ref<RadioSearchRequest>& request,
                                                           pf::Date start);

    const pf::Weak<KRXRadioDataClient> _dataClient;
    const pf::Ref<RadioSearchRequest> _originalRequest;
    const pf::Value _originalResponse;
    std::vector<pf::Ref<KRXStoreRadioStation>> _stations;
    pf::IWeak<KRXRadioSearchResultsSectionDelegate> _delegate;
    uint64_t _state = kNothingMore;
    // Set only while a page is pending; null makes late replies be ignored.
    pf::Ref<RadioSearchRequest> _additionalRequest;
};

// One station search's answer, as the create-station screen shows it.
class KRXRadioSearchResults final : public pf::Object {
public:
    std::string searchTerm;
    pf::Date startDate;
    pf::Value unparsedResponseDictionary;
    std::vector<pf::Ref<KRXRadioSearchResultsSection>> sections;
    bool hasBeenDisplayed = false;
};
