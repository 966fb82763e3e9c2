#pragma once

#include "ui/core/foundation/GXStateMachine.h"

#include <functional>
#include <string>
#include <vector>

// A state machine that also reports each event it handled to one handler and runs actions that
// must wait until the machine has entered the state an event leads to: a handler queues them with
// executeBlockAfterCurrentStateTransition, and they run, in order, once the new state is current,
// so anything they post is handled from that state.
class KRXStateMachine final : public GXStateMachine {
public:
    // Old state, event, new state ("(null)" for no state).
    using StateChangeHandler =
        std::function<void(const std::string& oldState, const std::string& event, const std::string& newState)>;

    // Mode 0 handles each event as it is posted; any other mode queues it for the run loop.
    KRXStateMachine(std::string name, std::string initialState, int mode, StateChangeHandler handler);

    void executeBlockAfterCurrentStateTransition(std::function<void()> block);

private:
    ~KRXStateMachine() override = default;
    void didProcessEvent(const std::optional<std::string>& oldState, const std::string& event,
                         const std::optional<std::string>& newState) override;

    StateChangeHandler _stateChangeHandler;
    std::vector<std::function<void()>> _afterTransition;
};
