/*
 * Answers the sharing server's DAAP requests from the cloud and radio data clients. A request is
 * checked, matched to the client of its database and turned into a data query, a fixed reply or an
 * artwork query. Finished data queries come back through one completion function, which moves to
 * the main thread, takes the waiting request out of the query and answers it. Notifications about
 * clients, bookmarks and servers raise the library revision, which also makes kept replies stale.
 * Radio stations get their container numbers while a playlists answer is built, and later artwork
 * requests are resolved through those numbers.
 */
#include "sharing/server/KRXServerDAAPRequestHandler.h"

#include "media/model/GXKRXDataImageProxy.h"
#include "mediacore/library/SearchCriteriaList.h"
#include "mediacore/runtime/LMServerInterface.h"
#include "mediacore/sharing/KRXServerRequest.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/KRXBookmarkService.h"
#include "platform/services/KRXCloudDataClient.h"
#include "platform/services/KRXDMAPBuffer.h"
#include "platform/services/KRXDMAPResponse.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataLibrary.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataObject.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataQueryFilter.h"
#include "platform/services/KRXDataServer.h"
#include "platform/services/KRXLibraryDataClient.h"
#include "platform/services/KRXMainThread.h"
#include "radio/service/KRXRadioDataClient.h"
#include "sharing/library/KRXDatabasesResponse.h"
#include "sharing/library/KRXServerInfoResponse.h"
#include "sharing/library/VQLumoraContext.h"
#include "sharing/server/KRXServerArtworkRequestManager.h"
#include "sharing/server/KRXServerRequestReference.h"
#include "sharing/server/SharedHandlerSlot.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"

#include <algorithm>
#include <atomic>

// A request's life here:
//
//   handleDAAPRequest ──► answered at once (404, 400, fixed replies, server info, databases)
//        │
//        ├─► pending (client connecting) ──► submitted when it connects, 404 when it fails
//        ├─► submitted ──► handleCompletedQuery ──► answered (reply or 204)
//        └─► artwork query ──► artwork manager ──► answered (PNG, 204) or 404
//
// In every waiting state exactly one KRXServerRequestReference keeps the request; the answer is
// given once, then that reference ends.

namespace {

constexpr const char* kDaapQueryKey = "DaapQuery";
constexpr const char* kDAAPServerRequestKey = "DAAPServerRequest";
constexpr const char* kIncludeSortHeadersKey = "IncludeSortHeaders";
constexpr const char* kMerrowMixesPlaylistNameKey = "MerrowMixesPlaylistName";
constexpr const char* kBookmarkServiceRequiresSyncNotification = "BookmarkServiceRequiresSyncNotification";
constexpr const char* kMusicStoreShowDataChanged = "KRXMusicStoreShowDataChanged";
constexpr const char* kLNSAccountsChangedNotification = "LNSAccountsChangedNotification";
constexpr const char* kDMAPContentType = "application/x-dmap-tagged";

constexpr uint32_t kCloudClientType = 32;
constexpr uint32_t kRadioClientType = 64;
// 0 is left free: _queryTypeForServerRequestContainerID returns it for a request that has no data
// query.
constexpr int32_t kQueryTypeItems = 1, kQueryTypeAlbums = 2, kQueryTypeArtists = 3, kQueryTypePlaylists = 4,
                  kQueryTypeGenres = 5, kQueryTypeComposers = 6;

SharedHandlerSlot<KRXServerDAAPRequestHandler>& slot() {
    // Allocated once and not deleted, so the slot outlives static destruction and a late call at
    // exit still finds it.
    static auto* s = new SharedHandlerSlot<KRXServerDAAPRequestHandler>;
    return *s;
}

// The sharing server starts at revision 2; the counter starts there too.
std::atomic<uint32_t> gLibraryRevision{2};

// The request a query carries, kept alive by the reference that travels in the query, with
// the key and revisions its answer is kept under (no key: not kept).
class RequestHolder final : public pf::Object {
public:
    explicit RequestHolder(KRXServerRequestReference reference) : reference(std::move(reference)) {}
    KRXServerRequestReference reference;
    std::string readyKey;
    KRXServerDAAPReadyAnswers::Revisions readRevisions;

private:
    // Private, so a holder cannot live on the stack or be deleted directly; it ends through its
    // reference count.
    ~RequestHolder() override = default;
};

// The query owns the holder and the holder owns the request's reference, so the request lives as
// long as the query carries it. The default key is empty, which makes keep() pass the answer over.
void attachRequest(KRXDataQuery* query, KRXServerRequestReference reference, std::string readyKey = {},
                   KRXServerDAAPReadyAnswers::Revisions revisions = {}) {
    auto holder = pf::make<RequestHolder>(std::move(reference));
    holder->readyKey = std::move(readyKey);
    holder->readRevisions = std::move(revisions);
    query->setObjectForKey(pf::Value(holder), kDAAPServerRequestKey);
}

// Takes the request (and its reference) out of the query, so it is answered only once.
pf::Ref<RequestHolder> detachHolder(KRXDataQuery* query) {
    auto holder = query->objectForKey(kDAAPServerRequestKey).objectValueAs<RequestHolder>();
    if (holder) query->setObjectForKey(pf::Value(), kDAAPServerRequestKey);
    return holder;
}

// For paths that answer without a reply worth keeping: the key and revisions go away with the
// holder. A query whose request was already taken gives an empty reference, which callers test
// before they respond.
KRXServerRequestReference detachRequest(KRXDataQuery* query) {
    auto holder = detachHolder(query);
    return holder ? std::move(holder->reference) : KRXServerRequestReference();
}

AppContext* libraryContext() {
    // Answering never makes a media core context of its own.
    VQLumoraContext* handle = VQLumoraContext::existingInstance();
    return handle ? handle->context() : nullptr;
}

// Each answer given directly in this file passes through here, so the fixed arguments of the
// server call stand in one place. The context is null while no VQLumoraContext exists.
void respond(KRXServerRequest* request, int32_t status, const pf::Value& body = {}, const pf::Value& mimeType = {}) {
    LMServerRequestRespond(libraryContext(), request, status, pf::Value(), body, mimeType, true, false, 0);
}

void respondWithReply(KRXServerRequest* request, const pf::Ref<KRXDMAPResponse>& reply) {
    const std::string& type = reply->contentType();
    // A reply without a content type passes a null value, not an empty string.
    respond(request, reply->httpStatusCode(), reply->responseBodyValue(),
            type.empty() ? pf::Value() : pf::Value(type));
}

// A plain function, because the query stores a function pointer. The handler is looked up on
// completion, so a shared instance set in the meantime is the one that gets the query.
void queryCompleted(KRXDataQuery* query, void* context) {
    KRXServerDAAPRequestHandler::sharedInstance()->handleCompletedQueryContext(query, context);
}

// No queue and no handler are passed: queries sent this way must already carry queryCompleted as
// their completion function, or nobody would answer the request.
void submit(const pf::Ref<KRXDataClient>& client, const pf::Ref<KRXDataQuery>& query) {
    client->submitDataQueryPriorityWithCompletionQueueCompletionHandler(query, 1, nullptr, nullptr);
}

// The prefix keeps text and numbers apart: the text "12" gives h:12 and the number 12 gives i:12,
// so two such stations do not share an entry in the maps.
std::string stationKey(const pf::Value& id) {
    if (id.isString()) return "h:" + id.stringValue();
    return "i:" + std::to_string(id.intValue());
}

// A value that holds no data object gives null, the same as a missing property, so callers need
// one test for both.
pf::Value stationValue(const pf::Value& station, const char* property) {
    auto object = station.objectValueAs<KRXDataObject>();
    return object ? object->valueForProperty(property) : pf::Value();
}

}  // namespace

