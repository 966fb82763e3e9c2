#include "settings/parental/GXPasscodeEntryControl.h"

#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "settings/parental/GXPasscodeSelectionLayer.h"
#include "ui/core/controls/GXInvocationAnimationDelegate.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXBackgroundTaskManager.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/textentry/GXDeviceKeyboardMessage.h"
#include "ui/textentry/GXRemotePromptNotifications.h"

#include <optional>

namespace {

constexpr int32_t kSelectionSound = 11;
constexpr int32_t kSelectionChangeSound = 12;
constexpr int32_t kDoneSound = 14;
constexpr int32_t kLimitSound = 16;
// The platform's delete-character key.
constexpr const char* kDeleteCharacter = "\xEF\x9C\xBE";  // U+F73E

// A remote app's prompt dictionary is keyed by the codes' numbers, written as decimal text.
const pf::Value& promptValue(const pf::Value& prompt, uint32_t code) { return prompt[std::to_string(code)]; }

bool onlyDigits(const std::string& text) {
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// The text padded with "0" or cut to the digits there are.
std::string fitted(const std::string& text, uint32_t digits) {
    std::string code = text.substr(0, digits);
    code.resize(digits, '0');
    return code;
}

}  // namespace

GXPasscodeEntryControl::GXPasscodeEntryControl(uint32_t numDigits, bool userEditable, bool hideDigits)
    : _numDigits(numDigits), _isUserEditable(userEditable) {
    _passcodeLayer = pf::make<GXPasscodeSelectionLayer>(numDigits, userEditable, hideDigits);
    addSubview(_passcodeLayer);
    _deviceKeyboardMessage = pf::make<GXDeviceKeyboardMessage>();
    _deviceKeyboardMessage->setVersion(65536);
    setAcceptsFocus(true);
    if (_isUserEditable) {
        pf::Weak<GXPasscodeEntryControl> weak(this);
        _observer = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            GXRemotePromptReceivedNotification, nullptr, nullptr, [weak](pf::Notification* notification) {
                if (auto control = weak.strongRef()) control->deviceKeyboardMessageHandler(notification);
            });
    }
}

GXPasscodeEntryControl::~GXPasscodeEntryControl() {
    if (_observer) pf::NotificationCenter::defaultCenter()->removeObserver(_observer.get());
}

pf::Size GXPasscodeEntryControl::preferredSizeFromScreenSize(pf::Size screenSize) {
    _passcodeLayerSize = _passcodeLayer->preferredFrameForScreenSize(screenSize).size;
    return _passcodeLayerSize;
}

float GXPasscodeEntryControl::widthOfDigitsFromScreenSize(pf::Size screenSize) {
    return _passcodeLayer->widthOfDigitsForScreenSize(screenSize);
}

void GXPasscodeEntryControl::setEntryFrame(const pf::Rect& frame) {
    setFrame(frame);
    _passcodeLayer->setLayerFrame({0, 0, _passcodeLayerSize.width, _passcodeLayerSize.height});
}

void GXPasscodeEntryControl::setInitialPasscode(const std::string& passcode) { _passcodeLayer->setPasscode(passcode); }
std::string GXPasscodeEntryControl::stringValue() const { return _passcodeLayer->passcode(); }
void GXPasscodeEntryControl::setString(const std::string& passcode) { _passcodeLayer->setPasscode(passcode); }

void GXPasscodeEntryControl::reset() {
    pf::Ref<GXPasscodeEntryControl> protectedThis(this);
    for (uint32_t i = 0; i < _numDigits; ++i) (void)_passcodeLayer->moveSelectionLeft();
    _passcodeLayer->reset();
    _passcodeLayer->showDigits();
    tellChanged();
}

