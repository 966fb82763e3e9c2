/*
 * Answers data queries by calling a merchant's script and waiting for its callback. Each query is
 * one block on a serial queue: it makes or reuses the script context, hands the script a
 * dictionary and a callback, then blocks until the query ends or time runs out. An outcome object
 * shared by the callback, the error paths and the time-out lets just one of them complete the
 * query. The context is kept between queries and destroyed by a timer on the same queue, on
 * disconnect or with the client. Image requests go to the merchant's loader instead.
 */
#include "channels/script/KRXJSDataClient.h"

#include "channels/screens/KRXFeedImageLoader.h"
#include "channels/screens/KRXFeedImages.h"
#include "channels/script/KRXJSContext.h"
#include "channels/script/KRXJSDataClientNames.h"
#include "channels/script/KRXJSDataItem.h"
#include "channels/script/KRXJSItemValidation.h"
#include "platform/base/Format.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/URL.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataQueryFilter.h"
#include "platform/services/KRXDataType.h"
#include "platform/services/KRXJSCallback.h"
#include "platform/services/KRXJavaScriptValue.h"
#include "platform/services/KRXLog.h"
#include "merchants/GXMerchantInfo.h"
#include "merchants/KRXJSDataClientFactoryInterface.h"
#include "merchants/KRXMerchant.h"
#include "platform/services/KRXImage.h"
#include "ui/core/foundation/ErrorGXAdditions.h"

#include <mutex>

namespace {

constexpr const char* kExecuteQueryFunction = "krx.onExecuteQuery";
// What an image load of anything but a script item fails with.
constexpr int32_t kNotAScriptItemError = 1500;

// One wait of the access queue for another thread, counted on the monotonic clock.
class Signal {
public:
    // The first raise wins; later ones change neither the value nor the time. The clock is read
    // before the lock is taken, so waiting for the lock does not shift the recorded moment.
    void raise(bool value = true) {
        const double now = pf::Clock::currentUptime();
        std::lock_guard lock(_condition.mutex());
        if (_raised) return;
        _raised = true;
        _value = value;
        _raisedAt = now;
        _condition.notifyAll();
    }
    // The uptime it was raised at.
    double raisedAt() {
        // Zero until the signal is raised, so ask only after waitUntil has answered true.
        std::lock_guard lock(_condition.mutex());
        return _raisedAt;
    }
    // Whether it was raised before the deadline (an uptime), and with what.
    bool waitUntil(double deadline, bool* value = nullptr) {
        std::unique_lock lock(_condition.mutex());
        // The flag is tested as well as the notification, so a raise that came before the wait is
        // not missed.
        const bool raised = _condition.waitUntil(lock, deadline, [this] { return _raised; });
        if (value) *value = _value;
        return raised;
    }

private:
    pf::ClockCondition _condition;
    bool _raised = false;
    bool _value = false;
    double _raisedAt = 0;
};

// The script's answer checked: an array (none counts as empty) of dictionaries that pass the item
// checks. A failure raises its text and answers null.
pf::Value checkedResults(JSContextRef js, size_t count, const JSValueRef arguments[], JSValueRef* exception) {
    pf::Value results = count > 0 ? KRXYXObjectFromJSValue(js, arguments[0], exception) : pf::Value();
    // The exception slot doubles as the failure flag: callers must pass a non-null pointer to a
    // slot that starts out null.
    if (*exception) return {};
    if (results.isNull()) results = pf::Value::array();
    if (!results.isArray()) {
        *exception = KRXJSExceptionFromFormatString(js, "onExecuteQuery callback expects an argument of type array but got %@",
                                                    results.typeName());
        return {};
    }
    for (size_t index = 0; index < results.count(); ++index) {
        const pf::Value& result = results[index];
        if (!result.isDictionary()) {
            *exception = KRXJSExceptionFromFormatString(
                js, "onExecuteQuery callback success expected results[%lu] to be an object but got a %@",
                static_cast<unsigned long>(index), result.typeName());
            return {};
        }
        // Formatted in two steps: the index goes in now, while %%@ becomes %@ and is left for the
        // item check to fill. For index 2 the text handed on ends in "at index 2: %@".
        const std::string format =
            pf::format("onExecuteQuery callback success has invalid object at index %lu: %%@", static_cast<unsigned long>(index));
        // The first bad item rejects the whole answer; the good ones before it are not delivered.
        if (!KRXJSValidateItem(result, js, format, exception)) return {};
    }
    return results;
}

class Factory final : public KRXJSDataClientFactoryInterface {
public:
    pf::Ref<KRXDataClient> dataClientForMerchant(const pf::Ref<KRXMerchant>& merchant) override {
        return merchant ? pf::make<KRXJSDataClient>(merchant) : nullptr;
    }
};

}  // namespace

