#include "ui/textentry/GXTextFieldControl.h"

#include "platform/base/Date.h"
#include "platform/base/Format.h"
#include "platform/base/Strings.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/PFColor.h"
#include "ui/controls/GXMarqueeTextControl.h"
#include "ui/core/accessibility/GXAXFocusContext.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/core/text/GXTypesetter.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/textentry/GXTextFieldNotifications.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kBlinkInterval = 0.75;
constexpr double kObscureDelay = 3.0;
constexpr const char* kBullet = "\xE2\x80\xA2";
constexpr uint32_t kHardwareKeyboardOriginator = 2;
constexpr int32_t kLimitSound = 17;

char16_t firstUnit(const std::string& text) {
    const std::u16string units = pf::utf16FromUTF8(text);
    return units.empty() ? 0 : units.front();
}

// The first character's bytes (a whole code point).
std::string firstCharacter(const std::string& text) {
    if (text.empty()) return {};
    const unsigned char lead = static_cast<unsigned char>(text[0]);
    const size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return text.substr(0, std::min(length, text.size()));
}

std::string withoutLastSequence(const std::string& text) {
    std::vector<std::string> sequences = pf::composedCharacterSequences(text);
    if (!sequences.empty()) sequences.pop_back();
    std::string kept;
    for (const auto& sequence : sequences) kept += sequence;
    return kept;
}

}  // namespace

GXTextFieldControl::GXTextFieldControl()
    : _displayString(pf::make<GXMarqueeTextControl>()),
      _savedAttributes(GXTextAttributesForFontStyle(28, 0, nullptr, 0, 3)) {
    _displayString->setAcceptsFocus(true);
    _displayString->setAutoresizingMask(kGXAutoresizingFlexibleWidth | kGXAutoresizingFlexibleHeight);
    addSubview(_displayString);
    setContentMode(3);
}

GXTextFieldControl::~GXTextFieldControl() {
    if (_textObscureTimer) _textObscureTimer->invalidate();
    if (_enhancedCursorBlinkTimer) _enhancedCursorBlinkTimer->invalidate();
}

void GXTextFieldControl::setString(const std::string& string) {
    _clearString = string;
    applyDisplayText();
}

void GXTextFieldControl::applyDisplayText() {
    setDisplayString(_useSecureText ? _secureTextFromClearText() : _clearString);
}

void GXTextFieldControl::setDisplayString(const std::string& string) {
    _displayStringToSet = string;
    setNeedsDisplay();
}

std::string GXTextFieldControl::_secureTextFromClearText() const {
    // Counted in whole characters: half a surrogate pair or a lone combining mark is never shown.
    const std::vector<std::string> sequences = pf::composedCharacterSequences(_clearString);
    if (sequences.empty()) return {};
    std::string shown;
    for (size_t i = 0; i + 1 < sequences.size(); ++i) shown += kBullet;
    shown += _textObscureTimer && !_processingDeleteChar ? sequences.back() : std::string(kBullet);
    return shown;
}

void GXTextFieldControl::setUseSecureText(bool secure) {
    if (secure == _useSecureText) return;
    _useSecureText = secure;
    setString(_clearString);
}

void GXTextFieldControl::setShowCursor(bool show) {
    if (show == _showCursor) return;
    _showCursor = show;
    setString(_clearString);
    if (show)
        startBlinkTimer();
    else
        stopBlinkTimer();
}

void GXTextFieldControl::setTextAttributes(const pf::Value& attributes) {
    _savedAttributes = attributes;
    const pf::AttributedString* shown = _displayString->attributedString();
    _displayString->setTextWithAttributes(shown ? shown->string() : std::string(), _savedAttributes);
}

void GXTextFieldControl::startBlinkTimer() {
    stopBlinkTimer();
    pf::Weak<GXTextFieldControl> weakThis(this);
    _enhancedCursorBlinkTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(kBlinkInterval, true, [weakThis](pf::Timer*) {
        if (auto field = weakThis.strongRef()) field->setNeedsDisplay();
    });
}

void GXTextFieldControl::stopBlinkTimer() {
    if (!_enhancedCursorBlinkTimer) return;
    _enhancedCursorBlinkTimer->invalidate();
    _enhancedCursorBlinkTimer = nullptr;
}

void GXTextFieldControl::startObscureTimer() {
    if (!_useSecureText) return;
    if (_textObscureTimer) {
        _textObscureTimer->setFireDate(pf::Date::now().dateByAddingTimeInterval(kObscureDelay));
        return;
    }
    pf::Weak<GXTextFieldControl> weakThis(this);
    _textObscureTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(kObscureDelay, false, [weakThis](pf::Timer*) {
        if (auto field = weakThis.strongRef()) field->obscureTimerFired();
    });
}

void GXTextFieldControl::obscureTimerFired() {
    _textObscureTimer = nullptr;
    applyDisplayText();
}

void GXTextFieldControl::controlWasActivated() {
    GXControl::controlWasActivated();
    // A field shown again keeps blinking rather than waiting for the next change to draw.
    if (_showCursor) startBlinkTimer();
}

void GXTextFieldControl::controlWasDeactivated() {
    stopBlinkTimer();
    GXControl::controlWasDeactivated();
}