pf::Ref<KRXServerDAAPRequestHandler> KRXServerDAAPRequestHandler::sharedInstance() { return slot().get(); }

void KRXServerDAAPRequestHandler::setSharedInstance(pf::Ref<KRXServerDAAPRequestHandler> handler) {
    slot().set(std::move(handler));
}

// Static and atomic, so the number can be read without a handler and from any thread.
uint32_t KRXServerDAAPRequestHandler::libraryRevision() { return gLibraryRevision.load(); }

KRXServerDAAPRequestHandler::KRXServerDAAPRequestHandler()
    : _artworkRequestManager(pf::make<KRXServerArtworkRequestManager>()) {
    auto center = pf::NotificationCenter::defaultCenter();
    auto cloud = KRXCloudDataClient::cloudDataClient();
    auto radio = KRXRadioDataClient::radioDataClient();
    // A null object registers for any sender. Where the sender matters the method has to check it,
    // as _dataClientConnectionHandler does.
    center->addObserverSelectorNameObject(this, &KRXServerDAAPRequestHandler::_musicStoreShowDataChanged,
                                          kMusicStoreShowDataChanged, nullptr);
    // Registered with this handler as the sender, so it reacts to the notification that
    // _musicStoreShowDataChanged posts in the handler's own name.
    center->addObserverSelectorNameObject(this, &KRXServerDAAPRequestHandler::_bookmarkServiceRequiresSync,
                                          kBookmarkServiceRequiresSyncNotification, this);
    center->addObserverSelectorNameObject(this, &KRXServerDAAPRequestHandler::_bookmarkServiceUpdated,
                                          KRXBookmarkServiceUpdatedNotification,
                                          KRXBookmarkService::sharedInstance().get());
    center->addObserverSelectorNameObject(this, &KRXServerDAAPRequestHandler::_cloudDBDataUpdated,
                                          kKRXDataClientDataUpdateNotification, cloud.get());
    center->addObserverSelectorNameObject(this, &KRXServerDAAPRequestHandler::_cloudDBDataUpdated,
                                          kKRXCloudDBUpdateNotification, cloud.get());
    // A changed item of the library changes its listings, announced as a new revision or not.
    center->addObserverSelectorNameObject(this, &KRXServerDAAPRequestHandler::_cloudItemUpdated,
                                          kKRXDataItemUpdatedNotification, cloud.get());
    center->addObserverSelectorNameObject(this, &KRXServerDAAPRequestHandler::_radioDBDataUpdated,
                                          kKRXDataClientDataUpdateNotification, radio.get());
    center->addObserverSelectorNameObject(this, &KRXServerDAAPRequestHandler::_dataClientConnectionHandler,
                                          kKRXDataClientStatusDidChangeNotification, nullptr);
    center->addObserverSelectorNameObject(this, &KRXServerDAAPRequestHandler::_lanshareServersChangedHandler,
                                          kKRXDataServerStatusDidChangeNotification, nullptr);
    center->addObserverSelectorNameObject(this, &KRXServerDAAPRequestHandler::_lanshareServersChanged,
                                          kLNSAccountsChangedNotification, nullptr);
}

