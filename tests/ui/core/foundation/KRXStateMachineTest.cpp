#include "ui/core/foundation/KRXStateMachine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A light that a switch turns on; its "after" action asks for the dimmer at once.
TEST(KRXStateMachine, AfterActionsRunInTheNewStateAndEveryEventIsReported) {
    std::vector<std::string> seen;
    auto machine = pf::make<KRXStateMachine>(
        "light", "off", 0, [&](const std::string& from, const std::string& event, const std::string& to) {
            seen.push_back(from + " -[" + event + "]-> " + to);
        });
    KRXStateMachine* m = machine.get();
    machine->registerHandlerForEventOnStateWithBlock(
        "switch", "off", [&, m](GXStateMachine&, const std::string&, const pf::Value&, const pf::Value&) {
            m->executeBlockAfterCurrentStateTransition([&, m] {
                seen.push_back("after in " + m->currentState().value_or("?"));
                m->postEvent("dim");
            });
            return std::optional<std::string>("on");
        });
    machine->registerTransitionFromStateOnEventToState("on", "dim", "dimmed");
    machine->postEvent("switch");
    machine->postEvent("unknown");
    EXPECT_EQ(seen, (std::vector<std::string>{"off -[switch]-> on", "after in on", "on -[dim]-> dimmed",
                                              "dimmed -[unknown]-> dimmed"}));
    EXPECT_EQ(machine->currentState(), "dimmed");
}

}  // namespace
