/*
 * Queues and runs data queries and tracks the connection status, with default steps that connect
 * at once and fail every query. A submitted query is entered in _open and normally in _waiting;
 * startWaitingQueries gives it a slot and posts it to a queue, where runOnWorkQueue passes it on
 * for execution. Each way of ending leads to endQuery, which removes the entry, frees the slot and
 * answers later submitters. _lock guards this bookkeeping, the status and the keyed values, and is
 * released before queries are called or notifications posted.
 */
#include "platform/services/KRXDataClient.h"

#include "platform/base/Format.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataServer.h"
#include "platform/services/KRXKeyedValues.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXMainThread.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

// Later submissions of a query still open, answered when it ends. Kept beside the clients (under
// a client's lock, then this one) rather than in each open query's entry.
struct Resubmission {
    // The two raw pointers serve only to find the entry again; they are compared, not followed.
    const KRXDataClient* client;
    const KRXDataQuery* query;
    pf::Ref<pf::DispatchQueue> queue;
    KRXDataClient::CompletionHandler handler;
};

// Neither the mutex nor the list below is ever deleted, so a client destroyed late during exit can
// still use them.
std::mutex& resubmissionsLock() {
    static auto* lock = new std::mutex;  // lives until exit
    return *lock;
}

std::vector<Resubmission>& resubmissions() {
    static auto* list = new std::vector<Resubmission>;
    return *list;
}

// Hands the matching entries to the caller, so that their handlers are queued after the locks are
// released.
std::vector<Resubmission> takeResubmissions(const KRXDataClient* client, const KRXDataQuery* query) {
    std::lock_guard<std::mutex> guard(resubmissionsLock());
    std::vector<Resubmission> taken;
    std::erase_if(resubmissions(), [&](Resubmission& entry) {
        if (entry.client != client || entry.query != query) return false;
        taken.push_back(std::move(entry));
        return true;
    });
    return taken;
}

}  // namespace

// The queue label and the identifier are built from the member _name, because the parameter has
// been moved from; _name must therefore be declared before both.
KRXDataClient::KRXDataClient(std::string name, uint32_t clientType)
    : _name(std::move(name)),
      _clientType(clientType),
      _workQueue(pf::DispatchQueue::serial("KRXDataClient " + _name)),
      _identifier(_name) {}

KRXDataClient::~KRXDataClient() { failOpenQueries(kKRXDataQueryStatusFailed); }

std::string KRXDataClient::identifier() const {
    std::lock_guard<std::mutex> guard(_lock);
    return _identifier;
}

void KRXDataClient::setIdentifier(std::string identifier) {
    std::lock_guard<std::mutex> guard(_lock);
    _identifier = std::move(identifier);
}

int32_t KRXDataClient::status() const {
    std::lock_guard<std::mutex> guard(_lock);
    return _status;
}

pf::Ref<KRXDataServer> KRXDataClient::dataServer() const { return _dataServer.strongRef(); }

void KRXDataClient::setDataServer(const pf::Ref<KRXDataServer>& server) { _dataServer = server; }

// Posts one notification while the old status still stands and one after the new status is stored;
// setting the same status again posts nothing. The lock is not held during the posts, so an
// observer may call status().
void KRXDataClient::setStatus(int32_t status) {
    int32_t old;
    {
        std::lock_guard<std::mutex> guard(_lock);
        old = _status;
    }
    if (old == status) return;
    // Keeps the client alive to the end, even if an observer lets go of the last other reference.
    pf::Ref<KRXDataClient> protectedThis(this);
    pf::Value info = pf::Value::dictionary({{kKRXDataClientStatusChangeFromInfo, old},
                                            {kKRXDataClientStatusChangeToInfo, status}});
    if (auto server = dataServer()) info.setObjectForKey(server, kKRXDataClientStatusDataServer);
    KRXPostNotificationOnMainThread(kKRXDataClientStatusWillChangeNotification, protectedThis, info);
    {
        std::lock_guard<std::mutex> guard(_lock);
        _status = status;
    }
    KRXPostNotificationOnMainThread(kKRXDataClientStatusDidChangeNotification, protectedThis, info);
}