// The one end of one query: the first of the script's answer, its failure, a refused call and
// the time-out completes the query; every later one is dropped. Ending frees the queue.
struct KRXJSDataClient::QueryOutcome final : public pf::Object {
    QueryOutcome(pf::Weak<KRXJSDataClient> client, pf::Ref<KRXDataQuery> query, pf::Ref<pf::DispatchQueue> queue,
                 CompletionHandler handler)
        : client(std::move(client)), query(std::move(query)), queue(std::move(queue)), handler(std::move(handler)) {}

    // Has to come before anything can finish the query: a block stored after the end would never
    // be run, and the queue would wait out its full time.
    void setDone(std::function<void()> block) {
        std::lock_guard guard(lock);
        done = std::move(block);
    }

    // The winner is chosen under the lock, but the blocks run outside it, so a completion handler
    // can do as it likes without meeting this lock. If the time-out ends the query and the script
    // answers a second later, the answer stops at the finished test.
    void finish(int32_t status, pf::Value results = {}) {
        std::function<void()> freeQueue;
        {
            std::lock_guard guard(lock);
            if (finished) return;
            finished = true;
            freeQueue = std::move(done);
        }
        // The client is held by the queue while the query holds it; only a late answer finds it gone.
        pf::Ref<KRXJSDataClient> owner = client.strongRef();
        // The queue is free (and the context idle) from here: before the caller can hear of the end.
        if (freeQueue) freeQueue();
        if (owner) {
            // Results are stored before completion so that the handler can read them; any other
            // status leaves the query's results untouched.
            if (status == kKRXDataQueryStatusFinished) query->setResults(std::move(results));
            owner->completeQuery(query.get(), status, queue, handler);
        }
    }

    const pf::Weak<KRXJSDataClient> client;
    const pf::Ref<KRXDataQuery> query;
    const pf::Ref<pf::DispatchQueue> queue;
    const CompletionHandler handler;

private:
    ~QueryOutcome() override = default;
    std::mutex lock;
    std::function<void()> done;
    bool finished = false;
};

// The base is initialized before the member, so the merchant is still there for the label when the
// later line moves it away. An identifier of "abc" gives "JSDataClientabc"; without a merchant the
// label is the bare prefix.
KRXJSDataClient::KRXJSDataClient(pf::Ref<KRXMerchant> merchant)
    : KRXDataClient("JSDataClient" + (merchant ? merchant->identifier().value_or("") : std::string()),
                    kKRXDataClientTypeScript),
      _merchant(std::move(merchant)),
      _jsContextAccessQueue(pf::DispatchQueue::serial("JSContext Access Queue")) {}

// Query and disconnect blocks hold the client strongly, so none of them can be waiting when this
// runs. Only the purge timer, which holds it weakly, can still be pending.
KRXJSDataClient::~KRXJSDataClient() {
    if (_jsContextPurgeTimer) _jsContextPurgeTimer->invalidate();
    if (_jsContext) _jsContext->destroy();
}

void KRXJSDataClient::installFactory() {
    // The shared slot is given a bare pointer, so the factory has to live as long as the process.
    static Factory factory;
    KRXJSDataClientFactoryInterface::setShared(&factory);
}

// In this and the next conversions an empty string means that the script has no such name; the
// query dictionary leaves those filters out.
std::string KRXJSDataClient::dataTypeToFeedType(const KRXDataType* type) {
    return KRXJSDataClientNames::dataTypeToFeedType(type);
}

pf::Ref<KRXDataType> KRXJSDataClient::dataTypeFromFeedType(const std::string& feedType) {
    return KRXJSDataClientNames::dataTypeFromFeedType(feedType);
}

std::string KRXJSDataClient::dataPropertyToFeedProperty(const std::string& property) {
    return KRXJSDataClientNames::dataPropertyToFeedProperty(property);
}

