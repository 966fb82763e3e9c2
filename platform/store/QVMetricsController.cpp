/*
 * Holds metrics events in memory and posts them in one JSON batch. Inserting only queues; sending
 * happens in flush, called directly or by a timer that scheduleFlush arms again after each round.
 * A flush takes the whole queue before it sends, and a failed one puts its events back at the
 * front. _mutex guards the configurations, the queue and the timer flags. It is not recursive, so
 * configuration() and scheduleFlush() must be called without it.
 */
#include "platform/store/QVMetricsController.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/JSON.h"
#include "platform/services/KRXMainThread.h"
#include "platform/store/QVErrors.h"
#include "platform/store/QVMetricsConfiguration.h"
#include "platform/store/QVMetricsEvent.h"
#include "platform/store/QVURLConnectionRequest.h"
#include "platform/store/QVURLRequestProperties.h"

namespace {

void onMain(const std::function<void(pf::Ref<pf::Error>)>& completion, pf::Ref<pf::Error> error) {
    if (completion) KRXPerformBlockOnMainThread([completion, error] { completion(error); });
}

}  // namespace

void QVMetricsController::setGlobalConfiguration(pf::Ref<QVMetricsConfiguration> configuration) {
    std::lock_guard lock(_mutex);
    _global = std::move(configuration);
}

void QVMetricsController::setPageConfiguration(pf::Ref<QVMetricsConfiguration> configuration) {
    std::lock_guard lock(_mutex);
    _page = std::move(configuration);
}

pf::Ref<QVMetricsConfiguration> QVMetricsController::configuration() const {
    std::lock_guard lock(_mutex);
    return _global;
}

size_t QVMetricsController::pendingEventCount() const {
    std::lock_guard lock(_mutex);
    return _pending.size();
}

void QVMetricsController::insertEventWithCompletionHandler(pf::Ref<QVMetricsEvent> event,
                                                           std::function<void(pf::Ref<pf::Error>)> completion) {
    if (!event) return onMain(completion, pf::Error::withDescription(QVErrorDomain, QVErrorCodeMissingMetadata, "No event."));
    {
        std::lock_guard lock(_mutex);
        // At 1000 waiting events the oldest goes before the new one is added, so the queue never
        // passes the cap.
        if (_pending.size() >= kMaximumPendingEvents) _pending.erase(_pending.begin());
        _pending.push_back(event->dictionary());
    }
    onMain(completion, nullptr);
}

pf::Value QVMetricsController::locationWithPositionTypeFieldData(int64_t position, const std::string& type,
                                                                 QVMetricsEventFieldProvider* fieldData) {
    pf::Value location = pf::Value::dictionary({{"locationPosition", position}, {"locationType", type}});
    auto current = configuration();
    if (!fieldData || !current) return location;
    const pf::Value fields = current->fieldsMapValueForKey("location");
    for (const auto& field : fields.arrayValue()) {
        if (!field.isString()) continue;
        pf::Value value = fieldData->valueForMetricsField(field.stringValue());
        // With fields "a" and "b" and a provider that answers null for "b", only "a" joins the
        // position and type.
        if (!value.isNull()) location.setObjectForKey(value, field.stringValue());
    }
    return location;
}

void QVMetricsController::flush(std::function<void(pf::Ref<pf::Error>)> completion) {
    auto current = configuration();
    pf::URL url = current ? current->metricsURL() : pf::URL();
    std::vector<pf::Value> batch;
    {
        std::lock_guard lock(_mutex);
        // Nothing to send, or nowhere to send it, is no error: events stay queued and the
        // completion gets null.
        if (!url || _pending.empty()) return onMain(completion, nullptr);
        // Swapping under the lock gives each waiting event to one flush; events inserted during
        // the request go to the emptied queue.
        batch.swap(_pending);
    }
    pf::Value events = pf::Value::array();
    for (auto& event : batch) events.append(event);
    auto json = pf::JSONStringWithObject(pf::Value::dictionary({{"events", events}}));
    auto properties = pf::make<QVMutableURLRequestProperties>(url);
    properties->setHTTPMethod("POST");
    properties->setValueForHTTPHeaderField("application/json", "Content-Type");
    properties->setHTTPBody(json ? pf::Bytes(json->begin(), json->end()) : pf::Bytes());
    pf::Ref<QVMetricsController> protectedThis(this);
    pf::make<QVURLConnectionRequest>(properties)->startWithConnectionResponseBlock(
        [protectedThis, batch, completion](pf::Bytes, pf::Ref<pf::HTTPURLResponse> response, pf::Ref<pf::Error> error) {
            // Integer division leaves the status class: 204 gives 2 and passes, 503 gives 5 and is
            // an error.
            if (!error && response && response->statusCode() / 100 != 2)
                error = pf::Error::withDescription(QVErrorDomain, QVErrorCodeInvalidResponse, "The metrics service refused the events.");
            if (error) {
                // Kept for the next flush, within the cap.
                std::lock_guard lock(protectedThis->_mutex);
                auto& pending = protectedThis->_pending;
                // The batch is older than what arrived since, so it goes in front and trimming
                // hits the oldest: 300 returned plus 900 waiting make 1200, and the first 200 go.
                pending.insert(pending.begin(), batch.begin(), batch.end());
                if (pending.size() > kMaximumPendingEvents)
                    pending.erase(pending.begin(), pending.begin() + long(pending.size() - kMaximumPendingEvents));
            }
            onMain(completion, error);
        });
}

// Turning the timer off does not cancel a block already armed: it still flushes once, then
// scheduleFlush declines to arm another.
void QVMetricsController::setFlushTimerEnabled(bool enabled) {
    {
        std::lock_guard lock(_mutex);
        _timerEnabled = enabled;
    }
    if (enabled) scheduleFlush();
}

void QVMetricsController::scheduleFlush() {
    auto current = configuration();
    double interval = current ? current->postFrequency() : 60;
    {
        std::lock_guard lock(_mutex);
        if (_timerScheduled || !_timerEnabled) return;
        _timerScheduled = true;
    }
    // Weak, so that a waiting timer does not keep the controller alive; once it is gone the rounds
    // end.
    pf::Weak<QVMetricsController> weakThis(this);
    pf::DispatchQueue::main()->after(interval, [weakThis] {
        auto controller = weakThis.strongRef();
        if (!controller) return;
        {
            std::lock_guard lock(controller->_mutex);
            // Cleared before scheduleFlush below, which would otherwise return at once and end the
            // rounds.
            controller->_timerScheduled = false;
        }
        controller->flush();
        controller->scheduleFlush();
    });
}