KRXServerDAAPRequestHandler::~KRXServerDAAPRequestHandler() {
    // Unregistered first, so that no notification arrives while the pending queries are being
    // answered and the members go away.
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    // Whatever still waits for a client is answered rather than left on its connection.
    auto pending = std::move(_pendingQueries);
    for (auto& [identifier, queries] : pending)
        for (auto& query : queries)
            if (auto reference = detachRequest(query.get())) respond(reference.get(), 404);
}

// ---- Validation and data clients

bool KRXServerDAAPRequestHandler::_isValidServerRequest(KRXServerRequest* request) {
    int32_t kind = LMServerRequestGetKind(request);
    // Kinds 50 and 151 pass with any database number. For the others the pair decides: kind 153 is
    // accepted in databases 1 and 3, but in database 2 it ends in 404.
    if (kind == 50 || kind == 151) return true;
    switch (LMServerRequestGetDatabaseID(request)) {
    case 1: return (kind >= 152 && kind <= 156) || kind == 250;
    case 2: return kind == 154 || kind == 250;
    case 3: return kind == 153 || kind == 154 || kind == 156 || kind == 250;
    default: return false;
    }
}

// Databases 1 and 3 share the cloud client; what sets 3 apart is the rental filter put on its
// queries. Any number outside 1 to 3 gives null, which handleDAAPRequest turns into status 0.
pf::Ref<KRXDataClient> KRXServerDAAPRequestHandler::_dataClientForServerRequest(KRXServerRequest* request) {
    switch (LMServerRequestGetDatabaseID(request)) {
    case 1:
    case 3: return KRXCloudDataClient::cloudDataClient();
    case 2: return KRXRadioDataClient::radioDataClient();
    default: return nullptr;
    }
}

// ---- Requests

void KRXServerDAAPRequestHandler::handleDAAPRequest(KRXServerRequest* request) {
    // Holds the handler until the call returns, even if the shared slot lets go of it meanwhile.
    pf::Ref<KRXServerDAAPRequestHandler> protectedThis(this);
    // Holds the request during this call. Paths that answer at once let it end on return; paths
    // that wait move it into the query, which from then on is what keeps the request alive.
    KRXServerRequestReference reference(request);
    int32_t kind = LMServerRequestGetKind(request);
    uint64_t database = LMServerRequestGetDatabaseID(request);
    pf::Ref<KRXDataClient> client = _dataClientForServerRequest(request);
    // Read once, before anything below can start a connection, so the whole call acts on one
    // state: 1 is connecting, 2 is connected.
    int32_t status = client ? client->status() : 0;

    if (!_isValidServerRequest(request)) return respond(request, 404);

    bool refused = false;
    // Built before the client's state or the kept answers are looked at, so criteria that cannot
    // be translated get their 400 even while the client is still connecting.
    pf::Ref<KRXDataQuery> query = _queryForServerRequest(request, &refused);
    // Criteria without a faithful translation would answer with other items than were asked for.
    if (refused) return respond(request, 400);
    if (query) {
        if (status == 1) {
            // Parked without a key: revisions read now could differ from those at the later
            // submission, so the answer to a parked query is not kept.
            attachRequest(query.get(), std::move(reference));
            _addPendingQueryDataClient(query, client);
        } else if (status == 2) {
            // An answer read from this very library at these revisions is given again at once.
            std::string key = KRXServerDAAPReadyAnswers::keyForRequest(request);
            // Read before the query runs. If a revision moves while it runs, the answer is filed
            // under the old set, and the next lookup with the new set drops it.
            KRXServerDAAPReadyAnswers::Revisions revisions = _currentRevisions(client);
            if (auto ready = _readyAnswers.find(key, revisions)) return respondWithReply(request, ready);
            // The reference must be in the query before it is submitted, because the completion
            // answers nothing when it finds no holder.
            attachRequest(query.get(), std::move(reference), std::move(key), std::move(revisions));
            submit(client, query);
        } else {
            // Neither connecting nor connected: nothing would submit the query later, so the
            // request is answered now instead of being parked.
            respond(request, 404);
        }
        return;
    }
    // This pair has no query type and so arrives here. Its one playlist is fixed, so the reply
    // does not depend on the cloud client's state.
    if (kind == 154 && database == 3) return respondWithReply(request, _dmapResponseForRentalDatabasePlaylistsRequest());
    if (kind == 151) return respondWithReply(request, pf::make<KRXDatabasesResponse>());
    if (kind == 50) {
        pf::Value version = LMServerRequestGetClientSharingVersion(request);
        std::optional<std::string> clientVersion;
        if (version.isString()) clientVersion = version.stringValue();
        auto reply = pf::make<KRXServerInfoResponse>(clientVersion, (1u << 16) | 5u);
        auto cloud = KRXCloudDataClient::cloudDataClient();
        // The reply does not wait for the clients. Connecting begins here so that the requests
        // that follow can find a client at status 1 or 2 and be parked or submitted rather than
        // refused. Statuses 1 and 2 are left alone, so a connection under way is not started
        // twice.
        if (cloud->status() != 1 && cloud->status() != 2 && cloud->isFennickEnabled()) cloud->connect();
        auto radio = KRXRadioDataClient::radioDataClient();
        if (radio->status() != 1 && radio->status() != 2) radio->connect();
        return respondWithReply(request, reply);
    }
    if (kind == 250 && status == 2) {
        // 0 means the answer comes later, from the query's completion or the artwork manager, and
        // answering here as well would be a second answer. Artwork is not parked: with a client
        // that is still connecting the request falls through to the 404 below.
        int32_t artworkStatus = _handleArtworkRequestDataClient(request, client);
        if (artworkStatus != 0) respond(request, artworkStatus);
        return;
    }
    respond(request, 404);
}

