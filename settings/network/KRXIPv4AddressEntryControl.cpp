/*
 * Combines a label with an address picker and translates remote and keyboard events into picker
 * operations. The picker holds the address and the selection; this control plays a sound for each
 * outcome and tells its weakly held delegate when a user's edit or a reset changes the address, or
 * when Done is chosen. Sizing comes before layout, because preferredSizeFromScreenSize stores the
 * picker size and padding that layoutSubcontrols uses.
 */
#include "settings/network/KRXIPv4AddressEntryControl.h"

#include "settings/network/KRXIPv4AddressSelectionControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/core/theme/GXThemeInfo.h"

#include <cctype>

namespace {

constexpr int32_t kSoundSelect = 11;
constexpr int32_t kSoundMove = 12;
constexpr int32_t kSoundDone = 14;
// The limit sound answers an arrow that the picker cannot follow; the refused sound answers a
// typed digit or delete that it does not take.
constexpr int32_t kSoundLimit = 16;
constexpr int32_t kSoundRefused = 17;
// The delete-character function key, U+F73E, as typed text.
constexpr const char* kDeleteCharacter = "\xEF\x9C\xBE";

bool isPressOrRepeat(const GXEvent& event) { return event.value() == 1 || event.value() == 2; }

}  // namespace

KRXIPv4AddressEntryControl::KRXIPv4AddressEntryControl() {
    _labelLayer = GXTextControl::textControl();
    addSubview(_labelLayer);
    _addressPicker = pf::make<KRXIPv4AddressSelectionControl>();
    _addressPicker->setAccessibilityParent(this);
    addSubview(_addressPicker);
    setAcceptsFocus(true);
}

KRXIPv4AddressEntryControl::~KRXIPv4AddressEntryControl() = default;

void KRXIPv4AddressEntryControl::setLabel(const std::optional<std::string>& label) {
    _labelLayer->setTextWithAttributes(label.value_or(""), GXThemeInfo::sharedTheme()->labelTextAttributes());
    pf::Rect box = frame();
    box.size.width = _labelLayer->renderedSize().width + _addressPicker->frame().size.width;
    setFrame(box);
}

// Unlike reset, this does not call textDidChange, so a delegate may set the address without being
// called back.
void KRXIPv4AddressEntryControl::setString(const std::string& address) { _addressPicker->setIPAddress(address); }

std::string KRXIPv4AddressEntryControl::stringValue() const { return _addressPicker->ipAddress(); }

void KRXIPv4AddressEntryControl::reset() {
    _addressPicker->reset();
    _tellChanged();
}

void KRXIPv4AddressEntryControl::_tellChanged() {
    if (auto delegate = _delegate.strongRef()) delegate->textDidChange(*this);
}

// The padding is 0.06 of the picker's width: a picker 500 wide beside a label 200 wide gives 30 of
// padding and a total width of 730.
pf::Size KRXIPv4AddressEntryControl::preferredSizeFromScreenSize(pf::Size screenSize) {
    _addressPickerSize = _addressPicker->preferredFrameForScreenSize(screenSize).size;
    _labelPadding = float(0.06 * _addressPickerSize.width);
    return {_labelLayer->renderedSize().width + _labelPadding + _addressPickerSize.width, _addressPickerSize.height};
}

void KRXIPv4AddressEntryControl::layoutSubcontrols() {
    GXControl::layoutSubcontrols();
    const pf::Rect box = bounds();
    pf::Size label = _labelLayer->sizeThatFits(box.size);
    _labelLayer->setFrame({0, (box.size.height - label.height) / 2, label.width, label.height});
    // Picker size and padding are both zero until preferredSizeFromScreenSize has run, so a layout
    // before that gives the picker an empty frame.
    _addressPicker->setFrame({label.width + _labelPadding, 0, _addressPickerSize.width, _addressPickerSize.height});
}