void KRXDataClient::connect() {
    int32_t current = status();
    if (current == kKRXDataClientStatusConnecting || current == kKRXDataClientStatusConnected) {
        return;
    }
    pf::Ref<KRXDataClient> protectedThis(this);
    if (current == kKRXDataClientStatusUnavailable) {
        connectionCompletedWithStatus(kKRXDataClientStatusFailed);
        return;
    }
    // Set before the connect step, which may finish at once: the default goes straight on to
    // Connected, and the other order would leave the client at Connecting.
    setStatus(kKRXDataClientStatusConnecting);
    concreteDataClientConnect();
}

void KRXDataClient::concreteDataClientConnect() {
    connectionCompletedWithStatus(kKRXDataClientStatusConnected);
}

void KRXDataClient::connectionCompletedWithStatus(int32_t status) { setStatus(status); }

// Open queries, waiting ones included, are ended before the status changes. None of the waiting
// ones is started in a freed slot, because failOpenQueries calls endQuery directly.
void KRXDataClient::disconnect() {
    pf::Ref<KRXDataClient> protectedThis(this);
    concreteDataClientDisconnect();
    failOpenQueries(kKRXDataQueryStatusFailed);
    setStatus(kKRXDataClientStatusNotConnected);
}

void KRXDataClient::concreteDataClientDisconnect() {}

bool KRXDataClient::supportsProperty(const std::string&) const { return false; }

void KRXDataClient::setMaxConcurrentQueryCount(int count) {
    {
        std::lock_guard<std::mutex> guard(_lock);
        // At least one slot remains, since with 0 the waiting queries would never start. Lowering
        // the count stops nothing that runs; it only holds back new starts until enough queries
        // have ended.
        _maxConcurrentQueryCount = std::max(1, count);
    }
    startWaitingQueries();
}

int KRXDataClient::maxConcurrentQueryCount() const {
    std::lock_guard<std::mutex> guard(_lock);
    return _maxConcurrentQueryCount;
}

// True sends the query through the waiting list and a queue. With false it is executed inside the
// submit call, on the submitter's thread, and takes no slot.
bool KRXDataClient::processQueryAsync(KRXDataQuery*) const { return true; }

// False puts the query on the client's serial queue, so by default the execute calls follow one
// another even when several slots are free.
bool KRXDataClient::canProcessQueryConcurrently(KRXDataQuery*) const { return false; }

void KRXDataClient::submitDataQueryPriorityWithCompletionQueueCompletionHandler(
    const pf::Ref<KRXDataQuery>& query, int priority, pf::Ref<pf::DispatchQueue> queue,
    CompletionHandler handler) {
    if (!query) return;
    // A query runs once; submitting it again (here or elsewhere) would complete it twice. The
    // second submitter is still answered, with the outcome (and error) of the one run: at once
    // when it has ended, else when it ends.
    if (query->status() != kKRXDataQueryStatusNew || query->isCompleted()) {
        _KRXLog(3, kKRXSystemLog, "Data query %@ submitted again to %@; it runs only once.", query, _name);
        if (!queue || !handler) return;
        // The client running it (this one or another) answers the later submitter as it ends it.
        if (pf::Ref<KRXDataClient> runner = query->dataClient()) {
            // endQuery removes the entry and collects the resubmissions under this same lock. So
            // either the handler is added in time to be collected, or the entry is already gone
            // and the handler is queued at once below.
            std::lock_guard<std::mutex> guard(runner->_lock);
            if (runner->_open.count(query.get())) {
                std::lock_guard<std::mutex> held(resubmissionsLock());
                resubmissions().push_back({runner.get(), query.get(), std::move(queue), std::move(handler)});
                return;
            }
        }
        queue->async(std::move(handler));
        return;
    }
    pf::Ref<KRXDataClient> protectedThis(this);
    query->setDataClient(protectedThis);
    query->setStatus(kKRXDataQueryStatusSubmitted);

    OpenQuery open{query, std::move(queue), std::move(handler), priority, false};
    if (!processQueryAsync(query.get())) {
        // This function passes the handler on itself, so endQuery must not run it as well.
        // holdsSlot stays false, and the running count is left alone when the query ends.
        open.handedOn = true;
        // Copied first, because `open` is moved into the map before the call that needs them.
        auto runQueue = open.queue;
        auto runHandler = open.handler;
        {
            std::lock_guard<std::mutex> guard(_lock);
            _open[query.get()] = std::move(open);
        }
        query->setStatus(kKRXDataQueryStatusRunning);
        executeQueryWithCompletionQueueCompletionHandler(query, runQueue, runHandler);
        return;
    }
    {
        std::lock_guard<std::mutex> guard(_lock);
        // Higher priorities first; equal ones in the order they came.
        auto at = std::find_if(_waiting.begin(), _waiting.end(), [&](KRXDataQuery* waiting) {
            return _open[waiting].priority < priority;
        });
        // The search stops at the first entry of lower priority: with 5, 3, 3 waiting, a 4 goes in
        // after the 5 and another 3 goes to the end.
        _waiting.insert(at, query.get());
        _open[query.get()] = std::move(open);
    }
    startWaitingQueries();
}

