#pragma once

#include "platform/graphics/GestureRecognizer.h"


namespace pf {

// Held for at least the minimum duration: Began then, Ended on release; shorter presses fail.
class LongPressGestureRecognizer final : public GestureRecognizer {
public:
    LongPressGestureRecognizer() = default;
    double minimumPressDuration() const { return _minimum; }
    void setMinimumPressDuration(double s) { _minimum = s; }

    void pressEvent(const PressEvent& event) override;
    void tick(double now) override;
    void reset() override;

private:
    ~LongPressGestureRecognizer() override = default;
    double _minimum = 0.5;
    double _downAt = -1;
};

}  // namespace pf
