#pragma once

#include "ui/core/controls/GXControl.h"

#include <optional>
#include <string>

class GXTextControl;
class KRXIPv4AddressEntryControl;
class KRXIPv4AddressSelectionControl;

// Told when the address changed and when the user chose Done.
class KRXIPv4AddressEntryDelegate {
public:
    virtual void textDidChange(KRXIPv4AddressEntryControl& control) { (void)control; }
    virtual void textDidEndEditing(KRXIPv4AddressEntryControl& control) { (void)control; }

protected:
    ~KRXIPv4AddressEntryDelegate() = default;
};

// The entry of one dotted-quad address with the remote: a label, then the address picker, which
// the remote's arrows, digits and Select drive.
class KRXIPv4AddressEntryControl final : public GXControl {
public:
    KRXIPv4AddressEntryControl();

    void setLabel(const std::optional<std::string>& label);
    void setInitialAddress(const std::string& address) { setString(address); }
    void setString(const std::string& address);
    std::string stringValue() const;
    // Back to 0.0.0.0, told to the delegate as a change.
    void reset();
    void setDelegate(pf::IWeak<KRXIPv4AddressEntryDelegate> delegate) { _delegate = std::move(delegate); }

    pf::Size preferredSizeFromScreenSize(pf::Size screenSize);
    void layoutSubcontrols() override;
    bool gxEventAction(GXEvent& event) override;

    KRXIPv4AddressSelectionControl* addressPicker() const { return _addressPicker.get(); }
    GXTextControl* labelLayer() const { return _labelLayer.get(); }
    float labelPadding() const { return _labelPadding; }

    bool isAccessibilityElement() const override { return true; }
    std::string accessibilityLabel() const override;
    std::vector<std::string> accessibilityTraitsList() const override;

private:
    ~KRXIPv4AddressEntryControl() override;
    void _handlePlayPauseButton();
    void _tellChanged();

    pf::Ref<KRXIPv4AddressSelectionControl> _addressPicker;
    pf::Ref<GXTextControl> _labelLayer;
    pf::Size _addressPickerSize{};
    float _labelPadding = 0;
    pf::IWeak<KRXIPv4AddressEntryDelegate> _delegate;
};
