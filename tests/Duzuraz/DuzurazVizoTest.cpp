#include "tests/Duzuraz/support/BridgeObjectFixture.h"

#include <string>
#include <thread>
#include <vector>

using duzuraztest::BridgeObjectFixture;
using duzuraztest::EventRecorder;

namespace {

class DuzurazVizoRouting : public BridgeObjectFixture {};

}  // namespace

TEST_F(DuzurazVizoRouting, RoutesEventsUpdatesAndTheSyncEnd) {
    pf::Ref<EventRecorder> init = listen("vizo", "init");
    pf::Ref<EventRecorder> fatal = listen("vizo", "fatalerror");
    pf::Ref<EventRecorder> system = listen("system", "quit");

    vizo->gotEvent(R"({"type":"Event","object":"vizo.system","name":"quit","data":{"type":"quit"}})");
    EXPECT_TRUE(system->events().empty()) << "no facade object for system";

    vizo->gotEvent(R"({"type":"PropertyUpdate","object":"vizo.registration","properties":{"registered":false,"currentDeviceAccount":"3"}})");
    vizo->gotEvent(R"({"type":"PropertyUpdate","object":"vizo.registration","properties":{"registered":true,"currentDeviceAccount":null}})");
    EXPECT_EQ(vizo->syncDataForObject("registration"), pf::Value::dictionary({{"registered", true}}));
    vizo->gotEvent(R"({"type":"PropertyUpdate","object":"vizo.system","properties":{"x":1}})");
    EXPECT_EQ(vizo->syncDataForObject("system").count(), 0u) << "updates without a facade object are dropped";
    vizo->gotEvent(R"({"type":"PropertyUpdate","properties":{"x":1}})");
    EXPECT_EQ(vizo->syncDataForObject("vizo"), pf::Value::dictionary({{"x", 1}})) << "no object is the root";

    for (const char* dropped : {"not json", "[1,2]", R"({"object":"vizo"})", R"({"type":5})", R"({"type":"SetProperty"})",
                                R"({"type":"GetProperty","object":"vizo.device"})", ""})
        vizo->gotEvent(dropped);
    EXPECT_FALSE(vizo->isReady());
    EXPECT_FALSE(vizo->isError());

    const std::string syncComplete = R"({"name":"ObjectSyncComplete","type":"Event"})";
    vizo->gotEvent(syncComplete);
    EXPECT_TRUE(vizo->isReady());
    vizo->gotEvent(syncComplete);
    EXPECT_EQ(init->events(), (std::vector<pf::Value>{pf::Value::dictionary({{"type", "init"}, {"status", false}})}))
        << "one init, with the flag as it was";

    vizo->gotEvent(R"({"type":"EventSourceError"})");
    EXPECT_TRUE(vizo->isError());
    EXPECT_EQ(fatal->events(), (std::vector<pf::Value>{pf::Value::dictionary({{"type", "fatalerror"}})}));
}

TEST_F(DuzurazVizoRouting, TurnsControlProtocolOutcomesIntoListenerEvents) {
    pf::Ref<EventRecorder> background = listen("vizo", "background");
    const struct {
        pf::Value data;
        bool understood;
        pf::Value delivered;  // null: nothing
    } cases[] = {
        {pf::Value::dictionary({{"origin", "complete"}}), true, pf::Value()},
        {pf::Value::dictionary({{"origin", "reportNetworkingError"}}), true,
         pf::Value::dictionary({{"type", "background"}, {"result", "NETWORK_ERROR"}})},
        {pf::Value::dictionary({{"origin", "handleActionId"}, {"actionId", 5}, {"message", "m"}}), true,
         pf::Value::dictionary({{"type", "background"}, {"result", "ACTION_ID"}, {"actionID", 5}, {"message", "m"}})},
        {pf::Value::dictionary({{"origin", "stopTransaction"}, {"bcp47", "fr"}, {"reasonCode", 2}}), true,
         pf::Value::dictionary({{"type", "background"}, {"result", "ACTION_ID"}, {"bcp47", "fr"}, {"reasonCode", 2}})},
        {pf::Value::dictionary({{"origin", "x"}}), false, pf::Value()},
        {pf::Value::dictionary({{"origin", 1}}), false, pf::Value()},
        {pf::Value::array({"complete"}), false, pf::Value()},
    };
    size_t seen = 0;
    for (const auto& c : cases) {
        const pf::Value event = pf::Value::dictionary({{"type", "Event"}, {"object", "vizo"}, {"name", "background"}, {"data", c.data}});
        EXPECT_EQ(vizo->handleEvent(event), c.understood) << c.data.description();
        const std::vector<pf::Value> events = background->events();
        if (c.delivered.isNull()) {
            EXPECT_EQ(events.size(), seen) << c.data.description();
        } else {
            ASSERT_EQ(events.size(), ++seen) << c.data.description();
            EXPECT_EQ(events.back(), c.delivered);
        }
    }
    EXPECT_EQ(vizo->handleEvent(pf::Value::dictionary({{"name", "config"}})), true);
    EXPECT_EQ(vizo->handleEvent(pf::Value::dictionary({{"name", "commandReceived"}})), true);
    EXPECT_EQ(vizo->handleEvent(pf::Value::dictionary({{"name", "other"}})), false);
    // Through the router, as the bridge sends it.
    vizo->gotEvent(R"({"type":"Event","object":"vizo","name":"background","data":{"origin":"reportNetworkingError"}})");
    EXPECT_EQ(background->events().size(), seen + 1);
}

