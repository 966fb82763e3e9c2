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
    std::vector<Ref<GestureRecognizer>> _recognizers;
};

}  // namespace pf
