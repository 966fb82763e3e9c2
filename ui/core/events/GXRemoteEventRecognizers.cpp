/*
 * Turns the press and release of a button into repeating, tap and long-press gestures. Each
 * recognizer starts a timer in pressBegan(), lets timerFired() note or report that the time has
 * run out, and settles the outcome in pressEnded(). All three finish in Possible, ready for the
 * next press.
 */
#include "ui/core/events/GXRemoteEventRecognizers.h"

#include "platform/base/Format.h"
#include "ui/core/events/GXEvent.h"

using State = GXGestureRecognizerState;

void _GXRemoteEventSendingUIRepeatingPressGestureRecognizer::pressBegan() {
    _repeatsMade = 0;
    moveTo(State::Began);
    startTimer(GXEvent::repeatDelay(1));
}

void _GXRemoteEventSendingUIRepeatingPressGestureRecognizer::timerFired() {
    // Ends the chain of repeats. If the target cancels the press while it is told of Changed, the
    // state is Possible again but timerFired() still arms one more timer, which stops here.
    if (state() != State::Began && state() != State::Changed) return;
    ++_repeatsMade;
    moveTo(State::Changed);
    // Each firing arms the next, as the delay may differ: after the first repeat the count is 1
    // and repeatDelay(2) is asked for.
    startTimer(GXEvent::repeatDelay(_repeatsMade + 1));
}

void _GXRemoteEventSendingUIRepeatingPressGestureRecognizer::pressEnded() {
    stopTimer();
    if (state() == State::Began || state() == State::Changed) moveTo(State::Ended);
    moveTo(State::Possible);
}

std::string _GXRemoteEventSendingUIRepeatingPressGestureRecognizer::description() const {
    return GXPressGestureRecognizer::description() +
           pf::format("GXEventAction: %d (%d)", _eventAction, _eventOriginator);
}

void _GXRemoteEventSendingUITapGestureRecognizer::pressBegan() {
    _tooLong = false;
    startTimer(kMaximumPressDuration);
}

void _GXRemoteEventSendingUITapGestureRecognizer::timerFired() { _tooLong = true; }

void _GXRemoteEventSendingUITapGestureRecognizer::pressEnded() {
    stopTimer();
    // A press that outlasted the timer becomes Failed, which moveTo() does not report, so the
    // target hears nothing of it.
    moveTo(_tooLong ? State::Failed : State::Ended);
    moveTo(State::Possible);
}

std::string _GXRemoteEventSendingUITapGestureRecognizer::description() const {
    return GXPressGestureRecognizer::description() +
           pf::format("GXEventAction: %d (%d)", _eventAction, _eventOriginator);
}

void _GXRemoteEventSendingUILongPressGestureRecognizer::pressBegan() {
    startTimer(_minimumPressDuration);
}

void _GXRemoteEventSendingUILongPressGestureRecognizer::timerFired() { moveTo(State::Began); }

void _GXRemoteEventSendingUILongPressGestureRecognizer::pressEnded() {
    stopTimer();
    // On a release before the minimum duration the state is still Possible, and no Ended is sent
    // without a Began.
    if (state() == State::Began) moveTo(State::Ended);
    moveTo(State::Possible);
}

std::string _GXRemoteEventSendingUILongPressGestureRecognizer::description() const {
    return GXPressGestureRecognizer::description() +
           pf::format("GXEventAction: %d (%d)", _eventAction, _eventOriginator);
}

_GXRemoteEventSendingUIRepeatingPressGestureRecognizer::
    ~_GXRemoteEventSendingUIRepeatingPressGestureRecognizer() = default;
_GXRemoteEventSendingUITapGestureRecognizer::~_GXRemoteEventSendingUITapGestureRecognizer() =
    default;
_GXRemoteEventSendingUILongPressGestureRecognizer::
    ~_GXRemoteEventSendingUILongPressGestureRecognizer() = default;
