#pragma once

#include "platform/base/Error.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

class QVMetricsConfiguration;
class QVMetricsEvent;
class QVMetricsEventFieldProvider;

// Batches metrics events and posts them as JSON {"events": [...]} to the configuration's https
// metrics URL. Events wait until a configuration is there; a full batch drops its oldest events.
class QVMetricsController final : public pf::Object {
public:
    static constexpr size_t kMaximumPendingEvents = 1000;

    QVMetricsController() = default;

    void setGlobalConfiguration(pf::Ref<QVMetricsConfiguration> configuration);
    void setPageConfiguration(pf::Ref<QVMetricsConfiguration> configuration);
    // `completion` runs on the main queue once the event is queued.
    void insertEventWithCompletionHandler(pf::Ref<QVMetricsEvent> event, std::function<void(pf::Ref<pf::Error>)> completion);
    // A location dictionary {"locationPosition", "locationType"} with the configuration's
    // "location" fields taken from the provider.
    pf::Value locationWithPositionTypeFieldData(int64_t position, const std::string& type, QVMetricsEventFieldProvider* fieldData);
    void setFlushTimerEnabled(bool enabled);
    // Posts what is pending now; `completion` (may be empty) runs once on the main queue.
    void flush(std::function<void(pf::Ref<pf::Error>)> completion = nullptr);
    size_t pendingEventCount() const;

private:
    ~QVMetricsController() override = default;
    pf::Ref<QVMetricsConfiguration> configuration() const;
    void scheduleFlush();

    mutable std::mutex _mutex;
    pf::Ref<QVMetricsConfiguration> _global;
    pf::Ref<QVMetricsConfiguration> _page;
    std::vector<pf::Value> _pending;
    bool _timerEnabled = false;
    bool _timerScheduled = false;
};
