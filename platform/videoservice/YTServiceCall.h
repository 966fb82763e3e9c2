#pragma once

#include "platform/base/Error.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace pf {
class Timer;
class URLTask;
}

inline constexpr const char* kYTServiceErrorDomain = "YTServiceErrorDomain";
// Codes of the layer's own failures; a refused request carries its HTTP status as the code.
inline constexpr int64_t kYTServiceErrorNotConfigured = 1;
inline constexpr int64_t kYTServiceErrorTimedOut = 2;
inline constexpr int64_t kYTServiceErrorBadAnswer = 3;

// One HTTPS JSON exchange with the service, answered once on the main thread unless cancelled.
// Every call ends: one without an answer fails after kTimeout seconds of the clock.
class YTServiceCall final : public pf::Object {
public:
    static constexpr double kTimeout = 30;
    using Parameters = std::vector<std::pair<std::string, std::string>>;
    // The answer's JSON (null for an empty body) or the failure.
    using Completion = std::function<void(const pf::Value& answer, const pf::Ref<pf::Error>& error)>;

    // `path` below the service URL (its segments already encoded); each parameter is
    // percent-encoded on its own, in the order given. A body is sent as JSON.
    static pf::Ref<YTServiceCall> start(const std::string& method, const std::string& path,
                                        const Parameters& parameters, const pf::Value& body, Completion completion);
    // The failure a page answer stands for: `error`, else a bad answer when it has no `key` list.
    static pf::Ref<pf::Error> pageFailure(const pf::Value& answer, const char* key, const pf::Ref<pf::Error>& error);
    // One path segment, percent-encoded.
    static std::string segment(const std::string& text);

    void cancel();

private:
    ~YTServiceCall() override;
    void finish(const pf::Value& answer, const pf::Ref<pf::Error>& error);

    std::string _path;
    Completion _completion;
    pf::Ref<pf::URLTask> _task;
    pf::Ref<pf::Timer> _timer;
};