// Maps the kind to a query type, with the browse or group type as a second choice: kind 152 with
// browse type 4 gives genres, kind 155 with group type 2 gives albums. 0 means no data query, and
// handleDAAPRequest then tries the fixed replies and artwork.
int32_t KRXServerDAAPRequestHandler::_queryTypeForServerRequestContainerID(KRXServerRequest* request,
                                                                         uint64_t* containerID) {
    switch (LMServerRequestGetKind(request)) {
    case 152:
        switch (LMServerRequestGetBrowseType(request)) {
        case 3: return kQueryTypeComposers;
        case 4: return kQueryTypeGenres;
        default: return 0;
        }
    case 153: return kQueryTypeItems;
    case 154: return LMServerRequestGetDatabaseID(request) == 3 ? 0 : kQueryTypePlaylists;
    case 155:
        switch (LMServerRequestGetGroupType(request)) {
        case 1: return kQueryTypeArtists;
        case 2: return kQueryTypeAlbums;
        default: return 0;
        }
    case 156:
        // Written for kind 156 alone. The caller starts it at 0 and reads 0 as "no container", so
        // the other kinds get no playlist filter.
        if (containerID) *containerID = LMServerRequestGetContainerID(request);
        return kQueryTypeItems;
    default: return 0;
    }
}

// The criteria are translated for the query's own type, so the query must have its type before
// this runs.
bool KRXServerDAAPRequestHandler::_addFiltersToQueryServerRequest(KRXDataQuery* query, KRXServerRequest* request) {
    bool present = false;
    SearchCriteriaList* criteria = LMServerRequestGetQueryCriteria(request, &present);
    if (!criteria || SearchCriteriaListBeginAccess(criteria) != 0) return true;
    auto filters = krxFiltersForCriteriaList(criteria, query->queryType());
    (void)SearchCriteriaListEndAccess(criteria);  // the access opened above always closes
    // Nothing has been added to the query at this point, so a refused list leaves no partial set
    // of filters behind.
    if (!filters) return false;
    for (auto& filter : *filters) query->addDataQueryFilter(filter);
    return true;
}

// Null has two meanings. With refused untouched the request simply has no data query; with refused
// set its criteria could not be expressed. The caller must test refused first, or such a request
// would go on to the fixed replies.
pf::Ref<KRXDataQuery> KRXServerDAAPRequestHandler::_queryForServerRequest(KRXServerRequest* request, bool* refused) {
    uint64_t containerID = 0;
    int32_t type = _queryTypeForServerRequestContainerID(request, &containerID);
    if (type == 0) return nullptr;
    auto query = pf::make<KRXDataQuery>(type);
    // This is the way back to the waiting request: submit() passes no handler of its own.
    query->setCompletionFnContext(&queryCompleted, nullptr);
    query->setObjectForKey(pf::Value(true), kDaapQueryKey);
    if (!_addFiltersToQueryServerRequest(query.get(), request)) {
        *refused = true;
        return nullptr;
    }
    // Genre and composer lists carry names only. The metadata keys and the sort type are passed
    // over for them, while criteria, sort headers and the index range still apply.
    if (type == kQueryTypeGenres || type == kQueryTypeComposers) {
        query->addProperty(kKRXDataPropertyName);
    } else {
        // Database 3 is read through the same client as database 1, so without this filter its
        // listings would hold the items of database 1 as well.
        if (type == kQueryTypeItems && LMServerRequestGetDatabaseID(request) == 3)
            query->addDataQueryFilter(KRXDataQueryFilter::filterWithPropertyOpValue(kKRXDataPropertyIsRental, 0, true));
        if (type == kQueryTypePlaylists)
            query->setObjectForKey(pf::Value(GXLocalizedString("MerrowMixes")), kMerrowMixesPlaylistNameKey);
        pf::Value names = LMServerRequestGetMetadataKeys(request);
        if (names.isArray())
            for (const auto& name : names.arrayValue()) {
                if (!name.isString()) continue;
                const char* property = _krxPropertyForDAAPProperty(name.stringValue());
                // A name without a matching property is left out rather than failing the request,
                // so a client may ask for more than can be given.
                if (!property) continue;
                // Artists are not asked for their album count.
                if (type == kQueryTypeArtists && std::string_view(property) == kKRXDataPropertyCollectionCollectionCount)
                    continue;
                query->addProperty(property);
            }
        // A sort type without a grouping sets neither property nor direction. Direction 0 is used
        // for descending, 1 otherwise.
        if (const char* grouping = krxSortStringForDAAPSortType(LMServerRequestGetSortType(request))) {
            query->setGroupingProperty(grouping);
            query->setGroupingDirection(LMServerRequestGetSortDescending(request) ? 0 : 1);
        }
    }
    if (LMServerRequestGetIncludeSortHeaders(request)) query->setObjectForKey(pf::Value(true), kIncludeSortHeadersKey);
    if (containerID != 0)
        query->addDataQueryFilter(
            KRXDataQueryFilter::filterWithPropertyOpValue(kKRXDataPropertyPlaylistID, 0, pf::Value(containerID)));

    // Both ends are included: "index=0-9" is ten items, "index=5" one, an open range ("index=0-",
    // "index=5-") runs to the last match, and an end below its start asks for nothing.
    int32_t start = LMServerRequestGetIndexStart(request);
    int32_t end = LMServerRequestGetIndexEnd(request);
    // A negative start sets no range, so the whole result is asked for.
    if (start >= 0) {
        // "index=5-" gets the length UINT64_MAX - 5, so start plus length ends exactly at
        // UINT64_MAX and does not wrap. For "index=5-9" the difference 4 is widened to 64 bits
        // before 1 is added, giving 5, so an end of INT32_MAX does not overflow. "index=7-3" takes
        // the last branch.
        if (request->indexRangeIsOpen())
            query->setRange(KRXDataQueryMakeRange(uint64_t(start), UINT64_MAX - uint64_t(start)));
        else if (end >= start)
            query->setRange(KRXDataQueryMakeRange(uint64_t(start), uint64_t(end - start) + 1));
        else  // a length of 0 would mean every result; a slice past the end is none
            query->setRange(KRXDataQueryMakeRange(UINT64_MAX - 1, 1));
    }
    return query;
}