// Translates a query into what the script receives. An unshuffled query for 10 items from position
// 20 without filters gives shuffle false, length 10, an empty filters array and startIndex 20.
// Queries for anything but items give null, which the caller turns into a failure.
pf::Value KRXJSDataClient::_queryDictionaryForQuery(const KRXDataQuery& query) {
    if (query.queryType() != kKRXDataQueryTypeItems) return {};
    const bool shuffle = query.groupingProperty() == kKRXDataPropertyPhotoShuffle;
    const KRXDataQueryRange range = query.range();
    pf::Value filters = pf::Value::array();
    for (const pf::Ref<KRXDataQueryFilter>& filter : query.dataQueryFilters()) {
        // Filters that are not plain equality tests are skipped rather than refused, so the query
        // still runs and the script is not told of them.
        if (!filter || !filter->isQueryFilter() || filter->op() != kKRXDataQueryFilterOpEqual) continue;
        const std::string property = dataPropertyToFeedProperty(filter->property());
        if (property.empty()) continue;
        pf::Value value = filter->value();
        // A media type filter holds a native type object, which means nothing to a script, so its
        // feed name is sent instead.
        if (filter->property() == kKRXDataPropertyMediaType) {
            const std::string feedType = dataTypeToFeedType(value.objectValueAs<KRXDataType>().get());
            if (feedType.empty()) continue;
            value = pf::Value(feedType);
        }
        filters.append(pf::Value::dictionary({{"property", property}, {"operation", "=="}, {"value", value}}));
    }
    pf::Value dictionary = pf::Value::dictionary({{"shuffle", shuffle}, {"length", range.length}, {"filters", filters}});
    // A shuffled query has no position to start from, so the key is absent rather than zero.
    if (!shuffle) dictionary.setObjectForKey(pf::Value(range.location), "startIndex");
    return dictionary;
}

bool KRXJSDataClient::processQueryAsync(KRXDataQuery*) const { return true; }

// Connecting does no script work; the context is made by the first query that needs it.
void KRXJSDataClient::concreteDataClientConnect() { connectionCompletedWithStatus(kKRXDataClientStatusConnected); }

void KRXJSDataClient::concreteDataClientDisconnect() {
    pf::Ref<KRXJSDataClient> self(this);
    // After the query holding the queue, if any: the caller may be the thread its answer needs.
    _jsContextAccessQueue->async([self] {
        self->cancelPurgeTimer();
        self->purgeContext();
    });
}

void KRXJSDataClient::executeQueryWithCompletionQueueCompletionHandler(const pf::Ref<KRXDataQuery>& query,
                                                                       const pf::Ref<pf::DispatchQueue>& queue,
                                                                       const CompletionHandler& handler) {
    // The strong reference keeps the client alive until the query's block has run, even if its
    // owner drops it meanwhile.
    pf::Ref<KRXJSDataClient> self(this);
    _jsContextAccessQueue->async([self, query, queue, handler] {
        auto outcome = pf::make<QueryOutcome>(pf::Weak<KRXJSDataClient>(self), query, queue, handler);
        // Both blocks may capture locals by reference because they are called before this call
        // returns.
        const bool answered = self->_accessJSContextWithSuccessBlockFailureBlock(
            [self, &outcome, &query](const pf::Ref<KRXJSContext>& context, std::function<void()> done) {
                // Set first, so that every ending from here on frees the queue, including the
                // immediate failure just below.
                outcome->setDone(std::move(done));
                const pf::Value dictionary = _queryDictionaryForQuery(*query);
                if (dictionary.isNull()) {
                    outcome->finish(kKRXDataQueryStatusFailed);
                    return;
                }
                // The evaluated block can outlive this stack frame after a time-out, so it gets
                // its own reference to the outcome.
                pf::Ref<QueryOutcome> asked = outcome;
                context->evaluate([self, asked, dictionary](JSContextRef js) { self->askScript(js, asked, dictionary); });
            },
            [&outcome] { outcome->finish(kKRXDataQueryStatusFailed); });
        if (!answered) {
            _KRXLog(3, kKRXJSLogComponent, "%@ did not answer within %d seconds", kExecuteQueryFunction,
                    static_cast<int>(kScriptAnswerSeconds));
            // If the answer slips in between the end of the wait and this line, it has already
            // completed the query and this call does nothing.
            outcome->finish(kKRXDataQueryStatusFailed);
        }
    });
}

