/*
 * Turns the messages of a network remote, button presses and touches on its pad, into application
 * events on the main thread. A touch-down resets the tracking, a move adds a velocity sample and
 * may send direction steps, and the lift may report a swipe and then either releases the step or
 * lets the steps run out slowly. A vertical drag can also switch to an automatic scroll driven by
 * a timer. Steps pass through a queue that spaces them, other events go out directly, and both
 * meet in the last method, which marks and posts them. These modes share the direction, start
 * point and samples, so the order of resets matters.
 */
#include "sharing/remotes/KRXRemoteControlMessageHandler.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/Timer.h"
#include "platform/services/KRXLog.h"
#include "ui/controls/GXScrollControl.h"
#include "ui/core/controls/GXControl.h"
#include "ui/core/events/GXApplicationInterface.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventClock.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/events/GXGlobalGestureRecognizerManager.h"
#include "ui/core/window/GXWindow.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* kTouchEventAutoScrollingKey = "TouchEvent_AutoScrolling";
constexpr float kGainReferenceSpeed = 1100;
// Upper bound of the gain curve's input, reached at the reference speed; the gain there is about
// 4.
constexpr float kGainLimit = 1.5633f;
constexpr float kAutoScrollPeakSpeed = 1400;
constexpr float kAutoScrollSlowSpeed = 400;
constexpr float kAutoScrollSlowestSpeed = 120;
constexpr float kTouchPadTop = 40;
constexpr float kTouchPadBottom = 347;  // the band of the pad starts at 40 and is 307 high
constexpr float kAutoScrollTravelUnit = 60;
constexpr float kEaseOutMinimumSpeed = 1100;
constexpr float kEaseOutMinimumDistance = 80;
constexpr int kSwipeMinimumDistance = 29;

// Gives 0 for a type that has no button, which the caller takes as nothing to post.
int32_t buttonAction(uint32_t type) {
    switch (type) {
    case kKRXDirectionalRemoteUp: return kGXRemoteUpButton;
    case kKRXDirectionalRemoteDown: return kGXRemoteDownButton;
    case kKRXDirectionalRemoteLeft: return kGXRemoteLeftButton;
    case kKRXDirectionalRemoteRight: return kGXRemoteRightButton;
    case kKRXDirectionalRemoteSelect: return kGXRemotePlayPauseSelectButton;
    case kKRXDirectionalRemoteMenu: return kGXRemoteMenuButton;
    case kKRXDirectionalRemoteContextMenu: return kGXRemoteContextMenu;
    case kKRXDirectionalRemotePlayPause: return kGXRemotePlayPauseButton;
    case kKRXDirectionalRemoteTopMenu: return kGXRemoteTopMenuButton;
    default: return 0;
    }
}

// Directions are 1 up, 2 down, 3 left and 4 right throughout; 0 means that no step has been taken
// yet.
int32_t stepAction(int direction) {
    switch (direction) {
    case 1: return kGXRemoteTouchUp;
    case 2: return kGXRemoteTouchDown;
    case 3: return kGXRemoteTouchLeft;
    case 4: return kGXRemoteTouchRight;
    default: return 0;
    }
}

bool isVertical(int direction) { return direction == 1 || direction == 2; }

}  // namespace

KRXRemoteControlMessageHandler::KRXRemoteControlMessageHandler()
    : _connectionHandler(pf::make<KRXDirectionalRemoteConnectionHandler>()) {
    _connectionHandler->setDelegate(this);
    // The blocks hold the handler weakly, so that being registered does not keep it alive.
    pf::Weak<KRXRemoteControlMessageHandler> weakThis(this);
    auto center = pf::NotificationCenter::defaultCenter();
    auto observe = [&](const char* name, bool scrolling) {
        _observers.push_back(center->addObserverForNameObjectQueueUsingBlock(name, nullptr, nullptr, [weakThis, scrolling](pf::Notification*) {
            if (auto strong = weakThis.strongRef()) strong->_activelyScrolling = scrolling;
        }));
    };
    observe(kGXScrollControlScrollInitiated, true);
    observe(kGXScrollControlScrollCompleted, false);
}