// ---- Completions

void KRXServerDAAPRequestHandler::handleCompletedQueryContext(KRXDataQuery* query, void*) {
    // Keeps the query alive while its holder and results are read, and across the hop to the main
    // thread.
    pf::Ref<KRXDataQuery> protectedQuery(query);
    if (!KRXIsMainThread()) {
        // State lives on the main thread; the answer is given from there.
        pf::Ref<KRXServerDAAPRequestHandler> self(this);
        pf::RunLoop::performOnMainThread([self, protectedQuery] { self->handleCompletedQueryContext(protectedQuery.get(), nullptr); });
        return;
    }
    // Taking the holder out is what makes the answer single: a second completion of the same query
    // finds none and ends here.
    auto holder = detachHolder(query);
    if (!holder || !holder->reference) return;
    // Moved into a local, so the request stays valid until one of the answers below is given and
    // is let go on return.
    KRXServerRequestReference reference = std::move(holder->reference);
    auto reply = _dmapResponseForCompletedQueryServerRequest(query, reference.get());
    if (reply) {
        // No test is needed before this call: keep() itself turns away an empty key and a status
        // other than 200. Radio requests have an empty key, so their replies are not kept.
        _readyAnswers.keep(holder->readyKey, holder->readRevisions, reply);
        respondWithReply(reference.get(), reply);
    } else {
        // Without a reply the request is still answered, or the client would go on waiting.
        respond(reference.get(), 204);
    }
}

pf::Ref<KRXDMAPResponse> KRXServerDAAPRequestHandler::_dmapResponseForCompletedQueryServerRequest(
    KRXDataQuery* query, KRXServerRequest* request) {
    switch (LMServerRequestGetDatabaseID(request)) {
    case 1:
    case 3: return _dmapResponseForCompletedCloudQuery(query);
    case 2: return _dmapResponseForCompletedRadioQuery(query);
    default: return nullptr;
    }
}

pf::Ref<KRXDMAPResponse> KRXServerDAAPRequestHandler::_dmapResponseForCompletedCloudQuery(KRXDataQuery* query) {
    // The cloud query hands back a finished reply as its single result, not a list of items. A
    // status other than 4, no result or two results give null, which the caller turns into 204.
    if (query->status() != 4) return nullptr;
    pf::Value results = query->results();
    if (!results.isArray() || results.arrayValue().size() != 1) return nullptr;
    return results[0].objectValueAs<KRXDMAPResponse>();
}

pf::Ref<KRXDMAPResponse> KRXServerDAAPRequestHandler::_dmapResponseForRentalDatabasePlaylistsRequest() {
    auto buffer = pf::make<KRXDMAPBuffer>();
    // addHeader opens a container and returns its offset; updateHeaderAtOffset closes it once its
    // contents are complete. The inner ones must close first: mlit, then mlcl, then the two counts
    // go into aply alone, and aply closes last. Both counts are 1 because exactly one mlit was
    // written.
    size_t aply = buffer->addHeader("aply");
    buffer->addInt32DataToAdd("mstt", 200);
    size_t mlcl = buffer->addHeader("mlcl");
    size_t mlit = buffer->addHeader("mlit");
    buffer->addInt64DataToAdd("miid", 1);
    buffer->addInt64DataToAdd("mper", 1);
    buffer->addInt8DataToAdd("abpl", 1);
    bool closed = buffer->updateHeaderAtOffset(mlit) && buffer->updateHeaderAtOffset(mlcl);
    buffer->addInt32DataToAdd("mtco", 1);
    buffer->addInt32DataToAdd("mrco", 1);
    closed = closed && buffer->updateHeaderAtOffset(aply);
    PF_CHECK(closed);
    return pf::make<KRXDMAPResponse>(buffer->bufferData(), 200, kDMAPContentType);
}

// ---- Artwork

