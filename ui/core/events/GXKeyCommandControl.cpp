/*
 * Feeds button presses, keys and touches to a set of gesture recognizers and keeps their clock
 * running. Recognizers that wait for time to pass need ticks between input events, so a list of
 * held inputs decides whether a timer runs. Each handler updates that list, forwards the input and
 * then calls updateTicking. Key events pass through a router, which presses button types on the
 * recognizers, runs debug actions or returns typed text to this view.
 */
#include "ui/core/events/GXKeyCommandControl.h"

#include "platform/foundation/Timer.h"
#include "platform/graphics/GestureRecognizer.h"
#include "platform/graphics/KeyCommand.h"
#include "ui/core/events/GXApplicationInterface.h"
#include "ui/core/events/GXEventClock.h"
#include "ui/core/events/GXGlobalGestureRecognizerManager.h"

#include <algorithm>
#include <climits>

namespace {
// Sixty ticks per second, so a time limit is noticed about 17 milliseconds late at most when the
// timer is punctual.
constexpr double kTickInterval = 1.0 / 60;
// Stands in the held list for a touch gesture that is still being decided.
constexpr int32_t kTouchWait = INT32_MIN;
constexpr double kTouchWaitSeconds = 0.5;
}

GXKeyCommandControl::GXKeyCommandControl()
    : _recognizers(pf::make<pf::GestureRecognizerSet>()), _router(pf::make<pf::KeyCommandRouter>()) {
    // The view owns the router and the router owns the handler, so a strong reference here would
    // keep the view alive forever.
    pf::Weak<GXKeyCommandControl> weakThis(this);
    _router->setTextHandler([weakThis](const std::string& text, bool repeated) {
        auto strong = weakThis.strongRef();
        if (!strong) return;
        if (repeated)
            (void)strong->_shouldRepeatInsertText(text);
        else
            strong->insertText(text);
    });
    _router->setActionHandler([](const pf::KeyCommand& command) {
        if (auto* application = GXApplicationInterface::shared())
            application->performDebugAction(command.action());
    });
}

GXKeyCommandControl::~GXKeyCommandControl() {
    if (_ticker) _ticker->invalidate();
}

const std::vector<pf::Ref<pf::KeyCommand>>& GXKeyCommandControl::keyCommands() const {
    return _router->keyCommands();
}

void GXKeyCommandControl::setKeyCommands(std::vector<pf::Ref<pf::KeyCommand>> commands) {
    _router->setKeyCommands(std::move(commands));
}

// Pass an owner when the recognizer belongs to a wrapper object: its target may point to the
// wrapper without keeping it alive.
void GXKeyCommandControl::addGestureRecognizer(pf::Ref<pf::GestureRecognizer> recognizer,
                                               pf::Ref<pf::Object> owner) {
    _recognizers->addGestureRecognizer(std::move(recognizer));
    if (owner) _recognizerOwners.push_back(std::move(owner));
}

void GXKeyCommandControl::pressBegan(int32_t buttonType) {
    // An event handler may drop the last outside reference to the view; this one keeps it alive
    // until updateTicking has run.
    pf::Ref<GXKeyCommandControl> protectedThis(this);
    _held.push_back(buttonType);
    _recognizers->pressEvent({pf::PressEvent::Phase::Began, buttonType, GXCurrentTimeInSeconds()});
    updateTicking();
}

void GXKeyCommandControl::pressEnded(int32_t buttonType) {
    pf::Ref<GXKeyCommandControl> protectedThis(this);
    // What became due while the button was held happens before the release.
    _recognizers->tick(GXCurrentTimeInSeconds());
    // Removes a single entry, so two presses of one button need two releases before ticking can
    // stop.
    if (auto it = std::find(_held.begin(), _held.end(), buttonType); it != _held.end())
        _held.erase(it);
    _recognizers->pressEvent({pf::PressEvent::Phase::Ended, buttonType, GXCurrentTimeInSeconds()});
    updateTicking();
}

