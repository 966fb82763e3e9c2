#include "sharing/remotes/KRXRCCapture.h"

#include "platform/foundation/Timer.h"
#include "sharing/remotes/KRXRCPatternMatcher.h"
#include "ui/core/events/GXEventClock.h"
#include "ui/core/events/GXHIDEvent.h"
#include "ui/core/foundation/GXThreadNotificationManager.h"

#include <algorithm>

// Capture states:
//
//   0 --startCapture--> 1 --first event--> 2 --1.2 s--> 3 --identified, held button--> 4
//   4 --0.3 s pause (released)--> 5
//   2 --0.3 s pause--> 6;  3 --not identified--> 6
//   5 and 6 are final; every entry into 6 posts the error.

namespace {
// The most events a command part may have before its repeat part.
constexpr size_t kMaxRepeatStart = 5;
constexpr size_t kMinEventsForRepeat = 6;
}  // namespace

KRXRCCapture::KRXRCCapture() : _workingPatternSet(pf::make<KRXRCButtonPatternSet>()) {}

KRXRCCapture::~KRXRCCapture() {
    _clearDiscontinuityTrigger();
    if (_mainCaptureTimer) _mainCaptureTimer->invalidate();
}

void KRXRCCapture::post(const char* name) { postNotificationOnMainThreadNamedObject(name, pf::Ref<pf::Object>(this)); }

void KRXRCCapture::_setCaptureState(int state) {
    _captureState = state;
    if (state != Failed) return;
    // Failed is final: a pause timer still running from the burst must not report it again.
    _clearDiscontinuityTrigger();
    post(GXTPRCaptureError);
}

void KRXRCCapture::reset() {
    _capturedEvents.clear();
    _workingPatternSet->clear();
    _clearDiscontinuityTrigger();
    if (_mainCaptureTimer) _mainCaptureTimer->invalidate();
    _mainCaptureTimer = nullptr;
    _captureStartTime = -1;
    _setCaptureState(Idle);
}

void KRXRCCapture::startCapture() {
    reset();
    _setCaptureState(WaitingForFirstEvent);
}

void KRXRCCapture::addEvent(const pf::Ref<GXHIDEvent>& event) {
    switch (_captureState) {
    case WaitingForFirstEvent:
        _capturedEvents.push_back(event);
        _firstCommandEventReceived();
        break;
    case Capturing:
        _capturedEvents.push_back(event);
        _resetDiscontinuityTrigger();
        break;
    case WaitingForRelease:
        _resetDiscontinuityTrigger();
        break;
    default:
        _clearDiscontinuityTrigger();
        break;
    }
}

void KRXRCCapture::_firstCommandEventReceived() {
    _setCaptureState(Capturing);
    post(GXTPRDownAndHoldCaptureBegin);
    _resetDiscontinuityTrigger();
    _captureStartTime = GXCurrentTimeInSeconds();
    pf::Weak<KRXRCCapture> weakSelf(this);
    _mainCaptureTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(kMainCaptureInterval, false, [weakSelf](pf::Timer*) {
        if (auto self = weakSelf.strongRef()) self->_mainCaptureDoneTrigger();
    });
}

void KRXRCCapture::_mainCaptureDoneTrigger() {
    _mainCaptureTimer = nullptr;
    if (_captureState != Capturing) return;
    _setCaptureState(Identifying);
    if (_identifyCommandPattern() && _workingPatternSet->isValid() && !_workingPatternSet->isOneShot()) {
        _setCaptureState(WaitingForRelease);
        post(GXTPRDownAndHoldCaptureSuccessful);
        post(GXTPRUpCaptureBegin);
    } else {
        _setCaptureState(Failed);
    }
}

void KRXRCCapture::_resetDiscontinuityTrigger() {
    _clearDiscontinuityTrigger();
    pf::Weak<KRXRCCapture> weakSelf(this);
    _discontinuityTrigger = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(kDiscontinuityInterval, false, [weakSelf](pf::Timer* timer) {
        if (auto self = weakSelf.strongRef()) self->_discontinuityTriggerFired(timer);
    });
}

void KRXRCCapture::_clearDiscontinuityTrigger() {
    if (_discontinuityTrigger) _discontinuityTrigger->invalidate();
    _discontinuityTrigger = nullptr;
}

void KRXRCCapture::_discontinuityTriggerFired(pf::Timer* timer) {
    if (timer != _discontinuityTrigger.get()) return;  // replaced after it came due
    pf::Ref<KRXRCCapture> protectedThis(this);
    _discontinuityTrigger = nullptr;
    if (_captureState == Capturing) {
        // Released before the held part could be seen: what the burst gave is kept for the
        // record, but a button is learned only from a held burst.
        (void)_identifyCommandPattern();
        _setCaptureState(Failed);
    } else if (_captureState == WaitingForRelease) {
        _setCaptureState(Complete);
        post(GXTPRCaptureComplete);
    } else {
        _setCaptureState(Failed);
    }
}

bool KRXRCCapture::_identifyCommandPattern() {
    size_t n = _capturedEvents.size();
    if (n == 1) {
        _workingPatternSet->setCommandPattern(KRXRCPattern{_capturedEvents[0]});
        _workingPatternSet->setRepeatPattern(std::nullopt);
        _workingPatternSet->setMaxRepeatInterval(0);
        return true;
    }
    if (n < kMinEventsForRepeat) return false;
    for (size_t start = 0; start <= kMaxRepeatStart; ++start) {
        auto repeat = KRXRCPatternMatcher::findRepeatPattern(_capturedEvents, start);
        if (!repeat) continue;
        _workingPatternSet->setCommandPattern(
            start == 0 ? *repeat : KRXRCPattern(_capturedEvents.begin(), _capturedEvents.begin() + long(start)));
        _workingPatternSet->setRepeatPattern(*repeat);
        _workingPatternSet->setMaxRepeatInterval(1.5 * _maxIntervalBetweenEvents());
        return true;
    }
    return true;
}

double KRXRCCapture::_maxIntervalBetweenEvents() const {
    double longest = 0;
    for (size_t i = 1; i < _capturedEvents.size(); ++i)
        longest = std::max(longest, _capturedEvents[i]->timeStamp() - _capturedEvents[i - 1]->timeStamp());
    return longest * 1e9;
}

double KRXRCCapture::captureProgress() const {
    switch (_captureState) {
    case Idle:
    case WaitingForFirstEvent:
        return 0;
    case Capturing:
        if (_captureStartTime < 0) return 0;
        return std::min(1.0, (GXCurrentTimeInSeconds() - _captureStartTime) / kMainCaptureInterval);
    default:
        return 1;
    }
}