int32_t KRXServerDAAPRequestHandler::_handleArtworkRequestDataClient(KRXServerRequest* request,
                                                                     const pf::Ref<KRXDataClient>& client) {
    int32_t type = kQueryTypeItems;
    uint64_t id = 0;
    // The group type decides first, then the container, then the item: group type 2 together with
    // a container ID asks for an album's artwork. No query has been submitted yet, so an unknown
    // group type can return 404 and leave the answer to the caller.
    if (uint8_t groupType = LMServerRequestGetGroupType(request)) {
        if (groupType == 1)
            type = kQueryTypeArtists;
        else if (groupType == 2)
            type = kQueryTypeAlbums;
        else
            return 404;
        id = LMServerRequestGetGroupID(request);
    } else if (uint64_t container = LMServerRequestGetContainerID(request)) {
        type = kQueryTypePlaylists;
        id = container;
    } else {
        id = LMServerRequestGetItemID(request);
    }
    auto query = pf::make<KRXDataQuery>(type);
    // Held through a shared pointer because the lambda below is not mutable: its copy of the
    // pointer is const, but the reference behind it can still be reset.
    auto reference = std::make_shared<KRXServerRequestReference>(request);
    // Only a cloud query is narrowed to the one object. For radio the ID is a container number
    // handed out by this handler, so the query stays unfiltered and the station is picked from the
    // results afterwards.
    if (client->clientType() == kCloudClientType) {
        query->addDataQueryFilter(KRXDataQueryFilter::filterWithPropertyOpValue(kKRXDataPropertyID, 0, pf::Value(id)));
        if (LMServerRequestGetDatabaseID(request) == 3)
            query->addDataQueryFilter(KRXDataQueryFilter::filterWithPropertyOpValue(kKRXDataPropertyIsRental, 0, true));
    }
    query->addProperty(kKRXDataPropertyName);
    query->addProperty(kKRXDataPropertyArtworkIdentifier);
    if (type == kQueryTypePlaylists) {
        query->addProperty(kKRXDataPropertyPlaylistKind);
        query->addProperty(kKRXDataPropertyMerrowMixArtists);
    }
    // Weak, so a running artwork query does not keep the handler alive. If the handler is gone on
    // completion, the request gets 404.
    pf::Weak<KRXServerDAAPRequestHandler> weakThis(this);
    // Copied out so that the lambda does not hold the client, which in turn holds the lambda.
    uint32_t clientType = client->clientType();
    // The client keeps the handler only until it has run, so the query it holds goes with it.
    client->submitDataQueryPriorityWithCompletionQueueCompletionHandler(
        query, 1, pf::DispatchQueue::main(), [weakThis, finished = query, reference, clientType, type, id] {
            auto self = weakThis.strongRef();
            int32_t status = 0;
            pf::Ref<KRXDataObject> object;
            if (!self || finished->error()) {
                status = 404;
            } else {
                pf::Value results = finished->results();
                // Radio results are lists of stations, searched by container number. For any type
                // but playlists the object stays null, so radio artwork exists for containers
                // alone.
                if (clientType == kRadioClientType) {
                    if (type == kQueryTypePlaylists)
                        object = self->radioStationFromPlaylistsQueryResultsDaapContainerID(results, id)
                                     .objectValueAs<KRXDataObject>();
                } else if (results.isArray() && results.arrayValue().size() == 1) {
                    // With the ID filter one object is expected; with none or several the object
                    // stays null and the request ends in 404.
                    object = results[0].objectValueAs<KRXDataObject>();
                }
                // A missing object and an object without an image proxy meet here, so both end in
                // the same 404.
                auto proxy = object ? GXKRXDataImageProxy::imageProxyWithMediaObject(object) : nullptr;
                if (proxy)
                    self->_artworkRequestManager->startArtworkRequestForImageProxyWithServerRequest(
                        pf::IRef<GXImageProxy>(proxy), reference->get());
                else
                    status = 404;
            }
            // Status 0 means that the artwork manager now has the request, so a response here
            // would be a second one.
            if (status) respond(reference->get(), status);
            // Lets go of the request now, even if the lambda itself is kept a little longer. It
            // must come after the manager was given the request and after any response.
            reference->reset();
        });
    return 0;
}

// ---- Pending queries and library changes

void KRXServerDAAPRequestHandler::_addPendingQueryDataClient(const pf::Ref<KRXDataQuery>& query,
                                                             const pf::Ref<KRXDataClient>& client) {
    // Kept by client identifier, so a status change of the cloud client does not release queries
    // that wait for radio. Appending keeps them in the order they arrived.
    _pendingQueries[client->identifier()].push_back(query);
}

void KRXServerDAAPRequestHandler::_serverUpdated() {
    // The server holds each "update" with the revision the client knows and answers only a
    // different one; starting above its own revision makes the first change reach every client.
    uint32_t current = LMServerGetDatabaseRevision(libraryContext());
    // Above both numbers: with the counter at 2 and the server at 5 the next revision is 6; with
    // the counter at 7 and the server at 5 it is 8.
    uint32_t next = std::max(gLibraryRevision.load(), current) + 1;
    // Stored before the server is told, so whatever runs because of the notice already reads the
    // new number. The new number also differs from the one kept answers were read at, so the next
    // lookup drops them.
    gLibraryRevision.store(next);
    (void)LMServerNotifyDatabaseChanged(libraryContext(), next);  // without a server nobody waits
}

KRXServerDAAPReadyAnswers::Revisions KRXServerDAAPRequestHandler::_currentRevisions(
    const pf::Ref<KRXDataClient>& client) {
    KRXServerDAAPReadyAnswers::Revisions now;
    now.server = LMServerGetDatabaseRevision(libraryContext());
    now.announced = gLibraryRevision.load();
    // A client of another type, or one without a library, leaves the library null. Then find()
    // gives nothing and keep() stores nothing, so such answers are always read afresh.
    if (auto* held = dynamic_cast<KRXLibraryDataClient*>(client.get())) {
        now.library = held->library();
        if (now.library) now.libraryRevision = now.library->revision();
    }
    return now;
}