// Fills the free slots from the front of the list: with a limit of 2, one query running and three
// waiting, it takes one and leaves two. It takes the lock itself, so callers must have released
// it.
void KRXDataClient::startWaitingQueries() {
    std::vector<pf::Ref<KRXDataQuery>> starting;
    {
        std::lock_guard<std::mutex> guard(_lock);
        while (_runningQueryCount < _maxConcurrentQueryCount && !_waiting.empty()) {
            KRXDataQuery* next = _waiting.front();
            _waiting.erase(_waiting.begin());
            ++_runningQueryCount;
            // Tells endQuery that this entry has a slot to give back; the count goes down only for
            // such entries.
            _open[next].holdsSlot = true;
            starting.push_back(_open[next].query);
        }
    }
    // The posted block holds the query but not the client, so queued work does not keep a client
    // alive; if the client is gone, the block does nothing.
    pf::Weak<KRXDataClient> weakThis(this);
    for (auto& query : starting) {
        pf::Ref<pf::DispatchQueue> queue =
            canProcessQueryConcurrently(query.get()) ? pf::DispatchQueue::global() : _workQueue;
        queue->async([weakThis, query] {
            if (auto client = weakThis.strongRef()) client->runOnWorkQueue(query.get());
        });
    }
}

void KRXDataClient::runOnWorkQueue(KRXDataQuery* query) {
    pf::Ref<KRXDataQuery> protectedQuery;
    pf::Ref<pf::DispatchQueue> queue;
    CompletionHandler handler;
    {
        std::lock_guard<std::mutex> guard(_lock);
        auto it = _open.find(query);
        if (it == _open.end()) return;  // it ended (cancelled) before its turn came
        // From here on the executing code is responsible for the handler. The flag is set under
        // the lock, so an ending on another thread sees either a query it must answer itself or
        // one already handed on.
        it->second.handedOn = true;
        // Copied out, because the entry can be erased as soon as the lock is released.
        protectedQuery = it->second.query;
        queue = it->second.queue;
        handler = it->second.handler;
    }
    query->setStatus(kKRXDataQueryStatusRunning);
    executeQueryWithCompletionQueueCompletionHandler(protectedQuery, queue, handler);
}

// The default fails the query. An implementation has to end each query, for instance through
// completeQuery, or its entry stays open and its slot stays taken.
void KRXDataClient::executeQueryWithCompletionQueueCompletionHandler(
    const pf::Ref<KRXDataQuery>& query, const pf::Ref<pf::DispatchQueue>& queue,
    const CompletionHandler& handler) {
    completeQuery(query.get(), kKRXDataQueryStatusFailed, queue, handler);
}

// Ends the query before queueing the handler, so the handler finds the query finished. The handler
// is queued even if the query had ended earlier: after a disconnect, this is how a query already
// handed on still gets its answer.
void KRXDataClient::completeQuery(KRXDataQuery* query, int32_t status,
                                  const pf::Ref<pf::DispatchQueue>& queue,
                                  const CompletionHandler& handler) {
    queryCompletedWithStatus(query, status);
    if (queue && handler) queue->async(handler);
}

// Unlike queryCompletedWithStatus, it makes no strong reference to the client, which must not be
// done once destruction has begun.
void KRXDataClient::completeQueryWhileDestroying(KRXDataQuery* query, int32_t status,
                                                const pf::Ref<pf::DispatchQueue>& queue,
                                                const CompletionHandler& handler) {
    if (!query) return;
    // No waiting query is started: the client is going.
    endQuery(query, status);
    if (queue && handler) queue->async(handler);
}

