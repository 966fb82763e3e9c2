#pragma once

#include "platform/graphics/GestureRecognizer.h"


namespace pf {

// A finger moving on the touch surface: Began once it has moved a little, Changed with each
// movement, Ended when lifted; the velocity is in points per second.
class PanGestureRecognizer final : public GestureRecognizer {
public:
    PanGestureRecognizer() = default;
    static constexpr double kMovementThreshold = 10;

    Point translation() const { return {_last.x - _start.x, _last.y - _start.y}; }
    Point velocity() const { return _velocity; }

    void touchEvent(const TouchEvent& event) override;

private:
    ~PanGestureRecognizer() override = default;
    Point _start, _last;
    double _lastTime = 0;
    Point _velocity;
    bool _tracking = false;
};

}  // namespace pf
