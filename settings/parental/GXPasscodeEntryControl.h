#pragma once

#include "ui/core/controls/GXControl.h"

#include <string>

class GXDeviceKeyboardMessage;
class GXEvent;
class GXPasscodeEntryControl;
class GXPasscodeSelectionLayer;
namespace pf {
class Notification;
}

// Told when the digits changed and when the user chose Done.
class GXPasscodeEntryControlDelegate {
public:
    virtual void textDidChange(GXPasscodeEntryControl& control) { (void)control; }
    virtual void textDidEndEditing(GXPasscodeEntryControl& control) { (void)control; }

protected:
    ~GXPasscodeEntryControlDelegate() = default;
};

// The passcode entry a screen embeds: the remote dials the digits (Up and Down turn, Left and
// Right move, Select on Done submits), a hardware keyboard types them, and a companion remote app
// may send the whole code through a remote-keyboard session that lives while the control has the
// focus. The code itself never goes to the remote app; a remote text with anything but the digits
// 0 to 9 is ignored.
class GXPasscodeEntryControl final : public GXControl {
public:
    GXPasscodeEntryControl(uint32_t numDigits, bool userEditable, bool hideDigits);

    pf::Size preferredSizeFromScreenSize(pf::Size screenSize);
    float widthOfDigitsFromScreenSize(pf::Size screenSize);
    // Sets the frame and places the digits at (0, 0) with the last preferred size.
    void setEntryFrame(const pf::Rect& frame);

    void setDelegate(GXPasscodeEntryControlDelegate* delegate) { _delegate = delegate; }
    void setInitialPasscode(const std::string& passcode);
    std::string stringValue() const;
    void setString(const std::string& passcode);
    // Zeros, the first digit selected, every digit showing; the delegate hears of it.
    void reset();
    // The wrong-passcode signal; the control resets itself when it ends.
    void shake();
    void setKeyboardTitle(const std::string& title);

    GXPasscodeSelectionLayer* passcodeLayer() const { return _passcodeLayer.get(); }
    GXDeviceKeyboardMessage* deviceKeyboardMessage() const { return _deviceKeyboardMessage.get(); }

    bool gxEventAction(GXEvent& event) override;
    void controlWasFocused() override;
    void controlWasUnfocused() override;
    bool isAccessibilityElement() const override { return true; }
    std::string accessibilityLabel() const override;
    std::vector<std::string> accessibilityTraitsList() const override;

    void deviceKeyboardMessageHandler(pf::Notification* notification);

private:
    ~GXPasscodeEntryControl() override;

    void deviceKeyboardUpdate();
    void deviceKeyboardClose();
    void postMessage();
    void tellChanged();
    void tellEnded();
    void doneCheck();

    const uint32_t _numDigits;
    const bool _isUserEditable;
    pf::Ref<GXPasscodeSelectionLayer> _passcodeLayer;
    pf::Ref<GXDeviceKeyboardMessage> _deviceKeyboardMessage;
    pf::Size _passcodeLayerSize{0, 0};
    // Not owned: the screen that embeds the control.
    GXPasscodeEntryControlDelegate* _delegate = nullptr;
    pf::Ref<pf::Object> _observer;
};
