#include "ui/core/foundation/KRXStateMachine.h"

KRXStateMachine::KRXStateMachine(std::string name, std::string initialState, int mode, StateChangeHandler handler)
    : GXStateMachine(std::move(name), std::move(initialState), mode == 0), _stateChangeHandler(std::move(handler)) {}

void KRXStateMachine::executeBlockAfterCurrentStateTransition(std::function<void()> block) {
    if (block) _afterTransition.push_back(std::move(block));
}

void KRXStateMachine::didProcessEvent(const std::optional<std::string>& oldState, const std::string& event,
                                      const std::optional<std::string>& newState) {
    pf::Ref<KRXStateMachine> protectedThis(this);
    if (_stateChangeHandler) _stateChangeHandler(oldState.value_or("(null)"), event, newState.value_or("(null)"));
    // Taken out first: a block's own posts queue blocks of their own, which their events run.
    auto blocks = std::exchange(_afterTransition, {});
    for (auto& block : blocks) block();
}
