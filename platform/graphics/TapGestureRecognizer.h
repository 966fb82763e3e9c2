#pragma once

#include "platform/graphics/GestureRecognizer.h"


namespace pf {

// A number of short presses (or one-finger touches) close together.
class TapGestureRecognizer final : public GestureRecognizer {
public:
    TapGestureRecognizer() = default;
    int numberOfTapsRequired() const { return _tapsRequired; }
    void setNumberOfTapsRequired(int n) { _tapsRequired = n; }
    // Touches: how many fingers (0: presses only).
    int numberOfTouchesRequired() const { return _touchesRequired; }
    void setNumberOfTouchesRequired(int n) { _touchesRequired = n; }
    // A press longer than this, or a pause between taps longer than this, fails the gesture.
    static constexpr double kMaximumTapDuration = 0.5;
    static constexpr double kMaximumTapInterval = 0.35;

    void pressEvent(const PressEvent& event) override;
    void touchEvent(const TouchEvent& event) override;
    void tick(double now) override;
    void reset() override;

private:
    ~TapGestureRecognizer() override = default;
    void down(double now);
    void up(double now);
    int _tapsRequired = 1;
    int _touchesRequired = 0;
    int _taps = 0;
    bool _down = false;
    double _deadline = 0;
};

}  // namespace pf
