#pragma once

#include "platform/services/KRXLog.h"

#include <string_view>
#include <utility>

// Runs a start-up step on the service it needs, or, while its owner has installed none, notes
// that in the log (debug) and goes on: the box starts with whatever stands.
template <typename Service, typename Call>
void callService(std::string_view step, Call&& call) {
    if (Service* service = Service::shared()) {
        std::forward<Call>(call)(*service);
        return;
    }
    _KRXLog(6, kKRXSystemLog, "%@: no service", step);
}

// The same for a step whose answer start-up needs; without the service it is `fallback`.
template <typename Service, typename Result, typename Call>
Result askService(std::string_view step, Result fallback, Call&& call) {
    if (Service* service = Service::shared()) return std::forward<Call>(call)(*service);
    _KRXLog(6, kKRXSystemLog, "%@: no service", step);
    return fallback;
}
