#pragma once

#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "sharing/remotes/KRXRCButtonPatternSet.h"
#include "sharing/remotes/KRXRCRawInfrared.h"
#include "tests/ui/doubles/ManualClockScope.h"
#include "tests/ui/doubles/RecordingApplication.h"
#include "ui/core/events/GXEventClock.h"
#include "ui/core/events/GXHIDEvent.h"

#include <algorithm>
#include <string>
#include <vector>

namespace rawir {

// A raw infrared code as the receiver hands it on, stamped now.
inline pf::Ref<GXHIDEvent> raw(uint32_t value, uint64_t signature = 0) {
    return GXHIDEvent::eventWithPageUsageValueExtendedSignatureAtTime(kKRXRawInfraredPage, kKRXRawInfraredUsage,
                                                                      int32_t(value), signature,
                                                                      GXCurrentTimeInSeconds());
}

inline KRXRCPattern pattern(std::initializer_list<uint32_t> values) {
    KRXRCPattern events;
    for (auto value : values) events.push_back(raw(value));
    return events;
}

inline std::vector<uint32_t> values(const std::optional<KRXRCPattern>& events) {
    std::vector<uint32_t> out;
    if (events)
        for (auto& event : *events) out.push_back(uint32_t(event->value()));
    return out;
}

inline pf::Ref<KRXRCButtonPatternSet> patternSet(std::initializer_list<uint32_t> command,
                                                 std::initializer_list<uint32_t> repeat, double intervalSeconds) {
    auto set = pf::make<KRXRCButtonPatternSet>();
    set->setCommandPattern(pattern(command));
    if (repeat.size()) set->setRepeatPattern(pattern(repeat));
    set->setMaxRepeatInterval(intervalSeconds * 1e9);
    return set;
}

// "action/value" of an event, as the tests write what reaches the application.
inline std::string named(int32_t action, int value) { return GXEvent::actionName(action) + "/" + std::to_string(value); }

// What reached the application since the last call.
inline std::vector<std::string> takePosted(RecordingApplication& application) {
    std::vector<std::string> out;
    for (auto& event : application.events) out.push_back(named(event->remoteAction(), event->value()));
    application.events.clear();
    return out;
}

// Lets the clock run in steps of 5 ms, firing what comes due on the current run loop (the main
// one, where notifications sent "to the main thread" also arrive).
inline void wait(ManualClockScope& clock, double seconds) {
    constexpr double kStep = 0.005;
    for (double left = seconds; left > 1e-9; left -= kStep) {
        clock.advance(std::min(kStep, left));
        pf::RunLoop::current()->runOnce(0);
    }
    pf::RunLoop::current()->runOnce(0);
}

// The names of the given notifications in the order they arrive.
class NotificationRecorder {
public:
    explicit NotificationRecorder(std::vector<std::string> names) {
        for (auto& name : names)
            _tokens.push_back(pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
                name, nullptr, nullptr, [this](pf::Notification* n) { seen.push_back(n->name()); }));
    }
    ~NotificationRecorder() {
        for (auto& token : _tokens) pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
    }
    std::vector<std::string> seen;

private:
    std::vector<pf::Ref<pf::Object>> _tokens;
};

}  // namespace rawir
