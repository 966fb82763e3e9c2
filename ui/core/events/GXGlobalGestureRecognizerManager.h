#pragma once

#include "platform/base/Value.h"
#include "ui/core/foundation/GXBackgroundTaskManager.h"  // GXUserActionNotification, posted here
#include "ui/core/foundation/GXSingleton.h"

#include <cstdint>
#include <string>

class GXEvent;
class GXKeyCommandControl;
class _GXRemoteEventSendingUIRepeatingPressGestureRecognizer;
class _GXRemoteEventSendingUITapGestureRecognizer;
class _GXRemoteEventSendingUILongPressGestureRecognizer;
class _GXRemoteEventUIPanGestureRecognizer;

inline constexpr const char* GXUserActionEventKey = "GXUserActionEventKey";

// Turns remote buttons, keyboard keys, typed text and touch-surface movements into events: it
// installs one set of recognizers per remote button and per bound key on the root view, and every
// event they make is announced as user activity and posted to the application.
class GXGlobalGestureRecognizerManager final
    : public GXSingleton<GXGlobalGestureRecognizerManager> {
public:
    explicit GXGlobalGestureRecognizerManager(SingletonKey) {}

    // The button type a key row listens to: the usage with its modifiers and a marker bit.
    static int32_t syntheticButtonType(uint16_t usage, uint32_t modifierFlags);

    void installGlobalGestureRecognizers(GXKeyCommandControl& view);

    // Recognizer targets.
    void sendRepeatingTouchedGXEventFromButtonTypeOfRecognizer(
        _GXRemoteEventSendingUIRepeatingPressGestureRecognizer& r);
    void sendTappedGXEventFromButtonTypeOfRecognizer(_GXRemoteEventSendingUITapGestureRecognizer& r);
    void sendHoldGXEventFromButtonTypeOfRecognizer(
        _GXRemoteEventSendingUILongPressGestureRecognizer& r);
    void handlePanGesture(_GXRemoteEventUIPanGestureRecognizer& recognizer);
    // A tap on the touch surface with one or two fingers.
    void handleTapGesture(int numberOfTouches);
    void handleDoubleTapGesture();

    void _handleKeyboardTextInput(const std::string& text);
    void _handleRepeatedKeyboardTextInput(const std::string& text);

    void _dispatchEventActionAndValueButtonTypeRepeatCountOriginatorExtraEventInfo(
        int32_t action, int32_t value, int32_t buttonType, uint32_t repeatCount,
        uint32_t originator, const pf::Value& extraEventInfo);
    void _dispatchEvent(pf::Ref<GXEvent> event);

private:
    ~GXGlobalGestureRecognizerManager() override = default;
    // A repeating movement: began, changed with a growing count, ended.
    template <typename Recognizer>
    void dispatchRepeating(Recognizer& recognizer, int32_t action, int32_t buttonType,
                           uint32_t originator);
};
