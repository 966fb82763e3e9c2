#pragma once

#include "platform/base/Error.h"
#include "platform/base/Geometry.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "platform/foundation/KeyValueObserving.h"

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace pf {
class DispatchQueue;
}
class KRXDataQuery;
class KRXDataServer;

// A library that answers data queries with items and collections: a shared computer, the cloud
// music library, radio, cloud photos … Subclasses connect in concreteDataClientConnect (ending
// with connectionCompletedWithStatus) and answer in executeQuery…, which ends each query with
// queryCompletedWithStatus and then dispatches the submitter's handler on its queue.
//
// Status: 0 not connected -> connect -> 1 connecting -> 2 connected | 3 failed;
// 4 unavailable (a connect there ends in 3); disconnect -> 0. Each change is announced on the main
// thread with will/did-change notifications.
//
// Queries a client processes asynchronously (the default) wait in priority order and run one at
// a time on the client's serial work queue, with at most maxConcurrentQueryCount of them open
// (handed to executeQuery… and not yet completed) at once.
//
// Subclasses expose their observable state (sync status, the playing station …) through key-value
// observation.
class KRXDataClient : public pf::Object, public pf::KeyValueObserving {
public:
    using CompletionHandler = std::function<void()>;

    KRXDataClient(std::string name, uint32_t clientType);

    const std::string& name() const { return _name; }
    std::string identifier() const;
    void setIdentifier(std::string identifier);
    uint32_t clientType() const { return _clientType; }
    int32_t status() const;
    pf::Ref<KRXDataServer> dataServer() const;

    void connect();
    void disconnect();
    // Ends a connection attempt: 2 connected, 3 failed (or 4 unavailable).
    virtual void connectionCompletedWithStatus(int32_t status);

    virtual bool supportsProperty(const std::string& property) const;
    // Whether the client can group (order) its results by the property.
    virtual bool groupingSupportsProperty(const std::string&) const { return false; }
    // The library behind the client shares photos beside its media.
    virtual bool hasSharedPhotos() const { return false; }

    void setMaxConcurrentQueryCount(int count);
    int maxConcurrentQueryCount() const;

    // YES: executeQuery… runs on the work queue; NO: on the submitting thread before submit returns.
    virtual bool processQueryAsync(KRXDataQuery* query) const;
    // YES: an asynchronous query need not wait for the ones before it on the serial work queue
    // and runs on the shared concurrent queue (still within the maximum of open queries).
    virtual bool canProcessQueryConcurrently(KRXDataQuery* query) const;
    // The handler (optional) is run on the queue (optional) once the query has completed; a
    // query that never reached executeQuery… gets it from here.
    void submitDataQueryPriorityWithCompletionQueueCompletionHandler(
        const pf::Ref<KRXDataQuery>& query, int priority, pf::Ref<pf::DispatchQueue> queue,
        CompletionHandler handler);
    // Ends the query once (later calls do nothing), frees its slot and runs its completion
    // function on the main run loop.
    void queryCompletedWithStatus(KRXDataQuery* query, int32_t status);

    // Image hooks; a client without artwork answers nothing.
    virtual pf::Ref<pf::Object> imageRequestWithAssetImageIDSizeCropContext(
        const pf::Ref<pf::Object>& asset, const std::string& imageID, pf::Size size, bool crop,
        const pf::Ref<pf::Object>& context);
    virtual std::string imageURLWithAssetSizeCrop(const pf::Ref<pf::Object>& asset, pf::Size size,
                                                  bool crop);
    virtual void cancelImageRequest(const pf::Ref<pf::Object>& token);

    // Values others keep with the client.
    pf::Value objectForKey(const std::string& key) const;
    void setObjectForKey(pf::Value value, const std::string& key);

    std::string description() const override;

protected:
    ~KRXDataClient() override;

    // Default: connected at once. Subclasses end with connectionCompletedWithStatus.
    virtual void concreteDataClientConnect();
    virtual void concreteDataClientDisconnect();
    // Default: a client without a library fails every query.
    virtual void executeQueryWithCompletionQueueCompletionHandler(
        const pf::Ref<KRXDataQuery>& query, const pf::Ref<pf::DispatchQueue>& queue,
        const CompletionHandler& handler);

    // Sets the status and announces the change (nothing when it is the same).
    void setStatus(int32_t status);
    // What a subclass's executeQuery… ends with: complete, then hand the handler to its queue.
    void completeQuery(KRXDataQuery* query, int32_t status, const pf::Ref<pf::DispatchQueue>& queue,
                       const CompletionHandler& handler);
    // Posts kKRXDataClientDataUpdateNotification with the data info and the client's type.
    void postDataUpdate(pf::Value dataInfo);
    // completeQuery for a subclass's destructor, where no reference to the client may be taken:
    // a query it was handed and still holds ends, and its handler goes to its queue.
    void completeQueryWhileDestroying(KRXDataQuery* query, int32_t status, const pf::Ref<pf::DispatchQueue>& queue,
                                      const CompletionHandler& handler);

private:
    friend class KRXDataServer;
    struct OpenQuery {
        pf::Ref<KRXDataQuery> query;
        pf::Ref<pf::DispatchQueue> queue;
        CompletionHandler handler;
        int priority = 0;
        bool handedOn = false;  // executeQuery… owns the handler
        bool holdsSlot = false;  // counted in _runningQueryCount
    };

    void setDataServer(const pf::Ref<KRXDataServer>& server);
    void startWaitingQueries();
    void runOnWorkQueue(KRXDataQuery* query);
    // Ends every open query with the status; safe from the destructor.
    void failOpenQueries(int32_t status);
    void endQuery(KRXDataQuery* query, int32_t status);

    const std::string _name;
    const uint32_t _clientType;
    pf::Weak<KRXDataServer> _dataServer;
    const pf::Ref<pf::DispatchQueue> _workQueue;

    mutable std::mutex _lock;
    std::string _identifier;
    int32_t _status = 0;
    int _maxConcurrentQueryCount = 4;
    int _runningQueryCount = 0;
    std::vector<KRXDataQuery*> _waiting;  // in the order they will run
    std::map<KRXDataQuery*, OpenQuery> _open;
    pf::Value _keyedValues = pf::Value::dictionary();
};

// Whether the client reads a computer's photo library (a photo-application client).
bool KRXDataClientIsDPAPClient(const KRXDataClient* client);