KRXRemoteControlMessageHandler::~KRXRemoteControlMessageHandler() {
    invalidate();
    for (const auto& observer : _observers) pf::NotificationCenter::defaultCenter()->removeObserver(observer.get());
}

// Stops the timers and drops the waiting steps without posting anything. Each timer is tested and
// then nulled, so the destructor can call this again after an owner has.
void KRXRemoteControlMessageHandler::invalidate() {
    for (auto* timer : {&_connectionTimeoutTimer, &_swipeTimer, &_autoScrollContinueTimer, &_easeOutTimer,
                        &_throttleEventTimer}) {
        if (*timer) (*timer)->invalidate();
        *timer = nullptr;
    }
    _throttledEventQueue.clear();
    if (_connectionHandler) _connectionHandler->invalidate();
}

// Ties a timer to a member function through a weak reference, so a pending timer neither keeps the
// handler alive nor calls into a destroyed one.
pf::Ref<pf::Timer> KRXRemoteControlMessageHandler::_scheduleTimer(double interval, bool repeats,
                                                                  void (KRXRemoteControlMessageHandler::*action)()) {
    pf::Weak<KRXRemoteControlMessageHandler> weakThis(this);
    return pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(interval, repeats, [weakThis, action](pf::Timer*) {
        if (auto strong = weakThis.strongRef()) (strong.get()->*action)();
    });
}

bool KRXRemoteControlMessageHandler::handleDirectionalRemoteMessageValueEventDictionary(uint32_t type, uint32_t value,
                                                                                         const pf::Value& eventDictionary) {
    // The touch state has no lock and is confined to the main thread. Off that thread the message
    // is only queued, so true means accepted, not yet carried out.
    if (pf::Thread::isMainThread()) {
        _processMessage(type, value, eventDictionary);
        return true;
    }
    pf::Weak<KRXRemoteControlMessageHandler> weakThis(this);
    pf::RunLoop::performOnMainThread([weakThis, type, value, eventDictionary] {
        if (auto strong = weakThis.strongRef()) strong->_processMessage(type, value, eventDictionary);
    });
    return true;
}

void KRXRemoteControlMessageHandler::_processMessage(uint32_t type, uint32_t value, const pf::Value& eventDictionary) {
    // Posted events and notifications run outside code that may let go of the handler, so it is
    // held until the message is done.
    pf::Ref<KRXRemoteControlMessageHandler> protectedThis(this);
    _refreshConnectionTimeoutTimer();
    // The range test relies on the down, move and up types being consecutive, with down first and
    // up last.
    if (type >= kKRXDirectionalRemoteTouchDown && type <= kKRXDirectionalRemoteTouchUp) {
        _processTouchEvent(type, value, eventDictionary);
        return;
    }
    // Only presses produce an event for buttons, posted with value 1; a message with value 0 still
    // restarts the timeout above.
    if (value == 0) return;
    int32_t action = buttonAction(type);
    if (action == 0) return;  // a ping, or a type no remote should send: the timer is all it moves
    // A select that lands while a flick's scroll, just stopped by a touch, is still moving would
    // pick what the user did not aim at.
    if (type == kKRXDirectionalRemoteSelect && _prohibitSelect && _activelyScrolling) return;
    _postEvent(action, 1);
}

void KRXRemoteControlMessageHandler::_refreshConnectionTimeoutTimer() {
    if (_connectionTimeoutTimer) _connectionTimeoutTimer->invalidate();
    // Each message starts the wait afresh, so the tracking is reset only after the remote has been
    // silent for the whole timeout.
    _connectionTimeoutTimer = _scheduleTimer(kConnectionTimeout, true, &KRXRemoteControlMessageHandler::_resetTrackingCoordinates);
}

void KRXRemoteControlMessageHandler::_processTouchEvent(uint32_t type, uint32_t value, const pf::Value& eventDictionary) {
    switch (type) {
    case kKRXDirectionalRemoteTouchDown: _touchDown(value, eventDictionary); break;
    case kKRXDirectionalRemoteTouchMove: _touchMove(value, eventDictionary); break;
    case kKRXDirectionalRemoteTouchUp: _touchUp(value, eventDictionary); break;
    default: break;
    }
}