void KRXServerDAAPRequestHandler::_dataClientConnectionHandler(pf::Notification* notification) {
    auto* sender = notification->object();
    auto cloud = KRXCloudDataClient::cloudDataClient();
    auto radio = KRXRadioDataClient::radioDataClient();
    pf::Ref<KRXDataClient> client;
    // The observer is registered for any sender, so changes of other clients are sorted out here
    // and do not raise the revision.
    if (sender == cloud.get())
        client = cloud;
    else if (sender == radio.get())
        client = radio;
    else
        return;
    int32_t status = client->status();
    // A status above 3 leaves the parked queries waiting and the revision as it is.
    if (status > 3) return;
    std::vector<pf::Ref<KRXDataQuery>> pending;
    // Status 1 is still connecting, so the queries stay parked. Otherwise the list leaves the map
    // before it is walked, so a submission or answer that leads back into this method cannot hand
    // out the same query twice.
    if (status != 1) {
        auto found = _pendingQueries.find(client->identifier());
        if (found != _pendingQueries.end()) {
            pending = std::move(found->second);
            _pendingQueries.erase(found);
        }
    }
    // Once connected, the parked queries go out in the order they came. With status 0 or 3 each
    // gets its 404 now, as no later step would answer it. With status 1 the list is empty and
    // neither loop does anything.
    if (status == 2) {
        for (auto& query : pending) submit(client, query);
    } else {
        for (auto& query : pending)
            if (auto reference = detachRequest(query.get())) respond(reference.get(), 404);
    }
    _serverUpdated();
}

void KRXServerDAAPRequestHandler::_musicStoreShowDataChanged(pf::Notification*) {
    // Several changes in one pass of the run loop make one synchronisation.
    if (_bookmarkSyncQueued) return;
    _bookmarkSyncQueued = true;
    // Weak, so the queued block does not keep the handler alive; without a handler the
    // synchronisation is dropped.
    pf::Weak<KRXServerDAAPRequestHandler> weakThis(this);
    pf::DispatchQueue::main()->async([weakThis] {
        auto self = weakThis.strongRef();
        if (!self) return;
        // Cleared before posting, so a change that arrives during the synchronisation queues
        // another one instead of being lost.
        self->_bookmarkSyncQueued = false;
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kBookmarkServiceRequiresSyncNotification,
                                                                            self.get());
    });
}

void KRXServerDAAPRequestHandler::_bookmarkServiceRequiresSync(pf::Notification*) {
    KRXBookmarkService::sharedInstance()->synchronizeWithCompletion();
}

void KRXServerDAAPRequestHandler::_bookmarkServiceUpdated(pf::Notification*) { _serverUpdated(); }
void KRXServerDAAPRequestHandler::_cloudDBDataUpdated(pf::Notification*) { _serverUpdated(); }
// Drops the kept replies without raising the revision, so this notice alone does not wake clients
// that wait for an update.
void KRXServerDAAPRequestHandler::_cloudItemUpdated(pf::Notification*) { _readyAnswers.clear(); }
void KRXServerDAAPRequestHandler::_radioDBDataUpdated(pf::Notification*) { _serverUpdated(); }

void KRXServerDAAPRequestHandler::_lanshareServersChangedHandler(pf::Notification* notification) {
    // A sender of another type gives null and is passed over. Only server type 2 with status 0 or
    // 1 counts: a change to status 2, for example, does nothing here. Null can be passed on
    // because _lanshareServersChanged does not read its argument.
    auto* server = dynamic_cast<KRXDataServer*>(notification->object());
    if (server && server->serverType() == 2 && (server->serverStatus() == 0 || server->serverStatus() == 1))
        _lanshareServersChanged(nullptr);
}

void KRXServerDAAPRequestHandler::_lanshareServersChanged(pf::Notification*) {
    (void)LMServerNotifyLanshareServersChanged(libraryContext());  // without a server nobody waits
    // Besides the server list notice the library revision goes up, so kept replies are read again
    // after such a change.
    _serverUpdated();
}

// ---- Radio stations as containers

pf::Value KRXServerDAAPRequestHandler::_radioStationID(const pf::Value& station) {
    // The ID goes before the hash. A station with neither gives null and gets no container number.
    pf::Value id = stationValue(station, kKRXDataPropertyID);
    if (!id.isNull()) return id;
    return stationValue(station, kKRXDataPropertyStationHash);
}

// The missing ID is the whole test: such a station is known by its hash, if at all.
bool KRXServerDAAPRequestHandler::_isStoreRadioStation(const pf::Value& station) {
    return stationValue(station, kKRXDataPropertyID).isNull();
}

// The way back from a number a client sends to the station it was given for. Null for a number
// that was not handed out, or whose station has since left the lists.
pf::Value KRXServerDAAPRequestHandler::_radioStationIDForContainer(uint64_t containerID) {
    auto found = _radioStationIDs.find(containerID);
    return found == _radioStationIDs.end() ? pf::Value() : found->second;
}

pf::Value KRXServerDAAPRequestHandler::radioStationWithStationID(const pf::Value& stations, const pf::Value& stationID) {
    if (!stations.isArray() || stationID.isNull()) return {};
    // Compared by key, so the text "12" does not match the number 12. The first match in the list
    // wins.
    std::string key = stationKey(stationID);
    for (const auto& station : stations.arrayValue()) {
        pf::Value id = _radioStationID(station);
        if (!id.isNull() && stationKey(id) == key) return station;
    }
    return {};
}

pf::Value KRXServerDAAPRequestHandler::radioStationFromPlaylistsQueryResultsDaapContainerID(const pf::Value& results,
                                                                                             uint64_t containerID) {
    // Both lists are read below, so a result with fewer than two entries gives no station.
    if (!results.isArray() || results.arrayValue().size() < 2) return {};
    // Numbers exist only once a playlists answer has been built, so a container asked for before
    // that gives null and its artwork request ends in 404.
    pf::Value id = _radioStationIDForContainer(containerID);
    if (id.isNull()) return {};
    pf::Value station = radioStationWithStationID(results[0], id);
    return station.isNull() ? radioStationWithStationID(results[1], id) : station;
}