void GXPasscodeEntryControl::shake() {
    auto animation = PFBasicAnimation::animationWithKeyPath("position.x");
    double x = _passcodeLayer->center().x;
    animation->setFromValue(pf::Value(x));
    animation->setToValue(pf::Value(x - bounds().size.height / 30));
    animation->setDuration(0.05);
    animation->setAutoreverses(true);
    animation->setRepeatCount(5);
    pf::Weak<GXPasscodeEntryControl> weak(this);
    animation->setDelegate(pf::IRef<pf::AnimationDelegate>(
        GXInvocationAnimationDelegate::delegateWithEndInvocation([weak](pf::Animation&, bool) {
            auto control = weak.strongRef();
            if (!control) return;
            control->reset();
            control->deviceKeyboardUpdate();
        })));
    _passcodeLayer->addAnimationForKey(animation, "shake");
}

void GXPasscodeEntryControl::setKeyboardTitle(const std::string& title) {
    _deviceKeyboardMessage->setSubText(title);
    deviceKeyboardUpdate();
}

void GXPasscodeEntryControl::tellChanged() {
    if (_delegate) _delegate->textDidChange(*this);
}

void GXPasscodeEntryControl::tellEnded() {
    if (_delegate) _delegate->textDidEndEditing(*this);
}

void GXPasscodeEntryControl::doneCheck() {
    if (_passcodeLayer->doneButtonSelected()) {
        GXSoundHandler::playSound(kDoneSound);
        tellEnded();
    } else {
        GXSoundHandler::playSound(kSelectionSound);
    }
}

bool GXPasscodeEntryControl::gxEventAction(GXEvent& event) {
    pf::Ref<GXPasscodeEntryControl> protectedThis(this);
    const int32_t action = event.remoteAction();
    const int32_t value = event.value();
    // The outcome of one layer operation: sounds, and the delegate when the digits changed.
    auto outcome = [&](bool changed, bool digitsChanged) {
        if (changed) {
            GXSoundHandler::playSound(kSelectionChangeSound);
            if (digitsChanged) tellChanged();
        } else if (_isUserEditable) {
            GXSoundHandler::playSound(kLimitSound);
        }
        return true;
    };
    switch (action) {
    case kGXRemoteUpButton:
    case kGXRemoteTouchUp:
        if (value != 1 && value != 2) return true;
        return outcome(_passcodeLayer->incrementSelection(), true);
    case kGXRemoteDownButton:
    case kGXRemoteTouchDown:
        if (value != 1 && value != 2) return true;
        return outcome(_passcodeLayer->decrementSelection(), true);
    case kGXRemoteLeftButton:
    case kGXRemoteRewind:
    case kGXRemoteTouchLeft:
        if (value != 1) return true;
        return outcome(_passcodeLayer->moveSelectionLeft(), false);
    case kGXRemoteRightButton:
    case kGXRemoteFastForward:
    case kGXRemoteTouchRight:
        if (value != 1) return true;
        return outcome(_passcodeLayer->moveSelectionRight(), false);
    case kGXRemotePlayPauseSelectButton:
    case kGXRemoteSelectButton:
        doneCheck();
        return true;
    case kGXKeyEvent: {
        if (value != 1) return true;
        const pf::Value& characters = event.eventDictionary()[kGXKeyEventCharactersKey];
        if (!characters.isString() || characters.stringValue().empty()) return true;
        const std::string& typed = characters.stringValue();
        if (typed == kDeleteCharacter) return outcome(_passcodeLayer->moveSelectionLeft(), false);
        // The characters are read as a number from their start; only a single digit's value is one.
        if (typed[0] < '0' || typed[0] > '9') return true;
        int32_t number = 0;
        for (size_t i = 0; i < typed.size() && typed[i] >= '0' && typed[i] <= '9' && number <= 9; ++i)
            number = number * 10 + (typed[i] - '0');
        if (number > 9) return true;
        bool changed = _passcodeLayer->setValueAtSelection(number);
        if (changed) (void)_passcodeLayer->moveSelectionRight();
        return outcome(changed, true);
    }
    default:
        return false;
    }
}

// The remote keyboard.

