#include "ui/core/foundation/GXStateMachine.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "tests/ui/doubles/LogCapture.h"
#include "tests/ui/doubles/ManualClockScope.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using Handler = GXStateMachine::EventHandler;

Handler returning(std::optional<std::string> state, std::vector<std::string>* calls = nullptr,
                  std::string tag = {}) {
    return [state, calls, tag](GXStateMachine&, const std::string&, const pf::Value&,
                               const pf::Value&) -> std::optional<std::string> {
        if (calls) calls->push_back(tag);
        return state;
    };
}

// Records every state-change notification of one machine.
struct StateChanges {
    explicit StateChanges(const pf::Ref<GXStateMachine>& machine) {
        observer = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            GXStateMachineStateChanged, machine.get(), nullptr,
            [this](pf::Notification* n) { infos.push_back(n->userInfo()); });
    }
    ~StateChanges() { pf::NotificationCenter::defaultCenter()->removeObserver(observer.get()); }
    std::vector<pf::Value> infos;
    pf::Ref<pf::Object> observer;
};

}  // namespace

TEST(GXStateMachine, ImmediateTransitionNotifiesThenEntersBeforeThePostReturns) {
    LogCapture log{"GXStateMachine"};
    auto machine = pf::make<GXStateMachine>("m", "A", true);
    machine->registerTransitionFromStateOnEventToState("A", "go", "B");
    std::vector<std::string> order;
    StateChanges changes(machine);
    machine->registerHandlerForStateWithBlock("B", [&](GXStateMachine& m) {
        order.push_back("entry:" + m.currentState().value_or("?") + ":" + std::to_string(changes.infos.size()));
    });

    machine->postEventWithContext("go", "ctx");
    EXPECT_EQ(machine->currentState(), "B");
    ASSERT_EQ(changes.infos.size(), 1u);
    EXPECT_EQ(changes.infos[0], pf::Value::dictionary({{GXStateMachineOldState, "A"},
                                                       {GXStateMachineNewState, "B"},
                                                       {GXStateMachineContext, "ctx"}}));
    EXPECT_EQ(order, std::vector<std::string>{"entry:B:1"});
    EXPECT_TRUE(log.contains(5, "GXStateMachine", "State machine [m] transitioned from [A] to [B] on event [go]"));

    // Staying put announces nothing and enters nothing.
    machine->registerHandlerForEventOnStateWithBlock("stay", "B", returning("B"));
    machine->postEvent("stay");
    EXPECT_EQ(changes.infos.size(), 1u);
    EXPECT_EQ(order.size(), 1u);
}

TEST(GXStateMachine, EventWithoutHandlerLogsAndStays) {
    LogCapture log{"GXStateMachine"};
    auto machine = pf::make<GXStateMachine>("quiet", "Idle", true);
    machine->postEvent("poke");
    EXPECT_EQ(machine->currentState(), "Idle");
    auto lines = log.linesOf("GXStateMachine");
    auto noHandler = std::find(lines.begin(), lines.end(),
                               "No handler for machine [" + machine->description() +
                                   "] on state [Idle] for event [poke], state is unchanged");
    ASSERT_NE(noHandler, lines.end());
    ASSERT_NE(noHandler + 1, lines.end());
    EXPECT_EQ(*(noHandler + 1), "State machine [quiet] remaining at state [Idle] on event [poke]");
}

TEST(GXStateMachine, PairHandlersWinOverDefaults) {
    auto machine = pf::make<GXStateMachine>("p", "Playing", true);
    std::vector<std::string> calls;
    machine->registerDefaultHandlerForEventWithBlock("reset", returning("Idle", &calls, "default"));
    machine->registerHandlerForEventOnStateWithBlock("reset", "Playing", returning("Stopped", &calls, "pair"));
    machine->postEvent("reset");
    EXPECT_EQ(machine->currentState(), "Stopped");
    machine->postEvent("reset");
    EXPECT_EQ(machine->currentState(), "Idle");
    EXPECT_EQ(calls, (std::vector<std::string>{"pair", "default"}));
}

