#pragma once

#include "platform/radio/RadioServiceStandIn.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataQueryFilter.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace radiotest {

// The radio service's stand-in with the shared fixture, for one test.
class RadioServiceScope {
public:
    RadioServiceScope() {
        pf::RadioServiceStandIn::shared().reset();
        EXPECT_TRUE(pf::RadioServiceStandIn::shared().loadFixture(VIMMERA_RADIO_FIXTURES "/radio.json"));
    }
    ~RadioServiceScope() { pf::RadioServiceStandIn::shared().reset(); }
    RadioServiceScope(const RadioServiceScope&) = delete;
    RadioServiceScope& operator=(const RadioServiceScope&) = delete;
};

// The journal's starts of one request class, in order.
inline std::vector<pf::Value> requestsOf(const std::string& requestClass) {
    std::vector<pf::Value> requests;
    for (const auto& entry : pf::RadioServiceStandIn::shared().journal())
        if (entry["class"].stringValue() == requestClass) requests.push_back(entry);
    return requests;
}

inline pf::Value lastRequestOf(const std::string& requestClass) {
    std::vector<pf::Value> requests = requestsOf(requestClass);
    return requests.empty() ? pf::Value() : requests.back();
}

// A query with equality filters.
inline pf::Ref<KRXDataQuery> makeQuery(int32_t type, std::initializer_list<std::pair<const char*, pf::Value>> filters) {
    auto query = pf::make<KRXDataQuery>(type);
    for (const auto& [property, value] : filters)
        query->addDataQueryFilter(KRXDataQueryFilter::filterWithPropertyOpValue(property, 0, value));
    return query;
}

}  // namespace radiotest
