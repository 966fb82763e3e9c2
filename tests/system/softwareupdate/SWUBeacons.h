/*
 * Turns the update-stage requests that a FakeStore recorded into dictionaries a test can compare
 * whole, adding the request method under a key in parentheses.
 */
#pragma once

#include "platform/base/Value.h"
#include "platform/foundation/URL.h"
#include "tests/support/fakestore/FakeStore.h"

#include <vector>

namespace vtest {

inline constexpr const char* kSWUBeaconPath = "/metrics/2/krx_ota_update";

// Every update-stage beacon the store stand-in received, as its decoded query.
inline std::vector<pf::Value> SWUBeaconsOf(const FakeStore& store) {
    std::vector<pf::Value> found;
    for (const auto& request : store.requestsTo(kSWUBeaconPath)) {
        pf::Value decoded = pf::Value::dictionary();
        pf::URL url = pf::URL::URLWithString("https://x" + request.path);
        for (const auto& [name, value] : url.queryParameters().dictionaryValue())
            decoded.setObjectForKey(pf::URL::percentDecode(value.stringValue()).value_or("?"), name);
        decoded.setObjectForKey(request.method, "(method)");
        found.push_back(decoded);
    }
    return found;
}

}  // namespace vtest
