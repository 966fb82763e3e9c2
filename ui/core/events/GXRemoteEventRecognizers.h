#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/Object.h"
#include "platform/graphics/GestureRecognizer.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// The recognizers the gesture manager installs. Each drives one of the platform's recognizers
// and carries the action and originator of the button it stands for.
template <typename PlatformRecognizer> class GXRemoteEventRecognizer : public pf::Object {
public:
    GXRemoteEventRecognizer(int32_t action, uint32_t originator)
        : _recognizer(pf::make<PlatformRecognizer>()),
          _eventAction(action),
          _eventOriginator(originator) {}

    int32_t eventAction() const { return _eventAction; }
    uint32_t eventOriginator() const { return _eventOriginator; }
    int32_t buttonType() const { return _recognizer->buttonType(); }
    void setButtonType(int32_t type) { _recognizer->setButtonType(type); }
    pf::GestureState state() const { return _recognizer->state(); }
    PlatformRecognizer& recognizer() const { return *_recognizer; }

    // The target hears of each state the platform recognizer reports.
    template <typename Self> void setTarget(Self* self, std::function<void(Self&)> target) {
        pf::Weak<Self> weakSelf(self);
        _recognizer->setAction([weakSelf, target](pf::GestureRecognizer&) {
            if (auto strong = weakSelf.strongRef()) target(*strong);
        });
    }

    std::string description() const override {
        return _recognizer->description() +
               "GXEventAction: " + std::to_string(_eventAction) + " (" +
               std::to_string(_eventOriginator) + ")";
    }

protected:
    ~GXRemoteEventRecognizer() override = default;

private:
    pf::Ref<PlatformRecognizer> _recognizer;
    int32_t _eventAction;
    uint32_t _eventOriginator;
};

// Began on the press, changed at each repeat while held, ended on the release.
class _GXRemoteEventSendingUIRepeatingPressGestureRecognizer final
    : public GXRemoteEventRecognizer<pf::RepeatingPressGestureRecognizer> {
public:
    using GXRemoteEventRecognizer::GXRemoteEventRecognizer;
    uint32_t repeatCount() const { return _repeatCount; }
    void setRepeatCount(uint32_t count) { _repeatCount = count; }

private:
    ~_GXRemoteEventSendingUIRepeatingPressGestureRecognizer() override = default;
    uint32_t _repeatCount = 0;
};

// Recognized when the button is released before a hold would begin.
class _GXRemoteEventSendingUITapGestureRecognizer final
    : public GXRemoteEventRecognizer<pf::TapGestureRecognizer> {
public:
    using GXRemoteEventRecognizer::GXRemoteEventRecognizer;

private:
    ~_GXRemoteEventSendingUITapGestureRecognizer() override = default;
};

// Begins once the button has been held for the minimum duration; ends on the release.
class _GXRemoteEventSendingUILongPressGestureRecognizer final
    : public GXRemoteEventRecognizer<pf::LongPressGestureRecognizer> {
public:
    using GXRemoteEventRecognizer::GXRemoteEventRecognizer;

private:
    ~_GXRemoteEventSendingUILongPressGestureRecognizer() override = default;
};

// A movement on the touch surface, with the count of its repeats.
class _GXRemoteEventUIPanGestureRecognizer final : public pf::Object {
public:
    _GXRemoteEventUIPanGestureRecognizer() : _recognizer(pf::make<pf::PanGestureRecognizer>()) {}
    pf::PanGestureRecognizer& recognizer() const { return *_recognizer; }
    // Whoever feeds no platform touches (a test, a network remote) sets state and velocity.
    pf::GestureState state() const { return _stateOverride ? *_stateOverride : _recognizer->state(); }
    void setState(pf::GestureState state) { _stateOverride = state; }
    // In the window's coordinates, y growing downward.
    pf::Point velocity() const { return _velocityOverride ? *_velocityOverride : _recognizer->velocity(); }
    void setVelocity(pf::Point velocity) { _velocityOverride = velocity; }
    uint32_t repeatCount() const { return _repeatCount; }
    void setRepeatCount(uint32_t count) { _repeatCount = count; }

private:
    ~_GXRemoteEventUIPanGestureRecognizer() override = default;
    pf::Ref<pf::PanGestureRecognizer> _recognizer;
    std::optional<pf::GestureState> _stateOverride;
    std::optional<pf::Point> _velocityOverride;
    uint32_t _repeatCount = 0;
};