namespace {

struct TouchPoint {
    float x = 0, y = 0;
};

// Only the first finger is tracked. A missing or too short position gives the point 0, 0 rather
// than an error.
TouchPoint firstPosition(const pf::Value& eventDictionary) {
    const pf::Value& positions = eventDictionary[kTouchEventPositionArrayKey];
    if (!positions.isArray() || positions.count() == 0) return {};
    const pf::Value& first = positions[size_t(0)];
    if (!first.isArray() || first.count() < 2) return {};
    return {float(first[size_t(0)].doubleValue()), float(first[size_t(1)].doubleValue())};
}

}  // namespace

void KRXRemoteControlMessageHandler::_touchDown(uint32_t value, const pf::Value& eventDictionary) {
    // A touch during the run-out stops it. The flags make the next flick run out longer and block
    // a select while the scroll is still moving. This must come before the tracking reset, because
    // finishing needs the direction that the reset clears.
    if (_easeOutInProgress()) {
        _easeOutRepeat = true;
        _prohibitSelect = true;
        _finishEaseOut();
    } else {
        _easeOutRepeat = false;
        _prohibitSelect = false;
    }
    _touchCount = eventDictionary[kTouchEventTouchCountKey].intValue();
    // With 0 here, the first move has its own time stamp as its time difference, so any positive
    // time is accepted.
    _lastTimeStamp = 0;
    TouchPoint first = firstPosition(eventDictionary);
    _startPoint = _lastPoint = {first.x, first.y};
    _velocityVector = {};
    // The old timer is cancelled so that it cannot report the end of the swipe window for the new
    // touch.
    if (_swipeTimer) _swipeTimer->invalidate();
    _swipeTimer = _scheduleTimer(kSwipeWindow, false, &KRXRemoteControlMessageHandler::_invalidateSwipeAction);
    _resetTrackingCoordinates();
    _clearEventQueue();
    _postEvent(kGXRemoteTouchStart, int32_t(value), eventDictionary);
}

void KRXRemoteControlMessageHandler::_touchMove(uint32_t value, const pf::Value& eventDictionary) {
    TouchPoint first = firstPosition(eventDictionary);
    Point p{first.x, first.y};
    double t = eventDictionary[kTouchEventTimeStampKey].doubleValue();
    double dt = t - _lastTimeStamp;
    // A move dropped here is not posted either. Written this way round, the test also rejects a
    // time that is not a number.
    if (!(dt > 0)) return;  // a time that does not advance gives no velocity
    Point displacement{p.x - _lastPoint.x, p.y - _lastPoint.y};
    _velocityVector = {float(displacement.x / dt), float(displacement.y / dt)};
    // The sample needs the displacement from the previous point, so it is taken first; the
    // automatic scroll then reads both the new sample and the new point.
    _updateVelocitySet(displacement, _velocityVector);
    _lastTimeStamp = t;
    _lastPoint = p;
    _updateAutoScroll();
    // While the automatic scroll runs, the finger sets its pace and sends no steps of its own.
    if (!_isAutoScrolling) _processLastTouchMove();
    _postEvent(kGXRemoteTouchMove, int32_t(value), eventDictionary);
}

void KRXRemoteControlMessageHandler::_touchUp(uint32_t value, const pf::Value& eventDictionary) {
    TouchPoint first = firstPosition(eventDictionary);
    _lastPoint = {first.x, first.y};
    // A swipe counts only when the finger lifts before the swipe timer has fired.
    if (_swipeActive()) _processSwipeMovement();
    // When the run-out starts, the step stays pressed and its end sends the release; otherwise the
    // release is sent here.
    if (!_startEaseOut() && _touchDirection != 0) _sendDirectionEvent(_touchDirection, 0);
    _finishAutoScroll();
    _postEvent(kGXRemoteTouchEnd, int32_t(value), eventDictionary);
}