TEST(GXStateMachine, PostsFromAnEventHandlerWaitForTheCurrentEvent) {
    auto machine = pf::make<GXStateMachine>("r", "A", true);
    std::vector<std::string> calls;
    machine->registerHandlerForEventOnStateWithBlock("first", "A",
        [&](GXStateMachine& m, const std::string&, const pf::Value&, const pf::Value&) -> std::optional<std::string> {
            calls.push_back("first");
            m.postEvent("second");
            calls.push_back("first done");
            return "B";
        });
    machine->registerHandlerForEventOnStateWithBlock("second", "B", returning("C", &calls, "second"));
    // An entry handler's post runs at once, nested in the entry handler.
    machine->registerHandlerForStateWithBlock("C", [&](GXStateMachine& m) {
        m.postEvent("third");
        calls.push_back("entered C");
    });
    machine->registerHandlerForEventOnStateWithBlock("third", "C", returning("D", &calls, "third"));

    machine->postEvent("first");
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "first done", "second", "third", "entered C"}));
    EXPECT_EQ(machine->currentState(), "D");

    // With recursive events ignored the inner post is dropped with its line.
    LogCapture log{"GXStateMachine"};
    auto strict = pf::make<GXStateMachine>("s", "A", true);
    strict->setIgnoreRecursiveEvents(true);
    strict->registerHandlerForEventOnStateWithBlock("first", "A",
        [](GXStateMachine& m, const std::string&, const pf::Value&, const pf::Value&) -> std::optional<std::string> {
            m.postEvent("second");
            return "B";
        });
    strict->registerHandlerForEventOnStateWithBlock("second", "B", returning("C"));
    strict->postEvent("first");
    EXPECT_EQ(strict->currentState(), "B");
    EXPECT_TRUE(log.contains(5, "GXStateMachine",
                             "Event [second] posted to state machine [s] while processing an event, ignored"));
}

TEST(GXStateMachine, QueuedMachineHandlesOneEventPerTick) {
    ManualClockScope clock;
    // The main loop may hold timers of earlier tests dated on their own manual clocks, which start
    // at the same date as this one: what is due already runs first, and the rest is later than
    // this machine's ticks.
    while (pf::RunLoop::current()->runOnce(0) == pf::RunLoop::RunResult::HandledSource) {
    }
    auto nextFire = [] { return pf::RunLoop::current()->nextFireDateForMode(pf::kRunLoopDefaultMode); };
    const pf::Date othersNextFire = nextFire();
    auto machine = pf::make<GXStateMachine>("q", "S0", false);
    machine->registerTransitionFromStateOnEventToState("S0", "e", "S1");
    machine->registerTransitionFromStateOnEventToState("S1", "e", "S2");
    machine->registerTransitionFromStateOnEventToState("S2", "e", "S3");
    machine->postEvent("e");
    machine->postEvent("e");
    machine->postEvent("e");
    EXPECT_EQ(machine->currentState(), "S0");
    EXPECT_NE(nextFire(), othersNextFire);  // the drain timer comes first

    const char* expected[] = {"S1", "S2", "S3"};
    for (const char* state : expected) {
        clock.advance(0.01);
        pf::RunLoop::current()->runOnce();
        EXPECT_EQ(machine->currentState(), state);
    }
    // The drain timer is gone with the last event. The others' next date is worked out from the
    // clock's date and uptime, both moved on since, so it may differ in its last bit.
    EXPECT_NEAR(nextFire().timeIntervalSinceDate(othersNextFire), 0, 1e-6);
    clock->advance(0.05);
    pf::RunLoop::current()->runOnce();
    EXPECT_EQ(machine->currentState(), "S3");
}

TEST(GXStateMachine, RegistryAndCoverageReport) {
    auto machine = pf::make<GXStateMachine>("player", "Idle", false);
    machine->registerHandlerForEventOnStateWithBlock("play", "Idle", returning("Playing"));
    machine->registerHandlerForEventOnStateWithBlock("pause", "Playing", nullptr);  // makes the table
    machine->registerDefaultHandlerForEventWithBlock("stop", returning("Idle"));
    LogCapture log{"GXStateMachine"};
    machine->logUnhandledEvents();
    EXPECT_EQ(log.linesOf("GXStateMachine"), std::vector<std::string>{"[play] is unhandled for [Playing]"});

    GXStateMachine::registerStateMachine(machine);
    EXPECT_EQ(GXStateMachine::stateMachineWithName("player"), machine);
    machine->postEvent("play");
    GXStateMachine::deregisterStateMachine(machine);
    EXPECT_EQ(GXStateMachine::stateMachineWithName("player"), nullptr);
    EXPECT_EQ(GXStateMachine::stateMachineWithName("nobody"), nullptr);
}

TEST(GXStateMachine, HandlersOfOneMachineNeverOverlapAcrossThreads) {
    auto machine = pf::make<GXStateMachine>("shared", "S", true);
    int handled = 0;
    bool inHandler = false, overlapped = false;
    machine->registerHandlerForEventOnStateWithBlock(
        "tick", "S", [&](GXStateMachine&, const std::string&, const pf::Value&, const pf::Value&) -> std::optional<std::string> {
            overlapped = overlapped || inHandler;
            inHandler = true;
            ++handled;
            inHandler = false;
            return "S";
        });
    std::vector<std::thread> posters;
    for (int t = 0; t < 4; ++t)
        posters.emplace_back([&] {
            for (int i = 0; i < 200; ++i) machine->postEvent("tick");
        });
    for (auto& poster : posters) poster.join();
    EXPECT_EQ(handled, 800);
    EXPECT_FALSE(overlapped);
}