TEST_F(DuzurazVizoRouting, ListenersAreASnapshotAndMatchByTargetAndAction) {
    auto first = pf::make<EventRecorder>();
    auto second = pf::make<EventRecorder>();
    const DuzurazVazObjectCallback firstListener(first, &EventRecorder::record);
    vizo->addEventListenerListenerName("device", firstListener, "change");
    pf::Ref<EventRecorder> later = listen("device", "change");
    first->onEvent = [&](const pf::Value&) {
        vizo->removeEventListenerListenerName("device", DuzurazVazObjectCallback(first, &EventRecorder::record), "change");
        vizo->addEventListenerListenerName("device", DuzurazVazObjectCallback(second, &EventRecorder::record), "change");
    };
    vizo->callEventListenersEvent("device", pf::Value::dictionary({{"type", "change"}}));
    EXPECT_EQ(first->events().size(), 1u);
    EXPECT_EQ(later->events().size(), 1u) << "the second listener of the delivery got it once";
    EXPECT_TRUE(second->events().empty()) << "added during the delivery: not in its snapshot";

    vizo->callEventListenersEvent("device", pf::Value::dictionary({{"type", "change"}}));
    EXPECT_EQ(first->events().size(), 1u) << "removed itself";
    EXPECT_EQ(second->events().size(), 1u);

    // Another target with the same action, or the same target with another action, is another
    // listener.
    vizo->removeEventListenerListenerName("device", DuzurazVazObjectCallback(first, &EventRecorder::record), "change");
    vizo->callEventListenersEvent("device", pf::Value::dictionary({{"type", "change"}}));
    EXPECT_EQ(second->events().size(), 2u);
    EXPECT_EQ(later->events().size(), 3u);
    vizo->removeEventListenerListenerName("device", DuzurazVazObjectCallback(second, &EventRecorder::record), "change");

    // The same listener twice is delivered twice and removed at once.
    vizo->addEventListenerListenerName("device", firstListener, "twice");
    vizo->addEventListenerListenerName("device", firstListener, "twice");
    first->onEvent = nullptr;
    vizo->callEventListenersEvent("device", pf::Value::dictionary({{"type", "twice"}}));
    EXPECT_EQ(first->events().size(), 3u);
    vizo->removeEventListenerListenerName("device", firstListener, "twice");
    vizo->callEventListenersEvent("device", pf::Value::dictionary({{"type", "twice"}}));
    EXPECT_EQ(first->events().size(), 3u);
    vizo->callEventListenersEvent("device", pf::Value::dictionary({{"type", 5}}));
    EXPECT_EQ(later->events().size(), 3u) << "an event without a text type reaches nobody";
}

TEST_F(DuzurazVizoRouting, RoutesWhileListenersComeAndGo) {
    // For the sanitizer builds: deliveries and listener changes on several threads at once.
    auto target = pf::make<EventRecorder>();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 500; ++i) {
                if (t % 2 == 0) {
                    vizo->gotEvent(R"({"type":"Event","object":"vizo","name":"background","data":{"origin":"reportNetworkingError"}})");
                    vizo->gotEvent(R"({"type":"PropertyUpdate","object":"vizo.device","properties":{"language":"fr"}})");
                } else {
                    const DuzurazVazObjectCallback listener(target, &EventRecorder::record);
                    vizo->addEventListenerListenerName("vizo", listener, "background");
                    (void)vizo->syncDataForObject("device");
                    vizo->removeEventListenerListenerName("vizo", listener, "background");
                }
            }
        });
    for (std::thread& thread : threads) thread.join();
    const size_t delivered = target->events().size();
    vizo->callEventListenersEvent("vizo", pf::Value::dictionary({{"type", "background"}}));
    EXPECT_EQ(target->events().size(), delivered) << "every listener is gone";
    EXPECT_EQ(vizo->syncDataForObject("device")["language"], pf::Value("fr"));
}