// Serves both a new touch and the silence timeout. It sends no release for the current step, so a
// caller that needs one sends it first.
void KRXRemoteControlMessageHandler::_resetTrackingCoordinates() {
    _velocityAdjustOffset = {};
    _lastVelocityRefPoint = {};
    _touchDirection = 0;
    _selectionChangeWidth = _selectionChangeHeight = kStepDistance;
    _velocitySet.clear();
    _finishAutoScroll();
}

// Stretches only the travel added since the last call and keeps the surplus in the offset. From
// zero, travel of 10 at gain 1.5 gives 15 and an offset of 5; going on to 20 at gain 1 gives 10 +
// 5 + 10 = 25. Each call moves the reference, so it must run once per move.
KRXRemoteControlMessageHandler::Point KRXRemoteControlMessageHandler::_adjustPointForVelocity(Point delta) {
    auto gain = [](float velocity) {
        // The curve is 1 at rest, about 1.56 at a speed of 550 and about 4 from 1100 upwards, so
        // slow movement stays precise while fast movement covers more steps.
        float m = std::fabs(std::trunc(velocity)) / kGainReferenceSpeed;
        float b = m > 1 ? kGainLimit : kGainLimit * m;
        return 1 + 1.25f * b * b * b * std::sin(b * float(M_PI) / 2);
    };
    Point& r = _lastVelocityRefPoint;
    Point& o = _velocityAdjustOffset;
    Point adjusted{r.x + o.x + (delta.x - r.x) * gain(_velocityVector.x),
                   r.y + o.y + (delta.y - r.y) * gain(_velocityVector.y)};
    o = {adjusted.x - delta.x, adjusted.y - delta.y};
    r = delta;
    return adjusted;
}

void KRXRemoteControlMessageHandler::_processLastTouchMove() {
    Point d{_lastPoint.x - _startPoint.x, _lastPoint.y - _startPoint.y};
    const int direction = _touchDirection;
    if ((direction == 3 && d.x > 0) || (direction == 4 && d.x < 0) || (direction == 1 && d.y > 0) ||
        (direction == 2 && d.y < 0)) {
        // The finger turned back: the held step is let go before the tracking starts afresh, so
        // that no step stays pressed.
        _sendDirectionEvent(direction, 0);
        _resetTrackingCoordinates();
    }
    Point a = _adjustPointForVelocity(d);
    if (_selectionChangeWidth == 0 || _selectionChangeHeight == 0) {
        _KRXLog(3, kKRXSystemLog,
                "REMOTE ERROR: SelectionChange variable is not initialized, this typically happens when Remote hasn't "
                "send the TouchStart and started sending other move messages");
        _selectionChangeWidth = _selectionChangeHeight = kStepDistance;
    }
    // Rounding makes the first step due at half a step distance; 1.6 distances give 2 steps.
    const int X = std::abs(int(std::round(a.x / _selectionChangeWidth)));
    const int Y = std::abs(int(std::round(a.y / _selectionChangeHeight)));
    const float sx = std::round(a.x / _selectionChangeWidth), sy = std::round(a.y / _selectionChangeHeight);
    const int current = _touchDirection;
    int stepDirection = 0, count = 0;
    if (X > Y) {
        // Once moving along one axis, the other takes over only when it clearly leads and the
        // finger has almost stopped along the old one. In a vertical drag, X = 2 and Y = 1 pass
        // since 2 > 1.8, provided the vertical speed is below 100.
        if (current == 0 || current == 3 || current == 4 || (X > 1.8 * Y && std::fabs(_velocityVector.y) < 100)) {
            stepDirection = sx > 0 ? 4 : 3;
            count = X;
        }
    } else if (Y > 0) {
        if (current == 0 || current == 1 || current == 2 || (Y > 1.8 * X && std::fabs(_velocityVector.x) < 100)) {
            stepDirection = sy > 0 ? 2 : 1;
            count = Y;
        }
    }
    if (count <= 0) return;
    _processSelectionChange(stepDirection, count);
    // The next steps are measured from here. When no step was due, the start stays put, so slow
    // travel adds up over several moves.
    _startPoint = _lastPoint;
}