bool KRXIPv4AddressEntryControl::gxEventAction(GXEvent& event) {
    // The delegate may release this control from within a callback; the reference keeps it and its
    // picker alive until the event is finished.
    pf::Ref<KRXIPv4AddressEntryControl> protectedThis(this);
    KRXIPv4AddressSelectionControl& picker = *_addressPicker;
    switch (event.remoteAction()) {
        case kGXRemoteUpButton:
        case kGXRemoteTouchUp:
        case kGXRemoteDownButton:
        case kGXRemoteTouchDown: {
            // Other event values change nothing but still return true, so the whole gesture counts
            // as handled here.
            if (!isPressOrRepeat(event)) return true;
            const bool up = event.remoteAction() == kGXRemoteUpButton || event.remoteAction() == kGXRemoteTouchUp;
            // The delegate hears of a change only if the picker accepted the step; at a limit
            // there is just the sound.
            if (up ? picker.incrementSelection() : picker.decrementSelection()) {
                GXSoundHandler::playSound(kSoundMove);
                _tellChanged();
            } else {
                GXSoundHandler::playSound(kSoundLimit);
            }
            return true;
        }
        case kGXRemoteLeftButton:
        case kGXRemoteRewind:
        case kGXRemoteTouchLeft:
            // Moving the selection leaves the address as it is, so textDidChange is not sent.
            if (isPressOrRepeat(event)) GXSoundHandler::playSound(picker.moveSelectionLeft() ? kSoundMove : kSoundLimit);
            return true;
        case kGXRemoteRightButton:
        case kGXRemoteFastForward:
        case kGXRemoteTouchRight:
            if (isPressOrRepeat(event)) GXSoundHandler::playSound(picker.moveSelectionRight() ? kSoundMove : kSoundLimit);
            return true;
        case kGXRemotePlayPauseSelectButton:
        case kGXRemoteSelectButton:
            _handlePlayPauseButton();
            return true;
        case kGXKeyEvent: {
            // Typed keys act on value 1 alone, so a held key does not repeat as the arrows do.
            if (event.value() != 1) return true;
            const pf::Value& characters = event.eventDictionary()[kGXKeyEventCharactersKey];
            const std::string typed = characters.isString() ? characters.stringValue() : std::string();
            // Only the first byte counts. The cast matters because isdigit is undefined for
            // negative values other than EOF, and the delete character starts with 0xEF, which is
            // negative where char is signed.
            if (!typed.empty() && std::isdigit(static_cast<unsigned char>(typed[0]))) {
                // The character 7 is passed as the number 7. An accepted digit moves the selection
                // on, so an address can be typed straight through; whether that move succeeded is
                // ignored, as the digit is already set. A refused digit leaves the selection in
                // place.
                if (picker.setValueAtSelection(typed[0] - '0')) {
                    picker.moveSelectionRight();
                    GXSoundHandler::playSound(kSoundMove);
                    _tellChanged();
                } else {
                    GXSoundHandler::playSound(kSoundRefused);
                }
            } else if (typed == kDeleteCharacter) {
                // Delete steps back one place and does not alter the address.
                GXSoundHandler::playSound(picker.moveSelectionLeft() ? kSoundMove : kSoundRefused);
            }
            return true;
        }
        // False tells the caller that the event was not used here.
        default: return false;
    }
}

void KRXIPv4AddressEntryControl::_handlePlayPauseButton() {
    // Select ends the entry only while the picker's Done button is selected; anywhere else it just
    // plays a sound.
    if (!_addressPicker->doneButtonSelected()) {
        GXSoundHandler::playSound(kSoundSelect);
        return;
    }
    GXSoundHandler::playSound(kSoundDone);
    if (auto delegate = _delegate.strongRef()) delegate->textDidEndEditing(*this);
}

std::string KRXIPv4AddressEntryControl::accessibilityLabel() const { return _addressPicker->accessibilityLabel(); }

std::vector<std::string> KRXIPv4AddressEntryControl::accessibilityTraitsList() const {
    // The control is a single accessibility element, so the picker's own traits are appended to
    // its two fixed ones.
    std::vector<std::string> traits{"Morphic", "TextField"};
    for (auto& trait : _addressPicker->accessibilityTraitsList()) traits.push_back(trait);
    return traits;
}
