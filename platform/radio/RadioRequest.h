#pragma once

#include "platform/base/Forward.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace pf {
class RadioServiceStandIn;
}

inline constexpr const char* kRadioErrorDomain = "RadioErrorDomain";

// Statuses of a completed request.
inline constexpr int64_t kRadioRequestStatusCompleted = 1;
inline constexpr int64_t kRadioRequestStatusAuthenticationRequired = 2;
inline constexpr int64_t kRadioRequestStatusFailed = 3;

// One request to the radio service. A start runs on the framework's serial queue; the completion
// runs once, on a pool thread (never the main thread, never that queue, so it may block or start
// requests), after status and error code are set and the request counts as completed. A start
// while running is ignored; a start after completion, also from inside the completion, runs
// again. Once cancel() returns, no completion of an earlier start runs.
class RadioRequest : public pf::Object {
public:
    int64_t status() const;
    int64_t errorCode() const;
    bool isCompleted() const;
    void cancel();

    // The class name the service's script and journal know the request by.
    virtual std::string requestClass() const = 0;

    // Tests only: returns once every request started so far has reached the service (and so
    // its journal), so that a test resetting the service does not get an earlier test's starts.
    static void waitUntilStartsReachedTheServiceForTesting();

protected:
    using Completion = std::function<void()>;
    void begin(Completion completion);

    // The service's answer: sets the request's results and answers (status, error code).
    struct Answer {
        int64_t status = kRadioRequestStatusCompleted;
        int64_t errorCode = 0;
    };
    virtual Answer execute(pf::RadioServiceStandIn& service) = 0;
    // What the journal records of the request's settings.
    virtual pf::Value settings() const = 0;
    // A scripted outcome's extras (a dialog, a skip) for requests that carry them.
    virtual void applyScriptedExtras(const pf::Value& outcome) {}

    // Null when the request succeeded.
    pf::Ref<pf::Error> error() const;

    mutable std::mutex _mutex;  // the request's settings and results

private:
    void finish(std::optional<pf::Value> outcome, uint64_t cancels, Completion completion);

    bool _running = false;
    bool _completed = false;
    int64_t _status = 0;
    int64_t _errorCode = 0;
    uint64_t _cancels = 0;
    std::recursive_mutex _delivery;  // held while a completion runs, and by cancel
};