// The focused control may ask for its own step distance. It is read when a direction begins, so
// the first step after a reset still uses the standard distance.
float KRXRemoteControlMessageHandler::_repeatSelectionChangeDistance() const {
    GXControl* focused = GXWindow::focusedLeafControl();
    return focused && focused->touchSensitivity() == 1 ? kSensitiveStepDistance : kStepDistance;
}

void KRXRemoteControlMessageHandler::_processSelectionChange(int direction, int count) {
    bool first = false;
    if (direction != _touchDirection) {
        // The old direction is released before the new one is pressed, and its samples are dropped
        // so that they cannot count towards a flick along the new one.
        if (_touchDirection != 0) _sendDirectionEvent(_touchDirection, 0);
        _touchDirection = direction;
        _velocitySet.clear();
        _finishAutoScroll();
        _selectionChangeWidth = _selectionChangeHeight = _repeatSelectionChangeDistance();
        first = true;
    }
    // Value 1 marks the first step of a direction, 2 a further one, 3 a step of the run-out and 0
    // the release. Three steps in a new direction go out as 1, 2, 2.
    for (int i = 0; i < count; ++i) _sendDirectionEvent(direction, first && i == 0 ? 1 : 2);
}

void KRXRemoteControlMessageHandler::_sendDirectionEvent(int direction, int32_t value) {
    int32_t action = stepAction(direction);
    if (action == 0) return;
    _postThrottledEvent(GXEvent::eventWithActionValueAtTimeOriginator(action, value, GXCurrentTimeInSeconds(),
                                                                      kGXEventOriginatorNetworkRemote));
}

void KRXRemoteControlMessageHandler::_postThrottledEvent(pf::Ref<GXEvent> event) {
    // The first event goes out at once and starts the timer; later ones wait so that one leaves
    // per tick, in order. Of three steps sent together, the second leaves on the first tick and
    // the third on the second.
    if (_throttleEventTimer && _throttleEventTimer->isValid()) {
        _throttledEventQueue.push_back(std::move(event));
        return;
    }
    _throttleEventTimer = _scheduleTimer(kThrottleInterval, true, &KRXRemoteControlMessageHandler::_throttleEventTimerCallback);
    _postEvent(event);
}

void KRXRemoteControlMessageHandler::_throttleEventTimerCallback() {
    // A tick that finds nothing waiting ends the spacing, so the next step goes out at once again.
    if (_throttledEventQueue.empty()) {
        _clearEventQueue();
        return;
    }
    pf::Ref<GXEvent> event = std::move(_throttledEventQueue.front());
    _throttledEventQueue.pop_front();
    _postEvent(event);
}

void KRXRemoteControlMessageHandler::_clearEventQueue() {
    _throttledEventQueue.clear();
    if (_throttleEventTimer) _throttleEventTimer->invalidate();
    _throttleEventTimer = nullptr;
}

void KRXRemoteControlMessageHandler::_updateVelocitySet(Point displacement, Point velocity) {
    // Sampling starts once a direction is set and follows that axis alone, so speeds and distances
    // describe the current direction only.
    if (_touchDirection == 0) return;
    float distance = isVertical(_touchDirection) ? displacement.y : displacement.x;
    float speed = isVertical(_touchDirection) ? velocity.y : velocity.x;
    if (distance == 0 || speed == 0) return;
    _velocitySet.push_back({std::fabs(distance), std::fabs(speed)});
}

float KRXRemoteControlMessageHandler::_velocitySetTotalDistance() const {
    float total = 0;
    for (const Sample& sample : _velocitySet) total += sample.distance;
    return total;
}

float KRXRemoteControlMessageHandler::_calculateVelocityAverage() const {
    if (_velocitySet.empty()) return 0;
    float total = _velocitySetTotalDistance();
    if (total <= 0) return 0;
    float average = 0;
    // Weights each speed by its share of the distance. Samples of 95 at 1200 and 5 at 200 average
    // 1150; the last is under a tenth of the distance and under 0.7 of the average, so the result
    // is 0.
    for (const Sample& sample : _velocitySet) average += sample.distance / total * sample.speed;
    // A last short, slow stretch means the finger came to rest: no flick.
    const Sample& newest = _velocitySet.back();
    if (newest.distance < 0.1f * total && newest.speed < 0.7f * average) return 0;
    return average;
}

