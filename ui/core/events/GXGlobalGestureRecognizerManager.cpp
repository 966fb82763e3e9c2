/*
 * Binds remote buttons, keyboard keys and touch gestures to actions and turns their activity into
 * events. Two tables drive the installation: a row yields up to three recognizers, and a keyboard
 * row with an action also yields a key command carrying the same button type, which is how a key
 * press reaches its recognizers. When a recognizer fires, its target works out action and value,
 * and one dispatch method builds the event's dictionary. The last step posts a notification and
 * hands the event to the application. Typed text skips the recognizers and enters at that dispatch
 * method.
 */
#include "ui/core/events/GXGlobalGestureRecognizerManager.h"

#include "platform/base/Strings.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/KeyCommand.h"
#include "ui/core/events/GXApplicationInterface.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventClock.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/events/GXKeyCommandControl.h"
#include "ui/core/events/GXRemoteEventRecognizers.h"
#include "ui/core/foundation/KRXSettingsFacadeInterface.h"

#include <cmath>
#include <vector>

namespace {

using State = pf::GestureState;

// A zero action means that no recognizer is made for that gesture: button 10 gets only a tap,
// while button 1 gets a tap and a hold.
struct ButtonRow {
    int32_t buttonType;
    int32_t repeating, tap, doubleTap, hold;
};

// Remote buttons by the platform's press type.
constexpr ButtonRow kRemoteButtons[] = {
    {8, kGXRemoteRightButton, 0, 0, 0},
    {7, kGXRemoteLeftButton, 0, 0, 0},
    {5, kGXRemoteUpButton, 0, 0, 0},
    {6, kGXRemoteDownButton, 0, 0, 0},
    {3, 0, kGXRemoteMenuButton, 0, kGXRemoteTopMenuButton},
    {101, 0, kGXRemoteMenuButton, 0, kGXRemoteTopMenuButton},
    {4, 0, kGXRemotePlayPauseButton, 0, kGXRemotePlayPauseButtonHold},
    {1, 0, kGXRemotePlayPauseSelectButton, 0, kGXRemoteContextMenu},
    {9, 0, kGXRemotePlayPauseButton, 0, kGXRemotePlayPauseButtonHold},
    {10, 0, kGXRemotePause, 0, 0},
    {11, 0, kGXRemoteStop, 0, 0},
    {12, kGXRemoteRewind, kGXRemoteRewind, 0, 0},
    {13, kGXRemoteFastForward, kGXRemoteFastForward, 0, 0},
    {14, 0, kGXRemoteChapterAhead, 0, 0},
    {15, 0, kGXRemoteChapterBack, 0, 0},
    {16, 0, kGXRemoteSkipAhead, 0, 0},
    {17, 0, kGXRemoteSkipBack, 0, 0},
    {102, kGXRemoteVolumeUp, 0, 0, 0},
    {103, kGXRemoteVolumeDown, 0, 0, 0},
};

constexpr uint32_t kNone = 0;
constexpr uint32_t kCaps = pf::kKeyModifierCapsLock;
constexpr uint32_t kShift = pf::kKeyModifierShift;
constexpr uint32_t kControl = pf::kKeyModifierControl;
constexpr uint32_t kOption = pf::kKeyModifierOption;
constexpr uint32_t kCommand = pf::kKeyModifierCommand;

// One key with one exact modifier combination. A row with a debugAction becomes a named command
// and gets no recognizers; an internalOnly row is dropped unless the settings report an internal
// build.
struct KeyRow {
    uint16_t usage;
    uint32_t modifiers;
    int32_t repeating, tap, hold;
    bool internalOnly;
    const char* debugAction;
};

std::vector<KeyRow> keyRows() {
    std::vector<KeyRow> rows;
    // Adds one row per modifier combination, because the modifiers become part of the button type.
    // The call for 0x2B with {kShift, kShift | kCaps} thus gives two rows with separate
    // recognizers, and caps lock does not change what the key does.
    auto add = [&](uint16_t usage, std::initializer_list<uint32_t> modifiers, int32_t repeating,
                   int32_t tap, int32_t hold, bool internalOnly = false) {
        for (uint32_t m : modifiers) rows.push_back({usage, m, repeating, tap, hold, internalOnly, nullptr});
    };
    const struct { uint16_t usage; int32_t action; } arrows[] = {
        {0x4F, kGXRemoteRightButton}, {0x50, kGXRemoteLeftButton},
        {0x51, kGXRemoteDownButton}, {0x52, kGXRemoteUpButton}};
    for (auto arrow : arrows) add(arrow.usage, {kNone, kCaps}, arrow.action, 0, 0);
    for (uint16_t ret : {uint16_t(0x28), uint16_t(0x9E)}) {
        add(ret, {kNone, kCaps}, 0, kGXRemotePlayPauseSelectButton, kGXRemoteContextMenu);
        add(ret, {kOption}, 0, kGXExecuteKey, kGXRemoteContextMenu);
        add(ret, {kCommand}, 0, kGXRemoteContextMenu, 0);
    }
    add(0x29, {kNone, kCaps}, 0, kGXRemoteMenuButton, kGXRemoteTopMenuButton);
    add(0x29, {kCommand}, 0, kGXRemoteTopMenuButton, 0);
    add(0x2C, {kNone, kCaps}, 0, kGXRemotePlayPauseButton, kGXRemotePlayPauseButtonHold);
    // The delete and clear actions do not reach receivers under these names: the dispatch method
    // rewrites both into a kGXKeyEvent that carries a character.
    add(0x2A, {kNone, kCaps}, kGXKeyEventDeleteCharacter, 0, 0);
    add(0x2A, {kCommand}, kGXKeyEventClearDisplay, 0, 0);
    add(0x40, {kNone, kCaps}, kGXRemoteLeftButton, 0, 0);
    add(0x41, {kNone, kCaps}, 0, kGXRemotePlayPauseButton, kGXRemotePlayPauseButtonHold);
    add(0x42, {kNone, kCaps}, kGXRemoteRightButton, 0, 0);
    add(0x43, {kNone}, 0, kGXRemoteVolumeMuteToggle, 0);
    add(0x44, {kNone}, kGXRemoteVolumeDown, 0, 0);
    add(0x45, {kNone}, kGXRemoteVolumeUp, 0, 0);
    add(0x2B, {kNone, kCaps}, kGXNextGroupKey, 0, 0);
    add(0x2B, {kShift, kShift | kCaps}, kGXPreviousGroupKey, 0, 0);
    for (auto arrow : arrows)
        add(arrow.usage, {kControl, kCommand, kCommand | kControl}, arrow.action, 0, 0, true);
    const struct { uint16_t usages[2]; const char* action; } debugRows[] = {
        {{0x3A, 0x1E}, "_dumpControlGeometry:"},
        {{0x3B, 0x1F}, "_dumpBindingInfo:"},
        {{0x3C, 0x20}, "_dumpAccessibilityTags:"},
        {{0x3D, 0x21}, "_dumpStackGeometry:"},
    };
    // Four actions with two keys each give eight rows. Their three action fields stay zero, so
    // debugAction has to be handled before any recognizer is considered.
    for (const auto& row : debugRows)
        for (uint16_t usage : row.usages)
            rows.push_back({usage, kControl | kOption, 0, 0, 0, true, row.action});
    return rows;
}

// Text made only of newlines comes from Return, which is a key row of its own.
bool hasTextBesidesNewlines(const std::string& text) {
    return !pf::trim(text, pf::CharacterSet::Newline).empty();
}

}  // namespace

