/*
 * Turns a stream of raw infrared codes into press, hold and release of one button and posts the
 * templates set for each phase. An event first passes the release check, then the pairing filter,
 * and is then compared with the command pattern while the button is up or with the repeat pattern
 * while it is down. The button state, the match index and two one-shot timers carry the press from
 * one event to the next. Nothing here takes a lock, so events and timer callbacks must not
 * overlap.
 */
#include "sharing/remotes/KRXRCPatternMatcher.h"

#include "platform/foundation/Timer.h"
#include "ui/core/events/GXApplicationInterface.h"
#include "ui/core/events/GXHIDEvent.h"

#include <algorithm>

// Button states:
//
//   0 --command pattern--> 2 (no hold events) or 1 (hold events; down events held back)
//   1 --1.0 s hold--> 3
//   1, 2, 3 --release interval without a completed repeat, or a longer gap--> 0
//   one-shot buttons go from 0 straight back to 0, posting down and up at once.

namespace {
constexpr double kHoldInterval = 1.0;
constexpr double kMinimumReleaseInterval = 0.05;
}  // namespace

KRXRCPatternMatcher::KRXRCPatternMatcher(pf::Ref<KRXRCButtonPatternSet> patternSet,
                                         pf::IWeak<KRXRCPatternMatcherDelegate> delegate)
    : _patternSet(std::move(patternSet)), _delegate(std::move(delegate)) {}

KRXRCPatternMatcher::~KRXRCPatternMatcher() {
    _clearDiscontinuityTrigger();
    _clearHoldTrigger();
}

// Ends a press silently, with no events and no delegate call, so callers post what they need
// first.
void KRXRCPatternMatcher::reset() {
    _clearDiscontinuityTrigger();
    _clearHoldTrigger();
    _buttonState = 0;
    _matchIndex = 0;
}

void KRXRCPatternMatcher::setPatternSet(pf::Ref<KRXRCButtonPatternSet> patternSet) {
    _patternSet = std::move(patternSet);
}

void KRXRCPatternMatcher::setPairingInfo(uint32_t pairingID, uint32_t pairingMask, uint32_t payloadMask) {
    _pairingID = pairingID;
    _pairingMask = pairingMask;
    _payloadMask = payloadMask;
}

bool KRXRCPatternMatcher::processEvent(const GXHIDEvent& event, bool* uidMismatchStatus) {
    // Posting events or telling the delegate may drop the last outside reference; this one keeps
    // the matcher alive until the call returns.
    pf::Ref<KRXRCPatternMatcher> protectedThis(this);
    // Must run before the state is read: an event after a long gap first releases the old press
    // and can then start a new one against the command pattern.
    _checkDiscontinuityTrigger(event);
    auto filtered = _processPairingInfo(event, uidMismatchStatus);
    if (!filtered || !_patternSet) return false;
    if (_buttonState != 0) return _matchEvent(*filtered, _patternSet->repeatPattern());
    if (!_matchEvent(*filtered, _patternSet->commandPattern())) return false;
    _commandPatternMatched();
    return true;
}

pf::Ref<GXHIDEvent> KRXRCPatternMatcher::_processPairingInfo(const GXHIDEvent& event, bool* uidMismatchStatus) {
    if (uidMismatchStatus) *uidMismatchStatus = false;
    auto value = uint32_t(event.value());
    // The all-ones code skips both the mask and the pairing test, so a pattern can hold that value
    // whole.
    if (_payloadMask == 0 || value == 0xFFFFFFFFu)
        return pf::Ref<GXHIDEvent>(const_cast<GXHIDEvent*>(&event));
    auto payload = GXHIDEvent::eventWithPageUsageValueExtendedSignatureAtTime(
        event.page(), event.usage(), int32_t(value & _payloadMask), event.extendedSignature(), event.timeStamp());
    // With a mask of 0xFF and an ID of 0x12, a value ending in 0x34 belongs to another remote. An
    // ID of 0 accepts any remote, but the code is still cut down to its payload.
    if (_pairingID != 0 && (value & _pairingMask) != _pairingID) {
        // Another remote of the same kind: never this button, but the caller may want to know
        // that it was this button's code.
        if (uidMismatchStatus && _patternSet)
            *uidMismatchStatus = _matchEvent(*payload, _patternSet->repeatPattern());
        return nullptr;
    }
    return payload;
}