bool KRXRemoteControlMessageHandler::_swipeActive() const { return _swipeTimer && _swipeTimer->isValid(); }

// Runs when the swipe window closes with the finger still down and tells the application that this
// touch will not become a swipe.
void KRXRemoteControlMessageHandler::_invalidateSwipeAction() {
    if (_swipeTimer) _swipeTimer->invalidate();
    _postEvent(kGXRemoteTouchSwipeInvalidated, 0);
}

void KRXRemoteControlMessageHandler::_processSwipeMovement() {
    if (_swipeTimer) _swipeTimer->invalidate();
    const int dx = int(std::trunc(_lastPoint.x - _startPoint.x));
    const int dy = int(std::trunc(_lastPoint.y - _startPoint.y));
    const int direction = _touchDirection;
    // After a step its axis decides and no minimum applies. Without one, the larger distance must
    // exceed 29 after its fraction is cut off: 30 across and 10 down is a swipe, 29.9 across is
    // not.
    const bool horizontal = direction == 3 || direction == 4 ||
                            (direction == 0 && std::abs(dx) > std::abs(dy) && std::abs(dx) > kSwipeMinimumDistance);
    const bool vertical = direction == 1 || direction == 2 ||
                          (direction == 0 && std::abs(dy) > std::abs(dx) && std::abs(dy) > kSwipeMinimumDistance);
    const bool multiple = _touchCount > 1;
    // Only touches that began with more than one finger carry the finger count.
    pf::Value fingers = multiple ? pf::Value::dictionary({{kTouchEventTouchCountKey, pf::Value(_touchCount)}}) : pf::Value();
    if (horizontal) {
        int32_t action = multiple ? (dx > 0 ? kGXRemoteTouchMultiSwipeRight : kGXRemoteTouchMultiSwipeLeft)
                                  : (dx > 0 ? kGXRemoteTouchSwipeRight : kGXRemoteTouchSwipeLeft);
        _postEvent(action, 1, fingers);
    } else if (vertical) {
        int32_t action = multiple ? (dy > 0 ? kGXRemoteTouchMultiSwipeDown : kGXRemoteTouchMultiSwipeUp)
                                  : (dy > 0 ? kGXRemoteTouchSwipeDown : kGXRemoteTouchSwipeUp);
        _postEvent(action, 1, fingers);
    }
}

float KRXRemoteControlMessageHandler::_stepDistanceForDirection(int direction) const {
    return isVertical(direction) ? _selectionChangeHeight : _selectionChangeWidth;
}

void KRXRemoteControlMessageHandler::_updateAutoScroll() {
    if (_isAutoScrolling) {
        _updateAutoScrollInterval();
        return;
    }
    if (!isVertical(_touchDirection)) return;
    float peak = kAutoScrollPeakSpeed;
    bool armed = false;
    // The samples are read oldest first: one must exceed 1400 before a later one below 400 counts.
    // Speeds of 1500, 900 and 350 start the scroll, a finger that flicked and then stayed down;
    // 350 alone does not.
    for (const Sample& sample : _velocitySet) {
        if (sample.speed > peak) {
            peak = sample.speed;
            armed = true;
        } else if (armed && sample.speed < kAutoScrollSlowSpeed) {
            _beginAutoScroll();
            return;
        }
    }
    // A finger near the top or bottom edge has no room left to drag, so the scroll starts there at
    // any speed.
    if (_lastPoint.y < kTouchPadTop || _lastPoint.y > kTouchPadBottom) _beginAutoScroll();
}

void KRXRemoteControlMessageHandler::_beginAutoScroll() {
    _startPoint = _autoScrollStartPoint = _lastPoint;
    // Must run before the flag is set, because the flag selects between working out a first
    // interval and adjusting a running one.
    _updateAutoScrollInterval();
    _isAutoScrolling = true;
    _autoScrollContinueTimerCallback();
    // Steps still queued from the drag are dropped, so the scroll does not run behind a backlog.
    _clearEventQueue();
}

