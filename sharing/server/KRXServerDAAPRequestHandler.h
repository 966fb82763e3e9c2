#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "sharing/server/KRXServerDAAPReadyAnswers.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

class KRXDataClient;
class KRXDataQuery;
class KRXDataQueryFilter;
class KRXDMAPBuffer;
class KRXDMAPResponse;
class KRXServerArtworkRequestManager;
namespace pf {
class Notification;
}
class KRXServerRequest;
struct CriterionInfo;
struct SearchCriteriaList;

// Answers the DAAP requests of remote apps for the box's own databases: 1 the cloud music library,
// 2 the radio stations (as containers), 3 the cloud rentals. Each request becomes a data query for
// the client that serves its database, answered when the query completes; requests that arrive
// while that client connects wait for it. Library changes advance the revision that answers the
// apps' waiting "update" requests. Main thread; query completions arrive on the main run loop.
class KRXServerDAAPRequestHandler : public pf::Object {
public:
    // The installed handler, else the one made on first use.
    static pf::Ref<KRXServerDAAPRequestHandler> sharedInstance();
    // Null goes back to the base handler.
    static void setSharedInstance(pf::Ref<KRXServerDAAPRequestHandler> handler);

    virtual void handleDAAPRequest(KRXServerRequest* request);
    // Answers the request the finished query carries.
    void handleCompletedQueryContext(KRXDataQuery* query, void* context);

    KRXServerDAAPRequestHandler();

    // The last revision announced to the sharing server (2, where the server starts, before the first).
    static uint32_t libraryRevision();
    // The artwork manager, for tests to shorten its time-out.
    const pf::Ref<KRXServerArtworkRequestManager>& artworkRequestManager() const { return _artworkRequestManager; }
    // The items answers kept for the next client that asks the same, for tests to look at.
    const KRXServerDAAPReadyAnswers& readyAnswers() const { return _readyAnswers; }

    // Radio stations as containers: every station listed gets a container number of its own,
    // kept while every answer lists it and never reused.
    static pf::Value radioStationWithStationID(const pf::Value& stations, const pf::Value& stationID);
    pf::Value radioStationFromPlaylistsQueryResultsDaapContainerID(const pf::Value& results, uint64_t containerID);
    // The containers reply of the radio database; renumbers first. None for a failed query.
    pf::Ref<KRXDMAPResponse> _dmapResponseForCompletedRadioQuery(KRXDataQuery* query);

    // Translation of the request's criteria, sort and property names into data-query terms. What
    // cannot be translated faithfully is refused (none), never widened or turned around: the
    // caller answers such a request 400.

    // The integer of the list's first criterion; 0 without a list, a criterion or an integer.
    static uint64_t idFromCriteriaList(SearchCriteriaList* list);
    // The grouping property of a sort type, or null.
    static const char* krxSortStringForDAAPSortType(int32_t sortType);
    // The filters of a list whose access is open, to be added to a query one by one; none when
    // the list cannot be translated.
    std::optional<std::vector<pf::Ref<KRXDataQueryFilter>>> krxFiltersForCriteriaList(SearchCriteriaList* list,
                                                                                       int32_t queryType);
    // The filter of one criterion: a filter, a null filter for a criterion that is dropped, or
    // none for one that cannot be translated.
    std::optional<pf::Ref<KRXDataQueryFilter>> newKRXFilterForCriteria(const CriterionInfo& criterion,
                                                                       int32_t queryType);
    // The filter operator of a criterion's operator word, or none when it has no faithful one.
    std::optional<int32_t> _filterOperatorForMatchType(uint32_t matchType);
    // The library property fetched for a DAAP property name (exact, case-sensitive), or null.
    const char* _krxPropertyForDAAPProperty(const std::string& name);

protected:
    ~KRXServerDAAPRequestHandler() override;

private:
    bool _isValidServerRequest(KRXServerRequest* request);
    pf::Ref<KRXDataClient> _dataClientForServerRequest(KRXServerRequest* request);
    int32_t _queryTypeForServerRequestContainerID(KRXServerRequest* request, uint64_t* containerID);
    // None without a query type; `refused` tells a request whose criteria cannot be translated.
    pf::Ref<KRXDataQuery> _queryForServerRequest(KRXServerRequest* request, bool* refused);
    [[nodiscard]] bool _addFiltersToQueryServerRequest(KRXDataQuery* query, KRXServerRequest* request);
    pf::Ref<KRXDMAPResponse> _dmapResponseForCompletedQueryServerRequest(KRXDataQuery* query,
                                                                       KRXServerRequest* request);
    pf::Ref<KRXDMAPResponse> _dmapResponseForCompletedCloudQuery(KRXDataQuery* query);
    pf::Ref<KRXDMAPResponse> _dmapResponseForRentalDatabasePlaylistsRequest();
    int32_t _handleArtworkRequestDataClient(KRXServerRequest* request, const pf::Ref<KRXDataClient>& client);
    void _addPendingQueryDataClient(const pf::Ref<KRXDataQuery>& query, const pf::Ref<KRXDataClient>& client);
    void _serverUpdated();
    // What an answer read from the client's library now is read from.
    KRXServerDAAPReadyAnswers::Revisions _currentRevisions(const pf::Ref<KRXDataClient>& client);

    void _musicStoreShowDataChanged(pf::Notification* notification);
    void _bookmarkServiceRequiresSync(pf::Notification* notification);
    void _bookmarkServiceUpdated(pf::Notification* notification);
    void _cloudDBDataUpdated(pf::Notification* notification);
    void _cloudItemUpdated(pf::Notification* notification);
    void _radioDBDataUpdated(pf::Notification* notification);
    void _dataClientConnectionHandler(pf::Notification* notification);
    void _lanshareServersChangedHandler(pf::Notification* notification);
    void _lanshareServersChanged(pf::Notification* notification);

    static pf::Value _radioStationID(const pf::Value& station);
    pf::Value _radioStationIDForContainer(uint64_t containerID);
    static bool _isStoreRadioStation(const pf::Value& station);
    void _updateRadioStationIDs(const pf::Value& results);
    uint64_t _newRadioStationDAAPContainerID();
    uint64_t _radioStationDAAPContainerID(const pf::Value& station);
    int32_t _addRadioStationsToDMAPBuffer(const pf::Value& stations, KRXDMAPBuffer* buffer);

    // Queries that wait for their client to connect, by the client's identifier, in arrival order.
    std::map<std::string, std::vector<pf::Ref<KRXDataQuery>>> _pendingQueries;
    pf::Ref<KRXServerArtworkRequestManager> _artworkRequestManager;
    // Station ids are compared by their text form (an id number or a hash string).
    std::map<uint64_t, pf::Value> _radioStationIDs;
    std::map<std::string, uint64_t> _radioStationDAAPContainerIDs;
    uint32_t _lastRadioStationDAAPContainerID = 0;
    std::vector<pf::Ref<pf::Object>> _observerTokens;
    bool _bookmarkSyncQueued = false;
    KRXServerDAAPReadyAnswers _readyAnswers;
};