// The counter only goes up, so the number of a station that has left is not given to another one.
uint64_t KRXServerDAAPRequestHandler::_newRadioStationDAAPContainerID() { return ++_lastRadioStationDAAPContainerID; }

// 0 stands for "no number", either because the station has no identity or because it has not been
// numbered yet.
uint64_t KRXServerDAAPRequestHandler::_radioStationDAAPContainerID(const pf::Value& station) {
    pf::Value id = _radioStationID(station);
    if (id.isNull()) return 0;
    auto found = _radioStationDAAPContainerIDs.find(stationKey(id));
    return found == _radioStationDAAPContainerIDs.end() ? 0 : found->second;
}

// Brings the two maps, each the reverse of the other, in line with the newest lists. If A and B
// hold 1 and 2 and the next answer lists B and C, then A and its number go, B keeps 2 and C gets
// 3. The results must hold at least two entries, which the caller checks, because both are read
// here.
void KRXServerDAAPRequestHandler::_updateRadioStationIDs(const pf::Value& results) {
    // New stations in the order the answer lists them, each once.
    std::vector<std::pair<std::string, pf::Value>> listed;
    for (size_t array = 0; array < 2; ++array) {
        if (!results[array].isArray()) continue;
        for (const auto& station : results[array].arrayValue()) {
            pf::Value id = _radioStationID(station);
            if (id.isNull()) continue;
            std::string key = stationKey(id);
            // A station found in both lists is entered once, so it gets a single number.
            if (std::none_of(listed.begin(), listed.end(), [&](const auto& entry) { return entry.first == key; }))
                listed.emplace_back(key, id);
        }
    }
    // A copy is walked because the loop erases from the real map, which would invalidate the
    // iterator; the key passed to erase also stays valid this way.
    auto known = _radioStationDAAPContainerIDs;
    for (const auto& [key, number] : known) {
        auto still = std::find_if(listed.begin(), listed.end(), [&](const auto& entry) { return entry.first == key; });
        if (still != listed.end()) {
            // Already numbered: it leaves the list, so the last loop numbers new stations only and
            // a number that clients hold stays the same.
            listed.erase(still);
        } else {
            _radioStationIDs.erase(number);
            _radioStationDAAPContainerIDs.erase(key);
        }
    }
    // Both maps are written together; an entry in one alone would break the lookup in the other
    // direction.
    for (const auto& [key, id] : listed) {
        uint64_t number = _newRadioStationDAAPContainerID();
        _radioStationDAAPContainerIDs[key] = number;
        _radioStationIDs[number] = id;
    }
}

// Needs _updateRadioStationIDs to have run on the same results. A station without a number is
// neither written nor counted, so the returned count equals the number of mlit entries added.
int32_t KRXServerDAAPRequestHandler::_addRadioStationsToDMAPBuffer(const pf::Value& stations, KRXDMAPBuffer* buffer) {
    int32_t written = 0;
    if (!stations.isArray()) return 0;
    for (const auto& station : stations.arrayValue()) {
        uint64_t number = _radioStationDAAPContainerID(station);
        if (number == 0) continue;
        size_t mlit = buffer->addHeader("mlit");
        buffer->addInt64DataToAdd("miid", int64_t(number));
        pf::Value name = stationValue(station, kKRXDataPropertyName);
        // A station without a text name is still listed, with an empty one.
        buffer->addStrDataToAdd("minm", name.isString() ? name.stringValue() : std::string());
        // 230 is beyond the range of a signed byte; the cast gives -26, whose byte is still 0xE6.
        buffer->addInt8DataToAdd("aePS", int8_t(230));
        buffer->addInt8DataToAdd("aeRf", _isStoreRadioStation(station) ? 1 : 0);
        // Closed before the next station opens its own, so the entries lie side by side and not
        // inside each other.
        PF_CHECK(buffer->updateHeaderAtOffset(mlit));
        ++written;
    }
    return written;
}

pf::Ref<KRXDMAPResponse> KRXServerDAAPRequestHandler::_dmapResponseForCompletedRadioQuery(KRXDataQuery* query) {
    // Status 3 gives no reply and so 204. Any other status gives a 200 reply, even without station
    // lists: mlcl is then left out and both counts are 0.
    if (query->status() == 3) return nullptr;
    pf::Value results = query->results();
    // With fewer than two lists the numbering is not touched, so stations keep the numbers they
    // had.
    bool listed = results.isArray() && results.arrayValue().size() >= 2;
    auto buffer = pf::make<KRXDMAPBuffer>();
    size_t aply = buffer->addHeader("aply");
    buffer->addInt32DataToAdd("mstt", 200);
    int32_t count = 0;
    if (listed) {
        // Must come before the lists are written, as a new station would otherwise have no number
        // and be skipped.
        _updateRadioStationIDs(results);
        size_t mlcl = buffer->addHeader("mlcl");
        count += _addRadioStationsToDMAPBuffer(results[0], buffer.get());
        count += _addRadioStationsToDMAPBuffer(results[1], buffer.get());
        PF_CHECK(buffer->updateHeaderAtOffset(mlcl));
    }
    // Written after the lists, when the count is known: three stations from the first list and two
    // from the second give 5 in both places.
    buffer->addInt32DataToAdd("mtco", count);
    buffer->addInt32DataToAdd("mrco", count);
    PF_CHECK(buffer->updateHeaderAtOffset(aply));
    return pf::make<KRXDMAPResponse>(buffer->bufferData(), 200, kDMAPContentType);
}
