#pragma once

#include "platform/base/Object.h"
#include "sharing/remotes/KRXRCButtonPatternSet.h"
#include "sharing/remotes/KRXRCPatternMatcherDelegate.h"

#include <cstdint>
#include <optional>

namespace pf {
class Timer;
}

// Watches the raw infrared events for one learned button and posts the standard events of that
// button to the application: its down events once the command pattern is seen, its hold events
// when it stays pressed for a second, its up events when the repeat pattern stops. The owner
// serialises every call; the timers run on the run loop of the thread that delivers the events.
class KRXRCPatternMatcher final : public pf::Object {
public:
    KRXRCPatternMatcher(pf::Ref<KRXRCButtonPatternSet> patternSet, pf::IWeak<KRXRCPatternMatcherDelegate> delegate);

    void reset();
    const pf::Ref<KRXRCButtonPatternSet>& patternSet() const { return _patternSet; }
    void setPatternSet(pf::Ref<KRXRCButtonPatternSet> patternSet);
    void setDelegate(pf::IWeak<KRXRCPatternMatcherDelegate> delegate) { _delegate = std::move(delegate); }
    // Templates of the events posted (page, usage, value); empty posts nothing.
    const KRXRCPattern& downEvents() const { return _downEvents; }
    void setDownEvents(KRXRCPattern events) { _downEvents = std::move(events); }
    const KRXRCPattern& holdEvents() const { return _holdEvents; }
    void setHoldEvents(KRXRCPattern events) { _holdEvents = std::move(events); }
    const KRXRCPattern& upEvents() const { return _upEvents; }
    void setUpEvents(KRXRCPattern events) { _upEvents = std::move(events); }

    // Whether this matcher consumed the event. `uidMismatchStatus`, when given, is set when the
    // event came from another remote of the same kind (another pairing ID) and matched the
    // repeat pattern.
    bool processEvent(const GXHIDEvent& event, bool* uidMismatchStatus = nullptr);
    // The low byte (under `pairingMask`) of a code names the remote; `payloadMask` keeps the
    // part that names the button. A payload mask of 0 turns the filter off.
    void setPairingInfo(uint32_t pairingID, uint32_t pairingMask, uint32_t payloadMask);
    // Releases the button now when it is pressed.
    void forceReleaseState();

    int buttonState() const { return _buttonState; }
    double _discontinuityTriggerInterval() const;

    // Pattern searches over recorded events.
    static bool matchEvent(const GXHIDEvent& a, const GXHIDEvent& b);
    static bool matchPattern(const KRXRCPattern& events, const KRXRCPattern& pattern, size_t index);
    static std::optional<KRXRCPattern> findFirstPattern(const KRXRCPattern& events, size_t startIndex,
                                                        size_t minPatternLength);
    static std::optional<KRXRCPattern> findRepeatPattern(const KRXRCPattern& events, size_t startIndex);
    static bool findEventInSet(const KRXRCPattern& events, const GXHIDEvent& event, size_t startIndex,
                               int64_t numEventsToSearch);
    static double intervalBetweenLastEvents(const KRXRCPattern& events);
    static double intervalBetweenFirstAndLastEvent(const KRXRCPattern& events);

private:
    ~KRXRCPatternMatcher() override;

    pf::Ref<GXHIDEvent> _processPairingInfo(const GXHIDEvent& event, bool* uidMismatchStatus);
    bool _matchEvent(const GXHIDEvent& event, const std::optional<KRXRCPattern>& pattern);
    void _commandPatternMatched();
    void _resetDiscontinuityTrigger();
    void _clearDiscontinuityTrigger();
    void _resetHoldTrigger();
    void _clearHoldTrigger();
    void _checkDiscontinuityTrigger(const GXHIDEvent& event);
    void _discontinuityTriggered();
    void _holdTriggered();
    static void _dispatchEvents(const KRXRCPattern& templates);

    pf::Ref<KRXRCButtonPatternSet> _patternSet;
    // 0 released; 1 pressed, down events held back for the hold events; 2 pressed, down events
    // sent; 3 held, hold events sent.
    int _buttonState = 0;
    size_t _matchIndex = 0;
    pf::Ref<pf::Timer> _discontinuityTrigger;
    pf::Ref<pf::Timer> _holdTrigger;
    double _lastEventTimestamp = 0;  // seconds, as the events carry them
    uint32_t _pairingID = 0;
    uint32_t _pairingMask = 0;
    uint32_t _payloadMask = 0;
    KRXRCPattern _downEvents;
    KRXRCPattern _holdEvents;
    KRXRCPattern _upEvents;
    pf::IWeak<KRXRCPatternMatcherDelegate> _delegate;
};
