#pragma once

#include "platform/graphics/GestureRecognizer.h"

#include <vector>

namespace pf {

// The recognizers of one view: presses and touches go to each in turn, and waits are resolved.
class GestureRecognizerSet final : public Object {
public:
    GestureRecognizerSet() = default;
    void addGestureRecognizer(Ref<GestureRecognizer> recognizer);
    void removeGestureRecognizer(GestureRecognizer* recognizer);
    const std::vector<Ref<GestureRecognizer>>& gestureRecognizers() const { return _recognizers; }

    void pressEvent(const PressEvent& event);
    void touchEvent(const TouchEvent& event);
    void tick(double now);

private:
    ~GestureRecognizerSet() override = default;
    void settle();
    static std::vector<GestureState> statesOf(const std::vector<Ref<GestureRecognizer>>& recognizers);
    void claimPresses(const std::vector<Ref<GestureRecognizer>>& recognizers, const std::vector<GestureState>& before);
    std::vector<Ref<GestureRecognizer>> _recognizers;
};

}  // namespace pf