// Runs inside the context. The script gets the dictionary and a callback; the query then ends
// through the callback, through a failed argument check, through the refusal handled at the end or
// through the time-out in the waiting block.
void KRXJSDataClient::askScript(JSContextRef js, const pf::Ref<QueryOutcome>& outcome, const pf::Value& queryDictionary) {
    // The script may keep the callback for as long as it likes, and that must not keep the client
    // alive.
    pf::Weak<KRXJSDataClient> weak(this);
    auto callback = pf::make<KRXJSCallback>(
        js, outcome->queue,
        [weak, outcome](const pf::Value& results) {
            pf::Value items = pf::Value::array();
            // With the client gone the list stays empty, but nobody sees it: finish completes a
            // query only while the client lives.
            if (pf::Ref<KRXJSDataClient> client = weak.strongRef())
                for (const pf::Value& result : results.arrayValue())
                    items.append(pf::Value(pf::make<KRXJSDataItem>(client, result)));
            outcome->finish(kKRXDataQueryStatusFinished, items);
        },
        1, [outcome](const std::optional<std::string>&) { outcome->finish(kKRXDataQueryStatusFailed); });
    callback->setParameterParsingBlock(
        [outcome](JSContextRef context, size_t count, const JSValueRef arguments[], JSValueRef* exception) -> pf::Value {
            pf::Value results = checkedResults(context, count, arguments, exception);
            // The script hears what was wrong; the query does not wait for another try.
            if (*exception) outcome->finish(kKRXDataQueryStatusFailed);
            return results;
        });
    JSValueRef exception = nullptr;
    // The function's own return value is ignored, hence the null slot; the answer counts only when
    // it comes through the callback.
    const bool called = KRXJSCallFunctionAtPath(js, kExecuteQueryFunction,
                                                pf::Value::array({queryDictionary, pf::Value(callback)}), nullptr, &exception);
    if (exception) {
        if (pf::Ref<KRXJavaScriptContext> context = KRXJavaScriptContext::contextFromJSContext(js))
            context->logException(js, exception);
    }
    if (called) return;
    // When the call was not made, no callback will come, so the query is failed here instead of
    // holding the access queue until the time-out.
    if (outcome->queue) {
        outcome->queue->async([outcome] { outcome->finish(kKRXDataQueryStatusFailed); });
    } else {
        outcome->finish(kKRXDataQueryStatusFailed);
    }
}

// Must run on the access queue, which it blocks until the success block's done function is called.
// False means a time-out only: without a context the failure block has already dealt with the
// query, so that counts as answered.
bool KRXJSDataClient::_accessJSContextWithSuccessBlockFailureBlock(const AccessBlock& success,
                                                                  const std::function<void()>& failure) {
    if (!_jsContext) setJSContext(_makeJSContext());
    if (!_jsContext) {
        if (failure) failure();
        return true;
    }
    // The context must not be purged while in use. A timer that has already fired cannot get in
    // either, since its block waits behind this one on the serial queue.
    cancelPurgeTimer();
    // Shared because done may be called after a time-out, when this function has long returned.
    auto freed = std::make_shared<Signal>();
    // Counted from before the script can hear of the query.
    const double deadline = pf::Clock::currentUptime() + kScriptAnswerSeconds;
    success(_jsContext, [freed] { freed->raise(); });
    const bool answered = freed->waitUntil(deadline);
    // Idle from the moment the query let go, not from when this thread got back to it.
    const double now = pf::Clock::currentUptime();
    // If the query let go at uptime 100.0 and this thread resumes at 100.2, the timer is shortened
    // by 0.2 seconds. After a time-out there is no moment of release, so the full period is used.
    startPurgeTimer(kContextPurgeSeconds - (answered ? now - freed->raisedAt() : 0));
    return answered;
}

// Blocks the access queue until the script has loaded. The completion arrives on the main queue,
// so the main thread must never wait for the access queue, or the load could only time out. A
// failure is not remembered: the next query tries again.
pf::Ref<KRXJSContext> KRXJSDataClient::_makeJSContext() {
    pf::Ref<GXMerchantInfo> info = _merchant ? _merchant->info() : nullptr;
    std::optional<std::string> address = info ? info->javascriptURL() : std::nullopt;
    if (!address) return nullptr;
    pf::Ref<KRXJSContext> context =
        KRXJSContext::contextWithConfigurationMerchant(KRXJSContext::kKRXJSContextConfigurationDataClient, _merchant);
    if (!context) return nullptr;
    auto evaluated = std::make_shared<Signal>();
    context->evaluateScriptAtURLCompletionHandler(pf::URL::URLWithString(*address),
                                                  [evaluated](bool success) { evaluated->raise(success); });
    bool success = false;
    // A time-out and a script that failed to load end alike: the half-made context is destroyed,
    // so no query ever meets it.
    if (!evaluated->waitUntil(pf::Clock::currentUptime() + kScriptLoadSeconds, &success) || !success) {
        context->destroy();
        return nullptr;
    }
    return context;
}

