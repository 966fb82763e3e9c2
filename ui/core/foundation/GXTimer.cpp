/*
 * Records the current time as the start at construction and again on reset(), leaving the cancel
 * flag untouched.
 */
#include "ui/core/foundation/GXTimer.h"

#include "platform/base/Date.h"

GXTimer::GXTimer(std::string name)
    : _name(std::move(name)), _interval(pf::Date::now().timeIntervalSinceReferenceDate()) {}

pf::Ref<GXTimer> GXTimer::createTimerWithName(const std::string&) { return nullptr; }

void GXTimer::reset() { _interval = pf::Date::now().timeIntervalSinceReferenceDate(); }
