#pragma once

#include "platform/graphics/GestureRecognizer.h"


namespace pf {

// Held down: Began at once, then Changed at a repeat pace while held, Ended on release.
class RepeatingPressGestureRecognizer final : public GestureRecognizer {
public:
    RepeatingPressGestureRecognizer() = default;
    double initialDelay() const { return _initialDelay; }
    void setInitialDelay(double s) { _initialDelay = s; }
    double repeatInterval() const { return _repeatInterval; }
    void setRepeatInterval(double s) { _repeatInterval = s; }

    void pressEvent(const PressEvent& event) override;
    void tick(double now) override;

private:
    ~RepeatingPressGestureRecognizer() override = default;
    double _initialDelay = 0.5;
    double _repeatInterval = 0.1;
    double _nextRepeat = 0;
};

}  // namespace pf
