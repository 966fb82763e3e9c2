#pragma once

#include "sharing/remotes/KRXDirectionalRemoteConnectionHandler.h"

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

class GXEvent;
namespace pf {
class Timer;
}

// Turns a directional remote's messages into the box's remote-control events (originator 3):
// buttons, touch start, move and end, selection steps with key-repeat values, swipes with one or
// more fingers, auto-scroll with its turbo mode, and an ease-out after a flick. Points are in the
// remote's touch-pad coordinates (y grows downwards). Everything runs on the main thread:
// messages from other threads are performed there, and every timer is a main-loop timer counted
// on the monotonic clock.
class KRXRemoteControlMessageHandler final : public pf::Object, public KRXDirectionalRemoteMessageDelegate {
public:
    static constexpr double kConnectionTimeout = 300;
    static constexpr double kSwipeWindow = 0.4;
    static constexpr double kThrottleInterval = 0.05;
    static constexpr double kTurboInterval = 0.0625;
    static constexpr double kEaseOutLongestInterval = 0.3;
    static constexpr float kStepDistance = 140;
    static constexpr float kSensitiveStepDistance = 280;

    KRXRemoteControlMessageHandler();

    // Stops the timers and the channel. Main thread.
    void invalidate();
    KRXDirectionalRemoteConnectionHandler* connectionHandler() const { return _connectionHandler.get(); }

    bool handleDirectionalRemoteMessageValueEventDictionary(uint32_t type, uint32_t value,
                                                            const pf::Value& eventDictionary) override;

private:
    struct Point {
        float x = 0, y = 0;
    };
    struct Sample {
        float distance, speed;
    };

    ~KRXRemoteControlMessageHandler() override;

    void _processMessage(uint32_t type, uint32_t value, const pf::Value& eventDictionary);
    void _processTouchEvent(uint32_t type, uint32_t value, const pf::Value& eventDictionary);
    void _touchDown(uint32_t value, const pf::Value& eventDictionary);
    void _touchMove(uint32_t value, const pf::Value& eventDictionary);
    void _touchUp(uint32_t value, const pf::Value& eventDictionary);
    void _refreshConnectionTimeoutTimer();
    void _resetTrackingCoordinates();
    void _processLastTouchMove();
    Point _adjustPointForVelocity(Point delta);
    void _processSelectionChange(int direction, int count);
    void _sendDirectionEvent(int direction, int32_t value);
    void _updateVelocitySet(Point displacement, Point velocity);
    float _velocitySetTotalDistance() const;
    float _calculateVelocityAverage() const;
    void _processSwipeMovement();
    void _invalidateSwipeAction();
    bool _swipeActive() const;
    void _beginAutoScroll();
    void _updateAutoScroll();
    void _updateAutoScrollInterval();
    void _autoScrollContinueTimerCallback();
    void _finishAutoScroll();
    bool _startEaseOut();
    void _easeOutTimerCallback();
    void _finishEaseOut();
    bool _easeOutInProgress() const;
    void _postEvent(int32_t action, int32_t value, pf::Value eventDictionary = {});
    void _postEvent(const pf::Ref<GXEvent>& event);
    void _postThrottledEvent(pf::Ref<GXEvent> event);
    void _throttleEventTimerCallback();
    void _clearEventQueue();
    float _stepDistanceForDirection(int direction) const;
    float _repeatSelectionChangeDistance() const;
    pf::Ref<pf::Timer> _scheduleTimer(double interval, bool repeats, void (KRXRemoteControlMessageHandler::*action)());

    pf::Ref<KRXDirectionalRemoteConnectionHandler> _connectionHandler;
    std::vector<pf::Ref<pf::Object>> _observers;

    int _touchDirection = 0;
    Point _startPoint, _lastPoint;
    double _lastTimeStamp = 0;
    int64_t _touchCount = 0;
    Point _velocityVector;
    std::vector<Sample> _velocitySet;
    Point _velocityAdjustOffset, _lastVelocityRefPoint;
    float _selectionChangeWidth = 0, _selectionChangeHeight = 0;
    pf::Ref<pf::Timer> _swipeTimer;

    bool _isAutoScrolling = false;
    Point _autoScrollStartPoint;
    double _autoScrollStartInterval = 0, _autoScrollInterval = 0;
    pf::Ref<pf::Timer> _autoScrollContinueTimer;
    bool _isReallyReallyAutoScrolling = false;

    pf::Ref<pf::Timer> _easeOutTimer;
    double _easeOutInterval = 0, _easeOutDecelerationFactor = 0;
    bool _easeOutRepeat = false;

    std::deque<pf::Ref<GXEvent>> _throttledEventQueue;
    pf::Ref<pf::Timer> _throttleEventTimer;

    bool _prohibitSelect = false;
    bool _activelyScrolling = false;
    pf::Ref<pf::Timer> _connectionTimeoutTimer;
};
