#pragma once

#include "platform/base/Object.h"

#include <atomic>
#include <string>

// A named stopwatch. Timing through the factory is switched off: createTimerWithName() answers
// null, so callers' later calls on it do nothing.
class GXTimer final : public pf::Object {
public:
    explicit GXTimer(std::string name);

    static pf::Ref<GXTimer> createTimerWithName(const std::string& name);

    void reset();
    bool cancel() const { return _cancel; }
    void setCancel(bool cancel) { _cancel = cancel; }
    const std::string& name() const { return _name; }

private:
    ~GXTimer() override = default;

    std::atomic<bool> _cancel{false};
    std::string _name;
    // Start time, seconds since the reference date.
    std::atomic<double> _interval;
};