void GXPasscodeEntryControl::controlWasFocused() {
    GXControl::controlWasFocused();
    _deviceKeyboardMessage->setSessionID(GXDeviceKeyboardMessage::vendNewSessionID());
    deviceKeyboardUpdate();
}

void GXPasscodeEntryControl::controlWasUnfocused() {
    GXControl::controlWasUnfocused();
    deviceKeyboardClose();
}

void GXPasscodeEntryControl::postMessage() {
    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
        GXRemotePromptUpdateNotification, this, _deviceKeyboardMessage->dictionary());
}

void GXPasscodeEntryControl::deviceKeyboardUpdate() {
    if (!_isUserEditable || !_deviceKeyboardMessage->hasValidSessionID() || !active()) return;
    // The code itself never leaves the box.
    _deviceKeyboardMessage->setString("");
    _deviceKeyboardMessage->setMsgType(0);
    _deviceKeyboardMessage->setMinCharacters(_numDigits);
    _deviceKeyboardMessage->setMaxCharacters(_numDigits);
    _deviceKeyboardMessage->setTextInputType(1);
    _deviceKeyboardMessage->setSecureText(_passcodeLayer->digitsHidden());
    _deviceKeyboardMessage->setKeyboardType(4);
    postMessage();
}

void GXPasscodeEntryControl::deviceKeyboardClose() {
    if (!_deviceKeyboardMessage->hasValidSessionID()) return;
    _deviceKeyboardMessage->setMsgType(2);
    postMessage();
}

void GXPasscodeEntryControl::deviceKeyboardMessageHandler(pf::Notification* notification) {
    pf::Ref<GXPasscodeEntryControl> protectedThis(this);
    const pf::Value& prompt = notification->userInfo();
    const pf::Value& event = promptValue(prompt, kGXRemotePromptEventCode);
    if (!event.isString()) return;
    const std::string& name = event.stringValue();
    if (name == kGXRemotePromptEventResendRequest) {
        if (_deviceKeyboardMessage->hasValidSessionID()) postMessage();
        return;
    }
    std::optional<uint64_t> session = GXDeviceKeyboardMessage::sessionIDOfAnswer(prompt);
    if (!session || !_deviceKeyboardMessage->hasValidSessionID() || *session != _deviceKeyboardMessage->sessionID())
        return;
    const pf::Value& textValue = promptValue(prompt, kGXRemotePromptTextCode);
    std::optional<std::string> text;
    if (textValue.isString()) text = textValue.stringValue();
    // A passcode is digits; anything else a remote sends is not one.
    if (text && !onlyDigits(*text)) return;
    auto center = pf::NotificationCenter::defaultCenter();
    if (name == kGXRemotePromptEventUpdate) {
        if (!text || (*text == stringValue() && stringValue() == std::string(_numDigits, '0'))) return;
        std::string typed = text->empty() ? std::string("0") : *text;
        _passcodeLayer->setPasscode(fitted(typed, _numDigits));
        _passcodeLayer->hideDigits(uint32_t(text->size()));
        // A text longer than the code leaves the selection where it is.
        (void)_passcodeLayer->setSelection(int32_t(std::min<size_t>(text->size(), _numDigits + 1)));
        tellChanged();
        center->postNotificationNameObject(GXUserActionNotification, nullptr);
    } else if (name == kGXRemotePromptEventDone) {
        if (text) _passcodeLayer->setPasscode(fitted(*text, _numDigits));
        GXSoundHandler::playSound(kDoneSound);
        tellEnded();
        center->postNotificationNameObject(GXUserActionNotification, nullptr);
    }
}

// Accessibility.

std::string GXPasscodeEntryControl::accessibilityLabel() const { return _passcodeLayer->accessibilityLabel(); }

std::vector<std::string> GXPasscodeEntryControl::accessibilityTraitsList() const {
    std::vector<std::string> traits = {"Morphic", "TextField"};
    for (auto& trait : _passcodeLayer->accessibilityTraitsList()) traits.push_back(trait);
    return traits;
}