// Usage fills the low 16 bits, the modifier flags lie above it, and the marker sets bits 22 to 24.
// Usage 0x28 without modifiers gives 0x1C00028, far above the table's highest remote button type,
// 103, so a key cannot trigger a remote row. The dispatch method takes the usage and modifiers
// apart again, so both places must keep the same layout.
int32_t GXGlobalGestureRecognizerManager::syntheticButtonType(uint16_t usage,
                                                             uint32_t modifierFlags) {
    return int32_t(uint32_t(usage) | modifierFlags | 0x1C00000u);
}

// Adds recognizers to the view and sets its key commands. Nothing here looks for recognizers from
// an earlier call, so each call creates another full set.
void GXGlobalGestureRecognizerManager::installGlobalGestureRecognizers(GXKeyCommandControl& view) {
    auto installRow = [&](int32_t buttonType, uint32_t originator, int32_t repeating,
                          int32_t tap, int32_t hold) {
        // Tells the caller whether the row produced a recognizer; a key without one gets no key
        // command.
        bool installed = false;
        if (repeating) {
            auto r = pf::make<_GXRemoteEventSendingUIRepeatingPressGestureRecognizer>(repeating,
                                                                                     originator);
            r->setButtonType(buttonType);
            // The target keeps only a raw pointer to the wrapper, since a counted reference stored
            // inside the wrapper itself would form a cycle. The wrapper is passed to the view as
            // owner below, and that keeps the pointer valid.
            r->setTarget<GXGlobalGestureRecognizerManager>(
                this, [r = r.get()](GXGlobalGestureRecognizerManager& m) {
                    m.sendRepeatingTouchedGXEventFromButtonTypeOfRecognizer(*r);
                });
            view.addGestureRecognizer(pf::Ref<pf::GestureRecognizer>(&r->recognizer()), r);
            installed = true;
        }
        // No row binds a double tap, so a single tap never waits for one.
        pf::Ref<_GXRemoteEventSendingUITapGestureRecognizer> tapRecognizer;
        // Buttons 12 and 13 fill both the repeating and the tap column, so two recognizers watch
        // the same button there.
        if (tap) {
            auto r = pf::make<_GXRemoteEventSendingUITapGestureRecognizer>(tap, originator);
            r->setButtonType(buttonType);
            r->setTarget<GXGlobalGestureRecognizerManager>(
                this, [r = r.get()](GXGlobalGestureRecognizerManager& m) {
                    m.sendTappedGXEventFromButtonTypeOfRecognizer(*r);
                });
            view.addGestureRecognizer(pf::Ref<pf::GestureRecognizer>(&r->recognizer()), r);
            tapRecognizer = r;
            installed = true;
        }
        if (hold) {
            auto r = pf::make<_GXRemoteEventSendingUILongPressGestureRecognizer>(hold, originator);
            r->setButtonType(buttonType);
            r->recognizer().setMinimumPressDuration(0.5);
            // Once the hold has begun, the release is the hold's, not a tap.
            pf::Weak<_GXRemoteEventSendingUITapGestureRecognizer> weakTap(tapRecognizer.get());
            r->setTarget<GXGlobalGestureRecognizerManager>(
                this, [r = r.get(), weakTap](GXGlobalGestureRecognizerManager& m) {
                    // With a 0.5 second minimum, a button held for 0.7 seconds disables its tap at
                    // 0.5, when the hold begins. The next state the hold reports, normally its end
                    // at 0.7, enables the tap again for later presses.
                    if (auto tap = weakTap.strongRef())
                        tap->recognizer().setEnabled(r->state() != State::Began);
                    m.sendHoldGXEventFromButtonTypeOfRecognizer(*r);
                });
            view.addGestureRecognizer(pf::Ref<pf::GestureRecognizer>(&r->recognizer()), r);
            installed = true;
        }
        return installed;
    };

    for (const auto& row : kRemoteButtons)
        installRow(row.buttonType, kGXEventOriginatorRemote, row.repeating, row.tap, row.hold);

    // Without a settings object the build counts as not internal, and the internal rows are left
    // out.
    auto* settings = KRXSettingsFacadeInterface::shared();
    bool internalBuild = settings && settings->runningAnInternalBuild();
    std::vector<pf::Ref<pf::KeyCommand>> commands;
    for (const auto& row : keyRows()) {
        if (row.internalOnly && !internalBuild) continue;
        // These commands carry an action name instead of a button type, so no recognizer takes
        // part.
        if (row.debugAction) {
            commands.push_back(pf::KeyCommand::keyCommandWithKeyCodesModifierFlagsAction(
                {row.usage}, row.modifiers, row.debugAction));
            continue;
        }
        int32_t buttonType = syntheticButtonType(row.usage, row.modifiers);
        // The recognizers and the command must share this exact button type: the command's press
        // is matched to the recognizers by it.
        if (installRow(buttonType, kGXEventOriginatorKeyboard, row.repeating, row.tap, row.hold))
            commands.push_back(pf::KeyCommand::keyCommandWithKeyCodesModifierFlagsButtonType(
                {row.usage}, row.modifiers, buttonType));
    }
    view.setKeyCommands(std::move(commands));

    // The touch surface.
    auto pan = pf::make<_GXRemoteEventUIPanGestureRecognizer>();
    // The action is stored in the pan's own recognizer, so it holds the pan weakly to avoid a
    // cycle.
    pf::Weak<_GXRemoteEventUIPanGestureRecognizer> weakPan(pan.get());
    pan->recognizer().setAction([this, weakPan](pf::GestureRecognizer&) {
        if (auto strong = weakPan.strongRef()) handlePanGesture(*strong);
    });
    view.addGestureRecognizer(pf::Ref<pf::GestureRecognizer>(&pan->recognizer()), pan);
    // The target is copied into the action because it must outlive this call. These taps are plain
    // recognizers without a wrapper, so the view needs no separate owner for them.
    auto tapWith = [&](int taps, int touches, std::function<void()> target) {
        auto tap = pf::make<pf::TapGestureRecognizer>();
        tap->setNumberOfTapsRequired(taps);
        tap->setNumberOfTouchesRequired(touches);
        tap->setAction([target](pf::GestureRecognizer& r) {
            if (r.state() == State::Ended) target();
        });
        view.addGestureRecognizer(tap);
        return tap;
    };
    auto oneFinger = tapWith(1, 1, [this] { handleTapGesture(1); });
    // The two-finger tap competes with no other tap count and therefore does not wait.
    tapWith(1, 2, [this] { handleTapGesture(2); });
    auto doubleTap = tapWith(2, 1, [this] { handleDoubleTapGesture(); });
    // Without this dependency the first tap of a double tap would already send select before
    // play/pause follows. The price is that a single tap is reported only after the double tap has
    // failed.
    oneFinger->requireGestureRecognizerToFail(doubleTap.get());
}

