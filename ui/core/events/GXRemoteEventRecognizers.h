#pragma once

#include "ui/core/events/GXPressGestureRecognizer.h"

#include "platform/base/Geometry.h"

// The recognizers the gesture manager installs: each carries the action and originator of the
// button it stands for.

// Reports began on the press, changed at each repeat while held (sooner as the hold goes on),
// ended on the release.
class _GXRemoteEventSendingUIRepeatingPressGestureRecognizer final
    : public GXPressGestureRecognizer {
public:
    _GXRemoteEventSendingUIRepeatingPressGestureRecognizer(int32_t action, uint32_t originator)
        : _eventAction(action), _eventOriginator(originator) {}
    int32_t eventAction() const { return _eventAction; }
    uint32_t eventOriginator() const { return _eventOriginator; }
    uint32_t repeatCount() const { return _repeatCount; }
    void setRepeatCount(uint32_t count) { _repeatCount = count; }

    void pressBegan() override;
    void pressEnded() override;
    std::string description() const override;

private:
    ~_GXRemoteEventSendingUIRepeatingPressGestureRecognizer() override;
    void timerFired() override;

    int32_t _eventAction;
    uint32_t _eventOriginator;
    uint32_t _repeatCount = 0;
    // Repeats the recognizer itself has made, which pace the next one.
    uint32_t _repeatsMade = 0;
};

// Recognized when the button is released before a hold would begin.
class _GXRemoteEventSendingUITapGestureRecognizer final : public GXPressGestureRecognizer {
public:
    static constexpr double kMaximumPressDuration = 0.5;
    _GXRemoteEventSendingUITapGestureRecognizer(int32_t action, uint32_t originator)
        : _eventAction(action), _eventOriginator(originator) {}
    int32_t eventAction() const { return _eventAction; }
    uint32_t eventOriginator() const { return _eventOriginator; }

    void pressBegan() override;
    void pressEnded() override;
    std::string description() const override;

private:
    ~_GXRemoteEventSendingUITapGestureRecognizer() override;
    void timerFired() override;

    int32_t _eventAction;
    uint32_t _eventOriginator;
    bool _tooLong = false;
};

// Begins once the button has been held for the minimum duration; ends on the release.
class _GXRemoteEventSendingUILongPressGestureRecognizer final : public GXPressGestureRecognizer {
public:
    _GXRemoteEventSendingUILongPressGestureRecognizer(int32_t action, uint32_t originator)
        : _eventAction(action), _eventOriginator(originator) {}
    int32_t eventAction() const { return _eventAction; }
    uint32_t eventOriginator() const { return _eventOriginator; }
    double minimumPressDuration() const { return _minimumPressDuration; }
    void setMinimumPressDuration(double seconds) { _minimumPressDuration = seconds; }

    void pressBegan() override;
    void pressEnded() override;
    std::string description() const override;

private:
    ~_GXRemoteEventSendingUILongPressGestureRecognizer() override;
    void timerFired() override;

    int32_t _eventAction;
    uint32_t _eventOriginator;
    double _minimumPressDuration = 0.5;
};

// A movement on the touch surface; whoever feeds it touches sets its state and velocity.
class _GXRemoteEventUIPanGestureRecognizer final : public pf::Object {
public:
    GXGestureRecognizerState state() const { return _state; }
    void setState(GXGestureRecognizerState state) { _state = state; }
    // In the window's coordinates, y growing downward.
    pf::Point velocity() const { return _velocity; }
    void setVelocity(pf::Point velocity) { _velocity = velocity; }
    uint32_t repeatCount() const { return _repeatCount; }
    void setRepeatCount(uint32_t count) { _repeatCount = count; }

private:
    ~_GXRemoteEventUIPanGestureRecognizer() override = default;

    GXGestureRecognizerState _state = GXGestureRecognizerState::Possible;
    pf::Point _velocity;
    uint32_t _repeatCount = 0;
};
