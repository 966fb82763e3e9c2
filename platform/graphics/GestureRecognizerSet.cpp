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
    for (auto& r : recognizers)
        if (r->isEnabled() && r->buttonType() == event.buttonType) r->pressEvent(event);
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
    for (auto& r : recognizers)
        if (r->isEnabled()) r->tick(now);
    settle();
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
