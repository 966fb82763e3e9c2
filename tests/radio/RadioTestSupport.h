#pragma once

#include "media/playback-ui/GXMediaPlayerController.h"
#include "media/player/GXMediaPlayerManager.h"
#include "platform/base/Object.h"
#include "platform/foundation/RunLoop.h"
#include "platform/radio/RadioRequest.h"
#include "platform/radio/RadioServiceStandIn.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataQueryFilter.h"
#include "ui/controllers/GXControllerStack.h"
#include "VimmeraBuildPaths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <initializer_list>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace radiotest {

// The radio service's stand-in with the shared fixture, for one test.
class RadioServiceScope {
public:
    RadioServiceScope() {
        // An earlier test's request may still be on its way to the service: its start would
        // land in this test's journal.
        RadioRequest::waitUntilStartsReachedTheServiceForTesting();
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

// A player screen presented without a window of its own sits on the application's stack, which
// outlives the test: left there, the next test's manager finds it first as the presented one. A
// stack keeps its last screen, so one left alone there goes with the rest.
inline void takePlayerScreensDown(GXMediaPlayerManager& manager) {
    while (GXMediaPlayerController* screen = manager.presentedController()) {
        GXControllerStack* stack = screen->stack();
        if (!stack) break;
        stack->removeController(pf::Ref<GXController>(screen));
        if (screen->stack() == stack) stack->_removeAllControllersForTesting();
    }
}

// Lets go of a test's radio data client and runs the main loop until the work it still had under
// way (a query on its way back from the stand-in, a completion queued for the main thread) has let
// go of it too. A client left alive goes on following the screen saver and the player manager and
// acts in the tests that run after; one still alive after the wait is a leak.
template <typename Client> void expectClientFreed(pf::Ref<Client>& client) {
    pf::Weak<Client> gone(client.get());
    client = nullptr;
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!gone.isNull() && std::chrono::steady_clock::now() < giveUp) {
        pf::RunLoop::main()->runOnce(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(gone.isNull()) << "the radio data client outlived its test";
}

}  // namespace radiotest