template <typename Recognizer>
void GXGlobalGestureRecognizerManager::dispatchRepeating(Recognizer& r, int32_t action,
                                                         int32_t buttonType,
                                                         uint32_t originator) {
    // The count lives on the recognizer because each state change arrives as a separate call.
    // Began, three times Changed and Ended send button down, repeats 1, 2 and 3, then button up,
    // with the count back at 0.
    switch (r.state()) {
    case State::Began:
        r.setRepeatCount(0);
        _dispatchEventActionAndValueButtonTypeRepeatCountOriginatorExtraEventInfo(
            action, kGXEventValueButtonDown, buttonType, 0, originator, {});
        break;
    case State::Changed:
        r.setRepeatCount(r.repeatCount() + 1);
        _dispatchEventActionAndValueButtonTypeRepeatCountOriginatorExtraEventInfo(
            action, kGXEventValueRepeat, buttonType, r.repeatCount(), originator, {});
        break;
    // A cancelled gesture is closed like a finished one, so receivers that saw the button go down
    // also see it come up.
    case State::Ended:
    case State::Cancelled:
        r.setRepeatCount(0);
        _dispatchEventActionAndValueButtonTypeRepeatCountOriginatorExtraEventInfo(
            action, kGXEventValueButtonUp, buttonType, 0, originator, {});
        break;
    default:
        break;
    }
}

