#pragma once

#include "ui/core/controls/GXControl.h"

#include <optional>
#include <string>

class GXImageControl;
class GXTextControl;

// Posted (object: the PIN control) when the user presses any button while the PIN shows.
inline constexpr const char* kHNOlventDismissOnScreenCodeNotification = "OlventDismissOnScreenCodeNotification";

// The code a sender's user types on the sending device to pair with the box: the receiver's
// icon and title, a divider, the digits large and the sender's name under them. Any button
// closes it (it posts the dismiss notification and takes the event). Main thread.
class HNOlventPINControl final : public GXControl {
public:
    HNOlventPINControl(std::string pin, std::optional<std::string> deviceName);

    const std::string& pin() const { return _pin; }
    void setPin(std::string pin);
    const std::optional<std::string>& deviceName() const { return _deviceName; }
    // The shown name follows, so a sender that renames itself while the code shows is named right.
    void setDeviceName(std::optional<std::string> deviceName);

    // What the control shows.
    std::string titleText() const;
    std::string pinText() const;
    std::string deviceNameText() const;

    bool gxEventAction(GXEvent& event) override;
    pf::Size sizeThatFits(pf::Size proposed) const override;
    void layoutSubcontrols() override;
    bool isAccessibilityElement() const override { return true; }
    // The title, the digits one by one and the sender's name.
    std::string accessibilityLabel() const override;

private:
    ~HNOlventPINControl() override;

    void _updatePinText();
    void _updateDeviceNameText();

    std::string _pin;
    std::optional<std::string> _deviceName;
    pf::Ref<GXControl> _dialogBox;
    pf::Ref<GXImageControl> _olventImage;
    pf::Ref<GXTextControl> _olventText;
    pf::Ref<GXImageControl> _dividerImage;
    pf::Ref<GXTextControl> _pinText;
    pf::Ref<GXTextControl> _deviceNameText;
};
