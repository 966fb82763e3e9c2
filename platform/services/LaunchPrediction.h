#pragma once

#include "platform/base/Object.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace pf {

class Error;

// One attribute of the launch-prediction store: how often each value occurred. Kept in memory
// for the life of the process. Any thread.
class LaunchPredictionAttribute final : public Object {
public:
    LaunchPredictionAttribute() = default;

    // The value occurred once more; false (with the reason) for an empty value.
    bool recordOccurrence(const std::string& value, int64_t cost, Ref<Error>* error = nullptr);
    int64_t occurrencesOfValue(const std::string& value) const;

private:
    ~LaunchPredictionAttribute() override = default;
    mutable std::mutex _lock;
    std::map<std::string, int64_t> _counts;
};

// The launch-prediction store of one client: its attributes by name.
class LaunchPrediction final : public Object {
public:
    static constexpr int kStringType = 2;

    static Ref<LaunchPrediction> sessionForClient(int clientIdentifier);

    // The attribute, made on first use; null (with the reason) for an unknown type or protection
    // class.
    Ref<LaunchPredictionAttribute> attribute(const std::string& name, int type, const std::string& protectionClass,
                                             Ref<Error>* error = nullptr);

    LaunchPrediction() = default;

private:
    ~LaunchPrediction() override = default;
    mutable std::mutex _lock;
    std::map<std::string, Ref<LaunchPredictionAttribute>> _attributes;
};

}  // namespace pf
