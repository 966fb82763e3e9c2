#pragma once

#include "platform/base/Object.h"
#include "sharing/remotes/KRXRCButtonPatternSet.h"

namespace pf {
class Timer;
}

// Posted on the main thread (the capture as object, no user info) as a capture goes on.
inline constexpr const char* GXTPRDownAndHoldCaptureBegin = "GXTPRDownAndHoldCaptureBegin";
inline constexpr const char* GXTPRDownAndHoldCaptureSuccessful = "GXTPRDownAndHoldCaptureSuccessful";
inline constexpr const char* GXTPRUpCaptureBegin = "GXTPRUpCaptureBegin";
inline constexpr const char* GXTPRCaptureComplete = "GXTPRCaptureComplete";
inline constexpr const char* GXTPRCaptureError = "GXTPRCaptureError";

// Records the burst of one held button of another remote while it is learned and derives its
// pattern set: the command part, then the part repeated while the button is held. The learning
// manager serialises the calls; the timers run on the run loop of the thread that delivers the
// events.
class KRXRCCapture final : public pf::Object {
public:
    enum State { Idle = 0, WaitingForFirstEvent, Capturing, Identifying, WaitingForRelease, Complete, Failed };

    KRXRCCapture();

    void startCapture();
    void addEvent(const pf::Ref<GXHIDEvent>& event);
    void reset();
    int captureState() const { return _captureState; }
    const pf::Ref<KRXRCButtonPatternSet>& workingPatternSet() const { return _workingPatternSet; }
    // 0 to 1: the held part of the burst recorded so far.
    double captureProgress() const;

    // Pauses longer than this end the burst; the first this long of it is what is identified.
    static constexpr double kDiscontinuityInterval = 0.3;
    static constexpr double kMainCaptureInterval = 1.2;

private:
    ~KRXRCCapture() override;

    void _setCaptureState(int state);
    void _firstCommandEventReceived();
    void _mainCaptureDoneTrigger();
    void _resetDiscontinuityTrigger();
    void _clearDiscontinuityTrigger();
    void _discontinuityTriggerFired(pf::Timer* timer);
    bool _identifyCommandPattern();
    double _maxIntervalBetweenEvents() const;  // nanoseconds
    void post(const char* name);

    int _captureState = Idle;
    KRXRCPattern _capturedEvents;
    pf::Ref<KRXRCButtonPatternSet> _workingPatternSet;
    pf::Ref<pf::Timer> _discontinuityTrigger;
    pf::Ref<pf::Timer> _mainCaptureTimer;
    double _captureStartTime = -1;  // seconds; negative until the first event
};
