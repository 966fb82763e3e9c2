#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/Object.h"

#include <functional>
#include <string>
#include <vector>

namespace pf {

// A press of a remote button or of a key turned into a button by a key command.
struct PressEvent {
    enum class Phase { Began, Ended, Cancelled };
    Phase phase = Phase::Began;
    int32_t buttonType = 0;
    double timestamp = 0;
};

// A finger on a touch surface.
struct TouchEvent {
    enum class Phase { Began, Moved, Ended, Cancelled };
    Phase phase = Phase::Began;
    Point location;
    int touchCount = 1;
    double timestamp = 0;
};

enum class GestureState { Possible, Began, Changed, Ended, Cancelled, Failed };

// Turns presses or touches into a gesture and tells its action at each step. Continuous
// gestures go Began, Changed…, Ended; discrete ones (taps) report once, as Ended. Times are
// graphicsNow() seconds; a recognizer that waits (a hold, a double tap) acts on tick().
class GestureRecognizer : public Object {
public:
    using Action = std::function<void(GestureRecognizer&)>;

    void setAction(Action action) { _action = std::move(action); }
    GestureState state() const { return _state; }
    bool isEnabled() const { return _enabled; }
    void setEnabled(bool enabled);

    // The button presses listen to; -1 (the default) takes none, for touch recognizers.
    int32_t buttonType() const { return _buttonType; }
    void setButtonType(int32_t type) { _buttonType = type; }
    // This recognizer reports only once `other` has failed (a tap waiting for a double tap).
    void requireGestureRecognizerToFail(GestureRecognizer* other) { _mustFail = Weak<GestureRecognizer>(other); }

    virtual void pressEvent(const PressEvent&) {}
    virtual void touchEvent(const TouchEvent&) {}
    virtual void tick(double now) {}
    // Back to Possible once a gesture is over.
    virtual void reset();

    std::string description() const override;

protected:
    GestureRecognizer() = default;
    ~GestureRecognizer() override = default;

    // Moves to `state` and tells the action (except for Failed and Possible).
    void transition(GestureState state);
    // A discrete gesture has happened; it reports now, or once the recognizer it waits for fails.
    void recognize();
    // The recognizer it waits for has decided; called by the set.
    void dependencyDecided(bool failed);
    bool isWaiting() const { return _waiting; }

private:
    friend class GestureRecognizerSet;
    GestureState _state = GestureState::Possible;
    Action _action;
    bool _enabled = true;
    int32_t _buttonType = -1;
    Weak<GestureRecognizer> _mustFail;
    bool _waiting = false;
};

}  // namespace pf

// Code that reaches the recognizers and their set through this header keeps working.
#include "platform/graphics/RepeatingPressGestureRecognizer.h"
#include "platform/graphics/TapGestureRecognizer.h"
#include "platform/graphics/LongPressGestureRecognizer.h"
#include "platform/graphics/PanGestureRecognizer.h"
#include "platform/graphics/GestureRecognizerSet.h"
