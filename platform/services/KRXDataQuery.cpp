/*
 * Holds what a query asks for and what came back, under one lock, so that the submitting thread
 * and a client's queues can both use it. finishWithStatus closes the query: the first call wins,
 * and after it the setters for status, results and error change nothing. The completion function
 * is not called there but posted separately to the main run loop by scheduleCompletion. Cancelling
 * goes through the client when there is one and otherwise does both steps itself.
 */
#include "platform/services/KRXDataQuery.h"

#include "platform/base/Format.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataQueryFilter.h"
#include "platform/services/KRXKeyedValues.h"

KRXDataQuery::KRXDataQuery(int32_t queryType) : _queryType(queryType) {}

KRXDataQuery::~KRXDataQuery() = default;

void KRXDataQuery::addDataQueryFilter(pf::Ref<KRXDataQueryFilter> filter) {
    if (!filter) return;
    std::lock_guard<std::mutex> guard(_lock);
    _filters.push_back(std::move(filter));
}

// Answers a copy, so the caller can walk the filters without the lock while others change the
// list.
std::vector<pf::Ref<KRXDataQueryFilter>> KRXDataQuery::dataQueryFilters() const {
    std::lock_guard<std::mutex> guard(_lock);
    return _filters;
}

void KRXDataQuery::setDataQueryFilters(std::vector<pf::Ref<KRXDataQueryFilter>> filters) {
    std::lock_guard<std::mutex> guard(_lock);
    _filters = std::move(filters);
}

// The first equality filter on the property wins: with greater than 3, equal to 5 and equal to 7
// on the same property, the answer is 5. Null when no such filter exists.
pf::Value KRXDataQuery::filterValueForProperty(const std::string& property) const {
    std::lock_guard<std::mutex> guard(_lock);
    for (const auto& filter : _filters) {
        if (filter->op() == kKRXDataQueryFilterOpEqual && filter->property() == property) {
            return filter->value();
        }
    }
    return {};
}

std::vector<std::string> KRXDataQuery::properties() const {
    std::lock_guard<std::mutex> guard(_lock);
    return _properties;
}

void KRXDataQuery::addProperty(std::string property) {
    std::lock_guard<std::mutex> guard(_lock);
    _properties.push_back(std::move(property));
}

void KRXDataQuery::setProperties(std::vector<std::string> properties) {
    std::lock_guard<std::mutex> guard(_lock);
    _properties = std::move(properties);
}

std::string KRXDataQuery::groupingProperty() const {
    std::lock_guard<std::mutex> guard(_lock);
    return _groupingProperty;
}

void KRXDataQuery::setGroupingProperty(std::string property) {
    std::lock_guard<std::mutex> guard(_lock);
    _groupingProperty = std::move(property);
}

int32_t KRXDataQuery::groupingDirection() const {
    std::lock_guard<std::mutex> guard(_lock);
    return _groupingDirection;
}

void KRXDataQuery::setGroupingDirection(int32_t direction) {
    std::lock_guard<std::mutex> guard(_lock);
    _groupingDirection = direction;
}

KRXDataQueryRange KRXDataQuery::range() const {
    std::lock_guard<std::mutex> guard(_lock);
    return _range;
}

void KRXDataQuery::setRange(KRXDataQueryRange range) {
    std::lock_guard<std::mutex> guard(_lock);
    _range = range;
}

pf::Value KRXDataQuery::objectForKey(const std::string& key) const {
    std::lock_guard<std::mutex> guard(_lock);
    return _keyedValues[key];
}

void KRXDataQuery::setObjectForKey(pf::Value value, const std::string& key) {
    std::lock_guard<std::mutex> guard(_lock);
    KRXStoreKeyedValue(_keyedValues, std::move(value), key);
}

// The context is a bare pointer that the query neither owns nor frees, so it must stay valid until
// the function has run. Both are set under one lock so that the function is not paired with
// another call's context.
void KRXDataQuery::setCompletionFnContext(CompletionFn fn, void* context) {
    std::lock_guard<std::mutex> guard(_lock);
    _completionFn = fn;
    _completionContext = context;
}