bool KRXRCPatternMatcher::_matchEvent(const GXHIDEvent& event, const std::optional<KRXRCPattern>& pattern) {
    // A missing or empty pattern ends here too, since index 0 is already past its end.
    if (!pattern || _matchIndex >= pattern->size() || !matchEvent(event, *(*pattern)[_matchIndex])) {
        _matchIndex = 0;
        return false;
    }
    // Only the event that completes the pattern yields true. With a pattern of two, the first
    // event moves the index to 1 and returns false; the second returns true and sets it back to 0.
    if (++_matchIndex < pattern->size()) return false;
    _matchIndex = 0;
    return true;
}

void KRXRCPatternMatcher::_commandPatternMatched() {
    if (auto delegate = _delegate.strongRef()) delegate->matcherButtonDown(*this);
    if (_patternSet->isOneShot()) {
        _dispatchEvents(_downEvents);
        if (auto delegate = _delegate.strongRef()) delegate->matcherButtonRelease(*this);
        _dispatchEvents(_upEvents);
        reset();
        return;
    }
    if (_holdEvents.empty()) {
        _dispatchEvents(_downEvents);
        _buttonState = 2;
    } else {
        _buttonState = 1;
    }
    _resetDiscontinuityTrigger();
    _resetHoldTrigger();
}

double KRXRCPatternMatcher::_discontinuityTriggerInterval() const {
    // The pattern set counts in nanoseconds, the timers in seconds. A maximum of 100,000,000 gives
    // 0.08 s, while 50,000,000 gives 0.04 s and is raised to the minimum of 0.05 s.
    double interval = _patternSet ? 0.8 * _patternSet->maxRepeatInterval() / 1e9 : 0;
    return std::max(interval, kMinimumReleaseInterval);
}

void KRXRCPatternMatcher::_checkDiscontinuityTrigger(const GXHIDEvent& event) {
    // Uses the events' own times, so a release is noticed even when the run loop was too busy to
    // fire the timer. The first event is measured against 0, which has no effect because no
    // trigger is pending yet.
    double gap = event.timeStamp() - _lastEventTimestamp;
    if (gap > _discontinuityTriggerInterval() && _discontinuityTrigger) forceReleaseState();
    _lastEventTimestamp = event.timeStamp();
    if (_discontinuityTrigger) _resetDiscontinuityTrigger();
}

void KRXRCPatternMatcher::_resetDiscontinuityTrigger() {
    _clearDiscontinuityTrigger();
    pf::Weak<KRXRCPatternMatcher> weakSelf(this);
    _discontinuityTrigger = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
        _discontinuityTriggerInterval(), false, [weakSelf](pf::Timer*) {
            if (auto self = weakSelf.strongRef()) self->_discontinuityTriggered();
        });
}

void KRXRCPatternMatcher::_clearDiscontinuityTrigger() {
    if (_discontinuityTrigger) _discontinuityTrigger->invalidate();
    _discontinuityTrigger = nullptr;
}

void KRXRCPatternMatcher::_resetHoldTrigger() {
    _clearHoldTrigger();
    pf::Weak<KRXRCPatternMatcher> weakSelf(this);
    _holdTrigger = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(kHoldInterval, false, [weakSelf](pf::Timer*) {
        if (auto self = weakSelf.strongRef()) self->_holdTriggered();
    });
}

void KRXRCPatternMatcher::_clearHoldTrigger() {
    if (_holdTrigger) _holdTrigger->invalidate();
    _holdTrigger = nullptr;
}

void KRXRCPatternMatcher::forceReleaseState() {
    // The trigger exists only while the button is down, so it doubles as the pressed test and a
    // second call does nothing.
    if (_discontinuityTrigger) _discontinuityTriggered();
}

void KRXRCPatternMatcher::_discontinuityTriggered() {
    pf::Ref<KRXRCPatternMatcher> protectedThis(this);
    _clearDiscontinuityTrigger();
    if (auto delegate = _delegate.strongRef()) delegate->matcherButtonRelease(*this);
    // The press ended before the hold time, so the down events held back for it go out now.
    if (_buttonState == 1) {
        _dispatchEvents(_downEvents);
        reset();
    } else if (_buttonState == 2 || _buttonState == 3) {
        _dispatchEvents(_upEvents);
        reset();
    }
}

