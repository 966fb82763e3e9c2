#include "platform/graphics/GestureRecognizerSet.h"

#include <algorithm>
#include <cmath>

namespace pf {

void GestureRecognizerSet::addGestureRecognizer(Ref<GestureRecognizer> recognizer) {
    if (!recognizer || std::find(_recognizers.begin(), _recognizers.end(), recognizer) != _recognizers.end()) return;
    _recognizers.push_back(std::move(recognizer));
}

void GestureRecognizerSet::removeGestureRecognizer(GestureRecognizer* recognizer) {
    std::erase_if(_recognizers, [&](auto& r) { return r.get() == recognizer; });
}

void GestureRecognizerSet::pressEvent(const PressEvent& event) {
    auto recognizers = _recognizers;  // an action may change the set
    auto before = statesOf(recognizers);
    for (auto& r : recognizers)
        if (r->isEnabled() && r->buttonType() == event.buttonType) r->pressEvent(event);
    claimPresses(recognizers, before);
    settle();
}

void GestureRecognizerSet::touchEvent(const TouchEvent& event) {
    auto recognizers = _recognizers;
    for (auto& r : recognizers)
        if (r->isEnabled() && r->buttonType() == -1) r->touchEvent(event);
    settle();
}

void GestureRecognizerSet::tick(double now) {
    auto recognizers = _recognizers;
    auto before = statesOf(recognizers);
    for (auto& r : recognizers)
        if (r->isEnabled()) r->tick(now);
    claimPresses(recognizers, before);
    settle();
}

std::vector<GestureState> GestureRecognizerSet::statesOf(const std::vector<Ref<GestureRecognizer>>& recognizers) {
    std::vector<GestureState> states;
    states.reserve(recognizers.size());
    for (const auto& r : recognizers) states.push_back(r->state());
    return states;
}

// One press of a button is one gesture: the first recognizer of the button to claim it (a
// repeating press or a hold that began, a tap that was recognized) makes the button's others
// fail. Otherwise a short press of a button with both a repeating and a tap recognizer would
// be told twice.
void GestureRecognizerSet::claimPresses(const std::vector<Ref<GestureRecognizer>>& recognizers,
                                        const std::vector<GestureState>& before) {
    auto claims = [](GestureState s) {
        return s == GestureState::Began || s == GestureState::Changed || s == GestureState::Ended;
    };
    std::vector<bool> claimer(recognizers.size(), false);
    std::vector<int32_t> claimedButtons;
    for (size_t i = 0; i < recognizers.size(); ++i) {
        const auto& r = recognizers[i];
        if (r->buttonType() < 0 || before[i] != GestureState::Possible || !claims(r->state())) continue;
        claimer[i] = true;
        claimedButtons.push_back(r->buttonType());
    }
    if (claimedButtons.empty()) return;
    for (size_t i = 0; i < recognizers.size(); ++i) {
        const auto& r = recognizers[i];
        if (claimer[i] || r->state() != GestureState::Possible) continue;
        if (std::find(claimedButtons.begin(), claimedButtons.end(), r->buttonType()) != claimedButtons.end())
            r->transition(GestureState::Failed);
    }
}

void GestureRecognizerSet::settle() {
    auto recognizers = _recognizers;
    // First the waits, while the recognizers waited on still show how they ended.
    for (auto& r : recognizers) {
        if (!r->isWaiting()) continue;
        Ref<GestureRecognizer> other = r->_mustFail.strongRef();
        GestureState s = other ? other->state() : GestureState::Failed;
        if (s == GestureState::Failed) r->dependencyDecided(true);
        else if (s != GestureState::Possible) r->dependencyDecided(false);
    }
    for (auto& r : recognizers) {
        GestureState s = r->state();
        if (s == GestureState::Ended || s == GestureState::Cancelled || s == GestureState::Failed) r->reset();
    }
}

}  // namespace pf