void KRXDataClient::queryCompletedWithStatus(KRXDataQuery* query, int32_t status) {
    if (!query) return;
    // Ending the query may release the last other reference to the client, which is still needed
    // to start the next ones.
    pf::Ref<KRXDataClient> protectedThis(this);
    endQuery(query, status);
    startWaitingQueries();
}

void KRXDataClient::endQuery(KRXDataQuery* query, int32_t status) {
    // The entry in _open may hold the last reference, and the query is still used after that entry
    // is gone.
    pf::Ref<KRXDataQuery> protectedQuery(query);
    // The query shows its end before its slot is free: a query started in that slot must never
    // run beside one that still shows as running.
    const bool finished = query->finishWithStatus(status);
    OpenQuery ended;
    bool wasOpen = false;
    std::vector<Resubmission> again;
    {
        std::lock_guard<std::mutex> guard(_lock);
        auto it = _open.find(query);
        if (it != _open.end()) {
            wasOpen = true;
            // Moved out of the map, so that the query, queue and handler it holds are released
            // after the lock, not under it.
            ended = std::move(it->second);
            _open.erase(it);
            auto waiting = std::find(_waiting.begin(), _waiting.end(), query);
            // A query that ends while still waiting must leave the list too, or
            // startWaitingQueries would later give a slot to an entry that no longer exists.
            if (waiting != _waiting.end()) _waiting.erase(waiting);
            if (ended.holdsSlot) --_runningQueryCount;
            again = takeResubmissions(this, query);
        }
    }
    // Done before the check below, so later submitters are answered even if finishWithStatus
    // returned false.
    for (auto& later : again) later.queue->async(std::move(later.handler));
    if (!finished) return;
    query->scheduleCompletion();
    // A query that never reached executeQuery… has nobody else to run its handler.
    if (wasOpen && !ended.handedOn && ended.queue && ended.handler) ended.queue->async(ended.handler);
}

// Works on a copy of the list, because endQuery takes the lock itself and erases from _open, which
// would upset a loop over the map.
void KRXDataClient::failOpenQueries(int32_t status) {
    std::vector<pf::Ref<KRXDataQuery>> open;
    {
        std::lock_guard<std::mutex> guard(_lock);
        for (auto& [pointer, entry] : _open) open.push_back(entry.query);
    }
    for (auto& query : open) endQuery(query.get(), status);
}

// By default a client offers no images: this answers null, the URL below is empty and cancelling
// does nothing.
pf::Ref<pf::Object> KRXDataClient::imageRequestWithAssetImageIDSizeCropContext(
    const pf::Ref<pf::Object>&, const std::string&, pf::Size, bool, const pf::Ref<pf::Object>&) {
    return nullptr;
}

std::string KRXDataClient::imageURLWithAssetSizeCrop(const pf::Ref<pf::Object>&, pf::Size, bool) {
    return {};
}

void KRXDataClient::cancelImageRequest(const pf::Ref<pf::Object>&) {}

pf::Value KRXDataClient::objectForKey(const std::string& key) const {
    std::lock_guard<std::mutex> guard(_lock);
    return _keyedValues[key];
}

void KRXDataClient::setObjectForKey(pf::Value value, const std::string& key) {
    std::lock_guard<std::mutex> guard(_lock);
    KRXStoreKeyedValue(_keyedValues, std::move(value), key);
}

// The client's type travels with the data, so an observer can tell clients apart from the info
// alone.
void KRXDataClient::postDataUpdate(pf::Value dataInfo) {
    KRXPostNotificationOnMainThread(
        kKRXDataClientDataUpdateNotification, pf::Ref<KRXDataClient>(this),
        pf::Value::dictionary({{kKRXDataClientDataUpdateDataInfo, std::move(dataInfo)},
                               {kKRXDataClientDataUpdateClientType, _clientType}}));
}

std::string KRXDataClient::description() const {
    return pf::format("<KRXDataClient \"%s\" type %u status %d>", _name.c_str(), _clientType,
                      status());
}

// Either sign is enough: the flag among the client's type bits, or a server whose type is exactly
// the photo one. Without a client, or with neither the flag nor a server, the answer is false.
bool KRXDataClientIsDPAPClient(const KRXDataClient* client) {
    if (!client) return false;
    if (client->clientType() & kKRXDataClientTypePhotoApp) return true;
    auto server = client->dataServer();
    return server && server->serverType() == kKRXDataServerTypePhotoApp;
}