pf::Size GXTextFieldControl::sizeThatFits(pf::Size proposed) const {
    pf::Size size = _displayString->sizeThatFits(proposed);
    if (size.height == 0) {
        auto blank = pf::make<GXTypesetter>(*pf::AttributedString::withString(" ", _savedAttributes), pf::Size{0, 0});
        size.height = blank->typographicBounds().height;
    }
    size.width += GXScaleWidthToScreen(3) + GXScaleWidthToScreen(2);
    return size;
}

bool GXTextFieldControl::needsScrollingInBounds(const pf::Rect& rect) { return _displayString->needsScrollingInBounds(rect); }
float GXTextFieldControl::maxScrollPosition() const { return _displayString->maxScrollPosition(); }
void GXTextFieldControl::setScrollPosition(float position) { _displayString->setScrollPosition(position); }

void GXTextFieldControl::tellTextChanged() {
    pf::Ref<GXTextFieldControl> protectedThis(this);
    if (pf::IRef<GXTextFieldDelegate> delegate = _delegate.strongRef()) delegate->textDidChange(*this);
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kGXTextFieldControlTextDidChangeNotification, this);
}

bool GXTextFieldControl::gxKeyEvent(GXEvent& event) {
    const std::string characters = event.eventDictionary()[kGXKeyEventCharactersKey].stringValue();
    const char16_t key = firstUnit(characters);
    const int32_t action = event.remoteAction();
    if (key == 0xFFFF && action == kGXKeyEvent) return false;
    if (key >= 0xF704 && key <= 0xF71B) return false;
    if (action == kGXKeyEventFlagsChanged || (action == kGXKeyEvent && event.value() == 0)) return true;
    if (characters.empty()) return false;
    pf::Ref<GXTextFieldControl> protectedThis(this);
    if (key == 0xF742) {
        if (pf::IRef<GXTextFieldDelegate> delegate = _delegate.strongRef()) delegate->textDidEndEditing(*this);
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kGXTextfieldControlTextDidEndEditingNotification, this);
        return true;
    }
    const bool fromHardwareKeyboard = event.originator() == kHardwareKeyboardOriginator;
    if (key == 0xF73E) {
        if (!_clearString.empty()) {
            _processingDeleteChar = true;
            setString(withoutLastSequence(_clearString));
            setNeedsDisplay();
            _processingDeleteChar = false;
        }
    } else if (key == 0xF73A) {
        setString({});
    } else {
        if (fromHardwareKeyboard) {
            const std::string one = firstCharacter(characters);
            pf::IRef<GXTextFieldCharacterInputDelegate> filter = _characterDelegate.strongRef();
            if (filter && filter->_shouldIgnoreKeyForTextField(one, *this).value_or(false)) return false;
        }
        if (_textLengthLimit >= 1 &&
            pf::decomposedLength(_clearString) + pf::decomposedLength(characters) > size_t(_textLengthLimit)) {
            GXSoundHandler::playSound(kLimitSound);
        } else {
            _clearString += characters;
            // Typed on a hardware keyboard, a secret is never shown in clear.
            if (!fromHardwareKeyboard && !event.eventDictionary()[kGXKeyEventImmediatelyObscureCharactersKey].boolValue())
                startObscureTimer();
            setString(_clearString);
        }
    }
    tellTextChanged();
    return true;
}

pf::Rect GXTextFieldControl::cursorFrame() const {
    const double w2 = GXScaleWidthToScreen(2), w3 = GXScaleWidthToScreen(3);
    const pf::Size box = bounds().size;
    double textWidth = 0;
    if (const pf::AttributedString* text = _displayString->attributedString(); text && text->length() > 0)
        // Measured unbounded: a text laid out in the field's own width would be truncated and
        // never reach the end that moves the cursor to the field's edge.
        textWidth = pf::make<GXTypesetter>(*text, pf::Size{1e6, box.height})->typographicBounds().width;
    const double x = textWidth > box.width ? box.width - w2 : textWidth + w3;
    return {std::round(x), 0, w2, box.height};
}

void GXTextFieldControl::drawRect(const pf::Rect&, pf::GraphicsContext& context) {
    if (_displayStringToSet) {
        const std::string text = *_displayStringToSet;
        _displayStringToSet.reset();
        _displayString->setTextWithAttributes(text, _savedAttributes);
        GXAXTextChanged(this);
        // Typing keeps the cursor steady for a whole blink.
        if (_enhancedCursorBlinkTimer)
            _enhancedCursorBlinkTimer->setFireDate(pf::Date::now().dateByAddingTimeInterval(kBlinkInterval));
        return;
    }
    if (!_showCursor) return;
    pf::Ref<PFColor> white = PFColor::colorWithRGBA(1, 1, 1, _drawCursorSymbolNow ? 1 : 0);
    context.setFillColor(white.get());
    context.fillRect(cursorFrame());
    _lastDrawnCursorOpaque = _drawCursorSymbolNow;
    _drawCursorSymbolNow = !_drawCursorSymbolNow;
}

std::string GXTextFieldControl::accessibilityValue() const { return _displayString->accessibilityLabel(); }

std::vector<std::string> GXTextFieldControl::accessibilityTraitsList() const {
    std::vector<std::string> traits{"TextField"};
    if (_showCursor) traits.push_back("HasTextCursorTrait");
    return traits;
}

std::string GXTextFieldControl::description() const {
    return pf::format("%@ %@", GXControl::description(), _useSecureText ? std::string() : _clearString);
}