int32_t KRXDataQuery::status() const {
    std::lock_guard<std::mutex> guard(_lock);
    return _status;
}

void KRXDataQuery::setStatus(int32_t status) {
    std::lock_guard<std::mutex> guard(_lock);
    // A cancel can overtake the work: a running status that arrives after it must not make an
    // ended query look open again.
    if (!_completed) _status = status;
}

bool KRXDataQuery::isCompleted() const {
    std::lock_guard<std::mutex> guard(_lock);
    return _completed;
}

pf::Value KRXDataQuery::results() const {
    std::lock_guard<std::mutex> guard(_lock);
    return _results;
}

void KRXDataQuery::setResults(pf::Value results) {
    std::lock_guard<std::mutex> guard(_lock);
    if (_completed) return;  // what the caller was told stays as it was
    // Anything but an array, null included, is stored as an empty array, so readers can count and
    // walk the results without checking the type.
    _results = results.isArray() ? std::move(results) : pf::Value::array();
}

pf::Ref<pf::Error> KRXDataQuery::error() const {
    std::lock_guard<std::mutex> guard(_lock);
    return _error;
}

void KRXDataQuery::setError(pf::Ref<pf::Error> error) {
    std::lock_guard<std::mutex> guard(_lock);
    if (!_completed) _error = std::move(error);
}

pf::Ref<KRXDataClient> KRXDataQuery::dataClient() const {
    std::lock_guard<std::mutex> guard(_lock);
    return _dataClient.strongRef();
}

void KRXDataQuery::setDataClient(const pf::Ref<KRXDataClient>& client) {
    std::lock_guard<std::mutex> guard(_lock);
    // Kept as a weak reference, since the client holds its open queries strongly and the two would
    // otherwise keep each other alive.
    _dataClient = client;
}

// Test and change happen under one lock, so of two threads ending the query at once just one gets
// true, and that one schedules the completion. Results and error must be set before this call. A
// failed query keeps the results it already has.
bool KRXDataQuery::finishWithStatus(int32_t status) {
    std::lock_guard<std::mutex> guard(_lock);
    if (_completed) return false;
    _completed = true;
    _status = status;
    // A cancelled caller must not act on half an answer.
    if (status == kKRXDataQueryStatusCancelled) _results = pf::Value::array();
    return true;
}

void KRXDataQuery::scheduleCompletion() {
    // The query stays alive until its completion function has run.
    pf::Ref<KRXDataQuery> protectedThis(this);
    pf::RunLoop::main()->perform([protectedThis] {
        CompletionFn fn;
        void* context;
        {
            // The pair is read when the block runs, not when it is posted, so a function set in
            // between still counts. It is copied out and called without the lock because it may
            // well ask for status() or results(), which take the same lock.
            std::lock_guard<std::mutex> guard(protectedThis->_lock);
            fn = protectedThis->_completionFn;
            context = protectedThis->_completionContext;
        }
        if (fn) fn(protectedThis.get(), context);
    });
}

void KRXDataQuery::cancelProcessing() {
    // Completing may drop the client's reference to the query, which could be the last one; this
    // one keeps it alive until the call returns.
    pf::Ref<KRXDataQuery> protectedThis(this);
    // The client has to end the query itself so that its slot is freed for a waiting one.
    // dataClient() has released the lock by then, which finishWithStatus will need.
    if (auto client = dataClient()) {
        client->queryCompletedWithStatus(this, kKRXDataQueryStatusCancelled);
        return;
    }
    // Without a client there is no slot to free. A second cancel gets false here and schedules
    // nothing.
    if (finishWithStatus(kKRXDataQueryStatusCancelled)) scheduleCompletion();
}

std::string KRXDataQuery::description() const {
    // Reads the fields directly, as status() and results() would lock the same mutex again.
    std::lock_guard<std::mutex> guard(_lock);
    return pf::format("<KRXDataQuery type %d status %d, %zu filters, %zu results>", _queryType,
                      _status, _filters.size(), _results.count());
}