void GXGlobalGestureRecognizerManager::sendRepeatingTouchedGXEventFromButtonTypeOfRecognizer(
    _GXRemoteEventSendingUIRepeatingPressGestureRecognizer& r) {
    dispatchRepeating(r, r.eventAction(), r.buttonType(), r.eventOriginator());
}

void GXGlobalGestureRecognizerManager::sendTappedGXEventFromButtonTypeOfRecognizer(
    _GXRemoteEventSendingUITapGestureRecognizer& r) {
    // A tap is reported once, on completion, as a button down with no matching button up.
    if (r.state() != State::Ended) return;
    _dispatchEventActionAndValueButtonTypeRepeatCountOriginatorExtraEventInfo(
        r.eventAction(), kGXEventValueButtonDown, r.buttonType(), 0, r.eventOriginator(), {});
}

void GXGlobalGestureRecognizerManager::sendHoldGXEventFromButtonTypeOfRecognizer(
    _GXRemoteEventSendingUILongPressGestureRecognizer& r) {
    // A hold sends a down when it begins and an up when it ends. Other states return early, so
    // movement during the hold adds no events.
    int32_t value;
    if (r.state() == State::Began)
        value = kGXEventValueButtonDown;
    else if (r.state() == State::Ended)
        value = kGXEventValueButtonUp;
    else
        return;
    // The press-and-hold flag is merged with what the dispatch method adds itself, so a hold on a
    // key carries both the flag and the key code.
    _dispatchEventActionAndValueButtonTypeRepeatCountOriginatorExtraEventInfo(
        r.eventAction(), value, r.buttonType(), 0, r.eventOriginator(),
        pf::Value::dictionary({{kGXEventPressAndHoldKey, true}}));
}