void GXKeyCommandControl::handleKeyEvent(const pf::KeyEvent& event) {
    pf::Ref<GXKeyCommandControl> protectedThis(this);
    pf::KeyEvent stamped = event;
    // Input and ticks must share one clock, or the recognizers would measure wrong durations.
    stamped.timestamp = GXCurrentTimeInSeconds();
    // Keys that press a button are held like buttons: the recognizers are ticked meanwhile.
    int32_t heldKey = -int32_t(stamped.usage) - 1;
    // Keyboard repeats are skipped, so a held key enters the list once and a single release
    // removes it.
    if (stamped.type == pf::KeyEvent::Type::KeyDown && !stamped.isRepeat) {
        for (const auto& command : keyCommands())
            if (command->buttonType() != 0 && command->matches(stamped.usage, stamped.modifierFlags)) {
                // The entry is negative, such as -41 for usage 0x28, and stays apart from the
                // positive button types in the tables. It leaves out the modifiers, so the release
                // finds it even if a modifier was let go first.
                _held.push_back(heldKey);
                break;
            }
    } else if (stamped.type == pf::KeyEvent::Type::KeyUp) {
        // As with buttons, a hold that is already due must begin before the release is seen.
        _recognizers->tick(stamped.timestamp);
        if (auto it = std::find(_held.begin(), _held.end(), heldKey); it != _held.end())
            _held.erase(it);
    }
    // The router presses and releases the command's button type on the recognizers itself.
    (void)_router->handleKeyEvent(stamped, *_recognizers);
    updateTicking();
}

void GXKeyCommandControl::handleTouchEvent(const pf::TouchEvent& event) {
    pf::Ref<GXKeyCommandControl> protectedThis(this);
    pf::TouchEvent stamped = event;
    stamped.timestamp = GXCurrentTimeInSeconds();
    _recognizers->touchEvent(stamped);
    // A second tap may still come: the taps decide once the wait for it is over.
    if (stamped.phase == pf::TouchEvent::Phase::Ended) _held.push_back(kTouchWait);
    updateTicking();
}

void GXKeyCommandControl::tick() {
    pf::Ref<GXKeyCommandControl> protectedThis(this);
    double now = GXCurrentTimeInSeconds();
    _recognizers->tick(now);
    if (std::find(_held.begin(), _held.end(), kTouchWait) != _held.end()) {
        // Zero means that no wait is running. The wait counts from the first tick that sees the
        // marker: a first tick at 2.02 seconds ends it at the first tick from 2.52 on.
        if (_touchWaitStarted == 0) _touchWaitStarted = now;
        if (now - _touchWaitStarted >= kTouchWaitSeconds) {
            // Removes every marker at once, because each ended touch adds its own.
            std::erase(_held, kTouchWait);
            _touchWaitStarted = 0;
        }
    }
    updateTicking();
}

// Must run after every change to _held: it starts the timer for the first entry and stops it after
// the last.
void GXKeyCommandControl::updateTicking() {
    if (!_held.empty() && !_ticker) {
        pf::Weak<GXKeyCommandControl> weakThis(this);
        _ticker = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
            kTickInterval, true, [weakThis](pf::Timer*) {
                if (auto strong = weakThis.strongRef()) strong->tick();
            });
    } else if (_held.empty() && _ticker) {
        _ticker->invalidate();
        _ticker = nullptr;
    }
}

void GXKeyCommandControl::insertText(const std::string& text) {
    // Kept so that a later repeat can be checked against it.
    _lastKeyboardTextInput = text;
    GXGlobalGestureRecognizerManager::sharedInstance()->_handleKeyboardTextInput(text);
}

bool GXKeyCommandControl::_shouldRepeatInsertText(const std::string& text) {
    // Only a repeat of the text typed last counts as a held key; other text is ignored.
    if (text == _lastKeyboardTextInput)
        GXGlobalGestureRecognizerManager::sharedInstance()->_handleRepeatedKeyboardTextInput(text);
    return false;
}