void KRXJSDataClient::startPurgeTimer(double seconds) {
    cancelPurgeTimer();
    if (!_jsContext) return;
    // Numbers each timer so that a stale block can tell it was replaced. If timer 4 has fired but
    // its block is still queued when timer 5 starts, that block sees 5 and leaves the context
    // alone.
    const uint64_t generation = ++_purgeGeneration;
    pf::Weak<KRXJSDataClient> weak(this);
    // The leeway is the system's to use; the context goes once the time has passed.
    _jsContextPurgeTimer = _jsContextAccessQueue->afterMonotonic(seconds, [weak, generation] {
        pf::Ref<KRXJSDataClient> self = weak.strongRef();
        // A timer cancelled after it had fired hands its block over all the same.
        if (!self || self->_purgeGeneration != generation || !self->_jsContextPurgeTimer) return;
        // Cleared before the purge, so a later cancel does not invalidate a timer that is already
        // spent.
        self->_jsContextPurgeTimer = nullptr;
        self->purgeContext();
    });
}

void KRXJSDataClient::cancelPurgeTimer() {
    if (!_jsContextPurgeTimer) return;
    _jsContextPurgeTimer->invalidate();
    _jsContextPurgeTimer = nullptr;
}

// Called on the access queue only, so it cannot pull the context from under a running query.
void KRXJSDataClient::purgeContext() {
    if (!_jsContext) return;
    _jsContext->destroy();
    setJSContext(nullptr);
}

// The lock is for hasJSContext, which other threads may call. Code on the access queue reads the
// field without it, because outside the destructor the field changes only on that queue.
void KRXJSDataClient::setJSContext(pf::Ref<KRXJSContext> context) {
    std::lock_guard guard(_jsContextLock);
    _jsContext = std::move(context);
}

bool KRXJSDataClient::hasJSContext() const {
    std::lock_guard guard(_jsContextLock);
    return bool(_jsContext);
}

// Picks the item's image that best fits the size and returns its address. An empty string stands
// for every miss: not connected, not a script item, or no source in the chosen asset.
std::string KRXJSDataClient::imageURLWithAssetSizeCrop(const pf::Ref<pf::Object>& asset, pf::Size size, bool crop) {
    if (status() != kKRXDataClientStatusConnected) return std::string();
    auto item = pf::dynamicCast<KRXJSDataItem>(asset);
    if (!item) return std::string();
    const pf::Value assets = KRXFeedImageLoader::imageAssetsOfObject(item->dictionary());
    const pf::Value chosen = KRXFeedBestFitImageAsset(assets, size.width, size.height, crop);
    return KRXFeedImageAssetSource(chosen).value_or(std::string());
}

std::optional<std::string> KRXJSDataClient::imageKeyForObject(const pf::Value& object) {
    auto item = object.objectValueAs<KRXJSDataItem>();
    // The conditional yields a temporary, which the const reference keeps alive to the end of the
    // function.
    const auto& loader = _merchant ? _merchant->imageLoader() : pf::IRef<KRXFeedImageLoader>();
    if (!item || !loader) return std::nullopt;
    return loader->imageKeyForObject(item->dictionary());
}

pf::Ref<pf::Object> KRXJSDataClient::loadImageForObjectSizeCropCompletionHandler(const pf::Value& object, pf::Size size,
                                                                                 bool crop, KRXImageLoadCompletion completion) {
    auto item = object.objectValueAs<KRXJSDataItem>();
    const auto& loader = _merchant ? _merchant->imageLoader() : pf::IRef<KRXFeedImageLoader>();
    // The failure is reported before this function returns, so a caller can get its completion
    // before it has the null token.
    if (!item || !loader) {
        if (completion) completion(nullptr, std::nullopt, std::nullopt, errorWithGXError(kNotAScriptItemError));
        return nullptr;
    }
    return loader->loadImageForObjectSizeCropCompletionHandler(item->dictionary(), size, crop, std::move(completion));
}

void KRXJSDataClient::cancelLoad(const pf::Ref<pf::Object>& token) {
    // Without a loader no load can have been started through this client, so there is nothing to
    // cancel.
    if (const auto& loader = _merchant ? _merchant->imageLoader() : pf::IRef<KRXFeedImageLoader>()) loader->cancelLoad(token);
}