void GXGlobalGestureRecognizerManager::handlePanGesture(_GXRemoteEventUIPanGestureRecognizer& r) {
    // The time of the last accepted movement, shared by every pan.
    static double lastAccepted = -1e9;
    double now = GXCurrentTimeInSeconds();
    bool changed = r.state() == State::Changed;
    if (changed) {
        // Only Changed is throttled, to at most four per second; Began and Ended must not be lost
        // to the limit. With changes at 10.0, 10.1 and 10.26 seconds, the one at 10.1 is dropped.
        // The starting value of -1e9 lets the very first change through.
        if (now - lastAccepted < 0.25) return;
        lastAccepted = now;
    }
    double vx = r.velocity().x, vy = r.velocity().y;
    // One fast axis is enough: a velocity of (120, 10) passes, while (90, 90) is dropped. Began
    // and Ended skip this test as well.
    if (changed && std::fabs(vx) < 100 && std::fabs(vy) < 100) return;
    int32_t action;
    // A direction counts only when one axis clearly leads. (300, 100) has ratio 3 and is
    // horizontal, (100, 200) has ratio 0.5 and is vertical, and (150, 100) has ratio 1.5 and is
    // ignored, as are the limits 1 and 2 themselves. Testing vy == 0 first avoids the division by
    // zero.
    if (vy == 0 || std::fabs(vx) / std::fabs(vy) > 2) {
        action = vx > 0 ? kGXRemoteRightButton : kGXRemoteLeftButton;
    } else if (std::fabs(vx) / std::fabs(vy) < 1) {
        // Positive vertical velocity means downward movement.
        action = vy > 0 ? kGXRemoteDownButton : kGXRemoteUpButton;
    } else {
        return;
    }
    // A pan has no physical button, so it passes button type 0 and looks like a repeating press of
    // a direction button.
    dispatchRepeating(r, action, 0, kGXEventOriginatorRemote);
}

void GXGlobalGestureRecognizerManager::handleTapGesture(int numberOfTouches) {
    // One finger selects, two or more act as the menu button; like button taps, they send only a
    // button down.
    int32_t action = numberOfTouches >= 2 ? kGXRemoteMenuButton : kGXRemotePlayPauseSelectButton;
    _dispatchEventActionAndValueButtonTypeRepeatCountOriginatorExtraEventInfo(
        action, kGXEventValueButtonDown, 0, 0, kGXEventOriginatorRemote, {});
}

void GXGlobalGestureRecognizerManager::handleDoubleTapGesture() {
    _dispatchEventActionAndValueButtonTypeRepeatCountOriginatorExtraEventInfo(
        kGXRemotePlayPauseButton, kGXEventValueButtonDown, 0, 0, kGXEventOriginatorRemote, {});
}

