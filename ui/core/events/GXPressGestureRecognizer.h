#pragma once

#include "platform/base/Object.h"

#include <cstdint>
#include <functional>
#include <string>

namespace pf {
class Timer;
}

enum class GXGestureRecognizerState { Possible, Began, Changed, Ended, Cancelled, Failed };

// A recognizer of presses of one button type on the view it is added to. The view hands it the
// presses; the recognizer moves through its states and calls its target at each that it reports.
// Timing (holds, repeats) runs on timers of the current run loop, so it follows pf::Clock.
class GXPressGestureRecognizer : public pf::Object {
public:
    using Target = std::function<void(GXPressGestureRecognizer& recognizer)>;

    int32_t buttonType() const { return _buttonType; }
    void setButtonType(int32_t type) { _buttonType = type; }
    GXGestureRecognizerState state() const { return _state; }
    void setTarget(Target target) { _target = std::move(target); }

    virtual void pressBegan() = 0;
    virtual void pressEnded() = 0;
    // The press went away without a release (the view lost the keyboard, say).
    virtual void pressCancelled();

    std::string description() const override;

protected:
    GXPressGestureRecognizer();
    ~GXPressGestureRecognizer() override;

    // Sets the state and tells the target; Possible and Failed are not reported.
    void moveTo(GXGestureRecognizerState state);
    void startTimer(double seconds);
    void stopTimer();
    virtual void timerFired() {}

private:
    int32_t _buttonType = 0;
    GXGestureRecognizerState _state = GXGestureRecognizerState::Possible;
    Target _target;
    pf::Ref<pf::Timer> _timer;
};