void KRXRCPatternMatcher::_holdTriggered() {
    _holdTrigger = nullptr;
    // The hold timer is also started for buttons without hold events; those are in state 2 and
    // stop here.
    if (_buttonState != 1) return;
    _dispatchEvents(_holdEvents);
    _buttonState = 3;
}

void KRXRCPatternMatcher::_dispatchEvents(const KRXRCPattern& templates) {
    auto* application = GXApplicationInterface::shared();
    if (!application) return;
    for (const auto& event : templates)
        application->postEvent(GXHIDEvent::eventWithPageUsageValue(event->page(), event->usage(), event->value()));
}

// Pattern searches

bool KRXRCPatternMatcher::matchEvent(const GXHIDEvent& a, const GXHIDEvent& b) {
    // Time and signature are left out, so a recorded event can equal a live one.
    return a.page() == b.page() && a.usage() == b.usage() && a.value() == b.value();
}

bool KRXRCPatternMatcher::matchPattern(const KRXRCPattern& events, const KRXRCPattern& pattern, size_t index) {
    // The first test keeps the unsigned subtraction in the second from wrapping round.
    if (index > events.size() || events.size() - index < pattern.size()) return false;
    for (size_t i = 0; i < pattern.size(); ++i)
        if (!matchEvent(*events[index + i], *pattern[i])) return false;
    return true;
}

std::optional<KRXRCPattern> KRXRCPatternMatcher::findFirstPattern(const KRXRCPattern& events, size_t startIndex,
                                                                  size_t minPatternLength) {
    if (startIndex >= events.size()) return std::nullopt;
    size_t remaining = events.size() - startIndex;
    if (remaining <= minPatternLength) return std::nullopt;
    // The run ends just before its first event comes back: for A B A B from 0 with a minimum of 1,
    // k = 2 finds A again and gives A B. A minimum of 0 would match the event with itself and give
    // an empty run.
    for (size_t k = minPatternLength; k < remaining; ++k)
        if (matchEvent(*events[startIndex + k], *events[startIndex]))
            return KRXRCPattern(events.begin() + long(startIndex), events.begin() + long(startIndex + k));
    return std::nullopt;
}

std::optional<KRXRCPattern> KRXRCPatternMatcher::findRepeatPattern(const KRXRCPattern& events, size_t startIndex) {
    if (startIndex >= events.size()) return std::nullopt;
    // Two whole copies must fit, so no pattern can be longer than half of what is left.
    size_t half = (events.size() - startIndex) / 2;
    for (size_t length = 1; length <= half; ++length) {
        auto pattern = findFirstPattern(events, startIndex, length);
        if (!pattern) continue;
        if (matchPattern(events, *pattern, startIndex + pattern->size())) return pattern;
        // Lengths up to this one would only find the same candidate again. For A B A C A B A C,
        // length 1 gives A B, which is not followed by itself; the search goes on at 3 and finds A
        // B A C.
        length = pattern->size();
    }
    return std::nullopt;
}

bool KRXRCPatternMatcher::findEventInSet(const KRXRCPattern& events, const GXHIDEvent& event, size_t startIndex,
                                         int64_t numEventsToSearch) {
    // The sign is tested before the cast below, which would turn a negative count into a huge one.
    if (numEventsToSearch <= 0 || startIndex >= events.size()) return false;
    size_t end = std::min(events.size(), startIndex + size_t(numEventsToSearch));
    for (size_t i = startIndex; i < end; ++i)
        if (matchEvent(*events[i], event)) return true;
    return false;
}

double KRXRCPatternMatcher::intervalBetweenLastEvents(const KRXRCPattern& events) {
    if (events.size() < 2) return 0;
    return events.back()->timeStamp() - events[events.size() - 2]->timeStamp();
}

double KRXRCPatternMatcher::intervalBetweenFirstAndLastEvent(const KRXRCPattern& events) {
    if (events.size() < 2) return 0;
    return events.back()->timeStamp() - events.front()->timeStamp();
}