void KRXRemoteControlMessageHandler::_updateAutoScrollInterval() {
    const double h = _stepDistanceForDirection(_touchDirection);
    const double previous = _autoScrollInterval;
    double interval;
    if (!_isAutoScrolling) {
        float fastest = 0;
        for (const Sample& sample : _velocitySet) fastest = std::max(fastest, sample.speed);
        // The time one step takes at the fastest sampled speed. With a step of 60, a speed of 1500
        // gives 0.04 s, and the floor of 120 allows at most 0.5 s.
        interval = h / std::max(fastest, kAutoScrollSlowestSpeed);
        _autoScrollStartInterval = interval;
    } else {
        const float travel = _touchDirection == 1 ? _autoScrollStartPoint.y - _lastPoint.y
                                                  : _lastPoint.y - _autoScrollStartPoint.y;
        // Stopping at -1 also keeps the divisor below above zero.
        if (travel / kAutoScrollTravelUnit <= -1) {
            // The finger went back past where the scroll began: it stops there.
            _startPoint = _lastPoint;
            _velocitySet.clear();
            _finishAutoScroll();
            return;
        }
        // Dragging on shortens the interval and dragging back lengthens it: 60 units further halve
        // it, 120 make it a third, and 30 units back double it.
        interval = _autoScrollStartInterval / (travel / kAutoScrollTravelUnit + 1);
        if (travel > 10) _startPoint = _lastPoint;
    }
    // The interval is 0 between scrolls, so without the flag a new scroll would seem to be in
    // turbo already and its turbo event would be missed.
    const bool wasTurbo = _isAutoScrolling && previous <= kTurboInterval;
    if (wasTurbo && interval > kTurboInterval) _postEvent(kGXRemoteTouchTurbo, 0);
    else if (!wasTurbo && interval <= kTurboInterval) _postEvent(kGXRemoteTouchTurbo, 1);
    // The clamp comes after the turbo events are decided; a clamped interval equals the limit and
    // so still counts as turbo next time.
    _autoScrollInterval = std::max(interval, kTurboInterval);
}

void KRXRemoteControlMessageHandler::_autoScrollContinueTimerCallback() {
    // Set before the step is sent, so that the step already carries the automatic scrolling mark.
    _isReallyReallyAutoScrolling = true;
    _sendDirectionEvent(_touchDirection, 2);
    if (_autoScrollContinueTimer) _autoScrollContinueTimer->invalidate();
    // A fresh one-shot timer for each step lets a changed interval take effect from the next step
    // on.
    _autoScrollContinueTimer =
        _scheduleTimer(_autoScrollInterval, false, &KRXRemoteControlMessageHandler::_autoScrollContinueTimerCallback);
}

void KRXRemoteControlMessageHandler::_finishAutoScroll() {
    // Called from many places whether or not a scroll runs; without this test a turbo-off event
    // would go out each time, as the idle interval is 0.
    if (!_isAutoScrolling) return;
    _isAutoScrolling = false;
    if (_autoScrollInterval <= kTurboInterval) _postEvent(kGXRemoteTouchTurbo, 0);
    if (_autoScrollContinueTimer) _autoScrollContinueTimer->invalidate();
    _autoScrollContinueTimer = nullptr;
    _isReallyReallyAutoScrolling = false;
    _autoScrollInterval = 0;
}

bool KRXRemoteControlMessageHandler::_easeOutInProgress() const { return _easeOutTimer && _easeOutTimer->isValid(); }