void GXGlobalGestureRecognizerManager::_handleKeyboardTextInput(const std::string& text) {
    // Trimming serves only as a test. "\n" alone is dropped so that Return does not act twice,
    // while "a\n" is sent unchanged, newline included. Empty text is dropped too.
    if (!hasTextBesidesNewlines(text)) return;
    _dispatchEventActionAndValueButtonTypeRepeatCountOriginatorExtraEventInfo(
        kGXKeyEvent, kGXEventValueButtonDown, 0, 0, kGXEventOriginatorKeyboard,
        pf::Value::dictionary({{kGXKeyEventCharactersKey, text}}));
}

void GXGlobalGestureRecognizerManager::_handleRepeatedKeyboardTextInput(const std::string& text) {
    // Same filter as for first-time text, but the event's value marks the key as held.
    if (!hasTextBesidesNewlines(text)) return;
    _dispatchEventActionAndValueButtonTypeRepeatCountOriginatorExtraEventInfo(
        kGXKeyEvent, kGXEventValueKeyHeld, 0, 0, kGXEventOriginatorKeyboard,
        pf::Value::dictionary({{kGXKeyEventCharactersKey, text}}));
}

void GXGlobalGestureRecognizerManager::
    _dispatchEventActionAndValueButtonTypeRepeatCountOriginatorExtraEventInfo(
        int32_t action, int32_t value, int32_t buttonType, uint32_t repeatCount,
        uint32_t originator, const pf::Value& extraEventInfo) {
    // At most one of the three branches below fills the dictionary, and their order decides which.
    // Typed text matches none of them and brings its characters in extraEventInfo.
    pf::Value dictionary;
    // This must come first: both actions come from key rows with a nonzero button type and would
    // otherwise get key codes instead of a character.
    if (action == kGXKeyEventDeleteCharacter || action == kGXKeyEventClearDisplay) {
        // The platform's delete-character and clear-display function-key characters.
        std::string character;
        // Both values are private-use code points that take three bytes in UTF-8, so they need a
        // string rather than a single char.
        pf::appendUTF8(character, action == kGXKeyEventDeleteCharacter ? 0xF73E : 0xF73A);
        dictionary = pf::Value::dictionary({{kGXKeyEventCharactersKey, character}});
        action = kGXKeyEvent;
    } else if (originator == kGXEventOriginatorKeyboard && buttonType != 0) {
        // Undoes syntheticButtonType: 0x1C00028 gives usage 0x28 and modifiers 0. The mask
        // 0x3F0000 ends at bit 21, just below the marker bits. Repeats of a key also end up here
        // and therefore carry no repeat count.
        dictionary = pf::Value::dictionary(
            {{kGXHIDKeyCodeKey, uint32_t(buttonType) & 0xFFFF},
             {kGXHIDKeyModifiersKey, int64_t(uint32_t(buttonType) & 0x3F0000)}});
    } else if (value == kGXEventValueRepeat) {
        // Reached by repeats of remote buttons and of the pan.
        dictionary = pf::Value::dictionary({{kGXEventValueRepeatCountKey, repeatCount}});
    }
    // Callers with nothing to add pass an empty value, which is not a dictionary. Extra entries
    // are set last and so win over an equal key from above.
    if (extraEventInfo.isDictionary()) {
        for (const auto& [key, item] : extraEventInfo.dictionaryValue())
            dictionary.setObjectForKey(item, key);
    }
    // The event's time is the moment of dispatch, not the start of the gesture.
    _dispatchEvent(GXEvent::eventWithActionValueAtTimeOriginatorEventDictionary(
        action, value, GXCurrentTimeInSeconds(), originator, std::move(dictionary)));
}

void GXGlobalGestureRecognizerManager::_dispatchEvent(pf::Ref<GXEvent> event) {
    pf::Value userInfo;
    // A null event still announces user activity, only without user info.
    if (event) userInfo = pf::Value::dictionary({{GXUserActionEventKey, pf::Value(event)}});
    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
        GXUserActionNotification, nullptr, userInfo);
    // The notification goes out even when there is no application to receive the event.
    if (auto* application = GXApplicationInterface::shared()) application->postEvent(event);
}