bool KRXRemoteControlMessageHandler::_startEaseOut() {
    const int direction = _touchDirection;
    if (direction == 0) return false;
    const double h = _stepDistanceForDirection(direction);
    const float average = _calculateVelocityAverage();
    const float total = _velocitySetTotalDistance();
    const double interval = average != 0 ? h / average : kEaseOutLongestInterval;
    // A run-out needs an average of at least 1100 over at least 80 units; an average of 0 gets the
    // longest interval and so fails here.
    if (interval >= kEaseOutLongestInterval || average < kEaseOutMinimumSpeed || total < kEaseOutMinimumDistance)
        return false;
    _easeOutInterval = interval;
    // A repeated flick gets the slowest braking at once, so the scroll carries on further.
    if (_easeOutRepeat) {
        _easeOutDecelerationFactor = 1.1;
    } else {
        const float extra = std::max(total - kEaseOutMinimumDistance, 0.0f);
        // The factor falls from 3 for a weak flick to 1.1 for a strong one. An average of 1450
        // over 152 units gives n = 1450 - 1100 = 350 and a factor of 2.05. Distances under 152
        // count in part, so a short flick brakes harder.
        double n = std::fabs(std::trunc(average * std::min(extra / 72.0f, 1.0f))) - kEaseOutMinimumSpeed;
        n = std::min(n, 700.0);
        _easeOutDecelerationFactor = n > 0 ? 3 - 1.9 * n / 700 : 3;
    }
    // The first tick falls where the finger's travel would have reached the next step.
    Point travel = _adjustPointForVelocity({_lastPoint.x - _startPoint.x, _lastPoint.y - _startPoint.y});
    const double a = isVertical(direction) ? travel.y : travel.x;
    const double wholeStep = std::trunc(h);
    // Steps fall due at half a distance and then at whole ones after it. With a step of 60 and
    // travel of 45, the last was due at 30 and m is 15, so the first tick waits 0.75 of the
    // interval.
    const double m = wholeStep > 0 ? std::fmod(std::fabs(std::trunc(a)) - std::trunc(h / 2), wholeStep) : 0;
    if (_easeOutTimer) _easeOutTimer->invalidate();
    _easeOutTimer = _scheduleTimer((1 - m / h) * interval, false, &KRXRemoteControlMessageHandler::_easeOutTimerCallback);
    return true;
}

void KRXRemoteControlMessageHandler::_easeOutTimerCallback() {
    // Each wait grows by more than the factor: 0.05 s with factor 2.05 becomes 0.105 s, then about
    // 0.226 s. As the factor is at least 1.1, the run-out comes to an end.
    _easeOutInterval *= _easeOutDecelerationFactor + _easeOutInterval;
    if (_easeOutInterval > kEaseOutLongestInterval) {
        _finishEaseOut();
        return;
    }
    // Scheduled before the step is posted, so the run-out still counts as in progress while the
    // step is handled.
    _easeOutTimer = _scheduleTimer(_easeOutInterval, false, &KRXRemoteControlMessageHandler::_easeOutTimerCallback);
    _sendDirectionEvent(_touchDirection, 3);
}

void KRXRemoteControlMessageHandler::_finishEaseOut() {
    if (_easeOutTimer) _easeOutTimer->invalidate();
    _easeOutTimer = nullptr;
    if (_touchDirection != 0) _sendDirectionEvent(_touchDirection, 0);
    // Cleared after the release, which needs it, so that no later call releases the same step
    // again.
    _touchDirection = 0;
}

void KRXRemoteControlMessageHandler::_postEvent(int32_t action, int32_t value, pf::Value eventDictionary) {
    _postEvent(GXEvent::eventWithActionValueAtTimeOriginatorEventDictionary(
        action, value, GXCurrentTimeInSeconds(), kGXEventOriginatorNetworkRemote, std::move(eventDictionary)));
}

void KRXRemoteControlMessageHandler::_postEvent(const pf::Ref<GXEvent>& event) {
    // Touch events bring their own dictionary, which is kept and extended; events without one get
    // a fresh one to hold the mark.
    pf::Value dictionary = event->eventDictionary().isDictionary() ? event->eventDictionary() : pf::Value::dictionary();
    dictionary.setObjectForKey(pf::Value(_isReallyReallyAutoScrolling), kTouchEventAutoScrollingKey);
    auto marked = GXEvent::eventWithEventOriginatorEventDictionary(*event, event->originator(), std::move(dictionary));
    if (auto* application = GXApplicationInterface::shared()) application->postEvent(marked);
    // Observers are told of the event even when there is no application to post it to.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
        GXUserActionNotification, nullptr, pf::Value::dictionary({{GXUserActionEventKey, pf::Value(pf::Ref<pf::Object>(marked))}}));
}
